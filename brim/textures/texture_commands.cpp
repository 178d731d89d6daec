// The texture commands.
#include "textures/texture_commands.h"

#include "core/not_available.h"

// least form: line, area and phantom textures: not built yet.
int32_t texture_cmd(int16_t) { return not_available_yet(-99); }
