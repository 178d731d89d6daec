// Drawing a 3D symbol file into a dialog control, in its least form until it is built
// (see least_symbol_preview.cpp). 2D symbols are drawn by store/preview.h.
#pragma once
#include <cstdint>

#include "win32.h"

// Draws the 3D symbol file scaled into the control: 0, or -99 when it cannot.
int32_t preview_symbol_3d(HWND dialog, int control, const char* path);
