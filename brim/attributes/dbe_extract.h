// Data base extraction: what a window of the drawing holds (its size, the drawn length per
// layer, the symbol instances per symbol) written as a window report into an attribute
// definition file (".adf") of quoted tags and values.
#pragma once
#include <cstdint>
#include <string>

// Keeps the part of segment (x1, y1)-(x2, y2) inside the window (borders included): 0 with
// the end points replaced, or -99 when nothing of it is inside.
int dbe_clip_segment(const double window[4], double* x1, double* y1, double* x2, double* y2);
// 0 written, -99 a write failure or a window name that cannot be written (empty, longer
// than 12 characters, or holding a double quote), -98 when the file cannot be read.
int dbe_window_report(const char* path, int mode, const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 0 when a window of that name is in the file, 1 when not, -98 when it cannot be read.
int dbe_window_name_used(const char* path, const char* name);
// The report of one window as text (lines ended by CR LF).
std::string dbe_report_text(const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 1 when a window name can be written between double quotes.
bool dbe_name_acceptable(const std::string& name);

#include "win32.h"

// The file dialog's hook (template "DBE_OPENEX") and the question for a file that exists
// (template "DBE_MESSAGE": 1024 replaces it, 1025 appends the window, Cancel keeps the
// file dialog open). Exported by name and by Brim's ordinals 119 and 120.
extern "C" UINT_PTR CALLBACK DbeHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK DbeMessageDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
