// Intersections with circles and arcs, tangents from a point, and the fillet arc.
#include <cmath>

#include "geometry/geo2d.h"

using geo::clamp32;
using geo::trunc32;

// Reduces crossings with arcs to crossings with whole circles, then drops the points outside an
// arc's sweep. A line crossing is built from the foot of the perpendicular and half the chord, and
// nothing here checks that it lies between the line's two ends. Arcs run counter-clockwise from
// start to end, with angles in degrees. The tangent and fillet functions work from directions
// instead. Return values differ: the line functions and the constructions give 0 or kGeoFail,
// while for circle and arc pairs 0 means no crossing.
int16_t geo_intersect_line_circle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx,
                                  int32_t cy, int32_t radius, int32_t* ax, int32_t* ay,
                                  int32_t* bx, int32_t* by) {
    int32_t fx, fy;
    if (geo_perpendicular_foot(x1, y1, x2, y2, cx, cy, &fx, &fy) != 0) return kGeoFail;
    int32_t d;
    geo_distance_int(cx, cy, fx, fy, &d);
    // A line that just touches (d equal to radius) passes, and both results are then the foot
    // itself. The test also keeps the square root below from a negative argument.
    if (d > radius) return kGeoFail;
    double r = radius;
    // Half the chord by Pythagoras: radius 5 and d 3 give h = 4. The squares are taken in double
    // because they can exceed 32 bits.
    double h = std::sqrt(r * r - static_cast<double>(d) * d);
    double a = seg_angle_deg(x1, y1, x2, y2);
    // The step along the line from the foot. A lies behind the foot and B ahead of it, in the
    // direction from point 1 to point 2.
    int64_t ox = geo_round(cos_deg(a) * h);
    int64_t oy = geo_round(sin_deg(a) * h);
    *ax = clamp32(fx - ox);
    *ay = clamp32(fy - oy);
    *bx = clamp32(fx + ox);
    *by = clamp32(fy + oy);
    return 0;
}

// Returns 1 with both crossings, or 0 with x and y untouched. The chord's midpoint is found as if
// the centres lay on a horizontal line, then turned into place.
int16_t geo_intersect_circles(int32_t c1x, int32_t c1y, int32_t r1, int32_t c2x, int32_t c2y,
                              int32_t r2, int32_t x[2], int32_t y[2]) {
    int32_t d;
    geo_distance_int(c1x, c1y, c2x, c2y, &d);
    int64_t rsum = static_cast<int64_t>(r1) + r2;
    if (d >= rsum) return 0;  // apart, or touching from outside
    int64_t rmin = r1 < r2 ? r1 : r2;
    int64_t rmax = r1 < r2 ? r2 : r1;
    // Equal centres leave here as well, since rmin + 0 <= rmax holds, so the divisions by dd below
    // never meet zero.
    if (rmin + d <= rmax) return 0;  // one inside the other, touching included
    double dd = d;
    // Distance from centre 2 towards centre 1 at which the chord cuts the line of centres, (r2² -
    // r1² + d²) / 2d. Radii 5 and 5 with d 6 give a = 3, and then h = 4.
    double a = r2 * (r2 / (2.0 * dd)) - r1 * (r1 / (2.0 * dd)) + dd / 2.0;
    double t = seg_angle_deg(c2x, c2y, c1x, c1y);
    // The midpoint of the common chord, turned onto the line of the centres.
    int32_t mx = clamp32(static_cast<int64_t>(c2x) + trunc32(a));
    int32_t my = c2y;
    if (geo_rotate_point(&mx, &my, c2x, c2y, t) != 0) return 0;
    double h2 = static_cast<double>(r2) * r2 - a * a;
    // Rounding of d can push a slightly past r2, so a negative square is taken as zero.
    int32_t h = trunc32(std::sqrt(h2 > 0.0 ? h2 : 0.0));
    int32_t p1x = clamp32(static_cast<int64_t>(mx) + h), p1y = my;
    // Both points start h to the right of the midpoint and are turned a quarter either way from
    // the line of centres. With centre 2 at (0,0), centre 1 at (6,0) and radii 5, they become
    // (3,-4) and (3,4).
    int32_t p2x = p1x, p2y = my;
    // A turn refused by the world test leaves no valid point: no crossing is reported.
    if (geo_rotate_point(&p1x, &p1y, mx, my, t - 90.0) != 0) return 0;
    if (geo_rotate_point(&p2x, &p2y, mx, my, t + 90.0) != 0) return 0;
    x[0] = p1x;
    y[0] = p1y;
    x[1] = p2x;
    y[1] = p2y;
    return 1;
}

namespace geo {
// Compares directions from the centre only, so the caller must already know that the point is on
// the circle. Both ends count as inside.
bool arc_sweep_contains(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                        int32_t px, int32_t py) {
    double s = seg_angle_deg(cx, cy, sx, sy);
    double e = seg_angle_deg(cx, cy, ex, ey);
    double u = seg_angle_deg(cx, cy, px, py);
    if (e > s) return s <= u && u <= e;
    // With s = 350 and e = 10, u = 5 passes the first test, u = 355 the second, and u = 180
    // neither.
    if (e < s) return u <= e || u >= s;  // across 0 degrees: its ends belong to it too
    // Equal start and end directions hold no point, so such an arc is not read as a full circle.
    return false;
}
}  // namespace geo

namespace {
// Keeps the candidates that pass the filter, packed from index 0.
int16_t keep_points(int32_t x[2], int32_t y[2], const int32_t cand_x[2], const int32_t cand_y[2],
                    bool keep0, bool keep1) {
    int16_t n = 0;
    if (keep0) {
        x[n] = cand_x[0];
        y[n] = cand_y[0];
        ++n;
    }
    // When only the second candidate passes it lands at index 0, and index 1 keeps its old value.
    if (keep1) {
        x[n] = cand_x[1];
        y[n] = cand_y[1];
        ++n;
    }
    return n;
}
}  // namespace

int16_t geo_intersect_line_arc(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex,
                               int32_t ey, int32_t radius, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2, int32_t x[2], int32_t y[2], int16_t* count) {
    int32_t px[2], py[2];
    if (geo_intersect_line_circle(x1, y1, x2, y2, cx, cy, radius, &px[0], &py[0], &px[1],
                                  &py[1]) != 0) {
        *count = 0;
        // A miss of the whole circle is a failure, whereas a hit outside the sweep returns 0 with
        // a count of 0.
        return kGeoFail;
    }
    bool k0 = geo::arc_sweep_contains(cx, cy, sx, sy, ex, ey, px[0], py[0]);
    bool k1 = geo::arc_sweep_contains(cx, cy, sx, sy, ex, ey, px[1], py[1]);
    *count = keep_points(x, y, px, py, k0, k1);
    return 0;
}

int16_t geo_intersect_circle_arc(int32_t ccx, int32_t ccy, int32_t cradius, int32_t acx,
                                 int32_t acy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                                 int32_t aradius, int32_t x[2], int32_t y[2], int16_t* count) {
    int32_t px[2], py[2];
    if (geo_intersect_circles(ccx, ccy, cradius, acx, acy, aradius, px, py) == 0) {
        *count = 0;
        return 0;
    }
    bool k0 = geo::arc_sweep_contains(acx, acy, sx, sy, ex, ey, px[0], py[0]);
    bool k1 = geo::arc_sweep_contains(acx, acy, sx, sy, ex, ey, px[1], py[1]);
    *count = keep_points(x, y, px, py, k0, k1);
    // Here the return value is the count itself, 0 to 2, not a status.
    return *count;
}

int16_t geo_intersect_arcs(int32_t c1x, int32_t c1y, int32_t s1x, int32_t s1y, int32_t e1x,
                           int32_t e1y, int32_t r1, int32_t c2x, int32_t c2y, int32_t s2x,
                           int32_t s2y, int32_t e2x, int32_t e2y, int32_t r2, int32_t x[2],
                           int32_t y[2], int16_t* count) {
    int32_t px[2], py[2];
    if (geo_intersect_circles(c1x, c1y, r1, c2x, c2y, r2, px, py) == 0) {
        *count = 0;
        return 0;
    }
    bool k[2];
    for (int i = 0; i < 2; ++i) {
        // A crossing of the two circles counts only if it lies in both sweeps.
        k[i] = geo::arc_sweep_contains(c1x, c1y, s1x, s1y, e1x, e1y, px[i], py[i]) &&
               geo::arc_sweep_contains(c2x, c2y, s2x, s2y, e2x, e2y, px[i], py[i]);
    }
    *count = keep_points(x, y, px, py, k[0], k[1]);
    return *count;
}

int16_t geo_circle_tangent_points(int32_t cx, int32_t cy, int32_t radius, int32_t px,
                                  int32_t py, int32_t* t1x, int32_t* t1y, int32_t* t2x,
                                  int32_t* t2y) {
    if (radius < 0) return kGeoFail;
    double d = geo_distance(px, py, cx, cy);
    // The point must be outside by the truncated distance: radius 5 with d = 5.9 is refused. This
    // also keeps d above zero for the division below.
    if (static_cast<double>(radius) >= std::trunc(d)) return kGeoFail;
    double g = seg_angle_deg(px, py, cx, cy);
    // Half the angle between the two tangents as seen from the point. Radius 5 and d 10 give acos
    // 60, so b = 30.
    double b = 90.0 - acos_deg(radius / d);
    int32_t tx[2], ty[2];
    const double directions[2] = {g + b, g - b};
    for (int i = 0; i < 2; ++i) {
        double k = tan_deg(directions[i]);
        // Level and upright tangents are solved directly, because the perpendicular radius or the
        // tangent itself then has no usable slope.
        if (k == 0.0) {
            tx[i] = cx;
            ty[i] = py;
        } else if (std::fabs(1.0 / k) < 1e-35) {
            tx[i] = px;
            ty[i] = cy;
        } else {
            // The radius through the tangent point (slope -1/k through the centre) meets
            // the tangent (slope k through the point).
            double m1 = -1.0 / k;
            double b1 = cy - cx * m1;
            double b2 = py - px * k;
            if (geo_intersect_slope_lines(m1, b1, k, b2, &tx[i], &ty[i]) != 0) return kGeoFail;
        }
    }
    *t1x = tx[0];
    *t1y = ty[0];
    *t2x = tx[1];
    *t2y = ty[1];
    return 0;
}

int16_t geo_fillet_arc(int32_t* l1x1, int32_t* l1y1, int32_t l1x2, int32_t l1y2,
                       int32_t* l2x1, int32_t* l2y1, int32_t l2x2, int32_t l2y2,
                       int32_t corner_x, int32_t corner_y, int32_t radius, int32_t* cx,
                       int32_t* cy, int32_t* sx, int32_t* sy, int32_t* ex, int32_t* ey) {
    // A zero radius makes a sharp corner: both lines are trimmed to it and the arc shrinks to that
    // point.
    if (radius == 0) {
        *cx = *sx = *ex = *l1x1 = *l2x1 = corner_x;
        *cy = *sy = *ey = *l1y1 = *l2y1 = corner_y;
        return 0;
    }
    double a1 = seg_angle_deg(*l1x1, *l1y1, l1x2, l1y2);
    double a2 = seg_angle_deg(*l2x1, *l2y1, l2x2, l2y2);
    double lo = a1 < a2 ? a1 : a2;
    double hi = a1 < a2 ? a2 : a1;
    double bisector = (lo + hi) / 2.0;
    double half = (hi - lo) / 2.0;
    // The plain mean points away from the corner's inside when the directions are more than 180
    // apart. For 10 and 350 it gives 180; the correction makes bisector 360 and half 10.
    if (hi - lo > 180.0) {
        bisector += 180.0;
        half = 180.0 - (hi - lo) / 2.0;
    }
    double sine = sin_deg(half);
    if (sine == 0.0) sine = 1e-9;
    // The centre is radius / sin(half) from the corner. For lines along +x and +y with radius 10,
    // the centre is 10 to the right and 10 up.
    double distance = radius / sine;
    double ccx = corner_x + std::trunc(geo_round_real(cos_deg(bisector) * distance));
    double ccy = corner_y + std::trunc(geo_round_real(sin_deg(bisector) * distance));
    if (!geo::in_world(ccx, ccy)) return kGeoFail;
    int32_t centre_x = trunc32(ccx), centre_y = trunc32(ccy);
    int32_t t1x, t1y, t2x, t2y;
    // A tangent point outside the world leaves everything as it was.
    if (geo_perpendicular_foot(*l1x1, *l1y1, l1x2, l1y2, centre_x, centre_y, &t1x, &t1y) != 0 ||
        geo_perpendicular_foot(*l2x1, *l2y1, l2x2, l2y2, centre_x, centre_y, &t2x, &t2y) != 0) {
        return kGeoFail;
    }
    double d1 = seg_angle_deg(centre_x, centre_y, t1x, t1y);
    double d2 = seg_angle_deg(centre_x, centre_y, t2x, t2y);
    double diff = d1 - d2;
    if (diff < 0.0) diff += 360.0;
    *cx = centre_x;
    *cy = centre_y;
    *l1x1 = t1x;
    *l1y1 = t1y;
    *l2x1 = t2x;
    *l2y1 = t2y;
    // Picks the order whose counter-clockwise sweep is at most 180. With t1 seen at 270 and t2 at
    // 180, diff is 90, so the arc starts at t2.
    if (diff >= 180.0) {
        *sx = t1x;
        *sy = t1y;
        *ex = t2x;
        *ey = t2y;
    } else {
        *sx = t2x;
        *sy = t2y;
        *ex = t1x;
        *ey = t1y;
    }
    return 0;
}
