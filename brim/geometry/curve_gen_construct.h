// Construction-line geometry: the working region inside the boundary rectangle, lines
// clipped to it, distances from the base line, its parallels and the tangents of two
// circles. Pure functions over plain numbers; the construction state lives with the
// interface.
#pragma once
#include <cstdint>

// box: xmin, ymin, xmax, ymax. The mask position cuts the region on the side of the
// reference point when it lies strictly inside the box.
struct cline_region {
    double x0, y0, x1, y1;
};
cline_region cline_region_for(const int32_t box[4], int32_t mask_x, int32_t mask_y, int32_t ref_x, int32_t ref_y);

// The line through p and q across the region, left end first; false when it misses.
bool cline_clip(const cline_region& region, double px, double py, double qx, double qy, int32_t out[4]);

// base: the base line's two points, ordered by x. Signed distance of a point from it:
// positive above (right of a vertical base line).
double cline_base_distance(const int32_t base[4], int32_t x, int32_t y);

// The parallel to the base line at distance o, as two points (vertical and horizontal
// base lines across the box). The points are moved square to the base line, so a nearly
// vertical base line gives no huge shift.
void cline_parallel(const int32_t base[4], const int32_t box[4], double o, double out[4]);

// Sorts a base line's two points by x (equal x keeps the order).
void cline_order_by_x(int32_t p[4]);

// The tangent to two circles (centre x, y and radius each) chosen by a pick point near
// each tangency. 0 with the two tangent points in out (first circle's first), 1 when the
// circles have no such tangent (one inside the other, or the same centre).
int cline_tangent_circles(const int32_t c1[3], const int32_t pick1[2], const int32_t c2[3], const int32_t pick2[2],
                          int32_t out[4]);
