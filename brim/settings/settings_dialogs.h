// The settings dialogs of the core library that are built.
#pragma once
#include <cstdint>

#include "display/style_samples.h"
#include "win32.h"

// The grid settings command: colour, display, lock, the ten preset spacings and the 2D
// grid's spacing.
int32_t grid_dialog_command();
// The 3D grid settings command: the active and the ten stored 3D grids, colour, lock and
// display mode, put in force on OK only.
int32_t grid3d_dialog_command();
// The cursor's colour and shape; the 3D cursor's shapes unlocked and locked.
int32_t cursor_dialog_command();
int32_t cursor3d_dialog_command();
// The trap distance factor (0-20, 5 pixels a step).
int32_t select_dialog_command();
// The names of the 16 line-style slots, each loaded from the line-style file.
int32_t linestyle_dialog_command();
// The search paths command: the folders and search switches in the paths sheet.
int32_t paths_dialog_command();

extern "C" INT_PTR CALLBACK i_griddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_grid3ddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_selectdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_linesdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_cursordlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_curs3ddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Reads an item as a length into value: within low..high (any value when they are
// equal) it is stored, written back in canonical form and 1 returned; otherwise the user
// is told the range, the value is held to it and written back, the item is selected and
// 0 returned.
int dlg_get_length_clamped(HWND dialog, const char* caption, int item, int32_t low, int32_t high, int32_t* value);

// Shared by the settings dialogs: an item showing a length in the current units, and
// the brush of a colour swatch (one brush, replaced at each call; colours outside 1-255
// show palette entry 0).
void settings_show_length(HWND dialog, int id, int32_t v);
HBRUSH settings_swatch_brush(int16_t colour);
