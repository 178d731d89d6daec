// Construction-line geometry (see the header).
#include "geometry/curve_gen_construct.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "geometry/geo2d.h"

namespace {

// Works out construction lines in doubles and returns to integers at the end. cline_region_for
// cuts the boundary box down to the working region, and cline_clip fits a line into that region,
// limiting its results to the 32-bit range. cline_base_distance and cline_parallel share one sign
// rule, so a distance measured by the first can be given to the second; positive means above only
// if the base points are ordered by x, which is what cline_order_by_x does. cline_tangent_circles
// stands apart and uses the picks only to choose among the common tangents.
int32_t saturate(double v) {
    v = std::trunc(v);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// fmod keeps the sign of its argument, so negative remainders are lifted by a turn: -30 becomes
// 330.
double normalized(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

}  // namespace

cline_region cline_region_for(const int32_t box[4], int32_t mask_x, int32_t mask_y, int32_t ref_x, int32_t ref_y) {
    cline_region r{static_cast<double>(box[0]), static_cast<double>(box[1]), static_cast<double>(box[2]),
                   static_cast<double>(box[3])};
    // A mask on or outside the box edge leaves this axis whole. For a box from 0 to 100 and a mask
    // at 40, a reference at 10 keeps 0 to 40; one at 40 or beyond keeps 40 to 100.
    if (mask_x > box[0] && mask_x < box[2]) {
        if (ref_x < mask_x)
            r.x1 = mask_x;
        else
            r.x0 = mask_x;
    }
    if (mask_y > box[1] && mask_y < box[3]) {
        if (ref_y < mask_y)
            r.y1 = mask_y;
        else
            r.y0 = mask_y;
    }
    return r;
}

bool cline_clip(const cline_region& g, double px, double py, double qx, double qy, int32_t out[4]) {
    // Vertical and horizontal lines are settled first, because the general case divides by qx - px
    // and then by the slope.
    if (px == qx) {
        if (px < g.x0 || px > g.x1) return false;
        out[0] = saturate(px), out[1] = saturate(g.y0), out[2] = saturate(px), out[3] = saturate(g.y1);
        return true;
    }
    if (py == qy) {
        if (py < g.y0 || py > g.y1) return false;
        out[0] = saturate(g.x0), out[1] = saturate(py), out[2] = saturate(g.x1), out[3] = saturate(py);
        return true;
    }
    const double s = (qy - py) / (qx - px);
    // These are the crossings with the four border lines extended without end; which of them lie
    // on the region is decided below.
    const double y_left = std::trunc(py + s * (g.x0 - px)), y_right = std::trunc(py + s * (g.x1 - px));
    const double x_bottom = std::trunc(px + (g.y0 - py) / s), x_top = std::trunc(px + (g.y1 - py) / s);
    // The line misses when both side crossings are above or both below, or when both bottom and
    // top crossings are off the same side.
    if ((y_left > g.y1 && y_right > g.y1) || (y_left < g.y0 && y_right < g.y0) || (x_bottom < g.x0 && x_top < g.x0) ||
        (x_bottom > g.x1 && x_top > g.x1))
        return false;
    // Starting at the left and right borders keeps the left end first. In a region of 0 to 100
    // both ways, the line through (0, 50) and (50, 150) has y_right = 250 and x_top = 25, so it is
    // cut to (0, 50) and (25, 100).
    double ax = g.x0, ay = y_left, bx = g.x1, by = y_right;
    // An end beyond the top or bottom slides along the line to that edge.
    if (ay > g.y1) ax = x_top, ay = g.y1;
    else if (ay < g.y0) ax = x_bottom, ay = g.y0;
    if (by > g.y1) bx = x_top, by = g.y1;
    else if (by < g.y0) bx = x_bottom, by = g.y0;
    out[0] = saturate(ax), out[1] = saturate(ay), out[2] = saturate(bx), out[3] = saturate(by);
    return true;
}

double cline_base_distance(const int32_t b[4], int32_t x, int32_t y) {
    const double dx = static_cast<double>(b[2]) - b[0], dy = static_cast<double>(b[3]) - b[1];
    if (dx == 0) return static_cast<double>(x) - b[0];
    if (dy == 0) return static_cast<double>(y) - b[1];
    const double length = std::hypot(dx, dy);
    const double line_y = b[1] + (static_cast<double>(x) - b[0]) * dy / dx;
    // dx / length is the cosine of the line's slope and turns the vertical gap into the square
    // distance. For the base (0, 0) to (3, 4) and the point (0, 5) the gap is 5 and the distance
    // 3.
    return dx * (y - line_y) / length;
}

void cline_parallel(const int32_t b[4], const int32_t box[4], double o, double out[4]) {
    const double dx = static_cast<double>(b[2]) - b[0], dy = static_cast<double>(b[3]) - b[1];
    if (dx == 0) {
        out[0] = out[2] = b[0] + o;
        out[1] = box[1], out[3] = box[3];
        return;
    }
    if (dy == 0) {
        out[1] = out[3] = b[1] + o;
        out[0] = box[0], out[2] = box[2];
        return;
    }
    // Square to the base line: the left normal of a line running to growing x points up.
    const double length = std::hypot(dx, dy);
    // For the base (0, 0) to (3, 4) and o = 5 the shift is (-4, 3); cline_base_distance gives 5
    // for the shifted point.
    const double nx = -dy / length * o, ny = dx / length * o;
    out[0] = b[0] + nx, out[1] = b[1] + ny, out[2] = b[2] + nx, out[3] = b[3] + ny;
}

void cline_order_by_x(int32_t p[4]) {
    if (p[2] < p[0]) {
        std::swap(p[0], p[2]);
        std::swap(p[1], p[3]);
    }
}

int cline_tangent_circles(const int32_t c1[3], const int32_t pick1[2], const int32_t c2[3], const int32_t pick2[2],
                          int32_t out[4]) {
    const int32_t* big = c1;
    const int32_t* small = c2;
    const int32_t* pick_big = pick1;
    const int32_t* pick_small = pick2;
    bool swapped = false;
    // Putting the larger circle first keeps R - r from being negative and leaves a single
    // containment test.
    if (c2[2] > c1[2]) {
        std::swap(big, small);
        std::swap(pick_big, pick_small);
        swapped = true;
    }
    const double R = big[2], r = small[2];
    const double d = std::hypot(static_cast<double>(small[0]) - big[0], static_cast<double>(small[1]) - big[1]);
    // Circles on one centre have no common tangent (and equal ones would divide 0 by 0).
    if (d == 0 || r + d < R) return 1;
    const double t = seg_angle_deg(big[0], big[1], small[0], small[1]);
    // Yields 1 when the pick lies to the left of the line from the larger to the smaller centre,
    // else 0; a pick exactly on that line counts as right.
    auto side = [t](const int32_t* c, const int32_t* pick) {
        const double a = seg_angle_deg(c[0], c[1], pick[0], pick[1]);
        const double rel = normalized(a - t);
        return rel > 0 && rel < 180 ? 1 : 0;
    };
    const int s1 = side(big, pick_big), s2 = side(small, pick_small);
    double f1, f2;
    // Picks on one side mean an outer tangent, whose two radii point the same way. Equal circles
    // give acos(0) = 90, a tangent parallel to the line of centres.
    if (s1 == s2) {
        const double a = acos_deg((R - r) / d);
        f1 = f2 = s1 == 1 ? t + a : t - a;
    } else {
        // Picks on opposite sides mean a tangent crossing between the circles, so the radii point
        // opposite ways. Two radii of 5 with centres 20 apart give acos(0.5) = 60.
        const double a = acos_deg((R + r) / d);
        f1 = s1 == 1 ? t + a : t - a;
        f2 = f1 + 180.0;
    }
    int32_t p[4] = {big[0] + geo_round(R * cos_deg(f1)), big[1] + geo_round(R * sin_deg(f1)),
                    small[0] + geo_round(r * cos_deg(f2)), small[1] + geo_round(r * sin_deg(f2))};
    // Undo the exchange so that the first point belongs to the caller's first circle again.
    if (swapped) {
        std::swap(p[0], p[2]);
        std::swap(p[1], p[3]);
    }
    for (int i = 0; i < 4; ++i) out[i] = p[i];
    return 0;
}
