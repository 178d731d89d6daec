// The translator's dialog: the open dialog of symbol files with the units panel, run
// until the user cancels it.
#pragma once
#include "win32.h"

// Shows the dialog with the program's initial units; every "Convert" converts the files
// chosen then. Answers false, as the program ends when the dialog closes.
bool translator_init_instance();
// The panel's hook: the units, the button's text, the dialog centred, the conversion run.
UINT_PTR CALLBACK translator_hook_proc(HWND hook, UINT message, WPARAM wparam, LPARAM lparam);
// Moves the dialog to the middle of the screen, keeping its size.
void center_dialog_on_screen(HWND dialog);
