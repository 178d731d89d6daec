// Drawing a symbol file into a dialog control, in its least form until the previews are
// built (see least_symbol_preview.cpp).
#pragma once
#include <cstdint>

#include "win32.h"

// Draws the symbol file scaled into the control: 0, or -99 when it cannot.
int32_t preview_symbol_2d(HWND dialog, int control, const char* path);
int32_t preview_symbol_3d(HWND dialog, int control, const char* path);
