// The font slot dialog (template LOADFONTEX): the five stroke-font files of the drawing,
// each chosen from the fonts folder by name or from the list, checked by loading it and
// shown by a sample drawn with it.
#pragma once
#include <cstdint>

#include "win32.h"

// The command (1241, 2211). Without the default font "CAD.FNT" in the fonts folder it
// says so and stops. 1 when the dialog ended with OK, else 0.
int32_t font_load_command();
extern "C" INT_PTR CALLBACK LoadFontDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Whether `name` is a plain file name of a stroke font in the fonts folder that loads.
bool font_slot_name_loads(const char* name);
