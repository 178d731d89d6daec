// The 3D work plane's frame that the 3D grid draws, in its least form until the work
// plane is built (see least_display_workplane.cpp).
#pragma once
#include <cstdint>

// Draws (1) or erases (0) the 3D work plane's frame in the current view.
void draw_work_plane(int16_t draw);
