// The chain offset (see segment_chain.h).
#include "geometry/segment_chain.h"

#include <algorithm>
#include <cmath>

#include "geometry/geo2d.h"

namespace {

// Walks a linked chain once and writes its offset copy as polylines and arcs. chain_link_members
// must set the link flags first, because they decide which end of a member is entered and which is
// left. chain_run carries the unfinished state between members: the open polyline, the last offset
// segment, and an arc whose leaving end is not yet settled. Each step joins the next member to
// that state, by a crossing if there is one and otherwise by the piece's own end, with a
// half-circle bridge where an arc is involved. The last piece is flushed after the loop.
int32_t rdist(seg_point a, seg_point b) {
    int32_t d = 0;
    geo_distance_int(a.x, a.y, b.x, b.y, &d);
    return d;
}

struct seg2 {
    seg_point a, b;
};

// An offset arc held back until the next member has fixed its leaving end. With link 0 it is
// entered at start and left at end, and with link 1 the other way round.
struct pending_arc {
    seg_point centre;
    int32_t radius;
    seg_point start, end;
    int16_t link;
    const chain_member* member;
};

class chain_run {
public:
    chain_run(int32_t line_offset, int32_t max_radius, const std::function<bool(seg_point, seg_point)>& bridge,
              chain_output* out)
        : line_offset_(line_offset), max_radius_(max_radius), bridge_(bridge), out_(out) {}

    int32_t line_offset_;
    int32_t max_radius_;
    // Only a reference is held, so the caller's function must outlive the run.
    const std::function<bool(seg_point, seg_point)>& bridge_;
    chain_output* out_;
    std::vector<seg_point> line;
    seg2 prev{};
    pending_arc arc{};

    // Works on a copy, so a reversed member keeps its stored order.
    static std::vector<seg_point> in_chain_order(const chain_member& m) {
        std::vector<seg_point> v = m.verts;
        if (m.link == 1) std::reverse(v.begin(), v.end());
        return v;
    }

    seg2 offset(seg_point a, seg_point b) const {
        seg2 s;
        offset_segment_points(a, b, line_offset_, &s.a, &s.b);
        return s;
    }

    // Closes the open polyline. One that has fewer than two points is dropped, and the buffer is
    // empty afterwards either way.
    void end_line(seg_point last) {
        line.push_back(last);
        if (line.size() >= 2) out_->lines.push_back(line);
        line.clear();
    }

    void make_arc(seg_point c, int32_t r, seg_point s, seg_point e) {
        // The radius test comes first, so a refused arc is counted even if its ends coincide. An
        // arc with equal ends is dropped without being counted.
        if (r <= 0 || r > max_radius_) {
            ++out_->refused_arcs;
            return;
        }
        if (s == e) return;
        out_->arcs.push_back({c, r, s, e});
    }

    // Bridges a gap with the half circle that runs counter-clockwise from a to b, so the order of
    // the arguments chooses the side it bulges to. The caller's question is asked only for gaps
    // that are wide enough.
    void fit_arc(seg_point a, seg_point b) {
        const int32_t h = rdist(a, b) / 2;
        if (h <= seg_tol::kBridgeMinHalf) return;
        if (!bridge_(a, b)) return;
        // The sums are taken in 64 bits because two 32-bit coordinates can overflow.
        const seg_point c{static_cast<int32_t>((int64_t{a.x} + b.x) / 2), static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
        make_arc(c, h, a, b);
    }

    // The segments of a line member from the given segment number (1 or 2) on.
    void lineset(const chain_member& m, int first_segment) {
        const std::vector<seg_point> v = in_chain_order(m);
        const size_t n = v.size();
        if (first_segment == 2 && n == 2) return;
        for (size_t k = static_cast<size_t>(first_segment); k < n; ++k) {
            // Needs prev to hold the offset of the segment before. The far end of s is not added
            // here: the next join or end_line supplies it.
            const seg2 s = offset(v[k - 1], v[k]);
            seg_point j;
            // Neighbours that are parallel have no crossing, so the previous segment's end serves
            // as the join.
            if (seg_line_cross(prev.a, prev.b, s.a, s.b, &j) != 0) j = prev.b;
            // At a member's first segment the old polyline ends and a new one begins at the same
            // point, so each line set keeps a polyline of its own.
            if (k == 1 && first_segment == 1) {
                end_line(j);
                line.push_back(j);
            } else {
                line.push_back(j);
            }
            prev = s;
        }
    }

    pending_arc arc_of(const chain_member& m, int32_t new_radius) const {
        pending_arc p{m.centre, new_radius, {}, {}, m.link, &m};
        // The ends slide along their radii to the new circle, so the sweep keeps its directions
        // when the new radius is positive.
        arc_scaled_ends(m.centre, m.start, m.end, m.radius, new_radius, &p.start, &p.end);
        return p;
    }

    void create_pending() { make_arc(arc.centre, arc.radius, arc.start, arc.end); }

    void line_then_arc(const chain_member& m, int32_t new_radius) {
        pending_arc a = arc_of(m, new_radius);
        int32_t ax, ay, bx, by;
        if (geo_intersect_line_circle(prev.a.x, prev.a.y, prev.b.x, prev.b.y, a.centre.x, a.centre.y, a.radius, &ax, &ay,
                                      &bx, &by) != 0) {
            // The line misses the offset circle: it stops at its own end and a bridge is tried.
            // The link flag sets the order of the ends, since bridges run counter-clockwise.
            end_line(prev.b);
            if (a.link == 0)
                fit_arc(a.start, prev.b);
            else
                fit_arc(prev.b, a.end);
        } else {
            const seg_point p0{ax, ay}, p1{bx, by};
            // Of the two crossings, the one nearer to the line's end is the join; on a tie it is
            // the first.
            const seg_point x = rdist(p1, prev.b) < rdist(p0, prev.b) ? p1 : p0;
            end_line(x);
            if (a.link == 0)
                a.start = x;
            else
                a.end = x;
        }
        // The arc stays pending, because only the next member can settle its other end.
        arc = a;
    }

    void arc_then_line(const chain_member& m) {
        const std::vector<seg_point> v = in_chain_order(m);
        const seg2 s = offset(v[0], v[1]);
        prev = s;
        int32_t ax, ay, bx, by;
        if (geo_intersect_line_circle(s.a.x, s.a.y, s.b.x, s.b.y, arc.centre.x, arc.centre.y, arc.radius, &ax, &ay, &bx,
                                      &by) != 0) {
            // Without a crossing the arc keeps its own end and the new polyline starts at the
            // segment's own start.
            create_pending();
            if (arc.link == 1)
                fit_arc(arc.start, s.a);
            else
                fit_arc(s.a, arc.end);
            line.assign(1, s.a);
        } else {
            const seg_point p0{ax, ay}, p1{bx, by};
            const seg_point x = rdist(p0, s.a) < rdist(p1, s.a) ? p0 : p1;
            if (arc.link == 1)
                arc.start = x;
            else
                arc.end = x;
            // The leaving end has to be moved before this call, which copies the arc into the
            // output.
            create_pending();
            line.assign(1, x);
        }
        lineset(m, 2);
    }

    void arc_then_arc(const chain_member& m, int32_t new_radius) {
        pending_arc cur = arc_of(m, new_radius);
        int32_t xs[2], ys[2];
        int16_t count = 0;
        const bool on_both =
            geo_intersect_arcs(arc.centre.x, arc.centre.y, arc.start.x, arc.start.y, arc.end.x, arc.end.y, arc.radius,
                               cur.centre.x, cur.centre.y, cur.start.x, cur.start.y, cur.end.x, cur.end.y, cur.radius, xs,
                               ys, &count) == 0 &&
            count == 1;
        seg_point join{};
        bool joined = false;
        if (on_both) {
            join = {xs[0], ys[0]};
            joined = true;
        } else if (geo_intersect_circles(cur.centre.x, cur.centre.y, cur.radius, arc.centre.x, arc.centre.y, arc.radius, xs,
                                         ys) == 1) {
            // The entry end comes from the original member. Scaling about the centre does not
            // change its direction, so it can judge crossings on the new radius.
            const seg_point entry = cur.link == 1 ? m.end : m.start;
            const double want = seg_angle_deg(cur.centre.x, cur.centre.y, entry.x, entry.y);
            auto gap = [&](int i) {
                const double d = std::fabs(seg_angle_deg(cur.centre.x, cur.centre.y, xs[i], ys[i]) - want);
                // Takes the shorter way round: directions 350 and 10 differ by 340, which becomes
                // 20.
                return std::min(d, 360.0 - d);
            };
            const int pick = gap(0) < gap(1) ? 0 : 1;
            join = {xs[pick], ys[pick]};
            joined = true;
        }
        if (!joined) {
            create_pending();
            const seg_point exit = arc.link == 1 ? arc.start : arc.end;
            const seg_point entry = cur.link == 1 ? cur.end : cur.start;
            int16_t selector = arc.link;
            // The previous arc normally decides which way the bridge runs. If the two are
            // travelled in opposite senses and the previous radius is larger, the current one
            // decides.
            if (arc.link != cur.link && arc.radius > cur.radius) selector = cur.link;
            if (selector == 1)
                fit_arc(exit, entry);
            else
                fit_arc(entry, exit);
            arc = cur;
            return;
        }
        if (arc.link == 1)
            arc.start = join;
        else
            arc.end = join;
        create_pending();
        if (cur.link == 1)
            cur.end = join;
        else
            cur.start = join;
        arc = cur;
    }
};

}  // namespace

// An empty line set gives two zero points. Each kind other than 1 is read as an arc.
void chain_member_ends(const chain_member& m, seg_point* e1, seg_point* e2) {
    if (m.kind == 1) {
        *e1 = m.verts.empty() ? seg_point{} : m.verts.front();
        *e2 = m.verts.empty() ? seg_point{} : m.verts.back();
    } else {
        *e1 = m.start;
        *e2 = m.end;
    }
}

int16_t chain_link_members(std::vector<chain_member>& members) {
    if (members.empty()) return kGeoFail;
    seg_point first_a, first_b;
    chain_member_ends(members[0], &first_a, &first_b);
    members[0].link = 0;
    seg_point free_end = first_b;
    for (size_t i = 1; i < members.size(); ++i) {
        seg_point a, b;
        chain_member_ends(members[i], &a, &b);
        int16_t link = chain_link_check(a, b, &free_end);
        // Only the second member can show that the first was taken the wrong way round. For a
        // first member from (0,0) to (10,0) and a second starting at (0,0), the first is reversed
        // and the link succeeds.
        if (link < 0 && i == 1) {
            members[0].link = 1;
            free_end = first_a;
            link = chain_link_check(a, b, &free_end);
        }
        if (link < 0) return kGeoFail;
        members[i].link = link;
    }
    return 0;
}

void chain_offset(const std::vector<chain_member>& members, int16_t side, int32_t distance, int32_t max_radius,
                  const std::function<bool(seg_point, seg_point)>& bridge, chain_output* out) {
    if (members.empty()) return;
    int64_t d = distance;
    int32_t s = side;
    const chain_member& first = members[0];
    // A reversed first line is walked against its stored order, so the sign flips to keep the same
    // side of the stored line.
    if (first.kind == 1 && first.link == 1) s = -s;
    int32_t first_arc_radius = 0;
    if (first.kind != 1) {
        first_arc_radius = geo::clamp32(int64_t{s} * d + first.radius);
        // A counter-clockwise arc grows towards the right of travel, while a positive line offset
        // goes left, so the sign turns for the rest of the chain. Side 1, distance 10 and radius
        // 100 give this arc 110 and the lines an offset of -10.
        if (first.link == 0) d = -d;
    }
    chain_run run(geo::clamp32(s * d), max_radius, bridge, out);
    auto arc_radius = [&](const chain_member& m) {
        // Left of travel is outwards for a reversed arc and inwards for one in its own direction.
        // With s * d = -10, a radius of 50 becomes 40 when reversed and 60 otherwise.
        return geo::clamp32(m.link == 1 ? m.radius + s * d : m.radius - s * d);
    };
    if (first.kind == 1) {
        if (first.verts.size() < 2) return;
        const std::vector<seg_point> v = chain_run::in_chain_order(first);
        // The first segment only fills prev and the starting point; lineset then goes on from the
        // second, which it joins to prev.
        run.prev = run.offset(v[0], v[1]);
        run.line.assign(1, run.prev.a);
        run.lineset(first, 2);
    } else {
        run.arc = run.arc_of(first, first_arc_radius);
    }
    for (size_t i = 1; i < members.size(); ++i) {
        const chain_member& m = members[i];
        const bool prev_line = members[i - 1].kind == 1;
        if (m.kind == 1 && m.verts.size() < 2) continue;
        if (prev_line && m.kind == 1)
            run.lineset(m, 1);
        else if (prev_line)
            run.line_then_arc(m, arc_radius(m));
        else if (m.kind == 1)
            run.arc_then_line(m);
        else
            run.arc_then_arc(m, arc_radius(m));
    }
    // The last member has no successor to close it, so its open polyline or pending arc is written
    // here.
    if (members.back().kind == 1)
        run.end_line(run.prev.b);
    else
        run.create_pending();
}
