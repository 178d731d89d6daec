// KraDraw: an associative object drawn from the primitives of its record, with its own
// pen or the one given (erasing and highlighting).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "display/transient_draw.h"
#include "store/object_queries.h"
#include "symbols/marker_symbols.h"
#include "symbols/symbol_interface.h"
#include "kra.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kro_constants.h"
#include "store/object_header.h"

using namespace kra;

namespace kra {

bool marker_segments(int32_t master, const prim& p, double scale,
                     const std::function<bool(KRO_DD_POINT, KRO_DD_POINT, const object_header&)>& segment) {
    const double t = p.rotation * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
    auto place = [&](KRO_DD_POINT v) {
        const double x = v.x * scale, y = v.y * scale;
        return KRO_DD_POINT{p.a.x + static_cast<int32_t>(std::lround(x * c - y * s)),
                            p.a.y + static_cast<int32_t>(std::lround(x * s + y * c))};
    };
    int32_t member = 0;
    for (int16_t n = 0; KroObjInfoMaster(master, n, &member) == KRO_OK; ++n) {
        object_header h{};
        if (KroObjHeader(member, &h) != KRO_OK) continue;
        KRO_DD_POINT v{}, last{};
        int16_t flag = 0;
        for (int16_t k = 0; KroGetLinexy(member, k, &v, &flag) == KRO_OK; ++k) {
            const KRO_DD_POINT q = place(v);
            if (k > 0 && flag == 2 && !segment(last, q, h)) return false;
            last = q;
        }
    }
    return true;
}

int32_t marker_master(const std::vector<uint8_t>& record, double* unit) {
    const std::string marker = marker_name(record);
    const int32_t master = marker.empty() ? 0 : KroSymbolFind(10, marker.c_str());
    // The master's members are in its own units; an instance converts them, so must we.
    *unit = master > 0 ? dim_symbol_unit_scale(master) : 1.0;
    return master;
}

}  // namespace kra

namespace {

struct pen {
    int16_t colour, style, weight;
};

int16_t pick(int16_t given, int16_t own, int16_t keep) { return given == keep ? own : given; }

// The marker master's line sets drawn at a symbol's place, scale and rotation.
bool draw_marker(int32_t master, const prim& p, double scale, const pen& given) {
    return marker_segments(master, p, scale, [&](KRO_DD_POINT a, KRO_DD_POINT b, const object_header& h) {
        const int16_t colour = given.colour == -3 ? h.color : given.colour;
        return KroDrawLine(&a, &b, colour, h.style, h.weight) == KRO_OK;
    });
}

}  // namespace

extern "C" int32_t KraDraw(void* body, int16_t colour, int16_t style, int16_t weight) {
    if (body == nullptr) return kFailed;
    std::vector<uint8_t> r;
    std::vector<prim> list;
    if (!read(handle_of(body), &r)) return kFailed;
    const size_t at = prims_at(r);
    if (at == 0 || !decode(r.data() + at, r.size() - at, &list)) return kFailed;
    const pen given{colour == 0 ? static_cast<int16_t>(-1) : colour, style, weight};
    double unit = 1.0;
    const int32_t master = marker_master(r, &unit);
    const prim* lead = nullptr;
    const prim* tt_lead = nullptr;
    double marker_scale = 0;
    // Texts keep no pen: asked for their own colour they take the object's line colour.
    int16_t text_colour = given.colour;
    if (text_colour == -3)
        for (const prim& p : list)
            if (p.code == kLine || p.code == kArc || p.code == kCircle) {
                text_colour = p.colour;
                break;
            }
    for (const prim& p : list) {
        const int16_t c = pick(given.colour, p.colour, -3), st = pick(given.style, p.style, -1),
                      w = pick(given.weight, p.weight, -1);
        int16_t result = KRO_OK;
        switch (p.code) {
            case kLine: result = KroDrawLine(&p.a, &p.b, c, st, w); break;
            case kCircle: result = KroDrawCircle(&p.a, p.radius, c, st, w); break;
            case kArc: result = KroDrawArc(&p.a, &p.b, &p.c, p.radius, c, st, w); break;
            case kLeadText:
            case kText: {
                if (p.code == kLeadText) lead = &p;
                if (p.text.empty()) break;
                prim none;
                none.lead[0] = 100;
                const KRO_TEXT_INFO t = text_settings(lead != nullptr ? *lead : none, p);
                result = KroDrawText(&p.a, p.text.c_str(), &t, text_colour);
                break;
            }
            case kLeadTTText:
            case kTTText: {
                // Its face, style and turn are the leading TrueType text's; a text that
                // cannot be drawn in it does not stop the rest of the object.
                if (p.code == kLeadTTText) tt_lead = &p;
                if (p.text.empty()) break;
                const KRO_TRUETYPE_INFO t = truetype_settings(tt_lead, p);
                KroDrawTrueType(&p.a, p.text.c_str(), &t, text_colour);
                break;
            }
            case kLeadSymbol:
            case kSymbol:
                if (p.code == kLeadSymbol) marker_scale = p.scale;
                if (master > 0 && !draw_marker(master, p, marker_scale * unit, given))
                    result = static_cast<int16_t>(KRO_ERROR);
                break;
            default: break;  // measures and angles are only read
        }
        if (result != KRO_OK) return kFailed;
    }
    return kDone;
}
