// Offset of single objects (1039) and chains (1040).
#include "api/api_record.h"
#include "edit/edit_interface.h"
#include "core/recording.h"
#include "edit/offset_commands.h"

#include <algorithm>
#include <cmath>

#include "api/api_edit.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "draw/segment_pick.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "store/undo.h"

// Makes offset copies of picked objects at a distance the user enters, one at a time or as a
// linked chain. The pick point gives a side of 1 or -1, and side times distance is the signed
// offset that grows or shrinks a radius or shifts a line. Single picks go straight to
// offset_object; chain picks are gathered as members joined end to end and then go to
// offset_chain_make. Both paths share offset_state: the distance stays there between prompts, and
// the side is put back to 1 when the command ends.
offset_state_rec offset_state;

namespace {

constexpr int16_t kIdChain = 1040;
constexpr int kYes = 6, kNo = 7;

// With no drawing the limit is INT32_MAX, so a radius that passes the check still fits the 32-bit
// cast made after it.
int32_t max_radius() { return cur_krd != nullptr ? cur_krd->max_x : INT32_MAX; }

// Needs an open drawing, which cmd_offset checks before any prompt. The limits are a fifth of the
// drawing's x range: a max_x of 1000000 allows up to 200000. False means no distance was given.
bool ask_distance() {
    const int32_t low = cur_krd->min_x / 5, high = cur_krd->max_x / 5;
    return gr_getdist("Offset:", low, high, &offset_state.distance) == 0;
}

// Shows a new object highlighted and adds it to the current selection.
void show_new(object_id id) {
    if (id == 0) return;
    KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
    const KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(nullptr, &item, static_cast<int16_t>(KRO_FALSE));
}

}  // namespace

// For a line set the sign comes from the segment nearest the pick; a pick exactly on it, with
// cross sign 0, gives -1. An ellipse is judged by its longer half-axis: with 100 and 40, a pick
// counts as outside only beyond 100 from the centre.
int16_t offset_pick_side(const seg_object& o, seg_point pick) {
    if (o.kind == KIND_LINESET) {
        const int k = seg_nearest_segment(o.verts, pick);
        if (k < 0) return 1;
        return seg_cross_sign(o.verts[k].p, o.verts[k + 1].p, pick) > 0 ? 1 : -1;
    }
    if (o.kind == KIND_ELLIPSE) {
        const double longer = std::max(geo_distance(o.centre.x, o.centre.y, o.axis1.x, o.axis1.y),
                                       geo_distance(o.centre.x, o.centre.y, o.axis2.x, o.axis2.y));
        return geo_distance(pick.x, pick.y, o.centre.x, o.centre.y) > longer ? 1 : -1;
    }
    // Doubles keep the squares from overflowing 32 bits. A pick exactly on the circle counts as
    // inside.
    const double r = o.radius;
    const double dx = static_cast<double>(pick.x) - o.centre.x, dy = static_cast<double>(pick.y) - o.centre.y;
    return r * r >= dx * dx + dy * dy ? -1 : 1;
}

// Both half-axes grow by sd, and false leaves out untouched. Half-axes 100 and 40 with sd -50 give
// 50 and -10, so the offset is refused.
bool offset_ellipse_points(const ellipse_points& old, int64_t sd, int64_t max_radius, ellipse_points* out) {
    const seg_point c = old.centre;
    const int64_t a = geo_round(geo_distance(c.x, c.y, old.axis1.x, old.axis1.y)) + sd;
    const int64_t b = geo_round(geo_distance(c.x, c.y, old.axis2.x, old.axis2.y)) + sd;
    if (a <= 0 || b <= 0 || a > max_radius || b > max_radius) return false;
    const double t = seg_angle_deg(c.x, c.y, old.axis1.x, old.axis1.y);
    const double ct = cos_deg(t), st = sin_deg(t);
    const double na = static_cast<double>(a), nb = static_cast<double>(b);
    // Truncation is toward zero on the final coordinate: 10.9 becomes 10 and -10.9 becomes -10.
    auto cut = [&](double x, double y) {
        return seg_point{geo::clamp32(static_cast<int64_t>(std::trunc(c.x + x))),
                         geo::clamp32(static_cast<int64_t>(std::trunc(c.y + y)))};
    };
    out->centre = c;
    out->axis1 = cut(na * ct, na * st);
    // The second axis is rebuilt at a right angle counterclockwise from the first, whichever way
    // the old one pointed.
    out->axis2 = cut(-nb * st, nb * ct);
    // Equal ends mark a full ellipse, which has no end points to move.
    if (old.start == old.end) {
        out->start = out->end = {0, 0};
        return true;
    }
    // An end's angle from the first axis is put into the equation of the new ellipse, then turned
    // back by t. An angle of 0 lands on the new axis1, 90 on the new axis2.
    auto moved = [&](seg_point p) {
        const double q = seg_angle_deg(c.x, c.y, p.x, p.y) - t;
        const double cq = cos_deg(q), sq = sin_deg(q);
        return cut(na * cq * ct - nb * sq * st, na * cq * st + nb * sq * ct);
    };
    out->start = moved(old.start);
    out->end = moved(old.end);
    return true;
}

object_id offset_object(const seg_object& o, int16_t side, int32_t distance) {
    const seg_pen pen = seg_current_pen();
    // The product is taken in 64 bits, so a large distance cannot wrap before it is clamped or
    // checked.
    const int64_t sd = int64_t{side} * distance;
    if (o.kind == KIND_LINESET) {
        std::vector<seg_point> pts;
        for (const auto& v : o.verts) pts.push_back(v.p);
        const std::vector<seg_point> moved = offset_polyline(pts, geo::clamp32(sd));
        // An offset that leaves fewer than two points has no segment, so no object is made.
        if (moved.size() < 2) return 0;
        std::vector<trim_vertex> out;
        for (const auto& p : moved) out.push_back({p, kPenDraw});
        return seg_make_lineset(pen, out);
    }
    if (o.kind == KIND_ELLIPSE) {
        ellipse_points e;
        if (!offset_ellipse_points({o.centre, o.axis1, o.axis2, o.start, o.end}, sd, max_radius(), &e)) {
            seg_error("Radius less than zero");
            return 0;
        }
        return seg_make_ellipse(pen, e.centre, e.axis1, e.axis2, e.start, e.end);
    }
    if (o.kind != KIND_CIRCLE && o.kind != KIND_ARC) return 0;
    // A radius of 50 with side -1 and distance 60 gives -10 and is refused; 0 is refused too.
    const int64_t r = sd + o.radius;
    if (r <= 0 || r > max_radius()) {
        seg_error("Radius less than zero");
        return 0;
    }
    if (o.kind == KIND_CIRCLE) return seg_make_circle(pen, o.centre, static_cast<int32_t>(r));
    seg_point s, e;
    arc_scaled_ends(o.centre, o.start, o.end, o.radius, static_cast<int32_t>(r), &s, &e);
    return seg_make_arc(pen, o.centre, static_cast<int32_t>(r), s, e);
}

// Only line sets with at least two vertices and arcs can join a chain. The member's link stays at
// its default here; chain_pass sets it once the neighbours are known.
bool chain_member_of(const seg_object& o, chain_member* m) {
    *m = chain_member{};
    if (o.kind == KIND_LINESET) {
        m->kind = 1;
        for (const auto& v : o.verts) m->verts.push_back(v.p);
        return m->verts.size() >= 2;
    }
    if (o.kind == KIND_ARC) {
        m->kind = 4;
        m->centre = o.centre;
        m->radius = o.radius;
        m->start = o.start;
        m->end = o.end;
        return true;
    }
    return false;
}

// All pieces go into one undo group, so a single undo takes back the whole chain offset. The
// result counts the objects really made.
int offset_chain_make(const std::vector<chain_member>& members, int16_t side, int32_t distance) {
    chain_output out;
    chain_offset(members, side, distance, max_radius(),
                 [](seg_point, seg_point) { return yes_no_box("OK to fit arc:", 1) != 0; }, &out);
    const seg_pen pen = seg_current_pen();
    int made = 0;
    undo_begin_group();
    for (const auto& line : out.lines) {
        std::vector<trim_vertex> v;
        for (const auto& p : line) v.push_back({p, kPenDraw});
        const object_id id = seg_make_lineset(pen, v);
        show_new(id);
        made += id != 0;
    }
    for (const auto& a : out.arcs) {
        const object_id id = seg_make_arc(pen, a.centre, a.radius, a.start, a.end);
        show_new(id);
        made += id != 0;
    }
    undo_end_group();
    // Told once after the group is closed, however many arcs were refused.
    if (out.refused_arcs > 0) seg_error("Radius less than zero");
    return made;
}

namespace {

// Esc right after an offset asks for a new distance; a second Esc without a pick between ends the
// command, because picked is cleared.
int32_t single_offsets() {
    if (!ask_distance()) return 0;
    bool picked = false;
    for (;;) {
        // A recording clears its list too, so that the pick's selection holds the object
        // first.
        KroOslClear(nullptr);
        if (macro_rec.recording) api_record_line(1037, {});
        seg_object o;
        seg_point at{};
        const seg_answer a = seg_pick_object("Select object to offset",
                                             static_cast<int16_t>(KRO_SEL2D_LINESETS | KRO_SEL2D_CIRCLES |
                                                                 KRO_SEL2D_ARCS | kSegAdmitEllipses),
                                             &o, &at);
        if (a == seg_answer::point) {
            // Recorded as the interface's offset of the picked object: the side goes with
            // the distance's sign, since a replay knows no side.
            const int16_t side = offset_pick_side(o, at);
            offset_state.side = side;
            const object_id made = offset_object(o, side, offset_state.distance);
            if (o.kind != KIND_LINESET) show_new(made);  // circles, arcs and ellipses stay shown as new
            // Recorded only if an object was made: side -1 with distance 250 is written as -250.
            if (made > 0) record_edit_offset(geo::clamp32(int64_t{side} * offset_state.distance));
            picked = true;
            continue;
        }
        if (a == seg_answer::none) continue;
        if (a == seg_answer::esc && picked) {
            picked = false;
            if (!ask_distance()) break;
            continue;
        }
        break;
    }
    return 0;
}

// One pass of the chain command: 0 to pick a new chain, -99 to end.
int32_t chain_pass() {
    // free_end is where the next object must join. reversed tells that the first object is
    // followed from its second end to its first.
    std::vector<chain_member> members;
    std::vector<object_id> ids;
    seg_point first_a{}, first_b{}, free_end{};
    bool reversed = false;
    for (;;) {
        KroOslClear(nullptr);
        // A full chain is not lost: picking stops and the members so far go on to be offset.
        if (members.size() >= static_cast<size_t>(kChainMax)) {
            seg_error("Chain limit reached");
            break;
        }
        seg_object o;
        seg_point at{};
        const seg_answer a = seg_pick_object(
            members.empty() ? "Select first object in sequence" : "Select next object in sequence",
            static_cast<int16_t>(KRO_SEL2D_LINESETS | KRO_SEL2D_ARCS), &o, &at);
        if (a == seg_answer::undo) {
            if (members.empty()) return -99;
            KroEditDraw(ids.back(), static_cast<int16_t>(KRO_OBJECT_COLOR));
            members.pop_back();
            ids.pop_back();
            if (!members.empty()) {
                seg_point e1, e2;
                chain_member_ends(members.back(), &e1, &e2);
                // A link of 1 means the member is followed backwards, leaving its first end free.
                // The first member's link is not set until picking ends, so reversed stands in for
                // it.
                const bool back = members.size() == 1 ? reversed : members.back().link == 1;
                free_end = back ? e1 : e2;
            } else {
                reversed = false;
            }
            continue;
        }
        if (a == seg_answer::other) {
            for (const object_id id : ids) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            return -99;
        }
        if (a == seg_answer::esc) {
            if (members.empty()) return -99;
            break;
        }
        if (a == seg_answer::none) continue;
        chain_member m;
        if (!chain_member_of(o, &m)) {
            seg_error("Object must be line or arc");
            continue;
        }
        // Picking the last member again is ignored, as it would otherwise be tested against its
        // own free end.
        if (!ids.empty() && ids.back() == o.id) continue;
        seg_point e1, e2;
        chain_member_ends(m, &e1, &e2);
        if (members.empty()) {
            // Only the first pick sets the side; later picks just extend the chain.
            offset_state.side = offset_pick_side(o, at);
            first_a = e1;
            first_b = e2;
            free_end = e2;
        } else {
            // free_end goes in by address because a successful link has to move it on to the new
            // member's other end; nothing else here does so.
            int16_t link = chain_link_check(e1, e2, &free_end);
            // The second object settles the first one's direction. If the first runs from 0,0 to
            // 10,0 and the second starts at 0,0, the try at 10,0 fails, the try at 0,0 joins, and
            // the first counts as reversed.
            if (link < 0 && members.size() == 1 && !reversed) {
                reversed = true;
                free_end = first_a;
                link = chain_link_check(e1, e2, &free_end);
            }
            if (link < 0) {
                seg_error("Object not within tolerance");
                // Neither end fitted, so the first object's direction is open again for the next
                // pick.
                if (members.size() == 1 && reversed) {
                    reversed = false;
                    free_end = first_b;
                }
                KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
                continue;
            }
            m.link = link;
        }
        members.push_back(m);
        ids.push_back(o.id);
        KroEditDraw(o.id, static_cast<int16_t>(KRO_HIGHLIGHT));
    }
    // Stored only now, since an undo or another pick could still have changed it.
    if (reversed) members[0].link = 1;
    for (;;) {
        if (!ask_distance()) {
            for (const object_id id : ids) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            return 0;
        }
        for (const object_id id : ids) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        offset_chain_make(members, offset_state.side, offset_state.distance);
        const int answer = yes_no_cancel_box("Use previous chain ?", 0);
        // Empties the selection that show_new filled, so the new objects do not carry over into
        // the next round.
        KroOslClear(nullptr);
        // The same chain and side are kept, and only the distance is asked again.
        if (answer == kYes) {
            for (const object_id id : ids) KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
            continue;
        }
        offset_state.side = 1;
        // No starts a new chain; any other answer but Yes ends the command.
        return answer == kNo ? 0 : -99;
    }
}

}  // namespace

int32_t cmd_offset(int16_t id) {
    if (cur_krd == nullptr) return 0;
    if (id == kIdChain) {
        KroOslClear(nullptr);
        // Each pass handles one chain; -99 is the only result that ends the loop.
        while (chain_pass() != -99) {
        }
    } else {
        single_offsets();
    }
    offset_state.side = 1;
    return 0;
}
