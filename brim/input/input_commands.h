// Input commands that the status bar calls.
#pragma once
#include <cstdint>

// The coordinate dialog of the current coordinate mode (a click on the coordinate pane):
// 0, or -99 when cancelled.
int32_t coord_entry_keyboard();
// Erases the drawing cursor before a menu covers the view.
void cursor_hide();
// Reads the key definitions of the key-command file (the settings reader calls it when
// the file named by KeyCommandFile exists): 0.
int32_t keycmd_file_read(const char* path);
