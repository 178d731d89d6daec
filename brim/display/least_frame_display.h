// Display services that the frame's windows and start-up call, in their least forms
// until the display builds them (see least_frame_display.cpp).
#pragma once
#include <cstdint>

#include "win32.h"

struct krv;

// A new view's device context (the current view's).
void view_dc_setup();
// Adapts the current view to a new client size.
void view_resize(int16_t width, int16_t height);
void update_device_density();
void load_line_styles_all();
// Re-centres the current view at a world point with an integer scale.
void view_set_scale_centre_int(int32_t scale, int32_t cx, int32_t cy);
// Redraws every view of every open drawing.
void redraw_all_windows();
// Draws (1) or erases (0) the 3D work plane's frame in the current view.
void draw_work_plane(int16_t draw);
// A full redraw is under way: windows asking to be painted wait on the list.
bool redraw_in_progress();
void invalidate_list_add(HWND window);
// Painting a ready view from its off-screen copy, and a view that is not ready.
void view_copy_offscreen(krv* view, const RECT* area);
void view_fill_background(krv* view, const RECT* area);
