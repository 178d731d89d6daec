// The smaller dialogs of printing: the settings file chooser of Save As and the printer
// capabilities, and the paper size text the plot dialogs show.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32.h"

// The paper size as the dialogs show it: "8.5 x 11 in." or "210 x 297 mm".
void plot_paper_size_text(char* text, size_t size);
// Chooses a settings file in a save dialog, the name preset from `name` (260): 1 with the
// name written back, 0 when cancelled or refused (the program's own INI name is refused).
int32_t plot_ini_save_as(HWND owner, char* name);
// Save As of the plot dialog: a chosen file gets the printer's keys and becomes the
// printer's "Path" in the program INI after the user confirms.
void plot_save_as_pressed(HWND owner);
// The printer capabilities dialog "PLOTDEVICE".
void plot_capabilities_show(HWND owner);
INT_PTR CALLBACK plot_capabilities_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
