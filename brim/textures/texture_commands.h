// The texture commands.
#pragma once
#include <cstdint>

int32_t texture_cmd(int16_t id);
