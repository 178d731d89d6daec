// Display commands and services the dispatcher and the settings call, in their least
// forms until the display parts build them.
#pragma once
#include <cstdint>


int32_t hidden_line_command(int16_t id);
int32_t shade_command(int16_t id);
