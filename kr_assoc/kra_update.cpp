// Regeneration of associative objects after the objects they measure changed (KraUpdate),
// their text-edit query, hit test, and the edits of their reference lists.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "api/api_accessors.h"
#include "api/api_scans.h"
#include "core/dim_setup_record.h"
#include "core/message_boxes.h"
#include "kra.h"
#include "macro/recording.h"
#include "kra_chain.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kra_texture.h"
#include "kro_constants.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"

using namespace kra;

namespace kra {

// Regenerates associative objects when what they measure has changed, and answers hits, text-edit
// queries and edits of their reference lists. KraUpdate checks the references, then sends
// textures, chains and the remaining shapes to their own update. A chain is dimensioned again
// through calls registered from outside, inside a regeneration_frame that puts the drawing's
// settings back, and its hand-made text edits are carried over by position. Hit tests use a
// tolerance of five trap distances on the screen converted to world units, so it follows the zoom.
double hit_tolerance() {
    const int16_t screen[4] = {0, 0, static_cast<int16_t>(5 * KroGetTrapDistance()), 0};
    int32_t w0[2] = {}, w1[2] = {};
    KroScreentoWorld(screen, w0);
    KroScreentoWorld(screen + 2, w1);
    return std::fabs(static_cast<double>(w1[0]) - w0[0]);
}

// Copies the ids out of the list, so a caller can remove entries while looping over the result. A
// missing list gives an empty vector.
std::vector<int32_t> refs_now(int32_t number) {
    std::vector<int32_t> ids;
    auto* l = static_cast<osl*>(refs_list(number));
    if (l == nullptr) return ids;
    KroOslScanInit(l);
    int32_t id = 0;
    int16_t vcount = 0;
    while (KroOslScan(l, &id, &vcount) == KRO_OK) ids.push_back(id);
    return ids;
}

}  // namespace kra

namespace {

// Its pointers are null until kra_set_dimension_calls fills them; the wrappers below then answer
// KRO_ERROR instead of calling through null.
kra_dimension_calls dimension_calls{};

}  // namespace

namespace kra {

int16_t generate_dimension(int16_t type, void* record) {
    if (dimension_calls.generate == nullptr) return static_cast<int16_t>(KRO_ERROR);
    // A regeneration or a copy is no step of its own in a macro being recorded.
    int16_t recording = 0;
    // The earlier recording state is kept here and handed back to the resume call, which runs
    // whether or not the generation succeeded.
    macro_record_pause(&recording);
    const int16_t made = dimension_calls.generate(type, record, nullptr, nullptr);
    macro_record_resume(recording);
    return made;
}

int16_t KroObjDimension(osl* list, int16_t type, void* record, osl* created) {
    return dimension_calls.dimension ? dimension_calls.dimension(list, type, record, created)
                                     : static_cast<int16_t>(KRO_ERROR);
}
int16_t KroSetDimSetup(const void* setup) {
    return dimension_calls.set_setup ? dimension_calls.set_setup(setup) : static_cast<int16_t>(KRO_ERROR);
}
int16_t KroSetAssocUpdate(int16_t on) {
    return dimension_calls.set_update ? dimension_calls.set_update(on) : static_cast<int16_t>(KRO_ERROR);
}
int16_t KroSetAssocMode(int16_t mode) {
    return dimension_calls.set_mode ? dimension_calls.set_mode(mode) : static_cast<int16_t>(KRO_ERROR);
}
int16_t KroGetAssocMode() { return dimension_calls.get_mode ? dimension_calls.get_mode() : static_cast<int16_t>(KRO_ERROR); }

}  // namespace kra

namespace {

// Size of a dimension setup block, with the 2-byte orientation at 24 and the rotation, a double in
// degrees, at 28. Both are accessed with memcpy at these offsets.
constexpr int kSetupBytes = 318;
constexpr int kSetupOrientation = 24, kSetupRotation = 28;
constexpr int16_t kKeepTexts = -995;  // KRO_YES
// Result of KraUpdate telling the caller that the object has lost what it measured and should go.
constexpr int16_t kDeleteIt = 6;

// Gives -1 for an object whose type cannot be read, which matches no kind that the callers accept.
int16_t kind_of(int32_t id) {
    int16_t kind = 0, layer = 0;
    return KroObjType(id, &kind, &layer) == KRO_OK ? kind : static_cast<int16_t>(-1);
}

bool is_text(const prim& p) {
    return p.code == kText || p.code == kLeadText || p.code == kTTText || p.code == kLeadTTText;
}

// Puts a kept edit on a freshly generated text. The displacement is stored in paper units and
// scaled to world units here: 2.5 at a factor of 100 moves the text by 250. It is added to the new
// position, so the text keeps its offset from where it would now stand, and the unscaled values
// stay in the primitive for the next regeneration.
void give_back(prim& p, const text_mod& m, const std::string& text) {
    if (m.moved) {
        const double f = paper_factor();
        p.a.x += static_cast<int32_t>(std::lround(m.dx * f));
        p.a.y += static_cast<int32_t>(std::lround(m.dy * f));
        p.dx = m.dx;
        p.dy = m.dy;
        p.flags = static_cast<int16_t>(p.flags | 2);
    }
    if (m.replaced) {
        p.text = text;
        p.flags = static_cast<int16_t>(p.flags | 1);
    }
}

}  // namespace

namespace kra {

// Collects edited texts with their number in the list, counted from 1. Flag 1 is a replaced text,
// 2 a moved one, 4 a text with a second line behind it, and 8 that second line, which is not
// counted. If the second of three texts is moved and has a second line, its index is 2 and the
// third text is still 3.
std::vector<text_mod> kept_text_edits(const std::vector<prim>& list) {
    std::vector<text_mod> mods;
    int n = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const prim& p = list[i];
        if (!is_text(p) || (p.flags & 8)) continue;
        // Counted before the test for edits, so untouched texts hold their place in the numbering.
        ++n;
        if (!(p.flags & 3)) continue;
        text_mod m{n, (p.flags & 1) != 0, (p.flags & 2) != 0, p.text, {}, p.dx, p.dy};
        if ((p.flags & 4) && i + 1 < list.size() && is_text(list[i + 1])) m.second = list[i + 1].text;
        mods.push_back(std::move(m));
    }
    return mods;
}

// Matches edits to texts by the same numbering as kept_text_edits, so both must skip the same
// primitives. An edit whose number exceeds the new count of texts is dropped.
void restore_text_edits(std::vector<prim>& list, const std::vector<text_mod>& mods) {
    int n = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        prim& p = list[i];
        if (!is_text(p) || (p.flags & 8)) continue;
        ++n;
        for (const text_mod& m : mods) {
            if (m.index != n) continue;
            give_back(p, m, m.text);
            // The second line gets its own text but the same displacement, so the pair stays
            // together.
            if ((p.flags & 4) && i + 1 < list.size() && (list[i + 1].flags & 8)) give_back(list[i + 1], m, m.second);
        }
    }
}

// Saves the dimension setup, the associative mode and the space for the destructor. Check
// have_setup before using setup, as reading it can fail.
regeneration_frame::regeneration_frame() {
    have_setup = KroGetDimSetup(setup) == KRO_OK;
    mode = KroGetAssocMode();
    space = KroGetSpace();
}

// Runs on every way out of the scope, early returns included. Updating is switched on whatever it
// was before, and the mode and space are restored only if the saved value is 0 or 1, so an error
// result is not set as a state.
regeneration_frame::~regeneration_frame() {
    if (have_setup) KroSetDimSetup(setup);
    KroSetAssocUpdate(1);
    if (mode == 0 || mode == 1) KroSetAssocMode(mode);
    if (space == 0 || space == 1) KroSetSpace(space);
}

}  // namespace kra

namespace {

// The number of referenced points of a one-entry list: the entry's vertices, or all of a
// whole line set's.
int referenced_points(osl* l, int32_t id, int16_t vcount) {
    (void)l;
    // A reference to single vertices gives their number directly. For a whole line set the points
    // are read from index 0 until a read fails, so four points give 4.
    if (vcount > 0) return vcount;
    KRO_DD_POINT p{};
    int16_t flag = 0;
    int n = 0;
    while (KroGetLinexy(id, static_cast<int16_t>(n), &p, &flag) == KRO_OK) ++n;
    return n;
}

// The list a chain's generator puts what it makes on. A regeneration keeps the chain's
// own object and makes nothing, so one list, never registered with a drawing, serves
// every regeneration: a registered list of its own cost each chain more than its text.
osl* made_list() {
    // Made on the first call and kept for the life of the program. Entries left by the previous
    // regeneration are cleared on the next use, so the result must not be held across calls.
    static osl* list = osl_new(0);
    if (list != nullptr && list->count > 0) osl_clear(list);
    return list;
}

// Continuous, baseline and ordinate chains: the chain is dimensioned again at its
// location, which stays where it was while the measured points move.
int32_t chain_update(void* body, bool dirty_only, int16_t decision) {
    handle h = handle_of(body);
    // With dirty_only, an unmarked chain counts as done and its record is left untouched.
    if (dirty_only && !dirty_has(h.refs)) return kDone;
    auto* refs = static_cast<osl*>(refs_list(h.refs));
    if (refs == nullptr) return kFailed;
    // What a chain cannot measure leaves the references for good.
    for (int32_t id : refs_now(h.refs)) {
        // Objects whose type cannot be read come back as -1 and are removed as well. The loop runs
        // over a copy of the ids, so removing from the list does not disturb it.
        const int16_t k = kind_of(id);
        if (k == KRO_LINESET || k == KRO_CIRCLE || k == KRO_ARC || k == KRO_NODE) continue;
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslRm(refs, &item);
    }
    if (KroOslCount(refs) <= 0) return kFailed;
    std::vector<uint8_t> r;
    if (!read(h, &r)) return kFailed;
    const int16_t type = get<int16_t>(r, kRecType);
    std::vector<prim> old;
    size_t at = 0, bytes = 0;
    // Besides the old primitives this yields the place and length of their block, which
    // replace_prims needs below to swap in the new ones.
    if (!chain_type(type) || !read_prims(r, &old, &at, &bytes)) return kFailed;
    const size_t setup = setup_at(r);
    const bool has_setup = (get<int16_t>(r, kRecFlags) & kFlagSetup) != 0;
    // The setup block starts with its own length; a record without the setup flag has none and
    // uses the drawing's current setup.
    const auto setup_bytes = has_setup ? static_cast<size_t>(get<int32_t>(r, setup)) : 0;
    const std::vector<text_mod> mods = decision == kKeepTexts ? kept_text_edits(old) : std::vector<text_mod>{};

    std::vector<prim> fresh;
    // Upright chains keep 90, the direction their setup orientation 6 gives them.
    double direction = fold(get<double>(r, kChainDirection), -90.0);
    // A vertical direction that folds to -90 is turned into 90, so the test for orientation 6
    // below catches it. The small tolerance absorbs rounding.
    if (direction <= -90.0 + 0.00001) direction = 90.0;
    const KRO_DD_POINT location = location_of(r);
    {
        // The frame lives only in this block, so the settings are back in place before the record
        // is rebuilt, and also when one of the returns inside is taken.
        regeneration_frame frame;
        if (!frame.have_setup) return kFailed;
        uint8_t work[kSetupBytes];
        // The chain's values go into a copy, because frame.setup is what the destructor restores.
        std::memcpy(work, frame.setup, kSetupBytes);
        if (has_setup && !setup_from_block(type, r.data() + setup, setup_bytes, get<int32_t>(r, 0), work))
            return kFailed;
        // Direction 0 selects 5, direction 90 selects 6 and any slant selects 8. A chain at 30
        // degrees gets 8 with a rotation of 30.
        const int16_t orientation = std::fabs(direction) < 0.00001 ? 5 : std::fabs(direction - 90) < 0.00001 ? 6 : 8;
        std::memcpy(work + kSetupOrientation, &orientation, 2);
        std::memcpy(work + kSetupRotation, &direction, 8);
        KroSetDimSetup(work);
        // Updating is off while the chain is dimensioned; the frame's destructor turns it on
        // again.
        KroSetAssocUpdate(0);
        KroSetAssocMode(1);
        KroSetSpace(static_cast<int16_t>(get<int16_t>(r, kRecFlags) & kFlagModelSpace ? 0 : 1));
        osl* made = made_list();
        if (made == nullptr) return kFailed;
        // An ordinate row is measured from its stored origin; the other chains need only
        // the location.
        KRO_LINEAR_DIMENSION d{};
        KRO_AUTO_ORDINATE_DIMENSION o{};
        void* record = &d;
        d.dim_pts = location;
        // Type 9 passes a different structure, with the stored origin first and the location as
        // its second point, so the record pointer and the type must change together.
        if (type == 9) {
            o.dim_pts = {get<int32_t>(r, kChainOrigin), get<int32_t>(r, kChainOrigin + 4)};
            o.dim_pts_a = location;
            record = &o;
        }
        KraReset();
        int16_t recording = 0;
        macro_record_pause(&recording);
        // Works on the whole reference list at once; the primitives it leaves are read back below
        // through kra_prim_list_bytes, first for the size and then for the content.
        const int16_t generated = KroObjDimension(refs, type, record, made);
        macro_record_resume(recording);
        if (generated != KRO_OK) return kFailed;
        std::vector<uint8_t> block(static_cast<size_t>(kra_prim_list_bytes(nullptr, 0)));
        kra_prim_list_bytes(block.data(), static_cast<int32_t>(block.size()));
        // An empty or unreadable result stops here, before the record has been changed.
        if (!decode(block.data(), block.size(), &fresh) || fresh.empty()) return kFailed;
    }
    if (!mods.empty()) restore_text_edits(fresh, mods);

    // The location stays; the anchor follows the measured points.
    put<int32_t>(r, 0, kVersion);
    put<double>(r, kChainDirection, direction);
    // The references are read again because entries may have been removed above. The anchor is
    // worked out from what remains, together with the unchanged location.
    set_location(r, chain_anchor(refs_now(h.refs), location, direction), location);
    // The steps run in this order and stop at the first failure. The write comes last, so the
    // stored record is not replaced by a half-built one.
    if (!replace_prims(r, fresh, at, bytes) || !refs_store(r, h.refs) || !write(body, &h, &r)) return kFailed;
    return kDone;
}

}  // namespace

// Keeps a copy of the table, so the caller's structure need not outlive the call, but the
// functions it points to must.
void kra_set_dimension_calls(const kra_dimension_calls& calls) { dimension_calls = calls; }

extern "C" {

// Returns kDone, kFailed or, when the references no longer span anything to measure, 6. The
// decision matters for keeping edited texts; the texture branch uses neither it nor dirty_only.
int32_t KraUpdate(void* body, int16_t dirty_only, int16_t decision) {
    if (body == nullptr) return kFailed;
    const handle h = handle_of(body);
    // An area texture regenerates its hatch from its boundaries itself.
    if (h.type == 10) return texture_update(body);
    if (open_segment_running()) {
        std::vector<uint8_t> r;
        // While a segment is open, the live list is repaired against the ids stored in the record.
        // This must come before the tests below, which judge the object by that list.
        if (read(h, &r)) open_segment_repair(h.refs, refs_ids(r));
    }
    auto* refs = static_cast<osl*>(refs_list(h.refs));
    if (refs == nullptr || KroOslCount(refs) <= 0) return kDeleteIt;
    // One remaining reference is enough only if it has extent: a lone node, or a line set with one
    // point, leaves no distance to measure. A single circle or arc, or a line set with two points,
    // goes on.
    if (KroOslCount(refs) == 1) {
        KroOslScanInit(refs);
        int32_t id = 0;
        int16_t vcount = 0;
        if (KroOslScan(refs, &id, &vcount) != KRO_OK) return kFailed;
        const int16_t k = kind_of(id);
        if (k < 0) return kFailed;
        if (k == KRO_NODE) return kDeleteIt;
        if (k == KRO_LINESET && referenced_points(refs, id, vcount) <= 1) return kDeleteIt;
    }
    // Types 3, 4 and 8 go to shape_update and the chain types to chain_update; anything else is
    // reported and fails.
    if (chain_type(h.type)) return chain_update(body, dirty_only != 0, decision);
    if (h.type == 3 || h.type == 4 || h.type == 8) return shape_update(body, dirty_only != 0, decision);
    KroPutInfoMsg("KraUpdate", "Wrong objecttype to update");
    return kFailed;
}

// Answers 4 when some text was replaced or moved, 5 when none was, and kFailed when the record
// cannot be read. The scan stops at the first edited primitive.
int32_t KraHasModifiedTextObjects(void* body) {
    std::vector<uint8_t> r;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    if (body == nullptr || !read(handle_of(body), &r) || !read_prims(r, &list, &at, &bytes)) return kFailed;
    for (const prim& p : list)
        if (p.flags & 3) return 4;
    return 5;
}

// Mode 0 adds the given objects or vertices to the references, any other mode removes them. The
// object is marked dirty at the end, not regenerated here.
int32_t KraChangeOslElements(void* body, void* list, int16_t mode) {
    if (body == nullptr || list == nullptr) return kFailed;
    const handle h = handle_of(body);
    auto* refs = static_cast<osl*>(refs_list(h.refs));
    if (refs == nullptr) return kFailed;
    auto* given = static_cast<osl*>(list);
    // The given list is read completely before the references are touched.
    std::vector<ref_entry> entries;
    KroOslScanInit(given);
    int32_t id = 0;
    int16_t vcount = 0;
    while (KroOslScan(given, &id, &vcount) == KRO_OK) {
        ref_entry e{id, {}};
        if (vcount > 0) {
            // The vertex scan belongs to the entry that KroOslScan has just returned, so it must
            // finish before the next entry is fetched. Vertex numbers are positive; 0 or less ends
            // it.
            KroVslScanInit(given);
            for (int16_t v; (v = KroVslScan(given)) > 0;) e.vertices.push_back(v);
        }
        entries.push_back(std::move(e));
    }
    if (mode == 0) {
        for (const ref_entry& e : entries) refs_add(h.refs, e);
    } else {
        for (const ref_entry& e : entries) {
            // An entry without vertices names the whole object, so its reference goes entirely.
            if (e.vertices.empty()) {
                KRO_OSL_OBJECT item{e.id, 0, 0};
                KroOslRm(refs, &item);
                continue;
            }
            // The entry is made again without the vertices named.
            std::vector<int16_t> kept;
            // Gathers the vertices to keep: a reference to 1, 2, 3 and 4 with 2 and 3 named for
            // removal leaves 1 and 4.
            KroOslScanInit(refs);
            int32_t rid = 0;
            int16_t rv = 0;
            bool found = false, whole = false;
            while (KroOslScan(refs, &rid, &rv) == KRO_OK) {
                if (rid != e.id) continue;
                found = true;
                if (rv == 0) whole = true;
                KroVslScanInit(refs);
                for (int16_t v; (v = KroVslScan(refs)) > 0;)
                    if (std::find(e.vertices.begin(), e.vertices.end(), v) == e.vertices.end()) kept.push_back(v);
                break;
            }
            // A reference to the whole object lists no vertices to take away, so naming some of
            // them leaves it as it is.
            if (!found || whole) continue;
            KRO_OSL_OBJECT item{e.id, 0, 0};
            KroOslRm(refs, &item);
            // If every vertex was named, nothing is added back and the reference is gone.
            if (!kept.empty()) refs_add(h.refs, ref_entry{e.id, kept});
        }
    }
    dirty_mark(h.refs);
    return kDone;
}

// Answers 1 for a hit, 0 for a miss and kFailed for unusable input. The types accepted are 2 to 5
// and 8 to 10.
int32_t KraHit(void* body, const int32_t* point) {
    if (body == nullptr || point == nullptr) return kFailed;
    std::vector<uint8_t> r;
    if (!read(handle_of(body), &r)) return kFailed;
    const int16_t type = get<int16_t>(r, kRecType);
    if (type < 2 || type > 10 || type == 6 || type == 7) {
        KroPutInfoMsg("KraHit", "Wrong objecttype to hit!");
        return kFailed;
    }
    const double t = hit_tolerance();
    const double px = point[0], py = point[1];
    const int32_t left = get<int32_t>(r, kRecExtents), top = get<int32_t>(r, kRecExtents + 4),
                  right = get<int32_t>(r, kRecExtents + 8), bottom = get<int32_t>(r, kRecExtents + 12);
    // Cheap rejection by the stored extents, widened by the tolerance, before the primitives are
    // decoded. Top and bottom are accepted in either order.
    if (px < left - t || px > right + t || py < std::min(top, bottom) - t || py > std::max(top, bottom) + t) return 0;
    std::vector<prim> list;
    size_t at = 0, bytes = 0;
    if (!read_prims(r, &list, &at, &bytes)) return kFailed;
    // Distance to the nearest point of the segment. From (0,0) to (100,0), the point (120,0) gives
    // u = 1.2, clamped to 1, and a distance of 20 from the end. A segment of zero length uses u =
    // 0 and so measures to its one point.
    auto near_segment = [&](KRO_DD_POINT a, KRO_DD_POINT b) {
        const double vx = b.x - a.x, vy = b.y - a.y, n = vx * vx + vy * vy;
        double u = n > 0 ? ((px - a.x) * vx + (py - a.y) * vy) / n : 0;
        u = std::clamp(u, 0.0, 1.0);
        return std::hypot(px - (a.x + u * vx), py - (a.y + u * vy)) <= t;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const prim& p = list[i];
        switch (p.code) {
            case kLine:
            case kHLine:
            case kVLine:
                if (near_segment(p.a, p.b)) return 1;
                break;
            case kCircle:
            case kArc:
                // Tests the outline, not the area: with radius 50 and tolerance 5, a point 20 from
                // the centre is 30 off and does not hit.
                if (std::fabs(std::hypot(px - p.a.x, py - p.a.y) - p.radius) <= t) return 1;
                break;
            case kText:
            case kLeadText:
            case kTTText:
            case kLeadTTText:
            {
                KRO_WORLD_RECT box{};
                // Text is hit anywhere in its box, widened by the tolerance. Empty texts, and
                // those whose extents cannot be found, cannot be hit.
                if (!p.text.empty() && text_extents(list, i, &box) && px >= box.left - t && px <= box.right + t &&
                    py >= std::min(box.bottom, box.top) - t && py <= std::max(box.bottom, box.top) + t)
                    return 1;
                break;
            }
            default: break;
        }
    }
    return 0;
}

int32_t KraUndo() {
    KroPutInfoMsg("functioncall", "KraUndo");
    return kFailed;
}

}  // extern "C"
