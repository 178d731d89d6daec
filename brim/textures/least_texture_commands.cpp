// The texture commands, in their least forms until they are built.
#include "textures/least_texture_commands.h"

#include "core/not_available.h"

// least form: line, area and phantom textures: not built yet.
int32_t texture_cmd(int16_t) { return not_available_yet(-99); }
