// What the object drawers' files share: the module state of each dimension (nesting,
// inheritance, the top-level instance), the resolution of colour, style and weight, the
// reading of instance data and the guards against damaged records.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/drawing_records.h"
#include "store/object_header.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/objid.h"

namespace drawers {

// The style and weight that the members of an instance flagged 0x80 take from the
// instance's layer while it is drawn.
struct inheritance {
    bool on = false;
    int32_t owner = 0;
    int16_t style = -1;
    int16_t weight = -1;
};

// One set for 2D, one for 3D.
struct drawer_state {
    int16_t nesting = 0;                   // instance levels being drawn
    const object_header* top = nullptr;    // the outermost instance being drawn (2D)
    inheritance inherit;
};
extern drawer_state g2;
extern drawer_state g3;

inline constexpr int16_t kInheritBit = 0x80;  // on an instance: members take its layer's style and weight
inline constexpr int32_t kNoMaster = -990;
inline constexpr int kMaxChain = 64;          // masters nested deeper than this are not drawn

// The current view's mapping from world to screen points on the screen, taken once for
// a run of points: the values display::to_screen gives (whole-number division by the
// scale, truncated toward zero), the division made by a multiplication by the scale's
// rounded-up reciprocal, exact for differences below 2^40 (world differences are below
// 2^33). `plain` is off in output mode, where display::to_screen maps.
struct screen_map {
    static constexpr int kBits = 40;  // |dividend| < 2^kBits
    bool plain = false;
    int64_t left = 0, bottom = 0, height = 0, scale = 1;
    uint64_t magic = 1;  // ceil(2^shift / scale)
    int shift = 0;       // kBits + ceil(log2(scale))

    static screen_map current() {
        screen_map m;
        const krv* v = cur_krv ? cur_krv : &krv_template;
        const krd* d = cur_krd ? cur_krd : &krd_template;
        if (d->output_mode) return m;
        m.plain = true;
        m.left = v->world[kWorldLeft];
        m.bottom = v->world[kWorldBottom];
        m.height = v->height;
        // The scale seldom changes between two objects: its reciprocal is kept.
        static int64_t kept_scale = 0;
        static uint64_t kept_magic = 0;
        static int kept_shift = 0;
        const int64_t scale = v->int_scale > 0 ? v->int_scale : 1;
        m.scale = scale;
        if (scale != kept_scale) {
            int log = 0;
            while ((int64_t{1} << log) < scale) ++log;
            kept_shift = kBits + log;
            const unsigned __int128 power = static_cast<unsigned __int128>(1) << kept_shift;
            kept_magic = static_cast<uint64_t>((power + static_cast<uint64_t>(scale) - 1) / static_cast<uint64_t>(scale));
            kept_scale = scale;
        }
        m.magic = kept_magic;
        m.shift = kept_shift;
        return m;
    }
    // d / scale truncated toward zero (|d| < 2^kBits): with a < 2^kBits, magic * scale =
    // 2^shift + e (0 <= e < scale) and 2^shift >= 2^kBits * scale, a * magic / 2^shift
    // exceeds a / scale by less than 1 / scale, so its floor is the quotient's.
    int64_t divide(int64_t d) const {
        const uint64_t a = static_cast<uint64_t>(d < 0 ? -d : d);
        const auto q = static_cast<int64_t>((static_cast<unsigned __int128>(a) * magic) >> shift);
        return d < 0 ? -q : q;
    }
    // The same for 0 <= d < 2^kBits.
    int64_t divide_positive(int64_t d) const {
        return static_cast<int64_t>((static_cast<unsigned __int128>(static_cast<uint64_t>(d)) * magic) >> shift);
    }
    // divide_positive for 0 <= d < 2^kBits in one multiplication and shift: d moved up to
    // the top of 64 bits, the product's high half is d * magic / 2^(shift - log), and the
    // rest of the shift is log.
    struct small_divider {
        uint64_t magic;
        int log;
        int64_t operator()(uint64_t d) const {
            const auto high = static_cast<uint64_t>((static_cast<unsigned __int128>(d << (64 - kBits)) * magic) >> 64);
            return static_cast<int64_t>(high >> log);
        }
    };
    small_divider small() const { return small_divider{magic, shift - kBits}; }
    // divide_positive for 0 <= d < 2^31 in a 64-bit multiplication: the reciprocal for 31
    // bits is ceil(2^(31 + log) / scale) = ceil(magic / 2^(kBits - 31)), at most 2^32, so
    // the product stays below 2^63. Any other d gives a wrong quotient but no fault: the
    // caller checks its offsets and falls back.
    struct narrow_divider {
        uint64_t magic;
        int shift;
        uint64_t operator()(uint64_t d) const { return d * magic >> shift; }
    };
    narrow_divider narrow() const {
        constexpr int drop = kBits - 31;
        return narrow_divider{(magic + ((uint64_t{1} << drop) - 1)) >> drop, shift - drop};
    }
    static int32_t saturate(int64_t v) {
        return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    }
    // Only while `plain`.
    void map(int32_t x, int32_t y, int32_t* sx, int32_t* sy) const {
        *sx = saturate(divide(int64_t{x} - left));
        *sy = saturate(height - divide(int64_t{y} - bottom));
    }
};

// The layer's entry, or null for a layer outside the table (no overrides).
inline const layer_entry* layer_of(int layer) {
    const krd* d = cur_krd;
    if (d == nullptr || d->layers == nullptr || layer < 0 || layer >= d->layer_count) return nullptr;
    return &d->layers[layer];
}

// -1: the layer's colour, then the object's, then 1; anything else as it is. `l` is
// layer_of(r->layer), for callers that resolve more than one value.
inline int16_t resolve_colour(int colour, const object_header* r, const layer_entry* l) {
    if (colour != -1) return static_cast<int16_t>(colour);
    if (l != nullptr && l->color != 0) return l->color;
    if (r->color != 0) return r->color;
    return 1;
}
inline int16_t resolve_colour(int colour, const object_header* r) {
    if (colour != -1) return static_cast<int16_t>(colour);
    return resolve_colour(colour, r, layer_of(r->layer));
}

// The object's style unless its layer has one; the inherited one over both.
inline int16_t resolve_style(const object_header* r, const inheritance& in, const layer_entry* l) {
    int16_t s = r->style;
    if (l != nullptr && l->style >= 0) s = l->style;
    if (in.on && in.style != -1) s = in.style;
    return s;
}
inline int16_t resolve_style(const object_header* r, const inheritance& in) {
    return resolve_style(r, in, layer_of(r->layer));
}

inline int16_t resolve_weight(const object_header* r, const inheritance& in, const layer_entry* l) {
    int16_t w = r->weight;
    if (l != nullptr && l->weight >= 0) w = l->weight;
    if (in.on && in.weight != -1) w = in.weight;
    return w;
}
inline int16_t resolve_weight(const object_header* r, const inheritance& in) {
    return resolve_weight(r, in, layer_of(r->layer));
}

// The colour of vertex marks: the next colour, or the one before where the next is 0.
inline int16_t contrast_colour(int16_t c) {
    const int16_t next = static_cast<int16_t>((c + 1) % 255);
    return next == 0 ? static_cast<int16_t>(c - 1) : next;
}

inline bool vertex_display() { return app->vertex_display != 0; }
inline bool output_mode() { return cur_krd != nullptr && cur_krd->output_mode != 0; }

// Starts the inheritance at an instance flagged 0x80 when none is active.
inline void inheritance_begin(drawer_state& st, const object_header* instance) {
    if (st.inherit.on || !(instance->flags & kInheritBit)) return;
    const layer_entry* l = layer_of(instance->layer);
    st.inherit = inheritance{true, instance->segid, l ? l->style : int16_t{-1}, l ? l->weight : int16_t{-1}};
}
// Ends it when this instance started it.
inline void inheritance_end(drawer_state& st, const object_header* instance) {
    if (st.inherit.on && st.inherit.owner == instance->segid) st.inherit = inheritance{};
}

// The member colour of an instance's members.
inline int member_colour(const drawer_state& st, const object_header* instance, int colour) {
    if (colour != -1 || instance->type % 100 != KIND_SYMBOL || !st.inherit.on) return colour;
    const layer_entry* l = layer_of(instance->layer);
    return l != nullptr && l->color >= 1 ? l->color : -1;
}

// The record of the object under construction, from its open-object slot; null when
// there is none.
inline const object_header* building_record() {
    if (cur_krd == nullptr || cur_krd->building_id == kNoObject) return nullptr;
    open_slot* slot = nullptr;
    if (obj_slot_find(cur_krd->building_id, 4, &slot) != 0 || slot == nullptr || slot->record == nullptr)
        return nullptr;
    return reinterpret_cast<const object_header*>(slot->record);
}

// ---- Instance data -------------------------------------------------------------------------
inline constexpr int kInstanceBytes = 52;  // scales, rotations and the master id

inline double read_f64(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

struct instance_data {
    double scale[3];
    double angle[3];
    int32_t master;
};

// False for a record too short to be an instance.
inline bool instance_of(const object_header* r, instance_data* out) {
    if (r->bytecn < kObjHeaderBytes + kInstanceBytes) return false;
    const uint8_t* d = obj_data(r);
    for (int i = 0; i < 3; ++i) {
        out->scale[i] = read_f64(d + 8 * i);
        out->angle[i] = read_f64(d + 24 + 8 * i);
    }
    out->master = read_i32(d + 48);
    return true;
}

// The masters being drawn, outermost first: a master met again inside itself (a
// damaged file) is not drawn again.
struct master_chain {
    int32_t ids[kMaxChain];
    int depth = 0;
    bool contains(int32_t id) const {
        for (int i = 0; i < depth; ++i)
            if (ids[i] == id) return true;
        return false;
    }
    // False when the master may not be entered.
    bool enter(int32_t id) {
        if (depth >= kMaxChain || contains(id)) return false;
        ids[depth++] = id;
        return true;
    }
    void leave() { --depth; }
};

// Tells the status bar that a member of an instance could not be found.
void report_missing_member();
// A top-level line set on the screen in one view, its colour resolved and its layer
// (layer_of(r->layer)) looked up by the caller: draw_lineset_2d without resolving again.
// Inside the library only, so that its call needs no indirection.
[[gnu::visibility("hidden")]] void draw_top_lineset_2d(const object_header* r, int colour, const layer_entry* l);

// Visits the members of a master in order while `visit` answers true; a member that
// cannot be found is reported and passed over, so that the rest is still drawn.
template <typename Visit>
void each_member(const object_header* master, Visit visit) {
    const int32_t* ids = nullptr;
    const int count = obj_member_list(master, &ids);
    for (int i = 0; i < count; ++i) {
        int32_t id;
        std::memcpy(&id, ids + i, sizeof id);
        object_header* m = nullptr;
        if (obj_get(id, &m) != 0) {
            report_missing_member();
            continue;
        }
        if (!visit(m)) return;
    }
}

}  // namespace drawers
