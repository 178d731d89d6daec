// The scan of an associative object's primitives one at a time, each in the interface
// buffer of its kind (lines, circles, arcs, texts, markers); measures are not handed out.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kra.h"
#include "kra_chain.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kro_constants.h"
#include "symbols/symbol_interface.h"

using namespace kra;

namespace {

// Hands out an associative object's primitives one per call, each copied into the caller's buffer
// in the layout of its kind. The position lives in this one file-wide state, so only one scan can
// be under way at a time. KraAssocScanInit merely raises `first`; the next KraAssocScan then loads
// the list from the record, and later calls go on from `next`. The record is read again on each
// call, but after loading it supplies only the marker name.
struct scan_state {
    std::vector<prim> list;
    size_t next = 0;
    bool first = true;
} scan;

KRO_WORLD_RECT box_of(const std::vector<prim>& list, size_t i) {
    KRO_WORLD_RECT r{};
    const prim& p = list[i];
    if (p.code == kText || p.code == kLeadText || p.code == kTTText || p.code == kLeadTTText) {
        if (text_extents(list, i, &r)) return r;
    }
    // A list of one keeps the other primitives out of the measured box; text whose own extents
    // fail also ends up here.
    std::vector<prim> one{p};
    // An inverted box counts as nothing measured, so the result shrinks to the point p.a.
    if (!extents(one, nullptr, &r) || r.left > r.right) r = {p.a.x, p.a.y, p.a.x, p.a.y};
    return r;
}

// Fills the buffer of one primitive; its kind, or 0 for a primitive without one.
int16_t fill(size_t i, int16_t layer, int16_t colour, int16_t style, int16_t weight, double marker_scale,
             const std::string& marker, void* buffer) {
    const prim& p = scan.list[i];
    const KRO_WORLD_RECT box = box_of(scan.list, i);
    // `keep` is the value that leaves the primitive's own setting in force: with keep -3, a given
    // colour of -3 yields p.colour, while a given 5 yields 5.
    auto own = [](int16_t given, int16_t mine, int16_t keep) { return given == keep ? mine : given; };
    switch (p.code) {
        case kLine:
        case kHLine:
        case kVLine: {
            KRO_ASSOC_LINE_BUFFER b{0, box, p.a, layer, own(colour, p.colour, -3), own(style, p.style, -1),
                                    own(weight, p.weight, -1), p.b};
            std::memcpy(buffer, &b, sizeof b);
            return static_cast<int16_t>(KRO_LINESET);
        }
        case kCircle: {
            KRO_CIRCLE_BUFFER b{0, box, p.a, layer, own(colour, p.colour, -3), own(style, p.style, -1),
                                own(weight, p.weight, -1), p.radius};
            std::memcpy(buffer, &b, sizeof b);
            return static_cast<int16_t>(KRO_CIRCLE);
        }
        case kArc: {
            KRO_ARC_BUFFER b{0, box, p.a, layer, own(colour, p.colour, -3), own(style, p.style, -1),
                             own(weight, p.weight, -1), p.radius, p.b.x, p.b.y, p.c.x, p.c.y};
            std::memcpy(buffer, &b, sizeof b);
            return static_cast<int16_t>(KRO_ARC);
        }
        case kText:
        case kLeadText:
        case kTTText:
        case kLeadTTText: {
            // Text settings come from the first kLeadText in the list, whichever text is being
            // filled; without one, this stand-by primitive serves.
            prim none;
            none.lead[0] = 100;
            const prim* lead = &none;
            for (const prim& q : scan.list)
                if (q.code == kLeadText) {
                    lead = &q;
                    break;
                }
            const KRO_TEXT_INFO t = text_settings(*lead, p);
            KRO_TEXT_BUFFER b{};
            b.extents = box;
            b.position = p.a;
            b.layer = layer;
            b.color = own(colour, p.colour, -3);
            b.height = t.height;
            b.char_sp = t.char_sp;
            b.rotation = t.rotation;
            b.width_factor = t.width_factor;
            b.hjus = t.hjus;
            b.vjus = t.vjus;
            b.font = t.font;
            b.slant = t.slant;
            // Longer text is cut to leave one byte free, which the zeroed buffer keeps as the
            // terminator.
            const size_t n = std::min<size_t>(p.text.size(), sizeof b.string - 1);
            std::memcpy(b.string, p.text.data(), n);
            b.length = static_cast<int16_t>(n);
            std::memcpy(buffer, &b, sizeof b);
            return static_cast<int16_t>(KRO_TEXT);
        }
        case kSymbol:
        case kLeadSymbol: {
            KRO_SYM_GRP_BUFFER b{};
            b.extents = box;
            b.position = p.a;
            b.layer = layer;
            // Markers ignore the caller's colour, style and weight; only the layer is taken over.
            b.color = -3;
            b.scale_x = b.scale_y = marker_scale;
            b.rotation = p.rotation;
            b.master_sgid = marker.empty() ? 0 : KroSymbolFind(10, marker.c_str());
            const size_t n = std::min<size_t>(marker.size(), sizeof b.symbol_name - 1);
            std::memcpy(b.symbol_name, marker.data(), n);
            b.name_length = static_cast<int16_t>(n);
            std::memcpy(buffer, &b, sizeof b);
            return static_cast<int16_t>(KRO_SYMBOL);
        }
        // The buffer stays untouched here, and the caller moves on to the next primitive.
        default: return 0;
    }
}

}  // namespace

extern "C" {

int32_t KraAssocScanInit() {
    scan.first = true;
    return kDone;
}

int32_t KraAssocScan(void* body, int16_t layer, int16_t colour, int16_t style, int16_t weight, int16_t* kind,
                     void* buffer) {
    if (body == nullptr || kind == nullptr || buffer == nullptr) return kFailed;
    std::vector<uint8_t> r;
    if (!read(handle_of(body), &r)) return kFailed;
    if (scan.first) {
        scan.list.clear();
        scan.next = 0;
        size_t at = 0, bytes = 0;
        // `first` is still set on this failure, so the next call loads from the start again.
        if (!read_prims(r, &scan.list, &at, &bytes)) return kFailed;
    }
    scan.first = false;
    const std::string marker = marker_name(r);
    double marker_scale = 0;
    // The marker scale is not kept between calls, so it is recovered from the lead symbols already
    // passed. With a lead symbol of scale 2 at index 0 and `next` at 2, the symbol at index 2
    // still gets 2.
    for (size_t i = 0; i < scan.next && i < scan.list.size(); ++i)
        if (scan.list[i].code == kLeadSymbol) marker_scale = scan.list[i].scale;
    while (scan.next < scan.list.size()) {
        const size_t i = scan.next++;
        if (scan.list[i].code == kLeadSymbol) marker_scale = scan.list[i].scale;
        const int16_t k = fill(i, layer, colour, style, weight, marker_scale, marker, buffer);
        if (k == 0) continue;  // measures and angles
        *kind = k;
        return kDone;
    }
    // `first` stays false, so further calls also return kFailed until KraAssocScanInit; the end of
    // the list and an error look the same to the caller.
    scan.list.clear();
    scan.next = 0;
    return kFailed;
}

}  // extern "C"
