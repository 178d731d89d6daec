// The 2D view mapping's screen-to-world conversion, in its least form until the view
// mapping is built (see least_view_map.cpp).
#pragma once
#include <cstdint>

void screen_to_world(int16_t sx, int16_t sy, int32_t* x, int32_t* y);
