// Dialogs placed over the main frame, and the hooks of the common dialogs that do it.
#pragma once
#include "win32.h"

// Centres a dialog over the main frame, inside the screen.
void center_dialog(HWND dialog);

// Hooks of the common dialogs that centre the dialog itself, or its parent.
extern "C" UINT_PTR CALLBACK CenterOnlyHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" UINT_PTR CALLBACK CenterParentHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
