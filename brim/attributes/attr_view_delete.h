// Delete, View and Text of the Attributes menu, and the attribute text dialog.
#pragma once
#include <cstdint>

#include "win32.h"

// Delete over the current selection (2D or 3D objects): 0.
int32_t attr_delete(int32_t handle, bool in_3d);
// View: the records of the selection in the record browser; 0.
int32_t attr_view(int32_t handle);
int32_t attr_browse_dialog(int16_t count, int32_t handle);
// Text (2D): chosen fields of each keyed object placed as text; 0.
int32_t attr_text(int32_t handle);

// The dialog choosing the fields to place: 1 OK (the field numbers in `fields`, a zero
// ending a shorter list), 2 Cancel, 119 Skip.
int32_t attr_text_dialog(int16_t count, int32_t handle, uint8_t fields[128], int32_t id, int16_t several);
// Places the fields' values as stroke-font or TrueType text: 0, or -99.
int32_t attr_text_place(int32_t handle, const uint8_t fields[128], int32_t x, int32_t y);

extern "C" INT_PTR CALLBACK AttrTextDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
