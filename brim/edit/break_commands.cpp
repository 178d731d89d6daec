// Break (1146), Combine Lines (1186) and Explode Line (1187).
#include "edit/break_commands.h"

#include <cmath>

#include "api/api_edit.h"
#include "draw/segment_pick.h"
#include "display/draw_interface.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Cuts a gap out of a line set, circle or arc, joins two line sets at picked ends, and explodes a
// line set. cmd_break picks the object, collects two checked points and passes them to
// break_object, which goes by kind to a function that makes the remaining pieces first and flags
// the old object deleted only when that worked, in one undo group. These functions rely on the
// seg_object read at the pick, so the stored object must not change in between. Combine and
// explode only do the picking and leave the geometry to the edit interface.
constexpr int16_t kBandLineFromPoint = 1;  // the rubber line from a fixed point

int32_t rdist(seg_point a, seg_point b) {
    int32_t d = 0;
    geo_distance_int(a.x, a.y, b.x, b.y, &d);
    return d;
}

// Whether a point lies within the pick aperture of the segment a-b.
bool near_segment(seg_point p, seg_point a, seg_point b) {
    // The widened box limits the point along the segment, since the distance taken below is to the
    // endless line. For (0,0)-(100,0) with aperture 5, (50,3) gives 300 / 100 = 3 and is near,
    // while (120,0) lies on the line but fails the box.
    const int32_t ap = seg_pick_aperture();
    const int32_t lo_x = std::min(a.x, b.x) - ap, hi_x = std::max(a.x, b.x) + ap;
    const int32_t lo_y = std::min(a.y, b.y) - ap, hi_y = std::max(a.y, b.y) + ap;
    if (p.x < lo_x || p.x > hi_x || p.y < lo_y || p.y > hi_y) return false;
    if (a == b) return geo_distance(p.x, p.y, a.x, a.y) <= ap;
    const double len = geo_distance(a.x, a.y, b.x, b.y);
    // Twice the area of the triangle a, b, p; divided by the length it gives the height of p over
    // the line. The casts come before the subtraction, so large coordinates do not overflow 32
    // bits.
    const double cross = std::fabs((static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
                                   (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x));
    return cross / len <= ap;
}

bool near_circle(seg_point p, seg_point c, int32_t r) {
    return std::fabs(geo_distance(p.x, p.y, c.x, c.y) - r) <= seg_pick_aperture();
}

// The aperture applies across the arc only: a point just past one of its ends fails the sweep
// test.
bool on_arc(seg_point p, const seg_object& o) {
    if (!near_circle(p, o.centre, o.radius)) return false;
    return geo::arc_sweep_contains(o.centre.x, o.centre.y, o.start.x, o.start.y, o.end.x, o.end.y, p.x, p.y);
}

// The point of the circle at an angle in degrees, rounded to whole units, so it can lie a fraction
// of a unit off the true circle.
seg_point at_angle(seg_point c, int32_t r, double a) {
    return {geo_round(c.x + r * cos_deg(a)), geo_round(c.y + r * sin_deg(a))};
}

}  // namespace

// Takes out the part of segment k (from 0) between the two points, which may come in either order
// and need only be near it. For the segment (0,0)-(100,0) with q1 (70,2) and q2 (30,-1), the
// points are swapped and dropped on the line: the first piece ends at (30,0) and the second starts
// at (70,0). Equal points split the line without a gap.
int16_t break_lineset(const seg_object& o, int k, seg_point q1, seg_point q2) {
    if (o.kind != KIND_LINESET || k < 0 || k + 1 >= static_cast<int>(o.verts.size())) return kGeoFail;
    const seg_point a = o.verts[k].p, b = o.verts[k + 1].p;
    if (!near_segment(q1, a, b) || !near_segment(q2, a, b)) return kGeoFail;
    seg_point p1 = q1, p2 = q2;
    // p1 has to be the point nearer to a, as the first piece runs up to it; otherwise the two
    // pieces would overlap instead of leaving a gap.
    if (rdist(q2, a) < rdist(q1, a)) std::swap(p1, p2);
    int32_t fx, fy;
    // A point exactly on the outer end is kept as it is, so rounding of the foot can't move it off
    // the vertex.
    if (!(p1 == a) && !(a == b) && geo_perpendicular_foot(a.x, a.y, b.x, b.y, p1.x, p1.y, &fx, &fy) == 0) p1 = {fx, fy};
    if (!(p2 == b) && !(a == b) && geo_perpendicular_foot(a.x, a.y, b.x, b.y, p2.x, p2.y, &fx, &fy) == 0) p2 = {fx, fy};
    // A pick within the aperture but beyond an end has its foot outside the segment; the clamp
    // keeps the pieces from growing longer than the old line.
    p1 = clamp_to_segment(p1, a, b);
    p2 = clamp_to_segment(p2, a, b);
    std::vector<trim_vertex> first(o.verts.begin(), o.verts.begin() + k + 1), second;
    first.push_back({p1, o.verts[k + 1].pen});
    second.push_back({p2, kPenDraw});
    second.push_back(o.verts[k + 1]);
    for (size_t i = static_cast<size_t>(k) + 2; i < o.verts.size(); ++i) second.push_back(o.verts[i]);
    // A piece whose vertices all fall on one point has nothing to draw and is left out, as when
    // the break starts at the line's first vertex. If neither piece is usable, as when a
    // two-vertex line is broken from end to end, the old line is deleted and nothing takes its
    // place.
    auto usable = [](const std::vector<trim_vertex>& v) {
        for (size_t i = 1; i < v.size(); ++i)
            if (!(v[i].p == v[0].p)) return true;
        return false;
    };
    undo_begin_group();
    KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
    bool ok = true;
    if (usable(first)) ok = seg_make_lineset(o.pen, first) != 0;
    if (ok && usable(second)) ok = seg_make_lineset(o.pen, second) != 0;
    if (ok) obj_set_flag(o.id, OBJ_DELETED, 1);
    undo_end_group();
    if (!ok) KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return ok ? 0 : kGeoFail;
}

// The order of the points matters here, unlike for lines and arcs: the part running
// counter-clockwise from p1 to p2 goes. With p1 at 0 degrees and p2 at 90, the new arc runs from
// 90 round to 0, so the first quarter is removed and 270 degrees stay.
int16_t break_circle(const seg_object& o, seg_point p1, seg_point p2) {
    if (o.kind != KIND_CIRCLE || !near_circle(p1, o.centre, o.radius) || !near_circle(p2, o.centre, o.radius))
        return kGeoFail;
    const seg_point s = at_angle(o.centre, o.radius, seg_angle_deg(o.centre.x, o.centre.y, p1.x, p1.y));
    const seg_point e = at_angle(o.centre, o.radius, seg_angle_deg(o.centre.x, o.centre.y, p2.x, p2.y));
    // Compared after both points were moved onto the circle and rounded, since two different picks
    // can land on the same point and would leave an arc without a sweep.
    if (s == e) return kGeoFail;
    undo_begin_group();
    KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
    const object_id made = seg_make_arc(o.pen, o.centre, o.radius, e, s);
    if (made != 0) obj_set_flag(o.id, OBJ_DELETED, 1);
    undo_end_group();
    if (made == 0) {
        KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        seg_error("Cannot create arc");
        return kGeoFail;
    }
    return 0;
}

int16_t break_arc(const seg_object& o, seg_point q1, seg_point q2) {
    if (o.kind != KIND_ARC || !on_arc(q1, o) || !on_arc(q2, o)) return kGeoFail;
    const double s = seg_angle_deg(o.centre.x, o.centre.y, o.start.x, o.start.y);
    const double e = seg_angle_deg(o.centre.x, o.centre.y, o.end.x, o.end.y);
    double a1 = seg_angle_deg(o.centre.x, o.centre.y, q1.x, q1.y);
    double a2 = seg_angle_deg(o.centre.x, o.centre.y, q2.x, q2.y);
    // Lifts angles below the start by a full turn, so that they can be compared along an arc that
    // passes 0 degrees. For an arc from 300 to 60 with picks at 30 and 330, these become 390 and
    // 330, so the picks are swapped; the lead is 330 - 300 = 30 and the tail 420 - 390 = 30.
    auto from_start = [&](double a) { return a < s ? a + 360.0 : a; };
    if (from_start(a2) < from_start(a1)) std::swap(a1, a2);
    const seg_point p1 = at_angle(o.centre, o.radius, a1), p2 = at_angle(o.centre, o.radius, a2);
    undo_begin_group();
    KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
    bool ok = true;
    const double lead = from_start(a1) - s;
    const double tail = (from_start(e) < from_start(a2) ? from_start(e) + 360.0 : from_start(e)) - from_start(a2);
    // A remainder shorter than kArcKeepDeg is dropped instead of becoming a tiny arc. The outer
    // ends are the stored start and end, not points worked out again from angles, so they do not
    // shift by rounding.
    if (lead >= seg_tol::kArcKeepDeg) ok = seg_make_arc(o.pen, o.centre, o.radius, o.start, p1) != 0;
    if (ok && tail >= seg_tol::kArcKeepDeg) ok = seg_make_arc(o.pen, o.centre, o.radius, p2, o.end) != 0;
    if (ok) obj_set_flag(o.id, OBJ_DELETED, 1);
    undo_end_group();
    if (!ok) {
        KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        seg_error("Cannot create arc");
        return kGeoFail;
    }
    return 0;
}

// k is used for line sets only; for circles and arcs its value does not matter.
int16_t break_object(const seg_object& o, int k, seg_point p1, seg_point p2) {
    switch (o.kind) {
        case KIND_LINESET: return break_lineset(o, k, p1, p2);
        case KIND_CIRCLE: return break_circle(o, p1, p2);
        case KIND_ARC: return break_arc(o, p1, p2);
        case KIND_ELLIPSE: return 0;
        default: return kGeoFail;
    }
}

namespace {

// The check of one break point against the picked object: "" when it is near, else the
// message for it (nullptr: ask again without one).
const char* break_point_problem(const seg_object& o, int k, seg_point p) {
    // These are the same nearness tests that the break functions make, so a point let through here
    // is not refused there for its distance. k must be a segment of the line set, as
    // seg_nearest_segment gives it.
    switch (o.kind) {
        case KIND_LINESET:
            return near_segment(p, o.verts[k].p, o.verts[k + 1].p) ? "" : "Breakpoint not near segment";
        case KIND_CIRCLE: return near_circle(p, o.centre, o.radius) ? "" : "Breakpoint not near circle";
        case KIND_ARC: return on_arc(p, o) ? "" : "Breakpoint not near arc";
        default: return nullptr;
    }
}

// 0 with a checked point, marked with a node mark (`marked` tells whether the point's
// mark is shown: an earlier one is taken away first), 27 Esc, -99 another command.
int ask_break_point(const char* prompt, const seg_object& o, int k, seg_point* p, bool* marked) {
    for (;;) {
        // The old mark has to go before *p is overwritten, because it is removed by drawing it
        // again at the same place. This also clears the mark of a refused point on the next turn,
        // and leaves no mark showing when the answer is 27 or -99.
        if (*marked) seg_node_mark(*p);
        *marked = false;
        const seg_answer a = seg_ask_point(prompt, p);
        if (a == seg_answer::esc) return 27;
        if (a != seg_answer::point) return -99;
        seg_node_mark(*p);
        *marked = true;
        const char* problem = break_point_problem(o, k, *p);
        if (problem != nullptr && problem[0] == '\0') return 0;
        if (problem != nullptr) seg_error(problem);
    }
}

constexpr int16_t kBreakMask = static_cast<int16_t>(KRO_SEL2D_LINESETS | KRO_SEL2D_CIRCLES | KRO_SEL2D_ARCS);

}  // namespace

int32_t cmd_break(int16_t) {
    for (;;) {
        seg_object o;
        seg_point at{};
        const seg_answer a = seg_pick_object("Select object to break", kBreakMask, &o, &at);
        if (a == seg_answer::none) continue;
        if (a != seg_answer::point) break;
        if (o.filled) {
            seg_error("Area Filled Objects are not breakable.");
            break;
        }
        int k = 0;
        // The segment comes from the picking point, not from the break points: both of them must
        // then lie near this one segment. A line set with no drawn segment gives -1, and the
        // object is asked for again.
        if (o.kind == KIND_LINESET && (k = seg_nearest_segment(o.verts, at)) < 0) continue;
        KroEditDraw(o.id, static_cast<int16_t>(KRO_HIGHLIGHT));
        seg_point p1 = at, p2 = at;
        bool marked1 = false, marked2 = false;
        int step = 0;
        bool end = false;
        for (;;) {
            if (step == 0) {
                const int r = ask_break_point("First breakpoint", o, k, &p1, &marked1);
                if (r != 0) {
                    end = true;
                    break;
                }
                step = 1;
            }
            // The second point is shown on a rubber line from the first.
            rband_clear();
            // Added anew on each turn, as Esc at the second point can bring a different first
            // point.
            rband_add(kBandLineFromPoint, p1.x, p1.y, 0, 0, 0, 1);
            const int r = ask_break_point("Second breakpoint", o, k, &p2, &marked2);
            // Cleared before the answer is looked at, so that no way out of the loop leaves the
            // rubber line on the screen.
            rband_clear();
            if (r == 27) {
                // Esc at the second point goes back one step to the first, where the old mark is
                // taken away; Esc at the first point ends the command.
                step = 0;
                continue;
            }
            if (r != 0) {
                end = true;
                break;
            }
            // The marks go before the object changes under them: an XOR mark taken away
            // over redrawn pixels would leave traces.
            if (marked1) seg_node_mark(p1);
            if (marked2) seg_node_mark(p2);
            marked1 = marked2 = false;
            break_object(o, k, p1, p2);
            break;
        }
        // After a break both flags are already false. A mark can be left only for the first point,
        // when another command came in at the second prompt.
        if (marked1) seg_node_mark(p1);
        if (marked2) seg_node_mark(p2);
        KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (end) break;
    }
    return 0;
}

namespace {

// A picked line end for combining: 1 for the first vertex, else the last vertex's
// number; 0 when the pick is not on an end segment.
int16_t combine_end(const seg_object& o, seg_point at) {
    const int k = seg_nearest_segment(o.verts, at);
    const int last = static_cast<int>(o.verts.size()) - 2;
    if (k < 0) return 0;
    // A single segment is the first and the last at once, so the nearer end decides; at equal
    // distance it is the first vertex.
    if (k == 0 && last == 0) {
        const seg_point a = o.verts[0].p, b = o.verts[1].p;
        return geo_distance(at.x, at.y, b.x, b.y) < geo_distance(at.x, at.y, a.x, a.y)
                   ? static_cast<int16_t>(o.verts.size())
                   : 1;
    }
    if (k == 0) return 1;
    // With 5 vertices the segments are 0 to 3: a pick on 0 gives end 1, on 3 gives end 5, and on 1
    // or 2 gives 0.
    if (k == last) return static_cast<int16_t>(o.verts.size());
    return 0;
}

// 0 with the line and its end, 27 Esc, -99 other.
int pick_line_end(const char* prompt, seg_object* o, int16_t* end, object_id not_this) {
    for (;;) {
        seg_point at{};
        const seg_answer a = seg_pick_object(prompt, static_cast<int16_t>(KRO_SEL2D_LINESETS), o, &at);
        if (a == seg_answer::none) continue;
        if (a == seg_answer::esc) return 27;
        if (a != seg_answer::point) return -99;
        // The line already chosen is passed over, so a line can't be combined with itself. Such a
        // pick, like one on an inner segment, asks again without a message.
        if (o->kind != KIND_LINESET || o->id == not_this) continue;
        *end = combine_end(*o, at);
        if (*end != 0) return 0;
    }
}

}  // namespace

int32_t cmd_combine_lines() {
    for (;;) {
        seg_object first, second;
        int16_t end1 = 0, end2 = 0;
        if (pick_line_end("Select end of first line to combine.", &first, &end1, 0) != 0) break;
        KroEditDraw(first.id, static_cast<int16_t>(KRO_HIGHLIGHT));
        const int r = pick_line_end("Select start of second line to combine", &second, &end2, first.id);
        // Taken back to its own colour before the answer is tested, so the highlight goes away on
        // Esc and on another command as well.
        KroEditDraw(first.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        // Esc at the second line starts over with the first; Esc at the first line ends the
        // command.
        if (r == 27) continue;
        if (r != 0) break;
        int32_t made = 0;
        if (KroEditLineCombine(first.id, end1, second.id, end2, &made) != KRO_OK) break;
    }
    return 0;
}

int32_t cmd_explode_line() {
    const char* prompt = "Select line to explode";
    for (;;) {
        seg_object o;
        seg_point at{};
        const seg_answer a = seg_pick_object(prompt, static_cast<int16_t>(KRO_SEL2D_LINESETS), &o, &at);
        if (a == seg_answer::none) continue;
        if (a != seg_answer::point) break;
        if (o.kind != KIND_LINESET) continue;
        int32_t ids[200];
        // The count must match the size of ids. A refusal by the interface ends the command, while
        // a success changes the prompt and asks for the next line.
        if (KroEditLineExplode(o.id, ids, 200) != KRO_OK) break;
        prompt = "EXPLODED! Select another line to explode";
    }
    return 0;
}
