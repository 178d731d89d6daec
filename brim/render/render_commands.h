// The hidden-line and shaded view commands.
#pragma once
#include <cstdint>


int32_t hidden_line_command(int16_t id);
int32_t shade_command(int16_t id);
