// The texture commands, in their least forms until they are built.
#pragma once
#include <cstdint>

int32_t texture_cmd(int16_t id);
