// The 2D geometry library: degree trigonometry with exact values at the quadrant angles,
// rounding to drawing units, distances, boxes, the world test, point rotation and scaling,
// lines, intersections of lines, circles and arcs, tangents and the fillet arc.
//
// Every drawing command, the display, the snaps and the dimensions compute with these, so
// their rounding is part of what the user sees: a point computed twice in two places must
// come out the same. Points are int32 drawing units; angles are doubles in degrees,
// counter-clockwise from the positive x axis. Results are 0 (success) or -99 (no solution,
// parallel lines, or a point outside the world); tests answer 1 or 0. On failure the
// outputs are left as they were unless a function says otherwise.
//
// Arithmetic on coordinates is done in 64 bits or in doubles, so that products and sums of
// coordinates never overflow; a double that is rounded to a coordinate saturates at the
// int32 limits instead of wrapping.
#pragma once
#include <cstdint>

inline constexpr int16_t kGeoFail = -99;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

extern "C" {

// ---- Trigonometry in degrees ---------------------------------------------------------
double sin_deg(double angle);  // exactly 0, 1, 0, -1 at 0, 90, 180, 270
double cos_deg(double angle);  // exactly 1, 0, -1, 0 at 0, 90, 180, 270
double tan_deg(double angle);  // exactly 0, 1, 0, -1 at 0/180, 45/225, 135/315
double acos_deg(double value);        // [0, 180]
double asin_deg(double value);        // [-90, 90]
double atan_slope_deg(double slope);  // [-90, 90]
double atan2_deg(double y, double x); // (-180, 180]
// Direction from point 1 to point 2 in [0, 360); 0 for identical points.
double seg_angle_deg(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- Rounding, distances, boxes ------------------------------------------------------
int32_t geo_round(double value);       // halves away from zero, saturating
double geo_round_real(double value);   // value + 0.5 when positive, else - 0.5
double geo_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The distance rounded to the nearest unit (saturating at INT32_MAX).
void geo_distance_int(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* distance);
int16_t points_closer_than(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t limit);
// Halves of the sums, truncated toward zero.
void geo_midpoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* mx, int32_t* my);
void geo_box_normalize(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int16_t geo_point_in_ordered_box(int32_t px, int32_t py, int32_t min_x, int32_t min_y,
                                 int32_t max_x, int32_t max_y);
int16_t geo_point_in_box(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int16_t geo_boxes_overlap(int32_t a_min_x, int32_t a_min_y, int32_t a_max_x, int32_t a_max_y,
                          int32_t b_min_x, int32_t b_min_y, int32_t b_max_x, int32_t b_max_y);
// vertices: count (x, y) pairs. 1 when the point is on the same side of every edge.
int16_t geo_point_in_convex_poly(int32_t px, int32_t py, const int32_t* vertices, int16_t count);
// 0 inside the current drawing's world limits (inclusive), -99 outside.
int16_t geo_point_in_world(int32_t x, int32_t y);

// ---- Transformations of points (in place; a result outside the world is refused) ------
int16_t geo_rotate_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, double angle);
int16_t geo_scale_point(int32_t* x, int32_t* y, double sx, double sy);

// ---- Lines ----------------------------------------------------------------------------
int16_t geo_line_slope(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double* slope,
                       double* intercept);
int16_t geo_line_y_at_x(double slope, double intercept, int32_t x, int32_t* y);
// A horizontal line (slope 0) has no single x for a y: -99.
int16_t geo_line_x_at_y(double slope, double intercept, int32_t y, int32_t* x);
int16_t geo_intersect_slope_lines(double slope1, double intercept1, double slope2,
                                  double intercept2, int32_t* x, int32_t* y);
int16_t geo_perpendicular_foot(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px,
                               int32_t py, int32_t* fx, int32_t* fy);
int16_t geo_parallel_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px,
                          int32_t py, double* slope, double* intercept);
int16_t geo_perpendicular_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px,
                               int32_t py, double* slope, double* intercept);
// within (written only on success): 1 when the point lies in both segments' boxes.
int16_t geo_intersect_lines(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                            int32_t y3, int32_t x4, int32_t y4, int32_t* x, int32_t* y,
                            int16_t* within);

// ---- Circles, arcs, tangents, fillets -------------------------------------------------
// An arc runs counter-clockwise from its start point to its end point about its centre.
int16_t geo_intersect_line_circle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx,
                                  int32_t cy, int32_t radius, int32_t* ax, int32_t* ay,
                                  int32_t* bx, int32_t* by);
// 1 when the circles cross (touching does not count), 0 otherwise.
int16_t geo_intersect_circles(int32_t c1x, int32_t c1y, int32_t r1, int32_t c2x, int32_t c2y,
                              int32_t r2, int32_t x[2], int32_t y[2]);
int16_t geo_intersect_line_arc(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex,
                               int32_t ey, int32_t radius, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2, int32_t x[2], int32_t y[2], int16_t* count);
int16_t geo_intersect_circle_arc(int32_t ccx, int32_t ccy, int32_t cradius, int32_t acx,
                                 int32_t acy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                                 int32_t aradius, int32_t x[2], int32_t y[2], int16_t* count);
int16_t geo_intersect_arcs(int32_t c1x, int32_t c1y, int32_t s1x, int32_t s1y, int32_t e1x,
                           int32_t e1y, int32_t r1, int32_t c2x, int32_t c2y, int32_t s2x,
                           int32_t s2y, int32_t e2x, int32_t e2y, int32_t r2, int32_t x[2],
                           int32_t y[2], int16_t* count);
int16_t geo_circle_tangent_points(int32_t cx, int32_t cy, int32_t radius, int32_t px,
                                  int32_t py, int32_t* t1x, int32_t* t1y, int32_t* t2x,
                                  int32_t* t2y);
// The fillet arc between two lines meeting at the corner. On success the first points of
// both lines are replaced by the tangent points; a radius of 0 puts every output and
// both first points on the corner.
int16_t geo_fillet_arc(int32_t* l1x1, int32_t* l1y1, int32_t l1x2, int32_t l1y2,
                       int32_t* l2x1, int32_t* l2y1, int32_t l2x2, int32_t l2y2,
                       int32_t corner_x, int32_t corner_y, int32_t radius, int32_t* cx,
                       int32_t* cy, int32_t* sx, int32_t* sy, int32_t* ex, int32_t* ey);

}  // extern "C"

// Helpers shared by the geometry files.
namespace geo {
// A double that is already whole (or will be truncated) as an int32, saturating.
int32_t trunc32(double value);
// Clamps a 64-bit value into int32.
int32_t clamp32(int64_t value);
// The world test on doubles, before a value is turned into a coordinate.
bool in_world(double x, double y);
// The sweep filter of the arc intersections: whether the candidate lies within the arc
// (inclusive when the sweep does not pass 0 degrees, exclusive when it does).
bool arc_sweep_contains(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                        int32_t px, int32_t py);
}  // namespace geo

// Rounds *value to a multiple of step, halves away from zero, never beyond [low, high]:
// a value that would round past a limit goes the other way instead. A step of 0 or less
// leaves the value.
void round_to_step_within(int32_t* value, int32_t step, int32_t low, int32_t high);
