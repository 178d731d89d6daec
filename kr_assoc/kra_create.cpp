// KraCreate: the "kr_assoc" record of a new associative object, made from the current
// primitive list, the drawing's dimension setup and the references, and the handle that
// becomes the body of its kind-14 object.
#include <cmath>
#include <vector>

#include "api/api_accessors.h"
#include "core/dim_setup_record.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "kra.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kra_texture.h"
#include "kra_chain.h"
#include "kro_constants.h"
#include "store/aux_records.h"

namespace kra {

namespace {

// Builds the stored record of a new associative dimension and passes it, with the caller's out
// pointer, to record_store_new. KraCreate refuses the types it cannot make, sends types outside
// the chain family to kra_create_other, and for the rest gathers references, setup, location and
// the current primitive list. chain_anchor ties the dimension line to the referenced geometry, and
// the record keeps that anchor plus an offset. The setup and the primitives are read and checked
// before the reference list is made, so a failure there leaves no list behind.
constexpr int kSetupBytes = 318;
constexpr int kSetupOrientation = 24, kSetupRotation = 28;

// An id whose type cannot be read counts as not measurable, so KraCreate passes over it instead of
// failing.
bool measurable(int32_t id) {
    int16_t kind = 0, layer = 0;
    if (KroObjType(id, &kind, &layer) != KRO_OK) return false;
    return kind == KRO_LINESET || kind == KRO_CIRCLE || kind == KRO_ARC || kind == KRO_NODE;
}

// Turns about the drawing's origin, counter-clockwise for positive radians. The casts cut toward
// zero rather than round, so a turn there and back can lose a unit.
KRO_DD_POINT turned(KRO_DD_POINT p, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {static_cast<int32_t>(p.x * c - p.y * s), static_cast<int32_t>(p.x * s + p.y * c)};
}

}  // namespace

// Among line sets, finds the vertex furthest toward the dimension line, measured across the
// direction (in degrees). Points are turned by -d so that furthest means greatest y, and the
// result is turned back at the end. Without a readable reference the anchor is (0, 0).
KRO_DD_POINT chain_anchor(const std::vector<int32_t>& refs, KRO_DD_POINT location, double direction) {
    double d = direction * M_PI / 180.0;
    // The side of the references the dimension line lies on decides which way is "up".
    int64_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (int32_t id : refs) {
        object_header h{};
        if (KroObjHeader(id, &h) != KRO_OK) continue;
        x1 = std::min<int64_t>(x1, h.x1), y1 = std::min<int64_t>(y1, h.y1);
        x2 = std::max<int64_t>(x2, h.x2), y2 = std::max<int64_t>(y2, h.y2);
    }
    if (x1 <= x2) {
        // The corners are summed in 64 bits, since two large 32-bit coordinates could overflow
        // before the halving.
        const KRO_DD_POINT c{static_cast<int32_t>((x1 + x2) / 2), static_cast<int32_t>((y1 + y2) / 2)};
        const double a = std::atan2(static_cast<double>(location.y) - c.y, static_cast<double>(location.x) - c.x);
        double rel = std::fmod(a - d, 2 * M_PI);
        if (rel < 0) rel += 2 * M_PI;
        // With direction 0 and the box centre at (50, 25), a location at (50, 80) gives rel = 90
        // degrees and d stays. At (50, -30) rel is 270 degrees, so d becomes 180 and the lowest
        // vertex gets the greatest turned y.
        if (rel > M_PI) d += M_PI;
    }
    KRO_DD_POINT best{0, 0};
    bool have = false;
    for (int32_t id : refs) {
        int16_t kind = 0, layer = 0;
        if (KroObjType(id, &kind, &layer) != KRO_OK) continue;
        if (kind == KRO_LINESET) {
            KRO_DD_POINT v{};
            int16_t flag = 0;
            for (int16_t n = 0; KroGetLinexy(id, n, &v, &flag) == KRO_OK; ++n) {
                const KRO_DD_POINT r = turned(v, -d);
                if (!have) {
                    best = r;
                    have = true;
                } else if (n == 0) {
                    continue;  // a later line set's first vertex is not looked at
                } else if (r.y > best.y) {
                    best = r;
                } else if (r.y == best.y && r.x < best.x) {
                    // Equally far out, the vertex with the smaller turned x wins; y is the same
                    // already.
                    best.x = r.x;
                }
            }
        } else {
            object_header h{};
            if (KroObjHeader(id, &h) != KRO_OK) continue;
            best = turned(KRO_DD_POINT{h.pos_x, h.pos_y}, -d);
            have = true;
        }
    }
    return turned(best, d);
}

}  // namespace kra

using namespace kra;

extern "C" int32_t KraCreate(void* out, int16_t type, void* references, const void* generation) {
    if (out == nullptr) return kFailed;
    if (type == 1 || type == 6 || type == 7 || header_bytes(type) < 0) {
        KroPutErrorMsg("Error KraCreate: Wrong type of assoc. object to create!");
        return kFailed;
    }
    // This comes before the null check on generation, so the other creators receive that pointer
    // unchecked.
    if (!chain_type(type)) return kra_create_other(out, type, references, generation);
    if (generation == nullptr) return kFailed;

    // References: the measurable objects of the caller's list, whole or by the vertices
    // it names.
    std::vector<ref_entry> entries;
    std::vector<int32_t> refs;
    if (auto* list = static_cast<osl*>(references)) {
        KroOslScanInit(list);
        int32_t id = 0;
        int16_t vcount = 0;
        while (KroOslScan(list, &id, &vcount) == KRO_OK) {
            if (!measurable(id)) continue;
            ref_entry e{id, {}};
            if (vcount > 0) {
                KroVslScanInit(list);
                // The vertex scan ends at the first value that is not positive. An entry without
                // vertices stands for the whole object.
                for (int16_t v; (v = KroVslScan(list)) > 0;) e.vertices.push_back(v);
            }
            entries.push_back(std::move(e));
            refs.push_back(id);
        }
    }
    uint8_t setup[kSetupBytes];
    if (KroGetDimSetup(setup) != KRO_OK) return kFailed;

    const auto* g = static_cast<const KRO_DD_POINT*>(generation);
    // Type 9 needs two points in the generation record, the origin and then the location; the
    // other chain types need only the location.
    const KRO_DD_POINT origin = type == 9 ? g[0] : KRO_DD_POINT{0, 0};
    const KRO_DD_POINT location = type == 9 ? g[1] : g[0];
    int16_t orientation;
    double direction;
    // Copied bytewise because the setup is a plain byte buffer with no alignment promised for the
    // double at offset 28.
    std::memcpy(&orientation, setup + kSetupOrientation, 2);
    std::memcpy(&direction, setup + kSetupRotation, 8);
    if (orientation == 5) direction = 0;
    if (orientation == 6) direction = 90;

    // The first call, without a buffer, gives the size and the second fills the block.
    std::vector<uint8_t> prim_block(static_cast<size_t>(kra_prim_list_bytes(nullptr, 0)));
    kra_prim_list_bytes(prim_block.data(), static_cast<int32_t>(prim_block.size()));
    std::vector<prim> prims;
    KRO_WORLD_RECT box{};
    if (!decode(prim_block.data(), prim_block.size(), &prims) || !extents(prims, nullptr, &box)) return kFailed;

    const int32_t number = refs_new(0);  // its owner is known once the record is made
    if (number == 0) return kFailed;
    for (const ref_entry& e : entries) refs_add(number, e);
    const KRO_DD_POINT anchor = chain_anchor(refs, location, direction);
    const double f = paper_factor();

    // The 40 bytes after the header hold two offsets, the anchor, the origin and the direction,
    // eight bytes each.
    std::vector<uint8_t> r(kRecHeader + 40, 0);
    put<int32_t>(r, 0, kVersion);
    put<int16_t>(r, kRecType, type);
    put_extents(r, box);
    put<int32_t>(r, kRecRefCount, static_cast<int32_t>(refs.size()));
    put<int16_t>(r, kRecFlags, static_cast<int16_t>(kFlagSetup | (KroGetSpace() == 0 ? kFlagModelSpace : 0)));
    // The offset is stored divided by the paper factor, and location_of multiplies it by the
    // factor in force when it is read. An offset of 500 at factor 50 is kept as 10 and gives 1000
    // at factor 100.
    put<double>(r, kChainOffsetX, (location.x - anchor.x) / f);
    put<double>(r, kChainOffsetY, (location.y - anchor.y) / f);
    put<int32_t>(r, kChainAnchor, anchor.x);
    put<int32_t>(r, kChainAnchor + 4, anchor.y);
    put<int32_t>(r, kChainOrigin, origin.x);
    put<int32_t>(r, kChainOrigin + 4, origin.y);
    put<double>(r, kChainDirection, direction);
    const std::vector<uint8_t> block = setup_block(type, setup, 0.0);
    // The setup goes in ahead of the primitives, whose block is stored as it was fetched; the
    // decoded copy only served the check and the extents.
    r.insert(r.end(), block.begin(), block.end());
    r.insert(r.end(), prim_block.begin(), prim_block.end());
    return record_store_new(r, type, number, out);
}

int32_t kra_create_other(void* out, int16_t type, void* references, const void* generation) {
    if (type == 10) return kra::texture_create(out, references, generation);
    // Angles, radii and diameters find their objects in the generation record.
    if (type == 3 || type == 4 || type == 8) return kra::shape_create(out, type, generation);
    return kFailed;
}
