// The extents of what a 3D view shows, as the view projects it.
#pragma once
#include <cstdint>

void drawing_fit_view();
void extents_of_shown_objects(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int extents_project_segment(const int32_t from[3], const int32_t to[3], int32_t* x1, int32_t* y1, int32_t* x2,
                            int32_t* y2);
int extents_of_3d_objects(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
