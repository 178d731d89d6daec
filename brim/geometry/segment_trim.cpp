// Trimming geometry (see segment_trim.h).
#include "geometry/segment_trim.h"

#include <algorithm>
#include <cmath>

#include "geometry/geo2d.h"

namespace {

// 1 for the side a non-negative point_side_of_line gives, 0 for the other.
int side_of(seg_point f1, seg_point f2, seg_point p) { return point_side_of_line(f1, f2, p) >= 0 ? 1 : 0; }

bool in_box(seg_point p, seg_point a, seg_point b) { return geo_point_in_box(p.x, p.y, a.x, a.y, b.x, b.y) != 0; }

// Angle of p seen from c, in [0, 360), which the sorting and midpoint steps of the circle and arc
// trims rely on.
double ang(seg_point c, seg_point p) { return seg_angle_deg(c.x, c.y, p.x, p.y); }

}  // namespace

// A point fence is tested by its perpendicular foot, a real fence by the crossing of the unbounded
// lines, which must then lie in the boxes of both segments.
int16_t trim_segment_fence(seg_point a, seg_point b, seg_point f1, seg_point f2, int32_t aperture, seg_point* at,
                           bool* collinear) {
    *collinear = false;
    if (f1 == f2) {
        // The segment must pass within the aperture of the point.
        int32_t fx, fy;
        if (a == b) return 0;
        if (geo_perpendicular_foot(a.x, a.y, b.x, b.y, f1.x, f1.y, &fx, &fy) != 0) return 0;
        const seg_point foot{fx, fy};
        // A foot beyond either end is a miss, even when the point is within the aperture of that
        // end.
        if (!in_box(foot, a, b)) return 0;
        if (geo_distance(fx, fy, f1.x, f1.y) > aperture) return 0;
        *at = foot;
        return 1;
    }
    if (a == b) return 0;
    seg_point x{};
    if (seg_line_cross(a, b, f1, f2, &x) != 0) {
        // Parallel: collinear when a lies on the fence line; a hit when the ranges overlap.
        if (seg_cross_sign(f1, f2, a) != 0) return 0;
        // On a vertical line the x ranges shrink to one equal value and would always overlap, so y
        // is compared: at x = 5, y 0..10 and y 20..30 must not meet.
        const bool vertical = f1.x == f2.x;
        const int16_t overlap = vertical ? range_overlap(a.y, b.y, f1.y, f2.y) : range_overlap(a.x, b.x, f1.x, f2.x);
        *collinear = overlap != 0;
        // There is no single crossing here, so a merely stands in for one and may lie outside the
        // fence.
        if (overlap) *at = a;
        return overlap;
    }
    if (!in_box(x, a, b) || !in_box(x, f1, f2)) return 0;
    *at = x;
    return 1;
}

// The bounded fence, or the point, only decides whether the polyline is hit. A point trim then
// keeps one end of the polyline, while a fence trim cuts wherever the unbounded line separates
// kept from removed vertices.
trim_polyline_result trim_polyline(const std::vector<trim_vertex>& v, seg_point f1, seg_point f2, seg_point side,
                                   int32_t aperture) {
    trim_polyline_result r;
    const size_t n = v.size();
    if (n < 2) return r;
    // The first drawn segment that meets the fence decides.
    bool move_first = false;
    size_t hit = n;
    seg_point x{};
    for (size_t i = 0; i + 1 < n; ++i) {
        if (v[i + 1].pen != kPenDrawValue) {
            move_first = true;
            continue;
        }
        bool collinear = false;
        if (trim_segment_fence(v[i].p, v[i + 1].p, f1, f2, aperture, &x, &collinear)) {
            hit = i;
            break;
        }
    }
    if (hit == n) return r;

    if (f1 == f2) {
        // A point trim: the fence is the short perpendicular through the crossing.
        seg_point l1 = f1;
        // A pick exactly on the segment gives no direction for the cutting line, so a second point
        // is built. For (0,0)-(100,100) picked at (50,50), the perpendicular at x = 60 gives
        // (60,40).
        if (l1 == x) {
            const bool horizontal = v[hit].p.y == v[hit + 1].p.y;
            l1 = horizontal ? seg_point{x.x, x.y + 10} : seg_point{x.x + 10, x.y};
            // Move along the perpendicular: for a non-horizontal segment, 10 units along x.
            if (!horizontal) {
                int32_t fx, fy;
                double slope = 0, icpt = 0;
                if (geo_perpendicular_line(v[hit].p.x, v[hit].p.y, v[hit + 1].p.x, v[hit + 1].p.y, x.x, x.y, &slope,
                                           &icpt) == 0 &&
                    geo_line_y_at_x(slope, icpt, x.x + 10, &fy) == 0) {
                    fx = x.x + 10;
                    l1 = {fx, fy};
                }
            }
        }
        const int removed = side_of(l1, x, side);
        std::vector<trim_vertex> piece;
        // When the segment's far vertex is on the removed side, the head up to the crossing stays;
        // otherwise the tail from the crossing stays.
        if (side_of(l1, x, v[hit + 1].p) == removed) {
            for (size_t i = 0; i <= hit; ++i) piece.push_back(v[i]);
            piece.push_back({x, v[hit + 1].pen});
        } else {
            piece.push_back({x, kPenDrawValue});
            for (size_t i = hit + 1; i < n; ++i) piece.push_back(v[i]);
        }
        r.touched = true;
        // A cut at the very end can leave a zero-length piece. It is dropped while touched stays
        // true, which means nothing remains.
        if (piece.size() >= 2 && !(piece.size() == 2 && piece[0].p == piece[1].p)) r.pieces.push_back(piece);
        return r;
    }

    // A fence trim: the unbounded fence line cuts every crossing run.
    const int removed = side_of(f1, f2, side);
    std::vector<char> kept(n);
    // Vertices on the fence line count as not kept, so a polyline that only touches the line from
    // the kept side gets no piece running along it.
    for (size_t i = 0; i < n; ++i)
        kept[i] = point_side_of_line(f1, f2, v[i].p) != 0 && side_of(f1, f2, v[i].p) != removed;
    int cuts = 0;
    std::vector<trim_vertex> run{{v[0].p, kPenDrawValue}};
    bool run_kept = kept[0];
    auto add_piece = [&](std::vector<trim_vertex>& piece) {
        if (piece.size() < 2) return;
        if (piece.size() == 2 && piece[0].p == piece[1].p) return;
        r.pieces.push_back(std::move(piece));
    };
    // With vertices (0,-10), (0,10), (20,10), (20,-10), fence (-5,0)-(5,0) and side (0,20), the
    // pieces are (0,-10)-(0,0) and (20,0)-(20,-10), although the fence stops short of x = 20.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (kept[i] == kept[i + 1]) {
            run.push_back(v[i + 1]);
            continue;
        }
        seg_point cut = kept[i] ? v[i + 1].p : v[i].p;  // the vertex on the line, if any
        seg_point c{};
        if (seg_line_cross(v[i].p, v[i + 1].p, f1, f2, &c) == 0) cut = c;
        ++cuts;
        if (run_kept) {
            run.push_back({cut, v[i + 1].pen});
            add_piece(run);
        }
        run.clear();
        // A crossing inside a pen-up move has no drawn part after it, so the next run starts at
        // the vertex itself.
        if (v[i + 1].pen != kPenDrawValue) {
            run.push_back({v[i + 1].p, kPenDrawValue});
        } else {
            run.push_back({cut, kPenDrawValue});
            run.push_back(v[i + 1]);
        }
        run_kept = kept[i + 1];
    }
    if (cuts == 0) return r;
    if (run_kept) add_piece(run);
    r.touched = true;
    r.join_pieces = move_first;
    return r;
}

trim_curve_result trim_circle_geometry(seg_point c, int32_t radius, seg_point f1, seg_point f2, seg_point side) {
    trim_curve_result r;
    if (f1 == f2) return r;
    int32_t ax, ay, bx, by;
    if (geo_intersect_line_circle(f1.x, f1.y, f2.x, f2.y, c.x, c.y, radius, &ax, &ay, &bx, &by) != 0) return r;
    seg_point p1{ax, ay}, p2{bx, by};
    // One crossing within the fence is enough; the circle is then cut at both.
    if (!in_box(p1, f1, f2) && !in_box(p2, f1, f2)) return r;
    double a1 = ang(c, p1), a2 = ang(c, p2);
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(p1, p2);
    }
    const int removed = side_of(f1, f2, side);
    // Equal angles mean the line only touches the circle, which lies wholly on its centre's side.
    if (a1 == a2) {
        if (side_of(f1, f2, c) == removed) r.touched = true;  // removed whole
        return r;
    }
    // The midpoint tests the arc p1 to p2, which never passes 0. Crossings at 90 and 270 give 180;
    // if that side is removed, the arc from 270 through 0 to 90 stays.
    const double mid = (a1 + a2) / 2.0;
    const seg_point m{geo_round(c.x + radius * cos_deg(mid)), geo_round(c.y + radius * sin_deg(mid))};
    r.touched = true;
    if (side_of(f1, f2, m) == removed)
        r.arcs.push_back({p2, p1});
    else
        r.arcs.push_back({p1, p2});
    return r;
}

trim_curve_result trim_arc_geometry(seg_point c, int32_t radius, seg_point start, seg_point end, seg_point f1,
                                    seg_point f2, seg_point side) {
    trim_curve_result r;
    seg_point p1, p2, l1 = f1, l2 = f2;
    if (f1 == f2) {
        // A point cuts along the line from the centre through the arc, so its distance from the
        // arc does not matter.
        const double a = ang(c, f1);
        p1 = p2 = {geo_round(c.x + radius * cos_deg(a)), geo_round(c.y + radius * sin_deg(a))};
        l1 = c;
        l2 = p1;
        if (l1 == l2) return r;
    } else {
        int32_t ax, ay, bx, by;
        if (geo_intersect_line_circle(f1.x, f1.y, f2.x, f2.y, c.x, c.y, radius, &ax, &ay, &bx, &by) != 0) return r;
        p1 = {ax, ay};
        p2 = {bx, by};
    }
    const double s = ang(c, start), e = ang(c, end);
    double a1 = ang(c, p1), a2 = ang(c, p2);
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(p1, p2);
    }
    // Strict, so a cut at an arc end does not count. An arc from 300 to 60 wraps past 0: 350 and
    // 10 are inside, 180 is not.
    auto inside = [&](double a) { return e > s ? (a > s && a < e) : (a > s || a < e); };
    const bool in1 = inside(a1), in2 = inside(a2);
    if (!in1 && !in2) return r;
    if (f1 != f2) {
        const bool box1 = in1 && in_box(p1, f1, f2), box2 = in2 && in_box(p2, f1, f2);
        if (!box1 && !box2) return r;
    }
    // A crossing off the arc is replaced by the other one; the empty sub-arc between the twins is
    // skipped below.
    if (!in1) {
        a1 = a2;
        p1 = p2;
    } else if (!in2) {
        a2 = a1;
        p2 = p1;
    }
    struct cut {
        double a;
        seg_point p;
    };
    cut s4[4] = {{a1, p1}, {a2, p2}, {s, start}, {e, end}};
    std::stable_sort(std::begin(s4), std::end(s4), [](const cut& x, const cut& y) { return x.a < y.a; });
    const int removed = side_of(l1, l2, side);
    r.touched = true;
    // Sub-arcs s3 -> s0 (across 0), s0 -> s1, s1 -> s2, s2 -> s3.
    const int order[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& o : order) {
        const cut& from = s4[o[0]];
        const cut& to = s4[o[1]];
        const bool across = o[0] == 3;
        if (from.a == to.a && !across) continue;
        if (across && from.a - to.a == 360.0) continue;
        // This is the gap from the arc's end to its start. Exact comparison works because the
        // sorted entries hold copies of s and e.
        if (from.a == e || to.a == s) continue;
        if (across && from.a == to.a) continue;
        // Across 0 a full turn is added first: 350 to 10 gives 720 / 2 = 360, hence 0, not 180.
        const double mid = across ? std::fmod((from.a + to.a + 360.0) / 2.0, 360.0) : (from.a + to.a) / 2.0;
        const seg_point m{geo_round(c.x + radius * cos_deg(mid)), geo_round(c.y + radius * sin_deg(mid))};
        if (point_side_of_line(l1, l2, m) == 0 || side_of(l1, l2, m) == removed) continue;
        r.arcs.push_back({from.p, to.p});
    }
    return r;
}
