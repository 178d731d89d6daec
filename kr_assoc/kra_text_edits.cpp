// The user's edits of an associative dimension's texts (a new text, a moved text, the
// move taken back) and of its measures (a new value moves the measured objects).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_accessors.h"
#include "api/api_moves.h"
#include "api/api_settings.h"
#include "api/api_vertex.h"
#include "core/message_boxes.h"
#include "core/scale_text.h"
#include "kra.h"
#include "kra_chain.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kro_constants.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"

using namespace kra;

namespace {

constexpr int kSetupMetricZero = 171;  // the metric leading-zero switch in a setup block
// Compared with KroGetActiveCommand in KraGetMeasureToModify: outside this command no measure
// counts as short there.
constexpr int16_t kEditMeasureCommand = 1158;
// One text's part of a text state block: its place, move, flags, length and characters.
constexpr int kTextStatePart = 156;
// The fixed fields of a part take 28 bytes, so 28 + 128 characters fill its 156 bytes exactly;
// raising one constant means raising the other.
constexpr size_t kTextStateChars = 128;
// Two parts after the 4-byte head (index and part count) need 4 + 2 * 156 = 316 bytes.
static_assert(4 + 2 * kTextStatePart <= kKraTextStateBytes);

bool is_text(const prim& p) {
    return p.code == kText || p.code == kLeadText || p.code == kTTText || p.code == kLeadTTText;
}

// Top is the larger y here, so the union takes the maximum of the tops and the minimum of the
// bottoms: tops 10 and 12 give 12, bottoms 0 and 2 give 0.
KRO_WORLD_RECT unite(KRO_WORLD_RECT a, KRO_WORLD_RECT b) {
    return {std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Callers that do not want the rectangle pass null, and nothing is written.
void put_rect(int32_t* out, const KRO_WORLD_RECT& r) {
    if (out == nullptr) return;
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
}

// One object's record and primitives read for an edit.
struct edit {
    handle h{};
    std::vector<uint8_t> r;
    std::vector<prim> list;
    // Where the primitives lie in the record and how many bytes they take, as read_prims found
    // them. They describe the stored bytes, so write_back can swap in a list of another length.
    size_t at = 0, bytes = 0;
    // Must succeed before any other member is used. It also refuses a record in which refs_at
    // finds no references.
    bool read_all(void* body) {
        h = handle_of(body);
        if (!read(h, &r) || !read_prims(r, &list, &at, &bytes) || refs_at(r) == 0) return false;
        // The setup block must be readable too.
        if (get<int16_t>(r, kRecFlags) & kFlagSetup) {
            const size_t s = setup_at(r);
            // The block begins with its own size. At least 174 bytes are required so that the
            // two-byte switch at offset 171 can be read later without another check.
            if (s == 0 || get<int32_t>(r, s) < 174) return false;
        }
        return true;
    }
    // The record rewritten with the list; its version stays what it was, so that an old
    // record's setup block keeps the layout its version names.
    bool write_back(void* body) { return replace_prims(r, list, at, bytes) && write(body, &h, &r); }
};

// Rejects a negative index, one past the end and one that names a primitive other than a text; the
// edits below index the list only after this.
bool index_is_text(const edit& e, int16_t index) {
    return index >= 0 && static_cast<size_t>(index) < e.list.size() && is_text(e.list[static_cast<size_t>(index)]);
}

// Flag 4 marks the first half of a text stored in two primitives. The neighbour is checked as
// well, so a flagged text at the end of the list counts as a single one.
bool has_second_part(const edit& e, size_t i) {
    return (e.list[i].flags & 4) && i + 1 < e.list.size() && is_text(e.list[i + 1]);
}

// The measured length's end points of the measure whose text is at an index: our chains
// store each measure's geometry primitive after its parts, so it is the first one after
// the text (the last one before it for a text that no geometry follows).
bool measure_points(const std::vector<prim>& list, int16_t index, KRO_DD_POINT* a, KRO_DD_POINT* b) {
    bool found = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].code != kGeometry) continue;
        *a = list[i].a;
        *b = list[i].b;
        found = true;
        // Each geometry overwrites the points until one lies past the index. With geometry at 3
        // and 7, index 5 ends with the points of 7; index 8 never breaks and also keeps those of
        // 7.
        if (static_cast<int16_t>(i) > index) break;
    }
    return found;
}

// Whether two vectors (drawing units) point the same way, with the tolerance of whole
// units the measure edit allows.
bool parallel(double a, double b, double c, double d) {
    // Both vectors are nearly vertical: they match whatever their signs, but a zero height has no
    // direction and fails.
    if (std::max(std::fabs(a), std::fabs(c)) < 10) return b != 0 && d != 0;
    // Only one is nearly vertical. Past this test a and c are both at least 10 in size, so the
    // divisions by c and f below cannot meet a zero.
    if (std::min(std::fabs(a), std::fabs(c)) < 10) return false;
    if (std::fabs(d) <= 9) return std::fabs(b) <= 10 && a != 0 && c != 0;
    if (std::fabs(b) <= 9) return false;
    if (std::fabs(b) < std::fabs(a)) {
        // The longer vector is scaled down to the shorter and the remaining coordinate compared.
        // For (100, 50) and (200, 104), f is 0.5, 104 becomes 52, and 52 against 50 is within 10.
        // Opposite vectors pass too, as f is then negative.
        const double f = a / c;
        return std::fabs(d) < std::fabs(b) ? std::fabs(std::round(b / f) - d) < 10 : std::fabs(std::round(f * d) - b) < 10;
    }
    // Steep vectors use the ratio of the heights instead, so the division is by the larger
    // coordinate's counterpart; d is above 9 in size here.
    const double e = b / d;
    return std::fabs(c) < std::fabs(a) ? std::fabs(std::round(a / e) - c) < 10 : std::fabs(std::round(e * c) - a) < 10;
}

}  // namespace

extern "C" {

// Walks the primitives in stored order and answers for the first text whose box, widened by the
// hit tolerance, holds the point. A text in two parts is returned joined, with the index of its
// first part, which is the index the edit functions below expect.
int32_t KraGetMeasureToModify(void* body, const int32_t* point, char* text, int32_t* rect, int16_t* index,
                              int16_t* type) {
    if (body == nullptr || point == nullptr || text == nullptr || index == nullptr || type == nullptr) return kFailed;
    const double t = hit_tolerance();
    edit e;
    // Cleared before the record is read, so the caller finds an empty string after a failure.
    text[0] = 0;
    if (!e.read_all(body)) return kFailed;
    *type = get<int16_t>(e.r, kRecType);
    bool short_measure = false;
    std::string previous;
    KRO_WORLD_RECT previous_box{};
    for (size_t i = 0; i < e.list.size(); ++i) {
        const prim& p = e.list[i];
        if (p.code == kGeometry) {
            short_measure = std::hypot(double(p.a.x) - p.b.x, double(p.a.y) - p.b.y) < KroGetPntsPerUnit() &&
                            KroGetActiveCommand() == kEditMeasureCommand;
            continue;
        }
        if (!is_text(p)) continue;
        KRO_WORLD_RECT box{};
        if (!text_extents(e.list, i, &box)) return kFailed;
        const bool hit = point[0] >= box.left - t && point[0] <= box.right + t && point[1] >= box.bottom - t &&
                         point[1] <= box.top + t;
        if (!hit) {
            // Kept in case the next text is the second part of this one: a hit there must still
            // return both halves and their common box.
            previous = p.text;
            previous_box = box;
            continue;
        }
        std::string out;
        KRO_WORLD_RECT whole = box;
        if (p.flags & 4) {
            out = p.text;
            *index = static_cast<int16_t>(i);
            if (i + 1 < e.list.size() && (e.list[i + 1].flags & 8)) {
                out += e.list[i + 1].text;
                KRO_WORLD_RECT second{};
                if (text_extents(e.list, i + 1, &second)) whole = unite(whole, second);
            }
        } else if (p.flags & 8) {
            // Reaching this branch means the first part was passed over without a hit, so its text
            // and box are the remembered ones.
            out = previous + p.text;
            *index = static_cast<int16_t>(i - 1);
            whole = unite(previous_box, box);
        } else {
            out = p.text;
            *index = static_cast<int16_t>(i);
        }
        const size_t s = setup_at(e.r);
        // The flag is tested first because s is only meaningful for a record with a setup block;
        // read_all has already checked that block's size.
        const bool metric_zero = (get<int16_t>(e.r, kRecFlags) & kFlagSetup) &&
                                 get<int16_t>(e.r, s + kSetupMetricZero) != 0;
        if (short_measure && metric_zero) {
            const bool digit = !out.empty() && out[0] >= '0' && out[0] <= '9';
            // The zero goes in front of a leading digit, otherwise after the first character: "35"
            // becomes "0.35" and "R35" becomes "R0.35". The min keeps the position valid for an
            // empty text.
            out.insert(digit ? 0 : std::min<size_t>(1, out.size()), "0.");
        }
        // With the terminator up to 131 bytes are written, so the caller's buffer must hold that
        // many.
        const size_t n = std::min<size_t>(out.size(), 130);
        std::memcpy(text, out.data(), n);
        text[n] = 0;
        put_rect(rect, whole);
        return kDone;
    }
    return kFailed;
}

int32_t KraModifyText(void* body, int16_t index, const int32_t*, const char* text, int32_t* rect) {
    if (body == nullptr || text == nullptr) return kFailed;
    edit e;
    if (!e.read_all(body)) return kFailed;
    KraDraw(body, -1, 0, 0);
    if (!index_is_text(e, index)) return kFailed;
    const auto i = static_cast<size_t>(index);
    prim& p = e.list[i];
    const bool split = has_second_part(e, i);
    // The comparison at the end needs the joined text as it was, so it is taken before either part
    // changes.
    const std::string old = p.text + (split ? e.list[i + 1].text : std::string());
    const std::string now = text;
    KRO_WORLD_RECT box{};
    if (split) {
        prim& second = e.list[i + 1];
        // The new text is cut at the old length of the first part. With "12" and "50" stored,
        // "1375" becomes "13" and "75", while "9" becomes "9" and an empty second part. The empty
        // part stays in the list, so the pair and the later indexes hold.
        const size_t first_length = p.text.size();
        if (now.size() > first_length) {
            second.text = now.substr(first_length);
            p.text = now.substr(0, first_length);
        } else {
            second.text.clear();
            p.text = now;
        }
        second.flags = static_cast<int16_t>(second.flags | 1);
    } else {
        p.text = now;
    }
    p.flags = static_cast<int16_t>(p.flags | 1);
    if (!text_extents(e.list, i, &box)) return kFailed;
    if (split) {
        KRO_WORLD_RECT second{};
        if (text_extents(e.list, i + 1, &second)) box = unite(box, second);
    }
    put_rect(rect, box);
    // An unchanged text is not written back, so the changed-text flag set above is dropped with
    // the local copy and the text does not count as edited.
    if (now == old) return kDone;
    return e.write_back(body) ? kDone : kFailed;
}

int32_t KraModifyTextPos(void* body, int16_t index, int32_t dx, int32_t dy) {
    if (body == nullptr) return kFailed;
    edit e;
    if (!e.read_all(body)) return kFailed;
    KraDraw(body, -1, 0, 0);
    if (!index_is_text(e, index)) return kFailed;
    const auto i = static_cast<size_t>(index);
    const double f = paper_factor();
    // The anchor takes the move in drawing units, while dx and dy hold it divided by the paper
    // factor: with a factor of 2, a move of 100 adds 100 to a.x and stores 50. Flag 2 marks the
    // text as moved.
    auto move = [&](prim& p) {
        p.a.x += dx;
        p.a.y += dy;
        p.dx = dx / f;
        p.dy = dy / f;
        p.flags = static_cast<int16_t>(p.flags | 2);
    };
    move(e.list[i]);
    if (has_second_part(e, i)) move(e.list[i + 1]);
    return e.write_back(body) ? kDone : kFailed;
}

int32_t KraRemoveTextModifications(void* body, int16_t index) {
    if (body == nullptr) return kFailed;
    edit e;
    if (!e.read_all(body) || !index_is_text(e, index)) return kFailed;
    const auto i = static_cast<size_t>(index);
    // Only the move flag and the displacement are reset; the anchor, the characters and the
    // changed-text flag stay as stored.
    auto clear = [](prim& p) {
        p.flags = static_cast<int16_t>(p.flags & ~2);
        p.dx = p.dy = 0;
    };
    clear(e.list[i]);
    if (has_second_part(e, i)) clear(e.list[i + 1]);
    return e.write_back(body) ? kDone : kFailed;
}

// A nonzero direction copies the text's state into the block, zero puts a block back into the
// record. In both cases the caller supplies the index in the first two bytes, and it must name a
// text.
int32_t KraTextState(void* body, void* state, int16_t direction) {
    if (body == nullptr || state == nullptr) return kFailed;
    auto* block = static_cast<uint8_t*>(state);
    int16_t index = 0;
    std::memcpy(&index, block, 2);
    edit e;
    if (!e.read_all(body) || !index_is_text(e, index)) return kFailed;
    const auto i = static_cast<size_t>(index);
    const int16_t parts = has_second_part(e, i) ? 2 : 1;
    if (direction != 0) {
        // Starts at byte 2 to spare the caller's index; clearing the rest leaves no stale bytes
        // behind a short text or in an unused second part.
        std::memset(block + 2, 0, kKraTextStateBytes - 2);
        std::memcpy(block + 2, &parts, 2);
    } else {
        int16_t stored = 0;
        std::memcpy(&stored, block + 2, 2);
        // A state read from another shape of the object is not forced on it.
        if (stored != parts) return kFailed;
    }
    for (int16_t k = 0; k < parts; ++k) {
        prim& p = e.list[i + static_cast<size_t>(k)];
        // The parts start at bytes 4 and 160. Fields are copied with memcpy because the block
        // carries no alignment guarantee for the doubles.
        uint8_t* at = block + 4 + k * kTextStatePart;
        if (direction != 0) {
            if (p.text.size() > kTextStateChars) return kFailed;
            const auto length = static_cast<int16_t>(p.text.size());
            std::memcpy(at, &p.a.x, 4);
            std::memcpy(at + 4, &p.a.y, 4);
            std::memcpy(at + 8, &p.dx, 8);
            std::memcpy(at + 16, &p.dy, 8);
            std::memcpy(at + 24, &p.flags, 2);
            std::memcpy(at + 26, &length, 2);
            std::memcpy(at + 28, p.text.data(), p.text.size());
            continue;
        }
        int16_t length = 0;
        std::memcpy(&length, at + 26, 2);
        // Checked before the characters are read, so a bad length cannot run past the part. A
        // failure on the second part also leaves the record untouched, as writing waits until
        // after the loop.
        if (length < 0 || static_cast<size_t>(length) > kTextStateChars) return kFailed;
        std::memcpy(&p.a.x, at, 4);
        std::memcpy(&p.a.y, at + 4, 4);
        std::memcpy(&p.dx, at + 8, 8);
        std::memcpy(&p.dy, at + 16, 8);
        std::memcpy(&p.flags, at + 24, 2);
        p.text.assign(reinterpret_cast<const char*>(at + 28), static_cast<size_t>(length));
    }
    if (direction != 0) return kDone;
    return e.write_back(body) ? kDone : kFailed;
}

// For a chain, the measured objects are moved and the record is not rewritten here; angular,
// diametric and radial objects go to shape_modify_measure.
int32_t KraModifyMeasure(void* body, int16_t index, const char* value, const int32_t* pick, void* list) {
    if (body == nullptr || value == nullptr || pick == nullptr) return KRO_ERROR;
    const int16_t type = handle_of(body).type;
    if (!chain_type(type)) {
        if (type == 3 || type == 4 || type == 8) return shape_modify_measure(body, value, pick);
        KroPutErrorMsg("Wrong objecttype in KraModifyMeasure!");
        return KRO_ERROR;
    }
    edit e;
    if (!e.read_all(body)) return kFailed;
    KRO_DD_POINT a{}, b{};
    if (!measure_points(e.list, index, &a, &b)) return kFailed;
    char copy[132] = {};
    // The buffer is zeroed and one byte held back, so a value of 131 or more characters is cut but
    // still terminated.
    std::strncpy(copy, value, sizeof copy - 1);
    int32_t wanted = 0;
    if (KroStringtoDbu(copy, &wanted) != KRO_OK) return kFailed;
    const double old_length = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
    const double change = std::fabs(wanted - old_length);
    // The end nearer the pick moves, away from the other end when the measure grows.
    const bool a_moves = std::hypot(double(pick[0]) - a.x, double(pick[1]) - a.y) <=
                         std::hypot(double(pick[0]) - b.x, double(pick[1]) - b.y);
    const KRO_DD_POINT end = a_moves ? a : b;
    double t = std::atan2(double(a.y) - b.y, double(a.x) - b.x);
    if (t < 0) t += 2 * M_PI;
    const double outward = a_moves ? t : t + M_PI;
    // With a at (1000, 0), b at (0, 0) and a moving, t is 0: a wanted length of 1200 gives dx 200,
    // and 700 turns the heading round and gives dx -300. If b moves instead, growing to 1200 gives
    // dx -200.
    const double heading = wanted >= old_length ? outward : outward + M_PI;
    const auto dx = static_cast<int32_t>(std::lround(change * std::cos(heading)));
    const auto dy = static_cast<int32_t>(std::lround(change * std::sin(heading)));
    const double k = KroGetPntsPerUnit();
    // A second point on the perpendicular through the moving end. For a horizontal measure ending
    // at (1000, 0) it lies straight above, so a vertex at (1005, 300) counts as on the line, being
    // within the tolerance.
    const double gx = end.x + k * std::cos(t + M_PI / 2), gy = end.y + k * std::sin(t + M_PI / 2);

    // Whole objects the caller gave, and the vertices of referenced line sets on the
    // perpendicular through the moving end.
    std::vector<int32_t> whole;
    std::vector<std::pair<int32_t, std::vector<int16_t>>> vertices;
    if (auto* given = static_cast<osl*>(list)) {
        KroOslScanInit(given);
        int32_t id = 0;
        int16_t vcount = 0;
        while (KroOslScan(given, &id, &vcount) == KRO_OK) {
            if (vcount == 0) {
                // The dimension itself (picked with the measure) follows by regeneration.
                int16_t kind = 0, layer = 0;
                if (KroObjType(id, &kind, &layer) == KRO_OK && kind != KRO_ASSOCDIMENSION) whole.push_back(id);
                continue;
            }
            std::vector<int16_t> vs;
            KroVslScanInit(given);
            // Stored vertices count from 1; the vertex edit counts from 0.
            for (int16_t v; (v = KroVslScan(given)) > 0;) vs.push_back(static_cast<int16_t>(v - 1));
            vertices.emplace_back(id, vs);
        }
    }
    for (int32_t id : refs_now(e.h.refs)) {
        int16_t kind = 0, layer = 0;
        if (KroObjType(id, &kind, &layer) != KRO_OK || kind != KRO_LINESET) continue;
        // A line set already moved as a whole must not have its vertices moved a second time.
        if (std::find(whole.begin(), whole.end(), id) != whole.end()) continue;
        std::vector<int16_t> on;
        KRO_DD_POINT v{};
        int16_t flag = 0;
        // Vertices are numbered from 0 and the loop ends when the read fails past the last one.
        // The separate equality test is needed because a vertex exactly at the end gives a zero
        // vector, which parallel rejects.
        for (int16_t n = 0; KroGetLinexy(id, n, &v, &flag) == KRO_OK; ++n)
            if (parallel(end.x - gx, end.y - gy, double(end.x) - v.x, double(end.y) - v.y) ||
                (v.x == end.x && v.y == end.y))
                on.push_back(n);
        if (on.empty()) continue;
        auto it = std::find_if(vertices.begin(), vertices.end(), [&](const auto& x) { return x.first == id; });
        if (it == vertices.end()) {
            vertices.emplace_back(id, on);
        } else {
            // Merged without duplicates, so a vertex that the caller gave and the search also
            // found is moved once.
            for (int16_t n : on)
                if (std::find(it->second.begin(), it->second.end(), n) == it->second.end()) it->second.push_back(n);
        }
    }
    // Moving starts only after the vertex search, which compares against the old positions. Each
    // entry's vertices go in one call, since a line set may come back under a new id.
    for (int32_t id : whole) KroEditMove(id, dx, dy, static_cast<int16_t>(KRO_OBJECT_COLOR));
    for (auto& [id, vs] : vertices) {
        int32_t made = 0;
        lineset_move_vertices(id, vs, dx, dy, static_cast<int16_t>(KRO_OBJECT_COLOR), &made);
    }
    return kDone;
}

}  // extern "C"
