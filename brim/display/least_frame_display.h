// Display services that the frame's windows call: the redraw (redraw.h), and the least
// forms of the rest until the display builds them (see least_frame_display.cpp).
#pragma once
#include <cstdint>


// The 3D work plane's frame in the current view (display/workplane.h).
void draw_work_plane(int16_t record);
