// The layer dialogs: layer setup in the dialog library's grid, layer files, and the
// cleaning of the selection after layers stop being selectable.
#pragma once
#include <cstdint>

// The layer setup command (command ids 580 and 802).
int32_t layer_setup_dialog();
// Frees, in place, every entry of the drawing's selection whose object lies on a layer
// that is not selectable. Nothing is redrawn.
void osl_remove_hidden_layers();
// The common dialog for a layer file: 0 chosen (`name` holds it), -98 cancelled, -99 failed.
int16_t layer_file_dialog(char* name, int16_t save);
// Layer files: layer_file_read, layer_file_write.
#include "store/layer_file.h"
#include "win32.h"
// The layer number dialog: the layer chosen, or -1 unless it ended with OK. Mode 0 (the
// active layer) also makes the chosen layer current; modes 1 and 2 (switch on, switch off)
// leave the switching to the caller.
int32_t layer_number_dialog(int16_t mode);

// The "LAYER_NUMBER" dialog's procedure (a layer number typed or chosen from the list).
extern "C" INT_PTR CALLBACK LayerNumberDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
