// The double-line command (1001): walls drawn point by point through the interface's
// double-line builder.
#pragma once
#include <cstdint>

int32_t cmd_draw_2line(int16_t id);
