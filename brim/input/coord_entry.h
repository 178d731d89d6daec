// Typed coordinates (the "]" key and the F2 offset), the coordinate read-out of the
// status bar and the one-line text entry dialog GET_STRING.
#pragma once
#include <cstdint>

#include "win32.h"

// Interactive (flag above 0): the dialog of the drawing's coordinate mode; otherwise the
// given point (relative flag 1: from the reference point). 0, or -99 when cancelled.
// The result reaches the waiting point input as a pick at the typed point, unsnapped.
int16_t coord_entry_2d(int16_t interactive, const int32_t* point, int16_t relative);
// The F2 offset: 0 with the point moved by the offset typed, -99 when cancelled.
int16_t offset_entry_2d(int32_t* x, int32_t* y);
// Pane 9906: the point shown relative to the reference point by the coordinate mode.
void coord_readout_2d(int32_t x, int32_t y);
// The text the read-out shows for a point (at most 31 characters).
void coord_readout_text(int32_t x, int32_t y, char* text);
// The GET_STRING dialog: 0 with a non-empty text, -99 when cancelled or empty.
int16_t gr_getstring(const char* prompt, int16_t max_length, const char* allowed, char* text);
// Rounds half away from zero and clamps to the drawing's x or y limits.
int32_t clamp_round_world_x(double value);
int32_t clamp_round_world_y(double value);

// The dialog procedures (exported by name for the interface's dialog launcher).
INT_PTR CALLBACK kr_coordxy_abs_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK kr_coordxy_rel_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK kr_coordxy_pabs_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK kr_coord_offset_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK kr_coord_polar_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK gr_gcstr_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The remembered entries, for tests.
void coord_entry_reset();
