/*
 * Builds the two side lines of a double line from its path. dline_sides turns separation and
 * justification into one signed distance per side and runs the same pass for both. That pass
 * offsets the path segment by segment and moves corners to where neighbouring offset lines meet,
 * going forward because a corner needs the side points already stored. The corners toward a
 * further point and at the closure come last, once the whole side exists.
 */
#include "geometry/dline.h"

#include <cmath>
#include <numbers>

#include "geometry/geo2d.h"

double dline_side_distance(int32_t separation, int16_t justification, int side) {
    // Counted in half separations, so the sides lie one full separation apart: for 10, centre
    // gives -5 and 5, left 0 and 10, right -10 and 0.
    int factor = 0;
    if (justification == kDlineLeft)
        factor = side == 0 ? 0 : 2;
    else if (justification == kDlineRight)
        factor = side == 0 ? -2 : 0;
    else
        factor = side == 0 ? -1 : 1;
    return static_cast<double>(separation) * factor / 2.0;
}

void dline_offset_segment(dline_point p, dline_point q, double distance, dline_point* op, dline_point* oq) {
    // The bearing is measured clockwise from up: 0 up, 90 to the right.
    const double dx = static_cast<double>(q.x) - p.x;
    const double dy = static_cast<double>(q.y) - p.y;
    double bearing = 0;
    // A vertical segment has no dy / dx. For the rest atan covers only half a turn, so leftward
    // travel adds 180: dx -10, dy 0 gives 270.
    if (dx == 0)
        bearing = dy >= 0 ? 0 : 180;
    else
        bearing = 90 - std::atan(dy / dx) * 180 / std::numbers::pi + (dx < 0 ? 180 : 0);
    const double r = bearing * std::numbers::pi / 180;
    const double mx = std::cos(r) * distance;
    const double my = -std::sin(r) * distance;
    *op = {static_cast<int32_t>(p.x + mx), static_cast<int32_t>(p.y + my)};
    *oq = {static_cast<int32_t>(q.x + mx), static_cast<int32_t>(q.y + my)};
}

namespace {

// Mitres the corner between segment a0-a1 and segment b0-b1 (a1 and b0 stand at the same
// corner): both become the lines' intersection. Parallel segments keep their points.
void mitre(dline_point a0, dline_point* a1, dline_point* b0, dline_point b1) {
    int32_t x = 0, y = 0;
    int16_t within = 0;
    // Also leaves the points when the meeting point is refused as outside the world. within is
    // ignored because an outer corner lies beyond both segments: (0,-5)-(100,-5) and
    // (105,0)-(105,100) meet at (105,-5).
    if (geo_intersect_lines(a0.x, a0.y, a1->x, a1->y, b0->x, b0->y, b1.x, b1.y, &x, &y, &within) != 0) return;
    *a1 = {x, y};
    *b0 = {x, y};
}

void one_side(const dline_point* centre, int count, double distance, const dline_point* start,
              const dline_point* toward, bool closed, dline_point* side) {
    side[0] = centre[0];
    for (int i = 1; i < count; ++i) {
        dline_point s0, s1;
        dline_offset_segment(centre[i - 1], centre[i], distance, &s0, &s1);
        if (i == 1) {
            side[0] = start != nullptr ? *start : s0;
        } else {
            // Only side[i - 1] keeps the corner; the moved s0 is dropped, and s1 stands as the end
            // until the next corner moves it.
            mitre(side[i - 2], &side[i - 1], &s0, s1);
        }
        side[i] = s1;
    }
    if (count == 1 && start != nullptr) side[0] = *start;
    // A toward point equal to the last point gives no direction to mitre against.
    if (toward != nullptr && count >= 2 && !(*toward == centre[count - 1])) {
        dline_point t0, t1;
        dline_offset_segment(centre[count - 1], *toward, distance, &t0, &t1);
        mitre(side[count - 2], &side[count - 1], &t0, t1);
    }
    if (closed && count > 2) {
        // Works on a copy so that both ends of the side receive the same closing corner.
        dline_point first = side[0];
        mitre(side[count - 2], &side[count - 1], &first, side[1]);
        side[0] = first;
    }
}

}  // namespace

void dline_sides(const dline_point* centre, int count, int32_t separation, int16_t justification,
                 const dline_point* start_a, const dline_point* start_b, const dline_point* toward, bool closed,
                 dline_point* side_a, dline_point* side_b) {
    one_side(centre, count, dline_side_distance(separation, justification, 0), start_a, toward, closed, side_a);
    one_side(centre, count, dline_side_distance(separation, justification, 1), start_b, toward, closed, side_b);
}
