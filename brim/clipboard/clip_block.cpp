// The native clipboard block: writing, sizing and pasting.
#include "clipboard/clip_block.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "api/api_edit.h"
#include "api/api_attr_edit.h"
#include "dimension/assoc_edits.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/key_poll.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "display/palette.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "store/osl.h"
#include "kra.h"
#include "kro_constants.h"
#include "ole/ole_container.h"
#include "store/aux_records.h"
#include "core/layer_entry.h"
#include "store/layer_file.h"
#include "store/object_header.h"
#include "store/record_read.h"
#include "store/reference.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"

namespace {

constexpr int kLayerRecordBytes = 16;
constexpr int kMasterHeadBytes = 8;
constexpr int kMaxDepth = 32;
constexpr int kWorldLimit = 0x7FFFFFFF;
// An associative object's body: record size, the aux data object holding its record, its
// reference list, its type.
constexpr int kAssocAuxWord = 4;
constexpr int kAssocRefsWord = 8;
constexpr int kAssocBodyBytes = 14;
// What read_object answers for an object that is read but not made: an associative object
// inside a definition.
constexpr int32_t kLeftOut = 0;

bool is_instance(int kind) {
    return kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D;
}
bool is_3d_instance(int kind) { return kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D; }
bool is_aux_instance(int kind) { return kind == KIND_AUX || kind == KIND_AUX_3D; }
// Instances and associative objects whose definition is aux data.
bool has_aux_definition(int kind) { return is_aux_instance(kind) || kind == KIND_ASSOC; }
bool is_symbol_page(int page) { return page == PAGE_SYMBOLS || page == PAGE_SYMBOLS_3D; }

// The page a definition is made on: symbols on their own page, groups on the group page at
// the top and on the symbol-group page inside another definition.
int definition_page(int kind, int depth) {
    // Aux data: on the aux page at the top, on the page of aux data inside a symbol. An
    // associative object's record is only ever made at the top.
    if (kind == KIND_ASSOC) return PAGE_AUX;
    if (kind == KIND_AUX) return depth == 0 ? PAGE_AUX : PAGE_AUX_TYPED;
    if (kind == KIND_AUX_3D) return depth == 0 ? PAGE_AUX_3D : PAGE_AUX_TYPED_3D;
    if (is_3d_instance(kind))
        return kind == KIND_SYMBOL_3D ? PAGE_SYMBOLS_3D : (depth == 0 ? PAGE_GROUPS_3D : PAGE_SYMBOL_GROUPS_3D);
    return kind == KIND_SYMBOL ? PAGE_SYMBOLS : (depth == 0 ? PAGE_GROUPS : PAGE_SYMBOL_GROUPS);
}
bool has_definition(int kind) {
    return kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_AUX || kind == KIND_ASSOC ||
           kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D || kind == KIND_AUX_3D;
}

void put16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
}

// ---- Writing -------------------------------------------------------------------------------

struct writer {
    std::vector<uint8_t>* out;
    std::map<int32_t, int16_t> written;  // master or aux data id -> definition index
    int16_t next_index = 0;
};

// The aux data object of an aux instance: the index of one written before, or -1 and its
// aux block (the 36-byte head and the data). Of the types that keep extra data of their
// own outside the block (dynamic types), an embedded or linked object travels with its
// extra data (an int32 count and the bytes) after the block; others are not copied: false.
bool write_aux_definition(writer& w, int32_t aux_id) {
    const auto found = w.written.find(aux_id);
    if (found != w.written.end()) {
        put16(*w.out, 0);
        put16(*w.out, found->second);
        return true;
    }
    object_header* record = nullptr;
    if (obj_get(aux_id, &record) != 0 || record == nullptr) return false;
    const aux_record* head = aux_head(record);
    uint8_t* data = nullptr;
    std::vector<uint8_t> extra;
    if (head == nullptr || head->length < 0 || ((head->flags & AUX_DYNAMIC) && !ole_aux_block_bytes(aux_id, &extra)) ||
        aux_load_data(record, &data) != 0)
        return false;
    aux_record out = *head;
    out.type_word = out.data_word = 0;
    out.position = -1;
    w.written[aux_id] = ++w.next_index;
    put16(*w.out, -1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&out);
    w.out->insert(w.out->end(), bytes, bytes + kAuxHeadBytes);
    if (head->length > 0) w.out->insert(w.out->end(), data, data + head->length);
    w.out->insert(w.out->end(), extra.begin(), extra.end());
    return true;
}

bool write_record(writer& w, const object_header* r, int depth);

// A definition: the index of one written before, or the master and its members.
bool write_definition(writer& w, int32_t master_id, int depth) {
    if (depth > kMaxDepth) return false;
    const auto found = w.written.find(master_id);
    if (found != w.written.end()) {
        put16(*w.out, 0);
        put16(*w.out, found->second);
        return true;
    }
    object_header* master = nullptr;
    master_view view;
    if (obj_get(master_id, &master) != 0 || master == nullptr || !master_of(master, &view) || view.count <= 0)
        return false;
    const int16_t index = ++w.next_index;
    w.written[master_id] = index;
    const bool named = master->page_kind == PAGE_SYMBOLS || master->page_kind == PAGE_SYMBOLS_3D;
    const int16_t name_length = named ? static_cast<int16_t>(std::strlen(view.name) + 1) : 0;
    put16(*w.out, view.count);
    put16(*w.out, index);
    put16(*w.out, view.attr_flag);
    put16(*w.out, name_length);
    put16(*w.out, view.count);
    if (named) w.out->insert(w.out->end(), view.name, view.name + name_length);
    const int32_t* ids = nullptr;
    const int count = obj_member_list(master, &ids);
    // The member list lies in the master's page; copy it, writing may not move pages but
    // stays on the safe side.
    const std::vector<int32_t> members(ids, ids + count);
    for (int32_t id : members) {
        object_header* m = nullptr;
        if (obj_get(id, &m) != 0 || m == nullptr || !write_record(w, m, depth + 1)) return false;
    }
    return true;
}

bool write_record(writer& w, const object_header* r, int depth) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(r);
    if (!has_definition(r->type)) {
        w.out->insert(w.out->end(), bytes, bytes + r->bytecn);
        return true;
    }
    const size_t at = w.out->size();
    if (has_aux_definition(r->type)) {
        // An aux instance or associative object whose aux data cannot travel in a block is
        // left out of the copy. An associative object's record goes with it; its references
        // are linked to the pasted objects when the block is pasted.
        const bool assoc = r->type == KIND_ASSOC;
        const int need = assoc ? kAssocBodyBytes : kInstanceMasterId + 4;
        w.out->insert(w.out->end(), bytes, bytes + r->bytecn);
        const int32_t aux_id = r->bytecn < kObjHeaderBytes + need ? 0
                               : assoc                            ? read_i32(obj_data(r) + kAssocAuxWord)
                                                                  : instance_master(r);
        if (aux_id == 0 || !write_aux_definition(w, aux_id)) {
            w.out->resize(at);
            return depth == 0;
        }
        return true;
    }
    w.out->insert(w.out->end(), bytes, bytes + r->bytecn);
    if (!write_definition(w, instance_master(r), depth)) {
        w.out->resize(at);
        return false;
    }
    return true;
}

void widen(int32_t ext[6], const object_header* r) {
    ext[0] = std::min(ext[0], r->x1);
    ext[1] = std::min(ext[1], r->y1);
    ext[2] = std::min(ext[2], r->z1);
    ext[3] = std::max(ext[3], r->x2);
    ext[4] = std::max(ext[4], r->y2);
    ext[5] = std::max(ext[5], r->z2);
}

// The layer part of the current drawing and the head's settings.
void write_layers(clip_head* head, std::vector<uint8_t>* part) {
    const krd* d = cur_krd;
    const int count = d->layer_count;
    const int slot = d->layer_names.stride;
    for (int l = 1; l < count; ++l) {
        const layer_entry& e = d->layers[l];
        uint8_t rec[kLayerRecordBytes];
        const int16_t words[4] = {e.color, static_cast<int16_t>(slot), e.visible, e.selectable};
        std::memcpy(rec, words, 8);
        std::memcpy(rec + 8, &e.base, 4);
        std::memcpy(rec + 12, &e.top, 4);
        part->insert(part->end(), rec, rec + kLayerRecordBytes);
    }
    for (int l = 1; l < count; ++l) {
        const char* name = d->layer_names[l];
        part->insert(part->end(), name, name + slot);
        part->back() = 0;
    }
    const settings_record* s = cur_settings;
    for (int c = 0; c < 16; ++c) {
        std::memcpy(head->rgb[c], app->base_colors[c], 3);
        head->system_colors[c] = app->base_colors[c][0] | app->base_colors[c][1] << 8 | app->base_colors[c][2] << 16;
    }
    head->unit_type = s->unit_type;
    head->unit_display = s->unit_display;
    head->scaled_units = s->scaled_units;
    head->display_format = s->display_format;
    for (int f = 0; f < 5; ++f) str_copy_n(head->fonts[f], s->font_names[f], 13);
    for (int i = 0; i < 8; ++i) str_copy_n(head->styles[i], s->line_style_names[i], 9);
}

// ---- Reading -------------------------------------------------------------------------------

struct reader {
    const uint8_t* p;
    size_t length;
    size_t at;
    int16_t mode;
    std::map<int16_t, int32_t> index_map;  // definition index -> new master or aux data id
    int16_t definitions = 0;                // definitions read so far
    std::vector<int32_t> assoc_aux;         // the records of the associative objects made
    bool ok = true;
    // The block's layer part: its records, names, layer count and name slot (count 1: none).
    const uint8_t* layer_records = nullptr;
    int layer_count = 1;
    int layer_slot = 0;

    bool take(void* out, size_t n) {
        if (at + n > length) return ok = false;
        std::memcpy(out, p + at, n);
        at += n;
        return true;
    }
    int16_t i16() {
        int16_t v = 0;
        take(&v, 2);
        return v;
    }
};

int32_t read_object(reader& rd, int page_kind, bool create, int depth, int32_t* old_id);

// Layer l (1 .. count - 1) of a block's layer part (`records`, then the names in `slot`
// bytes each) into the current drawing's table: colour, shown, selectable, elevations and
// the name cut to the drawing's slot; no line style or weight of its own.
void take_part_layer(const uint8_t* records, int count, int slot, int l) {
    krd* d = cur_krd;
    const uint8_t* r = records + kLayerRecordBytes * (l - 1);
    layer_entry& e = d->layers[l];
    e.color = read_i16(r);
    e.visible = read_i16(r + 4);
    e.selectable = read_i16(r + 6);
    e.base = read_i32(r + 8);
    e.top = read_i32(r + 12);
    e.style = -1;
    e.weight = -1;
    const uint8_t* names = records + static_cast<size_t>(kLayerRecordBytes) * (count - 1);
    char* name = d->layer_names[l];
    const size_t n = std::min<size_t>(static_cast<size_t>(slot), static_cast<size_t>(d->layer_names.stride));
    std::memcpy(name, names + static_cast<size_t>(slot) * (l - 1), n);
    name[d->layer_names.stride - 1] = '\0';
}

// A layer the target's table has just grown to: the block's entry for it, or a shown and
// selectable layer when the block has none.
void take_block_layer(const reader& rd, int l) {
    layer_entry& e = cur_krd->layers[l];
    e = layer_entry{};
    e.style = e.weight = -1;
    if (l >= 1 && l < rd.layer_count && rd.layer_records != nullptr)
        take_part_layer(rd.layer_records, rd.layer_count, rd.layer_slot, l);
    else
        e.visible = e.selectable = 1;
}

// Whether an aux data object holds an associative record.
bool assoc_record(object_id aux) {
    object_header* record = nullptr;
    if (obj_get(aux, &record) != 0 || record == nullptr) return false;
    const aux_record* head = aux_head(record);
    return head != nullptr && strncasecmp(head->name, "kr_assoc", sizeof head->name) == 0;
}

// Reads a definition; the new (or reused) master id, or -990.
int32_t read_definition(reader& rd, int page_kind, bool create, int depth) {
    if (depth > kMaxDepth) return rd.ok = false, -990;
    const int16_t first = rd.i16();
    if (!rd.ok) return -990;
    if (first == 0) {
        const int16_t index = rd.i16();
        const auto found = rd.index_map.find(index);
        return found == rd.index_map.end() ? -990 : found->second;
    }
    if (first == -1) {
        // An aux block: its head and data, made into an aux data object on the page.
        aux_record head;
        if (!rd.take(&head, kAuxHeadBytes)) return -990;
        if (head.length < 0 || rd.length - rd.at < static_cast<size_t>(head.length)) return rd.ok = false, -990;
        // A dynamic type's extra data follows: an int32 count and the bytes.
        size_t extra = 0;
        if (head.flags & AUX_DYNAMIC) {
            if (rd.length - rd.at - static_cast<size_t>(head.length) < 4) return rd.ok = false, -990;
            const int32_t count = read_i32(rd.p + rd.at + head.length);
            if (count < 0 || rd.length - rd.at - static_cast<size_t>(head.length) - 4 < static_cast<size_t>(count))
                return rd.ok = false, -990;
            extra = 4 + static_cast<size_t>(count);
        }
        const int16_t index = ++rd.definitions;
        int32_t made = -990;
        if (create) {
            std::vector<uint8_t> block(kAuxHeadBytes + static_cast<size_t>(head.length) + extra);
            std::memcpy(block.data(), &head, kAuxHeadBytes);
            std::memcpy(block.data() + kAuxHeadBytes, rd.p + rd.at, static_cast<size_t>(head.length) + extra);
            aux_stream stream{0, 0, block.data(), block.data() + block.size()};
            made = aux_read_block(&stream, page_kind);
            if (!objid_is_stored(made)) return rd.ok = false, -990;
        }
        rd.at += static_cast<size_t>(head.length) + extra;
        rd.index_map[index] = made;
        return made;
    }
    if (first < 0) return rd.ok = false, -990;
    int16_t head[4];
    if (!rd.take(head, sizeof head)) return -990;
    const int16_t index = head[0], name_length = head[2], count = head[3];
    if (name_length < 0 || count != first) return rd.ok = false, -990;
    ++rd.definitions;
    std::vector<char> name(static_cast<size_t>(name_length) + 1, 0);
    if (name_length > 0 && !rd.take(name.data(), static_cast<size_t>(name_length))) return -990;
    name[static_cast<size_t>(name_length)] = '\0';
    object_header* existing = nullptr;
    const bool named = is_symbol_page(page_kind);
    const bool reuse = create && named && sym_find_master(page_kind, 0, name.data(), &existing) == 0 && existing;
    const bool make = create && !reuse;
    std::vector<int32_t> members;
    for (int i = 0; i < count && rd.ok; ++i) {
        int32_t old = 0;
        const int32_t made = read_object(rd, page_kind, make, depth + 1, &old);
        if (make && made == kLeftOut && rd.ok) continue;
        if (make && !objid_is_stored(made)) rd.ok = false;
        if (make) members.push_back(made);
    }
    // A definition left with no members (only associative objects) cannot be made.
    if (make && members.empty()) rd.ok = false;
    if (!rd.ok) return -990;
    int32_t master_id = -990;
    if (reuse) {
        master_id = existing->segid;
    } else if (make) {
        app->current_point[0] = app->current_point[1] = app->current_point[2] = 0;
        const int32_t t = obj_begin(KIND_MASTER, 0, page_kind);
        if (t == -990) return rd.ok = false, -990;
        std::vector<uint8_t> data(kMasterHeadBytes + static_cast<size_t>(name_length) + 4 * members.size());
        const int16_t mh[4] = {0, head[1], name_length, static_cast<int16_t>(members.size())};
        std::memcpy(data.data(), mh, kMasterHeadBytes);
        if (name_length > 0) std::memcpy(data.data() + kMasterHeadBytes, name.data(), static_cast<size_t>(name_length));
        std::memcpy(data.data() + kMasterHeadBytes + name_length, members.data(), 4 * members.size());
        if (obj_add_data(t, data.data(), static_cast<int>(data.size())) == -990) {
            obj_end(t, 0, 0, 0);
            return rd.ok = false, -990;
        }
        master_id = obj_end(t, 1, 0, 0);
        if (!objid_is_stored(master_id)) return rd.ok = false, -990;
    }
    if (index > 0) rd.index_map[index] = master_id;
    return master_id;
}

// Reads one object record (and its definition); with `create` makes it on `page_kind`
// (0: its own). The new id, kLeftOut for an associative object inside a definition (read,
// never made), or -990 (also when not created).
int32_t read_object(reader& rd, int page_kind, bool create, int depth, int32_t* old_id) {
    object_header head;
    if (!rd.take(&head, kObjHeaderBytes)) return -990;
    *old_id = head.segid;
    const int data = head.bytecn - kObjHeaderBytes;
    if (data < 0 || rd.at + static_cast<size_t>(data) > rd.length) return rd.ok = false, -990;
    // The data is used where it lies in the block; only an instance's copy is patched.
    const uint8_t* source = rd.p + rd.at;
    std::vector<uint8_t> bytes;
    rd.at += static_cast<size_t>(data);
    if (has_definition(head.type)) {
        bytes.assign(source, source + data);
        source = bytes.data();
        if (!is_instance(head.type) && !has_aux_definition(head.type)) return rd.ok = false, -990;
        if (head.type == KIND_ASSOC) {
            // Its record is aux data of its own; inside a definition it is read past.
            const bool make = create && depth == 0;
            const int32_t aux = read_definition(rd, PAGE_AUX, make, depth);
            if (!rd.ok) return -990;
            if (!create) return -990;
            if (!make) return kLeftOut;
            // Each associative object keeps a record of its own, of the associative library:
            // two objects naming one record fail the paste.
            if (!objid_is_stored(aux)) return rd.ok = false, -990;
            const bool shared = std::find(rd.assoc_aux.begin(), rd.assoc_aux.end(), aux) != rd.assoc_aux.end();
            if (shared) return rd.ok = false, -990;
            rd.assoc_aux.push_back(aux);
            if (!assoc_record(aux) || data < kAssocBodyBytes) return rd.ok = false, -990;
            const int32_t none = 0;
            std::memcpy(bytes.data() + kAssocAuxWord, &aux, 4);
            std::memcpy(bytes.data() + kAssocRefsWord, &none, 4);
        } else {
            const int32_t master = read_definition(rd, definition_page(head.type, depth), create, depth);
            if (!rd.ok) return -990;
            if (create && (!objid_is_stored(master) || data < 52)) return rd.ok = false, -990;
            if (create) std::memcpy(bytes.data() + 48, &master, 4);
        }
    }
    if (!create) return -990;
    const int layer = head.layer;
    if (layer >= cur_krd->layer_count && layer < kMaxObjectLayer) {
        const int before = cur_krd->layer_count;
        if (!layer_tables_grow(cur_krd, layer + 1, cur_krd->layer_names.stride)) return rd.ok = false, -990;
        for (int l = before; l <= layer; ++l) take_block_layer(rd, l);
    }
    app->current_point[0] = head.pos_x;
    app->current_point[1] = head.pos_y;
    app->current_point[2] = head.pos_z;
    const int32_t t = obj_begin(head.type, layer, page_kind != 0 ? page_kind : head.page_kind);
    if (t == -990) return rd.ok = false, -990;
    object_header* copy = nullptr;
    obj_locate(t, &copy);
    obj_copy_header(copy, &head);
    copy->segid = t;
    copy->bytecn = kObjHeaderBytes;
    // A link names an object of the drawing copied from, which the block does not carry:
    // kept, deleting the pasted object would take an unrelated object of this drawing
    // with it.
    copy->attr_segid = 0;
    copy->app_flags = static_cast<int16_t>(copy->app_flags & ~APP_ATTRIBUTES);
    if (data > 0 && obj_add_data(t, source, data) == -990) {
        obj_end(t, 0, 0, 0);
        return rd.ok = false, -990;
    }
    const object_id made = obj_end(t, 1, 0, 0);
    if (!objid_is_stored(made)) return rd.ok = false, -990;
    return made;
}

bool head_of(const uint8_t* block, size_t length, clip_head* head) {
    if (length < kClipOldHeadBytes + 2) return false;
    std::memset(head, 0, sizeof *head);
    int16_t version;
    std::memcpy(&version, block, 2);
    if (version == kClipOldVersion) {
        std::memcpy(head, block, kClipOldHeadBytes);
        head->scale = 1.0;
        head->points_per_unit = cur_settings->points_per_unit;
        return true;
    }
    if (version != kClipVersion || length < kClipHeadBytes) return false;
    std::memcpy(head, block, kClipHeadBytes);
    return true;
}

// Applies the block's layer part and settings to the current drawing.
bool apply_layers(const uint8_t* block, size_t length, const clip_head& head) {
    int count = 0, slot = 0;
    if (!clip_layer_part_shape(block, length, &count, &slot)) return false;
    krd* d = cur_krd;
    if ((count > d->layer_count || slot > d->layer_names.stride) &&
        !layer_tables_grow(d, std::max<int>(count, d->layer_count), std::max<int>(slot, d->layer_names.stride)))
        return false;
    const size_t part = head.version == kClipOldVersion ? kClipOldHeadBytes : kClipHeadBytes;
    const uint8_t* records = block + part;
    for (int l = 1; l < count; ++l) take_part_layer(records, count, slot, l);
    apply_color_table(head.rgb);
    settings_record* s = cur_settings;
    const int16_t active = s->active_layer;
    if (active > 0 && active < d->layer_count && d->layers[active].color != 0) s->current_color = d->layers[active].color;
    s->unit_type = head.unit_type;
    s->unit_display = head.unit_display;
    s->scaled_units = display_form_stored(head.scaled_units);
    s->display_format = head.display_format;
    for (int f = 0; f < 5; ++f)
        if (head.fonts[f][0] != '\0') str_copy_n(s->font_names[f], head.fonts[f], 13);
    return true;
}

// Links the pasted associative objects to the pasted objects they referred to, and moves
// them by the paste's offset. False when one of them refuses.
bool relink_assoc(const std::vector<int32_t>& assoc, const std::vector<int32_t>& old_ids,
                  const std::vector<int32_t>& new_ids, const int32_t offset[3]) {
    if (assoc.empty()) return true;
    KroUpdateModifiedAssocObjects();
    const auto count = static_cast<int32_t>(old_ids.size());
    for (int32_t id : assoc) {
        // The library works on a copy of the body: its record writes may move the store.
        object_header* r = nullptr;
        if (obj_get(id, &r) != 0 || r == nullptr || r->bytecn < kObjHeaderBytes + kAssocBodyBytes) return false;
        uint8_t body[kAssocBodyBytes];
        std::memcpy(body, obj_data(r), sizeof body);
        const int32_t answer = KraClipboard(body, count, old_ids.data(), new_ids.data(), offset[0], offset[1]);
        if (obj_locate(id, &r) != 0) return false;
        std::memcpy(obj_data(r), body, sizeof body);
        if (answer != 2) return false;
    }
    KroUpdateModifiedAssocObjects();
    return true;
}

// ---- A paste that fails leaves nothing behind -------------------------------------------

// The drawing as a paste found it: the store (to take back every record made since), the
// layer tables, the settings and, when the block's layers are applied, the colours.
struct paste_before {
    store_mark mark;
    int16_t modified = 0;
    int32_t current_point[3] = {};
    int layer_count = 0;
    int name_stride = 0;
    std::vector<layer_entry> layers;
    std::vector<char> names;
    std::vector<uint8_t> settings;
    bool colours = false;
    uint8_t palette[16][3] = {};
};

void keep_drawing(paste_before* b, bool with_layers) {
    krd* d = cur_krd;
    store_mark_now(&b->mark);
    b->modified = d->modified;
    std::memcpy(b->current_point, app->current_point, sizeof b->current_point);
    b->layer_count = d->layer_count;
    b->name_stride = d->layer_names.stride;
    b->layers.assign(d->layers, d->layers + d->layer_count);
    b->names.assign(d->layer_names.bytes, d->layer_names.bytes + static_cast<size_t>(d->layer_count) * b->name_stride);
    const auto* s = reinterpret_cast<const uint8_t*>(cur_settings);
    b->settings.assign(s, s + sizeof(settings_record));
    b->colours = with_layers;
    if (with_layers) std::memcpy(b->palette, d->palette, sizeof b->palette);
}

// Removes every record made since the drawing was kept and puts the rest back. What other
// parts keep for those records goes first: the reference lists of associative objects and
// the types' bindings of aux data.
void take_back(const paste_before& b) {
    std::vector<object_id> made;
    for (int p = 0; p < kMaxPages; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        if (page_get(p, &first, &end) == nullptr || first == nullptr) continue;
        for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
            const auto* h = reinterpret_cast<const object_header*>(q);
            if (h->bytecn < kObjHeaderBytes) break;
            if (objid_seq(h->segid) >= b.mark.first_seq) made.push_back(h->segid);
            q += h->bytecn;
        }
    }
    for (object_id id : made) {
        object_header* h = nullptr;
        if (obj_locate(id, &h) != 0) continue;
        if (h->type == KIND_ASSOC && h->bytecn >= kObjHeaderBytes + kAssocBodyBytes) KraClear(obj_data(h));
        else if (h->type == KIND_AUX_DATA) aux_notify_object(h, AUX_EVENT_DELETED);
    }
    obj_remove_made_since(b.mark);

    krd* d = cur_krd;
    if ((d->layer_count != b.layer_count || d->layer_names.stride != b.name_stride) &&
        !layer_tables_grow(d, b.layer_count, b.name_stride))
        return;
    std::copy(b.layers.begin(), b.layers.end(), d->layers);
    std::copy(b.names.begin(), b.names.end(), d->layer_names.bytes);
    std::memcpy(cur_settings, b.settings.data(), sizeof(settings_record));
    if (b.colours) apply_color_table(b.palette);
    std::memcpy(app->current_point, b.current_point, sizeof b.current_point);
    d->modified = b.modified;
}

// Sets the drawing's undo and redo logs aside while a paste is built: nothing it does is
// logged, and nothing empties the redo log.
struct logs_aside {
    krd* drawing = cur_krd;
    undo_log* undo = drawing->undo;
    undo_log* redo = drawing->redo;
    logs_aside() { drawing->undo = drawing->redo = nullptr; }
    ~logs_aside() {
        drawing->undo = undo;
        drawing->redo = redo;
    }
    logs_aside(const logs_aside&) = delete;
    logs_aside& operator=(const logs_aside&) = delete;
};

}  // namespace

bool clip_layer_part_shape(const uint8_t* block, size_t length, int* count, int* slot) {
    clip_head head;
    if (!head_of(block, length, &head)) return false;
    const size_t part_at = head.version == kClipOldVersion ? kClipOldHeadBytes : kClipHeadBytes;
    if (head.data_offset < static_cast<int32_t>(part_at) || static_cast<size_t>(head.data_offset) > length) return false;
    const size_t part = static_cast<size_t>(head.data_offset) - part_at;
    if (part == 0) {
        *count = 1;
        *slot = cur_krd->layer_names.stride;
        return true;
    }
    if (part < kLayerRecordBytes + 1) return false;
    // The first record's slot word gives the name slot; the part's size the count.
    const int16_t s = read_i16(block + part_at + 2);
    if (s < 1 || s > 256) return false;
    const size_t each = kLayerRecordBytes + static_cast<size_t>(s);
    if (part % each != 0 || part / each + 1 > 1000) return false;
    *count = static_cast<int>(part / each) + 1;
    *slot = s;
    return true;
}

std::vector<int32_t>& clip_left_out_ids() {
    static std::vector<int32_t> ids;
    return ids;
}

bool clip_native_bytes(osl* list, const std::vector<int32_t>* ids, std::vector<uint8_t>* out, int32_t extents[6]) {
    out->clear();
    // The objects are written straight after room for the head; the layer part is put
    // in between at the end.
    std::vector<uint8_t>& objects = *out;
    // Room for about 96 bytes an object, so that a large selection is not copied over
    // and over as the block grows.
    size_t objects_guess = ids != nullptr ? ids->size() : 0;
    if (ids == nullptr) {
        osl* l = list != nullptr ? list : cur_krd->selection;
        osl_scan_reset(l);
        int32_t id = 0;
        int16_t vcount = 0;
        while (osl_scan_next(l, &id, &vcount) == 0) ++objects_guess;
    }
    objects.reserve(static_cast<size_t>(kClipHeadBytes) + std::max<size_t>(objects_guess * 96, 1 << 16));
    objects.resize(kClipHeadBytes);
    writer w{&objects, {}, 0};
    int32_t ext[6] = {kWorldLimit, kWorldLimit, kWorldLimit, -kWorldLimit, -kWorldLimit, -kWorldLimit};
    int32_t count = 0;
    const bool mode3d = app->mode_3d != 0;
    std::vector<int32_t>& left_out = clip_left_out_ids();
    left_out.clear();
    auto take = [&](int32_t id) {
        object_header* r = nullptr;
        if (obj_get(id, &r) != 0 || r == nullptr) return;
        const size_t before = w.out->size();
        if (write_record(w, r, 0) && w.out->size() != before) {
            widen(ext, r);
            ++count;
            return;
        }
        left_out.push_back(id);
    };
    if (ids != nullptr) {
        for (int32_t id : *ids) take(id);
    } else {
        osl* l = list != nullptr ? list : cur_krd->selection;
        osl_scan_reset(l);
        int32_t id = 0;
        int16_t vcount = 0;
        while (osl_scan_next(l, &id, &vcount) == 0) take(id);
    }
    if (count == 0) {
        out->clear();
        return false;
    }
    if (!mode3d) ext[2] = ext[5] = 0;
    if (ext[3] == ext[0]) ++ext[3];
    if (ext[4] == ext[1]) ++ext[4];
    if (mode3d && ext[5] == ext[2]) ++ext[5];
    clip_head head{};
    head.version = kClipVersion;
    head.mode = mode3d ? 1 : 0;
    std::memcpy(head.extents, ext, sizeof ext);
    head.origin[0] = ext[0];
    head.origin[1] = ext[1];
    head.origin[2] = ext[2];
    head.count = count;
    const settings_record* s = cur_settings;
    head.scale = s->drawing_scale;
    head.paper_unit = s->paper_units;
    head.points_per_unit = s->points_per_unit;
    head.display_denominator = s->display_denominator;
    head.display_precision = s->display_precision;
    std::vector<uint8_t> layers;
    write_layers(&head, &layers);
    head.data_offset = static_cast<int32_t>(kClipHeadBytes + layers.size());
    std::memcpy(out->data(), &head, kClipHeadBytes);
    out->insert(out->begin() + kClipHeadBytes, layers.begin(), layers.end());
    std::memcpy(extents, ext, sizeof ext);
    return true;
}

HGLOBAL clip_write_native(osl* list, int32_t extents[6]) {
    std::vector<uint8_t> bytes;
    if (!clip_native_bytes(list, nullptr, &bytes, extents)) return HGLOBAL();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!mem) return HGLOBAL();
    void* p = GlobalLock(mem);
    if (p == nullptr) {
        GlobalFree(mem);
        return HGLOBAL();
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(mem);
    return mem;
}

int16_t clip_native_mode(const uint8_t* block, size_t length) {
    clip_head head;
    if (!head_of(block, length, &head) || head.version != kClipVersion) return -1;
    return head.mode;
}

int32_t clip_native_size(const uint8_t* block, size_t length, double size[3]) {
    clip_head head;
    if (!head_of(block, length, &head)) return -99;
    if (head.mode != (app->mode_3d ? 1 : 0)) return -99;
    const settings_record* s = cur_settings;
    double w = static_cast<double>(head.extents[3]) - head.extents[0];
    double h = static_cast<double>(head.extents[4]) - head.extents[1];
    double z = head.mode ? static_cast<double>(head.extents[5]) - head.extents[2] : 0.0;
    // Points per unit and the unit itself: a length in the source's units becomes the
    // same length in this drawing's.
    const double ratio = ref_unit_ratio(head.points_per_unit, head.unit_type);
    w *= ratio;
    h *= ratio;
    z *= ratio;
    if (cur_krd->paper_space && head.scale > 0 && s->drawing_scale > 0 && head.scale != s->drawing_scale) {
        const double f = head.scale / s->drawing_scale;
        w /= f;
        h /= f;
        z /= f;
    }
    if (!(w > 0 && h > 0 && w <= kWorldLimit && h <= kWorldLimit) || (head.mode && !(z > 0 && z <= kWorldLimit)))
        return -99;
    size[0] = w;
    size[1] = h;
    size[2] = z;
    return 0;
}

int32_t clip_paste_native(const uint8_t* block, size_t length, const int32_t origin[3], const double size[3],
                          const double scales[3], int16_t with_layers, std::vector<int32_t>* made) {
    clip_head head;
    if (!head_of(block, length, &head)) return 0;
    if (head.data_offset < kClipOldHeadBytes || static_cast<size_t>(head.data_offset) > length) return 0;
    if (head.mode != (app->mode_3d ? 1 : 0)) return 0;
    const bool mode3d = head.mode == 1;
    int32_t offset[3] = {0, 0, 0};
    if (!with_layers)
        for (int a = 0; a < (mode3d ? 3 : 2); ++a) offset[a] = origin[a] - head.origin[a];
    double factor[3] = {1.0, 1.0, 1.0};
    for (int a = 0; a < (mode3d ? 3 : 2); ++a) {
        const double extent = static_cast<double>(head.extents[3 + a]) - head.extents[a];
        if (size[a] != 0 && extent != 0) factor[a] = size[a] * scales[a] / extent;
    }
    const bool scaling = !mode3d && (factor[0] != 1.0 || factor[1] != 1.0);
    paste_before before;
    keep_drawing(&before, with_layers != 0);
    reader rd{block, length, static_cast<size_t>(head.data_offset), head.mode, {}, 0, {}, true};
    if (clip_layer_part_shape(block, length, &rd.layer_count, &rd.layer_slot) && rd.layer_count > 1)
        rd.layer_records = block + (head.version == kClipOldVersion ? kClipOldHeadBytes : kClipHeadBytes);
    else
        rd.layer_count = 1;
    bool all = true;
    std::vector<int32_t> local;
    std::vector<int32_t> old_ids, new_ids;  // every pasted top-level object
    std::vector<int32_t> assoc;             // the associative ones among them
    {
        // The paste is built with the logs set aside and logged once it stands whole: a
        // failed one leaves both logs as they were.
        const logs_aside aside;
        if (with_layers && !apply_layers(block, length, head)) all = false;
        for (int32_t i = 0; all && i < head.count && rd.ok; ++i) {
            int32_t old = 0;
            int32_t id = read_object(rd, 0, true, 0, &old);
            if (!objid_is_stored(id)) {
                all = false;
                break;
            }
            local.push_back(id);
            object_header* r = nullptr;
            bool associative = false;
            if (obj_get(id, &r) == 0 && r != nullptr) {
                associative = r->type == KIND_ASSOC;
                const int moved = mode3d ? obj_record_move_3d(r, offset[0], offset[1], offset[2])
                                         : obj_record_move_2d(r, offset[0], offset[1]);
                if (moved != 0) all = false;
                obj_mark_modified(r);
            }
            if (scaling) {
                // An associative object cannot be scaled: it is deleted (with what the
                // associative library keeps for it) and the lists learn that it went; the
                // rest of the paste stands.
                const int32_t scaled =
                    associative ? -990 : obj_scale_about_2d(id, origin[0], origin[1], factor[0], factor[1]);
                if (!objid_is_stored(scaled)) {
                    KroEditDelete(id);
                    local.pop_back();
                    if (associative) continue;
                    all = false;
                    break;
                }
                id = scaled;
            }
            local.back() = id;
            if (associative) assoc.push_back(id);
            old_ids.push_back(old);
            new_ids.push_back(id);
            if ((i & 1023) == 1023 && KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) {
                all = false;
                break;
            }
        }
        if (!rd.ok) all = false;
        if (all && !relink_assoc(assoc, old_ids, new_ids, offset)) all = false;
        if (!all) {
            // Nothing is left half-pasted: every record the paste made goes again
            // (definitions, aux data and associative records included), the layer tables
            // and settings are put back and the id counter is where it was.
            take_back(before);
            local.clear();
        }
    }
    if (!local.empty()) {
        undo_begin_group();
        for (int32_t id : local) undo_log_create(id);
        undo_end_group();
    }
    if (made != nullptr) *made = local;
    return all ? 1 : 0;
}
