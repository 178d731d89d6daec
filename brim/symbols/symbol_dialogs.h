// The symbol save dialog's hook and its name check (see symbol_dialogs.cpp).
#pragma once
#include "symbols/symbol_files.h"
#include "store/symbol_masters.h"
#include "win32.h"

#include <string>

// The file filter of the symbol dialogs of a mode, its pattern ("*.sym", "*.s3d") and the
// default extension taken from the pattern.
void sym_dialog_filter(int dims, std::string* filter, std::string* pattern, std::string* default_extension);
// The name typed in the save dialog: 0 with the name to use in `out` (a new symbol's as
// an upper-case 8.3 name with the mode's extension), or the message that refuses it.
int sym_save_check_name(const char* typed_name, int dims, bool new_symbol, char out[kSymNameMax + 1]);
extern "C" UINT_PTR CALLBACK savesymdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
