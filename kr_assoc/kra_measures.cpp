// The measures of an associative angular, radial, diametric or ordinate dimension and the
// pieces of its picture, as a drawing exchange file describes a dimension: what it
// measures, where, the value and the text shown.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kra.h"
#include "kra_chain.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kro_constants.h"
#include "store/object_queries.h"

using namespace kra;

namespace {

// Reports a stored dimension in two forms: KraDimensionMeasures gives what is measured, with value
// and text, and KraDimensionPieces gives the lines, circles, arcs and texts of its picture. Both
// read the record through the body's handle and decode its primitive list. measure_of_prims
// numbers the primitives by measure, so that texts and pieces can be matched to their measure.
// Points and radii come from the referenced objects as they are now, except for ordinate rows,
// which are worked out from the record alone. Both exports fill at most capacity entries and set
// count to the number written.
constexpr int kArcPoint = 32, kPairs = 40, kDirection = 32;

bool shown_text(const prim& p) {
    return p.code == kText || p.code == kLeadText || p.code == kTTText || p.code == kLeadTTText;
}

void put_text(char* to, const std::string& text) {
    // The target must have room for 132 bytes: up to 131 of text and the closing zero. Longer text
    // is cut.
    const size_t n = std::min<size_t>(text.size(), 131);
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

bool point_of_vertex(int32_t id, int16_t number, KRO_DD_POINT* p) {
    int16_t flag = 0;
    // The record numbers vertices from 1, while KroGetLinexy counts from 0.
    return KroGetLinexy(id, static_cast<int16_t>(number - 1), p, &flag) == KRO_OK;
}

// The measure each primitive belongs to: ordinate rows give every measure the parts that
// follow its geometry primitive; the other types have one measure.
std::vector<int> measure_of_prims(const std::vector<prim>& list, int16_t type) {
    std::vector<int> owner(list.size(), 0);
    int current = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        // In a type 9 list of geometry, line, text, geometry, line the owners are 0, 0, 0, 1, 1.
        // Primitives ahead of the first geometry also get 0, through the max below.
        if (type == 9 && list[i].code == kGeometry) ++current;
        owner[i] = type == 9 ? std::max(current, 0) : 0;
    }
    return owner;
}

}  // namespace

// Measures are collected in full first, then given their texts, and only then copied out. If there
// are more than capacity, the rest are left out and the result is still kDone.
extern "C" int32_t KraDimensionMeasures(void* body, kra_measure* out, int32_t capacity, int32_t* count) {
    if (body == nullptr || out == nullptr || count == nullptr) return kFailed;
    *count = 0;
    const handle h = handle_of(body);
    std::vector<uint8_t> r;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    if (!read(h, &r) || !read_prims(r, &list, &at, &bytes)) return kFailed;
    const int16_t type = get<int16_t>(r, kRecType);
    if (type != 3 && type != 4 && type != 8 && type != 9) return kFailed;
    const std::vector<int32_t> refs = refs_now(h.refs);
    const std::vector<int> owner = measure_of_prims(list, type);
    std::vector<kra_measure> found;
    if (type == 3) {
        if (refs.empty()) return kFailed;
        kra_measure m{};
        m.type = type;
        // An angle between two segments of one line set has a single reference, which then serves
        // for both lines. Of the four vertex numbers in the record, the first two belong to the
        // first line and the last two to the second.
        const int32_t lines[2] = {refs[0], refs.size() > 1 ? refs[1] : refs[0]};
        for (int k = 0; k < 4; ++k)
            if (!point_of_vertex(lines[k / 2], get<int16_t>(r, static_cast<size_t>(kPairs + 2 * k)), &m.p[k]))
                return kFailed;
        m.p[4] = {get<int32_t>(r, kArcPoint), get<int32_t>(r, kArcPoint + 4)};
        for (const prim& p : list)
            if (p.code == kAngle) m.value = p.angle;
        found.push_back(m);
    } else if (type == 4 || type == 8) {
        if (refs.empty()) return kFailed;
        int16_t kind = 0, layer = 0;
        if (KroObjType(refs[0], &kind, &layer) != KRO_OK) return kFailed;
        KRO_DD_POINT c{};
        int32_t radius = 0;
        // The centre and radius are read from the object itself, so the value follows its present
        // size even if the stored picture has not been regenerated yet.
        if (kind == KRO_CIRCLE) {
            KRO_CIRCLE_BUFFER b{};
            if (KroObjInfo(refs[0], &b) != KRO_OK) return kFailed;
            c = b.position;
            radius = b.radius;
        } else if (kind == KRO_ARC) {
            KRO_ARC_BUFFER b{};
            if (KroObjInfo(refs[0], &b) != KRO_OK) return kFailed;
            c = b.position;
            radius = b.radius;
        } else {
            return kFailed;
        }
        // For these types offset 32 holds the direction in degrees, where type 3 keeps its arc
        // point.
        const double a = get<double>(r, kDirection) * M_PI / 180.0;
        const KRO_DD_POINT on{static_cast<int32_t>(std::lround(c.x + radius * std::cos(a))),
                              static_cast<int32_t>(std::lround(c.y + radius * std::sin(a)))};
        kra_measure m{};
        m.type = type;
        if (type == 8) {
            m.p[0] = c;
            m.p[1] = on;
            m.value = radius;
        } else {
            // The far end is the near one mirrored through the centre. With centre (100, 100),
            // radius 50 and direction 0, the ends are (50, 100) and (150, 100) and the value is
            // 100.
            m.p[0] = {2 * c.x - on.x, 2 * c.y - on.y};
            m.p[1] = on;
            m.value = 2.0 * radius;
        }
        found.push_back(m);
    } else {
        // Each geometry primitive of a row holds its dimension line's two ends: the first
        // stands on the origin's axis as far out as the second stands from the measured
        // point, so the measured point's foot on the axis is their difference from the
        // origin.
        const KRO_DD_POINT origin{get<int32_t>(r, kChainOrigin), get<int32_t>(r, kChainOrigin + 4)};
        for (const prim& p : list) {
            if (p.code != kGeometry) continue;
            kra_measure m{};
            m.type = type;
            m.p[0] = origin;
            // With origin (10, 20) and a dimension line from (10, 200) to (310, 200), the foot is
            // (310, 20) and the value 300.
            m.p[1] = {p.b.x - p.a.x + origin.x, p.b.y - p.a.y + origin.y};
            m.p[2] = p.b;
            m.value = std::hypot(double(m.p[1].x) - origin.x, double(m.p[1].y) - origin.y);
            found.push_back(m);
        }
    }
    // The texts shown, a split text's parts joined.
    for (size_t i = 0; i < list.size(); ++i) {
        const prim& p = list[i];
        // Flag 8 marks the second part of a split text, which is taken along with its first part,
        // the one with flag 4.
        if (!shown_text(p) || (p.flags & 8)) continue;
        const auto n = static_cast<size_t>(owner[i]);
        // A measure keeps the first text that is not empty. The size check covers an ordinate
        // record without geometry, where the owner is 0 but no measure exists.
        if (n >= found.size() || found[n].text[0] != 0) continue;
        std::string text = p.text;
        if ((p.flags & 4) && i + 1 < list.size() && (list[i + 1].flags & 8)) text += list[i + 1].text;
        put_text(found[n].text, text);
        found[n].text_at = p.a;
    }
    for (const kra_measure& m : found)
        if (*count < capacity) out[(*count)++] = m;
    return kDone;
}

// Pieces come out in the order of the primitive list. The parts of a split text stay separate
// pieces here, each with its own position.
extern "C" int32_t KraDimensionPieces(void* body, kra_piece* out, int32_t capacity, int32_t* count) {
    if (body == nullptr || out == nullptr || count == nullptr) return kFailed;
    *count = 0;
    std::vector<uint8_t> r;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    if (!read(handle_of(body), &r) || !read_prims(r, &list, &at, &bytes)) return kFailed;
    const std::vector<int> owner = measure_of_prims(list, get<int16_t>(r, kRecType));
    double unit = 1.0;
    const int32_t master = marker_master(r, &unit);
    double marker_scale = 0;
    const prim* lead = nullptr;
    for (size_t i = 0; i < list.size() && *count < capacity; ++i) {
        const prim& p = list[i];
        if (p.code == kLeadText || p.code == kLeadTTText) lead = &p;
        if (p.code == kSymbol || p.code == kLeadSymbol) {
            // A marker: the lines of its symbol where the object draws them.
            if (p.code == kLeadSymbol) marker_scale = p.scale;
            if (master <= 0) continue;
            marker_segments(master, p, marker_scale * unit, [&](KRO_DD_POINT a, KRO_DD_POINT b, const object_header&) {
                // Returning false stops marker_segments once the output is full; the outer loop
                // then ends by its own condition.
                if (*count >= capacity) return false;
                kra_piece c{};
                c.code = 2;
                c.measure = static_cast<int16_t>(owner[i]);
                c.a = a;
                c.b = b;
                out[(*count)++] = c;
                return true;
            });
            continue;
        }
        kra_piece c{};
        c.measure = static_cast<int16_t>(owner[i]);
        c.a = p.a;
        c.b = p.b;
        c.c = p.c;
        c.radius = p.radius;
        switch (p.code) {
            case kLine:
            case kHLine:
            case kVLine: c.code = 2; break;
            case kCircle: c.code = 3; break;
            case kArc: c.code = 4; break;
            case kText:
            case kLeadText:
            case kTTText:
            case kLeadTTText:
                if (p.text.empty()) continue;
                c.code = 5;
                c.height = p.height;
                if (p.code == kTTText || p.code == kLeadTTText)
                    c.rotation = (lead != nullptr ? lead->rotation : p.rotation);
                else if (lead != nullptr)
                    c.rotation = lead->lead[3] / 10.0;
                // Plain text takes its turn from the leading text in tenths, so 450 becomes 45.0;
                // without a leading text it stays 0.
                put_text(c.text, p.text);
                break;
            // This continues the loop, not just the switch, so measures, angles and geometry yield
            // no piece.
            default: continue;
        }
        out[(*count)++] = c;
    }
    return kDone;
}
