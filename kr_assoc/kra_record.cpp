// The associative record: layout, reading and rewriting through the aux data object,
// setup blocks and reference lists.
#include "kra_record.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "api/api_settings.h"
#include "core/drawing_records.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "store/aux_records.h"

namespace kra {

int header_bytes(int16_t type) {
    switch (type) {
        case 2:
        case 5:
        case 9: return 40;
        case 3: return 16;
        case 4:
        case 8: return 8;
        case 10: return 43;
        default: return -1;
    }
}

bool chain_type(int16_t type) { return type == 2 || type == 5 || type == 9; }

bool read(const handle& h, std::vector<uint8_t>* record) {
    if (h.size < kRecHeader || h.aux_id <= 0) return false;
    record->assign(static_cast<size_t>(h.size), 0);
    char name[12] = {};
    if (KroGetAuxData(h.aux_id, name, record->data(), h.size) != h.size) return false;
    return get<int32_t>(*record, kRecTotal) == h.size && header_bytes(get<int16_t>(*record, kRecType)) >= 0;
}

bool write(void* body, handle* h, std::vector<uint8_t>* record) {
    const auto size = static_cast<int32_t>(record->size());
    put<int32_t>(*record, kRecTotal, size);
    if (KroEditAuxData(h->aux_id, record->data(), size) < size) return false;
    h->size = size;
    handle_put(body, *h);
    return true;
}

size_t setup_at(const std::vector<uint8_t>& r) {
    const int n = header_bytes(get<int16_t>(r, kRecType));
    if (n < 0 || r.size() < static_cast<size_t>(kRecHeader + n)) return 0;
    return static_cast<size_t>(kRecHeader + n);
}

size_t prims_at(const std::vector<uint8_t>& r) {
    size_t at = setup_at(r);
    if (at == 0) return 0;
    if (get<int16_t>(r, kRecFlags) & kFlagSetup) {
        const int32_t n = get<int32_t>(r, at);
        if (n < 4 || at + static_cast<size_t>(n) > r.size()) return 0;
        at += static_cast<size_t>(n);
    }
    return at + 8 <= r.size() ? at : 0;
}

size_t refs_at(const std::vector<uint8_t>& r) {
    const size_t at = prims_at(r);
    if (at == 0) return 0;
    const int32_t n = get<int32_t>(r, at);
    if (n < 8 || at + static_cast<size_t>(n) + 8 > r.size()) return 0;
    return at + static_cast<size_t>(n);
}

// ---- Setup blocks ---------------------------------------------------------------------

namespace {

enum field_kind { I16, I32, F64, PAPER, STR13, STR21, CHAR, ZERO };
struct field {
    int block;  // offset in the block (or in the type's extra part)
    field_kind kind;
    int setup;  // offset in the dimension setup
};

// The fixed part, offsets 4 to 173.
constexpr field kFixed[] = {
    {4, STR13, 0},    {17, F64, 36},    {25, I16, 84},   {27, I16, 86},     {29, I16, 88},   {31, I16, 90},
    {33, F64, 92},    {41, PAPER, 80},  {49, PAPER, 128}, {57, I16, 100},   {59, STR21, 104}, {80, F64, 132},
    {88, I32, 140},   {92, I32, 144},   {96, I16, 148},  {98, F64, 152},    {106, I32, 160}, {110, I32, 164},
    {114, I16, 168},  {116, I16, 170},  {118, F64, 172}, {126, I32, 180},   {130, I32, 184}, {134, STR21, 188},
    {155, PAPER, 248}, {171, I16, 294}, {173, ZERO, 0},
};
constexpr field kChain[] = {
    {0, I32, 44},    {4, PAPER, 48},  {12, PAPER, 52}, {20, I16, 56},  {22, I16, 58},  {24, PAPER, 60},
    {32, PAPER, 64}, {40, PAPER, 68}, {48, I16, 72},   {50, I16, 74},  {52, I16, 76},  {54, PAPER, 288},
    {62, I16, 292},  {64, I16, 296},  {66, I16, 298},
};
constexpr field kOrdinate[] = {{68, I16, 236}, {70, I16, 238}};
constexpr field kRadial[] = {{0, CHAR, 209}, {1, I16, 232}, {3, I16, 242}, {5, PAPER, 244}, {13, ZERO, 0}};
constexpr field kAngular[] = {{0, STR21, 211}, {21, I16, 234}, {23, I16, 240}, {25, ZERO, 0}};

int field_bytes(field_kind k) {
    switch (k) {
        case I16: return 2;
        case I32: return 4;
        case F64:
        case PAPER: return 8;
        case STR13: return 13;
        case STR21: return 21;
        case CHAR:
        case ZERO: return 1;
    }
    return 0;
}

template <size_t N>
void to_block(const field (&table)[N], std::vector<uint8_t>& b, size_t base, const uint8_t* s, double f) {
    for (const field& x : table) {
        const size_t at = base + static_cast<size_t>(x.block);
        if (b.size() < at + static_cast<size_t>(field_bytes(x.kind))) b.resize(at + static_cast<size_t>(field_bytes(x.kind)));
        switch (x.kind) {
            case PAPER: {
                int32_t v;
                std::memcpy(&v, s + x.setup, 4);
                put<double>(b, at, v / f);
                break;
            }
            case ZERO: b[at] = 0; break;
            case STR13:
            case STR21: {
                const size_t n = static_cast<size_t>(field_bytes(x.kind));
                std::memcpy(b.data() + at, s + x.setup, n);
                b[at + n - 1] = 0;
                break;
            }
            default: std::memcpy(b.data() + at, s + x.setup, static_cast<size_t>(field_bytes(x.kind)));
        }
    }
}

template <size_t N>
bool from_block(const field (&table)[N], const uint8_t* b, size_t size, size_t base, uint8_t* s, double f) {
    for (const field& x : table) {
        const size_t at = base + static_cast<size_t>(x.block);
        if (at + static_cast<size_t>(field_bytes(x.kind)) > size) return false;
        switch (x.kind) {
            case PAPER: {
                double v;
                std::memcpy(&v, b + at, 8);
                const auto w = static_cast<int32_t>(v * f);
                std::memcpy(s + x.setup, &w, 4);
                break;
            }
            case ZERO: break;
            case STR13:
            case STR21: {
                const size_t n = static_cast<size_t>(field_bytes(x.kind));
                std::memcpy(s + x.setup, b + at, n);
                s[x.setup + n - 1] = 0;
                break;
            }
            default: std::memcpy(s + x.setup, b + at, static_cast<size_t>(field_bytes(x.kind)));
        }
    }
    return true;
}

constexpr int kSetupTextType = 252, kSetupFaceName = 254, kSetupFaceStyle = 286, kFaceNameBytes = 32;

}  // namespace

double paper_factor() {
    double scale = 1.0;
    KroGetDwgScale(&scale);
    const int32_t ppu = KroGetPntsPerUnit();
    const double f = (scale > 0 ? scale : 1.0) * (ppu > 0 ? ppu : 1);
    return f;
}

std::vector<uint8_t> setup_block(int16_t type, const uint8_t* s, double marker_size) {
    const double f = paper_factor();
    std::vector<uint8_t> b(4, 0);
    to_block(kFixed, b, 0, s, f);
    put<double>(b, 163, marker_size);
    put<int16_t>(b, 174, *reinterpret_cast<const int16_t*>(s + kSetupTextType));
    const size_t name = strnlen(reinterpret_cast<const char*>(s + kSetupFaceName), kFaceNameBytes);
    append<int16_t>(b, static_cast<int16_t>(name));
    b.insert(b.end(), s + kSetupFaceName, s + kSetupFaceName + name);
    int16_t style;
    std::memcpy(&style, s + kSetupFaceStyle, 2);
    append<int16_t>(b, style);
    const size_t extra = b.size();
    if (chain_type(type)) to_block(kChain, b, extra, s, f);
    if (type == 9) to_block(kOrdinate, b, extra, s, f);
    if (type == 4 || type == 8) to_block(kRadial, b, extra, s, f);
    if (type == 3) to_block(kAngular, b, extra, s, f);
    put<int32_t>(b, 0, static_cast<int32_t>(b.size()));
    return b;
}

bool setup_from_block(int16_t type, const uint8_t* b, size_t size, int32_t version, uint8_t* s) {
    const double f = paper_factor();
    if (size < 174 || !from_block(kFixed, b, size, 0, s, f)) return false;
    size_t extra = 174;
    if (version >= kVersion) {
        if (size < 178) return false;
        std::memcpy(s + kSetupTextType, b + 174, 2);
        int16_t n;
        std::memcpy(&n, b + 176, 2);
        if (n < 0 || 178 + static_cast<size_t>(n) + 2 > size) return false;
        std::memset(s + kSetupFaceName, 0, kFaceNameBytes);
        std::memcpy(s + kSetupFaceName, b + 178, std::min<size_t>(static_cast<size_t>(n), kFaceNameBytes - 1));
        std::memcpy(s + kSetupFaceStyle, b + 178 + n, 2);
        extra = 180 + static_cast<size_t>(n);
    }
    if (chain_type(type) && !from_block(kChain, b, size, extra, s, f)) return false;
    if (type == 9 && !from_block(kOrdinate, b, size, extra, s, f)) return false;
    if ((type == 4 || type == 8) && !from_block(kRadial, b, size, extra, s, f)) return false;
    if (type == 3 && !from_block(kAngular, b, size, extra, s, f)) return false;
    return true;
}

std::string marker_name(const std::vector<uint8_t>& r) {
    if (!(get<int16_t>(r, kRecFlags) & kFlagSetup)) return {};
    const size_t at = setup_at(r);
    if (at == 0 || at + 17 > r.size()) return {};
    const char* p = reinterpret_cast<const char*>(r.data() + at + 4);
    std::string name(p, strnlen(p, 13));
    return name == "NULL" || name == "__-1__" ? std::string() : name;
}

// ---- Reference lists --------------------------------------------------------------------

namespace {
// Where a referenced vertex was when last looked at.
struct vertex_seen {
    int32_t id;
    int16_t vertex;  // from 1
    bool found;
    KRO_DD_POINT at;
};

struct ref_list {
    osl* list;
    int32_t owner;  // the aux data object holding the record the list belongs to
    // The vertices the list refers to one by one: a change of their line set elsewhere
    // leaves the dimension alone.
    std::vector<vertex_seen> vertices;
};
std::map<int32_t, ref_list> lists;
std::unordered_map<const osl*, int32_t> numbers;  // each list's number, for the notices
int32_t next_number = 1;
std::vector<int32_t> dirty;  // list numbers, in the order they became dirty
std::unordered_set<int32_t> dirty_set;  // the same numbers, for the membership test

void dirty_drop(int32_t number) {
    if (dirty_set.erase(number) != 0) dirty.erase(std::remove(dirty.begin(), dirty.end(), number), dirty.end());
}

constexpr int32_t kRefEvents = OSL_EVENT_REMOVED | OSL_EVENT_CHANGED | OSL_EVENT_REPLACED;
constexpr int32_t kRefListStart = 8;

int32_t number_of(const osl* l) {
    auto it = numbers.find(l);
    return it == numbers.end() ? 0 : it->second;
}

// Whether a list is registered with the current drawing (a list of another drawing, or of
// one released since, is not).
bool registered_here(const osl* l) { return osl_is_registered(l); }

vertex_seen look_at(int32_t id, int16_t vertex) {
    vertex_seen v{id, vertex, false, {}};
    int16_t flag = 0;
    v.found = KroGetLinexy(id, static_cast<int16_t>(vertex - 1), &v.at, &flag) == KRO_OK;
    return v;
}

// The vertex numbers the list holds of an object; `whole` when it holds it whole (or
// not at all: nothing then tells its vertices apart).
std::vector<int16_t> held_vertices(osl* list, int32_t id, bool* whole) {
    osl_scan_keep keep(list);  // the notice may come while someone scans the list
    std::vector<int16_t> out;
    bool held = false;
    *whole = false;
    KroOslScanInit(list);
    int32_t rid = 0;
    int16_t vcount = 0;
    while (KroOslScan(list, &rid, &vcount) == KRO_OK) {
        if (rid != id) continue;
        held = true;
        if (vcount <= 0) {
            *whole = true;
            continue;
        }
        KroVslScanInit(list);
        for (int16_t v; (v = KroVslScan(list)) > 0;) out.push_back(v);
    }
    if (!held) *whole = true;
    return out;
}

// Whether a change of the line set `from` (now `to`, or itself when changed in place)
// reached one of the vertices the list refers to one by one: one of them is not where a
// referenced vertex was before, or one went. Notes where they are now. (A line set
// rebuilt with another number of vertices has had the list's vertex numbers moved to
// the vertices lying where the old ones were.)
bool referenced_vertex_moved(ref_list& l, int32_t from, int32_t to) {
    bool whole = false;
    const std::vector<int16_t> now = held_vertices(l.list, to, &whole);
    if (whole) return true;
    std::vector<vertex_seen> before;
    auto keep = std::remove_if(l.vertices.begin(), l.vertices.end(), [&](const vertex_seen& v) {
        if (v.id != from && v.id != to) return false;
        if (v.id == from) before.push_back(v);
        return true;
    });
    l.vertices.erase(keep, l.vertices.end());
    bool moved = before.empty() || now.size() < before.size();
    for (int16_t v : now) {
        const vertex_seen seen = look_at(to, v);
        auto was = std::find_if(before.begin(), before.end(), [&](const vertex_seen& b) {
            return b.found && seen.found && b.at.x == seen.at.x && b.at.y == seen.at.y;
        });
        if (was == before.end()) moved = true;
        l.vertices.push_back(seen);
    }
    return moved;
}

// The store's notice for a referenced object: the list's object needs regenerating,
// unless only vertices it does not refer to changed.
int32_t ref_notice(int32_t event, osl* list, int32_t id, int32_t new_id) {
    if (!(event & kRefEvents)) return 0;
    const int32_t number = number_of(list);
    auto it = lists.find(number);
    const bool vertex_event = event == OSL_EVENT_CHANGED || event == OSL_EVENT_REPLACED;
    if (it != lists.end() && vertex_event &&
        !referenced_vertex_moved(it->second, id, event == OSL_EVENT_CHANGED ? id : new_id))
        return 0;
    dirty_mark(number);
    return 0;
}

}  // namespace

void dirty_mark(int32_t number) {
    if (number != 0 && lists.count(number) != 0 && dirty_set.insert(number).second) dirty.push_back(number);
}

bool dirty_has(int32_t number) { return dirty_set.count(number) != 0; }
bool dirty_any() { return !dirty.empty(); }
void dirty_clear() {
    dirty.clear();
    dirty_set.clear();
}
void dirty_unmark(int32_t number) {
    dirty.erase(std::remove(dirty.begin(), dirty.end(), number), dirty.end());
    dirty_set.erase(number);
}

namespace {

// A reference list goes with its drawing when the drawing is closed (the store frees every
// list registered with it): its number goes too, so that the table holds only the lists
// that exist and a list made later at the same address is a list of its own.
void forget_list(const osl* l) {
    auto it = numbers.find(l);
    if (it == numbers.end()) return;
    const int32_t number = it->second;
    numbers.erase(it);
    lists.erase(number);
    dirty_drop(number);
}
const notice_fill<const osl*> forget_freed_lists{osl_list_freed, forget_list};

}  // namespace

int32_t refs_new(int32_t owner) {
    // A chain refers to a handful of objects: its list starts with room for a few and grows
    // as any list does, so that a drawing of thousands of chains does not reserve a full
    // list's room for each.
    osl* l = osl_new_sized(0, kRefListStart);
    if (l == nullptr) return 0;
    if (osl_register(l, -3, ref_notice, kRefEvents) == nullptr) {
        osl_delete(l);
        return 0;
    }
    const int32_t n = next_number++;
    lists[n] = ref_list{l, owner, {}};
    numbers[l] = n;
    return n;
}

void refs_set_owner(int32_t number, int32_t owner) {
    auto it = lists.find(number);
    if (it != lists.end()) it->second.owner = owner;
}

void* refs_list(int32_t number) {
    auto it = lists.find(number);
    return it == lists.end() ? nullptr : it->second.list;
}

void refs_free(int32_t number) {
    auto it = lists.find(number);
    if (it == lists.end()) return;
    osl* l = it->second.list;
    forget_list(l);  // before the list goes, as the notice of its freeing would
    KroFreeLocalOsl(l);
}

bool refs_owned(int32_t number, int32_t owner) {
    auto it = lists.find(number);
    return owner > 0 && it != lists.end() && it->second.owner == owner && registered_here(it->second.list);
}

int32_t refs_live() { return static_cast<int32_t>(lists.size()); }

void refs_add(int32_t number, const ref_entry& e) {
    auto* l = static_cast<osl*>(refs_list(number));
    if (l == nullptr) return;
    if (e.vertices.empty()) {
        KRO_OSL_OBJECT item{e.id, 0, 0};
        KroOslAdd(l, &item, 0);
        return;
    }
    std::vector<vertex_seen>& seen = lists[number].vertices;
    for (int16_t v : e.vertices) {
        KRO_OSL_OBJECT item{e.id, v, 0};
        if (KroOslAdd(l, &item, 1) != KRO_OK) continue;
        auto known = std::find_if(seen.begin(), seen.end(),
                                  [&](const vertex_seen& s) { return s.id == e.id && s.vertex == v; });
        if (known == seen.end())
            seen.push_back(look_at(e.id, v));
        else
            *known = look_at(e.id, v);
    }
}

std::vector<ref_point> refs_points_seen(int32_t number) {
    std::vector<ref_point> out;
    auto it = lists.find(number);
    if (it == lists.end()) return out;
    for (const vertex_seen& v : it->second.vertices)
        if (v.found) out.push_back(ref_point{v.id, v.vertex, v.at});
    return out;
}

void put_extents(std::vector<uint8_t>& r, const KRO_WORLD_RECT& box) {
    put<int32_t>(r, kRecExtents, box.left);
    put<int32_t>(r, kRecExtents + 4, box.top);
    put<int32_t>(r, kRecExtents + 8, box.right);
    put<int32_t>(r, kRecExtents + 12, box.bottom);
}

int32_t record_store_new(std::vector<uint8_t>& r, int16_t type, int32_t number, void* out) {
    const std::vector<uint8_t> stored = refs_block(number);
    r.insert(r.end(), stored.begin(), stored.end());
    put<int32_t>(r, kRecTotal, static_cast<int32_t>(r.size()));
    // Flags 65: kept in the drawing's aux file, so that the record can grow later.
    const int32_t aux = aux_create_object("kr_assoc", r.data(), static_cast<int32_t>(r.size()), 65, 10);
    if (aux <= 0) {
        refs_free(number);
        return kFailed;
    }
    refs_set_owner(number, aux);
    handle_put(out, handle{static_cast<int32_t>(r.size()), aux, number, type});
    return kDone;
}

std::vector<uint8_t> refs_block(int32_t number) {
    std::vector<ref_entry> entries;
    if (auto* l = static_cast<osl*>(refs_list(number))) {
        KroOslScanInit(l);
        int32_t id = 0;
        int16_t vcount = 0;
        while (KroOslScan(l, &id, &vcount) == KRO_OK) {
            ref_entry e{id, {}};
            if (vcount > 0) {
                KroVslScanInit(l);
                for (int16_t v; (v = KroVslScan(l)) > 0;) e.vertices.push_back(v);
            }
            entries.push_back(std::move(e));
        }
    }
    std::vector<uint8_t> b(8, 0);
    for (const ref_entry& e : entries) {
        append<int32_t>(b, e.id);
        append<int16_t>(b, static_cast<int16_t>(e.vertices.size()));
        for (int16_t v : e.vertices) append<int16_t>(b, v);
    }
    put<int32_t>(b, 0, static_cast<int32_t>(b.size()));
    put<int32_t>(b, 4, static_cast<int32_t>(entries.size()));
    return b;
}

std::vector<ref_entry> refs_entries(const std::vector<uint8_t>& r) {
    std::vector<ref_entry> out;
    size_t at = refs_at(r);
    if (at == 0) return out;
    const size_t end = std::min(r.size(), at + static_cast<size_t>(get<int32_t>(r, at)));
    const int32_t count = get<int32_t>(r, at + 4);
    at += 8;
    for (int32_t i = 0; i < count && at + 6 <= end; ++i) {
        ref_entry e{get<int32_t>(r, at), {}};
        const int16_t v = get<int16_t>(r, at + 4);
        at += 6;
        if (v < 0 || at + 2 * static_cast<size_t>(v) > end) break;  // a damaged entry ends the list
        for (int16_t k = 0; k < v; ++k, at += 2) e.vertices.push_back(get<int16_t>(r, at));
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<int32_t> refs_ids(const std::vector<uint8_t>& r) {
    std::vector<int32_t> ids;
    for (const ref_entry& e : refs_entries(r)) ids.push_back(e.id);
    return ids;
}

bool refs_store(std::vector<uint8_t>& r, int32_t number) {
    const size_t at = refs_at(r);
    if (at == 0) return false;
    const size_t old = static_cast<size_t>(get<int32_t>(r, at));
    const std::vector<uint8_t> block = refs_block(number);
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(std::min(r.size(), at + old)));
    r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    put<int32_t>(r, kRecRefCount, get<int32_t>(block, 4));
    return true;
}

}  // namespace kra
