// Rounding, distances, boxes, the world test, rotation and scaling of points, and lines.
#include "geometry/geo2d.h"

#include <cmath>
#include <limits>

#include "core/context_fields.h"

namespace geo {

// Casting a double outside the int32 range is undefined in C++, so the limits are tested first.
// NaN needs its own test because it fails both comparisons.
int32_t trunc32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t clamp32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Takes doubles so that callers can refuse a result before trunc32 would saturate it into a
// plausible coordinate. The limits count as inside, and NaN fails the comparisons and so counts as
// outside.
bool in_world(double x, double y) {
    int32_t min_x, min_y, max_x, max_y;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    return x >= min_x && x <= max_x && y >= min_y && y <= max_y;
}

}  // namespace geo

using geo::trunc32;

int32_t geo_round(double value) { return trunc32(geo_round_real(value)); }

// Only half of a rounding: the caller must still truncate toward zero. Zero takes the second
// branch and becomes -0.5, which truncates back to zero.
double geo_round_real(double value) { return value > 0.0 ? value + 0.5 : value - 0.5; }

// The differences are formed in doubles because an int32 subtraction could overflow. Horizontal
// and vertical distances skip the square root and so stay exact.
double geo_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double dx = static_cast<double>(x2) - x1;
    double dy = static_cast<double>(y2) - y1;
    if (x1 == x2) return std::fabs(dy);
    if (y1 == y2) return std::fabs(dx);
    return std::sqrt(dx * dx + dy * dy);
}

void geo_distance_int(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* distance) {
    *distance = trunc32(geo_distance(x1, y1, x2, y2) + 0.5);
}

// Compares the rounded distance, strictly: with a limit of 10, a distance of 9.4 rounds to 9 and
// passes, while 9.6 rounds to 10 and does not.
int16_t points_closer_than(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t limit) {
    int32_t d;
    geo_distance_int(x1, y1, x2, y2, &d);
    return d < limit ? 1 : 0;
}

void geo_midpoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* mx, int32_t* my) {
    // C++ division truncates toward zero, as the midpoint must.
    *mx = static_cast<int32_t>((static_cast<int64_t>(x1) + x2) / 2);
    *my = static_cast<int32_t>((static_cast<int64_t>(y1) + y2) / 2);
}

// Each axis is swapped on its own, so any two opposite corners work: (10,0) and (0,20) become
// (0,0) and (10,20).
void geo_box_normalize(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    if (*x1 > *x2) {
        int32_t t = *x1;
        *x1 = *x2;
        *x2 = t;
    }
    if (*y1 > *y2) {
        int32_t t = *y1;
        *y1 = *y2;
        *y2 = t;
    }
}

// The minimum must not exceed the maximum on either axis, or no point passes. Points on the border
// count as inside.
int16_t geo_point_in_ordered_box(int32_t px, int32_t py, int32_t min_x, int32_t min_y,
                                 int32_t max_x, int32_t max_y) {
    return (px >= min_x && px <= max_x && py >= min_y && py <= max_y) ? 1 : 0;
}

// The corners are parameters by value, so ordering them here does not disturb the caller's.
int16_t geo_point_in_box(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    geo_box_normalize(&x1, &y1, &x2, &y2);
    return geo_point_in_ordered_box(px, py, x1, y1, x2, y2);
}

// Two boxes overlap unless one ends before the other begins on some axis; touching edges count.
// Both boxes must already be ordered.
int16_t geo_boxes_overlap(int32_t a_min_x, int32_t a_min_y, int32_t a_max_x, int32_t a_max_y,
                          int32_t b_min_x, int32_t b_min_y, int32_t b_max_x, int32_t b_max_y) {
    return (b_max_x >= a_min_x && b_max_y >= a_min_y && a_max_x >= b_min_x &&
            a_max_y >= b_min_y)
               ? 1
               : 0;
}

int16_t geo_point_in_convex_poly(int32_t px, int32_t py, const int32_t* vertices, int16_t count) {
    if (count <= 0 || vertices == nullptr) return 0;
    bool first_positive = false;
    for (int i = 0; i < count; ++i) {
        // The modulo joins the last vertex back to the first, closing the polygon.
        int j = (i + 1) % count;
        int64_t xi = vertices[2 * i], yi = vertices[2 * i + 1];
        int64_t xj = vertices[2 * j], yj = vertices[2 * j + 1];
        // Differences reach 2^32, their products 2^64: exact in 128 bits.
        __int128 s = static_cast<__int128>(yj - yi) * (px - xi) -
                     static_cast<__int128>(py - yi) * (xj - xi);
        // The sign of the cross product tells the side of the edge. Zero counts as not positive,
        // so a border point passes when the vertices run counter-clockwise (y up) and fails when
        // they run clockwise. For (0,0), (10,0), (10,10), (0,10) and the point (5,5), the first
        // edge gives -50 and the others are negative too.
        bool positive = s > 0;
        if (i == 0) {
            first_positive = positive;
        } else if (positive != first_positive) {
            return 0;
        }
    }
    return 1;
}

// A status, not a test: inside gives 0, the reverse of geo_point_in_box.
int16_t geo_point_in_world(int32_t x, int32_t y) { return geo::in_world(x, y) ? 0 : kGeoFail; }

// Turns counter-clockwise about (cx, cy): (10,0) about the origin by 90 becomes (0,10). Both
// coordinates are computed from the old values before either is written, and a refused result
// leaves the point alone.
int16_t geo_rotate_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, double angle) {
    double s = sin_deg(angle);
    double c = cos_deg(angle);
    double dx = static_cast<double>(*x) - cx;
    double dy = static_cast<double>(*y) - cy;
    // This order of operations is kept so that results match bit for bit on every machine.
    double nx = std::trunc(geo_round_real(c * dx + cx - s * dy));
    double ny = std::trunc(geo_round_real(c * dy + s * dx + cy));
    if (!geo::in_world(nx, ny)) return kGeoFail;
    *x = trunc32(nx);
    *y = trunc32(ny);
    return 0;
}

// Scales about the origin: 3 by 1.5 gives 4.5, which rounds to 5. The world test sees the rounded
// value, exactly what would be stored.
int16_t geo_scale_point(int32_t* x, int32_t* y, double sx, double sy) {
    double nx = std::trunc(geo_round_real(*x * sx));
    double ny = std::trunc(geo_round_real(*y * sy));
    if (!geo::in_world(nx, ny)) return kGeoFail;
    *x = trunc32(nx);
    *y = trunc32(ny);
    return 0;
}

int16_t geo_line_slope(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double* slope,
                       double* intercept) {
    // A vertical line has no slope, nor have two identical points. Other functions here use this
    // failure as their test for a vertical line.
    if (x1 == x2) return kGeoFail;
    double m = (static_cast<double>(y1) - y2) / (static_cast<double>(x1) - x2);
    *slope = m;
    *intercept = y1 - x1 * m;
    return 0;
}

namespace {
// Rounds a computed point and keeps it only when it lies in the world.
int16_t round_point_in_world(double vx, double vy, int32_t* x, int32_t* y) {
    double rx = std::trunc(geo_round_real(vx));
    double ry = std::trunc(geo_round_real(vy));
    if (!geo::in_world(rx, ry)) return kGeoFail;
    *x = trunc32(rx);
    *y = trunc32(ry);
    return 0;
}
}  // namespace

// The given x is tested along with the computed y, so an x outside the world fails too.
int16_t geo_line_y_at_x(double slope, double intercept, int32_t x, int32_t* y) {
    double ry = std::trunc(geo_round_real(x * slope + intercept));
    if (!geo::in_world(x, ry)) return kGeoFail;
    *y = trunc32(ry);
    return 0;
}

int16_t geo_line_x_at_y(double slope, double intercept, int32_t y, int32_t* x) {
    // A horizontal line meets the level y nowhere or everywhere: no single x to report.
    if (slope == 0.0) return kGeoFail;
    double rx = std::trunc(geo_round_real((y - intercept) / slope));
    if (!geo::in_world(rx, y)) return kGeoFail;
    *x = trunc32(rx);
    return 0;
}

int16_t geo_intersect_slope_lines(double slope1, double intercept1, double slope2,
                                  double intercept2, int32_t* x, int32_t* y) {
    // Setting slope1 * x + intercept1 equal to slope2 * x + intercept2 gives both quotients below.
    // For y = x and y = -x + 10, e is -2, x is -10 / -2 = 5 and y is -10 / -2 = 5. Only exactly
    // equal slopes count as parallel; nearly equal ones may still fail the world test.
    double e = slope2 - slope1;
    if (e == 0.0) return kGeoFail;
    return round_point_in_world((intercept1 - intercept2) / e,
                                (slope2 * intercept1 - slope1 * intercept2) / e, x, y);
}

int16_t geo_perpendicular_foot(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px,
                               int32_t py, int32_t* fx, int32_t* fy) {
    // Horizontal and vertical lines are answered directly: the first would divide by a zero slope
    // below, the second has no slope. Neither answer goes through the world test.
    if (y1 == y2) {
        *fx = px;
        *fy = y1;
        return 0;
    }
    if (x1 == x2) {
        *fx = x1;
        *fy = py;
        return 0;
    }
    double m, b;
    geo_line_slope(x1, y1, x2, y2, &m, &b);
    // Perpendicular slopes multiply to -1. For the line (0,0)-(10,10) and the point (10,0), pm is
    // -1 and pb is 10, so the foot is (5,5).
    double pm = -1.0 / m;
    double pb = py - px * pm;
    return geo_intersect_slope_lines(m, b, pm, pb, fx, fy);
}

int16_t geo_parallel_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px,
                          int32_t py, double* slope, double* intercept) {
    double m, b;
    // A vertical line fails here before slope and intercept are written.
    if (geo_line_slope(x1, y1, x2, y2, &m, &b) != 0) return kGeoFail;
    *slope = m;
    *intercept = py - px * m;
    return 0;
}

int16_t geo_perpendicular_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px,
                               int32_t py, double* slope, double* intercept) {
    // The perpendicular of a vertical line is the horizontal through the point, so this case
    // succeeds with slope 0.
    if (x1 == x2) {
        *slope = 0.0;
        *intercept = py;
        return 0;
    }
    if (y1 == y2) {
        // The perpendicular of a horizontal line is vertical: no slope form. The outputs
        // are still written as the callers have always read them.
        *slope = 0.0;
        *intercept = py;
        return kGeoFail;
    }
    double m, b;
    geo_line_slope(x1, y1, x2, y2, &m, &b);
    double pm = -1.0 / m;
    *slope = pm;
    *intercept = py - px * pm;
    return 0;
}

int16_t geo_intersect_lines(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                            int32_t y3, int32_t x4, int32_t y4, int32_t* x, int32_t* y,
                            int16_t* within) {
    double ma = 0, ba = 0, mb = 0, bb = 0;
    // A failed slope marks the line as vertical; its x is then known and only y has to be found on
    // the other line.
    bool a_vertical = geo_line_slope(x1, y1, x2, y2, &ma, &ba) != 0;
    bool b_vertical = geo_line_slope(x3, y3, x4, y4, &mb, &bb) != 0;
    // Held locally so that a failure further down leaves the caller's outputs untouched.
    int32_t ix, iy;
    if (a_vertical && b_vertical) return kGeoFail;
    if (!a_vertical && !b_vertical) {
        if (geo_intersect_slope_lines(ma, ba, mb, bb, &ix, &iy) != 0) return kGeoFail;
    } else if (a_vertical) {
        ix = x1;
        // A horizontal line gives its y directly, without rounding or a world test.
        if (mb == 0.0) {
            iy = y3;
        } else if (geo_line_y_at_x(mb, bb, ix, &iy) != 0) {
            return kGeoFail;
        }
    } else {
        ix = x3;
        if (ma == 0.0) {
            iy = y1;
        } else if (geo_line_y_at_x(ma, ba, ix, &iy) != 0) {
            return kGeoFail;
        }
    }
    *x = ix;
    *y = iy;
    *within = (geo_point_in_box(ix, iy, x1, y1, x2, y2) && geo_point_in_box(ix, iy, x3, y3, x4, y4))
                  ? 1
                  : 0;
    return 0;
}

void round_to_step_within(int32_t* value, int32_t step, int32_t low, int32_t high) {
    if (step <= 0) return;
    // 64 bits keep v + half and v - half from overflowing near the int32 limits.
    const int64_t v = *value, s = step, half = step / 2;
    // Integer division drops toward zero, so rest carries the sign of v and the two signs need
    // mirrored branches.
    const int64_t toward_zero = v / s * s;
    const int64_t rest = v - toward_zero;
    int64_t r = toward_zero;
    if (v >= 0) {
        // With step 10, 25 leaves rest 5 and goes to 30, but with high at 29 it stays at 20. The
        // test for a zero rest matters for step 1, where half is 0 and a whole value would
        // otherwise move up by one.
        if (rest >= half && rest != 0 && v + half <= high) r = toward_zero + s;
    } else {
        if (-rest >= half && rest != 0 && v - half >= low) r = toward_zero - s;
    }
    *value = geo::clamp32(r);
}
