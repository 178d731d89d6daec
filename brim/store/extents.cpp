// Extents: of one object by kind, of the drawing, of the shown 3D content, and the
// Recalculate Extents pass.
#include <cmath>
#include <cstring>

#include "store/transform.h"
#include "core/wait_cursor.h"
#include "fonts/stroke_font.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "geometry/xform_stack.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "store/reference.h"
#include "win32.h"
#include "quillan.h"
#include "store/assoc_records.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"
#include "lumerk.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "store/record_read.h"
#include "store/vertex_layout.h"

namespace {

// Computes bounding boxes of objects and of the whole drawing. The 2D functions widen a running
// box that extents_start sets inside out, so several objects can be gathered into one box and an
// untouched box shows that nothing was found. The 3D function writes the box into the record's own
// header instead. The full pass goes from plain definition objects through nested instances to the
// masters, whose boxes are built from their members' headers, and finishes with the 2D objects of
// the drawing.
constexpr double kPi = 3.14159265358979323846;

// A wide value kept inside the 32-bit range.
int32_t clamp32(int64_t v) {
    // Callers add in 64 bits and clamp afterwards: 2147483000 + 1000 becomes INT32_MAX instead of
    // wrapping to a negative number.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Half away from zero, kept inside the 32-bit range.
int32_t round_away(double v) {
    // Flooring the magnitude makes both signs round alike: 2.5 gives 3 and -2.5 gives -3. The
    // range is tested before the cast, since converting an out-of-range double to an integer is
    // undefined.
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// bytecn includes the header. A record shorter than its header gives a negative number, which the
// callers' minimum size tests reject.
int data_bytes(const object_header* r) { return r->bytecn - kObjHeaderBytes; }

// Two opposite corners are enough, and their order does not matter, because extents_add_point
// tests every side for each point.
void add_box(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
    extents_add_point(x1, y1, x2, y2, a1, b1);
    extents_add_point(x1, y1, x2, y2, a2, b2);
}

// Whether a point of the arc's circle lies within its sweep from (sx, sy) to (ex, ey),
// counter-clockwise (the sweep may pass 0 degrees).
bool in_sweep(int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    const double as = seg_angle_deg(cx, cy, sx, sy), ae = seg_angle_deg(cx, cy, ex, ey);
    const double ap = seg_angle_deg(cx, cy, px, py);
    // With a start of 30 and an end of 120 degrees, 90 lies inside. When the end is not above the
    // start the sweep passes 0: from 300 to 60, an angle of 0 lies inside and 180 does not. Equal
    // start and end angles accept every point, which makes a full circle.
    if (ae > as) return as <= ap && ap <= ae;
    return ap <= ae || ap >= as;
}

void arc_extents(const object_header* r, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    // Radius, start point and end point take 20 bytes; a shorter record adds nothing to the box.
    if (data_bytes(r) < 20) return;
    const uint8_t* d = obj_data(r);
    const int32_t rad = read_i32(d), sx = read_i32(d + 4), sy = read_i32(d + 8), ex = read_i32(d + 12), ey = read_i32(d + 16);
    const int32_t cx = r->pos_x, cy = r->pos_y;
    // Each side: the circle's extreme point on that side when the arc passes it,
    // otherwise the outer one of the end points.
    const int32_t right = clamp32(int64_t{cx} + rad), top = clamp32(int64_t{cy} + rad);
    const int32_t left = clamp32(int64_t{cx} - rad), bottom = clamp32(int64_t{cy} - rad);
    // For centre (0, 0), radius 100 and an arc from (100, 0) to (0, 100), the right and top
    // extremes lie in the sweep and give 100. The left and bottom ones do not, so the smaller end
    // coordinates give 0.
    const int32_t bx2 = in_sweep(right, cy, cx, cy, sx, sy, ex, ey) ? right : (sx > ex ? sx : ex);
    const int32_t by2 = in_sweep(cx, top, cx, cy, sx, sy, ex, ey) ? top : (sy > ey ? sy : ey);
    const int32_t bx1 = in_sweep(left, cy, cx, cy, sx, sy, ex, ey) ? left : (sx < ex ? sx : ex);
    const int32_t by1 = in_sweep(cx, bottom, cx, cy, sx, sy, ex, ey) ? bottom : (sy < ey ? sy : ey);
    add_box(x1, y1, x2, y2, bx1, by1, bx2, by2);
}

void ellipse_extents(const object_header* r, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    if (data_bytes(r) < 48) return;
    const uint8_t* d = obj_data(r);
    const int32_t cx = r->pos_x, cy = r->pos_y;
    const int32_t ax = read_i32(d), ay = read_i32(d + 4), bx = read_i32(d + 12), by = read_i32(d + 16);
    // The record holds the end points of the two axes as absolute coordinates, so the half lengths
    // are their distances from the centre. Only the first axis gives the direction; the second is
    // taken as perpendicular to it.
    const double a = std::hypot(static_cast<double>(ax) - cx, static_cast<double>(ay) - cy);
    const double b = std::hypot(static_cast<double>(bx) - cx, static_cast<double>(by) - cy);
    const double theta = seg_angle_deg(cx, cy, ax, ay);
    // An axis-aligned ellipse has an exact box, which avoids the stepping below.
    if (theta == 0.0 || theta == 180.0) {
        add_box(x1, y1, x2, y2, round_away(cx - a), round_away(cy - b), round_away(cx + a), round_away(cy + b));
        return;
    }
    // The first axis stands upright here, so the half lengths change places.
    if (theta == 90.0 || theta == 270.0) {
        add_box(x1, y1, x2, y2, round_away(cx - b), round_away(cy - a), round_away(cx + b), round_away(cy + a));
        return;
    }
    const double ct = std::cos(theta * kPi / 180.0), st = std::sin(theta * kPi / 180.0);
    // A tilted ellipse is sampled every 0.01 degree over the full turn, and each point is rotated
    // by theta before it widens the box.
    for (int i = 0; i < 36000; ++i) {
        const double t = i * 0.01 * kPi / 180.0;
        const double c = std::cos(t), s = std::sin(t);
        extents_add_point(x1, y1, x2, y2, round_away(cx + a * c * ct - b * s * st),
                          round_away(cy + a * c * st + b * s * ct));
    }
}

void text_extents(const object_header* r, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    // The text record: size (int32), spacing, angle, width factor, horizontal and
    // vertical justification, font slot, slant (int16 each), then the text.
    constexpr int kTextOffset = 18;
    const int avail = data_bytes(r);
    if (avail < kTextOffset) return;
    const uint8_t* d = obj_data(r);
    char text[kPageMaxBytes];
    // The search for the terminator stops at the end of the record's data. Text that fills the
    // record has none, so the local copy gets its own.
    const int len = static_cast<int>(strnlen(reinterpret_cast<const char*>(d + kTextOffset), avail - kTextOffset));
    std::memcpy(text, d + kTextOffset, len);
    text[len] = '\0';
    int32_t a1, b1, a2, b2;
    // The arguments do not follow the record's order: after the size come width factor, slant,
    // font slot, the two justifications, angle and spacing.
    text_extents_world(r->pos_x, r->pos_y, text, read_i32(d), read_i16(d + 8), read_i16(d + 16), read_i16(d + 14),
                       read_i16(d + 10), read_i16(d + 12), read_i16(d + 6), read_i16(d + 4), &a1, &b1, &a2, &b2);
    add_box(x1, y1, x2, y2, a1, b1, a2, b2);
}

// The box of a 3D line set or face: the reference point and every stored vertex.
void points_box_3d(object_header* r, const vertex_layout& v) {
    // Starting from the reference point keeps the box valid even with no vertices. The sums stay
    // in 64 bits and are clamped only when stored, so a far vertex cannot wrap to the opposite
    // side.
    int64_t lo[3] = {r->pos_x, r->pos_y, r->pos_z}, hi[3] = {r->pos_x, r->pos_y, r->pos_z};
    for (int i = 0; i < v.count; ++i) {
        int32_t d[3];
        vertex_offsets(v, i, &d[0], &d[1], &d[2]);
        const int64_t p[3] = {int64_t{r->pos_x} + d[0], int64_t{r->pos_y} + d[1], int64_t{r->pos_z} + d[2]};
        for (int k = 0; k < 3; ++k) {
            if (p[k] < lo[k]) lo[k] = p[k];
            if (p[k] > hi[k]) hi[k] = p[k];
        }
    }
    r->x1 = clamp32(lo[0]);
    r->y1 = clamp32(lo[1]);
    r->z1 = clamp32(lo[2]);
    r->x2 = clamp32(hi[0]);
    r->y2 = clamp32(hi[1]);
    r->z2 = clamp32(hi[2]);
}

bool box_is_inverted(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t a1, b1, a2, b2;
    // Recreates the start values for comparison, so the current drawing and its limits must be the
    // same as when the box was started.
    extents_start(&a1, &b1, &a2, &b2);
    return x1 == a1 && y1 == b1 && x2 == a2 && y2 == b2;
}

void add_header_extents(const object_header* r, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    // Relies on the box kept in the header, which is only as current as its last calculation.
    add_box(x1, y1, x2, y2, r->x1, r->y1, r->x2, r->y2);
}

bool on_kind(const object_header* r, int a, int b, int c) {
    return r->page_kind == a || r->page_kind == b || r->page_kind == c;
}

}  // namespace

// The low sides start at the drawing's upper limits and the high sides at its lower ones, so the
// first point within the limits sets all four. Without a current drawing the int32 limits serve.
void extents_start(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const krd* d = cur_krd;
    *x1 = d ? d->max_x : INT32_MAX;
    *y1 = d ? d->max_y : INT32_MAX;
    *x2 = d ? d->min_x : INT32_MIN;
    *y2 = d ? d->min_y : INT32_MIN;
}

// The low and high tests are independent, because the first point has to set both: (5, 7) turns a
// fresh box into 5, 7, 5, 7.
void extents_add_point(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t x, int32_t y) {
    if (x < *x1) *x1 = x;
    if (y < *y1) *y1 = y;
    if (x > *x2) *x2 = x;
    if (y > *y2) *y2 = y;
}

int obj_lineset_extents(int32_t temp_id) {
    object_header* r = nullptr;
    if (obj_lookup(temp_id, &r) != 0) return -99;
    // Other kinds count as success and keep their stored box; only a failed lookup gives -99.
    if (r->type != KIND_LINESET) return 0;
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    lineset_extents(r, 0, &x1, &y1, &x2, &y2);
    // The header's box is replaced rather than widened, so it can also shrink.
    r->x1 = x1;
    r->y1 = y1;
    r->x2 = x2;
    r->y2 = y2;
    return 0;
}

void lineset_extents(const object_header* record, int transformed, int32_t* x1, int32_t* y1, int32_t* x2,
                     int32_t* y2) {
    // The points lineset_get_vertex gives, the layout read once.
    vertex_layout v;
    if (!lineset_layout_of(record, &v)) return;
    // Index -1 stands for the reference point, which is a vertex of its own; the stored vertices
    // are offsets from it. A count of 3 therefore adds four points.
    for (int i = -1; i < v.count; ++i) {
        int32_t x = record->pos_x, y = record->pos_y;
        if (i >= 0) {
            int32_t dx, dy, dz;
            vertex_offsets(v, i, &dx, &dy, &dz);
            x = static_cast<int32_t>(static_cast<int64_t>(x) + dx);
            y = static_cast<int32_t>(static_cast<int64_t>(y) + dy);
        }
        // Each vertex is transformed before it is added, since transforming a finished box would
        // give a looser one under rotation.
        if (transformed) xf2_transform_point(x, y, &x, &y);
        extents_add_point(x1, y1, x2, y2, x, y);
    }
}

// Only widens the caller's box and leaves the record alone. Kinds not listed, and records too
// short for their kind, add nothing.
void obj_extents_2d(const object_header* r, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    switch (r->type) {
        case KIND_LINESET:
            lineset_extents(r, 0, x1, y1, x2, y2);
            break;
        case KIND_CIRCLE:
            if (data_bytes(r) >= 4) {
                // Held in 64 bits so the sums with the position are made in 64 bits too, and
                // clamp32 sees the true value.
                const int64_t rad = read_i32(obj_data(r));
                add_box(x1, y1, x2, y2, clamp32(r->pos_x - rad), clamp32(r->pos_y - rad), clamp32(r->pos_x + rad),
                        clamp32(r->pos_y + rad));
            }
            break;
        case KIND_ARC:
            arc_extents(r, x1, y1, x2, y2);
            break;
        case KIND_TEXT:
            text_extents(r, x1, y1, x2, y2);
            break;
        case KIND_SYMBOL:
        case KIND_GROUP:
            // An instance's members are not visited here, so its header box must already be up to
            // date.
            add_header_extents(r, x1, y1, x2, y2);
            break;
        case KIND_NODE:
            extents_add_point(x1, y1, x2, y2, r->pos_x, r->pos_y);
            break;
        case KIND_AUX: {
            int32_t lo[3], hi[3];
            // The depth values are dropped, since the running box is flat.
            if (aux_extents(r, obj_data(r), lo, hi) == 0) add_box(x1, y1, x2, y2, lo[0], lo[1], hi[0], hi[1]);
            break;
        }
        case KIND_ASSOC: {
            int32_t box[4];
            // The library's function pointer may be null. Any result other than 2 leaves the
            // object out of the box.
            if (assoc_library.extents != nullptr && assoc_library.extents(const_cast<uint8_t*>(obj_data(r)), box) == 2) add_box(x1, y1, x2, y2, box[0], box[1], box[2], box[3]);
            break;
        }
        case KIND_ELLIPSE:
            ellipse_extents(r, x1, y1, x2, y2);
            break;
        default:
            break;
    }
}

// Overwrites the box in the header, unlike the 2D function. A record whose layout or aux extents
// cannot be read keeps its old box but still reaches the marking step at the end.
void obj_extents_3d(object_header* r) {
    vertex_layout v;
    switch (r->type) {
        case KIND_LINESET_3D:
            if (lineset_layout_of(r, &v)) points_box_3d(r, v);
            break;
        case KIND_FACE_3D:
            if (face3d_layout_of(r, &v)) points_box_3d(r, v);
            break;
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D: {
            const int32_t base[3] = {r->pos_x, r->pos_y, r->pos_z};
            const double angles[3] = {0, 0, 0};
            // Running the rotate engine with no angle recomputes the instance's extents.
            const object_id id = r->segid;
            obj_rotate_3d(id, base, angles);
            // The pointer from before the rotation is not used again; the record is found anew by
            // id, because the marking step below needs a current one.
            if (obj_lookup(id, &r) != 0) return;
            break;
        }
        case KIND_NODE_3D:
            r->x1 = r->x2 = r->pos_x;
            r->y1 = r->y2 = r->pos_y;
            r->z1 = r->z2 = r->pos_z;
            break;
        case KIND_AUX_3D: {
            int32_t lo[3], hi[3];
            if (aux_extents(r, obj_data(r), lo, hi) == 0) {
                r->x1 = lo[0];
                r->y1 = lo[1];
                r->z1 = lo[2];
                r->x2 = hi[0];
                r->y2 = hi[1];
                r->z2 = hi[2];
            }
            break;
        }
        default:
            break;
    }
    // Objects without a stored id are not marked.
    if (objid_is_stored(r->segid)) obj_mark_modified(r);
}

int drawing_recalc_extents() {
    int32_t x1, y1, x2, y2;
    // The filter is shared state and has to be switched off before every return.
    walk_filter_displayed(1);
    extents_start(&x1, &y1, &x2, &y2);
    object_header* r = nullptr;
    app->walk_restart = 1;
    while (ref_walk_next(&r, 0) == 0) add_header_extents(r, &x1, &y1, &x2, &y2);
    // The drawing's own records from their pages' kept extents: made once after a change,
    // where a walk would read every record's header at each call (an import asks twice,
    // and the paint that follows needs the pages' extents anyway).
    obj_walk_view_extents(&x1, &y1, &x2, &y2);
    // The object being built is added separately. If it is a line set its box is first recomputed
    // from its vertices; for other kinds the call also returns 0 and the stored box is used.
    if (cur_krd->building_id != kNoObject && obj_lineset_extents(cur_krd->building_id) == 0 &&
        obj_locate(cur_krd->building_id, &r) == 0)
        add_header_extents(r, &x1, &y1, &x2, &y2);
    walk_filter_displayed(0);
    // With nothing displayed, the current view's world window becomes the extents, or the old ones
    // stay if there is no view. The -99 tells the caller that no object was measured.
    if (box_is_inverted(x1, y1, x2, y2)) {
        if (cur_krv != nullptr) std::memcpy(cur_settings->extents, cur_krv->world, sizeof cur_settings->extents);
        return -99;
    }
    cur_settings->extents[0] = x1;
    cur_settings->extents[1] = y1;
    cur_settings->extents[2] = x2;
    cur_settings->extents[3] = y2;
    return 0;
}

// Returns -99 at the first instance or drawing object that cannot be recalculated; boxes updated
// before that stay updated.
int obj_recalc_all_extents() {
    walk_filter_displayed(1);
    cursor_wait_begin();
    char text[160];
    std::strncpy(text, get_string(3935), sizeof text - 1);
    // strncpy writes no terminator when the string fills the buffer.
    text[sizeof text - 1] = '\0';
    CTbrUpdateStatusBar(9901, text);
    // Shared exit for failures inside the walks: both the wait cursor and the display filter were
    // switched on above.
    auto fail = [] {
        cursor_wait_end();
        walk_filter_displayed(0);
        return -99;
    };

    object_header* r = nullptr;
    // Plain objects of the definition pages first.
    app->walk_restart = 1;
    while (obj_walk_next_master(&r, 0) == 0) {
        const bool instance = r->type == KIND_SYMBOL || r->type == KIND_GROUP || r->type == KIND_AUX;
        // Instances wait for the depth walks below. Types above 100 are left out here, as in the
        // last walk.
        if (r->type <= 100 && !instance && !on_kind(r, PAGE_GROUPS, PAGE_SYMBOLS, PAGE_AUX)) {
            obj_recalc_extents(r->segid);
            obj_mark_modified(r);
        }
    }
    // Then instances, innermost nesting first.
    for (int depth = 1; depth <= 15; ++depth) {
        app->walk_restart = 1;
        while (obj_walk_next_master(&r, 0) == 0) {
            const bool instance = r->type == KIND_SYMBOL || r->type == KIND_GROUP || r->type == KIND_AUX;
            if (!instance || on_kind(r, PAGE_GROUPS, PAGE_SYMBOLS, PAGE_AUX) || sym_nesting_depth(r) != depth) continue;
            // The id is kept because the record is located again by it after the recalculation.
            const object_id id = r->segid;
            if (obj_recalc_extents(id) != 0) return fail();
            if (obj_locate(id, &r) == 0) obj_mark_modified(r);
        }
    }
    // Masters take the box of their members. Only masters carry member lists; other
    // records on those pages keep their own extents.
    app->walk_restart = 1;
    while (obj_walk_next_master(&r, 0) == 0) {
        if (!(r->page_kind == PAGE_GROUPS || r->page_kind == PAGE_SYMBOLS) || r->type != KIND_MASTER) continue;
        const int32_t* ids = nullptr;
        const int n = obj_member_list(r, &ids);
        int32_t x1, y1, x2, y2;
        extents_start(&x1, &y1, &x2, &y2);
        // Members that cannot be located are skipped. With no member found, the master keeps the
        // inside-out start box.
        for (int i = 0; i < n; ++i) {
            object_header* m = nullptr;
            if (obj_locate(ids[i], &m) == 0) add_header_extents(m, &x1, &y1, &x2, &y2);
        }
        r->x1 = x1;
        r->y1 = y1;
        r->x2 = x2;
        r->y2 = y2;
        obj_mark_modified(r);
    }
    // Last, every 2D drawing object.
    app->walk_restart = 1;
    // Comes last so that instances in the drawing are handled after the definitions they refer to.
    while (obj_walk_next_by_layer(&r, 0) == 0) {
        if (r->type > 100) continue;
        const object_id id = r->segid;
        if (obj_recalc_extents(id) != 0) return fail();
        if (obj_locate(id, &r) == 0) obj_mark_modified(r);
    }
    walk_filter_displayed(0);
    cursor_wait_end();
    return 0;
}
