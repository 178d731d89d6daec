// The shading set-up dialog (template "RENDER") and the light dialog ("RENDER_LIGHT").
#pragma once
#include <cstdint>

#include "win32.h"

INT_PTR CALLBACK shade_setup_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK shade_light_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Open the dialogs through the dialog launcher; 0.
int32_t shade_setup_dialog();
int32_t shade_light_dialog();
