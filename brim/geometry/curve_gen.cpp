// Curve, ellipse and polygon generators and the circle through three points.
#include "geometry/curve_gen.h"

#include <algorithm>
#include <cmath>

#include "core/context_fields.h"
#include "geometry/geo2d.h"

namespace {

// Turns a few picked points into vertices written to the caller's arrays. The curves work in
// doubles on stack arrays of kCurveMaxPoints entries, so each one cuts n to that limit before
// anything else and ignores further points. The spline solves its tangents per axis and then
// evaluates one cubic per chord, the Bezier curve is reduced by repeated interpolation, and the
// B-spline is a weighted sum over its control points. Ellipse, polygon and circle start from
// integer points, use the geo2d helpers for rotations, distances and intersections, and return
// kGeoFail as soon as a checked step fails.
int clamp_steps(int32_t s) { return std::clamp<int32_t>(s, 0, kCurveMaxSteps); }

// Tangents of the natural spline along one axis: the tridiagonal system solved by forward
// elimination and back substitution. p: n values, len: n - 1 chord lengths (all non-zero).
void spline_tangents(int n, const double* p, const double* len, double* t) {
    // Row i reads a[i] * t[i-1] + b[i] * t[i] + c[i] * t[i+1] = d[i]. The arrays need 2 <= n <=
    // kCurveMaxPoints, which curve_spline ensures.
    double a[kCurveMaxPoints], b[kCurveMaxPoints], c[kCurveMaxPoints], d[kCurveMaxPoints];
    // The first row sets the second derivative at the start to zero, which makes the spline
    // natural: t[0] + t[1] / 2 = 1.5 * chord slope.
    a[0] = 0.0;
    b[0] = 1.0;
    c[0] = 0.5;
    d[0] = 3.0 * (p[1] - p[0]) / (2.0 * len[0]);
    // Each inner row makes the second derivatives of the two cubics meeting at point i equal. The
    // lengths cross over: the chord after the point weighs the tangent before it, and the reverse.
    for (int i = 1; i < n - 1; ++i) {
        double l0 = len[i - 1], l1 = len[i];
        a[i] = l1;
        b[i] = 2.0 * (l0 + l1);
        c[i] = l0;
        d[i] = 3.0 * (l0 * l0 * (p[i + 1] - p[i]) + l1 * l1 * (p[i] - p[i - 1])) / (l0 * l1);
    }
    // The last row is the same zero-curvature condition at the far end. With n = 2, p = 0, 10 and
    // len = 10 the elimination leaves 3 * t[1] = 3, so both tangents are 1 and the span is
    // straight.
    a[n - 1] = 2.0;
    b[n - 1] = 4.0;
    c[n - 1] = 0.0;
    d[n - 1] = 6.0 * (p[n - 1] - p[n - 2]) / len[n - 2];
    // No pivoting is needed: with positive lengths the diagonal outweighs its neighbours in every
    // row, so b[i - 1] stays above zero.
    for (int i = 1; i < n; ++i) {
        if (a[i] == 0.0) continue;
        double f = a[i] / b[i - 1];
        b[i] -= f * c[i - 1];
        d[i] -= f * d[i - 1];
    }
    t[n - 1] = d[n - 1] / b[n - 1];
    for (int i = n - 2; i >= 0; --i) t[i] = (d[i] - c[i] * t[i + 1]) / b[i];
}

// Cox-de Boor basis of order 3 for control point j at u, on the knot interval `span`.
double bspline_basis(const double* k, int j, int span, double u) {
    // Only the knot interval holding u counts, and it is passed in as `span` rather than searched
    // for, so a u lying on a knot belongs to exactly one interval.
    auto order1 = [&](int i) { return (i == span && k[i] != k[i + 1]) ? 1.0 : 0.0; };
    auto order2 = [&](int i) {
        double v = 0.0;
        // Repeated knots make a zero denominator; such a term counts as 0 by the usual B-spline
        // convention, hence the test before each division here and below.
        if (k[i + 1] != k[i]) v += (u - k[i]) / (k[i + 1] - k[i]) * order1(i);
        if (k[i + 2] != k[i + 1]) v += (k[i + 2] - u) / (k[i + 2] - k[i + 1]) * order1(i + 1);
        return v;
    };
    double v = 0.0;
    if (k[j + 2] != k[j]) v += (u - k[j]) / (k[j + 2] - k[j]) * order2(j);
    if (k[j + 3] != k[j + 1]) v += (k[j + 3] - u) / (k[j + 3] - k[j + 1]) * order2(j + 1);
    return v;
}

}  // namespace

extern "C" {

int32_t curve_spline(int32_t n, int32_t s, const double* in_x, const double* in_y,
                     double* out_x, double* out_y) {
    n = std::min<int32_t>(n, kCurveMaxPoints);
    if (n < 2) return kGeoFail;
    // m is the number of segments per span, one more than the subdivisions: s = 3 gives 4, a
    // negative s gives 1, and 10 or more gives 11.
    int m = std::min(std::max<int32_t>(s, 0) + 1, kCurveMaxSteps + 1);
    double len[kCurveMaxPoints];
    for (int i = 0; i < n - 1; ++i) {
        len[i] = std::hypot(in_x[i + 1] - in_x[i], in_y[i + 1] - in_y[i]);
        // A repeated point has no chord to parametrise by.
        if (len[i] == 0.0) return kGeoFail;
    }
    double tx[kCurveMaxPoints], ty[kCurveMaxPoints];
    spline_tangents(n, in_x, len, tx);
    spline_tangents(n, in_y, len, ty);
    int32_t count = 0;
    for (int i = 0; i < n - 1; ++i) {
        double l = len[i];
        double dx = in_x[i + 1] - in_x[i], dy = in_y[i + 1] - in_y[i];
        // With the start point and tx[i] as the lower coefficients, c2 and c3 are those that bring
        // the cubic to the next point with the next tangent at t = l.
        double c2x = 3.0 * dx / (l * l) - (2.0 * tx[i] + tx[i + 1]) / l;
        double c2y = 3.0 * dy / (l * l) - (2.0 * ty[i] + ty[i + 1]) / l;
        double c3x = -2.0 * dx / (l * l * l) + (tx[i] + tx[i + 1]) / (l * l);
        double c3y = -2.0 * dy / (l * l * l) + (ty[i] + ty[i + 1]) / (l * l);
        // Later spans skip j = 0, because the span before has already written the shared point.
        // Four points with m = 4 thus give 5 + 4 + 4 = 13 points.
        for (int j = (i == 0 ? 0 : 1); j <= m; ++j) {
            // The parameter runs over the chord length, 0 to l, not 0 to 1, since the tangents are
            // slopes per unit of chord.
            double t = j * l / m;
            out_x[count] = in_x[i] + tx[i] * t + c2x * t * t + c3x * t * t * t;
            out_y[count] = in_y[i] + ty[i] * t + c2y * t * t + c3y * t * t * t;
            ++count;
        }
    }
    return count;
}

int32_t curve_bezier(int32_t n, int32_t s, const double* in_x, const double* in_y,
                     double* out_x, double* out_y) {
    n = std::min<int32_t>(n, kCurveMaxPoints);
    if (n < 1) return kGeoFail;
    // c counts segments, so c + 1 points are written: n = 4 and s = 2 give 3 * 3 = 9 segments and
    // 10 points. A single control point gives c = 0; the loop with its division by c is then
    // skipped and slot 0 is the whole result.
    int32_t c = (n - 1) * (clamp_steps(s) + 1);
    out_x[0] = in_x[0];
    out_y[0] = in_y[0];
    double t = 0.0;
    for (int32_t k = 1; k < c; ++k) {
        t += 1.0 / c;
        // The reduction overwrites its values, so each t needs a fresh copy of the control points.
        double wx[kCurveMaxPoints], wy[kCurveMaxPoints];
        std::copy(in_x, in_x + n, wx);
        std::copy(in_y, in_y + n, wy);
        // De Casteljau's scheme: each level replaces neighbours by the point at t between them
        // until one is left. Going upwards in i is required, because wx[i + 1] must still hold the
        // value of the level before. For x = 0, 10, 20 at t = 0.5 the levels are 5, 15 and then
        // 10.
        for (int level = n - 1; level > 0; --level) {
            for (int i = 0; i < level; ++i) {
                wx[i] += (wx[i + 1] - wx[i]) * t;
                wy[i] += (wy[i + 1] - wy[i]) * t;
            }
        }
        out_x[k] = wx[0];
        out_y[k] = wy[0];
    }
    // The end is copied rather than computed, so the rounding gathered in t can't move it off the
    // last control point.
    out_x[c] = in_x[n - 1];
    out_y[c] = in_y[n - 1];
    return c + 1;
}

int32_t curve_bspline(int32_t n, int32_t s, const double* in_x, const double* in_y,
                      double* out_x, double* out_y) {
    n = std::min<int32_t>(n, kCurveMaxPoints);
    if (n < 3) return kGeoFail;
    int32_t total = n + clamp_steps(s) * (n - 1);
    double k[kCurveMaxPoints + 3];
    // Three equal knots at each end make the curve start at the first control point and end at the
    // last. Between them a knot advances by 1 where the compared points differ and stays put where
    // they repeat: four distinct points give 0 0 0 1 2 2 2.
    k[0] = k[1] = k[2] = 0.0;
    for (int g = 3; g <= n; ++g) {
        bool differ = in_x[g - 3] != in_x[g - 2] || in_y[g - 3] != in_y[g - 2];
        k[g] = k[g - 1] + (differ ? 1.0 : 0.0);
    }
    k[n + 1] = k[n + 2] = k[n];
    // All control points alike: no knot span, and a zero step would never advance.
    if (k[n + 2] == 0.0) return kGeoFail;
    double delta = k[n + 2] / (total - 1);
    int32_t count = 0;
    for (int i = 2; i <= n; ++i) {
        // u restarts at every knot and stops a full step before the next, so fewer than `total`
        // points can result. With n = 4 and s = 2, delta is 2/9, each of the two spans gives 4
        // points, and the count returned is 9, not 10. Empty spans give none, and the count test
        // keeps a slot for the end point.
        for (double u = k[i]; u <= k[i + 1] - delta && count < total - 1; u += delta) {
            double x = 0.0, y = 0.0;
            for (int j = 0; j < n; ++j) {
                double w = bspline_basis(k, j, i, u);
                x += w * in_x[j];
                y += w * in_y[j];
            }
            out_x[count] = x;
            out_y[count] = y;
            ++count;
        }
    }
    out_x[count] = in_x[n - 1];
    out_y[count] = in_y[n - 1];
    return count + 1;
}

int16_t ellipse_vertices(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                         int32_t y3, double* out_x, double* out_y, int16_t construction) {
    // n >= 2 also keeps the division by n - 1 below from being one by zero.
    if (n < 2 || construction < 1 || construction > 3) return kGeoFail;
    if (x1 == x2 && y1 == y2) return kGeoFail;  // no axis direction
    double a = seg_angle_deg(x1, y1, x2, y2);
    int32_t fx = 0, fy = 0;
    // The second semi-axis b is the distance from P3 to its foot on the line P1 P2, so P3 need not
    // lie square above the centre.
    if (geo_perpendicular_foot(x1, y1, x2, y2, x3, y3, &fx, &fy) != 0) return kGeoFail;
    int32_t b = 0;
    geo_distance_int(x3, y3, fx, fy, &b);
    int32_t cx = x1, cy = y1, ex = x2, ey = y2;
    if (construction >= 2) {
        // Halving before adding keeps the sum inside 32 bits.
        cx = x1 / 2 + x2 / 2;
        cy = y1 / 2 + y2 / 2;
    }
    if (construction == 3) {
        int32_t d1 = 0, d2 = 0, f = 0;
        geo_distance_int(x1, y1, x3, y3, &d1);
        geo_distance_int(x2, y2, x3, y3, &d2);
        geo_distance_int(x1, y1, x2, y2, &f);
        // For a point of an ellipse the distances to the foci add up to the long axis, so t is the
        // gap from a focus to the nearer axis end. Foci (0, 0) and (6, 0) with P3 (3, 4) give 5 +
        // 5 - 6 = 4, t = 2 and reach 8: the axis ends at (8, 0), 5 from the centre (3, 0).
        int64_t t = (static_cast<int64_t>(d1) + d2 - f) / 2;
        double reach = static_cast<double>(f) + static_cast<double>(t);
        double vx = x1 + reach * cos_deg(a), vy = y1 + reach * sin_deg(a);
        if (!geo::in_world(std::trunc(vx), std::trunc(vy))) return kGeoFail;
        ex = geo::trunc32(vx);
        ey = geo::trunc32(vy);
    }
    int32_t big = 0;
    geo_distance_int(cx, cy, ex, ey, &big);
    double ca = cos_deg(a), sa = sin_deg(a);
    double step = 360.0 / (n - 1);
    // The loop turns the unit vector (ck, sk) by one step with the angle-sum formulas, so no sine
    // or cosine is computed per vertex.
    double cs = cos_deg(step), ss = sin_deg(step);
    double ck = 1.0, sk = 0.0;
    for (int32_t k = 0; k < n - 1; ++k) {
        out_x[k] = ca * big * ck + cx - b * sk * sa;
        out_y[k] = big * ck * sa + ca * b * sk + cy;
        // nc holds the new cosine back because the sine on the next line still needs the old one.
        double nc = ck * cs - sk * ss;
        sk = sk * cs + ck * ss;
        ck = nc;
    }
    // Copying the first vertex closes the outline exactly, whatever the recurrence has drifted.
    out_x[n - 1] = out_x[0];
    out_y[n - 1] = out_y[0];
    return 0;
}

int16_t polygon_vertices(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t sides,
                         int16_t construction, int32_t* out_x, int32_t* out_y) {
    if (sides < 3 || sides > kPolygonMaxSides || construction < 0 || construction > 3)
        return kGeoFail;
    if (x1 == x2 && y1 == y2) return kGeoFail;
    const double step = 360.0 / sides;
    // With an odd number of sides an edge or vertex has no twin straight opposite, so the midpoint
    // of the two points isn't the centre and it has to be constructed.
    if (sides % 2 == 1 && construction >= 2) {
        // The two points subtend 180 - 180 / n at the centre: the centre is the apex of the
        // isosceles triangle on them.
        double base = (sides == 3) ? -30.0 : 90.0 / sides;
        int32_t qx = x2, qy = y2, rx = x1, ry = y1;
        if (geo_rotate_point(&qx, &qy, x1, y1, base) != 0) return kGeoFail;
        if (geo_rotate_point(&rx, &ry, x2, y2, -base) != 0) return kGeoFail;
        int32_t ccx = 0, ccy = 0;
        int16_t within = 0;
        if (geo_intersect_lines(x1, y1, qx, qy, x2, y2, rx, ry, &ccx, &ccy, &within) != 0)
            return kGeoFail;
        x1 = ccx;
        y1 = ccy;
        // P1 is now the centre, so the case becomes the matching centre construction: edge and
        // edge turns into centre and edge midpoint, vertex and vertex into centre and vertex.
        construction = (construction == 2) ? 1 : 0;
        if (x1 == x2 && y1 == y2) return kGeoFail;
    }
    double a = seg_angle_deg(x1, y1, x2, y2);
    int32_t cx = x1, cy = y1;
    // Only even side counts get here with construction 2 or 3; their two points are opposite each
    // other, so the midpoint is the centre.
    if (construction >= 2) {
        cx = x1 / 2 + x2 / 2;
        cy = y1 / 2 + y2 / 2;
    }
    if (construction == 1 || construction == 2) {
        // An edge midpoint: move it along its edge to the vertex.
        if (geo_rotate_point(&x2, &y2, cx, cy, -a) != 0) return kGeoFail;
        // Half an edge is the centre-to-edge distance times tan(180 / sides): for a square with
        // that distance 100 the vertex lands near (100, 100) before turning back.
        double rise = std::trunc(tan_deg(step / 2) * (static_cast<double>(x2) - cx));
        double ny = static_cast<double>(y2) + rise;
        if (!geo::in_world(x2, ny)) return kGeoFail;
        y2 = geo::trunc32(ny);
        if (geo_rotate_point(&x2, &y2, cx, cy, a) != 0) return kGeoFail;
    }
    out_x[0] = out_x[sides] = x2;
    out_y[0] = out_y[sides] = y2;
    // Each vertex is the one before turned by a step, and the closing one is already stored. A
    // failure here leaves the arrays partly filled, so their contents count only when 0 is
    // returned.
    for (int32_t i = 1; i < sides; ++i) {
        int32_t vx = out_x[i - 1], vy = out_y[i - 1];
        if (geo_rotate_point(&vx, &vy, cx, cy, step) != 0) return kGeoFail;
        out_x[i] = vx;
        out_y[i] = vy;
    }
    return 0;
}

int16_t circle_through_points(int32_t* ax, int32_t* ay, int32_t* bx, int32_t* by, int32_t cx,
                              int32_t cy, int32_t* centre_x, int32_t* centre_y,
                              int32_t* radius) {
    if ((*ax == *bx && *ay == *by) || (*ax == cx && *ay == cy) || (*bx == cx && *by == cy))
        return kGeoFail;
    int32_t m1x, m1y, m2x, m2y;
    // The centre is equally far from all three points, so it lies where the perpendicular
    // bisectors of the chords AB and AC meet.
    geo_midpoint(*ax, *ay, *bx, *by, &m1x, &m1y);
    geo_midpoint(*ax, *ay, cx, cy, &m2x, &m2y);
    double s1 = 0, i1 = 0, s2 = 0, i2 = 0;
    // A bisector is vertical exactly when its chord is horizontal.
    bool vertical1 = geo_perpendicular_line(*ax, *ay, *bx, *by, m1x, m1y, &s1, &i1) != 0;
    bool vertical2 = geo_perpendicular_line(*ax, *ay, cx, cy, m2x, m2y, &s2, &i2) != 0;
    int32_t ox = 0, oy = 0;
    if (vertical1 && vertical2) return kGeoFail;  // three points on one horizontal line
    // A vertical bisector has no slope form; its x is that of the chord's midpoint, and the other
    // bisector supplies y.
    if (vertical1) {
        ox = m1x;
        if (geo_line_y_at_x(s2, i2, ox, &oy) != 0) return kGeoFail;
    } else if (vertical2) {
        ox = m2x;
        if (geo_line_y_at_x(s1, i1, ox, &oy) != 0) return kGeoFail;
    } else if (geo_intersect_slope_lines(s1, i1, s2, i2, &ox, &oy) != 0) {
        return kGeoFail;
    }
    int32_t r = 0;
    geo_distance_int(*ax, *ay, ox, oy, &r);
    int32_t min_x, min_y, max_x, max_y;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    if (r > max_x) return kGeoFail;
    double to_a = seg_angle_deg(ox, oy, *ax, *ay);
    // Both angles are measured counter-clockwise from A; adding 360 before fmod keeps a negative
    // difference from staying negative.
    double to_b = std::fmod(seg_angle_deg(ox, oy, *bx, *by) - to_a + 360.0, 360.0);
    double to_c = std::fmod(seg_angle_deg(ox, oy, cx, cy) - to_a + 360.0, 360.0);
    // B before C means the arc from A would reach B first. With A at 0, B at 90 and C at 200 the
    // swap makes it run from 90 through 200 to 360. This comes after every check, so a failed call
    // leaves A and B as they were.
    if (to_b < to_c) {
        std::swap(*ax, *bx);
        std::swap(*ay, *by);
    }
    *centre_x = ox;
    *centre_y = oy;
    *radius = r;
    return 0;
}

}  // extern "C"
