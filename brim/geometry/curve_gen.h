// Generators that turn a few picked points into the vertex lists of smooth or regular
// shapes: the three curves (natural cubic spline, Bezier, quadratic B-spline), ellipses and
// their arcs, regular polygons, and the circle through three points. They are pure
// computations over the caller's arrays; the object interface validates, allocates and
// stores the results as line sets.
//
// Results are a point count (curves) or 0, and -99 (kGeoFail) for input that has no sound
// answer: too few points, repeated points that would divide by a zero length, collinear
// points for a circle, or a point that would leave the world.
#pragma once
#include <cstdint>

inline constexpr int kCurveMaxPoints = 10;   // input points of one curve
inline constexpr int kCurveMaxSteps = 10;    // subdivisions per span
inline constexpr int kPolygonMaxSides = 2048;

// Room the output arrays of a curve need for n input points (11 n - 10).
inline constexpr int curve_output_room(int n) { return 11 * n - 10; }

extern "C" {

// Natural cubic spline with chord-length parameters through n points (2..10); s
// subdivisions per span (capped so a span gives at most 11 points). Returns the point
// count 1 + (n - 1) m, or -99 for n < 2 or two consecutive equal points.
int32_t curve_spline(int32_t n, int32_t s, const double* in_x, const double* in_y,
                     double* out_x, double* out_y);
// Bezier curve of n control points (1..10): (n - 1)(min(s, 10) + 1) + 1 points; -99 for n < 1.
int32_t curve_bezier(int32_t n, int32_t s, const double* in_x, const double* in_y,
                     double* out_x, double* out_y);
// Quadratic B-spline of n control points (3..10). Returns the count written, or -99 for
// n < 3 or control points that are all one point (no knot span to walk).
int32_t curve_bspline(int32_t n, int32_t s, const double* in_x, const double* in_y,
                      double* out_x, double* out_y);

// n points (the last repeats the first) of an ellipse. construction: 1 centre P1 and axis
// end P2, 2 both ends P1, P2 of the first axis, 3 foci P1, P2; P3 gives the second
// semi-axis (its distance from the line P1 P2), and in construction 3 a point of the ellipse.
int16_t ellipse_vertices(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                         int32_t y3, double* out_x, double* out_y, int16_t construction);

// sides + 1 vertices (the last repeats the first) of a regular polygon. construction: 0
// centre P1 and vertex P2, 1 centre P1 and edge midpoint P2, 2 edge and edge, 3 vertex and
// vertex. -99 for fewer than 3 or more than 2048 sides, coincident points, or a vertex
// outside the world.
int16_t polygon_vertices(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t sides,
                         int16_t construction, int32_t* out_x, int32_t* out_y);

// The arc with ends A and B passing through C: its centre and radius; A and B are swapped
// in place when needed so that the arc runs counter-clockwise from A through C to B.
// -99 when the points are collinear or repeated, or the radius is beyond the world.
int16_t circle_through_points(int32_t* ax, int32_t* ay, int32_t* bx, int32_t* by, int32_t cx,
                              int32_t cy, int32_t* centre_x, int32_t* centre_y,
                              int32_t* radius);

}  // extern "C"
