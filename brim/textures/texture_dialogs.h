// The texture list dialogs: the area texture list and the dialog of a new area texture,
// the line texture list and the open dialog of a new line texture, with their previews.
#pragma once
#include <cstdint>

#include "win32.h"

extern "C" {
INT_PTR CALLBACK atxdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK add_texture_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK linedlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
UINT_PTR CALLBACK ltxdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}

// Set when the area table was just created empty: edits then append a row.
void atx_set_new_table(bool on);
// Runs the open dialog of a new line texture: 1 when a texture was added.
int new_ltx_dialog();
// Draws the preview of a texture (a line texture's name or "HATCH") into a control, making
// it current: 0, or -99 when the texture or its symbol is not found.
int texture_preview(HWND dialog, int control, const char* name);
void texture_preview_drop();
