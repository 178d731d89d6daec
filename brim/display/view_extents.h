// The extents of what a 3D view shows, as the view projects it, and a rectangle shown
// whole in the current view.
#pragma once
#include <cstdint>

// The current view set to show the rectangle whole with a margin of a fortieth of its
// larger side on every side (at least one unit), so that its outermost lines lie clear of
// the view's edges and scroll bars: the fits to a drawing's extents use it.
void view_show_whole(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void drawing_fit_view();
void extents_of_shown_objects(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int extents_project_segment(const int32_t from[3], const int32_t to[3], int32_t* x1, int32_t* y1, int32_t* x2,
                            int32_t* y2);
int extents_of_3d_objects(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
