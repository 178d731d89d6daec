// Display commands and services the dispatcher and the settings call, in their least
// forms until the display parts build them.
#pragma once
#include <cstdint>

#include "display/line_styles.h"
#include "display/palette.h"
#include "display/view_map.h"

int32_t hidden_line_command(int16_t id);
int32_t shade_command(int16_t id);
