// The settings dialogs of the core library that are built.
#pragma once
#include <cstdint>

#include "win32.h"

// The grid settings command: colour, display, lock, the ten preset spacings and the 2D
// grid's spacing.
int32_t grid_dialog_command();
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
extern "C" INT_PTR CALLBACK i_selectdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_linesdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_cursordlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK i_curs3ddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
