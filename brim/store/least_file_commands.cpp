// The file commands of the drawing database, in their least forms until they are built.
#include "store/least_file_commands.h"

#include "frame/not_available.h"

// least form: loading stroke fonts into slots: not built yet.
int32_t font_load_command() { return not_available_yet(-99); }

