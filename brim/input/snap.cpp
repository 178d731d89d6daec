// Object snap in 2D. The walk passes over the store's pages whose objects all lie
// outside the pick box by their extents, so a pick looks at the few pages around it.
#include "input/snap.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/api_address.h"
#include "core/key_poll.h"
#include "display/grid_draw.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "core/status.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "geometry/xform_stack.h"
#include "store/reference.h"
#include "store/symbol_masters.h"
#include "input/constraints.h"
#include "store/vertex_layout.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"
#include "store/vertex_layout.h"


namespace {

// Moves a picked point onto a feature of a nearby 2D object, such as a vertex, midpoint or tangent
// point. obj_snap2d settles the mode, walks the selectable objects and passes each to
// snap_test_object, whose helpers give possible points to offer; the nearest one wins.
// Intersection mode instead collects outlines in g_cand and crosses them in pairs after the walk.
// Symbols and groups are entered recursively with their members placed by the transform stack.
// snap_tip_update runs the same search to name the feature under the cursor. This value is the
// mode for one pick, -1 when none is set.
int16_t g_oneshot = -1;
// The mode snap_suspend took away, to be put back later.
int16_t g_suspended_mode = 0;
// The object of the last snap; -1000 stands for none and also for an intersection, which belongs
// to no single object.
int32_t g_snapped_object = -1000;
// Newest first; 0 marks an empty entry.
int16_t g_history[20];

// Twelve candidates give at most 12 * 11 / 2 = 66 pairs to cross.
constexpr int kMaxCandidates = 12;

// An outline that passes the pick test in intersection mode. Kind 1 leaves the centre and radius
// 0, kind 2 the end points.
struct candidate {
    int kind;  // 1 segment, 2 circle, 3 arc
    int32_t x1, y1, x2, y2;  // segment ends, or arc start and end
    int32_t cx, cy, r;
};
candidate g_cand[kMaxCandidates];
int g_cand_count = 0;

// Keeps the point nearest to the pick by squared distance. For a pick at (0, 0), the point (3, 4)
// with 25 replaces one with 36; a later point that also has 25 does not, so on a tie the first
// stays.
void offer(snap_best* best, int32_t px, int32_t py, int32_t x, int32_t y, int32_t object) {
    // Widened before subtracting, since two int32_t coordinates can lie further apart than an
    // int32_t holds.
    const int64_t dx = int64_t{x} - px, dy = int64_t{y} - py;
    const int64_t d2 = dx * dx + dy * dy;
    if (best->found && d2 >= best->dist2) return;
    best->found = true;
    best->dist2 = d2;
    best->x = x;
    best->y = y;
    best->object = object;
}

bool near_pick(const object_header* r) { return box_overlaps_pick_box(r->x1, r->y1, r->x2, r->y2) != 0; }

// The point on the circle about (cx, cy) in the direction of (px, py).
bool toward(int32_t cx, int32_t cy, int32_t r, int32_t px, int32_t py, int32_t* x, int32_t* y) {
    // With centre (0, 0), radius 10 and the point (30, 40), the length is 50 and the result (6,
    // 8).
    const double dx = double(px) - cx, dy = double(py) - cy, len = std::hypot(dx, dy);
    // The centre itself gives no direction.
    if (len == 0) return false;
    *x = geo_round(cx + dx / len * r);
    *y = geo_round(cy + dy / len * r);
    return true;
}

// The foot of the perpendicular from p on the segment, when it lies within it.
bool foot_within(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py, int32_t* fx, int32_t* fy) {
    const double dx = double(x2) - x1, dy = double(y2) - y1, len2 = dx * dx + dy * dy;
    if (len2 == 0) return false;
    // t is the position along the segment, 0 at the first end and 1 at the second. On (0, 0)-(10,
    // 0) the point (4, 3) gives t = 40 / 100 = 0.4 and the foot (4, 0); the point (12, 3) gives
    // 1.2 and is refused.
    const double t = ((double(px) - x1) * dx + (double(py) - y1) * dy) / len2;
    if (t < 0 || t > 1) return false;
    *fx = geo_round(x1 + t * dx);
    *fy = geo_round(y1 + t * dy);
    return true;
}

// The foot on the infinite line through the segment.
void foot_on_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py, int32_t* fx, int32_t* fy) {
    const double dx = double(x2) - x1, dy = double(y2) - y1, len2 = dx * dx + dy * dy;
    // A segment without length has no direction, so t = 0 yields its first end.
    const double t = len2 == 0 ? 0 : ((double(px) - x1) * dx + (double(py) - y1) * dy) / len2;
    *fx = geo_round(x1 + t * dx);
    *fy = geo_round(y1 + t * dy);
}

void add_candidate(const candidate& c) {
    // Candidates beyond the twelfth are dropped.
    if (g_cand_count < kMaxCandidates) g_cand[g_cand_count++] = c;
}

bool on_arc(const arc_data& a, int32_t cx, int32_t cy, int32_t x, int32_t y) {
    return geo::arc_sweep_contains(cx, cy, a.start_x, a.start_y, a.end_x, a.end_y, x, y);
}

// Offers the points of one line set for the mode, or stores its segments as candidates. It walks
// the vertices in order with a as the segment's start and b as its end.
void test_lineset(const object_header* r, int16_t mode, int32_t px, int32_t py, snap_best* best) {
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return;
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    int16_t pen = 1;
    lineset_get_vertex(r, 1, &ax, &ay, &pen);
    // The first vertex ends no segment, so it is tested before the loop.
    if (mode == kSnapVertex && points_within_aperture(px, py, ax, ay)) offer(best, px, py, ax, ay, r->segid);
    // Vertices are numbered from 1 and v.count leaves out the first, so a count of 3 means
    // vertices 2, 3 and 4 here.
    for (int n = 2; n <= v.count + 1; ++n) {
        lineset_get_vertex(r, n, &bx, &by, &pen);
        if (mode == kSnapVertex) {
            // Only a segment drawn with pen 2 that meets the pick box counts; other pen values
            // leave a gap.
            if (points_within_aperture(px, py, bx, by)) offer(best, px, py, bx, by, r->segid);
        } else if (pen == 2 && segment_in_pick_box(ax, ay, bx, by)) {
            int32_t fx, fy;
            switch (mode) {
                case kSnapIntersection: add_candidate({1, ax, ay, bx, by, 0, 0, 0}); break;
                case kSnapMidpoint:
                    if (foot_within(ax, ay, bx, by, px, py, &fx, &fy)) {
                        // The foot's distance chooses the segment; its midpoint is the result.
                        const int64_t dx = int64_t{fx} - px, dy = int64_t{fy} - py, d2 = dx * dx + dy * dy;
                        if (!best->found || d2 < best->dist2) {
                            // Written out instead of calling offer, which would measure to the
                            // midpoint and not to the foot.
                            best->found = true;
                            best->dist2 = d2;
                            // Each end is halved before adding so that the sum cannot overflow: 10
                            // and 20 give 5 + 10 = 15.
                            best->x = static_cast<int32_t>(ax / 2 + bx / 2);
                            best->y = static_cast<int32_t>(ay / 2 + by / 2);
                            best->object = r->segid;
                        }
                    }
                    break;
                case kSnapLine:
                case kSnapObject:
                    if (foot_within(ax, ay, bx, by, px, py, &fx, &fy)) offer(best, px, py, fx, fy, r->segid);
                    break;
                case kSnapEndpoint:
                    // Both ends are offered without an aperture test, because the segment itself
                    // was picked; the nearer one wins.
                    offer(best, px, py, ax, ay, r->segid);
                    offer(best, px, py, bx, by, r->segid);
                    break;
                case kSnapPerpendicular: {
                    int32_t lx, ly;
                    // The perpendicular is dropped from the last entered point, not from the pick,
                    // and its foot may lie beyond the segment's ends.
                    input_last_point(&lx, &ly);
                    foot_on_line(ax, ay, bx, by, lx, ly, &fx, &fy);
                    offer(best, px, py, fx, fy, r->segid);
                    break;
                }
                default: break;
            }
        }
        // Done for undrawn segments too, so the next segment starts at the right vertex.
        ax = bx;
        ay = by;
    }
}

// Serves circles and arcs alike. The cursor must be on the outline, except in vertex mode, where
// the centre and an arc's ends have their own aperture test.
void test_circle_or_arc(const object_header* r, int16_t mode, int32_t px, int32_t py, snap_best* best) {
    const bool is_arc = r->type == KIND_ARC;
    const int32_t cx = r->pos_x, cy = r->pos_y;
    arc_data a{};
    int32_t radius;
    if (is_arc) {
        a = arc_data_read(obj_data(r));
        radius = a.radius;
    } else {
        radius = circle_data_read(obj_data(r)).radius;
    }
    if (mode == kSnapVertex) {
        if (is_arc) {
            if (points_within_aperture(px, py, a.start_x, a.start_y)) offer(best, px, py, a.start_x, a.start_y, r->segid);
            if (points_within_aperture(px, py, a.end_x, a.end_y)) offer(best, px, py, a.end_x, a.end_y, r->segid);
        }
        if (points_within_aperture(px, py, cx, cy)) offer(best, px, py, cx, cy, r->segid);
        return;
    }
    // The cheap box test comes before the exact outline test.
    if (!near_pick(r)) return;
    const bool passes = is_arc ? point_on_arc_pick(px, py, cx, cy, a.start_x, a.start_y, a.end_x, a.end_y, radius) != 0
                               : point_near_circle(px, py, cx, cy, radius) != 0;
    if (!passes) return;
    int32_t x, y;
    switch (mode) {
        case kSnapIntersection:
            // For a circle, a is still all zero, so the end point fields are 0.
            add_candidate({is_arc ? 3 : 2, a.start_x, a.start_y, a.end_x, a.end_y, cx, cy, radius});
            break;
        case kSnapCentre: offer(best, px, py, cx, cy, r->segid); break;
        case kSnapPie: {
            int16_t n = app->snap_pie_angle;
            // A missing division count becomes 4 and is stored back in the application record.
            // With 4 the step is 90 and the points lie at 0, 90, 180 and 270 degrees.
            if (n <= 0) app->snap_pie_angle = n = 4;
            const int step = 360 / n;
            for (int k = 0; k * step < 360; ++k) {
                x = geo_round(cx + radius * cos_deg(k * step));
                y = geo_round(cy + radius * sin_deg(k * step));
                // An arc offers just the division points that lie on its sweep.
                if (!is_arc || on_arc(a, cx, cy, x, y)) offer(best, px, py, x, y, r->segid);
            }
            break;
        }
        case kSnapArc:
        case kSnapCircle:
        case kSnapObject:
            // Arc mode passes over circles and circle mode passes over arcs, while object mode
            // takes both.
            if ((mode == kSnapArc && !is_arc) || (mode == kSnapCircle && is_arc)) break;
            if (toward(cx, cy, radius, px, py, &x, &y)) offer(best, px, py, x, y, r->segid);
            break;
        case kSnapEndpoint:
            if (is_arc) {
                offer(best, px, py, a.start_x, a.start_y, r->segid);
                offer(best, px, py, a.end_x, a.end_y, r->segid);
            }
            break;
        case kSnapTangent: {
            int32_t lx, ly, t1x, t1y, t2x, t2y;
            // Tangents run from the last entered point; the pick only chooses between the two
            // touching points.
            input_last_point(&lx, &ly);
            // A nonzero result means there are no tangent points to offer.
            if (geo_circle_tangent_points(cx, cy, radius, lx, ly, &t1x, &t1y, &t2x, &t2y) != 0) break;
            if (!is_arc || on_arc(a, cx, cy, t1x, t1y)) offer(best, px, py, t1x, t1y, r->segid);
            if (!is_arc || on_arc(a, cx, cy, t2x, t2y)) offer(best, px, py, t2x, t2y, r->segid);
            break;
        }
        case kSnapPerpendicular: {
            int32_t lx, ly;
            // Here the last entered point gives the direction from the centre.
            input_last_point(&lx, &ly);
            if (toward(cx, cy, radius, lx, ly, &x, &y)) offer(best, px, py, x, y, r->segid);
            break;
        }
        default: break;
    }
}

// Intersections of every pair of candidates; -98 when Esc stops the search.
int16_t intersect_candidates(int32_t px, int32_t py, snap_best* best) {
    for (int i = 0; i < g_cand_count; ++i)
        for (int j = i + 1; j < g_cand_count; ++j) {
            if (KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) return -98;
            const candidate* a = &g_cand[i];
            const candidate* b = &g_cand[j];
            // Ordering the pair by kind leaves six combinations instead of nine: a segment and a
            // circle always arrive with the segment as a.
            if (a->kind > b->kind) std::swap(a, b);
            int32_t xs[2], ys[2];
            int16_t count = 0;
            if (a->kind == 1 && b->kind == 1) {
                // A shared end counts directly.
                const int32_t ends[4][2] = {{a->x1, a->y1}, {a->x2, a->y2}, {b->x1, b->y1}, {b->x2, b->y2}};
                bool shared = false;
                // Rows 0 and 1 are the ends of a, rows 2 and 3 those of b. Segments (0, 0)-(5, 5)
                // and (5, 5)-(9, 0) match at p = 1, q = 2 and offer (5, 5) without any line
                // arithmetic.
                for (int p = 0; p < 2 && !shared; ++p)
                    for (int q = 2; q < 4 && !shared; ++q)
                        if (ends[p][0] == ends[q][0] && ends[p][1] == ends[q][1]) {
                            offer(best, px, py, ends[p][0], ends[p][1], -1000);
                            shared = true;
                        }
                if (shared) continue;
                int32_t x, y;
                int16_t within = 0;
                // Requiring within leaves out a crossing that lies only on the extended lines.
                if (geo_intersect_lines(a->x1, a->y1, a->x2, a->y2, b->x1, b->y1, b->x2, b->y2, &x, &y, &within) == 0 &&
                    within)
                    offer(best, px, py, x, y, -1000);
                continue;
            }
            if (a->kind == 1 && b->kind == 2) {
                int32_t ax, ay, bx, by;
                if (geo_intersect_line_circle(a->x1, a->y1, a->x2, a->y2, b->cx, b->cy, b->r, &ax, &ay, &bx, &by) != 0)
                    continue;
                // foot_within serves as a range test: a crossing beyond the segment's ends is
                // dropped. The foot it computes is not used.
                for (const auto& p : {std::pair{ax, ay}, std::pair{bx, by}}) {
                    int32_t fx, fy;
                    if (foot_within(a->x1, a->y1, a->x2, a->y2, p.first, p.second, &fx, &fy))
                        offer(best, px, py, p.first, p.second, -1000);
                }
                continue;
            }
            if (a->kind == 2 && b->kind == 2) {
                // xs and ys are used only when this call returns 1; otherwise count stays 0 and
                // nothing is offered.
                if (geo_intersect_circles(a->cx, a->cy, a->r, b->cx, b->cy, b->r, xs, ys) == 1) count = 2;
            } else if (a->kind == 1 && b->kind == 3) {
                geo_intersect_line_arc(b->cx, b->cy, b->x1, b->y1, b->x2, b->y2, b->r, a->x1, a->y1, a->x2, a->y2, xs,
                                       ys, &count);
            } else if (a->kind == 2 && b->kind == 3) {
                geo_intersect_circle_arc(a->cx, a->cy, a->r, b->cx, b->cy, b->x1, b->y1, b->x2, b->y2, b->r, xs, ys,
                                         &count);
            } else if (a->kind == 3 && b->kind == 3) {
                geo_intersect_arcs(a->cx, a->cy, a->x1, a->y1, a->x2, a->y2, a->r, b->cx, b->cy, b->x1, b->y1, b->x2,
                                   b->y2, b->r, xs, ys, &count);
            }
            // xs and ys have room for two points, so a larger count is cut off.
            for (int k = 0; k < count && k < 2; ++k) offer(best, px, py, xs[k], ys[k], -1000);
        }
    return 0;
}

// ---- Snapping into the members of symbols and groups --------------------------------------
constexpr int kInstanceBytes = 52;   // scales and rotations (doubles), then the master id
// Bounds the recursion, also for a master that contains itself through its members.
constexpr int kMaxInstanceDepth = 16;
// 0 while an object of the drawing itself is tested, higher inside a master. test_instance raises
// and lowers it together with the transform stack.
int g_instance_depth = 0;
int32_t g_top_instance = -1000;       // the top-level instance whose members are tested

// Copied bytewise, since the object's data need not be aligned for a double.
double read_double(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Replaces a point in master coordinates by its place in the drawing.
void place(int32_t* x, int32_t* y) { xf2_transform_point(*x, *y, x, y); }

void test_instance(const object_header* r, int16_t mode, int32_t px, int32_t py, snap_best* best);

// A member of a master, its points placed by the whole transform stack, tested as a
// drawing object would be (members are not tested for nearness).
void test_member(const object_header* m, int16_t mode, int32_t px, int32_t py, snap_best* best) {
    const xform2d_entry* top = xf2_stack_top();
    // Needed for radii alone, as points go through place. The absolute value keeps a mirrored
    // instance from giving a negative radius.
    const double scale = top != nullptr ? std::fabs(top->scale_x) : 1.0;
    // The stored master must not change, so the member is placed in a copy of its bytecn bytes,
    // which is then tested like an ordinary object.
    std::vector<uint8_t> copy(reinterpret_cast<const uint8_t*>(m), reinterpret_cast<const uint8_t*>(m) + m->bytecn);
    auto* c = reinterpret_cast<object_header*>(copy.data());
    // Points found in the copy are reported under the top-level instance, not under the member.
    c->segid = g_top_instance;
    switch (m->type) {
        case KIND_SYMBOL:
        case KIND_GROUP:
            // The original goes in, not the copy, because test_instance places the insertion point
            // itself.
            test_instance(m, mode, px, py, best);
            return;
        case KIND_LINESET: {
            vertex_layout v;
            // Taken from the copy, so the entries written below are the copy's, while the vertices
            // are read from the unchanged m.
            if (!lineset_layout_of(c, &v)) return;
            int32_t fx = 0, fy = 0;
            int16_t pen;
            lineset_get_vertex(m, 1, &fx, &fy, &pen);
            place(&fx, &fy);
            uint8_t* entries = const_cast<uint8_t*>(v.entries);
            // Entries of 14 bytes hold their coordinates 2 bytes in.
            const int skip = v.stride == 14 ? 2 : 0;
            for (int n = 2; n <= v.count + 1; ++n) {
                int32_t x, y;
                lineset_get_vertex(m, n, &x, &y, &pen);
                place(&x, &y);
                uint8_t* e = entries + (n - 2) * v.stride + skip;
                // Entries are offsets from the first vertex. If that is placed at (100, 50) and
                // this one at (130, 90), then 30 and 40 are stored.
                put_le32(e, geo::clamp32(int64_t{x} - fx));
                put_le32(e + 4, geo::clamp32(int64_t{y} - fy));
            }
            c->pos_x = fx;
            c->pos_y = fy;
            test_lineset(c, mode, px, py, best);
            return;
        }
        case KIND_CIRCLE:
        case KIND_ARC: {
            place(&c->pos_x, &c->pos_y);
            uint8_t* d = obj_data(c);
            if (m->type == KIND_ARC) {
                arc_data a = arc_data_read(d);
                // A radius of 50 under a scale of -2 becomes 100.
                a.radius = geo::trunc32(a.radius * scale);
                place(&a.start_x, &a.start_y);
                place(&a.end_x, &a.end_y);
                arc_data_write(a, d);
            } else {
                circle_data cd = circle_data_read(d);
                cd.radius = geo::trunc32(cd.radius * scale);
                circle_data_write(cd, d);
            }
            const int32_t radius = m->type == KIND_ARC ? arc_data_read(d).radius : circle_data_read(d).radius;
            // The copied extents still describe the unplaced member, and test_circle_or_arc checks
            // them against the pick box. An arc gets the box of its full circle, which may be too
            // large; the outline test then decides.
            c->x1 = geo::clamp32(int64_t{c->pos_x} - radius);
            c->y1 = geo::clamp32(int64_t{c->pos_y} - radius);
            c->x2 = geo::clamp32(int64_t{c->pos_x} + radius);
            c->y2 = geo::clamp32(int64_t{c->pos_y} + radius);
            test_circle_or_arc(c, mode, px, py, best);
            return;
        }
        case KIND_TEXT:
        case KIND_NODE:
        case KIND_AUX: {
            int32_t x = m->pos_x, y = m->pos_y;
            place(&x, &y);
            const bool vertex_like = mode == kSnapVertex || (mode == kSnapNode && m->type == KIND_NODE);
            // In text mode each text member is offered whatever its distance, and offer picks the
            // nearest.
            if ((vertex_like && points_within_aperture(px, py, x, y)) || (mode == kSnapText && m->type == KIND_TEXT))
                offer(best, px, py, x, y, g_top_instance);
            return;
        }
        default: return;
    }
}

// An instance: its insertion point in the vertex and node modes; with NestedSnap on (or in
// the node mode) its master's members, placed by the instance.
void test_instance(const object_header* r, int16_t mode, int32_t px, int32_t py, snap_best* best) {
    const bool nested_snap = cur_krd != nullptr && cur_krd->nested_snap != 0;
    // Without nested snap, an instance matters only in the vertex and node modes.
    if (!nested_snap && mode != kSnapVertex && mode != kSnapNode) return;
    const bool top = g_instance_depth == 0;
    // Checked at the top level only: a nested instance's extents are in its master's coordinates
    // and cannot be compared with the pick box.
    if (top && !near_pick(r)) return;
    int32_t ix = r->pos_x, iy = r->pos_y;
    // A top-level insertion point is already in drawing coordinates; a nested one must pass
    // through the transforms of the instances around it.
    if (!top) place(&ix, &iy);
    const int32_t owner = top ? r->segid : g_top_instance;
    if ((mode == kSnapVertex || mode == kSnapNode) && points_within_aperture(px, py, ix, iy))
        offer(best, px, py, ix, iy, owner);
    // Node mode enters the master even when nested snap is off.
    if ((!nested_snap && mode != kSnapNode) || g_instance_depth >= kMaxInstanceDepth) return;
    // A record too short for the placement data is left before anything is read from it.
    if (r->bytecn < kObjHeaderBytes + kInstanceBytes) return;
    const uint8_t* d = obj_data(r);
    const int32_t master_id = get_le32(d + 48);
    object_header* master = nullptr;
    if (obj_get(master_id, &master) != 0) return;
    const xform2d_placement placement{read_double(d), read_double(d + 8), read_double(d + 24), r->pos_x, r->pos_y};
    // The returns up to here leave the stack as it was. After a successful push the code must run
    // on to the pop, or later points would be placed by a stale transform.
    if (xf2_stack_push_instance(&placement) != 0) return;
    const int32_t saved_top = g_top_instance;
    // Deeper levels keep the outermost id, so a snap names the object that stands in the drawing.
    if (top) g_top_instance = r->segid;
    ++g_instance_depth;
    const int32_t* ids = nullptr;
    const int count = obj_member_list(master, &ids);
    for (int i = 0; i < count; ++i) {
        int32_t id;
        // Read by memcpy because the id list need not be aligned.
        std::memcpy(&id, ids + i, sizeof id);
        object_header* m = nullptr;
        // A member that cannot be fetched is skipped and the others are still tested.
        if (obj_get(id, &m) == 0) test_member(m, mode, px, py, best);
    }
    --g_instance_depth;
    g_top_instance = saved_top;
    xf2_stack_pop();
}

}  // namespace

// Sends one object to the test for its kind. The pick box must already be set for (px, py), since
// the nearness tests use it; best carries the nearest point from one call to the next.
void snap_test_object(const object_header* r, int16_t mode, int32_t px, int32_t py, snap_best* best) {
    switch (r->type) {
        case KIND_LINESET:
            // Vertex mode skips the box test because each vertex is checked against the aperture.
            if (mode == kSnapVertex || near_pick(r)) test_lineset(r, mode, px, py, best);
            return;
        case KIND_CIRCLE:
        case KIND_ARC:
            // The remaining modes, such as line, midpoint, text and node, find nothing on a circle
            // or arc.
            if (mode == kSnapVertex || mode == kSnapIntersection || mode == kSnapCentre || mode == kSnapPie ||
                mode == kSnapArc || mode == kSnapCircle || mode == kSnapObject || mode == kSnapEndpoint ||
                mode == kSnapTangent || mode == kSnapPerpendicular)
                test_circle_or_arc(r, mode, px, py, best);
            return;
        case KIND_TEXT:
            // Picking anywhere in the text's box snaps to its insertion point.
            if (mode == kSnapText && near_pick(r)) offer(best, px, py, r->pos_x, r->pos_y, r->segid);
            if (mode == kSnapVertex && points_within_aperture(px, py, r->pos_x, r->pos_y))
                offer(best, px, py, r->pos_x, r->pos_y, r->segid);
            return;
        case KIND_SYMBOL:
        case KIND_GROUP:
            test_instance(r, mode, px, py, best);
            return;
        case KIND_NODE:
        case KIND_AUX:
            if ((mode == kSnapVertex || mode == kSnapNode) && points_within_aperture(px, py, r->pos_x, r->pos_y))
                offer(best, px, py, r->pos_x, r->pos_y, r->segid);
            return;
        default: return;
    }
}

// Returns 0 with the snapped point, or with the raw point when no mode is on; -99 when nothing was
// found and -98 after Esc. On failure the outputs still hold the raw point.
int16_t obj_snap2d(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
    *out_x = x;
    *out_y = y;
    g_snapped_object = -1000;
    int16_t mode = cur_settings != nullptr ? cur_settings->snap_mode : 0;
    if (g_oneshot != -1) {
        mode = g_oneshot;
        // Used up by this call, whether or not a snap follows.
        g_oneshot = -1;
    }
    // -1 is the mode while snapping is suspended.
    if (mode == 0 || mode == -1) return 0;
    if (mode == kSnapGrid) {
        grid_lock_point(out_x, out_y);
        return 0;
    }
    if (cur_krd == nullptr || cur_krv == nullptr) return -99;
    // Must come before the walk: the view below copies this box, and the object tests compare
    // against it.
    set_pick_box(x, y);
    walk_filter_selectable(1);
    // Drops the candidates of the previous pick.
    g_cand_count = 0;
    snap_best best;
    walk_view view;
    view.left = cur_krv->pick_box[0];
    view.bottom = cur_krv->pick_box[1];
    view.right = cur_krv->pick_box[2];
    view.top = cur_krv->pick_box[3];
    // Vertex and node snaps test reference points that may lie outside an object's
    // extents only for instances; line sets, circles and arcs are bounded by them.
    for (int kind : {KIND_LINESET, KIND_CIRCLE, KIND_ARC}) view.bounded[kind >> 6] |= uint64_t{1} << (kind & 63);
    app->walk_restart = 1;
    const object_header* r = nullptr;
    while (obj_walk_view_next(&r, &view) == 0) {
        snap_test_object(r, mode, x, y, &best);
        // With a full table no further object can add a candidate, so the walk stops early.
        if (mode == kSnapIntersection && g_cand_count >= kMaxCandidates) break;
    }
    // The objects of reference drawings shown and selectable are targets too.
    if (cur_settings->ref_mode == 1) {
        object_header* ref = nullptr;
        // Reference objects marked as not selectable are left out, and so are their symbols and
        // groups.
        while (ref_walk_next(&ref, 1) == 0)
            if (!(ref->flags & OBJ_REF_NOSELECT) && ref->type != KIND_SYMBOL && ref->type != KIND_GROUP)
                snap_test_object(ref, mode, x, y, &best);
    }
    // The line set still being built is a target too.
    object_header* open = nullptr;
    if (obj_slot_first_open(&open) == 0 && open != nullptr && open->type == KIND_LINESET)
        snap_test_object(open, mode, x, y, &best);
    // Reset ahead of the returns below, so that none of them leaves the filter on.
    walk_filter_selectable(0);
    // In this mode the walk has only gathered outlines; the points are offered here.
    if (mode == kSnapIntersection && intersect_candidates(x, y, &best) == -98) return -98;
    if (!best.found) return -99;
    *out_x = best.x;
    *out_y = best.y;
    // Stays -1000 for an intersection.
    g_snapped_object = best.object;
    return 0;
}

bool within_trap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return points_within_aperture(x1, y1, x2, y2) != 0; }

namespace {

// The feature of one object under the cursor: its tip and mode, or nullptr when the
// object is not under the cursor.
const char* classify(const object_header* r, int32_t x, int32_t y, int16_t* mode) {
    switch (r->type) {
        case KIND_LINESET: {
            vertex_layout v;
            if (!lineset_layout_of(r, &v)) return nullptr;
            int32_t ax, ay, bx, by;
            int16_t pen;
            lineset_get_vertex(r, 1, &ax, &ay, &pen);
            // Only noted during the loop, because a later vertex under the cursor takes precedence
            // over a midpoint or line already found.
            bool on_line = false, at_middle = false;
            if (within_trap(x, y, ax, ay)) {
                *mode = kSnapVertex;
                return "StrP";
            }
            for (int n = 2; n <= v.count + 1; ++n) {
                lineset_get_vertex(r, n, &bx, &by, &pen);
                if (within_trap(x, y, bx, by)) {
                    *mode = kSnapVertex;
                    return "EndP";
                }
                // As in test_lineset, gaps between drawn segments do not count.
                if (pen == 2 && segment_in_pick_box(ax, ay, bx, by)) {
                    on_line = true;
                    if (within_trap(x, y, ax / 2 + bx / 2, ay / 2 + by / 2)) at_middle = true;
                }
                ax = bx;
                ay = by;
            }
            if (at_middle) {
                *mode = kSnapMidpoint;
                return "MidP";
            }
            if (on_line) {
                *mode = kSnapLine;
                return "Line";
            }
            return nullptr;
        }
        case KIND_CIRCLE: {
            const int32_t radius = circle_data_read(obj_data(r)).radius;
            if (within_trap(x, y, r->pos_x, r->pos_y)) {
                *mode = kSnapCentre;
                return "Cntr";
            }
            if (!point_near_circle(x, y, r->pos_x, r->pos_y, radius)) return nullptr;
            *mode = kSnapCircle;
            return "Circ";
        }
        case KIND_ARC: {
            const arc_data a = arc_data_read(obj_data(r));
            if (within_trap(x, y, r->pos_x, r->pos_y)) {
                *mode = kSnapCentre;
                return "Cntr";
            }
            *mode = kSnapVertex;
            // mode already holds the vertex mode here, for either end.
            if (within_trap(x, y, a.start_x, a.start_y)) return "StrP";
            if (within_trap(x, y, a.end_x, a.end_y)) return "EndP";
            if (!point_on_arc_pick(x, y, r->pos_x, r->pos_y, a.start_x, a.start_y, a.end_x, a.end_y, a.radius))
                return nullptr;
            *mode = kSnapArc;
            return "Arc ";
        }
        case KIND_TEXT:
            if (!near_pick(r)) return nullptr;
            *mode = kSnapText;
            return "Text";
        case KIND_SYMBOL:
        case KIND_GROUP:
        case KIND_AUX:
            if (!near_pick(r)) return nullptr;
            *mode = kSnapVertex;
            return "Orig";
        case KIND_NODE:
            if (!within_trap(x, y, r->pos_x, r->pos_y)) return nullptr;
            *mode = kSnapNode;
            return "Node";
        default: return nullptr;
    }
}

}  // namespace

// Tries an intersection, then the first object under the cursor, then any vertex in reach, and
// stops at the first success. The result is both shown as a tip and stored as the drawing's snap
// mode.
const char* snap_tip_update(int32_t x, int32_t y) {
    if (cur_settings == nullptr || cur_krv == nullptr || !app->auto_snap) return "";
    // The trial calls of obj_snap2d use up the one-shot mode and overwrite the snapped object, so
    // both are saved and put back at the end.
    const int16_t saved_oneshot = g_oneshot;
    const int32_t saved_object = g_snapped_object;
    int32_t sx, sy;
    const char* tip = "";
    int16_t mode = kSnapAuto;
    // An intersection at the cursor first.
    g_oneshot = kSnapIntersection;
    // The snapped coordinates are ignored; only success matters.
    if (obj_snap2d(x, y, &sx, &sy) == 0) {
        mode = kSnapIntersection;
        tip = "Intr";
    } else {
        // The first object under the cursor.
        set_pick_box(x, y);
        walk_filter_selectable(1);
        app->walk_restart = 1;
        const object_header* r = nullptr;
        while (obj_walk_view_next(&r, nullptr) == 0) {
            int16_t m = kSnapAuto;
            // Nodes skip the box test, as classify checks them against the aperture itself.
            if (!near_pick(r) && r->type != KIND_NODE) continue;
            // A near object that offers no feature does not end the search.
            if (const char* t = classify(r, x, y, &m)) {
                mode = m;
                tip = t;
                break;
            }
        }
        walk_filter_selectable(0);
        // Reached with the mode still automatic only when no object gave a tip.
        if (mode == kSnapAuto) {
            g_oneshot = kSnapVertex;
            if (obj_snap2d(x, y, &sx, &sy) == 0) {
                mode = kSnapVertex;
                tip = "Vrtx";
            }
        }
    }
    g_oneshot = saved_oneshot;
    g_snapped_object = saved_object;
    // The next pick then snaps to the feature named by the tip. With nothing found, the mode is
    // kSnapAuto.
    cur_settings->snap_mode = mode;
    snap_tip_set(tip);
    return tip;
}

int32_t snap_last_object() { return g_snapped_object; }

// Applies to the next obj_snap2d call alone; -1 withdraws it.
void snap_oneshot_set(int16_t mode) { g_oneshot = mode; }

// Flag 0 suspends snapping and any other flag resumes it.
void snap_suspend(int16_t flag) {
    if (cur_settings == nullptr) return;
    if (flag == 0) {
        // A second suspend in a row finds -1 and leaves the saved mode alone, so it is not lost.
        if (cur_settings->snap_mode != -1) {
            g_suspended_mode = cur_settings->snap_mode;
            cur_settings->snap_mode = -1;
        }
    } else if (cur_settings->snap_mode == -1) {
        cur_settings->snap_mode = g_suspended_mode;
    }
    status_snap();
}

void snap_history_push(int16_t mode) {
    // Repeating the newest mode adds nothing. As empty entries are 0, pushing 0 onto an empty
    // history changes nothing either.
    if (mode < 0 || mode == g_history[0]) return;
    // Moves 19 entries down by one, so the oldest of the 20 falls out. The ranges overlap, hence
    // memmove.
    std::memmove(g_history + 1, g_history, sizeof g_history - sizeof g_history[0]);
    g_history[0] = mode;
}

void snap_history_clear() { std::memset(g_history, 0, sizeof g_history); }

// An index outside 0 to 19 reads as an empty entry.
int16_t snap_history_entry(int index) { return index >= 0 && index < 20 ? g_history[index] : 0; }

// Snaps a point for the developer interface using the current mode. Both arrays must hold two
// int32_t values, x then y.
extern "C" int16_t KroObjSnap(const int32_t* pick, int32_t* result) {
    if (pick == nullptr || result == nullptr) return static_cast<int16_t>(KRO_ERROR);
    if (!api_array_fits(pick, 2, sizeof *pick) || !api_array_fits(result, 2, sizeof *result))
        return static_cast<int16_t>(KRO_ERROR);
    // The points are records a macro may hold anywhere: read and written by value.
    int32_t p[2], r[2] = {};
    std::memcpy(p, pick, sizeof p);
    // r is filled even when nothing is found, so result then receives the original point along
    // with KRO_ERROR.
    const bool snapped = obj_snap2d(p[0], p[1], &r[0], &r[1]) == 0;
    // Written after the pick has been copied, so pick and result may be the same array.
    std::memcpy(result, r, sizeof r);
    return static_cast<int16_t>(snapped ? KRO_OK : KRO_ERROR);
}
