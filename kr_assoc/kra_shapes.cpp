// Angular (3), diametric (4) and radial (8) associative objects: their records, their
// regeneration through the dimension generator from what the record keeps (the measured
// segments by vertex numbers and the arc point; the direction from the circle's centre),
// their placement edits, their copies over copied objects and their measure edits.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_accessors.h"
#include "api/api_edit.h"
#include "api/api_geometry.h"
#include "api/api_line_segment.h"
#include "api/api_vertex.h"
#include "core/dim_setup_record.h"
#include "core/message_boxes.h"
#include "core/scale_text.h"
#include "kra.h"
#include "kra_chain.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "lumerk.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "macro/recording.h"
#include "store/aux_records.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"

namespace kra {

namespace {

constexpr int kSetupBytes = 318;
constexpr int kSetupSelection = 26, kSetupEditText = 78, kSetupDiameterPrefix = 209, kSetupRadiusPrefix = 210;
constexpr int kArcPoint = 32, kPairs = 40;  // angular header: arc point, then two vertex pairs
constexpr int kDirection = 32;             // radial header: degrees from the centre
constexpr int16_t kAngular = 3;

bool round_type(int16_t type) { return type == 4 || type == 8; }

int16_t kind_of(int32_t id) {
    int16_t kind = 0, layer = 0;
    return KroObjType(id, &kind, &layer) == KRO_OK ? kind : static_cast<int16_t>(-1);
}

bool measurable_by(int16_t type, int32_t id) {
    const int16_t k = kind_of(id);
    return type == kAngular ? k == KRO_LINESET : (k == KRO_CIRCLE || k == KRO_ARC);
}

// What the type cannot measure leaves the references for good; the ids left, in order.
std::vector<int32_t> filter_refs(int32_t number, int16_t type) {
    auto* refs = static_cast<osl*>(refs_list(number));
    std::vector<int32_t> kept;
    if (refs == nullptr) return kept;
    for (int32_t id : refs_now(number)) {
        if (measurable_by(type, id)) {
            kept.push_back(id);
            continue;
        }
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslRm(refs, &item);
    }
    return kept;
}

KRO_DD_POINT vertex(int32_t id, int16_t number) {
    KRO_DD_POINT p{};
    int16_t flag = 0;
    if (KroGetLinexy(id, static_cast<int16_t>(number - 1), &p, &flag) != KRO_OK) return {INT32_MIN, INT32_MIN};
    return p;
}

bool found(KRO_DD_POINT p) { return p.x != INT32_MIN || p.y != INT32_MIN; }

double distance(KRO_DD_POINT a, KRO_DD_POINT b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

bool circle_of(int32_t id, KRO_DD_POINT* centre, int32_t* radius) {
    const int16_t k = kind_of(id);
    if (k == KRO_CIRCLE) {
        KRO_CIRCLE_BUFFER b{};
        if (KroObjInfo(id, &b) != KRO_OK) return false;
        *centre = b.position;
        *radius = b.radius;
        return true;
    }
    if (k == KRO_ARC) {
        KRO_ARC_BUFFER b{};
        if (KroObjInfo(id, &b) != KRO_OK) return false;
        *centre = b.position;
        *radius = b.radius;
        return true;
    }
    return false;
}

double degrees_to(KRO_DD_POINT from, KRO_DD_POINT to) {
    double a = std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    return a;
}

// The head of the generator's record that both round types share.
#pragma pack(push, 1)
struct round_head {
    KRO_DD_POINT dim_pts;
    KRO_DD_POINT dim_pts_a;
    int32_t seg_id;
};
#pragma pack(pop)
static_assert(sizeof(round_head) == 20);
static_assert(sizeof(KRO_RADIAL_DIMENSION) <= sizeof(KRO_DIAMETRIC_DIMENSION));

// A generator record of either shape, zeroed.
struct shape_generation {
    KRO_ANGULAR_DIMENSION angular{};
    KRO_DIAMETRIC_DIMENSION round{};
    void* for_type(int16_t type) { return type == kAngular ? static_cast<void*>(&angular) : static_cast<void*>(&round); }
};

// The generator's record rebuilt from the record over the lines or the circle given (the
// references, or their copies), the arc point displaced: false when a segment or the
// circle cannot be read.
bool rebuild(const std::vector<uint8_t>& r, const std::vector<int32_t>& ids, KRO_DD_POINT shift,
             shape_generation* g) {
    const int16_t type = get<int16_t>(r, kRecType);
    if (ids.empty()) return false;
    if (type == kAngular) {
        const int32_t lines[2] = {ids[0], ids.size() > 1 ? ids[1] : ids[0]};
        KRO_DD_POINT picks[2];
        for (int l = 0; l < 2; ++l) {
            const KRO_DD_POINT p = vertex(lines[l], get<int16_t>(r, static_cast<size_t>(kPairs + 4 * l)));
            const KRO_DD_POINT q = vertex(lines[l], get<int16_t>(r, static_cast<size_t>(kPairs + 4 * l + 2)));
            if (!found(p) || !found(q)) return false;
            // A point on the segment near its first vertex picks the same segment again.
            picks[l] = {static_cast<int32_t>(p.x + (static_cast<double>(q.x) - p.x) * 0.1),
                        static_cast<int32_t>(p.y + (static_cast<double>(q.y) - p.y) * 0.1)};
        }
        KRO_ANGULAR_DIMENSION& a = g->angular;
        a.pick_pts = picks[0];
        a.pick_pts_a = picks[1];
        a.arc_point = {get<int32_t>(r, kArcPoint) + shift.x, get<int32_t>(r, kArcPoint + 4) + shift.y};
        a.line1_sid = lines[0];
        a.line2_sid = lines[1];
        return true;
    }
    KRO_DD_POINT c{};
    int32_t radius = 0;
    if (!circle_of(ids[0], &c, &radius)) return false;
    // The dimension point: the same direction from the centre as when it was made.
    const double a = get<double>(r, kDirection) * M_PI / 180.0;
    round_head head{};
    head.dim_pts = {static_cast<int32_t>(std::lround(c.x + radius * std::cos(a))),
                    static_cast<int32_t>(std::lround(c.y + radius * std::sin(a)))};
    head.seg_id = ids[0];
    std::memcpy(&g->round, &head, sizeof head);
    return true;
}

// The working setup of a regeneration or a copy: the drawing's, with the record's own
// block over it, no selection and no text edit.
bool working_setup(const std::vector<uint8_t>& r, const uint8_t* drawing, uint8_t* work) {
    std::memcpy(work, drawing, kSetupBytes);
    const int16_t type = get<int16_t>(r, kRecType);
    if (get<int16_t>(r, kRecFlags) & kFlagSetup) {
        const size_t at = setup_at(r);
        if (at == 0) return false;
        const auto size = static_cast<size_t>(get<int32_t>(r, at));
        if (size < 4 || at + size > r.size() || !setup_from_block(type, r.data() + at, size, get<int32_t>(r, 0), work))
            return false;
    }
    const int16_t zero = 0;
    std::memcpy(work + kSetupSelection, &zero, 2);
    std::memcpy(work + kSetupEditText, &zero, 2);
    return true;
}

// The copies, in the references' order, of the referenced objects among the originals.
std::vector<int32_t> copies_of(const std::vector<int32_t>& refs, void* originals, void* copies) {
    std::vector<int32_t> out;
    auto* from = static_cast<osl*>(originals);
    auto* to = static_cast<osl*>(copies);
    if (from == nullptr || to == nullptr) return out;
    const int32_t count = std::min(KroOslCount(from), KroOslCount(to));
    for (int32_t ref : refs) {
        for (int32_t i = 0; i < count; ++i) {
            KRO_OSL_OBJECT original{}, copy{};
            if (KroOslItem(from, i, &original) != KRO_OK || original.sid != ref) continue;
            if (KroOslItem(to, i, &copy) == KRO_OK && copy.sid > 0) out.push_back(copy.sid);
            break;
        }
    }
    return out;
}

// An angle made over two lines that now has fewer: the record still names both (it is
// rewritten only by a regeneration that succeeds).
constexpr int32_t kMsgAngleLostLine = 13700;

bool lost_a_line(const std::vector<uint8_t>& r, const std::vector<int32_t>& ids) {
    std::vector<int32_t> stored = refs_ids(r);
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
    return stored.size() >= 2 && ids.size() < 2;
}

}  // namespace

// ---- Create ---------------------------------------------------------------------------

int32_t shape_create(void* out, int16_t type, const void* generation) {
    if (generation == nullptr) return kFailed;
    std::vector<int32_t> ids;
    KRO_DD_POINT arc_point{};
    int16_t pairs[4] = {};
    double direction = 0;
    if (type == kAngular) {
        KRO_ANGULAR_DIMENSION g;
        std::memcpy(&g, generation, sizeof g);
        const int32_t lines[2] = {g.line1_sid, g.line2_sid};
        const KRO_DD_POINT picks[2] = {g.pick_pts, g.pick_pts_a};
        for (int l = 0; l < 2; ++l) {
            int16_t first = 0, second = 0;
            if (KroSelectLinesegment(lines[l], &picks[l], &first, &second) != KRO_OK) return kFailed;
            const KRO_DD_POINT p = vertex(lines[l], first), q = vertex(lines[l], second);
            if (!found(p) || !found(q)) return kFailed;
            // The vertex nearer the pick comes first.
            if (distance(q, picks[l]) < distance(p, picks[l])) std::swap(first, second);
            pairs[2 * l] = first;
            pairs[2 * l + 1] = second;
        }
        ids.push_back(g.line1_sid);
        if (g.line2_sid != g.line1_sid) ids.push_back(g.line2_sid);
        arc_point = g.arc_point;
    } else {
        round_head g;
        std::memcpy(&g, generation, sizeof g);
        KRO_DD_POINT c{};
        int32_t radius = 0;
        if (!circle_of(g.seg_id, &c, &radius)) return kFailed;
        direction = degrees_to(c, g.dim_pts);
        ids.push_back(g.seg_id);
    }
    uint8_t setup[kSetupBytes];
    if (KroGetDimSetup(setup) != KRO_OK) return kFailed;
    std::vector<uint8_t> prim_block(static_cast<size_t>(kra_prim_list_bytes(nullptr, 0)));
    kra_prim_list_bytes(prim_block.data(), static_cast<int32_t>(prim_block.size()));
    std::vector<prim> prims;
    KRO_WORLD_RECT box{};
    if (!decode(prim_block.data(), prim_block.size(), &prims) || !extents(prims, nullptr, &box)) return kFailed;

    const int32_t number = refs_new(0);
    if (number == 0) return kFailed;
    for (int32_t id : ids) refs_add(number, ref_entry{id, {}});

    std::vector<uint8_t> r(static_cast<size_t>(kRecHeader + header_bytes(type)), 0);
    put<int32_t>(r, 0, kVersion);
    put<int16_t>(r, kRecType, type);
    put_extents(r, box);
    put<int32_t>(r, kRecRefCount, static_cast<int32_t>(ids.size()));
    put<int16_t>(r, kRecFlags, static_cast<int16_t>(kFlagSetup | (KroGetSpace() == 0 ? kFlagModelSpace : 0)));
    if (type == kAngular) {
        put<int32_t>(r, kArcPoint, arc_point.x);
        put<int32_t>(r, kArcPoint + 4, arc_point.y);
        for (int i = 0; i < 4; ++i) put<int16_t>(r, static_cast<size_t>(kPairs + 2 * i), pairs[i]);
    } else {
        put<double>(r, kDirection, direction);
    }
    const std::vector<uint8_t> block = setup_block(type, setup, 0.0);
    r.insert(r.end(), block.begin(), block.end());
    r.insert(r.end(), prim_block.begin(), prim_block.end());
    return record_store_new(r, type, number, out);
}

// ---- Update ---------------------------------------------------------------------------

int32_t shape_update(void* body, bool dirty_only, int16_t decision) {
    handle h = handle_of(body);
    if (refs_list(h.refs) == nullptr) return kFailed;
    const std::vector<int32_t> ids = filter_refs(h.refs, h.type);
    if (round_type(h.type) && ids.empty()) return kFailed;
    if (dirty_only && !dirty_has(h.refs)) return kDone;
    if (ids.empty()) return kFailed;
    std::vector<uint8_t> r;
    std::vector<prim> old, fresh;
    size_t at = 0, bytes = 0;
    if (!read(h, &r) || get<int16_t>(r, kRecType) != h.type || !read_prims(r, &old, &at, &bytes)) return kFailed;
    if (h.type == kAngular && lost_a_line(r, ids)) {
        // Measuring the remaining line against itself would show a made-up angle, and
        // failing quietly would leave the old value standing as if it still held: the
        // object stays as it was and the person is told, so they can delete it or undo.
        KroPutErrorMsg(get_string(kMsgAngleLostLine));
        return kDone;
    }
    const std::vector<text_mod> mods = decision == -995 ? kept_text_edits(old) : std::vector<text_mod>{};
    shape_generation g;
    if (!rebuild(r, ids, {0, 0}, &g)) return kFailed;
    {
        regeneration_frame frame;
        uint8_t work[kSetupBytes];
        if (!frame.have_setup || !working_setup(r, frame.setup, work)) return kFailed;
        KroSetDimSetup(work);
        KroSetAssocUpdate(0);
        KroSetAssocMode(1);
        KroSetSpace(static_cast<int16_t>(get<int16_t>(r, kRecFlags) & kFlagModelSpace ? 0 : 1));
        KraReset();
        if (generate_dimension(h.type, g.for_type(h.type)) != KRO_OK) return kFailed;
        std::vector<uint8_t> block(static_cast<size_t>(kra_prim_list_bytes(nullptr, 0)));
        kra_prim_list_bytes(block.data(), static_cast<int32_t>(block.size()));
        KraReset();
        if (!decode(block.data(), block.size(), &fresh) || fresh.empty()) return kFailed;
    }
    if (!mods.empty()) restore_text_edits(fresh, mods);
    put<int32_t>(r, 0, kVersion);
    if (!replace_prims(r, fresh, at, bytes) || !refs_store(r, h.refs) || !write(body, &h, &r)) return kFailed;
    return kDone;
}

// ---- Move, rotate, mirror -------------------------------------------------------------

// An angular object's arc point goes where the map takes it (its segments are named by
// vertex numbers, which a move, turn or mirror of their lines keeps), and its primitives
// with it so that it is right on screen at once; the next pass regenerates it. Radial and
// diametric objects are regenerated from their circle alone and do not change.
int32_t shape_place(void* body, const point_map& map) {
    handle h = handle_of(body);
    if (round_type(h.type)) return kDone;
    std::vector<uint8_t> r;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    if (!read(h, &r) || get<int16_t>(r, kRecType) != kAngular || !read_prims(r, &list, &at, &bytes)) return kFailed;
    const KRO_DD_POINT p = map.at({get<int32_t>(r, kArcPoint), get<int32_t>(r, kArcPoint + 4)});
    put<int32_t>(r, kArcPoint, p.x);
    put<int32_t>(r, kArcPoint + 4, p.y);
    apply(list, map);
    if (!replace_prims(r, list, at, bytes) || !write(body, &h, &r)) return kFailed;
    dirty_mark(h.refs);
    return kDone;
}

// ---- Duplicate --------------------------------------------------------------------------

// A new object of the same kind over the copies of the measured objects, made by the
// generator in associative mode. An object none (or, for an angle, not all) of whose
// objects were copied makes nothing and answers 2.
int32_t shape_duplicate(void* body, void* originals, void* copies, int32_t dx, int32_t dy) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (!read(h, &r) || get<int16_t>(r, kRecType) != h.type) return kFailed;
    const std::vector<int32_t> refs = filter_refs(h.refs, h.type);
    const std::vector<int32_t> made = copies_of(refs, originals, copies);
    if (made.empty() || made.size() < refs.size()) return kDone;
    shape_generation g;
    // The radial types ignore the displacement: their point comes from the copied circle.
    if (!rebuild(r, made, {dx, dy}, &g)) return kFailed;
    regeneration_frame frame;
    uint8_t work[kSetupBytes];
    if (!frame.have_setup || !working_setup(r, frame.setup, work)) return kFailed;
    KroSetDimSetup(work);
    KroSetAssocMode(1);
    return generate_dimension(h.type, g.for_type(h.type)) == KRO_OK ? kDone : kFailed;
}

int32_t chain_duplicate(void* body, void* originals, void* copies, int32_t dx, int32_t dy) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    auto* from = static_cast<osl*>(originals);
    auto* to = static_cast<osl*>(copies);
    if (!read(h, &r) || from == nullptr || to == nullptr) return kFailed;
    const int16_t type = get<int16_t>(r, kRecType);
    if (!chain_type(type)) return kFailed;
    // Each copy of a referenced object, with the vertices its original was referred by.
    std::vector<ref_entry> entries;
    if (auto* refs = static_cast<osl*>(refs_list(h.refs))) {
        KroOslScanInit(refs);
        int32_t id = 0;
        int16_t vcount = 0;
        while (KroOslScan(refs, &id, &vcount) == KRO_OK) {
            ref_entry e{id, {}};
            if (vcount > 0) {
                KroVslScanInit(refs);
                for (int16_t v; (v = KroVslScan(refs)) > 0;) e.vertices.push_back(v);
            }
            entries.push_back(std::move(e));
        }
    }
    osl* list = KroCreateLocalOsl(0, nullptr, 0);
    if (list == nullptr) return kFailed;
    const int32_t count = std::min(KroOslCount(from), KroOslCount(to));
    for (int32_t i = 0; i < count; ++i) {
        KRO_OSL_OBJECT original{}, copy{};
        if (KroOslItem(from, i, &original) != KRO_OK || KroOslItem(to, i, &copy) != KRO_OK || copy.sid <= 0) continue;
        for (const ref_entry& e : entries) {
            if (e.id != original.sid) continue;
            if (e.vertices.empty()) {
                KRO_OSL_OBJECT whole{copy.sid, 0, 0};
                KroOslAdd(list, &whole, 0);
            }
            for (int16_t v : e.vertices) {
                KRO_OSL_OBJECT item{copy.sid, v, 0};
                KroOslAdd(list, &item, 1);
            }
        }
    }
    if (KroOslCount(list) <= 0) {
        KroFreeLocalOsl(list);
        return kDone;
    }
    int32_t result = kFailed;
    {
        regeneration_frame frame;
        uint8_t work[kSetupBytes];
        if (frame.have_setup && working_setup(r, frame.setup, work)) {
            double direction = fold(get<double>(r, kChainDirection), -90.0);
            if (direction <= -90.0 + 0.00001) direction = 90.0;
            const int16_t orientation =
                std::fabs(direction) < 0.00001 ? 5 : std::fabs(direction - 90) < 0.00001 ? 6 : 8;
            std::memcpy(work + 24, &orientation, 2);
            std::memcpy(work + 28, &direction, 8);
            KroSetDimSetup(work);
            KroSetAssocMode(1);
            KRO_DD_POINT location = location_of(r);
            location.x += dx;
            location.y += dy;
            osl* created = KroCreateLocalOsl(0, nullptr, 0);
            if (created != nullptr) {
                // An ordinate row keeps its origin; the other chains need only the location.
                KRO_AUTO_ORDINATE_DIMENSION ordinate{};
                KRO_LINEAR_DIMENSION linear{};
                void* record = &linear;
                linear.dim_pts = location;
                if (type == 9) {
                    ordinate.dim_pts = {get<int32_t>(r, kChainOrigin), get<int32_t>(r, kChainOrigin + 4)};
                    ordinate.dim_pts_a = location;
                    record = &ordinate;
                }
                int16_t recording = 0;
                macro_record_pause(&recording);
                result = KroObjDimension(list, type, record, created) == KRO_OK ? kDone : kFailed;
                macro_record_resume(recording);
                KroFreeLocalOsl(created);
            }
        }
    }
    KroFreeLocalOsl(list);
    return result;
}

// ---- Measure edits ----------------------------------------------------------------------

namespace {

// A new angle: the segment nearer the pick turns about the apex, its two vertices moved.
int32_t angular_modify_measure(void* body, const char* value, const int32_t* pick) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    if (!read(h, &r) || !read_prims(r, &list, &at, &bytes)) return kFailed;
    double old = 0;
    bool have = false;
    for (const prim& p : list)
        if (p.code == kAngle) {
            old = p.angle;
            have = true;
            break;
        }
    char* end = nullptr;
    const double wanted = std::strtod(value, &end);
    if (!have || end == value || !std::isfinite(wanted)) return kFailed;
    uint8_t setup[kSetupBytes];
    if (KroGetDimSetup(setup) != KRO_OK) return kFailed;
    const std::vector<int32_t> refs = refs_now(h.refs);
    if (refs.empty()) return kFailed;
    const int32_t lines[2] = {refs[0], refs.size() > 1 ? refs[1] : refs[0]};
    KRO_DD_POINT ends[2][2], middle[2];
    for (int l = 0; l < 2; ++l) {
        for (int k = 0; k < 2; ++k) {
            ends[l][k] = vertex(lines[l], get<int16_t>(r, static_cast<size_t>(kPairs + 4 * l + 2 * k)));
            if (!found(ends[l][k])) return kFailed;
        }
        middle[l] = {static_cast<int32_t>((static_cast<int64_t>(ends[l][0].x) + ends[l][1].x) / 2),
                     static_cast<int32_t>((static_cast<int64_t>(ends[l][0].y) + ends[l][1].y) / 2)};
    }
    const KRO_DD_POINT p{pick[0], pick[1]};
    const int turning = distance(middle[1], p) < distance(middle[0], p) ? 1 : 0;
    KRO_DD_POINT apex{};
    int16_t within = 0;
    if (KroIntersection(&ends[0][0], &ends[0][1], &ends[1][0], &ends[1][1], &apex, &within) != KRO_OK) return kFailed;
    const double a1 = degrees_to(apex, middle[0]), a2 = degrees_to(apex, middle[1]);
    double turn = old - wanted;
    if ((turning == 0 && a2 < a1) || (turning == 1 && a2 > a1)) turn = -turn;
    if (old > 180) turn = -turn;
    const int16_t space = KroGetSpace();
    KroSetSpace(static_cast<int16_t>(get<int16_t>(r, kRecFlags) & kFlagModelSpace ? 0 : 1));
    int32_t line = lines[turning];
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
        const int16_t number = get<int16_t>(r, static_cast<size_t>(kPairs + 4 * turning + 2 * k));
        const KRO_DD_POINT v = vertex(line, number);
        if (!found(v)) {
            ok = false;
            break;
        }
        const double c = std::cos(turn * M_PI / 180.0), s = std::sin(turn * M_PI / 180.0);
        const double x = v.x - apex.x, y = v.y - apex.y;
        const auto nx = static_cast<int32_t>(std::lround(apex.x + x * c - y * s));
        const auto ny = static_cast<int32_t>(std::lround(apex.y + x * s + y * c));
        int32_t made = 0;
        ok = lineset_move_vertices(line, {static_cast<int16_t>(number - 1)}, nx - v.x, ny - v.y,
                                   static_cast<int16_t>(KRO_OBJECT_COLOR), &made) == KRO_OK;
        if (ok && made > 0) line = made;  // the line set is rebuilt under a new id
    }
    if (space == 0 || space == 1) KroSetSpace(space);
    if (!ok) return kFailed;
    dirty_mark(h.refs);
    return kDone;
}

// A new radius or diameter for the measured circle or arc.
int32_t round_modify_measure(void* body, const char* value) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    const std::vector<int32_t> refs = refs_now(h.refs);
    if (refs.size() != 1 || !read(h, &r)) return kFailed;
    uint8_t setup[kSetupBytes];
    if (KroGetDimSetup(setup) != KRO_OK) return kFailed;
    if (!(get<int16_t>(r, kRecFlags) & kFlagSetup)) {
        KroPutErrorMsg("This dimension keeps no dimension setup of its own: its measure cannot be changed.");
        return kFailed;
    }
    std::string text = value;
    if (text.empty()) return kFailed;
    const char first = text[0];
    bool diameter = h.type == 4;
    if (first == static_cast<char>(setup[kSetupRadiusPrefix]) || first == 'R') {
        diameter = false;
        text.erase(0, 1);
        if (text.empty()) return kFailed;
    } else if (first == static_cast<char>(setup[kSetupDiameterPrefix]) || first == '|') {
        diameter = true;
        text.erase(0, 1);
        if (text.empty()) return kFailed;
    }
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    int32_t length = 0;
    if (KroStringtoDbu(copy.data(), &length) != KRO_OK || length <= 0) return kFailed;
    // Half an odd diameter is rounded, not cut: the circle keeps the unit it was given.
    const int32_t radius = diameter ? static_cast<int32_t>((static_cast<int64_t>(length) + 1) / 2) : length;
    const int16_t space = KroGetSpace();
    KroSetSpace(static_cast<int16_t>(get<int16_t>(r, kRecFlags) & kFlagModelSpace ? 0 : 1));
    int16_t done = static_cast<int16_t>(KRO_ERROR);
    const int32_t id = refs[0];
    if (kind_of(id) == KRO_CIRCLE) {
        done = KroEditCircle(id, radius, static_cast<int16_t>(KRO_OBJECT_COLOR));
    } else if (kind_of(id) == KRO_ARC) {
        KRO_ARC_BUFFER b{};
        if (KroObjInfo(id, &b) == KRO_OK) {
            KRO_DD_POINT start{b.start_x, b.start_y}, end{b.end_x, b.end_y};
            done = KroEditArc(id, &start, &end, radius, static_cast<int16_t>(KRO_OBJECT_COLOR));
        }
    }
    if (space == 0 || space == 1) KroSetSpace(space);
    if (done != KRO_OK) return kFailed;
    dirty_mark(h.refs);
    return kDone;
}

}  // namespace

int32_t shape_modify_measure(void* body, const char* value, const int32_t* pick) {
    const int16_t type = handle_of(body).type;
    if (type == kAngular) return angular_modify_measure(body, value, pick);
    return round_type(type) ? round_modify_measure(body, value) : kFailed;
}

}  // namespace kra
