// Drag images: the outlines of objects added to the 2D rubber band and the 3D drag
// cursor, so that they follow the pointer while a command moves or copies them; and the
// attachment of a pending database key to a new line set.
#include <cmath>
#include <cstring>

#include "display/drawers.h"
#include "display/drawers_internal.h"
#include "display/drawers_place.h"
#include "core/memory.h"
#include "core/status.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "geometry/xform_stack.h"
#include "input/point3d_drag.h"
#include "input/rubber_band.h"
#include "store/vertex_layout.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/vertex_layout.h"
#include "store/object_header.h"
#include "store/objid.h"

using namespace drawers;

namespace {

// Turns stored objects into rubber-band items measured from a base point (bx, by), so that the
// outline can travel with the pointer. rband_add_object picks the shape by type; for symbols and
// groups band_instance pushes the placement on the transform stack, raises g_drag_nesting and
// calls rband_add_object again for the master's members. The place and scaled helpers apply that
// transform only while the nesting count is above 0. The 3D entry, drag_cursor_add_object3d, works
// apart from this and shows instances as boxes.
constexpr int kMsgNoMaster = 1552;
constexpr int16_t kBandLine = 301, kBandBox = 302, kBandCircle = 303, kBandArc = 304;
constexpr int16_t kRelative = 1;

int16_t g_drag_nesting = 0;  // instance levels of the drag image being built
master_chain g_drag_masters;

void place(int32_t* x, int32_t* y) { place_point(g_drag_nesting > 0, x, y); }

// Uses the size of the x scale alone and drops the fraction: radius 15 at scale -0.5 gives 7. A
// circle under unequal x and y scales is still shown round.
int32_t scaled(int32_t r) {
    const xform2d_entry* e = g_drag_nesting > 0 ? xf2_stack_top() : nullptr;
    return e ? geo::clamp32(static_cast<int64_t>(std::trunc(r * std::fabs(e->scale_x)))) : r;
}

// The difference is taken in 64 bits, because two 32-bit coordinates can lie further apart than 32
// bits hold: 2000000000 less -2000000000 is 4000000000.
int32_t off(int32_t v, int32_t base) { return geo::clamp32(int64_t{v} - base); }

void band_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bx, int32_t by) {
    rband_add(kBandLine, off(x1, bx), off(y1, by), kRelative, off(x2, bx), off(y2, by), kRelative);
}

// All four corners are placed, since a turn can make any of them the extreme. A box from (0,0) to
// (10,4) turned 90 degrees counter-clockwise about the origin becomes the box from (-4,0) to
// (0,10).
void band_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bx, int32_t by) {
    const int32_t cx[4] = {x1, x2, x2, x1}, cy[4] = {y1, y1, y2, y2};
    int32_t lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int i = 0; i < 4; ++i) {
        int32_t x = cx[i], y = cy[i];
        place(&x, &y);
        if (i == 0 || x < lo[0]) lo[0] = x;
        if (i == 0 || y < lo[1]) lo[1] = y;
        if (i == 0 || x > hi[0]) hi[0] = x;
        if (i == 0 || y > hi[1]) hi[1] = y;
    }
    rband_add(kBandBox, off(lo[0], bx), off(lo[1], by), kRelative, off(hi[0], bx), off(hi[1], by), kRelative);
}

// A circle (code 303) about the centre through the point one radius to its right.
void band_circle(int32_t cx, int32_t cy, int32_t r, int32_t bx, int32_t by) {
    rband_add(kBandCircle, off(cx, bx), off(cy, by), kRelative, off(geo::clamp32(int64_t{cx} + r), bx), off(cy, by),
              kRelative);
}

// An arc (code 304) moving with the cursor: the radius, then the start and end
// directions in whole degrees.
void band_arc(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t bx,
              int32_t by) {
    const int32_t start = geo_round(seg_angle_deg(cx, cy, sx, sy));
    const int32_t end = geo_round(seg_angle_deg(cx, cy, ex, ey));
    rband_add(kBandArc, off(cx, bx), off(cy, by), kRelative, r, start, static_cast<int16_t>(end));
}

// Vertex offsets count from the object's position, not from the vertex before, and are added
// before the transform. A vertex without the draw pen only moves the start of the next line. With
// position and base both (100,100), a drawn offset of (20,0) gives a line from (0,0) to (20,0).
void band_lineset(const object_header* r, int32_t bx, int32_t by) {
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return;
    int32_t px = r->pos_x, py = r->pos_y;
    place(&px, &py);
    for (int i = 0; i < v.count; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(v, i, &dx, &dy, &dz);
        int32_t x = geo::clamp32(int64_t{r->pos_x} + dx), y = geo::clamp32(int64_t{r->pos_y} + dy);
        place(&x, &y);
        if (vertex_pen(v, i) == kPenDraw) band_line(px, py, x, y, bx, by);
        px = x, py = y;
    }
}

// The enter, the push and the nesting count are undone in reverse order, also when a member fails,
// so later objects are not placed by a stale transform. A master that cannot be fetched gives -99;
// an instance without one, or one that cannot be entered or pushed, adds nothing and returns 0.
int band_instance(const object_header* r, int32_t bx, int32_t by) {
    instance_data in;
    if (!instance_of(r, &in) || in.master == kNoMaster) return 0;
    object_header* master = nullptr;
    if (obj_get(in.master, &master) != 0) {
        status_msg(get_string(kMsgNoMaster));
        return -99;
    }
    if (!g_drag_masters.enter(in.master)) return 0;
    const xform2d_placement placement{in.scale[0], in.scale[1], in.angle[0], r->pos_x, r->pos_y};
    if (xf2_stack_push_instance(&placement) != 0) {
        g_drag_masters.leave();
        return 0;
    }
    ++g_drag_nesting;
    int result = 0;
    each_member(master, [&](object_header* m) {
        // The first member that fails ends the walk, and its code is passed up through the levels.
        result = rband_add_object(m, bx, by);
        return result == 0;
    });
    --g_drag_nesting;
    xf2_stack_pop();
    g_drag_masters.leave();
    return result;
}

}  // namespace

int rband_add_object(const object_header* r, int32_t bx, int32_t by) {
    if (r == nullptr) return -99;
    switch (r->type) {
        case KIND_LINESET:
            band_lineset(r, bx, by);
            return 0;
        case KIND_CIRCLE: {
            if (r->bytecn < kObjHeaderBytes + 4) return 0;
            int32_t cx = r->pos_x, cy = r->pos_y;
            place(&cx, &cy);
            band_circle(cx, cy, scaled(circle_data_read(obj_data(r)).radius), bx, by);
            return 0;
        }
        case KIND_ARC: {
            if (r->bytecn < kObjHeaderBytes + static_cast<int>(sizeof(arc_data))) return 0;
            const arc_data a = arc_data_read(obj_data(r));
            const auto [cx, cy, sx, sy, ex, ey] = place_arc(g_drag_nesting > 0, r->pos_x, r->pos_y, a);
            band_arc(cx, cy, scaled(a.radius), sx, sy, ex, ey, bx, by);
            return 0;
        }
        case KIND_TEXT:
        case 9:
        case KIND_AUX:
        case KIND_ASSOC:
            band_box(r->x1, r->y1, r->x2, r->y2, bx, by);
            return 0;
        case KIND_NODE: {
            int32_t x = r->pos_x, y = r->pos_y;
            place(&x, &y);
            // A node is a bare point, so it gets a box reaching one unit each way: offset 50 spans
            // 49 to 51.
            rband_add(kBandBox, off(x, bx) - 1, off(y, by) - 1, kRelative, off(x, bx) + 1, off(y, by) + 1, kRelative);
            return 0;
        }
        case KIND_SYMBOL:
        case KIND_GROUP:
            return band_instance(r, bx, by);
        case KIND_ELLIPSE: {
            if (r->bytecn < kObjHeaderBytes + static_cast<int>(sizeof(ellipse_data))) return 0;
            ellipse_data e = ellipse_data_read(obj_data(r));
            int32_t cx = r->pos_x, cy = r->pos_y;
            place_ellipse(g_drag_nesting > 0, &cx, &cy, e);
            // An ellipse is shown as a circle or arc with the mean of its two half-axes: 30 and 10
            // give 20. Its points are already placed, so scaled is not applied. Equal start and
            // end points mean a full ellipse.
            const int32_t mean =
                geo_round((geo_distance(cx, cy, e.axis1[0], e.axis1[1]) + geo_distance(cx, cy, e.axis2[0], e.axis2[1])) / 2);
            if (e.start[0] == e.end[0] && e.start[1] == e.end[1])
                band_circle(cx, cy, mean, bx, by);
            else
                band_arc(cx, cy, mean, e.start[0], e.start[1], e.end[0], e.end[1], bx, by);
            return 0;
        }
        default:
            return 0;
    }
}

int rband_add_object_by_id(object_id id, int32_t bx, int32_t by) {
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0) return -99;
    return rband_add_object(r, bx, by);
}

// A flag of 0 keeps that end at its drawing coordinates, nonzero makes it an offset from the base,
// so one end can stay put while the other follows the pointer. Vertex b's pen decides whether
// there is a line; without the draw pen nothing is added and the result is 0.
int rband_add_lineset_segment(const object_header* r, int vertex_a, int16_t first_relative, int vertex_b,
                              int16_t second_relative, int32_t bx, int32_t by) {
    if (r == nullptr) return -99;
    int32_t x1, y1, x2, y2;
    int16_t pen_a, pen_b;
    if (lineset_get_vertex(r, vertex_a, &x1, &y1, &pen_a) != 0 || lineset_get_vertex(r, vertex_b, &x2, &y2, &pen_b) != 0)
        return -99;
    if (pen_b != kPenDraw) return 0;
    if (first_relative) x1 = off(x1, bx), y1 = off(y1, by);
    if (second_relative) x2 = off(x2, bx), y2 = off(y2, by);
    rband_add(kBandLine, x1, y1, first_relative, x2, y2, second_relative);
    return 0;
}

int drag_cursor_add_object3d(const object_header* r, const int32_t base[3]) {
    if (r == nullptr) return -99;
    auto rel = [&](const int32_t p[3], int32_t out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = geo::clamp32(int64_t{p[k]} - base[k]);
    };
    if (r->type == KIND_LINESET_3D || r->type == KIND_FACE_3D) {
        const bool face = r->type == KIND_FACE_3D;
        vertex_layout v;
        if (!(face ? face3d_layout_of(r, &v) : lineset_layout_of(r, &v))) return 0;
        const int32_t first[3] = {r->pos_x, r->pos_y, r->pos_z};
        int32_t previous[3] = {first[0], first[1], first[2]};
        for (int i = 0; i < v.count; ++i) {
            int32_t d[3];
            vertex_offsets(v, i, &d[0], &d[1], &d[2]);
            const int32_t p[3] = {geo::clamp32(int64_t{first[0]} + d[0]), geo::clamp32(int64_t{first[1]} + d[1]),
                                  geo::clamp32(int64_t{first[2]} + d[2])};
            if (vertex_pen(v, i) == kPenDraw) {
                int32_t a[3], b[3];
                rel(previous, a);
                rel(p, b);
                if (drag_cursor_add3d(1, a, kRelative, b, kRelative) != 0) return -99;
            }
            std::memcpy(previous, p, sizeof previous);
        }
        // A finished face gets one more line, from its last vertex back to the first. The length
        // is tested before the flag is read at byte 4 of the object data.
        if (face && v.count > 0 && r->bytecn >= kObjHeaderBytes + 8 &&
            read_i16(obj_data(r) + 4) == kFacePenFinished) {
            int32_t a[3], b[3];
            rel(previous, a);
            rel(first, b);
            if (drag_cursor_add3d(1, a, kRelative, b, kRelative) != 0) return -99;
        }
        return 0;
    }
    // Instances are shown by their stored extents; the members are not walked. Types handled
    // nowhere here add nothing and return 0.
    if (r->type == KIND_SYMBOL_3D || r->type == KIND_GROUP_3D) {
        const int32_t lo[3] = {r->x1, r->y1, r->z1}, hi[3] = {r->x2, r->y2, r->z2};
        int32_t a[3], b[3];
        rel(lo, a);
        rel(hi, b);
        return drag_cursor_add3d(3, a, kRelative, b, kRelative) == 0 ? 0 : -99;
    }
    return 0;
}
