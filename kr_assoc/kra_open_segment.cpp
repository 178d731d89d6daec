// The bracket around opening or closing a wall: a line set that a dimension refers to is
// cut into new line sets there, and the dimension must measure the new pieces.
//
// KraInitOpenSegment remembers the unique id of the last object made before the cut;
// every object made after it until KraFinishOpenSegment is a piece of the cut. A
// dimension regenerated in between looks for the vertices it referred to among the new
// pieces (by their remembered places) before it measures again.
#include <algorithm>
#include <vector>

#include "api/api_scans.h"
#include "kra.h"
#include "kra_record.h"
#include "kro_constants.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"

namespace kra {

namespace {
int32_t open_segment_mark = 0;

bool exists(int32_t id) {
    int16_t kind = 0, layer = 0;
    return KroObjType(id, &kind, &layer) == KRO_OK;
}

bool is_line_set(int32_t id) {
    int16_t kind = 0, layer = 0;
    return KroObjType(id, &kind, &layer) == KRO_OK && kind == KRO_LINESET;
}

// The line sets made since the mark.
std::vector<int32_t> pieces_since(int32_t mark) {
    std::vector<int32_t> out;
    const int32_t end = KroObjGetUniqueID(KroGetLastID());
    if (end <= mark) return out;
    KroObjScanInit(0);
    for (int32_t id; (id = KroObjScan()) > 0;) {
        const int32_t unique = KroObjGetUniqueID(id);
        if (unique > mark && unique <= end && is_line_set(id)) out.push_back(id);
    }
    return out;
}

bool list_holds(int32_t number, int32_t id) {
    auto* l = static_cast<osl*>(refs_list(number));
    if (l == nullptr) return false;
    KroOslScanInit(l);
    int32_t rid = 0;
    int16_t vcount = 0;
    while (KroOslScan(l, &rid, &vcount) == KRO_OK)
        if (rid == id) return true;
    return false;
}

}  // namespace

bool open_segment_running() { return open_segment_mark != 0; }

void open_segment_repair(int32_t number, const std::vector<int32_t>& stored) {
    if (open_segment_mark == 0 || number == 0) return;
    // Only a dimension that lost an object it measured was cut.
    if (std::all_of(stored.begin(), stored.end(), exists)) return;
    const std::vector<int32_t> pieces = pieces_since(open_segment_mark);
    if (pieces.empty()) return;
    const std::vector<ref_point> seen = refs_points_seen(number);
    for (const ref_point& p : seen) {
        if (exists(p.id) && list_holds(number, p.id)) continue;
        // The vertex of a cut line set is where it was: the piece holding a vertex there
        // takes its place.
        for (int32_t piece : pieces) {
            KRO_DD_POINT at{};
            int16_t flag = 0;
            for (int16_t v = 0; KroGetLinexy(piece, v, &at, &flag) == KRO_OK; ++v) {
                if (at.x != p.at.x || at.y != p.at.y) continue;
                refs_add(number, ref_entry{piece, {static_cast<int16_t>(v + 1)}});
                break;
            }
        }
    }
    if (!seen.empty()) return;
    // A dimension of whole objects measures every piece of the cut.
    for (int32_t piece : pieces)
        if (!list_holds(number, piece)) refs_add(number, ref_entry{piece, {}});
}

}  // namespace kra

extern "C" int32_t KraInitOpenSegment() {
    kra::open_segment_mark = KroObjGetUniqueID(KroGetLastID());
    // A drawing without objects has no id to start from: every object made is new.
    if (kra::open_segment_mark <= 0) kra::open_segment_mark = -1;
    return kra::kDone;
}

extern "C" int32_t KraFinishOpenSegment() {
    kra::open_segment_mark = 0;
    return kra::kDone;
}
