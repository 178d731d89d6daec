// The 3D pick scan and its part tests.
#include "display/scan3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/drawers_internal.h"
#include "display/proj3d.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "geometry/data_records.h"
#include "geometry/geo3d.h"
#include "geometry/xform_stack.h"
#include "store/store.h"
#include "store/vertex_layout.h"

using namespace drawers;

namespace {

// pick3d_scan_init turns whole_volume on for a point pick under the vertex and node snaps, so that
// points and not stretches are tested. step_instance reports nothing for an instance under
// intersection and mid, and any other mode falls to its extents test.
constexpr int16_t kSnapVertex = 2;
constexpr int16_t kSnapIntersection = 3;
constexpr int16_t kSnapMid = 4;
constexpr int16_t kSnapNode = 5;
constexpr int16_t kSelectionExWindow = 2;
// Bounds the recursion of scan_nodes and view_extents, which both descend through inside_instance.
// A chain of instances that leads back to itself ends after 16 levels instead of running on.
constexpr int kMaxNesting = 16;  // instance levels visited below one object

// This flag and the next are shared by the whole file and are not kept in pick3d_scan, so one scan
// runs at a time: a second pick3d_scan_init replaces the state of the first.
bool g_active = false;     // the walk of the running scan is not exhausted
bool g_ex_window = false;  // the selection mode was Ex Window when the scan started
// place() reads this: at 0 coordinates are used as they stand, above 0 they go through the
// transform stack. It has to return to 0 after each visit, or later top-level objects would be
// transformed too.
int g_nesting = 0;         // instance levels the node and extents visits are inside

// Without a settings record the mode is 0, which matches none of the snap constants.
int16_t snap3d_mode() { return cur_settings != nullptr ? cur_settings->snap3d_mode : 0; }

bool is_instance(int kind) { return kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D || kind == KIND_AUX_3D; }

void copy3(int32_t to[3], const int32_t from[3]) { std::memcpy(to, from, 3 * sizeof(int32_t)); }

// The bounds are inclusive, so a box of no size, from an aperture of 0, still holds its own point.
bool point_in_box(const int32_t p[3], const int32_t lo[3], const int32_t hi[3]) {
    for (int i = 0; i < 3; ++i)
        if (p[i] < lo[i] || p[i] > hi[i]) return false;
    return true;
}

// The header extents per axis: x1 x2, y1 y2, z1 z2.
void header_box(const object_header* r, int32_t lo[3], int32_t hi[3]) {
    lo[0] = r->x1, lo[1] = r->y1, lo[2] = r->z1;
    hi[0] = r->x2, hi[1] = r->y2, hi[2] = r->z2;
}

// Vertex i of a line set or face: 0 the reference point, then the stored offsets.
void vertex_at(const object_header* r, const vertex_layout& v, int i, int32_t out[3]) {
    out[0] = r->pos_x, out[1] = r->pos_y, out[2] = r->pos_z;
    if (i == 0) return;
    int32_t dx, dy, dz;
    // Each offset is added to the reference point, not to the vertex before it. With the reference
    // at (100, 50, 0) and second offset (10, 0, 5), vertex 2 is (110, 50, 5).
    vertex_offsets(v, i - 1, &dx, &dy, &dz);
    out[0] += dx, out[1] += dy, out[2] += dz;
}

// Whatever is not a face is read as a line set, so callers pass only those two kinds. On false
// they leave the object out.
bool layout_of(const object_header* r, vertex_layout* v) {
    if (r->type == KIND_FACE_3D) return face3d_layout_of(r, v);
    return lineset_layout_of(r, v);
}

// Where the scan's sense of a test is turned round: a window or volume under Ex Window
// selects what is not wholly inside. Point picks always report what they touch.
bool ex_sense(const pick3d_scan* s) { return g_ex_window && !s->point_pick; }

// A quick test for screen point picks in a parallel view: the header extents, projected
// through the linear part of the view's projection, miss the pick box. Exact bounds plus
// a unit for the rounding of projected points, so nothing that could be hit is passed.
bool projected_extents_miss(const pick3d_scan* s, const object_header* r) {
    int32_t lo[3], hi[3];
    header_box(r, lo, hi);
    for (int k = 0; k < 2; ++k) {
        double centre = 0, half = 0;
        for (int i = 0; i < 3; ++i) {
            // The cast comes before the sum, since two large 32-bit coordinates added as integers
            // could overflow.
            const double c = (static_cast<double>(lo[i]) + hi[i]) / 2 - s->lin_origin[i];
            const double h = (static_cast<double>(hi[i]) - lo[i]) / 2;
            centre += c * s->lin[i][k];
            // The absolute value gives the box's furthest reach whichever way the axis points on
            // the screen. An extent of 0 to 10 has h = 5, and with a factor of 0.5 or -0.5 it adds
            // 2.5 to each side of the centre.
            half += h * std::fabs(s->lin[i][k]);
        }
        // A gap on one screen axis is enough to prove a miss.
        if (centre + half + 1 < s->box_min[k] || centre - half - 1 > s->box_max[k]) return true;
    }
    return false;
}

// The hit entry of a whole object at the current count.
void whole_object_entry(const pick3d_scan* s, pick3d_hit* hit) {
    // The part stays 0 here, while entries written by pick3d_test_segment carry s->part, which
    // starts at 1. The entry only counts once the caller raises the count.
    std::memset(hit, 0, sizeof *hit);
    hit->id = s->object_id;
}

// With symbol_redraw at 1, members on a hidden layer are passed over by returning true, which lets
// the visit go on. Nested instances are visited whatever their own layer, because their members
// are checked one by one, and a layer that is not found counts as visible.
void visit_members(const object_header* master, auto visit) {
    const bool by_layer = cur_krd != nullptr && cur_krd->symbol_redraw == 1;
    each_member(master, [&](object_header* m) {
        if (by_layer && !is_instance(m->type)) {
            const layer_entry* l = layer_of(m->layer);
            if (l != nullptr && !l->visible) return true;
        }
        return visit(m);
    });
}

// Runs `body` with the instance's placement on top of the 3D transform stack; false when
// it has no readable master or the levels run out.
template <typename Body>
bool inside_instance(const object_header* r, Body body) {
    instance_data in;
    // All the refusals come before the push, so that returning early leaves nothing to undo.
    if (g_nesting >= kMaxNesting || !instance_of(r, &in) || in.master == kNoMaster) return false;
    object_header* master = nullptr;
    if (obj_get(in.master, &master) != 0) return false;
    const xform3d_placement placement{in.scale[0], in.scale[1], in.scale[2], in.angle[0], in.angle[1],
                                      in.angle[2], r->pos_x,    r->pos_y,    r->pos_z};
    if (xf3_stack_push_instance(&placement) != 0) return false;
    // The level is raised only once the push has succeeded and is lowered with the pop, so the
    // counter and the stack stay in step. The body must return normally for both to be undone.
    ++g_nesting;
    body(master);
    --g_nesting;
    xf3_stack_pop();
    return true;
}

void place(const int32_t in[3], int32_t out[3]) {
    if (g_nesting > 0)
        xf3_transform_point(in, out);
    else
        copy3(out, in);
}

// The nodes inside an instance under the NODE snap, at their placed positions.
void scan_nodes(pick3d_scan* s, const object_header* r, pick3d_hit* hits, int* count, int capacity) {
    inside_instance(r, [&](const object_header* master) {
        visit_members(master, [&](object_header* m) {
            // The capacity is checked before each member because the test below writes into
            // hits[*count] itself.
            if (*count >= capacity) return false;
            if (m->type == KIND_NODE_3D) {
                const int32_t at[3] = {m->pos_x, m->pos_y, m->pos_z};
                int32_t p[3];
                // A node is passed as a segment with equal ends. The NODE snap has turned
                // whole_volume on, so only the first end is tested.
                place(at, p);
                *count += pick3d_test_segment(s, p, p, &hits[*count]);
            } else if (m->type == KIND_SYMBOL_3D || m->type == KIND_GROUP_3D) {
                scan_nodes(s, m, hits, count, capacity);
            }
            return true;
        });
    });
}

void widen(int32_t min[2], int32_t max[2], int32_t x, int32_t y) {
    min[0] = std::min(min[0], x), min[1] = std::min(min[1], y);
    max[0] = std::max(max[0], x), max[1] = std::max(max[1], y);
}

// Grows min and max by every point that projects, and returns false when it found nothing to add.
// The caller must start them inverted, as obj3d_view_extents does, and nested members widen the
// same pair.
bool view_extents(const object_header* r, int32_t min[2], int32_t max[2]) {
    bool any = false;
    switch (r->type) {
        case KIND_LINESET_3D:
        case KIND_FACE_3D: {
            vertex_layout v;
            if (!layout_of(r, &v)) return false;
            // The count is of stored offsets, so 3 offsets mean vertices 0 to 3. With no offsets
            // the second pass repeats vertex 0, and std::min keeps the index in range.
            for (int i = 0; i <= std::max(v.count, 1); ++i) {
                int32_t p[3], q[3], x, y;
                vertex_at(r, v, std::min(i, v.count), p);
                place(p, q);
                // A vertex that does not project is left out, so the extents cover only the rest.
                if (view_project_3d_point(q, &x, &y) == 0) widen(min, max, x, y), any = true;
            }
            return any;
        }
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
            inside_instance(r, [&](const object_header* master) {
                visit_members(master, [&](object_header* m) {
                    if (view_extents(m, min, max)) any = true;
                    return true;
                });
            });
            return any;
        case KIND_NODE_3D: {
            const int32_t at[3] = {r->pos_x, r->pos_y, r->pos_z};
            int32_t p[3], x, y;
            place(at, p);
            if (view_project_3d_point(p, &x, &y) != 0) return false;
            widen(min, max, x, y);
            return true;
        }
        case KIND_AUX_3D: {
            int32_t lo[3], hi[3], plo[3], phi[3];
            header_box(r, lo, hi);
            for (int i = 0; i < 8; ++i) {
                // The bits of i choose the corner: 5 takes the high x, low y and high z. All eight
                // are needed because a turned placement can make any of them the outermost.
                const int32_t c[3] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
                int32_t p[3];
                place(c, p);
                for (int k = 0; k < 3; ++k) {
                    plo[k] = i == 0 ? p[k] : std::min(plo[k], p[k]);
                    phi[k] = i == 0 ? p[k] : std::max(phi[k], p[k]);
                }
            }
            int32_t x1, y1, x2, y2;
            project_box_3d_extents(plo, phi, &x1, &y1, &x2, &y2);
            // An inverted result is left out, so that it cannot spoil extents already gathered.
            if (x1 <= x2 && y1 <= y2) widen(min, max, x1, y1), widen(min, max, x2, y2);
            return true;
        }
        default:
            return false;
    }
}

// Steps the segments of a line set or face.
void step_vertices(pick3d_scan* s, const object_header* r, pick3d_hit* hits, int* count, int capacity) {
    vertex_layout v;
    if (!layout_of(r, &v)) return;
    // Part k runs from vertex k - 1 to vertex k, and part n + 1 from vertex n back to vertex 0.
    // With n = 3, parts 1 to 3 are the stored segments and part 4 closes the shape.
    const int n = v.count;
    const bool ex = ex_sense(s);
    // When false, the object gives at most one entry, decided after its last vertex.
    const bool counts_each = s->point_pick || s->whole_volume;
    const bool is_face = r->type == KIND_FACE_3D;
    while (s->part <= n && *count < capacity) {
        int32_t a[3], b[3];
        vertex_at(r, v, s->part - 1, a);
        vertex_at(r, v, s->part, b);
        // A line set's pen-up step is no drawn segment: a point pick cannot land on it.
        const bool gap = !is_face && s->point_pick && !s->whole_volume && vertex_pen(v, s->part - 1) == kPenMove;
        if (gap) {
            ++s->part;
            continue;
        }
        // The entry is written at the current count but not yet counted, so the next test
        // overwrites it unless the count goes up.
        const int hit = pick3d_test_segment(s, a, b, &hits[*count]);
        if (counts_each) {
            *count += hit;
        } else if (!hit) {
            if (!ex) return;  // a part outside the window rejects the object
            // Remembered until the last part, so that one vertex outside selects the object under
            // Ex Window even when the last one lies inside.
            s->failed = 1;
        }
        ++s->part;
    }
    if (s->part == n + 1 && *count < capacity) {
        // A face's closing edge; for vertex and box tests the test of the last vertex.
        if (!(is_face || s->whole_volume || !s->point_pick)) return;
        int32_t a[3], b[3];
        // Vertex tests look only at the first end. With n = 2, parts 1 and 2 test vertices 0 and
        // 1, and this part tests vertex 2.
        vertex_at(r, v, n, a);
        vertex_at(r, v, 0, b);
        const int hit = pick3d_test_segment(s, a, b, &hits[*count]);
        ++s->part;
        if (counts_each) {
            *count += hit;
        } else if (!ex) {
            *count += hit;
        } else if (!hit || s->failed) {
            // Under Ex Window pick3d_test_segment writes no entry for a vertex inside, so one is
            // made here for the failure seen earlier. When the last vertex is outside, the test
            // has already written it.
            if (hit) whole_object_entry(s, &hits[*count]);
            *count += 1;
        }
        return;
    }
    // s->part names the next segment to test. With room for 2 entries and segments 1 and 2 both
    // hit, the next call goes on at part 3 without repeating the quick tests.
    if (s->part <= n + 1) s->new_object = 0;  // the array is full: resume here
}

void step_instance(pick3d_scan* s, const object_header* r, pick3d_hit* hits, int* count, int capacity) {
    const bool screen = s->mode == kPickScreen;
    // pick3d_scan_step has already put a whole-object entry in this slot, so raising the count is
    // enough to accept the object.
    pick3d_hit* hit = &hits[*count];
    const int32_t at[3] = {r->pos_x, r->pos_y, r->pos_z};
    if (!s->point_pick) {
        const int inside = pick3d_extents_test(screen ? 2 : 0, r, s->box_min, s->box_max);
        // The extents test gives 1 for wholly inside. A plain window takes the instance on 1, Ex
        // Window on 0.
        if (inside != (ex_sense(s) ? 1 : 0)) *count += 1;
        return;
    }
    switch (snap3d_mode()) {
        case kSnapVertex:
            *count += pick3d_test_segment(s, at, at, hit);
            return;
        case kSnapIntersection:
        case kSnapMid:
            return;
        case kSnapNode:
            // The insertion point comes first: when it is hit, the nodes inside the instance are
            // not searched.
            if (pick3d_test_segment(s, at, at, hit)) {
                *count += 1;
                return;
            }
            if (r->type != KIND_AUX_3D) scan_nodes(s, r, hits, count, capacity);
            return;
        default:
            // Here 1 means that the extents miss the pick box. An overlap is enough to report the
            // instance, with its insertion point as the picked point; its members are not tested.
            if (pick3d_extents_test(screen ? 3 : 1, r, s->box_min, s->box_max)) return;
            copy3(hit->first, at);
            if (screen) view_project_3d_point(at, &hit->screen1[0], &hit->screen1[1]);
            *count += 1;
            return;
    }
}

}  // namespace

int line_plane_intersect(const int32_t a[3], const int32_t b[3], const double normal[3], const int32_t on[3],
                         int32_t out[3]) {
    const double p1[3] = {static_cast<double>(a[0]), static_cast<double>(a[1]), static_cast<double>(a[2])};
    const double p2[3] = {static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2])};
    // The geometry call returns 0 for success, which is turned into 1 here so that callers can
    // test it as a truth value.
    return geo_intersect_line_plane(p1, p2, normal, on, out) == 0 ? 1 : 0;
}

void pick3d_box_from_point(pick3d_scan* s) {
    int32_t d = 0;
    pixels_to_world_dist(app->pick_aperture, &d);
    // A negative distance would turn the box inside out, and nothing would then lie in it.
    d = std::max(d, 0);
    const int32_t* p = s->point;
    for (int i = 0; i < 3; ++i) s->box_min[i] = s->box_max[i] = p[i];
    if (s->mode == kPickWorkPlane) {
        int16_t axes[3];
        int32_t on[3];
        double normal[3];
        work_plane_get(axes, on, normal);
        // Only the two axes of the work plane are widened, so the box stays flat along the third.
        for (int k = 0; k < 2; ++k) s->box_min[axes[k]] = p[axes[k]] - d, s->box_max[axes[k]] = p[axes[k]] + d;
        return;
    }
    const int axes = s->mode == kPickCube ? 3 : 2;
    // With the point (100, 50, 7) and d = 5, a cube pick gives 95 to 105, 45 to 55 and 2 to 12. A
    // screen pick widens only the first two.
    for (int i = 0; i < axes; ++i) s->box_min[i] = p[i] - d, s->box_max[i] = p[i] + d;
}

void pick3d_scan_init(int16_t point_pick, int16_t mode, const int32_t first[3], const int32_t second[3],
                      int16_t whole_volume, pick3d_scan* s) {
    *s = pick3d_scan{};
    app->walk_restart = 1;
    g_active = true;
    // Read once, so that changing the tool during a scan does not turn the sense of the test for
    // the remaining objects.
    g_ex_window = app->selection_tool == kSelectionExWindow;
    s->point_pick = point_pick;
    s->mode = mode;
    s->whole_volume = whole_volume;
    s->new_object = 1;
    const bool in_3d = mode == kPickWorkPlane || mode == kPickCube;
    if (point_pick) {
        s->point[0] = first[0], s->point[1] = first[1], s->point[2] = in_3d ? first[2] : 0;
        const int16_t snap = snap3d_mode();
        if (snap == kSnapVertex || snap == kSnapNode) s->whole_volume = 1;
        // Reads the point and mode from the scan, so both must be set before this call.
        pick3d_box_from_point(s);
    } else {
        for (int i = 0; i < (in_3d ? 3 : 2); ++i) {
            // The corners may come in any order: 30 and 10 give a box from 10 to 30. Without a
            // third axis, z keeps the 0 from the reset.
            s->box_min[i] = std::min(first[i], second[i]);
            s->box_max[i] = std::max(first[i], second[i]);
        }
    }
    // A parallel view projects linearly: keep its linear part for the quick extents test.
    if (mode == kPickScreen && point_pick && cur_krv != nullptr && cur_krv->projection != 0) {
        // Otherwise the flag stays 0 and pick3d_scan_step skips the quick test, since a
        // perspective projection is not linear and the centre and half sizes would not bound it.
        s->linear = 1;
        for (int i = 0; i < 3; ++i) {
            s->lin[i][0] = cur_krv->combined[i][0];
            s->lin[i][1] = cur_krv->combined[i][1];
            s->lin_origin[i] = cur_krv->focal[i];
        }
    }
}

// Types 0 and 2 return 1 when the object is wholly inside the box; types 1 and 3 return 1 when it
// misses the box. Types 0 and 1 use the header extents on three axes, 2 and 3 the projected
// extents on two.
int pick3d_extents_test(int16_t type, const object_header* r, const int32_t box_min[3], const int32_t box_max[3]) {
    int32_t lo[3], hi[3];
    int axes = 3;
    if (type >= 2) {
        int32_t mn[2], mx[2];
        // An object with nothing to project counts as a miss for type 3 and as not inside for type
        // 2.
        if (!obj3d_view_extents(r, mn, mx)) return type == 3 ? 1 : 0;
        lo[0] = mn[0], lo[1] = mn[1], hi[0] = mx[0], hi[1] = mx[1];
        axes = 2;
    } else {
        header_box(r, lo, hi);
    }
    if (type == 0 || type == 2) {
        for (int i = 0; i < axes; ++i)
            if (lo[i] < box_min[i] || hi[i] > box_max[i]) return 0;
        return 1;
    }
    // An instance whose insertion point lies inside the box is never disjoint from it.
    if (r->type == KIND_SYMBOL_3D || r->type == KIND_GROUP_3D) {
        // The insertion point can lie away from the members that make up the extents, so it is
        // tested separately before the extents may report a miss.
        const int32_t at[3] = {r->pos_x, r->pos_y, r->pos_z};
        if (axes == 3 && point_in_box(at, box_min, box_max)) return 0;
        int32_t x, y;
        if (axes == 2 && view_project_3d_point(at, &x, &y) == 0 && x >= box_min[0] && x <= box_max[0] &&
            y >= box_min[1] && y <= box_max[1])
            return 0;
    }
    for (int i = 0; i < axes; ++i)
        if (hi[i] < box_min[i] || lo[i] > box_max[i]) return 1;
    return 0;
}

// Returns 1 when the segment meets the work plane within the box or, in the other modes, meets one
// of the box's six faces.
int pick3d_plane_test(const pick3d_scan* s, const int32_t a[3], const int32_t b[3]) {
    struct plane {
        int16_t normal_axis, u, v;
        int32_t on[3];
        double normal[3];
    };
    plane planes[6];
    int count = 0;
    if (s->mode == kPickWorkPlane) {
        int16_t axes[3];
        plane& p = planes[count++];
        work_plane_get(axes, p.on, p.normal);
        p.u = axes[0], p.v = axes[1], p.normal_axis = axes[2];
    } else {
        for (int side = 0; side < 2; ++side)
            for (int16_t axis = 0; axis < 3; ++axis) {
                plane& p = planes[count++];
                p.normal_axis = axis;
                // The two other axes follow in turn: for axis 1, u is 2 and v is 0.
                p.u = static_cast<int16_t>((axis + 1) % 3);
                p.v = static_cast<int16_t>((axis + 2) % 3);
                // One corner serves three faces, because box_min lies on all the low faces and
                // box_max on all the high ones.
                copy3(p.on, side == 0 ? s->box_min : s->box_max);
                p.normal[0] = p.normal[1] = p.normal[2] = 0.0;
                p.normal[axis] = 1.0;
            }
    }
    for (int i = 0; i < count; ++i) {
        const plane& p = planes[i];
        const int32_t level = p.on[p.normal_axis];
        const int32_t ea = a[p.normal_axis], eb = b[p.normal_axis];
        // Unequal ends mean the segment crosses levels of this axis. At level 10, ends at 0 and 8
        // are passed over, while ends at 0 and 10 go on, since touching counts.
        if (ea != eb) {
            // Only the stretch between the end points: a segment that stops short of the
            // plane does not pierce it, however its line would.
            if (level < std::min(ea, eb) || level > std::max(ea, eb)) continue;
            int32_t m[3];
            if (!line_plane_intersect(a, b, p.normal, p.on, m)) continue;
            if (m[p.u] >= s->box_min[p.u] && m[p.u] <= s->box_max[p.u] && m[p.v] >= s->box_min[p.v] &&
                m[p.v] <= s->box_max[p.v])
                return 1;
        } else if (ea == level) {
            // Both ends lie at the plane's level, so there is no single crossing point and the
            // question becomes a flat clip in u and v.
            if (segment_visible_in_box(a[p.u], a[p.v], b[p.u], b[p.v], s->box_min[p.u], s->box_min[p.v],
                                       s->box_max[p.u], s->box_max[p.v]))
                return 1;
        }
    }
    return 0;
}

// Returns the plain result of the test, not turned round for Ex Window, so callers compare it with
// ex_sense themselves. The entry, in contrast, is written only when the result suits the
// selection, and the caller must have a free slot for it.
int pick3d_test_segment(pick3d_scan* s, const int32_t a[3], const int32_t b[3], pick3d_hit* hit) {
    const bool screen = s->mode == kPickScreen;
    int result = 0;
    // Zeroed because under Ex Window a point that does not project can still get an entry.
    int32_t sa[2] = {0, 0}, sb[2] = {0, 0};
    if (!screen && s->whole_volume) {
        result = point_in_box(a, s->box_min, s->box_max);
    } else if (!screen) {
        result = pick3d_plane_test(s, a, b);
    } else if (s->point_pick && !s->whole_volume) {
        // A plain screen pick tests the whole projected stretch, so a line crossing the pick box
        // is hit even with both ends outside it.
        if (view_project_3d_segment(a, b, &sa[0], &sa[1], &sb[0], &sb[1]) == 0)
            result = segment_visible_in_box(sa[0], sa[1], sb[0], sb[1], s->box_min[0], s->box_min[1],
                                            s->box_max[0], s->box_max[1]) != 0;
    } else if (view_project_3d_point(a, &sa[0], &sa[1]) == 0) {
        result = sa[0] >= s->box_min[0] && sa[0] <= s->box_max[0] && sa[1] >= s->box_min[1] &&
                 sa[1] <= s->box_max[1];
    }
    if ((result != 0) != ex_sense(s)) {
        std::memset(hit, 0, sizeof *hit);
        hit->id = s->object_id;
        hit->part = s->part;
        if (s->point_pick || s->whole_volume) copy3(hit->first, a);
        if (screen) hit->screen1[0] = sa[0], hit->screen1[1] = sa[1];
        // Only a plain point pick tests a stretch, so only then does the second end belong in the
        // entry.
        if (s->point_pick && !s->whole_volume) {
            copy3(hit->second, b);
            if (screen) hit->screen2[0] = sb[0], hit->screen2[1] = sb[1];
        }
    }
    return result;
}

void pick3d_scan_step(pick3d_scan* s, pick3d_hit* hits, int* count, int capacity) {
    const object_header* r = s->object;
    if (r == nullptr || *count >= capacity) return;
    if (s->new_object) {
        // Prepared before any test, so that the branches taking the object as a whole only need to
        // raise the count.
        whole_object_entry(s, &hits[*count]);
        s->part = 1;
        s->failed = 0;
        s->new_object = 0;
        if (s->mode != kPickScreen) {
            if (!s->point_pick && !s->whole_volume) {
                // A volume takes what lies wholly inside it (or, under Ex Window, what
                // does not).
                const int inside = pick3d_extents_test(0, r, s->box_min, s->box_max);
                if ((inside != 0) != ex_sense(s)) *count += 1;
                s->new_object = 1;
                return;
            }
            if (pick3d_extents_test(1, r, s->box_min, s->box_max)) {
                // Each early return sets the flag again; left at 0, it would make pick3d_scan_next
                // resume an object already dealt with.
                s->new_object = 1;
                return;
            }
        } else if (s->linear && projected_extents_miss(s, r)) {
            s->new_object = 1;
            return;
        }
    }
    // Marks the object as finished in advance.
    s->new_object = 1;
    switch (r->type) {
        case KIND_LINESET_3D:
        case KIND_FACE_3D:
            step_vertices(s, r, hits, count, capacity);  // clears the flag again when the array filled
            return;
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
        case KIND_AUX_3D:
            step_instance(s, r, hits, count, capacity);
            return;
        case KIND_NODE_3D: {
            const int32_t at[3] = {r->pos_x, r->pos_y, r->pos_z};
            const int hit = pick3d_test_segment(s, at, at, &hits[*count]);
            // The same comparison decides inside pick3d_test_segment whether the entry is written,
            // so the count rises only over a filled slot.
            if ((hit != 0) != ex_sense(s)) *count += 1;
            return;
        }
        default:
            return;
    }
}

// Fills the array with hits from one or more objects and returns their number. `object` ends as
// the last object tested, so the entries' ids tell which object each hit belongs to. A full array
// may leave hits for the next call, while a smaller count means the walk has ended.
int pick3d_scan_next(pick3d_scan* s, const object_header** object, pick3d_hit* hits, int capacity) {
    int count = 0;
    if (object != nullptr) *object = s->object;
    // An object interrupted by a full array is resumed first, even after the walk ended.
    if (!s->new_object && s->object != nullptr) pick3d_scan_step(s, hits, &count, capacity);
    if (!g_active) return count;
    while (count < capacity) {
        object_header* r = nullptr;
        if (obj_walk_next(&r, 0) != 0 || r == nullptr) {
            // Cleared before the object being built is looked at, so the loop ends after it and
            // later calls do no more than resume it.
            g_active = false;
            // The object being built is tested after the stored ones.
            if (s->building_taken || obj_slot_first_open(&r) != 0 || r == nullptr || !kind_is_3d(r->type)) break;
            s->building_taken = 1;
            // Has to come before the step, whose quick tests read the extents in the header.
            obj_extents_3d(r);
        } else {
            if (!kind_is_3d(r->type) || !(r->flags & OBJ_NEW)) continue;
            // Both x and y of the first corner come before those of the second, then the two z
            // values, unlike the pairs in header_box.
            const int32_t extents[6] = {r->x1, r->y1, r->x2, r->y2, r->z1, r->z2};
            // Under Ex Window an object outside the window may be just what is selected, so the
            // clip box must not drop it.
            if (!g_ex_window && !geo_extents_in_clip_box(extents)) continue;
        }
        s->object = r;
        s->object_id = r->segid;
        s->new_object = 1;
        if (object != nullptr) *object = r;
        pick3d_scan_step(s, hits, &count, capacity);
        if (!g_active) break;
    }
    return count;
}

int obj3d_view_extents(const object_header* r, int32_t min[2], int32_t max[2]) {
    // Starting inverted lets the first projected point set both bounds. On a return of 0 the
    // values are no extents and must not be used.
    min[0] = min[1] = INT32_MAX;
    max[0] = max[1] = INT32_MIN;
    return view_extents(r, min, max) ? 1 : 0;
}
