// Associative area textures (type 10): the record made from the primitives the core
// library's area texture generator left in the current primitive list, and its
// regeneration through that generator when the boundary changes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_accessors.h"
#include "api/api_settings.h"
#include "core/message_boxes.h"
#include "core/app_record.h"
#include "display/draw_interface.h"
#include "kra_texture.h"
#include "core/settings_record.h"
#include "core/drawing_records.h"
#include "kra.h"
#include "kra_prims.h"
#include "kra_record.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "store/assoc_records.h"
#include "store/aux_records.h"
#include "store/object_header.h"
#include "store/object_queries.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_interface.h"

namespace kra {

namespace {

// Builds, regenerates, moves and copies the stored record of an area texture. The record is a
// fixed part of 75 bytes, then the encoded primitives, and after a regeneration the block of
// references. Creation wraps primitives that already exist; regeneration and duplication run the
// registered generator with the stored master, kind, value, angle and points. Changes of placement
// or properties rewrite the fixed part and mark the reference list dirty, and texture_update_dirty
// later rebuilds the marked textures. Callers must register a generator before regenerating or
// duplicating.
constexpr int16_t kTextureType = 10;
// Byte offsets without padding: a name of 13 bytes at 32, a 2-byte kind at 45, a 4-byte value at
// 47, a double at 51, and two points of 8 bytes at 59 and 67, which ends the fixed part at 75.
// Changing a width shifts what follows and breaks stored records.
constexpr int kTexName = 32, kTexKind = 45, kTexValue = 47, kTexAngle = 51, kTexOrigin = 59, kTexSecond = 67;
constexpr int kTexPrims = 75;
// Stored in the name field in place of a master's name when the master id is -1; master_of_name
// turns it back into -1.
constexpr const char* kMinusOne = "__-1__";

// Null until KraSetTextureGenerator is called; texture_update and texture_duplicate return kFailed
// while it is.
kra_texture_generator g_generator = nullptr;

// An object whose type cannot be read counts as no boundary, so an id that no longer resolves
// drops out of the texture's boundary without an error.
bool boundary_kind(int32_t id) {
    int16_t kind = 0, layer = 0;
    if (KroObjType(id, &kind, &layer) != KRO_OK) return false;
    return kind == KRO_LINESET || kind == KRO_CIRCLE || kind == KRO_ARC;
}

// A null list gives an empty result, which callers treat as a texture without a boundary. The scan
// position is kept in the list itself, so this must not be called from inside another scan of the
// same list.
std::vector<int32_t> boundary_of(void* references) {
    std::vector<int32_t> ids;
    if (auto* list = static_cast<osl*>(references)) {
        KroOslScanInit(list);
        int32_t id = 0;
        int16_t vcount = 0;
        while (KroOslScan(list, &id, &vcount) == KRO_OK)
            if (boundary_kind(id)) ids.push_back(id);
    }
    return ids;
}

// Asks for the size with a null buffer first, then fills a block of that size. The block is
// decoded just to validate it and to measure its extents; the encoded bytes are what the record
// stores. A block that does not decode gives an empty vector and a zero box.
std::vector<uint8_t> current_prims(KRO_WORLD_RECT* box) {
    std::vector<uint8_t> block(static_cast<size_t>(kra_prim_list_bytes(nullptr, 0)));
    kra_prim_list_bytes(block.data(), static_cast<int32_t>(block.size()));
    std::vector<prim> prims;
    *box = KRO_WORLD_RECT{};
    if (!decode(block.data(), block.size(), &prims)) return {};
    if (!prims.empty()) extents(prims, nullptr, box);
    return block;
}

// The master a stored name stands for: 0 none, -1 the special value, else the drawing's
// master of that name, loaded from the symbol folders when missing; -990 when not found.
int32_t master_of_name(const std::string& name, bool search_folders) {
    if (name.empty()) return 0;
    if (name == kMinusOne) return -1;
    int32_t id = KroSymbolFind(10, name.c_str());
    // A master already in the drawing wins over one in the symbol folders. Without the folder
    // search a missing master gives kNoMasterId at once.
    if (id > 0 || !search_folders) return id > 0 ? id : kNoMasterId;
    // Folders are tried in index order and the first that yields the master ends the search; an
    // index without a path is skipped.
    for (int16_t folder = 0; folder < 8; ++folder) {
        char path[kPathSize] = {};
        if (KroGetPaths(path, 2, folder) != KRO_OK || path[0] == '\0') continue;
        id = KroLoadSymFile(static_cast<int16_t>(KRO_2D_SYMBOL), path, name.c_str(), static_cast<int16_t>(KRO_FALSE));
        if (id > 0) return id;
    }
    return kNoMasterId;
}

// Brings an angle into the half turn that starts at low, since a hatch direction repeats every 180
// degrees. With low 0, 270 gives 90, and -30 gives 150 because fmod keeps the sign and the
// negative remainder is lifted by 180.
double reduced(double degrees, double low) {
    double d = std::fmod(degrees - low, 180.0);
    if (d < 0) d += 180.0;
    return d + low;
}

}  // namespace

// Makes the record from the primitives already in the current list, without running the generator.
// It fails on a null generation block, on references holding no line set, circle or arc, and on a
// master whose name cannot be read.
int32_t texture_create(void* out, void* references, const void* generation) {
    if (generation == nullptr) return kFailed;
    const std::vector<int32_t> refs = boundary_of(references);
    if (refs.empty()) return kFailed;
    const auto* g = static_cast<const uint8_t*>(generation);
    int32_t master = 0, value = 0, points[4] = {};
    int16_t kind = 0;
    double angle = 0;
    // The generation block is packed: master at 0, kind at 4, value at 6, angle at 10 and four
    // coordinates at 18, 34 bytes in all. memcpy is needed because the value, the angle and the
    // points do not lie on their natural alignment.
    std::memcpy(&master, g, 4);
    std::memcpy(&kind, g + 4, 2);
    std::memcpy(&value, g + 6, 4);
    std::memcpy(&angle, g + 10, 8);
    std::memcpy(points, g + 18, 16);
    // Twelve characters and a terminator, the size of the record's name field; snprintf cuts a
    // longer master name to fit. Master 0 leaves the name empty, which reads back as 0.
    char name[13] = {};
    if (master == -1) {
        std::strcpy(name, kMinusOne);
    } else if (master != 0) {
        object_header* h = nullptr;
        master_view v;
        if (obj_get(master, &h) != 0 || !master_of(h, &v) || v.name == nullptr || v.name[0] == '\0') return kFailed;
        std::snprintf(name, sizeof name, "%s", v.name);
    }
    KRO_WORLD_RECT box{};
    const std::vector<uint8_t> prims = current_prims(&box);
    if (prims.empty()) return kFailed;

    // The reference list is made after the input checks, so a rejected request leaves no list
    // behind.
    const int32_t number = refs_new(0);
    if (number == 0) return kFailed;
    auto* list = static_cast<osl*>(refs_list(number));
    for (int32_t id : refs) {
        // A vertex count of 0 refers to the whole object rather than to some of its points.
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(list, &item, 0);
    }
    std::vector<uint8_t> r(kTexPrims, 0);
    put<int32_t>(r, 0, kVersion);
    put<int16_t>(r, kRecType, kTextureType);
    put_extents(r, box);
    put<int32_t>(r, kRecRefCount, static_cast<int32_t>(refs.size()));
    put<int16_t>(r, kRecFlags, 0);
    std::memcpy(r.data() + kTexName, name, sizeof name);
    put<int16_t>(r, kTexKind, kind);
    put<int32_t>(r, kTexValue, value);
    put<double>(r, kTexAngle, angle);
    // Four coordinates in a row fill the origin at 59 and 63 and the second point at 67 and 71.
    for (int i = 0; i < 4; ++i) put<int32_t>(r, static_cast<size_t>(kTexOrigin + 4 * i), points[i]);
    r.insert(r.end(), prims.begin(), prims.end());
    return record_store_new(r, kTextureType, number, out);
}

// Runs the generator again over the current boundary and replaces the primitives and extents,
// while name, kind, value, angle and points are carried over unchanged.
int32_t texture_update(void* body) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (h.type != kTextureType || !read(h, &r) || r.size() < static_cast<size_t>(kTexPrims) || g_generator == nullptr)
        return kFailed;
    auto* list = static_cast<osl*>(refs_list(h.refs));
    if (list == nullptr || boundary_of(list).empty()) return kFailed;
    // One byte longer than the field and zeroed, so the name is terminated even if all 13 stored
    // bytes are used.
    char name[14] = {};
    std::memcpy(name, r.data() + kTexName, 13);
    const int32_t master = master_of_name(name, true);
    if (master == kNoMasterId) {
        char line[80];
        std::snprintf(line, sizeof line, "Can't load master %s to create area texture!\n", name);
        error_log_line.send(line);
        return kFailed;
    }
    // These settings are shared with the rest of the program. They are saved before the generator
    // runs and put back before its result is looked at, so a failed run leaves them as they were.
    const int16_t colour = cur_settings->current_color, mode = cur_settings->assoc_mode;
    const int16_t update = assoc_update_switch;
    assoc_update_switch = 0;
    cur_settings->assoc_mode = 1;
    KraReset();
    const KRO_DD_POINT origin{get<int32_t>(r, kTexOrigin), get<int32_t>(r, kTexOrigin + 4)};
    const KRO_DD_POINT second{get<int32_t>(r, kTexSecond), get<int32_t>(r, kTexSecond + 4)};
    // The record holds hundredths of a degree and the generator takes degrees from 0 up to 180: a
    // stored -3000 becomes -30 and then 150.
    const double angle = reduced(get<double>(r, kTexAngle) * 0.01, 0.0);
    const int16_t made = g_generator(list, master, get<int16_t>(r, kTexKind), get<int32_t>(r, kTexValue), angle, &origin,
                                     &second);
    assoc_update_switch = update;
    cur_settings->assoc_mode = mode;
    cur_settings->current_color = colour;
    if (made != KRO_OK) return kFailed;
    KRO_WORLD_RECT box{};
    const std::vector<uint8_t> prims = current_prims(&box);
    if (prims.empty()) return kFailed;
    // Only the fixed part survives from the old record; the old primitives and anything behind
    // them are dropped, then the new primitives and the reference block follow in that order.
    std::vector<uint8_t> rebuilt(r.begin(), r.begin() + kTexPrims);
    put_extents(rebuilt, box);
    rebuilt.insert(rebuilt.end(), prims.begin(), prims.end());
    const std::vector<uint8_t> refs_stored = refs_block(h.refs);
    rebuilt.insert(rebuilt.end(), refs_stored.begin(), refs_stored.end());
    put<int32_t>(rebuilt, kRecRefCount, static_cast<int32_t>(boundary_of(list).size()));
    return write(body, &h, &rebuilt) ? kDone : kFailed;
}

// Move: the origin follows; rotate: the angle grows; mirror: the angle is reflected in
// the line. Each marks the object for regeneration.
int32_t texture_place(void* body, int32_t dx, int32_t dy, double turn, const int32_t* p, const int32_t* q) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (!read(h, &r) || r.size() < static_cast<size_t>(kTexPrims)) return kFailed;
    put<int32_t>(r, kTexOrigin, get<int32_t>(r, kTexOrigin) + dx);
    put<int32_t>(r, kTexOrigin + 4, get<int32_t>(r, kTexOrigin + 4) + dy);
    // The turn comes in degrees and the record counts hundredths, so 15 degrees adds 1500. The sum
    // may pass a half turn, as texture_update reduces it when it is used.
    double angle = get<double>(r, kTexAngle) + turn * 100;
    if (p != nullptr && q != nullptr) {
        // Direction of the mirror line in hundredths of a degree, brought into 0 to 18000 because
        // the line's two ends may come in either order.
        double a = std::atan2(q[1] - p[1], q[0] - p[0]) * 180.0 / M_PI * 100;
        a = std::fmod(a, 18000.0);
        if (a < 0) a += 18000.0;
        double d = std::fmod(angle, 18000.0);
        if (d < 0) d += 18000.0;
        // Reflection turns angle d into 2a - d, kept from -9000 up to 9000. For a vertical line a
        // is 9000, so an angle of 3000 gives 15000, plus 9000 is 24000, modulo 18000 is 6000, less
        // 9000 is -3000.
        angle = std::fmod(2 * a - d + 9000.0, 18000.0);
        if (angle < 0) angle += 18000.0;
        angle -= 9000.0;
    }
    put<double>(r, kTexAngle, angle);
    dirty_mark(h.refs);
    return write(body, &h, &r) ? kDone : kFailed;
}

// Runs the generator over the copied boundary with this texture's stored values. The texture's own
// record is read but not written.
int32_t texture_duplicate(void* body, void* originals, void* copies, int16_t colour) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (h.type != kTextureType || !read(h, &r) || r.size() < static_cast<size_t>(kTexPrims) || g_generator == nullptr)
        return kFailed;
    auto* from = static_cast<osl*>(originals);
    auto* to = static_cast<osl*>(copies);
    auto* refs = static_cast<osl*>(refs_list(h.refs));
    if (from == nullptr || to == nullptr || refs == nullptr) return kFailed;
    // The copies of the boundary's objects, whole.
    osl* boundary = KroCreateLocalOsl(0, nullptr, 0);
    if (boundary == nullptr) return kFailed;
    const int32_t count = std::min(KroOslCount(from), KroOslCount(to));
    // The two lists are paired by position. With originals A, B, C and a boundary of A and C, the
    // first and third copies become the new boundary; entries beyond the shorter list are ignored.
    for (int32_t i = 0; i < count; ++i) {
        KRO_OSL_OBJECT original{}, copy{};
        if (KroOslItem(from, i, &original) != KRO_OK || KroOslItem(to, i, &copy) != KRO_OK) continue;
        if (KroOslExists(refs, original.sid) != KRO_TRUE) continue;
        KRO_OSL_OBJECT whole{copy.sid, 0, 0};
        KroOslAdd(boundary, &whole, 0);
    }
    // None of the boundary was copied, so there is nothing to fill, and that counts as success.
    if (KroOslCount(boundary) == 0) {
        KroFreeLocalOsl(boundary);
        return kDone;
    }
    char name[14] = {};
    std::memcpy(name, r.data() + kTexName, 13);
    // The folders are not searched here: a master missing from the drawing fails the copy.
    const int32_t master = master_of_name(name, false);
    if (master == kNoMasterId) {
        KroFreeLocalOsl(boundary);
        return kFailed;
    }
    const int16_t kept_colour = cur_settings->current_color, mode = cur_settings->assoc_mode;
    cur_settings->assoc_mode = 1;
    cur_settings->current_color = colour;
    // The copy keeps the origin: its rows line up with the original's.
    const KRO_DD_POINT origin{get<int32_t>(r, kTexOrigin), get<int32_t>(r, kTexOrigin + 4)};
    const KRO_DD_POINT second{get<int32_t>(r, kTexSecond), get<int32_t>(r, kTexSecond + 4)};
    const double angle = reduced(get<double>(r, kTexAngle) * 0.01, 0.0);
    const int16_t made = g_generator(boundary, master, get<int16_t>(r, kTexKind), get<int32_t>(r, kTexValue), angle,
                                     &origin, &second);
    cur_settings->assoc_mode = mode;
    cur_settings->current_color = kept_colour;
    KroFreeLocalOsl(boundary);
    return made == KRO_OK ? kDone : kFailed;
}

// The associative textures whose boundary changed, regenerated.
int16_t texture_update_dirty() {
    if (!dirty_any() || cur_krd == nullptr) return static_cast<int16_t>(KRO_OK);
    // The objects are gathered first and regenerated after the walk, since texture_update writes
    // to the store that the walk is reading.
    std::vector<std::pair<int32_t, int32_t>> found;  // object id, reference list
    app->walk_restart = 1;
    object_header* rec = nullptr;
    while (obj_walk_next(&rec, 0) == 0) {
        // Objects too short to hold the 14-byte body are skipped before their handle is read.
        if (rec->type != KIND_ASSOC || rec->bytecn < kObjHeaderBytes + 14) continue;
        const handle h = handle_of(obj_data(rec));
        if (h.type == kTextureType && dirty_has(h.refs)) found.push_back({rec->segid, h.refs});
    }
    for (const auto& f : found) {
        object_header* obj = nullptr;
        if (obj_get(f.first, &obj) != 0) continue;
        uint8_t body[14];
        // The update works on a copy of the body. The object is fetched again by id afterwards,
        // because the earlier pointer may not hold once the store has been written, and the body
        // goes back only on success.
        std::memcpy(body, obj_data(obj), 14);
        KroEditDraw(f.first, static_cast<int16_t>(KRO_ERASE));
        if (texture_update(body) == kDone && obj_get(f.first, &obj) == 0) std::memcpy(obj_data(obj), body, 14);
        // The mark is cleared on failure too, so a texture that cannot be rebuilt is not tried
        // again until something marks it anew.
        dirty_unmark(f.second);
        KroEditDraw(f.first, static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    return static_cast<int16_t>(KRO_OK);
}

// The properties of a texture against the drawing's texture settings and a master-name
// buffer: reading gives the settings the texture's angle, kind and value and the buffer
// its master name; writing stores them from the settings and the buffer and marks the
// texture for regeneration.
int32_t texture_properties(void* body, char* name, int16_t direction) {
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (h.type != kTextureType || !read(h, &r) || r.size() < static_cast<size_t>(kTexPrims)) return kFailed;
    KRO_TEXTURE_INFO info{};
    // Loading the current settings first keeps the fields that the texture does not carry when the
    // structure is set again.
    KroGetTextureInfo(&info);
    if (direction != 0) {
        info.angle = static_cast<int16_t>(get<double>(r, kTexAngle));
        info.aspacing = get<int16_t>(r, kTexKind);
        info.alspacing = get<int32_t>(r, kTexValue);
        KroSetTextureInfo(&info);
        if (name != nullptr) {
            std::memcpy(name, r.data() + kTexName, 12);
            name[12] = '\0';
        }
        return kDone;
    }
    put<double>(r, kTexAngle, info.angle);
    put<int16_t>(r, kTexKind, info.aspacing);
    put<int32_t>(r, kTexValue, info.alspacing);
    // The whole field is cleared so that no tail of a longer old name remains. A null or empty
    // name leaves it empty, which master_of_name reads as master 0.
    std::memset(r.data() + kTexName, 0, 13);
    if (name != nullptr) std::memcpy(r.data() + kTexName, name, strnlen(name, 12));
    if (!write(body, &h, &r)) return kFailed;
    // Marked after the write succeeded; the primitives keep their old look until the next
    // regeneration.
    dirty_mark(h.refs);
    return kDone;
}

}  // namespace kra

extern "C" void KraSetTextureGenerator(kra_texture_generator generator) { kra::g_generator = generator; }
extern "C" int32_t KraTextureUpdate(void* body) { return body != nullptr ? kra::texture_update(body) : kra::kFailed; }
extern "C" int16_t KraUpdateTextures() { return kra::texture_update_dirty(); }

extern "C" int32_t KraTextureInfo(void* body, int32_t* ids, int32_t capacity, int32_t* count, double* angle,
                                  int32_t* spacing, int16_t* mode) {
    using namespace kra;
    if (body == nullptr || ids == nullptr || count == nullptr) return kFailed;
    handle h = handle_of(body);
    std::vector<uint8_t> r;
    if (h.type != 10 || !read(h, &r) || r.size() < 75) return kFailed;
    const std::vector<int32_t> refs = boundary_of(refs_list(h.refs));
    *count = 0;
    // The count tells how many ids were stored, not how many exist: five boundary objects with a
    // capacity of 3 give 3.
    for (int32_t id : refs)
        if (*count < capacity) ids[(*count)++] = id;
    // Handed out as stored, in hundredths of a degree. The angle, spacing and mode pointers may
    // each be null.
    if (angle) *angle = get<double>(r, 51);
    if (spacing) *spacing = get<int32_t>(r, 47);
    if (mode) *mode = get<int16_t>(r, 45);
    return kDone;
}
