// Reference drawings: the stream of their converted objects, read part by part into a
// cache behind the drawing and walked by the drawers, the snaps and the selection.
#include "store/reference.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/key_poll.h"
#include "core/wait_cursor.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "geometry/xform_stack.h"
#include "kr/files.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/password.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/vertex_layout.h"
#include "store/objid.h"
#include "win32.h"

namespace {

// The part of the stream the walk reads, cached behind the drawing.
struct ref_cache {
    int32_t length;
    int32_t position;
    int16_t mode_3d;
    int16_t aux_due;  // the aux data record of the instance returned last comes next
};

ref_cache* cache_of(krd* d) { return static_cast<ref_cache*>(d->ref_stream_buffer); }
uint8_t* cache_bytes(ref_cache* c) { return reinterpret_cast<uint8_t*>(c + 1); }

// The cached part's images are released with it (cache_images, below).
void cache_images(ref_cache* c, bool load);

void cache_drop(krd* d) {
    if (ref_cache* c = cache_of(d)) cache_images(c, false);
    mem_release(d->ref_stream_buffer);
    d->ref_stream_buffer = nullptr;
}

void put16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
}

bool read_exactly(int32_t file, void* buffer, int32_t count) { return file_read(file, buffer, count) == count; }

}  // namespace

std::string ref_stream_path() {
    std::string folder = app->work_folder;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + ref_stream_name();
}

// The header: version, count, and every entry in use with its layer states.
std::vector<uint8_t> ref_stream_header_bytes() {
    std::vector<uint8_t> out;
    const int n = cur_settings->ref_count;
    put16(out, kRefStreamVersion);
    put16(out, static_cast<int16_t>(n));
    for (int i = 0; i < n; ++i) {
        const ref_entry& e = cur_krd->ref_table[i];
        const auto* fixed = reinterpret_cast<const uint8_t*>(&e);
        out.insert(out.end(), fixed, fixed + kRefEntryBytes);
        for (int k = 0; k < e.number_layers; ++k)
            put16(out, e.layer_states != nullptr && k < e.layer_states_room ? e.layer_states[k] : kRefLayerHidden);
    }
    return out;
}

int16_t ref_layer_state(const ref_entry* e, int layer) {
    if (layer < 0 || layer >= e->number_layers || e->layer_states == nullptr || layer >= e->layer_states_room)
        return kRefLayerSelectable;
    return e->layer_states[layer];
}

// ---- Units ---------------------------------------------------------------------------------

double unit_conversion_factor(int16_t from, int16_t to) {
    auto inches = [](int16_t unit) {
        switch (unit) {
            case 3: return 12.0;
            case 4: return 1000.0 / 25.4;
            case 5: return 10.0 / 25.4;
            case 6: return 1.0 / 25.4;
            default: return 1.0;
        }
    };
    return inches(from) / inches(to);
}

double ref_unit_ratio(int32_t points_per_unit, int16_t unit_type) {
    const settings_record* s = cur_settings;
    if (points_per_unit <= 0 || s->points_per_unit <= 0) return 1.0;
    auto norm = [](int16_t u) { return u >= 3 && u <= 6 ? u : int16_t{2}; };
    if (points_per_unit == s->points_per_unit && norm(unit_type) == norm(s->unit_type)) return 1.0;
    return (static_cast<double>(s->points_per_unit) / points_per_unit) /
           unit_conversion_factor(s->unit_type, unit_type);
}


// ---- The stream ----------------------------------------------------------------------------

const char* ref_stream_name() {
    static char name[64];
    if (cur_krd == nullptr) return "";
    std::snprintf(name, sizeof name, "^REF%d.%.3s", cur_krd->drawing_number, app->user_id);
    return name;
}

int32_t ref_stream_header_write(int32_t file) {
    const std::vector<uint8_t> bytes = ref_stream_header_bytes();
    return file_write(file, bytes.data(), static_cast<uint32_t>(bytes.size())) == static_cast<int32_t>(bytes.size())
               ? 0
               : -99;
}

int32_t ref_stream_header_read(int32_t file) {
    int16_t head[2];
    if (!read_exactly(file, head, 4)) return -99;
    if (head[0] != kRefStreamVersion) return -98;
    if (head[1] < 1) return -99;
    // The whole header is read before the table is touched: a short or damaged one leaves
    // the table as it was.
    struct staged {
        uint8_t fixed[kRefEntryBytes];
        std::vector<int16_t> states;
    };
    std::vector<staged> in(static_cast<size_t>(head[1]));
    for (staged& e : in) {
        if (!read_exactly(file, e.fixed, kRefEntryBytes)) return -99;
        const int16_t layers = read_i16(e.fixed + 54);
        if (layers < 0) return -99;
        e.states.resize(static_cast<size_t>(layers));
        if (layers > 0 && !read_exactly(file, e.states.data(), 2 * layers)) return -99;
    }
    if (ref_table_init(head[1]) != 0) return -99;
    for (int i = 0; i < head[1]; ++i) {
        const staged& s = in[static_cast<size_t>(i)];
        ref_entry* e = &cur_krd->ref_table[i];
        if (ref_entry_states_reserve(e, static_cast<int>(s.states.size())) != 0) return -99;
        int16_t* states = e->layer_states;
        const int32_t room = e->layer_states_room;
        std::memcpy(e, s.fixed, kRefEntryBytes);
        e->layer_states = states;
        e->layer_states_room = room;
        e->file_name[kRefNameSize - 1] = '\0';
        e->layer_file_name[kRefNameSize - 1] = '\0';
        if (!s.states.empty()) std::memcpy(e->layer_states, s.states.data(), 2 * s.states.size());
    }
    cur_settings->ref_count = head[1];
    return 0;
}

namespace {

// An entry an old settings file fills: nothing of what it held before stays (no window,
// no layer file, unplaced, ratio 1), with 256 layer states, all selectable.
bool rfs_entry_reset(ref_entry* e) {
    if (ref_entry_states_reserve(e, 256) != 0) return false;
    int16_t* states = e->layer_states;
    const int32_t room = e->layer_states_room;
    std::memset(e, 0, kRefEntryBytes);
    e->layer_states = states;
    e->layer_states_room = room;
    e->scale = 1.0;
    e->ratio = 1.0;
    e->number_layers = 256;
    for (int j = 0; j < 256; ++j) states[j] = kRefLayerSelectable;
    return true;
}

// A name of the old layouts: 64 bytes, ended by a zero unless it fills them.
void rfs_name(ref_entry* e, const uint8_t* name) {
    const size_t n = strnlen(reinterpret_cast<const char*>(name), 64);
    std::memcpy(e->file_name, name, n);
    e->file_name[n] = '\0';
}

}  // namespace

int32_t ref_rfs_convert_100(const uint8_t* bytes) {
    if (ref_table_init(8) != 0) return -99;
    for (int r = 0; r < 8; ++r) {
        ref_entry* e = &cur_krd->ref_table[r];
        if (!rfs_entry_reset(e)) return -99;
        e->active = static_cast<int16_t>(read_i16(bytes + 516 + 2 * r) != 0);
        rfs_name(e, bytes + 532 + 64 * r);
        for (int j = 1; j < 256; ++j) {
            const bool visible = (bytes[2 * j + 2] >> r) & 1, selectable = (bytes[2 * j + 3] >> r) & 1;
            e->layer_states[j] = visible ? (selectable ? kRefLayerSelectable : kRefLayerShown) : kRefLayerHidden;
        }
    }
    cur_settings->ref_count = 8;
    return 0;
}

int32_t ref_rfs_convert_101(const uint8_t* bytes, const uint8_t* tail) {
    if (ref_table_init(8) != 0) return -99;
    for (int r = 0; r < 8; ++r) {
        ref_entry* e = &cur_krd->ref_table[r];
        if (!rfs_entry_reset(e)) return -99;
        e->active = static_cast<int16_t>(read_i16(bytes + 1028 + 2 * r) != 0);
        rfs_name(e, bytes + 1044 + 64 * r);
        for (int j = 1; j < 256; ++j) {
            const bool visible = (bytes[4 * j + 4] >> r) & 1, selectable = (bytes[4 * j + 5] >> r) & 1;
            e->layer_states[j] = visible ? (selectable ? kRefLayerSelectable : kRefLayerShown) : kRefLayerHidden;
        }
        const uint8_t* p = tail + 24 * r;
        float scale;
        std::memcpy(&e->rotation, p, 8);
        std::memcpy(&scale, p + 8, 4);
        e->scale = scale;
        e->position[0] = read_i32(p + 16);
        e->position[1] = read_i32(p + 20);
    }
    cur_settings->ref_count = 8;
    return 0;
}

void ref_release_images() { cache_drop(cur_krd); }

void ref_stream_delete() {
    krd* d = cur_krd;
    if (d == nullptr) return;
    cache_drop(d);
    if (d->ref_stream_file != kNoFile) file_close(d->ref_stream_file);
    d->ref_stream_file = -1;
    const std::string path = ref_stream_path();
    if (ref_stream_name()[0] != '\0') DeleteFile(path.c_str());
}

namespace {

// The whole stream file with the bounds of its parts: the 2D part from begin2d to
// offset3d, the 3D part from offset3d to end_all (the layer mask follows). False when the
// file is short or its offsets do not fit it.
bool stream_read_all(krd* d, std::vector<uint8_t>* all, size_t* begin2d, size_t* offset3d, size_t* end_all) {
    const uint32_t size = file_seek(d->ref_stream_file, 0, 2);
    if (file_seek(d->ref_stream_file, 0, 0) != 0 || size < 8) return false;
    all->resize(size);
    if (!read_exactly(d->ref_stream_file, all->data(), static_cast<int32_t>(size))) return false;
    size_t at = 4;
    const int n = read_i16(all->data() + 2);
    for (int i = 0; i < n && at + kRefEntryBytes <= size; ++i)
        at += kRefEntryBytes + 2 * static_cast<size_t>(std::max<int16_t>(0, read_i16(all->data() + at + 54)));
    if (at + 4 > size) return false;
    *offset3d = static_cast<uint32_t>(read_i32(all->data() + at));
    *begin2d = at + 4;
    *end_all = size >= kRefLayerMaskBytes ? size - kRefLayerMaskBytes : size;
    return *offset3d >= *begin2d && *offset3d <= *end_all;
}

// The whole record at `at` of a part, or null.
object_header* record_at(uint8_t* part, int32_t length, int32_t at) {
    if (at < 0 || at + kObjHeaderBytes > length) return nullptr;
    auto* h = reinterpret_cast<object_header*>(part + at);
    if (h->bytecn < kObjHeaderBytes || at + h->bytecn > length) return nullptr;
    return h;
}

// The bytes of aux data that follow an aux data record of the stream (0 when the record
// holds them), or -1 when the record is not one the stream may carry: a "CADAUX" record
// whose id field gives its data length, the data inside the part. Only that type is
// bound from a stream, so a stream never makes the program load a type's library.
int32_t aux_trailing(const object_header* h, int32_t after, int32_t length) {
    if (h == nullptr || h->type != KIND_AUX_DATA) return -1;
    const aux_record* head = aux_head(h);
    if (head == nullptr || head->length < 0 || h->segid != head->length) return -1;
    char name[kAuxTypeNameMax + 1];
    aux_type_name_cut(head->name, name);
    if (strcasecmp(name, "CADAUX") != 0) return -1;
    const int32_t trailing = (head->flags & AUX_DWGPAGE) ? 0 : head->length;
    return int64_t{after} + trailing <= length ? trailing : -1;
}

// The linked and scanned raster images of a cached part, loaded when the part is read
// (silently: a missing image stays unloaded) and released when it is dropped. The handles
// live only in the cache, so that a stream made earlier, in another session or from a
// list file, never names an image by a handle of its own.
void cache_images(ref_cache* c, bool load) {
    uint8_t* part = cache_bytes(c);
    for (int32_t at = 0;;) {
        object_header* h = record_at(part, c->length, at);
        if (h == nullptr) return;
        at += h->bytecn;
        if (h->type != KIND_AUX_DATA) continue;
        const int32_t trailing = aux_trailing(h, at, c->length);
        if (trailing < 0) return;  // the walk ends here too
        aux_record* head = aux_head(h);
        const bool held = (head->flags & AUX_DWGPAGE) != 0;
        uint8_t* data = held ? reinterpret_cast<uint8_t*>(head) + kAuxHeadBytes : part + at;
        const int32_t length = held ? std::min(head->length, h->bytecn - kObjHeaderBytes - kAuxHeadBytes) : trailing;
        at += trailing;
        if (cadaux_builtin.reference_image != nullptr) cadaux_builtin.reference_image(data, length, load ? 1 : 2);
    }}

}  // namespace

int ref_walk_next(object_header** record, int skip_aux) {
    *record = nullptr;
    krd* d = cur_krd;
    if (d == nullptr || cur_settings == nullptr || cur_settings->ref_mode == 0 || d->ref_stream_file == kNoFile) return -990;
    // References shown but not selectable give a walk for selection nothing.
    const bool for_selection = skip_aux == kRefWalkSelection;
    if (for_selection && cur_settings->ref_mode == 2) return -990;
    const int16_t mode = app->mode_3d ? 1 : 0;
    ref_cache* c = cache_of(d);
    if (c == nullptr || c->mode_3d != mode) {
        cache_drop(d);
        // Read the part of this mode from the stream.
        std::vector<uint8_t> all;
        size_t begin2d = 0, offset3d = 0, end_all = 0;
        if (!stream_read_all(d, &all, &begin2d, &offset3d, &end_all)) return -990;
        const size_t from = mode ? offset3d : begin2d, to = mode ? end_all : offset3d;
        c = static_cast<ref_cache*>(mem_alloc(static_cast<uint32_t>(sizeof(ref_cache) + (to - from))));
        if (c == nullptr) return -990;
        c->length = static_cast<int32_t>(to - from);
        c->position = 0;
        c->mode_3d = mode;
        c->aux_due = 0;
        std::memcpy(cache_bytes(c), all.data() + from, to - from);
        d->ref_stream_buffer = c;
        cache_images(c, true);
    }
    uint8_t* part = cache_bytes(c);
    for (;;) {
        object_header* h = record_at(part, c->length, c->position);
        if (h == nullptr) {
            c->position = 0;
            c->aux_due = 0;
            return -990;
        }
        c->position += h->bytecn;
        if (h->type == KIND_AUX_DATA) {
            // Returned only right after its instance; its data is stepped over.
            const int32_t trailing = aux_trailing(h, c->position, c->length);
            const bool due = c->aux_due != 0;
            c->aux_due = 0;
            if (trailing < 0) {
                c->position = 0;
                return -990;
            }
            c->position += trailing;
            if (!due || skip_aux) continue;
            *record = h;
            return 0;
        }
        // Objects of layers shown but not selectable are passed over by a walk for
        // selection (an aux instance's data record then with it, as it is not due).
        if (for_selection && (h->flags & OBJ_REF_NOSELECT)) continue;
        if (h->type == KIND_AUX || h->type == KIND_AUX_3D) {
            // An aux instance comes only with a data record the stream may carry.
            object_header* a = record_at(part, c->length, c->position);
            const int32_t trailing = a != nullptr ? aux_trailing(a, c->position + a->bytecn, c->length) : -1;
            if (trailing < 0) continue;
            // The next call may be the drawing of this instance asking for its data
            // record (without skip_aux) or the walk going on (which passes it over).
            c->aux_due = 1;
        }
        *record = h;
        return 0;
    }
}

int ref_layer_mask(uint8_t* mask, int layers) {
    if (mask == nullptr || layers <= 0) return -99;
    std::memset(mask, 0, (static_cast<size_t>(layers) + 7) / 8);
    krd* d = cur_krd;
    if (d == nullptr || d->ref_stream_file == kNoFile) return -99;
    std::vector<uint8_t> all;
    size_t begin2d = 0, offset3d = 0, end_all = 0;
    if (!stream_read_all(d, &all, &begin2d, &offset3d, &end_all)) return -99;
    uint8_t* part = all.data() + begin2d;
    const auto length = static_cast<int32_t>(offset3d - begin2d);
    for (int32_t at = 0;;) {
        const object_header* h = record_at(part, length, at);
        if (h == nullptr) break;
        at += h->bytecn;
        if (h->type == KIND_AUX_DATA) {
            const int32_t trailing = aux_trailing(h, at, length);
            if (trailing < 0) break;
            at += trailing;
            continue;
        }
        // The nodes that stand for instances mark no layer.
        if (h->type == KIND_NODE && (h->flags & 0x12) == 0x12) continue;
        if (h->layer >= 0 && h->layer < layers) mask[h->layer / 8] |= static_cast<uint8_t>(1 << (h->layer % 8));
    }
    return 0;
}

