// Input commands that the status bar calls, in their least forms until the input parts
// build them.
#pragma once
#include <cstdint>

int32_t coord_entry_keyboard();

// Reads the key-command definitions from a file: 0, or -99.
int32_t keycmd_file_read(const char* path);
