// Start-up as an embedding server.
#pragma once
#include <cstdint>

// Looks for "-Embedding" or "/Embedding" on the command line and sets `embedded`; a file
// name after it goes to `path` (260 bytes). 0 on failure.
int16_t olesrv_check_embedding(const char* command_line, char* path);
