// Boundary tests of the texture region: row crossings, points and boxes inside, and the
// cuts of segments and circles by the boundary.
#include "textures/texture_region.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/geo2d.h"

// Coordinates and radii come from drawings, so any int32 may stand in them: sums and
// differences of two are taken in 64 bits or in doubles, and a result that leaves the
// world is held at its edge.
namespace {

// Answers questions about a region by reducing them to row crossings and parity. region_crossings
// collects and sorts the x where the outlines meet one row, and region_point_inside counts those
// to the left of a point. The clipping functions cut a segment or circle where the outline meets
// it, then test one point of each piece. The bands are an optional copy of the line-set segments
// made by region_index, so they go stale if the line sets change afterwards. Lists are capped at
// kRegionListLimit, and kRegionTooMany is passed up to the caller, whose output list may then be
// partly filled.
constexpr double kDeg = M_PI / 180.0;

// std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3, and the conversion
// to int32 follows.
int32_t rnd(double v) { return geo::trunc32(std::round(v)); }

bool push_limited(std::vector<int32_t>* xs, int32_t x) {
    // The list may reach kRegionListLimit entries; the next one is refused, and region_crossings
    // turns that into kRegionTooMany.
    if (static_cast<int>(xs->size()) >= kRegionListLimit) return false;
    xs->push_back(x);
    return true;
}

// The crossing rule for one segment: a vertex on the row counts for the segment of
// which it is the lower end; horizontal segments never count.
bool segment_crossing(const region_segment& s, int32_t y, int32_t* x) {
    if (y < std::min(s.y1, s.y2) || y > std::max(s.y1, s.y2)) return false;
    // Counting only lower ends keeps the parity right at vertices. For the outline (0,0), (5,10),
    // (10,0), row 10 meets two upper ends and gets no crossing from the slanted sides, while row 0
    // gets one from each. Where one side continues another upwards, their shared vertex counts
    // once.
    if (y == s.y1) {
        if (s.y2 <= y) return false;
        *x = s.x1;
        return true;
    }
    if (y == s.y2) {
        if (s.y1 <= y) return false;
        *x = s.x2;
        return true;
    }
    // An upright segment gives its x exactly. Otherwise x is interpolated and rounded: for (0,0)
    // to (10,4), row 1 gives 2.5 and so 3. The division cannot be by zero, because horizontal
    // segments have already returned.
    if (s.x1 == s.x2) {
        *x = s.x1;
        return true;
    }
    *x = rnd(s.x1 + (static_cast<double>(y) - s.y1) * (static_cast<double>(s.x2) - s.x1) /
                        (static_cast<double>(s.y2) - s.y1));
    return true;
}

bool box_touches(int64_t l1, int64_t b1, int64_t r1, int64_t t1, int64_t l2, int64_t b2, int64_t r2, int64_t t2) {
    // The comparisons are closed, so boxes that share only an edge or a corner touch.
    return l1 <= r2 && l2 <= r1 && b1 <= t2 && b2 <= t1;
}

// Whether the segment meets the closed box (Liang-Barsky on the box's sides).
bool segment_meets_box(const region_segment& s, double l, double b, double r, double t) {
    // t0 and t1 bound the part of the segment, as fractions of its length, that is still within
    // the sides examined so far. The segment misses the box once t0 passes t1.
    double t0 = 0, t1 = 1;
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    // p is the movement towards a side and q the distance left to it. For (0,5) to (20,5) and a
    // box 5..15 by 0..10, the left side gives -5/-20 = 0.25 for t0, the right side 15/20 = 0.75
    // for t1, and the segment meets the box.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x1 - l, r - s.x1, s.y1 - b, t - s.y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is either outside it along its whole length or not
        // limited by it. A zero-length segment takes this path for all four sides and becomes a
        // point-in-box test.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, u);
        else t1 = std::min(t1, u);
        if (t0 > t1) return false;
    }
    return true;
}

// Intersections of the line through p and q with a circle, as parameters along p..q.
int line_circle(double px, double py, double qx, double qy, double cx, double cy, double radius, double out[2]) {
    const double dx = qx - px, dy = qy - py;
    const double a = dx * dx + dy * dy;
    // A zero-length segment has no direction, and going on would divide by zero.
    if (a == 0) return 0;
    const double b = 2 * (dx * (px - cx) + dy * (py - cy));
    const double c = (px - cx) * (px - cx) + (py - cy) * (py - cy) - radius * radius;
    const double disc = b * b - 4 * a * c;
    // A tangent line has a discriminant of 0 and yields two equal parameters, so callers can get
    // the same point twice. The parameters are not limited to 0..1; callers must reject hits
    // beyond the ends.
    if (disc < 0) return 0;
    const double root = std::sqrt(disc);
    out[0] = (-b - root) / (2 * a);
    out[1] = (-b + root) / (2 * a);
    return 2;
}

bool in_box(double x, double y, double x1, double y1, double x2, double y2) {
    // The two corners may be given in any order, and the edges belong to the box.
    return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

// The circle's box, in 64 bits.
bool circle_box_touches(const region_circle& c, int64_t l, int64_t b, int64_t r, int64_t t) {
    const int64_t cx = c.cx, cy = c.cy, radius = c.radius;
    return box_touches(cx - radius, cy - radius, cx + radius, cy + radius, l, b, r, t);
}

bool circle_box_crossing(const region_circle& c, int32_t l, int32_t b, int32_t r, int32_t t) {
    // This errs towards a crossing. It is false only when the boxes are apart or all four corners
    // lie nearer the centre than the radius, which puts the whole box within the circle. An arc is
    // treated as its full circle.
    if (!circle_box_touches(c, l, b, r, t)) return false;
    const int32_t xs[2] = {l, r}, ys[2] = {b, t};
    for (int32_t x : xs)
        for (int32_t y : ys)
            if (rnd(std::hypot(static_cast<double>(x) - c.cx, static_cast<double>(y) - c.cy)) >= c.radius) return true;
    return false;
}

// The band of rows y falls in, or -1 when outside the index.
int band_of(const region& r, int32_t y) {
    // -1 means there is no index, and region_crossings then scans the line sets. -2 means an index
    // exists but the row lies outside it, so no segment can reach the row.
    if (r.bands.empty() || r.band_height <= 0) return -1;
    const int64_t i = (static_cast<int64_t>(y) - r.band_low) / r.band_height;
    // The test of y against band_low is needed because integer division truncates towards zero: a
    // row just below the index would otherwise come out as band 0.
    if (y < r.band_low || i >= static_cast<int64_t>(r.bands.size())) return -2;
    return static_cast<int>(i);
}

}  // namespace

double region_direction(double cx, double cy, double x, double y) {
    double a = std::atan2(y - cy, x - cx) / kDeg;
    if (a < 0) a += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360, which is brought back to 0 so
    // that the result stays below 360.
    if (a >= 360.0) a -= 360.0;
    return a;
}

bool region_in_sweep(double angle, double start, double end) {
    // A sweep whose end is below its start passes through 0. From 350 to 10, both 355 and 5 are
    // inside, while 180 is not.
    if (end < start) return angle >= start || angle <= end;
    return angle >= start && angle <= end;
}

region_lineset region_lineset_from(const std::vector<KRO_DD_POINT>& points, const std::vector<int16_t>& pens) {
    // The extents start inverted so that the first vertex sets all four; with no points they stay
    // inverted.
    region_lineset s{{}, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < points.size(); ++i) {
        s.min_x = std::min(s.min_x, points[i].x);
        s.min_y = std::min(s.min_y, points[i].y);
        s.max_x = std::max(s.max_x, points[i].x);
        s.max_y = std::max(s.max_y, points[i].y);
        // A segment needs a previous vertex and a pen other than 1. Vertices beyond the end of
        // `pens` count as drawn. Moves still widen the extents above.
        if (i > 0 && (i >= pens.size() || pens[i] != 1))
            s.segments.push_back({points[i - 1].x, points[i - 1].y, points[i].x, points[i].y});
    }
    return s;
}

region_circle region_circle_make(int32_t cx, int32_t cy, int32_t radius) {
    return region_circle{cx, cy, radius, false, 0, 360, 0, 0, 0, 0};
}

region_circle region_arc_make(int32_t cx, int32_t cy, int32_t radius, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    // The angles are derived from the two points as given, and the radius is not checked against
    // the distance of the points from the centre.
    return region_circle{cx, cy, radius, true, region_direction(cx, cy, sx, sy), region_direction(cx, cy, ex, ey),
                         sx, sy, ex, ey};
}

KRO_DD_POINT region_turn(KRO_DD_POINT p, double cos_a, double sin_a) {
    // With y upwards, a positive angle turns counter-clockwise. Both results are computed from the
    // unturned p.
    return {rnd(p.x * cos_a - p.y * sin_a), rnd(p.x * sin_a + p.y * cos_a)};
}

int region_crossings(const region& r, int32_t y, std::vector<int32_t>* xs) {
    xs->clear();
    int32_t x = 0;
    const int band = band_of(r, y);
    if (band >= 0) {
        for (const region_segment& s : r.bands[static_cast<size_t>(band)])
            if (segment_crossing(s, y, &x) && !push_limited(xs, x)) return kRegionTooMany;
    } else if (band == -1) {
        // Without an index, the extents rule out whole line sets before their segments are looked
        // at.
        for (const region_lineset& set : r.linesets) {
            if (y < set.min_y || y > set.max_y) continue;
            for (const region_segment& s : set.segments)
                if (segment_crossing(s, y, &x) && !push_limited(xs, x)) return kRegionTooMany;
        }
    }
    for (const region_circle& c : r.circles) {
        const double t = std::fabs(static_cast<double>(c.cy) - y);
        // A row that only touches the top or bottom of the circle gives no crossing, which leaves
        // the parity unchanged.
        if (t >= c.radius) continue;
        // Half the chord on this row: with radius 5 and a row 3 from the centre, cos(asin(0.6)) is
        // 0.8 and h is 4. If h rounds to 0, the same x is pushed twice and the count stays even.
        const int32_t h = rnd(c.radius * std::cos(std::asin(t / c.radius)));
        for (int32_t cx : {geo::clamp32(int64_t{c.cx} + h), geo::clamp32(int64_t{c.cx} - h)}) {
            if (c.arc && !region_in_sweep(region_direction(c.cx, c.cy, cx, y), c.start_angle, c.end_angle)) continue;
            if (!push_limited(xs, cx)) return kRegionTooMany;
        }
    }
    // Crossings arrive outline by outline, while callers need them from left to right. The early
    // returns above leave the list unsorted.
    std::sort(xs->begin(), xs->end());
    return 0;
}

int region_point_inside(const region& r, int32_t x, int32_t y) {
    std::vector<int32_t> xs;
    if (region_crossings(r, y, &xs) != 0) return kRegionTooMany;
    // A lone crossing encloses nothing, so the point is outside even when it lies on that
    // crossing.
    if (xs.size() == 1) return 0;
    int below = 0;
    for (int32_t c : xs) {
        // A point exactly on a crossing counts as inside whatever the parity. Otherwise an odd
        // number of crossings to its left means inside: with crossings at 0, 10, 20 and 30, x = 15
        // has two to its left and is outside.
        if (c == x) return 1;
        if (c < x) ++below;
    }
    return below % 2;
}

int region_box_class(const region& r, int32_t left, int32_t bottom, int32_t right, int32_t top) {
    for (const region_lineset& set : r.linesets) {
        if (!box_touches(set.min_x, set.min_y, set.max_x, set.max_y, left, bottom, right, top)) continue;
        for (const region_segment& s : set.segments) {
            // Horizontal segments on the line of the bottom or top side, and upright ones on the
            // line of the left or right side, do not make the box a crossing one. A box that fits
            // exactly against a straight outline can thus still be inside.
            if (s.y1 == s.y2 && (s.y1 == bottom || s.y1 == top)) continue;
            if (s.x1 == s.x2 && (s.x1 == left || s.x1 == right)) continue;
            if (segment_meets_box(s, left, bottom, right, top)) return kRegionCrossing;
        }
    }
    for (const region_circle& c : r.circles)
        if (circle_box_crossing(c, left, bottom, right, top)) return kRegionCrossing;
    // No outline was found to cut the box, so one point near its middle decides for all of it.
    // Halving before adding keeps the sum within int32.
    const int inside = region_point_inside(r, left / 2 + right / 2, bottom / 2 + top / 2);
    if (inside < 0) return inside;
    return inside ? kRegionInside : kRegionOutside;
}

int region_segment_points(const region& r, KRO_DD_POINT p, KRO_DD_POINT q, std::vector<KRO_DD_POINT>* points) {
    // P and Q take up two places of the limit, which leaves room for 198 cuts.
    points->assign({p, q});
    auto add = [&](double x, double y) {
        if (static_cast<int>(points->size()) >= kRegionListLimit) return false;
        points->push_back({rnd(x), rnd(y)});
        return true;
    };
    const int32_t l = std::min(p.x, q.x), b = std::min(p.y, q.y), rt = std::max(p.x, q.x), t = std::max(p.y, q.y);
    for (const region_lineset& set : r.linesets) {
        if (!box_touches(set.min_x, set.min_y, set.max_x, set.max_y, l, b, rt, t)) continue;
        for (const region_segment& s : set.segments) {
            const double d1x = static_cast<double>(q.x) - p.x, d1y = static_cast<double>(q.y) - p.y;
            const double d2x = static_cast<double>(s.x2) - s.x1, d2y = static_cast<double>(s.y2) - s.y1;
            const double den = d1x * d2y - d1y * d2x;
            // Parallel and collinear segments add no cut, and the division below would be by zero.
            if (den == 0) continue;
            const double u = ((static_cast<double>(s.x1) - p.x) * d2y - (static_cast<double>(s.y1) - p.y) * d2x) / den;
            const double x = p.x + u * d1x, y = p.y + u * d1y;
            // The cut is computed on the endless lines through both segments, then its rounded
            // position must lie in the boxes of both. Rounding first lets a cut that misses an end
            // by a fraction of a unit still count.
            const double xr = std::round(x), yr = std::round(y);
            if (in_box(xr, yr, p.x, p.y, q.x, q.y) && in_box(xr, yr, s.x1, s.y1, s.x2, s.y2) && !add(x, y))
                return kRegionTooMany;
        }
    }
    for (const region_circle& c : r.circles) {
        if (!circle_box_touches(c, l, b, rt, t)) continue;
        double hits[2][2];
        int n = 0;
        // A segment at most 9 units wide is cut as if it were upright at p.x; failing that, one at
        // most 9 units tall is cut as if it were level at p.y. One that is 9 by 9 takes the
        // upright case.
        if (int64_t{rt} - l <= 9) {
            const double dx = p.x - c.cx;
            if (std::fabs(dx) <= c.radius) {
                const double h = std::sqrt(static_cast<double>(c.radius) * c.radius - dx * dx);
                hits[0][0] = hits[1][0] = p.x;
                hits[0][1] = c.cy - h;
                hits[1][1] = c.cy + h;
                n = 2;
            }
        } else if (int64_t{t} - b <= 9) {
            const double dy = p.y - c.cy;
            if (std::fabs(dy) <= c.radius) {
                const double h = std::sqrt(static_cast<double>(c.radius) * c.radius - dy * dy);
                hits[0][1] = hits[1][1] = p.y;
                hits[0][0] = c.cx - h;
                hits[1][0] = c.cx + h;
                n = 2;
            }
        } else {
            double u[2];
            n = line_circle(p.x, p.y, q.x, q.y, c.cx, c.cy, c.radius, u);
            for (int i = 0; i < n; ++i) {
                hits[i][0] = p.x + u[i] * (static_cast<double>(q.x) - p.x);
                hits[i][1] = p.y + u[i] * (static_cast<double>(q.y) - p.y);
            }
        }
        for (int i = 0; i < n; ++i) {
            const double x = std::round(hits[i][0]), y = std::round(hits[i][1]);
            // The hits belong to the endless line, so those beyond P or Q are dropped here.
            if (!in_box(x, y, p.x, p.y, q.x, q.y)) continue;
            if (c.arc && !region_in_sweep(region_direction(c.cx, c.cy, hits[i][0], hits[i][1]), c.start_angle, c.end_angle))
                continue;
            if (!add(x, y)) return kRegionTooMany;
        }
    }
    // Sorting uses the axis along which the segment is longer, x on a tie, and is always
    // ascending. From P (100,0) to Q (0,20) the list therefore runs from Q to P.
    if (std::abs(static_cast<int64_t>(q.x) - p.x) < std::abs(static_cast<int64_t>(q.y) - p.y))
        std::stable_sort(points->begin(), points->end(), [](KRO_DD_POINT a, KRO_DD_POINT c) { return a.y < c.y; });
    else
        std::stable_sort(points->begin(), points->end(), [](KRO_DD_POINT a, KRO_DD_POINT c) { return a.x < c.x; });
    return 0;
}

int region_circle_angles(const region& r, KRO_DD_POINT centre, int32_t radius, std::vector<double>* angles) {
    angles->clear();
    auto add = [&](double x, double y) {
        // The limit applies to angles here, and all cuts of the full circle are wanted: the
        // function is given no sweep.
        if (static_cast<int>(angles->size()) >= kRegionListLimit) return false;
        angles->push_back(region_direction(centre.x, centre.y, x, y));
        return true;
    };
    const int64_t l = int64_t{centre.x} - radius, b = int64_t{centre.y} - radius;
    const int64_t rt = int64_t{centre.x} + radius, t = int64_t{centre.y} + radius;
    for (const region_circle& c : r.circles) {
        const double dx = static_cast<double>(c.cx) - centre.x, dy = static_cast<double>(c.cy) - centre.y;
        const double d = std::hypot(dx, dy);
        // Concentric circles, circles too far apart and circles one within the other have no cut.
        // Ruling out d = 0 also protects the divisions below.
        if (d == 0 || d > static_cast<double>(radius) + c.radius || d < std::fabs(static_cast<double>(radius) - c.radius))
            continue;
        // a is the distance from this centre to the common chord and h is half the chord. Two
        // circles of radius 5 whose centres are 6 apart give a = 36/12 = 3 and h = 4. The max with
        // 0 guards the square root against rounding near a tangent.
        const double a = (static_cast<double>(radius) * radius - static_cast<double>(c.radius) * c.radius + d * d) / (2 * d);
        const double h = std::sqrt(std::max(0.0, static_cast<double>(radius) * radius - a * a));
        const double mx = centre.x + a * dx / d, my = centre.y + a * dy / d;
        const double pts[2][2] = {{mx + h * dy / d, my - h * dx / d}, {mx - h * dy / d, my + h * dx / d}};
        for (const auto& pt : pts) {
            if (c.arc && !region_in_sweep(region_direction(c.cx, c.cy, pt[0], pt[1]), c.start_angle, c.end_angle))
                continue;
            if (!add(pt[0], pt[1])) return kRegionTooMany;
        }
    }
    for (const region_lineset& set : r.linesets) {
        if (!box_touches(set.min_x, set.min_y, set.max_x, set.max_y, l, b, rt, t)) continue;
        for (const region_segment& s : set.segments) {
            if (!segment_meets_box(s, l, b, rt, t)) continue;
            double u[2];
            const int n = line_circle(s.x1, s.y1, s.x2, s.y2, centre.x, centre.y, radius, u);
            for (int i = 0; i < n; ++i) {
                const double x = s.x1 + u[i] * (static_cast<double>(s.x2) - s.x1);
                const double y = s.y1 + u[i] * (static_cast<double>(s.y2) - s.y1);
                // line_circle works on the endless line, so hits past the segment's ends are
                // dropped by this box test.
                if (in_box(std::round(x), std::round(y), s.x1, s.y1, s.x2, s.y2) && !add(x, y)) return kRegionTooMany;
            }
        }
    }
    std::sort(angles->begin(), angles->end());
    return 0;
}

void region_index(region* r) {
    r->bands.clear();
    size_t count = 0;
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (const region_lineset& s : r->linesets) {
        count += s.segments.size();
        // A line set with moves only still has extents; skipping it keeps the bands from
        // stretching over rows without segments.
        if (s.segments.empty()) continue;
        low = std::min(low, s.min_y), high = std::max(high, s.max_y);
    }
    if (count == 0) return;
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    // At most one band per segment and at most one per row. With 100 rows and 30 segments the
    // height rounds up from 100/30 to 4, so 25 bands are enough.
    const int64_t bands = std::max<int64_t>(1, std::min<int64_t>(span, static_cast<int64_t>(count)));
    r->band_low = low;
    r->band_height = static_cast<int32_t>((span + bands - 1) / bands);
    r->bands.resize(static_cast<size_t>((span + r->band_height - 1) / r->band_height));
    for (const region_lineset& s : r->linesets)
        for (const region_segment& g : s.segments) {
            // A segment is copied into all the bands it reaches, so a row needs to look in one
            // band only. With low 0 and height 4, rows 6 to 13 go into bands 1 to 3. The indexes
            // stay in range as long as each line set's extents cover its segments.
            const int64_t a = (std::min(g.y1, g.y2) - static_cast<int64_t>(low)) / r->band_height;
            const int64_t b = (std::max(g.y1, g.y2) - static_cast<int64_t>(low)) / r->band_height;
            for (int64_t i = a; i <= b; ++i) r->bands[static_cast<size_t>(i)].push_back(g);
        }
}

void region_extents(const region& r, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y) {
    *min_x = *min_y = INT32_MAX;
    *max_x = *max_y = INT32_MIN;
    for (const region_lineset& s : r.linesets) {
        *min_x = std::min(*min_x, s.min_x), *min_y = std::min(*min_y, s.min_y);
        *max_x = std::max(*max_x, s.max_x), *max_y = std::max(*max_y, s.max_y);
    }
    for (const region_circle& c : r.circles) {
        // An arc contributes the box of its full circle, so the extents can be larger than what is
        // drawn.
        const int64_t cx = c.cx, cy = c.cy, radius = c.radius;
        *min_x = std::min(*min_x, geo::clamp32(cx - radius)), *min_y = std::min(*min_y, geo::clamp32(cy - radius));
        *max_x = std::max(*max_x, geo::clamp32(cx + radius)), *max_y = std::max(*max_y, geo::clamp32(cy + radius));
    }
}

bool region_rotate(region* r, double degrees) {
    const double ca = std::cos(degrees * kDeg), sa = std::sin(degrees * kDeg);
    constexpr double kWorld = 2147483647.0;
    // A point out of range does not stop the work: the rest is still turned, and the region has
    // been changed even when the result is false.
    bool ok = true;
    auto turn = [&](int32_t* x, int32_t* y) {
        // Both results are computed before either is stored, since each needs the old x and y.
        const double tx = std::round(*x * ca - *y * sa), ty = std::round(*x * sa + *y * ca);
        if (std::fabs(tx) > kWorld || std::fabs(ty) > kWorld) ok = false;
        *x = geo::trunc32(tx), *y = geo::trunc32(ty);
    };
    for (region_lineset& s : r->linesets) {
        // The extents are rebuilt from the turned segments, because turning the old box would not
        // give a tight one. Vertices that were only moved to no longer count.
        s.min_x = s.min_y = INT32_MAX;
        s.max_x = s.max_y = INT32_MIN;
        for (region_segment& g : s.segments) {
            turn(&g.x1, &g.y1);
            turn(&g.x2, &g.y2);
            s.min_x = std::min({s.min_x, g.x1, g.x2}), s.min_y = std::min({s.min_y, g.y1, g.y2});
            s.max_x = std::max({s.max_x, g.x1, g.x2}), s.max_y = std::max({s.max_y, g.y1, g.y2});
        }
    }
    for (region_circle& c : r->circles) {
        turn(&c.cx, &c.cy);
        if (c.arc) {
            turn(&c.sx, &c.sy);
            turn(&c.ex, &c.ey);
            // Start and end angles are derived again from the turned points, which keeps them
            // consistent with the rounded coordinates.
            c = region_arc_make(c.cx, c.cy, c.radius, c.sx, c.sy, c.ex, c.ey);
        }
    }
    // The bands hold copies of the unturned segments. Until region_index is called again,
    // region_crossings scans the line sets.
    r->bands.clear();
    return ok;
}

int region_clip_segment(const region& r, KRO_DD_POINT p, KRO_DD_POINT q, std::vector<region_segment>* kept) {
    kept->clear();
    std::vector<KRO_DD_POINT> pts;
    // A single point has no direction to cut along, so it becomes one zero-length piece and is
    // kept if it lies inside.
    if (p.x == q.x && p.y == q.y) pts = {p, p};
    else if (region_segment_points(r, p, q, &pts) != 0) return kRegionTooMany;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const KRO_DD_POINT a = pts[i], b = pts[i + 1];
        // Between neighbouring cuts the segment does not change sides, so its midpoint answers for
        // the piece. The sum is taken in 64 bits because two int32 values can overflow.
        const int inside = region_point_inside(r, static_cast<int32_t>((int64_t{a.x} + b.x) / 2),
                                               static_cast<int32_t>((int64_t{a.y} + b.y) / 2));
        if (inside < 0) return kRegionTooMany;
        if (inside) kept->push_back({a.x, a.y, b.x, b.y});
    }
    return 0;
}

int region_clip_circle(const region& r, const region_circle& c, bool* whole, std::vector<region_arc_piece>* kept) {
    kept->clear();
    *whole = false;
    std::vector<double> a;
    if (region_circle_angles(r, {c.cx, c.cy}, c.radius, &a) != 0) return kRegionTooMany;
    // With fewer than two cuts a single test point decides, and `kept` stays empty. The caller
    // must look at `whole` to tell a figure that stays from one that is dropped.
    if (a.size() < 2) {
        const int32_t tx = c.arc ? c.sx : c.cx, ty = c.arc ? c.sy : c.cy;
        const int inside = region_point_inside(r, tx, ty);
        if (inside < 0) return kRegionTooMany;
        *whole = inside == 1;
        return 0;
    }
    // The cuts were found on the full circle, so the arc's own ends are added as dividers. Pieces
    // outside its sweep are rejected in `test`.
    if (c.arc) {
        a.push_back(c.start_angle);
        a.push_back(c.end_angle);
        std::sort(a.begin(), a.end());
    }
    const size_t n = a.size();
    auto point_at = [&](double deg) {
        return KRO_DD_POINT{rnd(c.cx + c.radius * std::cos(deg * kDeg)), rnd(c.cy + c.radius * std::sin(deg * kDeg))};
    };
    auto test = [&](double from, double to, double mid) {
        // Equal neighbours, such as the two angles of a tangent cut, bound no piece.
        if (from == to) return 0;
        if (c.arc) {
            // The middle of the piece that passes 0 can exceed 360 and must be brought back before
            // it is compared with the arc's angles.
            double m = std::fmod(mid, 360.0);
            if (m < 0) m += 360.0;
            const bool passes_zero = c.end_angle < c.start_angle;
            const bool within = passes_zero ? (m > c.start_angle || m < c.end_angle)
                                            : (m >= c.start_angle && m <= c.end_angle);
            if (!within) return 0;
        }
        const KRO_DD_POINT t = point_at(mid);
        const int inside = region_point_inside(r, t.x, t.y);
        if (inside < 0) return kRegionTooMany;
        // The ends are recomputed from the angles and rounded, so they can differ slightly from
        // the arc's stored start and end points.
        if (inside) kept->push_back({point_at(from), point_at(to)});
        return 0;
    };
    // The piece from the last angle round to the first passes through 0, so its middle lies
    // opposite the plain average. For 300 and 20 the average is 160, and adding 180 gives 340,
    // halfway along the 80 degrees between them.
    if (test(a[n - 1], a[0], (a[n - 1] + a[0]) / 2 + 180) != 0) return kRegionTooMany;
    for (size_t i = 0; i + 1 < n; ++i)
        if (test(a[i], a[i + 1], (a[i] + a[i + 1]) / 2) != 0) return kRegionTooMany;
    return 0;
}
