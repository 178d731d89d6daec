// Display services that the frame's windows call, in their least forms until the display
// builds them (see least_frame_display.cpp).
#pragma once
#include <cstdint>

#include "win32.h"

// Redraws every view of every open drawing.
void redraw_all_windows();
// Draws (1) or erases (0) the 3D work plane's frame in the current view.
void draw_work_plane(int16_t draw);
// A full redraw is under way: windows asking to be painted wait on the list.
bool redraw_in_progress();
void invalidate_list_add(HWND window);
