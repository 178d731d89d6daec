// The open and save dialogs of dimension setup files.
#pragma once
#include <cstdint>

// The open and save dialogs of dimension setup files (".dim"), each starting in the folder
// it last chose a file in, else the program folder: 1 with the chosen path in `file`, 0
// when cancelled (which forgets the folder).
int16_t dimfile_open_dialog(char* file, int size);
int16_t dimfile_save_dialog(char* file, int size);
