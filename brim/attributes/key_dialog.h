// The dialogs of the attribute setup and of typing a database key (host templates
// "ATTR_SETUP" and "GETKEY", opened by number 26 and 27).
#pragma once
#include "win32.h"

// The key entry dialog over the main frame: 1 OK (the key in the drawing's current key
// text), 2 Cancel, 119 Skip.
int key_dialog_run();

extern "C" {
INT_PTR CALLBACK GetKeyDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK AttrSetupDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}
