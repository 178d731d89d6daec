// The layer properties dialog, also opened without a modal run (for measuring it).
#pragma once
#include <cstdint>

#include "win32.h"

extern "C" int32_t CDlgViewLayerSetup(int16_t* header, void* entries, char* names, int16_t flag, HWND parent);
// Builds the dialog with its grid filled from the tables, not run modally; `state` is
// for layer_setup_close. NULL when the template cannot be made.
HWND layer_setup_open(const int16_t* header, const void* entries, const char* names, HWND parent, void** state);
void layer_setup_close(HWND dialog, void* state);
