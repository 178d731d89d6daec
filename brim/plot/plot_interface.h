// Plotting functions of the developer interface: the printer, the plot window, margins,
// the plot scale and the print run without the plot dialog.
#pragma once
#include <cstdint>

#include "kro_record_types.h"
#include "win32.h"


extern "C" {
int16_t KroOpenPlotter(const char* device, const char* driver, const char* port, const DEVMODEA* mode);
int16_t KroPlotDrawing(int16_t flags);
void KroGetPlotWindow(KRO_PLOT_INFO* window);
int16_t KroSetPlotWindow(const KRO_PLOT_INFO* window);
void KroGetPlotMargins(double* left, double* top, double* right, double* bottom);
void KroSetPlotMargins(double left, double top, double right, double bottom);
void KroGetPlotScaleString(char* text);
int16_t KroSetPlotScaleString(const char* text);
void KroGetPlotScale(double* scale);
void KroSetPlotScale(const double* scale);
}
