// Fillet (1055) and chamfer (1056).
//
// The database question is asked before the edit, but the records of the line sets are
// released only once the edit has succeeded: a failed fillet or chamfer changes nothing,
// attributes included.
#include "api/api_record.h"
#include "core/recording.h"
#include "edit/edit_interface.h"
#include "edit/corner_commands.h"

#include <cmath>
#include <cstdio>

#include "api/api_edit.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "api/api_settings.h"
#include "attributes/key_deletes.h"
#include "draw/segment_pick.h"
#include "edit/trim_commands.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "store/store.h"
#include "store/undo.h"
#include "win32.h"

// Joins two picked objects with a tangent arc or a straight cut, replacing them with trimmed or
// lengthened copies. corner_command runs the loop: it picks both objects, asks the database
// question and passes them to corner_lines or fillet_by_kinds, which chooses a routine by object
// kind. The routines work out the new end points first, then open an undo group, make the new
// pieces and flag the old objects deleted. Their return codes tell the loop whether to pick again,
// keep the first object or end. made_pieces is shared by the routines and must be empty when an
// edit starts.
chamfer_settings_rec chamfer_settings;

namespace {

// Tests the bounding box only. For a point already known to lie on the line through a and b, that
// is the same as lying on the segment.
bool in_box(seg_point p, seg_point a, seg_point b) { return geo_point_in_box(p.x, p.y, a.x, a.y, b.x, b.y) != 0; }
int32_t rdist(seg_point a, seg_point b) {
    int32_t d = 0;
    geo_distance_int(a.x, a.y, b.x, b.y, &d);
    return d;
}

// Segment k runs from vertex k to k + 1, so the line set falls into vertices 0 to k and k + 1 to
// the end. Without segment 1, A B C D gives A B and C D; without segment 0 it gives only B C D,
// because a part of one vertex is dropped.
std::vector<std::vector<trim_vertex>> delete_segment(const std::vector<trim_vertex>& v, int k) {
    std::vector<std::vector<trim_vertex>> parts(2);
    for (int i = 0; i <= k; ++i) parts[0].push_back(v[i]);
    for (size_t i = static_cast<size_t>(k) + 1; i < v.size(); ++i) parts[1].push_back(v[i]);
    // The first vertex of a part has no stroke leading to it, so whatever pen value it had inside
    // the old line set is replaced by the draw pen.
    if (!parts[1].empty()) parts[1][0].pen = kPenDraw;
    std::vector<std::vector<trim_vertex>> out;
    for (auto& p : parts)
        if (p.size() >= 2) out.push_back(std::move(p));
    return out;
}

// One segment's end replaced: the cut, or the deletion of the segment when the new
// point is its kept end.
std::vector<std::vector<trim_vertex>> cut_or_delete(const std::vector<trim_vertex>& v, int k, int near, seg_point t,
                                                    int* shift) {
    // near is the index of the end that moves, so the other end of segment k is the one that
    // stays.
    const int kept = near == k ? k + 1 : k;
    *shift = 0;
    // Cutting here would leave a segment of no length, from the kept end to itself, so the whole
    // segment goes instead.
    if (v[kept].p == t) {
        if (near == k) *shift = k + 1;  // what follows the deleted segment starts the second part
        return delete_segment(v, k);
    }
    return lineset_cut_at_segment(v, k, near == k + 1, t);
}

// The pieces made so far, so that a failure takes them away again and never leaves them
// beside the line set they were to replace.
std::vector<object_id> made_pieces;

// Stops at the first piece that cannot be made. The pieces made before it stay listed in
// made_pieces, so the caller must call take_back_pieces after a false result.
bool make_all(const seg_pen& pen, const std::vector<std::vector<trim_vertex>>& parts) {
    for (const auto& p : parts) {
        const object_id id = seg_make_lineset(pen, p);
        if (id == 0) return false;
        made_pieces.push_back(id);
    }
    return true;
}

// Clears the list as well, so a second call cannot delete the same ids again.
void take_back_pieces() {
    for (const object_id id : made_pieces) seg_delete(id);
    made_pieces.clear();
}

}  // namespace

// For A B C D with k = 1, keep gives A B t and C D, while without keep the result is A B and t C
// D. The result can be empty: a single segment whose t falls on the end that stays leaves no part
// with two vertices.
std::vector<std::vector<trim_vertex>> lineset_cut_at_segment(const std::vector<trim_vertex>& v, int k, bool keep,
                                                             seg_point t) {
    std::vector<std::vector<trim_vertex>> out;
    std::vector<trim_vertex> first, second;
    // With k = 0 and vertex 0 being the moving end, nothing lies before the cut, so the first part
    // stays empty.
    if (k > 0 || keep) {
        for (int i = 0; i <= k; ++i) first.push_back(v[i]);
        // t is left out when it equals the vertex before it, which would otherwise add a segment
        // of no length.
        if (keep && !(t == v[k].p)) first.push_back({t, kPenDraw});
    }
    if (!keep) {
        if (!(t == v[k + 1].p)) second.push_back({t, kPenDraw});
        second.push_back(v[k + 1]);
    } else {
        second.push_back(v[k + 1]);
    }
    for (size_t i = static_cast<size_t>(k) + 2; i < v.size(); ++i) second.push_back(v[i]);
    if (!second.empty()) second[0].pen = kPenDraw;
    if (first.size() >= 2) out.push_back(std::move(first));
    if (second.size() >= 2) out.push_back(std::move(second));
    return out;
}

// Works in three stages: decide which end of each segment moves, compute the new ends ta and tb,
// then rebuild the line sets. All the refusals before the undo group leave the drawing untouched,
// so a new check belongs above that point.
int16_t corner_lines(const seg_object& a_in, int ka_in, const seg_object& b_in, int kb_in, const corner_params& params,
                     const corner_ask& ask) {
    const bool same = a_in.id == b_in.id;
    const seg_object& a = a_in;
    const seg_object& b = b_in;
    int ka = ka_in, kb = kb_in;
    // Within one line set the segments are put in ascending order, so the tests below need to look
    // only for kb == ka + 1 or for first and last.
    if (same && ka > kb) std::swap(ka, kb);
    // The number of the last segment, two less than the vertex count: four vertices have segments
    // 0 to 2. A line set with fewer than two vertices gives a negative number, and the range test
    // then refuses it.
    const int last = static_cast<int>(a.verts.size()) - 2;
    if (a.kind != KIND_LINESET || b.kind != KIND_LINESET || ka < 0 || kb < 0 || ka > last ||
        kb > static_cast<int>(b.verts.size()) - 2)
        return kGeoFail;
    // In one line set, only segments that share a vertex, or the first and last segments, can form
    // a corner. With just two segments both conditions hold, and the neighbour case is tested
    // first.
    const bool neighbours = same && kb == ka + 1;
    const bool ends = same && ka == 0 && kb == last && last > 0;
    if (same && !neighbours && !ends) return kGeoFail;
    // Between two line sets, only end segments qualify, since moving an inner vertex would tear
    // the line set apart.
    if (!same && !((ka == 0 || ka == last) && (kb == 0 || kb == static_cast<int>(b.verts.size()) - 2)))
        return kGeoFail;

    const seg_point p1 = a.verts[ka].p, p2 = a.verts[ka + 1].p, q1 = b.verts[kb].p, q2 = b.verts[kb + 1].p;
    seg_point x{};
    // The corner x is where the two lines meet when extended, so it may lie outside both segments.
    if (seg_line_cross(p1, p2, q1, q2, &x) != 0) return kGeoFail;
    int na, nb;  // the vertex indices of the near ends (which move)
    if (neighbours) {
        // Both indices name the shared vertex. It is replaced by two separate points, ta on the
        // first segment and tb on the second.
        na = ka + 1;
        nb = kb;
    } else if (ends) {
        // The free ends, the first and last vertices, must be no farther apart than the inner ends
        // of the same two segments. Otherwise the line set does not close towards this corner and
        // the edit is refused.
        if (rdist(b.verts[kb + 1].p, a.verts[0].p) > rdist(b.verts[kb].p, a.verts[1].p)) return kGeoFail;
        na = ka;
        nb = kb + 1;
    } else {
        // A crossing strictly inside a segment leaves two halves to choose from. One that falls on
        // an end point leaves no choice, so it does not count as inside.
        const bool in_a = in_box(x, p1, p2) && !(x == p1) && !(x == p2);
        const bool in_b = in_box(x, q1, q2) && !(x == q1) && !(x == q2);
        // By default the end nearer the crossing moves and the far one is kept. On equal distances
        // the first vertex of the segment moves.
        na = rdist(p2, x) < rdist(p1, x) ? ka + 1 : ka;
        nb = rdist(q2, x) < rdist(q1, x) ? kb + 1 : kb;
        if (in_a || in_b) {
            seg_point quad{};
            const int16_t r = ask("Select quadrant", &quad);
            // The answer code goes back unchanged, and nothing has been drawn or stored yet, so
            // Esc and undo need no clean-up.
            if (r != 0) return r;
            const int qs_b = point_side_of_line(q1, q2, quad), qs_a = point_side_of_line(p1, p2, quad);
            // The half on the same side of the other line as the chosen quadrant is kept. If P1 is
            // on that side, P2 is the end that moves, and the other way round.
            if (in_a) na = point_side_of_line(q1, q2, p1) == qs_b ? ka + 1 : ka;
            if (in_b) nb = point_side_of_line(p1, p2, q1) == qs_a ? kb + 1 : kb;
        }
    }
    // fa and fb are the opposite ends of the two segments. They stay where they are and give the
    // direction in which the corner is measured.
    const int fa = na == ka ? ka + 1 : ka, fb = nb == kb ? kb + 1 : kb;
    seg_point ta = a.verts[na].p, tb = b.verts[nb].p;
    const seg_point keep_a = a.verts[fa].p, keep_b = b.verts[fb].p;
    int32_t cx = 0, cy = 0, sx = 0, sy = 0, ex = 0, ey = 0;
    if (params.chamfer) {
        // Both routines measure from the crossing towards the kept ends and write the bevel's ends
        // to ta and tb. In mode 1 the second distance is not used.
        const int16_t r = params.mode == 1 ? chamfer_angle_points(x, keep_a, keep_b, params.first, params.angle, &ta, &tb)
                                         : chamfer_distance_points(x, keep_a, keep_b, params.first, params.second, &ta, &tb);
        if (r != 0) return kGeoFail;
    } else {
        if (ta == keep_a || tb == keep_b) return kGeoFail;
        // ta and tb go in as the near ends and come back as the tangent points. The centre and the
        // ends of the arc are kept for seg_make_arc further down.
        if (geo_fillet_arc(&ta.x, &ta.y, keep_a.x, keep_a.y, &tb.x, &tb.y, keep_b.x, keep_b.y, x.x, x.y, params.radius,
                           &cx, &cy, &sx, &sy, &ex, &ey) != 0)
            return kGeoFail;
        // A tangent point beyond the kept end means the radius does not fit.
        if (params.radius > 0 && (!in_box(ta, x, keep_a) || !in_box(tb, x, keep_b))) return kGeoFail;
    }

    // Erase, rebuild and make the new piece, in one undo group.
    made_pieces.clear();
    // From here to undo_end_group there is no early return, so the group is closed on success and
    // on failure alike.
    undo_begin_group();
    KroEditDraw(a.id, static_cast<int16_t>(KRO_ERASE));
    if (!same) KroEditDraw(b.id, static_cast<int16_t>(KRO_ERASE));
    bool ok = true;
    if (neighbours) {
        // The line set is split at the corner: A B C D with the corner at B becomes A ta and tb C
        // D, and the arc or bevel made afterwards fills the gap.
        std::vector<trim_vertex> first(a.verts.begin(), a.verts.begin() + ka + 1), second;
        first.push_back({ta, kPenDraw});
        second.push_back({tb, kPenDraw});
        for (size_t i = static_cast<size_t>(kb) + 1; i < a.verts.size(); ++i) second.push_back(a.verts[i]);
        std::vector<std::vector<trim_vertex>> parts;
        // A part made of two equal points would be a line of no length, so it is left out. This
        // happens when the cut reaches the kept end of an outermost segment.
        if (first.size() >= 2 && !(first.size() == 2 && first[0].p == first[1].p)) parts.push_back(first);
        if (second.size() >= 2 && !(second.size() == 2 && second[0].p == second[1].p)) parts.push_back(second);
        ok = make_all(a.pen, parts);
    } else if (same) {
        int shift = 0;
        // First and last segments of one line set: segment 0 is cut first, and the last segment is
        // then cut in what remains.
        auto parts = cut_or_delete(a.verts, ka, na, ta, &shift);
        // The last segment now lies in the last part.
        if (!parts.empty()) {
            std::vector<trim_vertex> tail = parts.back();
            parts.pop_back();
            // The vertex numbers may have changed with the first cut, so the last segment is found
            // again from the size of the tail and not from kb.
            const int kk = static_cast<int>(tail.size()) - 2;
            int shift2 = 0;
            auto more = cut_or_delete(tail, kk, nb == kb + 1 ? kk + 1 : kk, tb, &shift2);
            for (auto& m : more) parts.push_back(std::move(m));
        }
        ok = make_all(a.pen, parts);
    } else {
        int shift = 0;
        // The second line set is not attempted when the first fails, and pieces of both are
        // collected in the same list, so a failure takes all of them back.
        ok = make_all(a.pen, cut_or_delete(a.verts, ka, na, ta, &shift)) &&
             make_all(b.pen, cut_or_delete(b.verts, kb, nb, tb, &shift));
    }
    if (ok) {
        // The originals are flagged only once every replacement exists, which is why a failure
        // needs no unflagging here.
        obj_set_flag(a.id, OBJ_DELETED, 1);
        if (!same) obj_set_flag(b.id, OBJ_DELETED, 1);
        seg_pen pen = a.pen;
        pen.colour = cur_settings->current_color;
        if (params.chamfer) {
            // With ta and tb at the same point there is nothing to bevel, and no line is made.
            if (!(ta == tb)) seg_make_lineset(seg_current_pen(), {{ta, kPenDraw}, {tb, kPenDraw}});
        } else if (params.radius > 0) {
            // A radius of 0 makes no arc; the segments simply end at the points computed above.
            seg_make_arc(pen, {cx, cy}, params.radius, {sx, sy}, {ex, ey});
        }
    }
    // Done before the group is closed, so the making and the deleting of the pieces stay within
    // one undo step.
    if (!ok) take_back_pieces();
    undo_end_group();
    made_pieces.clear();
    if (!ok) {
        // The originals were erased from the screen before the rebuild, so after a failure they
        // have to be drawn again.
        KroEditDraw(a.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (!same) KroEditDraw(b.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kGeoFail;
    }
    return 0;
}

// ---- Fillets with circles and arcs ------------------------------------------------------

namespace {

seg_point on_circle(seg_point c, int32_t r, double angle) {
    return {geo_round(c.x + r * cos_deg(angle)), geo_round(c.y + r * sin_deg(angle))};
}

// One turn is enough for the difference of two angles between 0 and 360: 350 - 10 = 340 becomes
// -20, and 10 - 350 = -340 becomes 20.
double fold180(double d) {
    if (d < -180.0) d += 360.0;
    if (d > 180.0) d -= 360.0;
    return d;
}

// An arc replaced by the one over new ends (its pen kept); a circle is left alone.
bool replace_arc(const seg_object& o, seg_point s, seg_point e) {
    // A circle counts as success, so the callers can chain the calls with && whatever the kinds
    // are.
    if (o.kind != KIND_ARC || o.radius <= 0) return true;
    KroEditDraw(o.id, static_cast<int16_t>(KRO_ERASE));
    // The new arc is made before the old one is flagged, so a failure leaves the old one
    // undeleted. When both new ends coincide nothing remains of the arc, and it is deleted without
    // a replacement.
    if (!(s == e) && seg_make_arc(o.pen, o.centre, o.radius, s, e) == 0) return false;
    obj_set_flag(o.id, OBJ_DELETED, 1);
    return true;
}

// A circle touching both others from outside has its centre at each radius plus the fillet radius.
// For radii 10 and 20 and a fillet of 5, the centres are where circles of 15 and 25 cross. There
// are two such points, and the picked side decides between them.
int16_t fillet_circles(const seg_object& a, const seg_object& b, int32_t radius, const corner_ask& ask) {
    int32_t xs[2], ys[2];
    // Success is 1 here, unlike the line and circle routine below, which reports it as 0.
    if (geo_intersect_circles(a.centre.x, a.centre.y, a.radius + radius, b.centre.x, b.centre.y, b.radius + radius, xs,
                              ys) != 1)
        return kGeoFail;
    seg_point pick{};
    const int16_t r = ask("Select side to fillet", &pick);
    if (r != 0) return r;
    const seg_point c0{xs[0], ys[0]}, c1{xs[1], ys[1]};
    const seg_point f = geo_distance(pick.x, pick.y, c0.x, c0.y) < geo_distance(pick.x, pick.y, c1.x, c1.y) ? c0 : c1;
    const double a1 = seg_angle_deg(f.x, f.y, a.centre.x, a.centre.y);
    const double a2 = seg_angle_deg(f.x, f.y, b.centre.x, b.centre.y);
    // The tangent points lie on the fillet circle in the direction of each centre.
    const seg_point t1 = on_circle(f, radius, a1), t2 = on_circle(f, radius, a2);
    const double d = fold180(a1 - a2);
    undo_begin_group();
    bool ok;
    seg_point s, e;
    // Arcs run counter-clockwise, so the ends are ordered to give the arc of less than 180
    // degrees. Counter-clockwise round the fillet centre is clockwise round a circle touched from
    // outside. A fillet ending at t1 therefore continues smoothly into the part of a that ends at
    // t1, and one starting at t2 into the part of b that starts there.
    if (d >= 0 && d < 180) {
        s = t2, e = t1;
        ok = replace_arc(a, a.start, t1) && replace_arc(b, t2, b.end);
    } else {
        s = t1, e = t2;
        ok = replace_arc(a, t1, a.end) && replace_arc(b, b.start, t2);
    }
    if (ok && radius > 0) seg_make_arc(seg_current_pen(), f, radius, s, e);
    undo_end_group();
    return ok ? 0 : kGeoFail;
}

// The fillet centre lies one radius away from the line and at the circle's radius plus the fillet
// radius from its centre. Both sides of the line are tried, giving up to four candidates, and the
// one nearest to the pick is used.
int16_t fillet_line_circle(const seg_object& line, int k, const seg_object& circ, int32_t radius, const corner_ask& ask) {
    if (k < 0 || k + 1 >= static_cast<int>(line.verts.size())) return kGeoFail;
    const seg_point p1 = line.verts[k].p, p2 = line.verts[k + 1].p;
    const double a = seg_angle_deg(p1.x, p1.y, p2.x, p2.y);
    // Tells whether the line runs within 45 degrees of the x axis. Positions along it are then
    // compared by x, otherwise by y, so the coordinate that changes most is used.
    const bool horizontal = a < 45.0 || (a >= 135.0 && a < 225.0) || a >= 315.0;
    // The shift at right angles to the line, one radius long. For a line along the x axis and
    // radius 5 it is (0, -5), and the sign in the loop gives the other side.
    const seg_point move{geo::trunc32(radius * sin_deg(a)), geo::trunc32(-radius * cos_deg(a))};
    std::vector<seg_point> cands;
    for (int sgn : {1, -1}) {
        const seg_point l1{p1.x + sgn * move.x, p1.y + sgn * move.y}, l2{p2.x + sgn * move.x, p2.y + sgn * move.y};
        int32_t ax, ay, bx, by;
        if (geo_intersect_line_circle(l1.x, l1.y, l2.x, l2.y, circ.centre.x, circ.centre.y, circ.radius + radius, &ax,
                                      &ay, &bx, &by) == 0) {
            cands.push_back({ax, ay});
            cands.push_back({bx, by});
        }
    }
    if (cands.empty()) return kGeoFail;
    seg_point pick{};
    const int16_t r = ask("Select side to fillet", &pick);
    if (r != 0) return r;
    seg_point f = cands[0];
    for (const auto& c : cands)
        if (geo_distance(pick.x, pick.y, c.x, c.y) < geo_distance(pick.x, pick.y, f.x, f.y)) f = c;
    int32_t tx, ty, nx, ny;
    // t1, the foot from the fillet centre, is where the fillet touches the line. n, the foot from
    // the circle's centre, shows on which side of t1 the circle lies.
    if (geo_perpendicular_foot(p1.x, p1.y, p2.x, p2.y, f.x, f.y, &tx, &ty) != 0 ||
        geo_perpendicular_foot(p1.x, p1.y, p2.x, p2.y, circ.centre.x, circ.centre.y, &nx, &ny) != 0)
        return kGeoFail;
    const seg_point t1{tx, ty}, n{nx, ny};
    auto pos = [&](seg_point p) { return horizontal ? static_cast<double>(p.x) : static_cast<double>(p.y); };
    auto d = [](seg_point u, seg_point v) { return geo_distance(u.x, u.y, v.x, v.y); };
    bool p2_moves;
    const double t = pos(t1), pn = pos(n), q1 = pos(p1), q2 = pos(p2);
    // A positive product means both ends lie on the same side of t1. The segment must then be
    // lengthened, so the nearer end moves.
    if ((q1 - t) * (q2 - t) > 0) {
        p2_moves = !(d(p1, t1) < d(p2, t1));        // the tangent point lies outside the segment
    } else if ((q1 - pn) * (q1 - t) > 0) {
        // The part away from the circle is kept. With P1 at 0, P2 at 100, N at 60 and T1 at 40, P2
        // moves and 0 to 40 remains.
        p2_moves = d(p1, n) > d(p1, t1);           // P1 lies beyond both N and T1
    } else {
        // N lies behind P1 or on it, or T1 falls on P1, so the end nearer N moves. With N at -10,
        // T1 at 30 and P2 at 100, P1 moves and 30 to 100 remains.
        p2_moves = !(d(p1, n) < d(p2, n));
    }
    const double b = seg_angle_deg(f.x, f.y, circ.centre.x, circ.centre.y);
    const seg_point t2 = on_circle(f, radius, b);
    const double dd = fold180(seg_angle_deg(f.x, f.y, t1.x, t1.y) - b);
    made_pieces.clear();
    undo_begin_group();
    KroEditDraw(line.id, static_cast<int16_t>(KRO_ERASE));
    bool ok = make_all(line.pen, lineset_cut_at_segment(line.verts, k, p2_moves, t1));
    if (ok) obj_set_flag(line.id, OBJ_DELETED, 1);
    seg_point s, e;
    // The same ordering as between two circles: the shorter arc is chosen, and the picked arc
    // keeps the part that runs on smoothly from t2.
    if (dd >= 0 && dd < 180) {
        s = t2, e = t1;
        if (ok) ok = replace_arc(circ, t2, circ.end);
    } else {
        s = t1, e = t2;
        if (ok) ok = replace_arc(circ, circ.start, t2);
    }
    if (ok && radius > 0) seg_make_arc(seg_current_pen(), f, radius, s, e);
    if (!ok) {
        take_back_pieces();
        // The line set may already be flagged when the arc fails, so the flag is taken off again
        // along with the new pieces.
        obj_set_flag(line.id, OBJ_DELETED, 0);
    }
    undo_end_group();
    made_pieces.clear();
    if (!ok) KroEditDraw(line.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return ok ? 0 : kGeoFail;
}

bool is_curve(const seg_object& o) { return o.kind == KIND_CIRCLE || o.kind == KIND_ARC; }

}  // namespace

// Checks the radius once for all kinds and puts a line set and a curve into the order
// fillet_line_circle expects, whichever was picked first.
int16_t fillet_by_kinds(const seg_object& a, int ka, const seg_object& b, int kb, int32_t radius, const corner_ask& ask) {
    if (radius < 0) return kGeoFail;
    if (a.kind == KIND_LINESET && b.kind == KIND_LINESET) {
        corner_params params;
        params.radius = radius;
        return corner_lines(a, ka, b, kb, params, ask);
    }
    if (is_curve(a) && is_curve(b)) return fillet_circles(a, b, radius, ask);
    if (a.kind == KIND_LINESET && is_curve(b)) return fillet_line_circle(a, ka, b, radius, ask);
    if (is_curve(a) && b.kind == KIND_LINESET) return fillet_line_circle(b, kb, a, radius, ask);
    return kGeoFail;
}

// ---- The commands -----------------------------------------------------------------------

namespace {

struct corner_pick {
    seg_object obj;
    // Stays -1 until a line set is picked, since circles and arcs have no segments.
    int seg = -1;
    seg_point at{};  // where it was picked
};

// Picks one object for a corner: 0, -98 pick again, -99 end.
int16_t pick_one(const char* prompt, int16_t mask, bool lines_only, corner_pick* out) {
    seg_point at{};
    for (;;) {
        const seg_answer a = seg_pick_object(prompt, mask, &out->obj, &at);
        // An empty answer asks again here, without going back to the caller.
        if (a == seg_answer::none) continue;
        if (a != seg_answer::point) return a == seg_answer::undo ? -98 : -99;
        break;
    }
    out->at = at;
    const seg_object& o = out->obj;
    if (o.kind == KIND_LINESET) {
        out->seg = seg_nearest_segment(o.verts, at);
        if (out->seg < 0) return -98;
    } else if (lines_only || !is_curve(o)) {
        return -98;
    }
    // In a fillet, an object on a locked layer counts as a missed pick. The layer number is
    // checked before it indexes the table.
    if (!lines_only && cur_krd != nullptr && o.pen.layer >= 0 && o.pen.layer < 256 && cur_krd->layers[o.pen.layer].locked)
        return -98;
    return 0;
}

// Undo chosen while a quadrant or side is asked: the first object stays picked.
constexpr int16_t kUndoAtQuestion = -96;

// Turns the answers into codes that pass through the geometry routines unchanged. Undo has its own
// code, so corner_command can tell it from Esc and keep the first object.
int16_t ask_point_for_corner(const char* prompt, seg_point* p) {
    const seg_answer a = seg_ask_point(prompt, p);
    if (a == seg_answer::point) return 0;
    if (a == seg_answer::undo) return kUndoAtQuestion;
    return a == seg_answer::esc ? -98 : -97;
}

// The database question for the picked line sets: false when the user declines.
bool database_question(const corner_pick& a, const corner_pick& b, std::vector<object_id>* keyed) {
    std::vector<object_id> ids;
    if (a.obj.kind == KIND_LINESET && a.obj.keyed) ids.push_back(a.obj.id);
    // When both picks are on the same line set it is listed once, so the question comes up once.
    if (b.obj.kind == KIND_LINESET && b.obj.keyed && b.obj.id != a.obj.id) ids.push_back(b.obj.id);
    for (const object_id id : ids) {
        (void)id;
        if (!yes_no_box("Lines selected will lose attribute information.  Do you wish to continue?", 1)) return false;
    }
    *keyed = ids;
    return true;
}

// Runs until Esc, another command or a full drawing ends it. A missed or undone pick, or a
// declined question, starts again at the first object; undo at the side question returns to the
// second.
int32_t corner_command(bool chamfer) {
    const char* failure = chamfer ? "Unable to create chamfer" : "Unable to create fillet";
    const int16_t mask = chamfer ? static_cast<int16_t>(KRO_SEL2D_LINESETS)
                                 : static_cast<int16_t>(KRO_SEL2D_LINESETS | KRO_SEL2D_CIRCLES | KRO_SEL2D_ARCS);
    corner_pick first;
    bool keep_first = false;
    for (;;) {
        corner_pick second;
        int16_t r = 0;
        if (!keep_first) {
            // A recording clears its list too, so that the picks' selections hold the
            // two objects first and second.
            KroOslClear(nullptr);
            if (!chamfer && macro_rec.recording) api_record_line(1037, {});
            r = pick_one(chamfer ? "Select line #1" : "Select object #1", mask, chamfer, &first);
            if (r == -98) continue;
            // The kept object is read again from the store, and if that fails the command goes
            // back to the first pick.
            if (r != 0) break;
        } else if (!seg_object_read(first.obj.id, &first.obj)) {
            keep_first = false;
            continue;
        }
        keep_first = false;
        KroEditDraw(first.obj.id, static_cast<int16_t>(KRO_HIGHLIGHT));
        r = pick_one(chamfer ? "Select line #2" : "Select object #2", mask, chamfer, &second);
        KroEditDraw(first.obj.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (r == -98) continue;
        if (r != 0) break;
        std::vector<object_id> keyed;
        if (!database_question(first, second, &keyed)) continue;
        int16_t done;
        if (chamfer) {
            corner_params params;
            params.chamfer = true;
            params.first = chamfer_settings.first;
            params.second = chamfer_settings.second;
            params.angle = chamfer_settings.angle;
            params.mode = chamfer_settings.mode;
            done = corner_lines(first.obj, first.seg, second.obj, second.seg, params, ask_point_for_corner);
        } else {
            done = fillet_by_kinds(first.obj, first.seg, second.obj, second.seg, KroGetFilletRadius(),
                                   ask_point_for_corner);
        }
        if (done == 0) {
            if (!chamfer) {
                const KRO_DD_POINT a{first.at.x, first.at.y}, b{second.at.x, second.at.y};
                // Written after the edit has succeeded, so failed attempts do not get into the
                // recording.
                record_fillet_picks(a, b, KroGetFilletRadius(), static_cast<int16_t>(KRO_OBJECT_COLOR));
            }
            seg_release_db_records(keyed);
        } else if (done == kUndoAtQuestion) {
            keep_first = true;
            continue;
        } else if (done == -98 || done == -97) {
            break;  // Esc, or another command, which then runs
        } else {
            seg_error(failure);
        }
        if (cur_krd != nullptr && cur_krd->drawing_full) break;
    }
    return 0;
}

// The chamfer dialog's working copy while it is open.
chamfer_settings_rec dialog_copy;

// One field checked as it loses the focus (not when the focus went to OK or Cancel).
void check_chamfer_field(HWND dialog, int id) {
    // When the notice arrives the focus has already moved, so this is the control the user went
    // to. Cancel must not be held up by a bad value, and OK checks all the fields itself.
    const HWND to = GetFocus();
    if (to == GetDlgItem(dialog, IDOK) || to == GetDlgItem(dialog, IDCANCEL)) return;
    const int32_t high = cur_krd != nullptr ? cur_krd->max_x : INT32_MAX;
    int32_t d = 0;
    double angle = 0;
    if (id == 402)
        dlg_get_double(dialog, id, 0.0, 180.0, 3, &angle, "Angle");
    else
        dlg_get_length(dialog, id, 10, high, &d, "Distance");
}

// Reads into locals first, so dialog_copy keeps its old distances and angle unless all three
// fields are valid.
bool read_chamfer_fields(HWND dialog) {
    int32_t d1 = 0, d2 = 0;
    double angle = 0;
    const int32_t high = cur_krd != nullptr ? cur_krd->max_x : INT32_MAX;
    if (!dlg_get_length(dialog, 400, 10, high, &d1, "Distance")) return false;
    if (!dlg_get_length(dialog, 401, 10, high, &d2, "Distance")) return false;
    if (!dlg_get_double(dialog, 402, 0.0, 180.0, 3, &angle, "Angle")) return false;
    dialog_copy.first = d1;
    dialog_copy.second = d2;
    dialog_copy.angle = angle;
    return true;
}

}  // namespace

extern "C" INT_PTR CALLBACK chamfer_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // The dialog works on a copy, so Cancel leaves the program-wide settings as they were.
            dialog_copy = chamfer_settings;
            char text[64];
            std::snprintf(text, sizeof text, "%.3lf", dialog_copy.angle);
            SetDlgItemText(dialog, 402, text);
            format_length(dialog_copy.first, text);
            SetDlgItemText(dialog, 400, text);
            format_length(dialog_copy.second, text);
            SetDlgItemText(dialog, 401, text);
            for (int id : {400, 401, 402}) SendMessage(GetDlgItem(dialog, id), EM_LIMITTEXT, 8, 0);
            CheckRadioButton(dialog, 403, 404, dialog_copy.mode == 1 ? 404 : 403);
            SendMessage(GetDlgItem(dialog, 400), EM_SETSEL, 0, -1);
            SetFocus(GetDlgItem(dialog, 400));
            center_dialog(dialog);
            // FALSE tells Windows that the focus has been set here and must not be moved to the
            // default control.
            return FALSE;
        }
        case WM_COMMAND:
            // The notification code is tested before the control number, so a field losing the
            // focus does not reach the button cases.
            if (HIWORD(wparam) == EN_KILLFOCUS) {
                const int id = LOWORD(wparam);
                if (id >= 400 && id <= 402) check_chamfer_field(dialog, id);
                return TRUE;
            }
            switch (LOWORD(wparam)) {
                case 403: dialog_copy.mode = 0; return TRUE;
                case 404: dialog_copy.mode = 1; return TRUE;
                case IDOK:
                    // An invalid field keeps the dialog open for correction.
                    if (!read_chamfer_fields(dialog)) return TRUE;
                    chamfer_settings = dialog_copy;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: break;
            }
            break;
        default: break;
    }
    return FALSE;
}

int32_t cmd_fillet(int16_t) { return corner_command(false); }

// The dialog comes up on each call, and picking starts only after OK.
int32_t cmd_chamfer(int16_t) {
    if (DialogBox(app->host_instance, "CHAMFER", app->frame_window, chamfer_dlg_proc) != IDOK) return 0;
    return corner_command(true);
}
