// Placing a linked or scanned raster image: the raster options dialog (insertion point,
// scales and layer) and the image object made from its answers.
#pragma once
#include <cstdint>

#include "win32.h"

// The placement the dialog keeps between calls.
struct raster_placement {
    int32_t x, y;          // insertion point, drawing units
    double scale_x, scale_y;
    int16_t layer;
    char name[260];
};
// A caller's record (`KroScanImageCreate`) is laid out as here, padding included.
static_assert(sizeof(raster_placement) == 288);
raster_placement& raster_placement_record();

// The dialog procedure of "RASTER".
extern "C" INT_PTR CALLBACK r_options_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Makes the image object of the placement (a linked image for kind 34, a scanned raster
// image for the other raster kinds) and places one instance of it. The instance's id, or
// KRO_ERROR.
int32_t aux_create_image(const raster_placement* placement, int16_t kind);
// Load File for the raster file kinds: the options dialog, then the image. 0, or -99
// when the dialog was cancelled or the image could not be made.
int32_t raster_image_place(int16_t kind, const char* name);
