// The instance walks of the transform engine (see transform.h): the extents of objects
// placed through the 2D and 3D instance-transform stacks, and the expansion of a member
// copy into the drawing's own coordinates.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "store/symbol_masters.h"
#include "store/text_mirror.h"
#include "store/transform.h"
#include "geometry/xform_stack.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/vertex_layout.h"
#include "store/object_header.h"
#include "store/objid.h"

namespace {

constexpr int kOff = -990;
constexpr int kFail = -99;
// Instances: scales at body byte 0 (three doubles), angles at 24, the master id at 48.
constexpr int kInstanceBytes = 52;
// Texts: size (int32), then int16 spacing, angle, width factor.
constexpr int kTextAngle = 6;
constexpr int kTextWidth = 8;
constexpr int kTextHead = 18;

using record_bytes = std::vector<uint8_t>;

object_header* head_of(record_bytes& r) { return reinterpret_cast<object_header*>(r.data()); }

int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

int32_t word(const object_header* h, int w) { return read_i32(obj_data(h) + 4 * w); }
void set_word(object_header* h, int w, int32_t v) { std::memcpy(obj_data(h) + 4 * w, &v, 4); }
double dbl(const object_header* h, int byte) {
    double v;
    std::memcpy(&v, obj_data(h) + byte, sizeof v);
    return v;
}
void set_dbl(object_header* h, int byte, double v) { std::memcpy(obj_data(h) + byte, &v, sizeof v); }
int body_bytes(const object_header* h) { return h->bytecn - kObjHeaderBytes; }

bool nested() { return ctx_xf_nesting() > 0; }

// Keeps the nesting level on every path out of an instance.
struct nesting_level {
    nesting_level() { ctx_set_xf_nesting(static_cast<int16_t>(ctx_xf_nesting() + 1)); }
    ~nesting_level() { ctx_set_xf_nesting(static_cast<int16_t>(ctx_xf_nesting() - 1)); }
    nesting_level(const nesting_level&) = delete;
    nesting_level& operator=(const nesting_level&) = delete;
};

// The masters being walked, outermost first: a master met again inside itself (a damaged
// drawing) fails the walk instead of recursing without end.
std::vector<int32_t> g_masters;
constexpr size_t kMaxLevels = 64;

struct master_level {
    bool entered = false;
    explicit master_level(int32_t id) {
        if (g_masters.size() >= kMaxLevels || std::find(g_masters.begin(), g_masters.end(), id) != g_masters.end())
            return;
        g_masters.push_back(id);
        entered = true;
    }
    ~master_level() {
        if (entered) g_masters.pop_back();
    }
    master_level(const master_level&) = delete;
    master_level& operator=(const master_level&) = delete;
};

// The members of a master, each id read before any of them is fetched (fetching may move
// the master's record).
bool member_ids(int32_t master_id, std::vector<int32_t>* out) {
    object_header* master = nullptr;
    if (obj_get(master_id, &master) != 0) return false;
    const int32_t* ids = nullptr;
    const int n = obj_member_list(master, &ids);
    out->resize(static_cast<size_t>(std::max(n, 0)));
    if (n > 0) std::memcpy(out->data(), ids, sizeof(int32_t) * static_cast<size_t>(n));
    return true;
}

bool copy_of(int32_t id, record_bytes* out) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(h);
    out->assign(b, b + h->bytecn);
    // One spare byte, so that a text read to its end always finds its terminator.
    out->push_back(0);
    return true;
}

// ---- 2D ------------------------------------------------------------------------------------

void map2(int32_t* x, int32_t* y) { xf2_transform_point(*x, *y, x, y); }

void map_word_pair(object_header* h, int w) {
    int32_t x = word(h, w), y = word(h, w + 1);
    map2(&x, &y);
    set_word(h, w, x);
    set_word(h, w + 1, y);
}

void swap_words(object_header* h, int a, int b, int n) {
    for (int k = 0; k < n; ++k) {
        const int32_t t = word(h, a + k);
        set_word(h, a + k, word(h, b + k));
        set_word(h, b + k, t);
    }
}

// A line set's vertices through the top entry, stored back as offsets from the new
// first vertex. False when an offset no longer fits. The box is left to the caller, which
// measures the placed record.
bool map_lineset(object_header* h) {
    vertex_layout v{};
    if (!lineset_layout_of(h, &v)) return true;
    // Kept between calls: an expansion maps every member of every instance.
    static std::vector<std::array<int32_t, 2>> p;
    p.resize(static_cast<size_t>(v.count));
    for (int i = 0; i < v.count; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(v, i, &dx, &dy, &dz);
        p[static_cast<size_t>(i)] = {clamp32(int64_t{h->pos_x} + dx), clamp32(int64_t{h->pos_y} + dy)};
        map2(&p[static_cast<size_t>(i)][0], &p[static_cast<size_t>(i)][1]);
    }
    int32_t x = h->pos_x, y = h->pos_y;
    map2(&x, &y);
    for (const auto& q : p)
        if (int64_t{q[0]} - x < INT32_MIN || int64_t{q[0]} - x > INT32_MAX || int64_t{q[1]} - y < INT32_MIN ||
            int64_t{q[1]} - y > INT32_MAX)
            return false;
    h->pos_x = x;
    h->pos_y = y;
    const int skip = v.stride == 14 ? 2 : 0;
    for (int i = 0; i < v.count; ++i) {
        uint8_t* e = obj_data(h) + (v.entries - obj_data(h)) + i * v.stride + skip;
        const int32_t d[2] = {p[static_cast<size_t>(i)][0] - x, p[static_cast<size_t>(i)][1] - y};
        std::memcpy(e, d, sizeof d);
    }
    return true;
}

// Places a 2D record by the top entry of the 2D stack: every point mapped, radii and text
// sizes scaled, the turn of a mirrored placement kept counter-clockwise. False when the
// record cannot take the placement.
bool map_record_2d(object_header* h) {
    const xform2d_entry* e = xf2_stack_top();
    if (e == nullptr) return false;
    const double sx = e->kind & kXfScale ? e->scale_x : 1.0, sy = e->kind & kXfScale ? e->scale_y : 1.0;
    const bool opposite = (sx > 0 && sy < 0) || (sx < 0 && sy > 0);
    if (h->type == KIND_LINESET) return map_lineset(h);
    map2(&h->pos_x, &h->pos_y);
    switch (h->type) {
        case KIND_CIRCLE:
            if (body_bytes(h) >= 4) set_word(h, 0, clamp32(std::llabs(static_cast<int64_t>(std::trunc(word(h, 0) * sx)))));
            break;
        case KIND_ARC:
            if (body_bytes(h) < 20) return false;
            set_word(h, 0, clamp32(std::llabs(static_cast<int64_t>(std::trunc(word(h, 0) * sx)))));
            map_word_pair(h, 1);
            map_word_pair(h, 3);
            if (opposite) swap_words(h, 1, 3, 2);
            break;
        case KIND_ELLIPSE:
            if (body_bytes(h) < 48) return false;
            for (int w = 0; w < 12; w += 3) map_word_pair(h, w);
            if (opposite) swap_words(h, 6, 9, 3);
            break;
        case KIND_TEXT: {
            if (body_bytes(h) < kTextHead || sy == 0.0) return false;
            const double width = std::trunc(read_i16(obj_data(h) + kTextWidth) * sx / sy);
            if (width < INT16_MIN || width > INT16_MAX) return false;
            set_word(h, 0, clamp32(static_cast<int64_t>(std::trunc(word(h, 0) * sy))));
            const int16_t w16 = static_cast<int16_t>(width);
            std::memcpy(obj_data(h) + kTextWidth, &w16, 2);
            // The text turns with its placement; kept within a turn like every stored angle.
            int64_t a = read_i16(obj_data(h) + kTextAngle) + static_cast<int64_t>(std::trunc(e->rotation * 10));
            a %= 3600;
            if (a < 0) a += 3600;
            const auto a16 = static_cast<int16_t>(a);
            std::memcpy(obj_data(h) + kTextAngle, &a16, 2);
            text_record_mirror(h, 0);
            break;
        }
        case KIND_SYMBOL:
        case KIND_GROUP:
        case KIND_AUX: {
            if (body_bytes(h) < kInstanceBytes) return false;
            double isx = dbl(h, 0), isy = dbl(h, 8), a = dbl(h, 24);
            if (h->type == KIND_AUX) {
                isx *= sx;
                isy *= sy;
            } else {
                instance_compose_2d(&isx, &isy, &a, 0.0, sx, sy);
            }
            instance_compose_2d(&isx, &isy, &a, e->rotation, 1.0, 1.0);
            set_dbl(h, 0, isx);
            set_dbl(h, 8, isy);
            set_dbl(h, 24, a);
            break;
        }
        default: break;
    }
    return true;
}

void widen_box(int32_t acc[4], int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    extents_add_point(&acc[0], &acc[1], &acc[2], &acc[3], x1, y1);
    extents_add_point(&acc[0], &acc[1], &acc[2], &acc[3], x2, y2);
}

// A box measured in the master's coordinates, its four corners placed.
void widen_placed_box(int32_t acc[4], int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 > x2 || y1 > y2) return;
    if (!nested()) {
        widen_box(acc, x1, y1, x2, y2);
        return;
    }
    const int32_t xs[2] = {x1, x2}, ys[2] = {y1, y2};
    for (int32_t x : xs)
        for (int32_t y : ys) {
            int32_t px = x, py = y;
            map2(&px, &py);
            extents_add_point(&acc[0], &acc[1], &acc[2], &acc[3], px, py);
        }
}

int walk_instance_2d(const object_header* r, int32_t acc[4]);

// Members measured by one walk from the top. Nested masters multiply the work level by
// level (ten instances of a master of ten instances ...), so past this many members a
// nested instance is measured by its own stored box, placed: a box that may be wider than
// the ink under a turn, but found in time whatever the depth.
constexpr long kExactWalkMembers = 200000;
long g_walk_members = 0;

// A nested instance whose box, as the member stores it, gives its placed extents: exactly
// when the placement turns by whole quarters (the box's corners are then the extreme
// points), and after the walk has measured more members than it can afford.
bool box_stands_for_instance(const object_header* r) {
    if (!nested() || r->x1 > r->x2 || r->y1 > r->y2) return false;
    if (g_walk_members > kExactWalkMembers) return true;
    const xform2d_entry* e = xf2_stack_top();
    return e != nullptr && std::fmod(e->rotation, 90.0) == 0.0;
}

int walk_2d(const object_header* r, int32_t acc[4]) {
    switch (r->type) {
        case KIND_LINESET:
            lineset_extents(r, nested() ? 1 : 0, &acc[0], &acc[1], &acc[2], &acc[3]);
            return 0;
        case KIND_SYMBOL:
        case KIND_GROUP:
            if (box_stands_for_instance(r)) {
                widen_placed_box(acc, r->x1, r->y1, r->x2, r->y2);
                return 0;
            }
            return walk_instance_2d(r, acc);
        case KIND_AUX:
        case KIND_ASSOC: {
            int32_t x1, y1, x2, y2;
            extents_start(&x1, &y1, &x2, &y2);
            obj_extents_2d(r, &x1, &y1, &x2, &y2);
            widen_placed_box(acc, x1, y1, x2, y2);
            return 0;
        }
        case KIND_CIRCLE:
        case KIND_ARC:
        case KIND_ELLIPSE:
        case KIND_TEXT:
        case KIND_NODE: {
            if (!nested()) {
                obj_extents_2d(r, &acc[0], &acc[1], &acc[2], &acc[3]);
                return 0;
            }
            const auto* b = reinterpret_cast<const uint8_t*>(r);
            record_bytes c(b, b + r->bytecn);
            c.push_back(0);
            if (map_record_2d(head_of(c))) obj_extents_2d(head_of(c), &acc[0], &acc[1], &acc[2], &acc[3]);
            return 0;
        }
        default:
            if (r->type > 100 && r->x1 <= r->x2) widen_placed_box(acc, r->x1, r->y1, r->x2, r->y2);
            return 0;
    }
}

int walk_instance_2d(const object_header* r, int32_t acc[4]) {
    if (body_bytes(r) < kInstanceBytes) return 0;
    const int32_t master = instance_master(r);
    if (master == kNoMasterId) return 0;
    const master_level level_of_master(master);
    if (!level_of_master.entered) return kOff;
    std::vector<int32_t> ids;
    if (!member_ids(master, &ids)) return kOff;
    const xform2d_placement placement{dbl(r, 0), dbl(r, 8), dbl(r, 24), r->pos_x, r->pos_y};
    if (xf2_stack_push_instance(&placement) != 0) return kOff;
    int rc = 0;
    {
        nesting_level level;
        g_walk_members += static_cast<long>(ids.size());
        for (int32_t id : ids) {
            record_bytes copy;
            if (!copy_of(id, &copy)) {
                rc = kOff;
                break;
            }
            if (walk_2d(head_of(copy), acc) != 0) rc = kOff;
        }
    }
    xf2_stack_pop();
    return rc;
}

// ---- 3D ------------------------------------------------------------------------------------

void map3(int32_t p[3]) {
    if (!nested()) return;
    const int32_t in[3] = {p[0], p[1], p[2]};
    xf3_transform_point(in, p);
}

void widen3(int32_t acc[6], const int32_t p[3]) {
    for (int k = 0; k < 3; ++k) {
        acc[k] = std::min(acc[k], p[k]);
        acc[k + 3] = std::max(acc[k + 3], p[k]);
    }
}

void widen_placed_box_3d(int32_t acc[6], const int32_t lo[3], const int32_t hi[3]) {
    if (lo[0] > hi[0] || lo[1] > hi[1] || lo[2] > hi[2]) return;
    for (int c = 0; c < 8; ++c) {
        int32_t p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
        map3(p);
        widen3(acc, p);
    }
}

int walk_3d(const object_header* r, int32_t acc[6]);

int walk_instance_3d(const object_header* r, int32_t acc[6]) {
    if (body_bytes(r) < kInstanceBytes) return 0;
    const int32_t master = instance_master(r);
    if (master == kNoMasterId) return 0;
    const master_level level_of_master(master);
    if (!level_of_master.entered) return kFail;
    std::vector<int32_t> ids;
    if (!member_ids(master, &ids)) return kFail;
    const xform3d_placement placement{dbl(r, 0),  dbl(r, 8), dbl(r, 16), dbl(r, 24), dbl(r, 32),
                                      dbl(r, 40), r->pos_x,  r->pos_y,   r->pos_z};
    if (xf3_stack_push_instance(&placement) != 0) return kFail;
    int rc = 0;
    {
        nesting_level level;
        for (int32_t id : ids) {
            record_bytes copy;
            if (!copy_of(id, &copy)) {
                rc = kFail;
                break;
            }
            if (walk_3d(head_of(copy), acc) != 0) rc = kFail;
        }
    }
    xf3_stack_pop();
    return rc;
}

int walk_3d(const object_header* r, int32_t acc[6]) {
    switch (r->type) {
        case KIND_LINESET_3D:
        case KIND_FACE_3D: {
            vertex_layout v{};
            const bool ok = r->type == KIND_FACE_3D ? face3d_layout_of(r, &v) : lineset_layout_of(r, &v);
            int32_t p[3] = {r->pos_x, r->pos_y, r->pos_z};
            map3(p);
            widen3(acc, p);
            for (int i = 0; ok && i < v.count; ++i) {
                int32_t d[3];
                vertex_offsets(v, i, &d[0], &d[1], &d[2]);
                int32_t q[3] = {clamp32(int64_t{r->pos_x} + d[0]), clamp32(int64_t{r->pos_y} + d[1]),
                                clamp32(int64_t{r->pos_z} + d[2])};
                map3(q);
                widen3(acc, q);
            }
            return 0;
        }
        case KIND_NODE_3D: {
            int32_t p[3] = {r->pos_x, r->pos_y, r->pos_z};
            map3(p);
            widen3(acc, p);
            return 0;
        }
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
            return walk_instance_3d(r, acc);
        case KIND_AUX_3D: {
            int32_t lo[3], hi[3];
            if (aux_extents(r, obj_data(r), lo, hi) == 0) widen_placed_box_3d(acc, lo, hi);
            return 0;
        }
        default: {
            // A 2D object inside a 3D master lies in the plane of its own z.
            if (r->type < 100 && r->x1 <= r->x2 && r->y1 <= r->y2) {
                const int32_t lo[3] = {r->x1, r->y1, r->pos_z}, hi[3] = {r->x2, r->y2, r->pos_z};
                widen_placed_box_3d(acc, lo, hi);
            }
            return 0;
        }
    }
}

// Runs a walk from the top level whatever the caller's nesting, restoring it after.
template <typename Walk>
int walk_from_top(Walk walk) {
    const int16_t saved = ctx_xf_nesting();
    ctx_set_xf_nesting(0);
    g_walk_members = 0;
    const int rc = walk();
    ctx_set_xf_nesting(saved);
    return rc;
}

}  // namespace

void extents_start_3d(int32_t acc[6]) {
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    // z takes the limits of x.
    acc[0] = x1, acc[1] = y1, acc[2] = x1;
    acc[3] = x2, acc[4] = y2, acc[5] = x2;
}

int obj_walk_extents_2d(const object_header* record, int32_t acc[4]) {
    if (!nested()) g_walk_members = 0;
    return walk_2d(record, acc);
}

int obj_walk_extents_3d(const object_header* record, int32_t acc[6]) { return walk_3d(record, acc); }

int obj_recalc_extents(object_id id) {
    record_bytes rec;
    if (!copy_of(id, &rec)) {
        object_header* h = nullptr;
        if (obj_lookup(id, &h) != 0) return kOff;
        const auto* b = reinterpret_cast<const uint8_t*>(h);
        rec.assign(b, b + h->bytecn);
        rec.push_back(0);
    }
    const object_header* c = head_of(rec);
    const bool three_d = c->type > 100;
    int32_t acc[6];
    if (three_d)
        extents_start_3d(acc);
    else
        extents_start(&acc[0], &acc[1], &acc[2], &acc[3]);
    const int rc = walk_from_top([&] { return three_d ? walk_3d(c, acc) : walk_2d(c, acc); });
    if (rc != 0) return kOff;
    object_header* h = nullptr;
    if (obj_lookup(id, &h) != 0) return kOff;
    const bool empty = three_d ? acc[0] > acc[3] || acc[1] > acc[4] || acc[2] > acc[5] : acc[0] > acc[2] || acc[1] > acc[3];
    if (empty) {
        // An instance of an empty master stands at its insertion point; other objects
        // that measure nothing keep the box they had.
        if (h->type == KIND_SYMBOL || h->type == KIND_GROUP) {
            h->x1 = h->x2 = h->pos_x;
            h->y1 = h->y2 = h->pos_y;
        }
        return 0;
    }
    if (three_d) {
        h->x1 = acc[0], h->y1 = acc[1], h->z1 = acc[2];
        h->x2 = acc[3], h->y2 = acc[4], h->z2 = acc[5];
    } else {
        h->x1 = acc[0], h->y1 = acc[1], h->x2 = acc[2], h->y2 = acc[3];
    }
    return 0;
}

int obj_record_expand_2d(object_header* record) {
    if (ctx_xf_nesting() <= 0 || app->xf_expanding != 1) return kFail;
    if (record->type > 100 || !map_record_2d(record)) return kFail;
    int32_t acc[4];
    extents_start(&acc[0], &acc[1], &acc[2], &acc[3]);
    // A nested instance now carries the whole placement: it is measured with the stack's
    // entries taken off, else the walk into it would place it a second time.
    std::vector<xform2d_entry> above;
    if (record->type == KIND_SYMBOL || record->type == KIND_GROUP)
        for (xform2d_entry e{}; xf2_stack_pop_entry(&e) == 0;) above.push_back(e);
    const int rc = walk_from_top([&] { return walk_2d(record, acc); });
    for (size_t i = above.size(); i-- > 0;) xf2_stack_push_entry(&above[i]);
    if (rc != 0) return kFail;
    if (acc[0] <= acc[2] && acc[1] <= acc[3]) {
        record->x1 = acc[0], record->y1 = acc[1], record->x2 = acc[2], record->y2 = acc[3];
    }
    obj_mark_modified(record);
    return 0;
}

int obj_record_expand_3d(object_header* record) {
    if (ctx_xf_nesting() <= 0 || app->xf_expanding != 1) return kFail;
    vertex_layout v{};
    switch (record->type) {
        case KIND_LINESET_3D:
        case KIND_FACE_3D: {
            const bool ok = record->type == KIND_FACE_3D ? face3d_layout_of(record, &v) : lineset_layout_of(record, &v);
            if (!ok) return kFail;
            std::vector<std::array<int32_t, 3>> p(static_cast<size_t>(v.count) + 1);
            p[0] = {record->pos_x, record->pos_y, record->pos_z};
            for (int i = 0; i < v.count; ++i) {
                int32_t d[3];
                vertex_offsets(v, i, &d[0], &d[1], &d[2]);
                p[static_cast<size_t>(i) + 1] = {clamp32(int64_t{record->pos_x} + d[0]),
                                                 clamp32(int64_t{record->pos_y} + d[1]),
                                                 clamp32(int64_t{record->pos_z} + d[2])};
            }
            for (auto& q : p) map3(q.data());
            for (size_t i = 1; i < p.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    if (int64_t{p[i][k]} - p[0][k] < INT32_MIN || int64_t{p[i][k]} - p[0][k] > INT32_MAX) return kFail;
            const int skip = v.stride == 14 ? 2 : 0;
            for (int i = 0; i < v.count; ++i) {
                uint8_t* e = obj_data(record) + (v.entries - obj_data(record)) + i * v.stride + skip;
                for (int k = 0; k < 3; ++k) {
                    const int32_t d = p[static_cast<size_t>(i) + 1][k] - p[0][k];
                    std::memcpy(e + 4 * k, &d, 4);
                }
            }
            record->pos_x = p[0][0];
            record->pos_y = p[0][1];
            record->pos_z = p[0][2];
            break;
        }
        case KIND_NODE_3D: {
            int32_t q[3] = {record->pos_x, record->pos_y, record->pos_z};
            map3(q);
            record->pos_x = q[0];
            record->pos_y = q[1];
            record->pos_z = q[2];
            break;
        }
        default:
            // Nested 3D instances and aux instances keep their own placement.
            return kFail;
    }
    int32_t acc[6];
    extents_start_3d(acc);
    walk_from_top([&] { return walk_3d(record, acc); });
    record->x1 = acc[0], record->y1 = acc[1], record->z1 = acc[2];
    record->x2 = acc[3], record->y2 = acc[4], record->z2 = acc[5];
    obj_mark_modified(record);
    return 0;
}
