// The transform engine of 2D and 3D objects by id.
#include "store/transform.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "geometry/geo2d.h"
#include "store/text_mirror.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "store/assoc_records.h"
#include "lumerk.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/undo_internal.h"
#include "store/vertex_layout.h"

namespace {

// Moves, turns, scales, mirrors and duplicates stored objects. Turning, scaling and mirroring
// mostly work on a byte copy of the record: its points are mapped, its angles, sizes or scales
// adjusted, and commit puts the copy back. Commit overwrites the record in place after logging its
// old values for undo, except that line sets and ellipses become a new record which replaces the
// old one. Callers must therefore go on with the returned id. Moves write to the record itself
// once the shifted points are known to fit, and leave undo logging to their caller.
constexpr int kFail = -99;
constexpr object_id kOff = kStoreOff;

// Refit record variants (the first value of an undo sub-kind 12 record).
constexpr int kRefitCircle = 1;
constexpr int kRefitArc = 2;
constexpr int kRefitText = 3;
constexpr int kRefitInstance = 4;
constexpr int kRefitNode = 5;

// 64-bit coordinates let a shifted point leave the int32 range without overflow, so that it can be
// tested before it is narrowed.
struct pt {
    int64_t x, y;
};

using record_bytes = std::vector<uint8_t>;

object_header* head_of(record_bytes& r) { return reinterpret_cast<object_header*>(r.data()); }

// The copy holds the header and the whole body, bytecn bytes in all, and does not depend on the
// store's pointer afterwards.
bool copy_of(object_id id, record_bytes* out) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(h);
    out->assign(b, b + h->bytecn);
    return true;
}

// The range test has to come first, because the world test takes int32 and a narrowed value could
// land back inside the world.
bool in_world(int64_t x, int64_t y) {
    return x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX &&
           geo_point_in_world(static_cast<int32_t>(x), static_cast<int32_t>(y)) == 0;
}

void show(int32_t message, int32_t appended = 0) {
    std::string text = get_string(message);
    if (appended != 0) text += get_string(appended);
    error_box(text.c_str());
}

int body_words(const object_header* h) { return (h->bytecn - kObjHeaderBytes) / 4; }

// The body words that hold absolute points: the arc's start and end, the ellipse's
// four points (x, y, z each).
struct absolute_points {
    int first_word = 0;
    int count = 0;
    int stride = 2;
};

// An arc has its radius in word 0, its start in words 1 and 2 and its end in 3 and 4. An ellipse's
// stride of 3 steps over each z. A body too short for its kind yields a count of 0, which leaves
// just the reference point to be mapped.
absolute_points absolute_points_of(const object_header* h) {
    if (h->type == KIND_ARC && body_words(h) >= 5) return {1, 2, 2};
    if (h->type == KIND_ELLIPSE && body_words(h) >= 12) return {0, 4, 3};
    return {};
}

int32_t word(const object_header* h, int w) { return read_i32(obj_data(h) + 4 * w); }
void set_word(object_header* h, int w, int32_t v) { std::memcpy(obj_data(h) + 4 * w, &v, 4); }
// Copied bytewise, as an offset in the body need not be aligned for a double.
double dbl(const object_header* h, int byte) {
    double v;
    std::memcpy(&v, obj_data(h) + byte, sizeof v);
    return v;
}
void set_dbl(object_header* h, int byte, double v) { std::memcpy(obj_data(h) + byte, &v, sizeof v); }
int16_t half(const object_header* h, int byte) { return read_i16(obj_data(h) + byte); }
void set_half(object_header* h, int byte, int16_t v) { std::memcpy(obj_data(h) + byte, &v, 2); }

bool is_instance(int kind) { return kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_AUX; }

// Every point of a record, absolute: the reference point, then a line set's vertices,
// then the absolute points of its data.
std::vector<pt> points_of(const object_header* h) {
    std::vector<pt> p{{h->pos_x, h->pos_y}};
    vertex_layout v{};
    // Vertices are stored as offsets from the reference point. They are made absolute here so that
    // one mapping function serves every point alike.
    if (h->type == KIND_LINESET && lineset_layout_of(h, &v)) {
        for (int i = 0; i < v.count; ++i) {
            int32_t dx, dy, dz;
            vertex_offsets(v, i, &dx, &dy, &dz);
            p.push_back({int64_t{h->pos_x} + dx, int64_t{h->pos_y} + dy});
        }
    }
    const absolute_points a = absolute_points_of(h);
    for (int i = 0; i < a.count; ++i)
        p.push_back({word(h, a.first_word + i * a.stride), word(h, a.first_word + i * a.stride + 1)});
    return p;
}

// Writes points back in the order points_of gave them; all of them lie in the world.
void put_points(object_header* h, const std::vector<pt>& p) {
    // The reference point goes first, because the vertex offsets below are taken from its new
    // position.
    h->pos_x = static_cast<int32_t>(p[0].x);
    h->pos_y = static_cast<int32_t>(p[0].y);
    size_t k = 1;
    vertex_layout v{};
    if (h->type == KIND_LINESET && lineset_layout_of(h, &v)) {
        for (int i = 0; i < v.count; ++i, ++k) {
            // Entries with a stride of 14 have their x offset 2 bytes in: entry 3 begins 42 bytes
            // after the first and its x is at 44. Only x and y are written, so the z offset stays.
            const int skip = v.stride == 14 ? 2 : 0;
            uint8_t* e = obj_data(h) + (v.entries - obj_data(h)) + i * v.stride + skip;
            const auto dx = static_cast<int32_t>(p[k].x - h->pos_x), dy = static_cast<int32_t>(p[k].y - h->pos_y);
            std::memcpy(e, &dx, 4);
            std::memcpy(e + 4, &dy, 4);
        }
    }
    const absolute_points a = absolute_points_of(h);
    for (int i = 0; i < a.count; ++i, ++k) {
        set_word(h, a.first_word + i * a.stride, static_cast<int32_t>(p[k].x));
        set_word(h, a.first_word + i * a.stride + 1, static_cast<int32_t>(p[k].y));
    }
}

// Maps every point with f (false: that point cannot be mapped); false, and nothing
// written, when any point fails.
template <class F>
bool map_points(object_header* h, F f) {
    // Extents are not among the points. Whoever maps a record must shift or recompute them as
    // well.
    std::vector<pt> p = points_of(h);
    for (pt& q : p)
        if (!f(q)) return false;
    put_points(h, p);
    return true;
}

void recompute(object_header* h) {
    if (h->type == KIND_LINESET) {
        lineset_record_extents(h);
        return;
    }
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    obj_extents_2d(h, &x1, &y1, &x2, &y2);
    h->x1 = x1;
    h->y1 = y1;
    h->x2 = x2;
    h->y2 = y2;
}

// Reads the values the record has now, so it must run before the record is overwritten. An
// instance's values go to the undo log in two parts, the second starting at the fourth value.
void log_refit(const object_header* h, int variant) {
    int32_t now[10] = {};
    if (!reshape_read(h, variant, now)) return;
    undo_log_change(h->segid, UNDO_RESHAPE, now, variant == kRefitInstance ? now + 3 : nullptr);
}

int refit_variant(int kind) {
    switch (kind) {
        case KIND_CIRCLE: return kRefitCircle;
        case KIND_ARC: return kRefitArc;
        case KIND_TEXT: return kRefitText;
        case KIND_SYMBOL: case KIND_GROUP: case KIND_AUX: return kRefitInstance;
        case KIND_NODE: return kRefitNode;
        default: return 0;
    }
}

// These kinds have no refit variant, so their change is undone through the replacement of one
// record by another.
bool rebuilt_kind(int kind) { return kind == KIND_LINESET || kind == KIND_ELLIPSE; }

}  // namespace

object_id obj_commit_rebuilt(object_id old_id, const std::vector<uint8_t>& rec) {
    // rec must hold at least a full header. The new record is built under a temporary id, and each
    // early failure closes it with obj_end(t, 0, 0, 0) and leaves the old object in place.
    object_header head;
    std::memcpy(&head, rec.data(), sizeof head);
    const int32_t t = obj_begin(head.type, head.layer, head.page_kind);
    if (t == kStoreOff) return kOff;
    object_header* built = nullptr;
    if (obj_locate(t, &built) != 0) {
        obj_end(t, 0, 0, 0);
        return kOff;
    }
    obj_copy_header(built, &head);
    // The copied header carries the size of the finished record, but no body has been added yet.
    // The size goes back to the header's own so that the data is counted from there.
    built->bytecn = kObjHeaderBytes;
    const int data = static_cast<int>(rec.size()) - kObjHeaderBytes;
    if (data > 0 && obj_add_data(t, rec.data() + kObjHeaderBytes, data) == kStoreOff) {
        obj_end(t, 0, 0, 0);
        return kOff;
    }
    const object_id made = obj_end(t, 1, 1, old_id);
    if (made == 0 || made == kOff) return kOff;
    undo_begin_group();
    object_header* h = nullptr;
    if (obj_locate(made, &h) == 0) {
        // The header is copied once more from rec, while the id, size, flags and page kind that
        // the finished record has received are kept. Taking the id from rec would give the new
        // record the old object's id.
        const int32_t id = h->segid;
        const int16_t bytes = h->bytecn, flags = h->flags, page_kind = h->page_kind;
        obj_copy_header(h, &head);
        h->segid = id;
        h->bytecn = bytes;
        h->flags = flags;
        h->page_kind = page_kind;
        obj_mark_modified(h);
    }
    undo_log_create(made);
    if ((head.app_flags & APP_DB_KEY) && obj_locate(made, &h) == 0) {
        // The key relation has to follow the object to its new id. If that fails, a message is
        // shown and the replacement still goes ahead.
        char key[256] = {};
        obj_db_key_copy(h, key);
        if (store_key_relation_moved.ask(static_cast<int16_t>(KRO_ERROR), key, old_id, made) == KRO_ERROR) show(7082);
    }
    // Comes after the creation is logged and within the same group, so that undo treats the new
    // record and the loss of the old one as one step.
    osl_replace_and_delete(old_id, made, 0, 0);
    undo_end_group();
    return made;
}

namespace {

}  // namespace

// For callers that change a record themselves: call it before the change. Kinds without a refit
// variant log nothing.
void obj_log_refit(object_id id) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return;
    if (const int variant = refit_variant(h->type); variant != 0) log_refit(h, variant);
}

namespace {

// Puts a changed copy back: in place with a refit record, or rebuilt. The object's id,
// the new id, or -990.
object_id commit(object_id id, record_bytes& rec) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return kOff;
    // Decided by the stored record's kind. This path returns a new id, the one below the id it was
    // given.
    if (rebuilt_kind(h->type)) return obj_commit_rebuilt(id, rec);
    undo_begin_group();
    if (const int variant = refit_variant(h->type); variant != 0) log_refit(h, variant);
    // The record is fetched again after logging, and is overwritten only when it still has the
    // copy's size, since the copy replaces it byte for byte.
    if (obj_get(id, &h) == 0 && h->bytecn == static_cast<int16_t>(rec.size())) {
        std::memcpy(h, rec.data(), rec.size());
        obj_mark_modified(h);
    }
    undo_end_group();
    // An instance's box depends on its master's members, so it can be worked out only once the new
    // placement is in the store.
    if (is_instance(head_of(rec)->type)) obj_recalc_extents(id);
    return id;
}

// Instance placement: x scale at body byte 0, y scale at 8, angle at 24.
constexpr int kInstanceBytes = 32;

void compose_instance(object_header* h, double r, double fx, double fy) {
    // A body too short to hold the placement is left as it is. The double at byte 16 is not
    // touched.
    if (h->bytecn - kObjHeaderBytes < kInstanceBytes) return;
    double sx = dbl(h, 0), sy = dbl(h, 8), a = dbl(h, 24);
    instance_compose_2d(&sx, &sy, &a, r, fx, fy);
    set_dbl(h, 0, sx);
    set_dbl(h, 8, sy);
    set_dbl(h, 24, a);
}

// Text body: size (int32), spacing, angle (tenths), width (hundredths) as int16.
constexpr int kTextAngle = 6;
constexpr int kTextWidth = 8;

// The four corners of a record's extents pass through f: the whole object's box stays
// in the world (the extents still inverted pass).
template <class F>
bool box_fits(const object_header* h, F f) {
    if (h->x1 > h->x2 || h->y1 > h->y2) return true;
    // The corners are copies, so f may alter them while the header keeps its extents.
    pt c[4] = {{h->x1, h->y1}, {h->x2, h->y1}, {h->x1, h->y2}, {h->x2, h->y2}};
    for (pt& q : c)
        if (!f(q)) return false;
    return true;
}

int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

}  // namespace

double xf_normalise_angle(double angle) {
    // Infinity would keep the loops below running forever, as taking 360 from it changes nothing.
    // For finite input the result lies in 0 to 360, with 360 itself kept: -90 gives 270, and 4000
    // gives 40 by way of the remainder.
    if (!std::isfinite(angle)) return angle;
    // A huge angle would never step down by 360 (the step is below its precision).
    if (angle < -3600.0 || angle > 3600.0) angle = std::fmod(angle, 360.0);
    while (angle < 0) angle += 360.0;
    while (angle > 360.0) angle -= 360.0;
    return angle;
}

namespace {

// Removes rounding noise near whole degrees, for angles from 0 up: 90.0004 and 89.9995 both become
// 90, while 45.5 stays. Without it, small errors would build up over repeated transforms.
double snap(double a) {
    const auto i = static_cast<int16_t>(std::trunc(a));
    if (a - i < 0.001) return i;
    const auto j = static_cast<int16_t>(std::trunc(a + 0.001));
    return j > a ? j : a;
}

}  // namespace

void instance_compose_2d(double* x_scale, double* y_scale, double* angle, double r, double fx, double fy) {
    // Takes one step at a time: r counts only when both factors are 1. A caller that needs a
    // scaling and a turn calls twice, as obj_mirror_2d does.
    if (r == 0.0 && fx == 1.0 && fy == 1.0) return;
    double a = snap(*angle);
    double sx = *x_scale, sy = *y_scale;
    if (fx == 1.0 && fy == 1.0) {
        a += r;
    } else if (fx == fy) {
        // An equal factor in x and y does not depend on direction, so the angle stays. Two equal
        // negative factors amount to a half turn and are held in the signs of the scales.
        sx *= fx;
        sy *= fy;
    } else {
        double m = 1;
        // A negative x factor is turned positive for the angle calculation, and m puts the sign
        // back into both scales. At angle 0, factors of -1 and 1 thus give scales of -1 and 1 with
        // the angle still 0, not a half turn.
        if (fx < 0) {
            fx = -fx;
            fy = -fy;
            m = -1;
        }
        const double c = std::cos(a * kXfRadPerDeg), s = std::sin(a * kXfRadPerDeg);
        // (A, B) is the scaled image of the instance's x axis and (C, D) that of its y axis. The
        // new angle is the direction of the first. For an angle of 30, scales of 1 and factors of
        // 1 and -1, (A, B) is (0.866, -0.5), so the angle becomes 330, the x scale 1 and the y
        // scale -1.
        const double A = c * sx * fx, B = s * sx * fy, C = -s * sy * fx, D = c * sy * fy;
        double p;
        // An x axis that has become vertical is given its quarter turn directly, by the sign of B.
        if (A > -1e-8 && A < 1e-8) {
            p = B < 0 ? 4.71238898 : 1.570796326795;
        } else {
            p = std::atan2(B, A);
            if (p < 0) p += kXfTwoPi;
        }
        a = snap(p * kXfDegPerRad);
        const double s2 = std::sin(a * kXfRadPerDeg), c2 = std::cos(a * kXfRadPerDeg);
        // The scales are recovered by dividing by the cosine or the sine of the new angle. The
        // cosine serves when the sine is about 0, which keeps the divisor away from zero.
        if (s2 >= -1e-8 && s2 <= 1e-8) {
            sx = m * A / c2;
            sy = m * D / c2;
        } else {
            sx = m * B / s2;
            sy = -m * C / s2;
        }
    }
    if (a < 0)
        a += 360.0;
    else if (a >= 360.0)
        a -= 360.0;
    *angle = snap(a);
    *x_scale = sx;
    *y_scale = sy;
}

void lineset_record_extents(object_header* h) {
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    // The reference point is the first of these points, so the box encloses it along with the
    // vertices.
    for (const pt& q : points_of(h)) extents_add_point(&x1, &y1, &x2, &y2, static_cast<int32_t>(q.x), static_cast<int32_t>(q.y));
    h->x1 = x1;
    h->y1 = y1;
    h->x2 = x2;
    h->y2 = y2;
}

// ---- Moves ------------------------------------------------------------------------------

namespace {

// The move of a record without the change notice (also used on scratch copies).
int shift_2d(object_header* h, int32_t dx, int32_t dy) {
    auto shift = [&](pt& q) {
        q.x += dx;
        q.y += dy;
        return in_world(q.x, q.y);
    };
    if (!box_fits(h, shift)) return kFail;
    // Worked out on a copy: nothing changes unless every point fits.
    record_bytes rec(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    if (!map_points(head_of(rec), shift)) return kFail;
    object_header* c = head_of(rec);
    // Extents that are still inverted stay as they are; shifting them would mean nothing. For the
    // others the corners have passed the world test above, so these sums fit.
    if (c->x1 <= c->x2 && c->y1 <= c->y2) {
        c->x1 += dx;
        c->x2 += dx;
        c->y1 += dy;
        c->y2 += dy;
    }
    std::memcpy(h, rec.data(), rec.size());
    return 0;
}

int shift_3d(object_header* h, int32_t dx, int32_t dy, int32_t dz) {
    if (!kind_is_3d(h->type)) {
        // z is tested before shift_2d runs, because shift_2d writes the record when it succeeds
        // and a later refusal would leave it half moved.
        const int64_t z = int64_t{h->pos_z} + dz;
        if (z < INT32_MIN || z > INT32_MAX || shift_2d(h, dx, dy) != 0) return kFail;
        h->pos_z = static_cast<int32_t>(z);
        return 0;
    }
    // A 3D kind is moved through its header alone, its box and reference point; the body is not
    // touched. Every sum is taken in 64 bits and tested before the first one is stored.
    const int64_t v[] = {int64_t{h->x1} + dx, int64_t{h->x2} + dx, int64_t{h->y1} + dy, int64_t{h->y2} + dy,
                         int64_t{h->z1} + dz, int64_t{h->z2} + dz, int64_t{h->pos_x} + dx, int64_t{h->pos_y} + dy,
                         int64_t{h->pos_z} + dz};
    const bool boxed = h->x1 <= h->x2;
    // The reference point's z, like the box's below, is held to the drawing's x range.
    if (!in_world(v[6], v[7]) || v[8] < cur_krd->min_x || v[8] > cur_krd->max_x) return kFail;
    if (boxed && (!in_world(v[0], v[2]) || !in_world(v[1], v[3]) || v[4] < cur_krd->min_x || v[5] > cur_krd->max_x))
        return kFail;
    if (boxed) {
        h->x1 = static_cast<int32_t>(v[0]);
        h->x2 = static_cast<int32_t>(v[1]);
        h->y1 = static_cast<int32_t>(v[2]);
        h->y2 = static_cast<int32_t>(v[3]);
        h->z1 = static_cast<int32_t>(v[4]);
        h->z2 = static_cast<int32_t>(v[5]);
    }
    h->pos_x = static_cast<int32_t>(v[6]);
    h->pos_y = static_cast<int32_t>(v[7]);
    h->pos_z = static_cast<int32_t>(v[8]);
    return 0;
}

}  // namespace

// Marks the record as modified but logs no undo; dup_move logs its own move after calling this
// path.
int obj_record_move_2d(object_header* h, int32_t dx, int32_t dy) {
    if (shift_2d(h, dx, dy) != 0) return kFail;
    obj_mark_modified(h);
    return 0;
}

int obj_move_2d(object_id id, int32_t dx, int32_t dy) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return kFail;
    // A linked object goes first, by the same displacement.
    if (h->type == KIND_LINESET && h->attr_segid != 0 && h->attr_segid != id) {
        if (obj_move_2d(h->attr_segid, dx, dy) != 0) return kFail;
        // The nested move works on the store, so this object's pointer is fetched anew before it
        // is used.
        if (obj_get(id, &h) != 0) return kFail;
    }
    // An associative object moves its own record; it follows its objects at the next update.
    if (h->type == KIND_ASSOC) {
        if (!assoc_move_record(h, dx, dy)) return kFail;
        obj_mark_modified(h);
        return 0;
    }
    return obj_record_move_2d(h, dx, dy);
}

int obj_record_move_3d(object_header* h, int32_t dx, int32_t dy, int32_t dz) {
    if (shift_3d(h, dx, dy, dz) != 0) return kFail;
    obj_mark_modified(h);
    return 0;
}

int obj_move_3d(object_id id, int32_t dx, int32_t dy, int32_t dz) {
    object_header* h = nullptr;
    // Unlike obj_move_2d, this moves neither a linked object along nor an associative record in
    // its own way.
    if (obj_get(id, &h) != 0) return kFail;
    return obj_record_move_3d(h, dx, dy, dz);
}

// ---- Rotation ---------------------------------------------------------------------------

object_id obj_rotate_2d(object_id id, int32_t cx, int32_t cy, double angle) {
    // Returns the id to use from here on: a new one for line sets and ellipses, the same one
    // otherwise, and -990 on failure. The angle is in degrees and is brought into 0 to 360 first.
    record_bytes rec;
    if (!copy_of(id, &rec)) return kOff;
    angle = xf_normalise_angle(angle);
    object_header* c = head_of(rec);
    auto turn = [&](pt& q) {
        // The point must lie in the world before the turn as well, since it is narrowed to int32
        // for the call.
        if (!in_world(q.x, q.y)) return false;
        auto x = static_cast<int32_t>(q.x), y = static_cast<int32_t>(q.y);
        if (geo_rotate_point(&x, &y, cx, cy, angle) != 0) return false;
        q = {x, y};
        return true;
    };
    const int kind = c->type;
    const bool geometric = kind == KIND_LINESET || kind == KIND_CIRCLE || kind == KIND_ARC || kind == KIND_ELLIPSE ||
                           kind == KIND_NODE || kind == KIND_TEXT || is_instance(kind);
    if (kind == KIND_ASSOC) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) return kOff;
        const int32_t at[2] = {cx, cy};
        int32_t turn[2];
        // The undo record takes int32 values, so the angle travels as the two halves of its bit
        // pattern. It is logged before the record is turned.
        std::memcpy(turn, &angle, sizeof turn);
        undo_log_change(id, UNDO_ROTATE_2D, at, turn);
        if (obj_get(id, &h) != 0 || !assoc_rotate_record(h, cx, cy, angle)) {
            show(3084);
            return kOff;
        }
        obj_mark_modified(h);
        return id;
    }
    // Other kinds have nothing to turn here: they are only marked as modified and keep their id.
    if (!geometric) {
        object_header* h = nullptr;
        if (obj_get(id, &h) == 0) obj_mark_modified(h);
        return id;
    }
    // Instances are checked by their box: the members turn with the placement.
    if ((is_instance(kind) && !box_fits(c, turn)) || !map_points(c, turn)) {
        show(3084);
        return kOff;
    }
    if (kind == KIND_TEXT && c->bytecn - kObjHeaderBytes >= 10) {
        // Both terms are tenths of a degree and the added angle is not negative, so one remainder
        // is enough: a text at 3500 turned by 20 degrees ends at 100.
        const int64_t a = (int64_t{half(c, kTextAngle)} + static_cast<int64_t>(std::trunc(angle * 10))) % 3600;
        set_half(c, kTextAngle, static_cast<int16_t>(a));
    }
    // A scanned raster image turns its picture, not its instance's placement.
    if (is_instance(kind) && !store_instance_turned_by_type.ask(false, c, angle)) compose_instance(c, angle, 1.0, 1.0);
    // Instances are left out because commit recalculates their extents after the new placement is
    // stored.
    if (!is_instance(kind)) recompute(c);
    return commit(id, rec);
}

// ---- Scaling ----------------------------------------------------------------------------

object_id obj_scale_2d(object_id id, double fx, double fy) { return obj_scale_about_2d(id, 0, 0, fx, fy); }

// Scaling about (px, py) is scaling about the origin of the point's offsets: each offset
// is scaled and rounded as a point about the origin would be.
object_id obj_scale_about_2d(object_id id, int32_t px, int32_t py, double fx, double fy) {
    record_bytes rec;
    if (!copy_of(id, &rec)) return kOff;
    object_header* c = head_of(rec);
    const int kind = c->type;
    auto scale = [&](pt& q) {
        // Each offset from (px, py) is scaled and rounded, then the point is added back: with px
        // at 100 and a factor of 1.2, an x of 110 becomes 112.
        const double x = std::trunc(geo_round_real(static_cast<double>(q.x - px) * fx)) + px;
        const double y = std::trunc(geo_round_real(static_cast<double>(q.y - py) * fy)) + py;
        // Written as a negated test so that a NaN is refused too, and placed before the casts,
        // which are defined only for values in range.
        if (!(x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)) return false;
        q = {static_cast<int64_t>(x), static_cast<int64_t>(y)};
        return in_world(q.x, q.y);
    };
    // Exactly one negative factor reverses the sense of rotation. Two negative ones make a half
    // turn, which keeps it.
    const bool opposite = (fx > 0 && fy < 0) || (fx < 0 && fy > 0);
    switch (kind) {
        case KIND_LINESET:
            if (!box_fits(c, scale)) {
                show(3030, 301);
                return kOff;
            }
            if (!map_points(c, scale)) {
                show(3087);
                return kOff;
            }
            break;
        case KIND_CIRCLE:
        case KIND_ARC:
        case KIND_ELLIPSE: {
            if (!map_points(c, scale)) {
                show(3087);
                return kOff;
            }
            if (kind != KIND_ELLIPSE) {
                // The radius is scaled as the point (radius, 0). Its sign is dropped afterwards,
                // and a result of 0 becomes 1 so that the circle or arc does not collapse.
                int32_t rx = word(c, 0), ry = 0;
                if (geo_scale_point(&rx, &ry, fx, fy) != 0) {
                    show(3087);
                    return kOff;
                }
                set_word(c, 0, rx == 0 ? 1 : std::abs(rx));
            }
            // A reversed sense would make the arc run over the complementary part of its circle,
            // so its start and end change places.
            if (opposite && kind == KIND_ARC) {
                const int32_t sx = word(c, 1), sy = word(c, 2);
                set_word(c, 1, word(c, 3));
                set_word(c, 2, word(c, 4));
                set_word(c, 3, sx);
                set_word(c, 4, sy);
            }
            if (opposite && kind == KIND_ELLIPSE) {
                // Start (third point) and end (fourth point) change places.
                for (int w = 0; w < 3; ++w) {
                    // Words 6 to 8 are the start and 9 to 11 the end, z included.
                    const int32_t s = word(c, 6 + w);
                    set_word(c, 6 + w, word(c, 9 + w));
                    set_word(c, 9 + w, s);
                }
            }
            break;
        }
        case KIND_TEXT: {
            if (c->bytecn - kObjHeaderBytes < 18) return kOff;
            // A zero y factor would divide the width by zero: refused like a point
            // leaving the world; so is a width that no longer fits its field.
            const double width = fy == 0.0 ? 0.0 : std::trunc(half(c, kTextWidth) * fx / fy);
            // The size takes fy and the width factor takes fx / fy, so that the letters' width
            // grows by fx in all: a size of 200 and a width of 100, scaled by 3 and 2, become 400
            // and 150.
            if (fy == 0.0 || width < INT16_MIN || width > INT16_MAX || !map_points(c, scale)) {
                show(3087);
                return kOff;
            }
            auto size = static_cast<int64_t>(std::trunc(word(c, 0) * fy));
            // Keeps the size at 2 or more in magnitude, so that repeated shrinking cannot bring it
            // to 0. The minus sign stays, as text_record_mirror reads it.
            if (size == -1) size = -2;
            if (size == 0 || size == 1) size = 2;
            set_word(c, 0, clamp32(size));
            set_half(c, kTextWidth, static_cast<int16_t>(width));
            // Runs once both fields are stored, because it reads their signs from the record. Mode
            // 1 recomputes the extents, so the common recompute below is not needed for texts.
            text_record_mirror(c, 1);
            return commit(id, rec);
        }
        case KIND_SYMBOL:
        case KIND_GROUP:
        case KIND_AUX:
            if (!box_fits(c, scale) || !map_points(c, scale)) {
                show(3030);
                return kOff;
            }
            // Scales the placement, not the members. The angle may change too when the factors
            // differ.
            compose_instance(c, 0.0, fx, fy);
            return commit(id, rec);
        case KIND_NODE:
            if (!map_points(c, scale)) {
                show(3030, 310);
                return kOff;
            }
            break;
        // A kind that has no scaling is marked as modified and keeps its geometry and its id.
        default: {
            object_header* h = nullptr;
            if (obj_get(id, &h) == 0) obj_mark_modified(h);
            return id;
        }
    }
    recompute(c);
    return commit(id, rec);
}

// ---- Mirror -----------------------------------------------------------------------------

object_id obj_mirror_2d(object_id id, const int32_t a[2], const int32_t b[2]) {
    // Returns the id to use from here on, as obj_rotate_2d does. The points a and b only give the
    // line; which comes first makes no difference to the image.
    record_bytes rec;
    if (!copy_of(id, &rec)) return kOff;
    object_header* c = head_of(rec);
    const int kind = c->type;
    auto mirror = [&](pt& q) {
        if (!in_world(q.x, q.y)) return false;
        int32_t p[2] = {static_cast<int32_t>(q.x), static_cast<int32_t>(q.y)};
        if (geo_mirror_point(p, a, b) != 0) return false;
        q = {p[0], p[1]};
        return true;
    };
    switch (kind) {
        case KIND_TEXT:
            if (text_mirror_line(c, a, b, 1) != 0) return kOff;  // it showed the message
            return commit(id, rec);
        case KIND_SYMBOL:
        case KIND_GROUP: {
            // Reflected about the x axis through the mirrored insertion point, then turned
            // by twice the line's direction.
            pt p{c->pos_x, c->pos_y};
            if (!mirror(p)) {
                show(1119);
                return kOff;
            }
            double dir = seg_angle_deg(a[0], a[1], b[0], b[1]);
            // A line has no sense of direction, so an angle over 180 is taken back by 180. Twice
            // the direction then stays within a full turn.
            if (dir + 180.0 > 360.0) dir -= 180.0;
            c->pos_x = static_cast<int32_t>(p.x);
            c->pos_y = static_cast<int32_t>(p.y);
            // The reflection has to come before the turn. An instance at 30 degrees mirrored about
            // a line at 45 goes to 330 with its y scale negated, and the turn by 90 brings it to
            // 60. In the other order it would end at 240.
            compose_instance(c, 0.0, 1.0, -1.0);
            compose_instance(c, xf_normalise_angle(2 * dir), 1.0, 1.0);
            return commit(id, rec);
        }
        case KIND_ASSOC: {
            // The associative library mirrors its own record in place.
            object_header* h = nullptr;
            if (obj_get(id, &h) != 0) return kOff;
            // A result of 2 is the success value. A library without a mirror function counts as a
            // failure.
            if (assoc_library.mirror == nullptr || assoc_library.mirror(obj_data(h), a, b) != 2) {
                show(1119);
                return kOff;
            }
            obj_mark_modified(h);
            return id;
        }
        case KIND_LINESET:
        case KIND_CIRCLE:
        case KIND_ARC:
        case KIND_ELLIPSE:
        case KIND_NODE:
            break;
        // Kinds not listed, KIND_AUX among them, come back unchanged and are not marked as
        // modified.
        default: return id;
    }
    if (!map_points(c, mirror)) {
        show(1119);
        return kOff;
    }
    // A reflection always reverses the sense of rotation, so start and end change places without
    // the sign test that scaling needs.
    if (kind == KIND_ARC) {
        const int32_t sx = word(c, 1), sy = word(c, 2);
        set_word(c, 1, word(c, 3));
        set_word(c, 2, word(c, 4));
        set_word(c, 3, sx);
        set_word(c, 4, sy);
    }
    if (kind == KIND_ELLIPSE) {
        for (int w = 0; w < 3; ++w) {
            const int32_t s = word(c, 6 + w);
            set_word(c, 6 + w, word(c, 9 + w));
            set_word(c, 9 + w, s);
        }
    }
    recompute(c);
    return commit(id, rec);
}

// ---- Duplicates -------------------------------------------------------------------------

namespace {

int dup_move(object_id id, int32_t dx, int32_t dy, int32_t dz, int layer, object_id* made, bool three_d) {
    // Cleared first, and filled in only at the very end, so a caller finds 0 there after a
    // failure.
    if (made != nullptr) *made = 0;
    if (layer < 0 || layer > 255) return kFail;
    // The copy's place is tried on a scratch copy of the record first, so that a copy
    // that would leave the world is never made.
    record_bytes trial;
    if (!copy_of(id, &trial)) return kFail;
    // A refusal at this point comes before the undo group is opened, so it leaves no trace in the
    // store or the undo log.
    if ((three_d ? shift_3d(head_of(trial), dx, dy, dz) : shift_2d(head_of(trial), dx, dy)) != 0)
        return kFail;
    undo_begin_group();
    const object_id copy = obj_duplicate(id, layer, 0);
    if (copy == kOff || copy == 0) {
        undo_end_group();
        return kFail;
    }
    // With no displacement the copy stays on top of its original, and no move is logged.
    if (dx != 0 || dy != 0 || dz != 0) {
        const int moved = three_d ? obj_move_3d(copy, dx, dy, dz) : obj_move_2d(copy, dx, dy);
        if (moved != 0) {
            undo_end_group();
            return kFail;
        }
        // The move functions log nothing themselves. The displacement is logged against the copy,
        // in the same group as its creation, so one undo takes back both.
        const int32_t d[3] = {dx, dy, dz};
        undo_log_change(copy, three_d ? UNDO_MOVE_3D : UNDO_MOVE_2D, d, nullptr);
    }
    undo_end_group();
    if (made != nullptr) *made = copy;
    return 0;
}

}  // namespace

int obj_dup_move_2d(object_id id, int32_t dx, int32_t dy, int layer, object_id* made) {
    return dup_move(id, dx, dy, 0, layer, made, false);
}

int obj_dup_move_3d(object_id id, int32_t dx, int32_t dy, int32_t dz, int layer, object_id* made) {
    return dup_move(id, dx, dy, dz, layer, made, true);
}
