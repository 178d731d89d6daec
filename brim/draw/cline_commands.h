// The construction-line command and its "CONST" dialog.
#pragma once
#include <cstdint>

#include "win32.h"

int32_t cmd_construction();
// Shows "CONST" with the values; the chosen type (1 to 9), or -99 when cancelled.
int16_t const_dialog(int32_t* distance, double* factor, double* angle);
// Reuses or asks the boundary rectangle and makes its four lines: 0, -99 (end) or 99
// (another command).
int16_t const_boundary_setup();
extern "C" INT_PTR CALLBACK constdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
