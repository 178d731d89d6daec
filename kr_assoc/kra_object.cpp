// The exports that act on one stored associative object: extents and size, load and
// release of its reference list, deletion, move, rotation, mirror and its setup.
#include <cmath>
#include <vector>

#include "store/osl_interface.h"
#include "symbols/symbol_interface.h"
#include "core/message_boxes.h"
#include "symbols/marker_symbols.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "kra.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kra_texture.h"
#include "kra_chain.h"
#include "kro_constants.h"


using namespace kra;

namespace {
constexpr int kSetupBytes = 318;
}  // namespace

namespace kra {

// The record's primitives, and where their block lies.
bool read_prims(const std::vector<uint8_t>& r, std::vector<prim>* list, size_t* at, size_t* bytes) {
    *at = prims_at(r);
    if (*at == 0) return false;
    *bytes = static_cast<size_t>(get<int32_t>(r, *at));
    return decode(r.data() + *at, r.size() - *at, list);
}

// The record with its primitive list replaced and its extents renewed.
bool replace_prims(std::vector<uint8_t>& r, const std::vector<prim>& list, size_t at, size_t bytes) {
    KRO_WORLD_RECT box{};
    if (!extents(list, nullptr, &box)) return false;
    const std::vector<uint8_t> block = encode(list);
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    put_extents(r, box);
    return true;
}

double fold(double degrees, double low) {
    double d = std::fmod(degrees - low, 180.0);
    if (d < 0) d += 180.0;
    return d + low;
}

KRO_DD_POINT location_of(const std::vector<uint8_t>& r) {
    const double f = paper_factor();
    return {get<int32_t>(r, kChainAnchor) + static_cast<int32_t>(std::lround(get<double>(r, kChainOffsetX) * f)),
            get<int32_t>(r, kChainAnchor + 4) + static_cast<int32_t>(std::lround(get<double>(r, kChainOffsetY) * f))};
}

void set_location(std::vector<uint8_t>& r, KRO_DD_POINT anchor, KRO_DD_POINT location) {
    const double f = paper_factor();
    put<int32_t>(r, kChainAnchor, anchor.x);
    put<int32_t>(r, kChainAnchor + 4, anchor.y);
    put<double>(r, kChainOffsetX, (location.x - anchor.x) / f);
    put<double>(r, kChainOffsetY, (location.y - anchor.y) / f);
}

}  // namespace kra

namespace {

struct shift final : point_map {
    int32_t dx, dy;
    shift(int32_t x, int32_t y) : dx(x), dy(y) {}
    KRO_DD_POINT at(KRO_DD_POINT p) const override { return {p.x + dx, p.y + dy}; }
    double turn(double d) const override { return d; }
    bool mirrors() const override { return false; }
};

struct reflect final : point_map {
    double px, py, ux, uy, line_deg;
    reflect(const int32_t* p, const int32_t* q) : px(p[0]), py(p[1]) {
        const double vx = q[0] - px, vy = q[1] - py, n = std::hypot(vx, vy);
        ux = vx / n;
        uy = vy / n;
        line_deg = std::atan2(vy, vx) * 180.0 / M_PI;
    }
    KRO_DD_POINT at(KRO_DD_POINT p) const override {
        const double x = p.x - px, y = p.y - py, t = x * ux + y * uy;
        return {static_cast<int32_t>(std::lround(px + 2 * t * ux - x)),
                static_cast<int32_t>(std::lround(py + 2 * t * uy - y))};
    }
    double turn(double d) const override {
        double r = std::fmod(2 * line_deg - d, 360.0);
        return r < 0 ? r + 360.0 : r;
    }
    bool mirrors() const override { return true; }
};

struct turn_about final : point_map {
    double cx, cy, degrees, c, s;
    turn_about(KRO_DD_POINT centre, double a)
        : cx(centre.x), cy(centre.y), degrees(a), c(std::cos(a * M_PI / 180.0)), s(std::sin(a * M_PI / 180.0)) {}
    KRO_DD_POINT at(KRO_DD_POINT p) const override {
        const double x = p.x - cx, y = p.y - cy;
        return {static_cast<int32_t>(std::lround(cx + x * c - y * s)), static_cast<int32_t>(std::lround(cy + x * s + y * c))};
    }
    double turn(double d) const override { return d + degrees; }
    bool mirrors() const override { return false; }
};

enum class mapping { move, mirror, rotate };

// Maps the whole object: its primitives now, so that it is right on screen at once, and
// its chain header, from which the next update pass regenerates it.
int32_t map_object(void* body, const point_map& map, mapping how, const int32_t* p, const int32_t* q,
                   double angle = 0) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (!read(h, &r)) return kFailed;
    const int16_t type = get<int16_t>(r, kRecType);
    if (type == 3 || type == 4 || type == 8) return shape_place(body, map);
    if (!chain_type(type)) return kFailed;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    if (!read_prims(r, &list, &at, &bytes)) return kFailed;
    const std::vector<int32_t> refs = refs_ids(r);
    if (how == mapping::move) {
        const KRO_DD_POINT a{get<int32_t>(r, kChainAnchor), get<int32_t>(r, kChainAnchor + 4)};
        const KRO_DD_POINT l = location_of(r);
        set_location(r, map.at(a), map.at(l));
    } else if (how == mapping::rotate) {
        // The anchor stays: the next regeneration finds it again from the turned objects.
        const KRO_DD_POINT a{get<int32_t>(r, kChainAnchor), get<int32_t>(r, kChainAnchor + 4)};
        set_location(r, a, map.at(location_of(r)));
        put<double>(r, kChainDirection, get<double>(r, kChainDirection) + angle);
        const double c = std::cos(angle * M_PI / 180.0), s = std::sin(angle * M_PI / 180.0);
        for (prim& t : list)
            if (t.flags & 2) {
                const double x = t.dx, y = t.dy;
                t.dx = x * c - y * s;
                t.dy = x * s + y * c;
            }
    } else {
        // The dimension line's location mirrored; the direction reflected in the line PQ.
        const KRO_DD_POINT l = map.at(location_of(r));
        const double a = fold(std::atan2(q[1] - p[1], q[0] - p[0]) * 180.0 / M_PI, 0.0);
        const double d = fold(get<double>(r, kChainDirection), 0.0);
        const double direction = fold(2 * a - d, -90.0);
        put<double>(r, kChainDirection, direction);
        set_location(r, chain_anchor(refs, l, direction), l);
    }
    apply(list, map);
    if (!replace_prims(r, list, at, bytes) || !write(body, &h, &r)) return kFailed;
    dirty_mark(h.refs);
    return kDone;
}

}  // namespace

extern "C" {

int32_t KraExtents(void* body, int32_t* box) {
    std::vector<uint8_t> r;
    if (body == nullptr || box == nullptr || !read(handle_of(body), &r)) return kFailed;
    for (int i = 0; i < 4; ++i) box[i] = get<int32_t>(r, kRecExtents + 4 * static_cast<size_t>(i));
    return kDone;
}

int32_t KraSize(void* body, int32_t* size) {
    std::vector<uint8_t> r;
    if (body == nullptr || size == nullptr || !read(handle_of(body), &r)) return kFailed;
    *size = get<int32_t>(r, kRecTotal);
    return kDone;
}

int32_t KraLoad(void* body) {
    if (body == nullptr) return kFailed;
    handle h = handle_of(body);
    // An object brought back after its deletion still has its list of this session, which has
    // followed the objects it refers to since: it is kept, not made a second time. A number
    // read from a file named a list of the session that saved it: it is never taken for a
    // list of this one.
    const bool own = refs_owned(h.refs, h.aux_id);
    std::vector<uint8_t> r;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    // A record that cannot be read whole, or whose primitives cannot be read, is refused,
    // and its body keeps no number (KraClear would free a list another body may name).
    if (!read(h, &r) || get<int16_t>(r, kRecType) != h.type || !read_prims(r, &list, &at, &bytes) ||
        refs_at(r) == 0) {
        h.refs = 0;
        handle_put(body, h);
        return kFailed;
    }
    if (own) return kDone;
    h.refs = refs_new(h.aux_id);
    handle_put(body, h);
    if (h.refs == 0) return kFailed;
    for (const ref_entry& e : refs_entries(r)) refs_add(h.refs, e);  // references deleted since are left out
    handle_put(body, h);
    return kDone;
}

int32_t KraClear(void* body) {
    if (body == nullptr) return kDone;
    handle h = handle_of(body);
    refs_free(h.refs);
    h.refs = 0;
    handle_put(body, h);
    return kDone;
}

// The list stays until the drawing is released (undo may bring the object back); on the
// dirty list the update pass learns that the object went.
int32_t KraDelete(void* body) {
    if (body != nullptr) dirty_mark(handle_of(body).refs);
    return kDone;
}

int32_t KraClipboard(void* body, int32_t count, const int32_t* old_ids, const int32_t* new_ids, int32_t dx,
                     int32_t dy) {
    if (body == nullptr || count < 0 || (count > 0 && (old_ids == nullptr || new_ids == nullptr))) return kFailed;
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (!read(h, &r) || get<int16_t>(r, kRecType) != h.type || refs_at(r) == 0) return kFailed;
    const std::vector<ref_entry> stored = refs_entries(r);
    // A list the object had already is replaced, not left behind.
    if (refs_owned(h.refs, h.aux_id)) refs_free(h.refs);
    h.refs = 0;
    handle_put(body, h);
    const int32_t number = refs_new(h.aux_id);
    if (number == 0) return kFailed;
    // Each pasted object the record referred to under its old id is referred to under its
    // new one, with the same vertices; references to objects not pasted are dropped.
    for (int32_t i = 0; i < count; ++i)
        for (const ref_entry& e : stored)
            if (e.id == old_ids[i]) refs_add(number, ref_entry{new_ids[i], e.vertices});
    h.refs = number;
    handle_put(body, h);
    dirty_mark(number);
    // The stored references name the new objects, so that the object is whole again when
    // its drawing is read back.
    if (!refs_store(r, number) || !write(body, &h, &r)) return kFailed;
    // Markers are drawn from the drawing's master of the marker's name: a drawing pasted
    // into may not have it yet. Without it the object draws without markers.
    const std::string marker = marker_name(r);
    if (!marker.empty() && KroSymbolFind(10, marker.c_str()) <= 0) dim_symbol_master_load(marker.c_str());
    return KraMove(body, dx, dy);
}

int32_t KraAssocObjectsAreDirty() { return dirty_any() ? 4 : 5; }

int32_t KraObjectIsDirty(void* body) {
    return body != nullptr && dirty_has(handle_of(body).refs) ? 4 : 5;
}

int32_t KraClearDirtyList() {
    dirty_clear();
    return kDone;
}

int32_t KraMove(void* body, int32_t dx, int32_t dy) {
    if (body == nullptr) return kFailed;
    const int16_t type = handle_of(body).type;
    if (type == 10) return texture_place(body, dx, dy, 0.0, nullptr, nullptr);
    if (!chain_type(type) && type != 3 && type != 4 && type != 8) {
        KroPutErrorMsg("Error: KraMove(). Wrong DimType to move");
        return kFailed;
    }
    return map_object(body, shift(dx, dy), mapping::move, nullptr, nullptr);
}

int32_t KraMirror(void* body, const int32_t* p, const int32_t* q) {
    if (body == nullptr || p == nullptr || q == nullptr || (p[0] == q[0] && p[1] == q[1])) return kFailed;
    const int16_t type = handle_of(body).type;
    if (type == 10) return texture_place(body, 0, 0, 0.0, p, q);
    if (!chain_type(type) && type != 3 && type != 4 && type != 8) {
        KroPutErrorMsg("Error: KraMirror(). Wrong DimType to mirror");
        return kFailed;
    }
    return map_object(body, reflect(p, q), mapping::mirror, p, q);
}

int32_t KraRotate(void* body, double angle, const int32_t* centre) {
    if (body == nullptr || centre == nullptr) return kFailed;
    const int16_t type = handle_of(body).type;
    // A texture turns its rows; its origin stays where it is.
    if (type == 10) return texture_place(body, 0, 0, angle, nullptr, nullptr);
    if (!chain_type(type) && type != 3 && type != 4 && type != 8) {
        KroPutErrorMsg("Error: KraRotate(). Wrong DimType to rotate");
        return kFailed;
    }
    return map_object(body, turn_about({centre[0], centre[1]}, angle), mapping::rotate, nullptr, nullptr, angle);
}

int32_t KraDuplicate(void* body, void* originals, void* copies, int32_t dx, int32_t dy, int16_t colour) {
    if (body == nullptr) return kFailed;
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (!read(h, &r)) return kFailed;
    const int16_t type = get<int16_t>(r, kRecType);
    if (type == 10) return texture_duplicate(body, originals, copies, colour);
    if (chain_type(type)) return chain_duplicate(body, originals, copies, dx, dy);
    if (type == 3 || type == 4 || type == 8) return shape_duplicate(body, originals, copies, dx, dy);
    KroPutErrorMsg("Wrong type of assoc. object to duplicate!");
    return kFailed;
}

int32_t KraEditProperties(void* body, void* setup, int16_t direction) {
    if (body == nullptr || setup == nullptr) return kFailed;
    handle h = handle_of(body);
    // A texture exchanges its values through the drawing's texture settings and its master
    // name through the buffer.
    if (h.type == 10) return texture_properties(body, static_cast<char*>(setup), direction);
    std::vector<uint8_t> r;
    if (!read(h, &r)) return kFailed;
    const int16_t type = get<int16_t>(r, kRecType);
    if (type < 2 || type > 9 || type == 6 || type == 7) return kFailed;
    const size_t at = setup_at(r);
    if (at == 0 || !(get<int16_t>(r, kRecFlags) & kFlagSetup)) return kFailed;
    const auto size = static_cast<size_t>(get<int32_t>(r, at));
    if (size < 4 || at + size > r.size()) return kFailed;
    if (direction != 0) {
        // Read out into a copy first: the caller's setup changes only when all of it was read.
        uint8_t copy[kSetupBytes];
        std::memcpy(copy, setup, kSetupBytes);
        if (!setup_from_block(type, r.data() + at, size, get<int32_t>(r, 0), copy)) return kFailed;
        std::memcpy(setup, copy, kSetupBytes);
        return kDone;
    }
    const double marker = get<double>(r, at + 163);
    const std::vector<uint8_t> block = setup_block(type, static_cast<const uint8_t*>(setup), marker);
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(at + size));
    r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    put<int32_t>(r, 0, kVersion);
    if (!write(body, &h, &r)) return kFailed;
    // The object takes its new look at the next update pass.
    dirty_mark(h.refs);
    return kDone;
}

}  // extern "C"

int32_t kra_live_list_count() { return refs_live(); }
