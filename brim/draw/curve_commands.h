// The curve commands: cubic spline (1014), B-spline (1015) and Bezier (1016) curves.
#pragma once
#include <cstdint>

int32_t cmd_draw_curve(int16_t id);
// The interface's curve type (1 cubic, 2 B-spline, 3 Bezier) of a command; 0 for none.
int16_t curve_type_of_command(int16_t id);
