// Start-up and shutdown: the frame functions the host program calls (kr_frame.h), and
// what start-up keeps for the rest of the core library.
#pragma once
#include <cstdint>

#include "kr_frame.h"
#include "win32.h"

// One string value of at most 260 bytes: 1 when read, else 0.
int16_t reg_query_string(HKEY root, const char* key_path, const char* name, char* buffer);

// The user id's rules and the error log "CADERR.<id>" in the temporary folder: 1 when the
// log is open; otherwise the box that says why has been shown and the user id cleared.
int16_t error_log_open();
// The host's cursors loaded at start-up ("HelpCursor", "VoidCursor").
HCURSOR help_cursor();
HCURSOR void_cursor();
