// Trim at a fence or a point, and extend to a boundary.
//
// The database question before a trim asks once; the records released afterwards are
// those of the objects that were actually trimmed, never of the ones the fence missed.
#include "edit/edit_interface.h"
#include "edit/trim_commands.h"

#include <algorithm>

#include "api/api_edit.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "attributes/attrdb.h"
#include "attributes/key_deletes.h"
#include "draw/segment_pick.h"
#include "core/key_poll.h"
#include "display/drawers.h"
#include "display/primitives.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "input/constraints.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Cuts line sets, circles and arcs at a two-point fence or a single point, and moves the end of a
// line set or arc to a boundary object. Objects are not edited in place: replacements are made
// from a copy of the geometry and the original is flagged deleted, within one undo group. Both
// trim commands first run trim_check_list, which collects the keyed objects and lets the user
// refuse, then trim, and only then release records for ids that are both keyed and trimmed.
// Extending makes one replacement at a time and keeps the original if that fails.
constexpr int16_t kBandLineFromPoint = 1;
constexpr size_t kAbortEvery = 64;  // objects trimmed between two looks at the Esc key
// The kinds accepted as a boundary by the extend command; the objects it extends are picked with a
// narrower mask, without circles.
constexpr int16_t kTrimMask = static_cast<int16_t>(KRO_SEL2D_LINESETS | KRO_SEL2D_CIRCLES | KRO_SEL2D_ARCS);

// Builds the kept pieces of a trimmed line set; false when one could not be made.
bool build_pieces(const seg_object& o, const trim_polyline_result& r) {
    if (r.join_pieces && !r.pieces.empty()) {
        std::vector<trim_vertex> all;
        for (const auto& piece : r.pieces) {
            // The first vertex of each later piece becomes a pen move, so the gap cut by the trim
            // is not drawn. Pieces of 3 and 2 vertices give one line set of 5, whose fourth vertex
            // is the move.
            for (size_t i = 0; i < piece.size(); ++i)
                all.push_back({piece[i].p, static_cast<int16_t>(i == 0 && !all.empty() ? kPenMove : piece[i].pen)});
        }
        return seg_make_lineset(o.pen, all) != 0;
    }
    // Without joining, each piece becomes a line set of its own. An empty result makes nothing and
    // still counts as success, which is how a line set is trimmed away whole.
    for (const auto& piece : r.pieces)
        if (seg_make_lineset(o.pen, piece) == 0) return false;
    return true;
}

// False means that the fence missed the object, and then nothing has been drawn or made. On true
// the original is off the screen but not yet flagged deleted; trim_objects does that.
bool trim_one(const seg_object& o, seg_point f1, seg_point f2, seg_point side, int32_t aperture) {
    if (o.kind == KIND_LINESET) {
        const trim_polyline_result r = trim_polyline(o.verts, f1, f2, side, aperture);
        if (!r.touched) return false;
        KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
        build_pieces(o, r);
        return true;
    }
    trim_curve_result r;
    if (o.kind == KIND_CIRCLE)
        r = trim_circle_geometry(o.centre, o.radius, f1, f2, side);
    else if (o.kind == KIND_ARC)
        r = trim_arc_geometry(o.centre, o.radius, o.start, o.end, f1, f2, side);
    if (!r.touched) return false;
    // The erase comes before the new arcs are made, so it cannot wipe out anything drawn for them.
    KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
    // The arcs keep the original centre and radius, so a trim changes only where they start and
    // end. A circle is therefore replaced by arcs.
    for (const auto& a : r.arcs) seg_make_arc(o.pen, o.centre, o.radius, a.start, a.end);
    return true;
}

// The ids are copied out before any work starts, so the list's scan is finished by the time
// objects are made and deleted.
std::vector<object_id> list_ids(osl* list) {
    std::vector<object_id> ids;
    if (list == nullptr) return ids;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) ids.push_back(id);
    return ids;
}

}  // namespace

void seg_release_db_records(const std::vector<object_id>& ids) {
    attrdb_session database;  // one transaction for all of them
    for (const object_id id : ids) attr_delete_for_object(id);
}

// Sorts the ids it handles into trimmed and untouched. The loop is left by break, never by return,
// so the undo group is closed on an abort too and one undo takes back everything trimmed up to
// then.
trim_outcome trim_objects(const std::vector<object_id>& ids, seg_point f1, seg_point f2, seg_point side,
                          bool poll) {
    trim_outcome out;
    const int32_t aperture = seg_pick_aperture();
    undo_begin_group();
    seg_object o;
    for (size_t i = 0; i < ids.size(); ++i) {
        const object_id id = ids[i];
        // The key is looked at for i = 0, 64, 128 and so on. An Esc seen at i = 64 puts that id
        // and the rest in untouched, while the trims already made among the first 64 stay.
        if (poll && i % kAbortEvery == 0 && KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) {
            for (size_t j = i; j < ids.size(); ++j) out.untouched.push_back(ids[j]);
            break;
        }
        // Unreadable and filled objects are left as they are; trim_check_list has only told the
        // user about the filled ones and does not take them off the list.
        if (!seg_object_read(id, &o) || o.filled) {
            out.untouched.push_back(id);
            continue;
        }
        if ((o.kind == KIND_LINESET || o.kind == KIND_CIRCLE || o.kind == KIND_ARC) && trim_one(o, f1, f2, side, aperture)) {
            obj_set_flag(id, OBJ_DELETED, 1);
            out.trimmed.push_back(id);
        } else {
            out.untouched.push_back(id);
        }
        // Tested after the current object has been put in its list, so an object whose trim filled
        // the drawing is still reported as trimmed.
        if (cur_krd != nullptr && cur_krd->drawing_full) break;
    }
    undo_end_group();
    return out;
}

trim_outcome trim_osl(osl* list, seg_point f1, seg_point f2, seg_point side) {
    status_msg("Wait (Esc to abort)");
    trim_outcome out = trim_objects(list_ids(list), f1, f2, side, true);
    // Trimmed originals were erased in trim_one; the objects left whole are shown highlighted
    // again.
    for (const object_id id : out.untouched) KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
    return out;
}

// Must run before the trim, while the objects can still be read and nothing has changed. It
// returns kGeoFail only when the user declines to lose attributes; the two notices about objects
// that cannot be trimmed do not stop the command. Ids are appended to keyed, which may be null.
int16_t trim_check_list(osl* list, std::vector<object_id>* keyed) {
    bool filled_told = false, other_told = false, asked = false;
    seg_object o;
    for (const object_id id : list_ids(list)) {
        if (!seg_object_read(id, &o)) continue;
        const bool trimmable = o.kind == KIND_LINESET || o.kind == KIND_CIRCLE || o.kind == KIND_ARC;
        // Each notice appears at most once per call. The filled test comes first, so a filled
        // object of another kind gives the filled notice, and a second one like it gives the other
        // notice.
        if (o.filled && !filled_told) {
            seg_error("Area Filled Objects are not trimmed.");
            filled_told = true;
        } else if (!trimmable && !other_told) {
            seg_error("Text, Symbols, Groups and Auxiliary Objects are not trimmed.");
            other_told = true;
        }
        // Filled line sets, circles and arcs also pass this test although trim_objects skips them,
        // so keyed may hold more ids than are trimmed and must not be released as it stands.
        if (trimmable && o.keyed) {
            if (!asked) {
                if (!yes_no_box("Attributes will be removed by this operation. Do you wish to continue ?", 1))
                    return kGeoFail;
                asked = true;
            }
            if (keyed != nullptr) keyed->push_back(id);
        }
    }
    return 0;
}

namespace {

// The keyed objects among the trimmed ones.
std::vector<object_id> trimmed_keyed(const trim_outcome& out, const std::vector<object_id>& keyed) {
    std::vector<object_id> release;
    // Going through out.trimmed leaves out keyed objects that the fence missed, that were filled,
    // or that an Esc left unprocessed.
    for (const object_id id : out.trimmed)
        if (std::find(keyed.begin(), keyed.end(), id) != keyed.end()) release.push_back(id);
    return release;
}

}  // namespace

// The loop exists only for stepping back: Esc at the second point or at the side question starts
// again from point 1. Once a trim has been made, the command ends.
int32_t cmd_trim_fence(int16_t) {
    for (;;) {
        rband_clear();
        seg_point f1{}, f2{}, side{};
        if (seg_ask_point("Point #1", &f1) != seg_answer::point) break;
        rband_add(kBandLineFromPoint, f1.x, f1.y, 0, 0, 0, 1);
        const seg_answer second = seg_ask_point("Point #2", &f2);
        rband_clear();
        if (second == seg_answer::esc || second == seg_answer::undo) continue;
        if (second != seg_answer::point) break;
        // The snapped point replaces the one entered, so the line shown and the fence used for the
        // trim are the same.
        angle_snap(f1.x, f1.y, &f2.x, &f2.y);
        draw_line_all_views(f1.x, f1.y, f2.x, f2.y, static_cast<int16_t>(cur_settings->cursor_color + 1024), 0, 0);
        const seg_answer s = seg_ask_point("Select side to trim", &side);
        // Repeats the first call with the same arguments before the answer is looked at, so every
        // way out of the question passes through it. Change both calls together.
        draw_line_all_views(f1.x, f1.y, f2.x, f2.y, static_cast<int16_t>(cur_settings->cursor_color + 1024), 0, 0);
        if (s == seg_answer::esc) continue;
        if (s != seg_answer::point) break;
        std::vector<object_id> keyed;
        if (trim_check_list(cur_krd->selection, &keyed) != 0) break;
        // Through the interface, so that a recording replays the trim of the selection.
        const KRO_DD_POINT c1{f1.x, f1.y}, c2{f2.x, f2.y}, c3{side.x, side.y};
        trim_outcome out;
        obj_trim_list(nullptr, &c1, &c2, &c3, static_cast<int16_t>(KRO_HIGHLIGHT), &out);
        seg_release_db_records(trimmed_keyed(out, keyed));
        break;
    }
    rband_clear();
    return 0;
}

// Trims one picked object after another until the user leaves, through a private list that leaves
// the user's selection alone. Esc at the side question goes back to picking.
int32_t cmd_trim_point(int16_t) {
    osl* list = KroCreateLocalOsl(static_cast<int32_t>(KRO_OBJECT_COLOR), nullptr, 0);
    if (list == nullptr) return 0;
    for (;;) {
        seg_object o;
        seg_point at{};
        const seg_answer a = seg_pick_object("Select line or arc to trim & trim point...",
                                             static_cast<int16_t>(KRO_SEL2D_LINESETS | KRO_SEL2D_ARCS), &o, &at);
        if (a == seg_answer::none) continue;
        if (a != seg_answer::point) break;
        seg_point side = at;
        seg_node_mark(at);
        const seg_answer s = seg_ask_point("Select side to trim", &side);
        seg_node_mark(at);
        if (s == seg_answer::esc) continue;
        if (s != seg_answer::point) break;
        // The list is emptied on each round, so that it holds just the latest pick and earlier
        // objects are not trimmed again.
        KroOslClear(list);
        const KRO_OSL_OBJECT item{o.id, 0, 0};
        KroOslAdd(list, &item, static_cast<int16_t>(KRO_FALSE));
        std::vector<object_id> keyed;
        if (trim_check_list(list, &keyed) != 0) break;
        // The picked point is given as both ends of the fence, which reduces the fence to that
        // point.
        const trim_outcome out = trim_osl(list, at, at, side);
        seg_release_db_records(trimmed_keyed(out, keyed));
    }
    // Each break in the loop arrives here, so the local list is freed however the command ends.
    KroOslClear(list);
    KroFreeLocalOsl(list);
    return 0;
}

// ---- Extend ---------------------------------------------------------------------------------

namespace {

double dist(seg_point a, seg_point b) { return geo_distance(a.x, a.y, b.x, b.y); }

// The crossings of the unbounded line a-b with the boundary, as the boundary's kind
// admits them, nearest to the boundary pick first where there are two.
int crossings_with_line(const seg_object& boundary, int bseg, seg_point bpick, seg_point a, seg_point b,
                        seg_point out[2]) {
    if (boundary.kind == KIND_LINESET) {
        // bseg is the boundary segment nearest the pick and matters only for a line set; negative
        // means there is none to cross.
        if (bseg < 0) return 0;
        return seg_line_cross(a, b, boundary.verts[bseg].p, boundary.verts[bseg + 1].p, &out[0]) == 0 ? 1 : 0;
    }
    int32_t xs[2], ys[2];
    int n = 0;
    if (boundary.kind == KIND_CIRCLE) {
        if (geo_intersect_line_circle(a.x, a.y, b.x, b.y, boundary.centre.x, boundary.centre.y, boundary.radius, &xs[0],
                                      &ys[0], &xs[1], &ys[1]) == 0)
            n = 2;
    } else if (boundary.kind == KIND_ARC) {
        int16_t count = 0;
        if (geo_intersect_line_arc(boundary.centre.x, boundary.centre.y, boundary.start.x, boundary.start.y,
                                   boundary.end.x, boundary.end.y, boundary.radius, a.x, a.y, b.x, b.y, xs, ys,
                                   &count) == 0)
            n = count;
    }
    for (int i = 0; i < n; ++i) out[i] = {xs[i], ys[i]};
    // The line set branch of extend_to_boundary uses only out[0], so this order decides the
    // result: with crossings 5 and 2 units from the boundary pick, the second is moved to the
    // front.
    if (n == 2 && dist(out[1], bpick) < dist(out[0], bpick)) std::swap(out[0], out[1]);
    return n;
}

}  // namespace

// Returns 0 with the replacement's id, or kGeoFail with new_id at 0 and the original kept. bpick
// chooses between crossings only when a line set is extended; for an arc the nearness to its
// moving end decides.
int16_t extend_to_boundary(const seg_object& boundary, int bseg, seg_point bpick, const seg_object& o,
                           seg_point opick, object_id* new_id) {
    *new_id = 0;
    if (o.kind == KIND_LINESET) {
        const int k = seg_nearest_segment(o.verts, opick);
        if (k < 0) return kGeoFail;
        const seg_point p = o.verts[k].p, q = o.verts[k + 1].p;
        // The end nearer the pick moves, and on a tie the first one. The line is taken as
        // unbounded, so the same step extends or shortens: for 0,0-10,0 picked at 8,0 the right
        // end goes to 15,0 or back to 6,0, wherever the crossing is.
        const size_t moving = dist(q, opick) < dist(p, opick) ? k + 1 : k;
        seg_point x[2];
        if (crossings_with_line(boundary, bseg, bpick, p, q, x) == 0) return kGeoFail;
        // The whole vertex list is copied and one vertex changed, so a neighbouring segment that
        // shares this vertex moves with it.
        std::vector<trim_vertex> v = o.verts;
        v[moving].p = x[0];
        undo_begin_group();
        KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
        const object_id made = seg_make_lineset(o.pen, v);
        // The original is flagged only once its replacement exists. If none could be made, it is
        // redrawn in its own colour after the erase and the call fails.
        if (made != 0) obj_set_flag(o.id, OBJ_DELETED, 1);
        undo_end_group();
        if (made == 0) {
            KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            return kGeoFail;
        }
        *new_id = made;
        return 0;
    }
    if (o.kind != KIND_ARC) return kGeoFail;
    int32_t xs[2], ys[2];
    int n = 0;
    if (boundary.kind == KIND_LINESET) {
        if (bseg < 0) return kGeoFail;
        const seg_point a = boundary.verts[bseg].p, b = boundary.verts[bseg + 1].p;
        // The arc is crossed as its full circle, because the end may have to travel beyond the
        // present sweep to reach the boundary.
        if (geo_intersect_line_circle(a.x, a.y, b.x, b.y, o.centre.x, o.centre.y, o.radius, &xs[0], &ys[0], &xs[1],
                                      &ys[1]) == 0)
            n = 2;
    } else {
        // Success is 1 here, while the line and circle routine above reports it as 0.
        if (geo_intersect_circles(boundary.centre.x, boundary.centre.y, boundary.radius, o.centre.x, o.centre.y,
                                  o.radius, xs, ys) == 1)
            n = 2;
        if (n == 2 && boundary.kind == KIND_ARC) {
            auto on_boundary = [&](int i) {
                return geo::arc_sweep_contains(boundary.centre.x, boundary.centre.y, boundary.start.x, boundary.start.y,
                                               boundary.end.x, boundary.end.y, xs[i], ys[i]);
            };
            // When just one crossing lies on the boundary arc, it is copied over the other, so the
            // choice by distance below cannot pick the point off the arc.
            if (!on_boundary(0) && on_boundary(1)) xs[0] = xs[1], ys[0] = ys[1];
            if (!on_boundary(1) && on_boundary(0)) xs[1] = xs[0], ys[1] = ys[0];
        }
    }
    if (n == 0) return kGeoFail;
    const bool end_moves = dist(o.end, opick) < dist(o.start, opick);
    const seg_point moving = end_moves ? o.end : o.start;
    const seg_point x0{xs[0], ys[0]}, x1{xs[1], ys[1]};
    // The crossing nearer the moving end is taken, which keeps the change to the arc as small as
    // possible; on a tie it is the first.
    const seg_point to = dist(x1, moving) < dist(x0, moving) ? x1 : x0;
    undo_begin_group();
    KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
    // The fixed end keeps its place as start or end, so the new arc runs the same way round as the
    // old one.
    const object_id made = seg_make_arc(o.pen, o.centre, o.radius, end_moves ? o.start : to, end_moves ? to : o.end);
    if (made != 0) obj_set_flag(o.id, OBJ_DELETED, 1);
    undo_end_group();
    if (made == 0) {
        KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kGeoFail;
    }
    *new_id = made;
    return 0;
}

// The outer loop picks a boundary, the inner one extends any number of objects to it. Esc in the
// inner loop returns to picking a boundary; another answer that is neither a point nor an empty
// pick ends the command.
int32_t cmd_extend_trim(int16_t) {
    for (;;) {
        seg_object boundary;
        seg_point bpick{};
        const seg_answer b = seg_pick_object("Select intersecting object...", kTrimMask, &boundary, &bpick);
        if (b == seg_answer::none) continue;
        if (b != seg_answer::point) break;
        // Stays at -1 for circles and arcs, where no segment is needed.
        int bseg = -1;
        if (boundary.kind == KIND_LINESET) {
            bseg = seg_nearest_segment(boundary.verts, bpick);
            if (bseg < 0) break;
        }
        KroEditDraw(boundary.id, static_cast<int16_t>(KRO_HIGHLIGHT));
        bool new_boundary = false;
        for (;;) {
            seg_object o;
            seg_point opick{};
            const seg_answer a = seg_pick_object("Select line segment or arc to extend or trim",
                                                 static_cast<int16_t>(KRO_SEL2D_LINESETS | KRO_SEL2D_ARCS), &o, &opick);
            if (a == seg_answer::none) continue;
            if (a == seg_answer::esc) new_boundary = true;
            if (a != seg_answer::point) break;
            if (o.kind != KIND_LINESET && o.kind != KIND_ARC) break;
            object_id made = 0;
            if (extend_to_boundary(boundary, bseg, bpick, o, opick, &made) != 0) seg_error("No intersection found.");
            // Highlighted again after each attempt, since erasing or redrawing the object may have
            // drawn over the boundary.
            KroEditDraw(boundary.id, static_cast<int16_t>(KRO_HIGHLIGHT));
        }
        // The boundary gets its own colour back before a new one is picked and also when the
        // command ends.
        KroEditDraw(boundary.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (!new_boundary) break;
    }
    return 0;
}
