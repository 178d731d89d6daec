// The 2D and 3D instance-transform stacks and the world test of a placed object.
#include "geometry/xform_stack.h"

#include <array>
#include <cstring>
#include <utility>

#include "core/context_fields.h"
#include "core/memory.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"

using geo::clamp32;
using geo::trunc32;

namespace {

// Room for the base entry and 15 more; a push beyond grows the block by one entry.
constexpr int kInitialEntries = 16;

// Owns one block of entries and the index of the top one. top carries the state: -1 means no
// stack, 0 means only the base entry, and above 0 there are pushed entries. While a stack exists,
// 0 <= top < capacity holds, and the methods test top rather than block. Slots above top hold
// leftovers and must not be read.
template <typename Entry>
struct Stack {
    Entry* block = nullptr;
    int top = -1;  // index of the top entry; -1 when there is no stack
    int capacity = 0;

    // The three fields are reset together, so the top < 0 tests in push, pop and current hold from
    // here on.
    void release() {
        mem_free(block);
        block = nullptr;
        top = -1;
        capacity = 0;
    }

    // Creates the block with its base entry; on failure there is no stack.
    bool create(const Entry& base) {
        // Released first, so that a repeated init does not leak the earlier block and a failed
        // allocation ends with no stack rather than the old one.
        release();
        block = static_cast<Entry*>(mem_alloc(kInitialEntries * sizeof(Entry)));
        if (!block) return false;
        capacity = kInitialEntries;
        block[0] = base;
        top = 0;
        return true;
    }

    // Advances the top, growing the block by one entry when it is full. A failed growth
    // leaves no stack.
    Entry* push() {
        if (top < 0) return nullptr;
        // The slot needed is top + 1. With 16 entries in use top is 15, 16 >= 16 holds, and the
        // block grows to 17.
        if (top + 1 >= capacity) {
            void* grown = mem_realloc(block, static_cast<uint32_t>((capacity + 1) * sizeof(Entry)));
            if (!grown) {
                // A failed growth also gives up the levels already pushed; later pushes and pops
                // fail until the stack is created again.
                release();
                return nullptr;
            }
            // The block may have moved, so a pointer to an entry taken before the push can no
            // longer be used.
            block = static_cast<Entry*>(grown);
            ++capacity;
        }
        ++top;
        // The new slot is not cleared; the caller has to fill in the whole entry.
        return &block[top];
    }

    // One test covers both refusals: top is -1 without a stack and 0 when only the base is left.
    bool pop() {
        if (top <= 0) return false;
        --top;
        return true;
    }

    const Entry* current() const { return top < 0 ? nullptr : &block[top]; }
};

// Both begin with no stack, so pushes return kGeoFail until the matching init has run.
Stack<xform2d_entry> g_stack2;
Stack<xform3d_entry> g_stack3;

// The zeroed rest includes kind 0, which selects the table entry that leaves a point alone. Every
// instance push starts from this entry, so the sine and cosine stay 0 and 1 unless a general
// rotation replaces them.
xform2d_entry identity2() {
    xform2d_entry e{};
    e.scale_x = 1.0;
    e.scale_y = 1.0;
    e.cos_r = 1.0;
    return e;
}

xform3d_entry identity3() {
    xform3d_entry e{};
    e.m[0][0] = e.m[1][1] = e.m[2][2] = 1.0;
    return e;
}

}  // namespace

// The result of create is not passed on; a failed allocation shows up as kGeoFail from the next
// push.
void xf2_stack_init(void) { g_stack2.create(identity2()); }
void xf3_stack_init(void) { g_stack3.create(identity3()); }

// Folds the placement into the parent level, so that the new top alone maps a point from inside
// the instance to the outermost coordinates. Points therefore never walk down the stack.
int16_t xf2_stack_push_instance(const xform2d_placement* placement) {
    if (!g_stack2.current()) return kGeoFail;
    // A copy, not a pointer: the push below may move the block and leave a pointer into it
    // dangling.
    const xform2d_entry parent = *g_stack2.current();
    xform2d_entry* n = g_stack2.push();
    if (!n) return kGeoFail;
    *n = identity2();
    if (parent.kind != 0) {
        int32_t ix = placement->insert_x, iy = placement->insert_y;
        // The insertion point takes the same steps as any point of the parent level, in the order
        // xf_kind uses: scale, turn, then translate.
        geo_scale_point(&ix, &iy, parent.scale_x, parent.scale_y);
        geo_rotate_point(&ix, &iy, 0, 0, parent.rotation);
        n->tx = clamp32(static_cast<int64_t>(parent.tx) + ix);
        n->ty = clamp32(static_cast<int64_t>(parent.ty) + iy);
        // A placement scale of exactly 1 keeps the parent's value as it is.
        n->scale_x = placement->scale_x == 1.0 ? parent.scale_x
                                               : parent.scale_x * placement->scale_x;
        n->scale_y = placement->scale_y == 1.0 ? parent.scale_y
                                               : parent.scale_y * placement->scale_y;
        // Under a mirrored parent (scales of opposite signs) the turn runs the other way.
        double rotation = placement->rotation;
        bool same_signs = (parent.scale_x > 0 && parent.scale_y > 0) ||
                          (parent.scale_x < 0 && parent.scale_y < 0);
        // Example: parent scales -1 and 1 with rotation 30, placement rotation 90. The turn
        // becomes 360 - 90 = 270, and the sum stored is 300.
        if (!same_signs) rotation = 360.0 - rotation;
        n->rotation = rotation + parent.rotation;
    } else {
        // Kind 0 is the identity, so the placement is taken over without arithmetic.
        n->tx = placement->insert_x;
        n->ty = placement->insert_y;
        n->scale_x = placement->scale_x;
        n->scale_y = placement->scale_y;
        n->rotation = placement->rotation;
    }
    // Set even for a zero offset, so an instance entry never has kind 0 and is never mistaken for
    // the identity base.
    n->kind = kXfTranslate;
    if (n->scale_x != 1.0 || n->scale_y != 1.0) n->kind |= kXfScale;
    // One subtraction is enough for two angles from 0 up to but not including 360, as their sum
    // stays below 720. It also turns the 360 that a mirrored, unrotated placement gives back into
    // 0.
    if (n->rotation >= 360.0) n->rotation -= 360.0;
    // The comparisons are exact: an angle of 89.9999 takes the general path with sine and cosine.
    if (n->rotation == 0.0) {
        // no rotation bit
    } else if (n->rotation == 90.0) {
        n->kind |= kXfRotate90;
    } else if (n->rotation == 180.0) {
        n->kind |= kXfRotate180;
    } else if (n->rotation == 270.0) {
        n->kind |= kXfRotate270;
    } else {
        n->kind |= kXfRotate;
        n->sin_r = sin_deg(n->rotation);
        n->cos_r = cos_deg(n->rotation);
    }
    return 0;
}

int16_t xf2_stack_pop(void) { return g_stack2.pop() ? 0 : kGeoFail; }

int16_t xf2_stack_pop_entry(xform2d_entry* out) {
    const xform2d_entry* e = g_stack2.current();
    if (!e || g_stack2.top <= 0) return kGeoFail;
    *out = *e;
    // Popped only after the copy, because afterwards current() is the parent entry.
    g_stack2.pop();
    return 0;
}

// Stores the entry unchanged, without combining it with the level below. It must not point into
// the stack itself, since the push may move the block before the copy is made.
int16_t xf2_stack_push_entry(const xform2d_entry* entry) {
    xform2d_entry* n = g_stack2.push();
    if (!n) return kGeoFail;
    *n = *entry;
    return 0;
}

// The pointer holds only until a push grows the block or init replaces it.
const xform2d_entry* xf2_stack_top(void) { return g_stack2.current(); }

namespace {

// One function per transform kind, chosen by a table: right angles are coordinate swaps,
// a general rotation uses the cached sine and cosine.
using Xf2Fn = void (*)(const xform2d_entry&, int64_t&, int64_t&);

// Works on each coordinate separately and drops the fraction: 3 scaled by 0.5 gives 1, and -3
// gives -1.
void scale_trunc(const xform2d_entry& e, int64_t& x, int64_t& y) {
    x = trunc32(x * e.scale_x);
    y = trunc32(y * e.scale_y);
}
void translate(const xform2d_entry& e, int64_t& x, int64_t& y) {
    x += e.tx;
    y += e.ty;
}
// The input comes as separate doubles, so that writing x does not disturb the calculation of y.
void turn_general(const xform2d_entry& e, double xs, double ys, int64_t& x, int64_t& y) {
    x = trunc32(xs * e.cos_r - ys * e.sin_r);
    y = trunc32(xs * e.sin_r + ys * e.cos_r);
}
// Maps (x, y) to (-y, x), for instance (3, 1) to (-1, 3). The 64-bit type lets the most negative
// 32-bit value be negated.
void turn_90(int64_t& x, int64_t& y) {
    int64_t t = x;
    x = -y;
    y = t;
}
void turn_180(int64_t& x, int64_t& y) {
    x = -x;
    y = -y;
}
void turn_270(int64_t& x, int64_t& y) {
    int64_t t = x;
    x = y;
    y = -t;
}

// Kind is fixed at compile time, so each table entry holds just the steps it needs. Example: kind
// 35 is translate, scale and 90 degrees; with scale 2 and offset (100, 0) the point (10, 0)
// becomes (20, 0), then (0, 20), then (100, 20).
template <int Kind>
void xf_kind(const xform2d_entry& e, int64_t& x, int64_t& y) {
    if constexpr ((Kind & kXfRotate) != 0) {
        // The point is scaled without truncation before a general turn.
        double xs = static_cast<double>(x), ys = static_cast<double>(y);
        if constexpr ((Kind & kXfScale) != 0) {
            xs *= e.scale_x;
            ys *= e.scale_y;
        }
        turn_general(e, xs, ys, x, y);
    } else {
        if constexpr ((Kind & kXfScale) != 0) scale_trunc(e, x, y);
        if constexpr ((Kind & kXfRotate90) != 0) turn_90(x, y);
        if constexpr ((Kind & kXfRotate180) != 0) turn_180(x, y);
        if constexpr ((Kind & kXfRotate270) != 0) turn_270(x, y);
    }
    if constexpr ((Kind & kXfTranslate) != 0) translate(e, x, y);
}

// The sequence counts up from 0, so the index of a function is the kind it was built for.
template <int... Kinds>
constexpr auto make_table(std::integer_sequence<int, Kinds...>) {
    return std::array<Xf2Fn, sizeof...(Kinds)>{&xf_kind<Kinds>...};
}

// Every combination of the six bits has an entry; only the ones a push makes occur.
constexpr auto kXf2Table = make_table(std::make_integer_sequence<int, 64>{});

}  // namespace

void xf2_transform_point(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
    const xform2d_entry* e = g_stack2.current();
    if (!e) return;
    int64_t px = x, py = y;
    // The mask keeps the index inside the 64 entries whatever other bits kind holds.
    kXf2Table[static_cast<unsigned>(e->kind) & 63u](*e, px, py);
    *out_x = clamp32(px);
    *out_y = clamp32(py);
}

namespace {
// Lays the rows out one after another, so element 4 * i + j is row i, column j, and the
// translation lands in 12, 13 and 14.
void entry_to_mat4(const xform3d_entry& e, double m[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) m[4 * i + j] = e.m[i][j];
        m[4 * i + 3] = i == 3 ? 1.0 : 0.0;
    }
}

// The fourth column can be dropped because products of such matrices keep it at 0, 0, 0, 1.
void mat4_to_entry(const double m[16], xform3d_entry& e) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) e.m[i][j] = m[4 * i + j];
    }
}
}  // namespace

// Builds the whole matrix in local storage first and pushes last, so the parent is read before the
// block can move.
int16_t xf3_stack_push_instance(const xform3d_placement* placement) {
    if (!g_stack3.current()) return kGeoFail;
    double current[16];
    entry_to_mat4(*g_stack3.current(), current);
    double s[16] = {};
    s[0] = placement->scale_x;
    s[5] = placement->scale_y;
    s[10] = placement->scale_z;
    s[15] = 1.0;
    double r[16];
    matrix_from_angles(placement->angle_x, placement->angle_y, placement->angle_z, r);
    double t[16] = {};
    t[0] = t[5] = t[10] = t[15] = 1.0;
    t[12] = placement->insert_x;
    t[13] = placement->insert_y;
    t[14] = placement->insert_z;
    // Scaled, turned, moved to the insertion point, then placed by the enclosing levels.
    double m[16];
    // Points are row vectors, so the leftmost factor acts first. Example without turns: scale 2,
    // insertion x 5 and parent offset 100 take x = 1 to 2, then 7, then 107.
    mat4_multiply(s, r, m);
    mat4_multiply(m, t, m);
    mat4_multiply(m, current, m);
    xform3d_entry* n = g_stack3.push();
    if (!n) return kGeoFail;
    mat4_to_entry(m, *n);
    return 0;
}

// The matrix becomes the new top as given; unlike an instance push it is not multiplied by the
// current one.
int16_t xf3_stack_push_matrix(const double m[4][3]) {
    xform3d_entry* n = g_stack3.push();
    if (!n) return kGeoFail;
    // The size comes from the entry, because the parameter m is only a pointer here.
    std::memcpy(n->m, m, sizeof n->m);
    return 0;
}

int16_t xf3_stack_pop(void) { return g_stack3.pop() ? 0 : kGeoFail; }

int16_t xf3_stack_pop_matrix(double out[4][3]) {
    const xform3d_entry* e = g_stack3.current();
    if (!e || g_stack3.top <= 0) return kGeoFail;
    std::memcpy(out, e->m, sizeof e->m);
    g_stack3.pop();
    return 0;
}

void xf3_transform_point(const int32_t in[3], int32_t out[3]) {
    const xform3d_entry* e = g_stack3.current();
    if (!e) {
        // No stack: the point stays where it is rather than being read through nothing.
        if (out != in) std::memcpy(out, in, 3 * sizeof(int32_t));
        return;
    }
    // All three inputs are copied before anything is written, so in and out may be the same array.
    double p[3] = {static_cast<double>(in[0]), static_cast<double>(in[1]),
                   static_cast<double>(in[2])};
    int32_t r[3];
    for (int j = 0; j < 3; ++j) {
        r[j] = trunc32(p[0] * e->m[0][j] + p[1] * e->m[1][j] + p[2] * e->m[2][j] + e->m[3][j]);
    }
    std::memcpy(out, r, sizeof r);
}

int16_t xf_extents_fit_world(int16_t is_3d, const int32_t extents[6],
                             const xform_fit_placement* placement, int32_t out_min[3],
                             int32_t out_max[3]) {
    if (ctx_xf_nesting() > 0) return 0;
    // The order in extents is min x, min y, max x, max y, then min z and max z; in 2D the last two
    // are not read.
    const int32_t lo[3] = {extents[0], extents[1], is_3d ? extents[4] : 0};
    const int32_t hi[3] = {extents[2], extents[3], is_3d ? extents[5] : 0};
    // Written before the remaining checks, so those that return early leave the unplaced extents
    // in the outputs.
    std::memcpy(out_min, lo, sizeof lo);
    std::memcpy(out_max, hi, sizeof hi);
    int32_t wmin_x, wmin_y, wmax_x, wmax_y;
    ctx_world_limits(&wmin_x, &wmin_y, &wmax_x, &wmax_y);
    // An inverted box, with its minimum at the world's maximum and its maximum at the world's
    // minimum, marks an object without extents. Only x and y are compared.
    if (lo[0] == wmax_x && lo[1] == wmax_y && hi[0] == wmin_x && hi[1] == wmin_y) {
        return 0;  // no extents yet
    }
    // The minimum and the maximum corner are placed and tested; they are what the caller
    // takes as the placed extents.
    if (!is_3d) {
        int32_t corners[2][2] = {{lo[0], lo[1]}, {hi[0], hi[1]}};
        if (placement->angle_z != 0.0) {
            for (auto& c : corners)
                if (geo_rotate_point(&c[0], &c[1], placement->base_x, placement->base_y, placement->angle_z) != 0)
                    return kGeoFail;
        }
        xform2d_placement p{placement->scale_x, placement->scale_y, placement->angle_z,
                            placement->insert_x, placement->insert_y};
        if (xf2_stack_push_instance(&p) != 0) return kGeoFail;
        xf2_transform_point(corners[0][0], corners[0][1], &out_min[0], &out_min[1]);
        xf2_transform_point(corners[1][0], corners[1][1], &out_max[0], &out_max[1]);
        // Undoes the temporary push before the result is tested, so the stack is back at its
        // earlier level on either outcome.
        xf2_stack_pop();
        return geo_point_in_world(out_min[0], out_min[1]) == 0 && geo_point_in_world(out_max[0], out_max[1]) == 0
                   ? 0
                   : kGeoFail;
    }
    xform3d_placement p{placement->scale_x, placement->scale_y, placement->scale_z,
                        placement->angle_x, placement->angle_y, placement->angle_z,
                        placement->insert_x, placement->insert_y, placement->insert_z};
    if (xf3_stack_push_instance(&p) != 0) return kGeoFail;
    // lo and hi still hold the unplaced corners; out_min and out_max are overwritten with the
    // placed ones.
    xf3_transform_point(lo, out_min);
    xf3_transform_point(hi, out_max);
    xf3_stack_pop();
    return geo_point_in_world_3d(out_min[0], out_min[1], out_min[2]) == 0 &&
                   geo_point_in_world_3d(out_max[0], out_max[1], out_max[2]) == 0
               ? 0
               : kGeoFail;
}
