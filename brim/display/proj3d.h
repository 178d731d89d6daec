// The 3D mapping of the current view: world points and segments projected onto the
// view's 2D projection plane (whose coordinates the 2D mapping then treats like world
// coordinates), clipping against the perspective view volume in homogeneous
// coordinates, and the way back from the plane, or from a screen point, into the world.
//
// Parallel views (axonometric, oblique) project every point. A perspective view sees the
// volume between its fore and back planes inside its cone: a homogeneous point
// (x, y, z, w) is inside when its six plane distances x + w, w - x, y + w, w - y, z and
// w - z are all non-negative. Projected coordinates are rounded half away from zero.
// Results are 0, or -99 when nothing can be shown.
#pragma once
#include <cstdint>

// Planes of the view volume, in outcode bit order.
inline constexpr int kPlaneCount = 6;

extern "C" {

int16_t view_project_3d_point(const int32_t point[3], int32_t* x, int32_t* y);
// The visible part of the segment, projected.
int16_t view_project_3d_segment(const int32_t from[3], const int32_t to[3], int32_t* x1, int32_t* y1, int32_t* x2,
                                int32_t* y2);
// The 2D bounds of the projected corners of a box; corners that cannot be projected
// are skipped, so a box of which none projects gives an inverted rectangle (minimum at
// the world maximum, maximum at the world minimum). Always 0.
int16_t project_box_3d_extents(const int32_t lo[3], const int32_t hi[3], int32_t* min_x, int32_t* min_y,
                               int32_t* max_x, int32_t* max_y);

// The six plane distances of a homogeneous point and its outcode (bit i set when
// distance i is negative or not a number).
void homog_outcode(const double p[4], double distances[6], int16_t* outcode);
// Clips the segment a b to the view volume in place: 0 when some of it is inside.
int16_t homog_clip_segment(double a[4], double b[4]);
// Clips the closed polygon held in four parallel arrays against one plane (0 to 5) in
// place. Each pass adds at most one vertex per edge that crosses the plane: the caller
// makes the arrays that large. A count of 0 afterwards means nothing is left.
void poly_clip_plane(double* x, double* y, double* z, double* w, int16_t* count, int16_t plane);
// 1 when the point is inside the plane (or inside the whole volume, or the index names
// no plane), else 0.
int16_t homog_inside_plane(const double p[4], int16_t plane);
// Where the edge from the current point to the previous one crosses the plane.
void homog_plane_crossing(const double current[4], const double previous[4], int16_t plane, double out[4]);

// The world point of a point of the projection plane (at the focal plane in perspective).
void view_unproject_point(int32_t x, int32_t y, int32_t out[3]);
// Where the viewing ray through a screen point meets the plane through `point` with the
// normal: 0, or -99 when the ray runs parallel to the plane.
int16_t screen_to_plane_3d(int16_t sx, int16_t sy, const double normal[3], const int32_t point[3], int32_t out[3]);

}  // extern "C"
