// The file commands of the drawing database, in their least forms until they are built.
#include "store/least_file_commands.h"

#include "frame/not_available.h"

// least form: loading stroke fonts into slots: not built yet.
int32_t font_load_command() { return not_available_yet(-99); }

// least form: pasting from the clipboard: not built yet.
int32_t edit_paste_cmd(int16_t) { return not_available_yet(-99); }

// least form: copying and cutting to the clipboard: not built yet.
int32_t edit_copy_cut_cmd(int16_t) { return not_available_yet(-99); }

