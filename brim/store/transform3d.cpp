// The 3D rotation of the transform engine (see transform.h).
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/message_boxes.h"
#include "geometry/geo3d.h"
#include "store/transform.h"
#include "lumerk.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

// The status functions report failure as -99, while obj_turn_3d, which returns an object id,
// reports it as -990; the two must not be mixed when one calls the other.
constexpr int kFail = -99;
constexpr int kOff = -990;
// 3D instances: three scales, three angles (doubles), then the master or aux data id.
constexpr int kInstance3dBytes = 52;

// One rotation, with its base point and its angles in degrees, applied to point after point. The
// world is the int32 range; a point is carried in 64 bits so that a sum past that range is seen
// and not wrapped. On failure p keeps its old values.
struct turn {
    int32_t base[3];
    double angle[3];
    // The point turned; false when it would leave the world.
    bool operator()(int64_t p[3]) const {
        // Tested before the casts below, which would otherwise cut an outlying sum down to a wrong
        // point.
        for (int k = 0; k < 3; ++k)
            if (p[k] < INT32_MIN || p[k] > INT32_MAX) return false;
        int32_t x = static_cast<int32_t>(p[0]), y = static_cast<int32_t>(p[1]), z = static_cast<int32_t>(p[2]);
        if (geo_rotate_point_3d(&x, &y, &z, base[0], base[1], base[2], angle[0], angle[1], angle[2]) != 0)
            return false;
        p[0] = x, p[1] = y, p[2] = z;
        return true;
    }
};

// Copied bytewise because a vertex entry need not lie on a 4-byte boundary: with a stride of 14
// the coordinates start at bytes 2, 16, 30 and so on.
void write_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// Narrows without a check, so callers pass only corners already known to fit int32.
void set_box(object_header* h, const int64_t lo[3], const int64_t hi[3]) {
    h->x1 = static_cast<int32_t>(lo[0]);
    h->y1 = static_cast<int32_t>(lo[1]);
    h->z1 = static_cast<int32_t>(lo[2]);
    h->x2 = static_cast<int32_t>(hi[0]);
    h->y2 = static_cast<int32_t>(hi[1]);
    h->z2 = static_cast<int32_t>(hi[2]);
}

// The box must start either at a real point or inside out (lo at the maximum, hi at the minimum),
// so that the first point sets both ends.
void widen(int64_t lo[3], int64_t hi[3], const int64_t p[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
    }
}

// Line sets and faces: the reference point and every vertex made absolute, turned, and
// stored back as the new reference point and offsets from it.
bool turn_vertices(object_header* h, const turn& f) {
    vertex_layout v{};
    const bool ok = h->type == KIND_FACE_3D ? face3d_layout_of(h, &v) : lineset_layout_of(h, &v);
    if (!ok) return false;
    std::vector<std::array<int64_t, 3>> p(static_cast<size_t>(v.count) + 1);
    // Slot 0 holds the reference point and vertex i sits in slot i + 1.
    p[0] = {h->pos_x, h->pos_y, h->pos_z};
    for (int i = 0; i < v.count; ++i) {
        int32_t d[3];
        vertex_offsets(v, i, &d[0], &d[1], &d[2]);
        p[static_cast<size_t>(i) + 1] = {int64_t{h->pos_x} + d[0], int64_t{h->pos_y} + d[1], int64_t{h->pos_z} + d[2]};
    }
    for (auto& q : p)
        if (!f(q.data())) return false;
    // Two points inside the world can still lie too far apart for a 32-bit offset: -2,000,000,000
    // and 2,000,000,000 differ by 4,000,000,000. This is tested before the first write, so a
    // refusal leaves the record whole.
    for (size_t i = 1; i < p.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (p[i][k] - p[0][k] < INT32_MIN || p[i][k] - p[0][k] > INT32_MAX) return false;
    // The box starts at the turned reference point, so it holds that point as well as the
    // vertices.
    int64_t lo[3] = {p[0][0], p[0][1], p[0][2]}, hi[3] = {p[0][0], p[0][1], p[0][2]};
    // The entries lie inside h's own record, so these writes change it directly.
    auto* entries = const_cast<uint8_t*>(v.entries);
    for (int i = 0; i < v.count; ++i) {
        const auto& q = p[static_cast<size_t>(i) + 1];
        // Entries of 14 bytes carry two bytes ahead of their coordinates, which stay untouched.
        uint8_t* e = entries + i * v.stride + (v.stride == 14 ? 2 : 0);
        for (int k = 0; k < 3; ++k) write_i32(e + 4 * k, static_cast<int32_t>(q[k] - p[0][k]));
        widen(lo, hi, q.data());
    }
    h->pos_x = static_cast<int32_t>(p[0][0]);
    h->pos_y = static_cast<int32_t>(p[0][1]);
    h->pos_z = static_cast<int32_t>(p[0][2]);
    set_box(h, lo, hi);
    return true;
}

// Instances: the insertion point turned and the rotation composed into the placement;
// a symbol or group instance is measured again through its members.
bool turn_instance(object_header* h, const turn& f, bool box_from_corners) {
    // The scales and angles are read and written as raw bytes below, so a shorter body is refused
    // first.
    if (h->bytecn < kObjHeaderBytes + kInstance3dBytes) return false;
    int64_t at[3] = {h->pos_x, h->pos_y, h->pos_z};
    if (!f(at)) return false;
    int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    // A box stored inside out has no corners to turn.
    const bool boxed = h->x1 <= h->x2 && h->y1 <= h->y2 && h->z1 <= h->z2;
    if (box_from_corners && boxed) {
        // The bits of c pick the corner: c = 5 (binary 101) takes x2, y1, z2. A corner leaving the
        // world fails the whole turn, even though the member walk might have given a smaller box.
        for (int c = 0; c < 8; ++c) {
            int64_t q[3] = {c & 1 ? h->x2 : h->x1, c & 2 ? h->y2 : h->y1, c & 4 ? h->z2 : h->z1};
            if (!f(q)) return false;
            widen(lo, hi, q);
        }
    }
    uint8_t* d = obj_data(h);
    double s[3], a[3];
    std::memcpy(s, d, sizeof s);
    std::memcpy(a, d + 24, sizeof a);
    // Factors of 1.0 leave only the rotation to be composed with the stored placement.
    geo_scale_rotate_points_3d(&s[0], &s[1], &s[2], &a[0], &a[1], &a[2], 1.0, 1.0, 1.0, f.angle[0], f.angle[1],
                               f.angle[2]);
    std::memcpy(d, s, sizeof s);
    std::memcpy(d + 24, a, sizeof a);
    // The new position and placement must be in the record before the walk below, which reads both
    // from it.
    h->pos_x = static_cast<int32_t>(at[0]);
    h->pos_y = static_cast<int32_t>(at[1]);
    h->pos_z = static_cast<int32_t>(at[2]);
    if (!box_from_corners) return true;
    // The members walked at their new place give the tight box; an instance whose master
    // cannot be walked keeps its old box turned, which still holds it.
    int32_t acc[6];
    // An empty master walks successfully but leaves acc inside out, so the comparisons send it to
    // the turned box too.
    extents_start_3d(acc);
    if (obj_walk_extents_3d(h, acc) == 0 && acc[0] <= acc[3] && acc[1] <= acc[4] && acc[2] <= acc[5]) {
        const int64_t a[3] = {acc[0], acc[1], acc[2]}, b[3] = {acc[3], acc[4], acc[5]};
        set_box(h, a, b);
    } else if (boxed) {
        set_box(h, lo, hi);
    }
    return true;
}

}  // namespace

int obj_record_rotate_3d(object_header* h, const int32_t base[3], const double angles[3]) {
    turn f{{base[0], base[1], base[2]}, {0, 0, 0}};
    // A NaN or infinite angle is refused before anything is copied, and without a message.
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(angles[k])) return kFail;
        f.angle[k] = xf_normalise_angle(angles[k]);
    }
    // Worked on a copy, so that a point leaving the world leaves the record as it was.
    std::vector<uint8_t> copy(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    auto* c = reinterpret_cast<object_header*>(copy.data());
    bool ok = false;
    switch (c->type) {
        case KIND_LINESET_3D:
        case KIND_FACE_3D: ok = turn_vertices(c, f); break;
        case KIND_NODE_3D: {
            int64_t p[3] = {c->pos_x, c->pos_y, c->pos_z};
            ok = f(p);
            if (ok) {
                c->pos_x = static_cast<int32_t>(p[0]);
                c->pos_y = static_cast<int32_t>(p[1]);
                c->pos_z = static_cast<int32_t>(p[2]);
                // A node has no size, so both corners of its box are the point itself.
                set_box(c, p, p);
            }
            break;
        }
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D: ok = turn_instance(c, f, true); break;
        case KIND_AUX_3D:
            // With false the box is neither turned nor walked; the extents are taken afterwards,
            // from the new placement.
            ok = turn_instance(c, f, false);
            if (ok) obj_extents_3d(c);
            break;
        // A kind that cannot turn fails silently; the message below is for a turn that was tried.
        default: return kFail;
    }
    if (!ok) {
        error_box(get_string(3084));
        return kFail;
    }
    // A turn never changes the record's length, so the copy fits back over the original.
    std::memcpy(h, copy.data(), copy.size());
    obj_mark_modified(h);
    return 0;
}

int obj_rotate_3d(object_id id, const int32_t base[3], const double angles[3]) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return kFail;
    return obj_record_rotate_3d(h, base, angles);
}

// The stored record is only read here: the turn works on a private copy, which is then committed
// under a new id. A failed turn ends before the commit, and its -99 becomes -990.
object_id obj_turn_3d(object_id id, const int32_t base[3], const double angles[3]) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || (h->flags & OBJ_DELETED)) return kOff;
    std::vector<uint8_t> copy(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    if (obj_record_rotate_3d(reinterpret_cast<object_header*>(copy.data()), base, angles) != 0) return kOff;
    return obj_commit_rebuilt(id, copy);
}
