// Input commands that the status bar calls, in their least forms until the input parts
// build them.
#include "input/least_input_commands.h"

#include "frame/not_available.h"

// least form: the coordinate entry dialogs: not built yet.
int32_t coord_entry_keyboard() { return not_available_yet(-99); }

// least form: key-command files are not read yet.
int32_t keycmd_file_read(const char*) { return -99; }
