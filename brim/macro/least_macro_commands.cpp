// The macro editor and macro bar commands, in their least forms until the macro host
// is built.
#include "macro/least_macro_commands.h"

#include "frame/not_available.h"

// least form: macro editor windows: not built yet.
int32_t macro_editor_close() { return not_available_yet(-99); }

// least form: macro editor windows: not built yet.
int32_t macro_new_command() { return not_available_yet(-99); }

// least form: macro editor windows: not built yet.
int32_t macro_open_command() { return not_available_yet(-99); }

// least form: the macro bar: not built yet.
int32_t macro_bar_command(int16_t) { return not_available_yet(-99); }

// least form: macro editor windows come with the macro host; none has a source.
const char* macro_window_source(const krv*) { return ""; }
