// The miscellaneous options: three fixed blocks of settings edited in the options dialog.
#pragma once
#include <cstdint>

#include "win32.h"

struct options_blocks {
    uint8_t app[1612];
    uint8_t settings[92];
    uint8_t drawing[2];
};

// The options dialog: edits the three blocks; 1 (OK), 6 (OK and save the settings file)
// or another value (Cancel: the blocks are left as they were).
extern "C" int32_t IniOptions(HWND frame, const char* range, const char* ini_name, uint8_t* app_block,
                              uint8_t* settings_block, uint8_t* drawing_block);
// Fills the blocks, runs the options dialog and puts accepted edits in force; always 1.
extern "C" int32_t i_miscdlg(int32_t, int32_t, int32_t, int32_t);
// The options command: redraws every view when a setting of the picture changed.
int32_t misc_dialog_command();
