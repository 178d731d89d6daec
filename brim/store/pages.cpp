// Object pages, open-object slots and the build-and-commit protocol.
#include <algorithm>
#include <cstring>

#include "core/drawing_records.h"
#include "core/drawing_context.h"
#include "core/drawing_parts.h"
#include "core/message_boxes.h"
#include "core/memory.h"
#include "lumerk.h"
#include "store/lock_file.h"
#include "store/reference.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "geometry/xform_stack.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/assoc_records.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "store/store_internal.h"

namespace {

constexpr int kBuildGrowStep = 2048;
constexpr int kLargePageRequest = 12288;  // reserves a page of 28,672 bytes

int max_record_bytes() { return app->small_records ? 2048 : kPageMaxBytes; }

// The slot holding exactly this temporary id, or null.
open_slot* slot_holding(int32_t temp_id) {
    if (cur_krd == nullptr || cur_krd->slots == nullptr || temp_id == 0) return nullptr;
    for (int i = 0; i < kOpenSlots; ++i)
        if (cur_krd->slots[i].temp_id == temp_id) return &cur_krd->slots[i];
    return nullptr;
}

// Clears the in-use flag of the slot's build buffer and every field of the slot. The
// buffer remembers how far it was written, so that taking it again clears only that.
void slot_release(open_slot* slot) {
    for (build_buffer& b : cur_krd->build)
        if (b.data != nullptr && b.data == slot->record) {
            b.in_use = 0;
            const int written = static_cast<int>(slot->write_pos - slot->record);
            const int length = reinterpret_cast<object_header*>(slot->record)->bytecn;
            const int high = written > length ? written : length;
            if (high > b.dirty) b.dirty = high > b.capacity ? b.capacity : high;
        }
    std::memset(slot, 0, sizeof *slot);
}

void free_build_buffers(krd* drawing) {
    for (build_buffer& b : drawing->build) {
        mem_free(b.data);
        b = build_buffer{};
    }
}

object_header* slot_header(open_slot* slot) { return reinterpret_cast<object_header*>(slot->record); }

// Pads a record to a multiple of 8 bytes: zeros appended, or inserted in front of a
// trailing database key so that the key stays last.
void obj_pad_record(open_slot* slot) {
    object_header* h = slot_header(slot);
    const int length = h->bytecn;
    const int pad = (8 - length % 8) % 8;
    if (pad == 0) return;
    uint8_t* rec = slot->record;
    if (h->app_flags & APP_DB_KEY) {
        int key = cur_settings ? cur_settings->db_key_length : 0;
        if (key < 0) key = 0;
        if (key > length - kObjHeaderBytes) key = length - kObjHeaderBytes;
        std::memmove(rec + length - key + pad, rec + length - key, key);
        std::memset(rec + length - key, 0, pad);
    } else {
        std::memset(rec + length, 0, pad);
    }
    h->bytecn = static_cast<int16_t>(length + pad);
    slot->write_pos = rec + length + pad;
}

}  // namespace

// ---- Store lifetime ---------------------------------------------------------------

int store_new() {
    xf2_stack_init();
    xf3_stack_init();
    if (page_table_init() != 0) return -99;
    obj_slots_reset();
    return 0;
}

notice<krd*> store_pages_made{};
question<int, const object_header*, int> store_show_object{};
question<int16_t, const char*, int32_t, int32_t> store_key_relation_moved{};
question<bool, const object_header*, double> store_instance_turned_by_type{};
question<bool, int32_t, double> store_aux_data_turned{};
notice<krd*> store_pages_released{};

int page_table_init() {
    krd* d = cur_krd;
    cur_settings->id_counter = 1;
    cur_settings->highest_page = 0;
    lookup_cache_drop();
    if (d->pages == nullptr) {
        d->pages = static_cast<page_entry*>(mem_alloc(kPageTableEntries * sizeof(page_entry)));
        if (d->pages == nullptr) {
            error_box(get_string(8847));
            return -99;
        }
    }
    for (int i = 0; i < kPageTableEntries; ++i) {
        // A store made again over an old one must not keep the old buffers alive.
        mem_free(d->pages[i].buffer);
        d->pages[i] = page_entry{-1, 0, 0, 0, 0, nullptr};
    }
    // The file the old pages were read from lets them go.
    store_pages_made.send(d);
    d->drawing_full = 0;
    page_index_rebuild(d);
    if (d->slots == nullptr) {
        d->slots = static_cast<open_slot*>(mem_alloc(kOpenSlots * sizeof(open_slot)));
        if (d->slots == nullptr) {
            error_box(get_string(8847));
            return -99;
        }
    }
    return 0;
}

void obj_slots_reset() {
    if (cur_krd == nullptr || cur_krd->slots == nullptr) return;
    std::memset(cur_krd->slots, 0, kOpenSlots * sizeof(open_slot));
    for (build_buffer& b : cur_krd->build) {
        if (b.in_use) b.dirty = b.capacity;  // how far it was written is not known
        b.in_use = 0;
    }
}

void drawing_store_release(int keep_files) {
    krd* d = cur_krd;
    if (d == nullptr) return;
    if (!keep_files) {
        drawing_lock_release(&d->lock_handle, d->lock_path);
        ref_release_images();
        ref_stream_delete();
    }
    assoc_clear_all();
    appdata_free();
    attributes_all_dropped.send();
    aux_broadcast(4);
    mem_free(d->slots);
    d->slots = nullptr;
    free_build_buffers(d);
    lookup_cache_drop();
}

void store_free_pages(krd* drawing) {
    if (drawing->pages != nullptr) {
        for (int i = 0; i < kPageTableEntries; ++i) mem_free(drawing->pages[i].buffer);
        mem_free(drawing->pages);
        drawing->pages = nullptr;
    }
    store_pages_released.send(drawing);
    page_index_free(drawing);
    lookup_cache_drop();
}

void page_table_free() {
    if (cur_krd == nullptr) return;
    drawing_store_release(0);
    store_free_pages(cur_krd);
}

namespace {

// Whether some page may hold an associative record (or a record whose kind is not read
// plainly): a page's known extents say which kinds it holds; the headers of a page without
// them are read as the walk reads them. A drawing of other objects only (nearly every
// drawing let go at exit) is then not walked at all.
bool pages_may_hold_assoc(krd* d) {
    const std::vector<page_extents_entry>* table = page_extents_table(d, false);
    const bool known = table != nullptr && static_cast<int>(table->size()) >= kMaxPages;
    for (int page = 0; page < kMaxPages; ++page) {
        const page_entry* pe = &d->pages[page];
        if (pe->buffer == nullptr || pe->used == 0) continue;
        if (known && (*table)[page].valid) {
            const page_extents_entry& e = (*table)[page];
            if (e.any_kind || ((e.kinds[KIND_ASSOC >> 6] >> (KIND_ASSOC & 63)) & 1) != 0) return true;
            continue;
        }
        for (int at = 0; at + kObjHeaderBytes <= pe->used;) {
            const auto* h = reinterpret_cast<const object_header*>(pe->buffer + at);
            if (h->segid == 0 || h->bytecn <= 0) break;
            if (h->type == KIND_ASSOC || objid_is_temp(h->segid)) return true;
            at += h->bytecn;
        }
    }
    return false;
}

}  // namespace

void assoc_clear_all() {
    if (cur_krd == nullptr || cur_krd->pages == nullptr || assoc_library.clear == nullptr) return;
    if (!pages_may_hold_assoc(cur_krd)) return;
    walk_filter_selectable(1);
    app->walk_restart = 1;
    object_header* rec = nullptr;
    while (obj_walk_next(&rec, 0) == 0)
        if (rec->type == KIND_ASSOC) assoc_library.clear(obj_data(rec));
}

void page_table_changed() {
    if (cur_krd != nullptr) page_index_rebuild(cur_krd);
    lookup_cache_drop();
}

// ---- Building -------------------------------------------------------------------------

int32_t obj_begin(int kind, int layer, int page_kind) {
    krd* d = cur_krd;
    if (d == nullptr || d->slots == nullptr || cur_settings == nullptr) return kStoreOff;
    const int32_t t = -(page_kind + layer);
    // Only a temporary id names a slot; 0 would read as a free slot.
    if (!objid_is_temp(t)) return kStoreOff;

    open_slot* slot = nullptr;
    for (int i = 0; i < kOpenSlots && slot == nullptr; ++i)
        if (d->slots[i].temp_id == t || d->slots[i].temp_id == 0) slot = &d->slots[i];
    if (slot == nullptr) return kStoreOff;
    // Beginning again for the same layer and page kind abandons the object still in the
    // slot; its build buffer goes back, or it would stay in use for good.
    if (slot->temp_id == t) slot_release(slot);

    build_buffer* buf = nullptr;
    for (build_buffer& b : d->build)
        if (!b.in_use) {
            buf = &b;
            break;
        }
    if (buf == nullptr) return kStoreOff;
    if (buf->data == nullptr) {
        buf->data = static_cast<uint8_t*>(mem_alloc(kPageMaxBytes));
        if (buf->data == nullptr) return kStoreOff;
        buf->capacity = kPageMaxBytes;
    } else {
        // Zero-filled again; beyond what was written it still is.
        std::memset(buf->data, 0, buf->dirty);
    }
    buf->dirty = 0;
    buf->in_use = 1;

    slot->temp_id = t;
    slot->capacity = buf->capacity;
    slot->record = buf->data;
    slot->write_pos = buf->data + kObjHeaderBytes;

    object_header* h = slot_header(slot);
    std::memset(h, 0, sizeof *h);
    h->segid = t;
    h->type = static_cast<int16_t>(kind);
    h->flags = static_cast<int16_t>(OBJ_EXTENTS_DUE | OBJ_NEW | (cur_settings->symbol_browser ? OBJ_BROWSER : 0));
    h->x1 = d->max_x;
    h->y1 = d->max_y;
    h->x2 = d->min_x;
    h->y2 = d->min_y;
    h->z1 = d->max_x;
    h->z2 = d->min_x;
    h->pos_x = app->current_point[0];
    h->pos_y = app->current_point[1];
    h->pos_z = app->current_point[2];
    const bool instance = kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D;
    h->color = instance ? 0 : cur_settings->current_color;
    h->style = cur_settings->current_style;
    h->weight = cur_settings->current_weight;
    h->bytecn = kObjHeaderBytes;
    h->page_kind = static_cast<int16_t>(page_kind);
    h->layer = static_cast<int16_t>(layer % 1000);
    return t;
}

int obj_begin_checked(int kind, int layer, int page_kind, int32_t* id) {
    *id = obj_begin(kind, layer, page_kind);
    return *id == kStoreOff ? -99 : 0;
}

int obj_add_data(int32_t temp_id, const void* bytes, int count) {
    if (count <= 0) return kStoreOff;
    open_slot* slot = slot_holding(temp_id);
    if (slot == nullptr) return kStoreOff;
    object_header* h = slot_header(slot);
    const int length = static_cast<int>(slot->write_pos - slot->record);  // honours a trim
    h->bytecn = static_cast<int16_t>(length);
    if (length + count > max_record_bytes()) return kStoreOff;
    if (length + count > slot->capacity) {
        const int want = (length + count + kBuildGrowStep - 1) / kBuildGrowStep * kBuildGrowStep;
        build_buffer* buf = nullptr;
        for (build_buffer& b : cur_krd->build)
            if (b.data == slot->record) buf = &b;
        if (buf == nullptr) return kStoreOff;
        auto* grown = static_cast<uint8_t*>(mem_realloc(buf->data, static_cast<uint32_t>(want)));
        if (grown == nullptr) return kStoreOff;
        buf->data = grown;
        buf->capacity = want;  // the new part comes zero-filled
        slot->capacity = want;
        slot->record = grown;
        slot->write_pos = grown + length;
        h = slot_header(slot);
    }
    std::memcpy(slot->write_pos, bytes, count);
    slot->write_pos += count;
    h->bytecn = static_cast<int16_t>(length + count);
    return count;
}

int obj_append_data(int32_t temp_id, const void* bytes, int count) {
    if (obj_add_data(temp_id, bytes, count) == kStoreOff) return -99;
    obj_set_flag(temp_id, OBJ_EXTENTS_DUE, 1);
    return 0;
}

int obj_slot_trim(int32_t temp_id, int delta, int mode) {
    if (mode != 1) return kStoreOff;
    open_slot* slot = slot_holding(temp_id);
    if (slot == nullptr) return kStoreOff;
    uint8_t* pos = slot->write_pos + delta;
    if (pos < slot->record + kObjHeaderBytes || pos > slot->record + slot_header(slot)->bytecn) return kStoreOff;
    slot->write_pos = pos;
    return 0;
}

int obj_slot_find(int32_t id, int op, open_slot** slot) {
    *slot = nullptr;
    if (cur_krd == nullptr || cur_krd->slots == nullptr) return kStoreOff;
    if (open_slot* s = slot_holding(id)) {
        *slot = s;
        return 0;
    }
    if (op == 3)
        for (int i = 0; i < kOpenSlots; ++i)
            if (cur_krd->slots[i].temp_id == 0) {
                *slot = &cur_krd->slots[i];
                return -1;
            }
    return kStoreOff;
}

int obj_slot_first_open(object_header** record) {
    *record = nullptr;
    if (cur_krd == nullptr || cur_krd->slots == nullptr) return kStoreOff;
    for (int i = 0; i < kOpenSlots; ++i)
        if (cur_krd->slots[i].capacity != 0) {
            *record = slot_header(&cur_krd->slots[i]);
            return 0;
        }
    return kStoreOff;
}

int obj_max_record_bytes() { return max_record_bytes(); }
int group_max_members() { return app->small_records ? 255 : kMaxGroupMembers; }

// ---- Committing -------------------------------------------------------------------------

object_id obj_end(int32_t temp_id, int commit, int reuse, object_id old_id) {
    open_slot* slot = slot_holding(temp_id);
    if (slot == nullptr) return kStoreOff;
    if (!commit) {
        slot_release(slot);
        return 0;
    }
    object_header* h = slot_header(slot);
    int page_kind = -temp_id / 1000 * 1000;
    const int layer = -temp_id % 1000;
    if (kind_is_3d(h->type) && layer < 256 && page_kind < PAGE_LAYER_3D) {
        page_kind = PAGE_LAYER_3D;
        h->page_kind = PAGE_LAYER_3D;
    }
    obj_pad_record(slot);

    // Without a sequence number to keep there is nothing to reuse.
    const int seq = reuse ? objid_seq(old_id) : 0;
    const bool reusing = seq > 0;
    uint8_t* dest = nullptr;
    const int length = h->bytecn;
    const int page = obj_commit(length, page_kind, layer, slot->record, &dest, seq);
    if (page < 0) {
        slot_release(slot);
        return 0;
    }
    object_id id = 0;
    if (reusing) id = objid_make(seq, page);
    if (!reusing || id == old_id) id = objid_make(cur_settings->id_counter++, page);
    if (cur_settings->id_counter > kIdSeqLimit) {
        // Refused: the record leaves the page again (it is the page's last one).
        page_entry* pe = &cur_krd->pages[page];
        pe->used = static_cast<int16_t>(pe->used - length);
        pe->count--;
        std::memset(dest, 0, length);
        page_index_update(cur_krd, page);
        slot_release(slot);
        error_box(get_string(1334));
        return kStoreOff;
    }
    reinterpret_cast<object_header*>(dest)->segid = id;
    page_lookup_added(cur_krd, page, id, static_cast<int>(dest - cur_krd->pages[page].buffer));
    slot_release(slot);
    return id;
}

int obj_commit(int length, int page_kind, int layer, const uint8_t* record, uint8_t** destination, int seq) {
    int page = -1;
    if (!page_choose(length, page_kind, layer, destination, &page, seq)) return -1;
    std::memcpy(*destination, record, length);
    if (page > cur_settings->highest_page) cur_settings->highest_page = page;
    return page;
}

int page_choose(int length, int page_kind, int layer, uint8_t** destination, int* page, int seq) {
    krd* d = cur_krd;
    if (layer < 0 || d == nullptr || d->pages == nullptr) return 0;
    const page_pick pick = page_index_pick(d, length, page_kind, layer, seq);
    int chosen = pick.best;
    if (chosen < 0) {
        if (pick.emptied >= 0) {
            if (!page_reserve(pick.emptied, d->pages[pick.emptied].used + length)) return 0;
            chosen = pick.emptied;
        } else if (pick.all_scanned) {
            d->drawing_full = 1;
            return 0;
        } else {
            // A page is never grown in place (callers hold pointers into their pages), so a
            // page sized for its first record fills after a few dozen records: all entries
            // would be in use at about 17 MB of records. The first page of a class is sized
            // for its record; once that class has filled a page, its next pages are made
            // large (28,672 bytes: the largest size below the whole page, whose room, once
            // the page is empty again, still counts as a best fit).
            const int size = pick.class_has_pages && !app->small_records ? std::max(length, kLargePageRequest) : length;
            if (!page_reserve(pick.first_unused, size)) return 0;
            chosen = pick.first_unused;
        }
    }
    page_entry* pe = &d->pages[chosen];
    if (pe->used == 0) {
        pe->layer = static_cast<int16_t>(layer);
        pe->kind = static_cast<int16_t>(page_kind);
        pe->count = 0;
    }
    *destination = pe->buffer + pe->used;
    pe->used = static_cast<int16_t>(pe->used + length);
    pe->count++;
    *page = chosen;
    page_index_update(d, chosen);
    return 1;
}

int page_reserve(int page, int size) {
    krd* d = cur_krd;
    if (d == nullptr || d->pages == nullptr || page < 0 || page >= kMaxPages) return 0;
    const int limit = app->small_records ? 2048 : kPageMaxBytes;
    int capacity = 2048 * (size / 1024 + 2);
    if (capacity > limit) capacity = limit;
    if (capacity < size) return 0;
    page_entry* pe = &d->pages[page];
    if (pe->buffer == nullptr) {
        pe->buffer = static_cast<uint8_t*>(mem_alloc(static_cast<uint32_t>(capacity)));
        if (pe->buffer == nullptr) return 0;
        pe->used = 0;
        pe->capacity = static_cast<int16_t>(capacity);
    } else if (pe->capacity < capacity) {
        auto* grown = static_cast<uint8_t*>(mem_realloc(pe->buffer, static_cast<uint32_t>(capacity)));
        if (grown == nullptr) return 0;
        pe->buffer = grown;
        pe->capacity = static_cast<int16_t>(capacity);
        lookup_cache_drop();
    }
    page_index_update(d, page);
    return 1;
}

page_entry* page_get(int index, uint8_t** first, uint8_t** end) {
    if (first) *first = nullptr;
    if (end) *end = nullptr;
    if (cur_krd == nullptr || cur_krd->pages == nullptr || index < 0 || index >= kMaxPages) return nullptr;
    page_entry* pe = &cur_krd->pages[index];
    if (pe->layer == -1 || pe->buffer == nullptr) return nullptr;
    // The page's records may be written through the pointers handed out.
    page_extents_drop(cur_krd, index);
    if (first) *first = pe->buffer;
    if (end) *end = pe->buffer + pe->used;
    return pe;
}

void page_cut_record(page_entry* page, uint8_t* record) {
    const int length = reinterpret_cast<object_header*>(record)->bytecn;
    if (cur_krd != nullptr && cur_krd->pages != nullptr) {
        const int index = static_cast<int>(page - cur_krd->pages);
        page_lookup_cut(cur_krd, index, static_cast<int>(record - page->buffer), length);
        page_extents_drop(cur_krd, index);
    }
    uint8_t* end = page->buffer + page->used;
    std::memmove(record, record + length, end - (record + length));
    std::memset(end - length, 0, length);
    page->used = static_cast<int16_t>(page->used - length);
    if (page->count > 0) page->count--;
    lookup_cache_drop();
}

int page_of_record(const uint8_t* record) {
    if (cur_krd == nullptr || cur_krd->pages == nullptr) return -1;
    for (int p = 0; p < kMaxPages; ++p) {
        const page_entry* pe = &cur_krd->pages[p];
        if (pe->buffer != nullptr && record >= pe->buffer && record < pe->buffer + pe->capacity) return p;
    }
    return -1;
}

int obj_end_and_draw(int32_t temp_id, object_id* new_id, int finish, object_id reuse_id) {
    if (finish) {
        obj_lineset_extents(temp_id);
        obj_attach_pending_key(temp_id);
        if (obj_set_flag(temp_id, OBJ_EXTENTS_DUE, 0) == kStoreOff) return -99;
    }
    const object_id id = obj_end(temp_id, finish, reuse_id != 0, reuse_id);
    *new_id = id;
    if (id == kStoreOff) return -99;
    // A finished object that found no page is lost: that is a failure, not a success.
    if (finish && id == 0) return -99;
    if (finish) {
        object_header* rec = nullptr;
        if (obj_lookup(id, &rec) == 0 && rec->layer < 256) {
            if (rec->type > 99)
                obj_extents_3d(rec);
            else
                obj_recalc_extents(id);
        }
    }
    return 0;
}

namespace {
int pages_make(krd*, int) { return store_new() == -99 ? 0 : 1; }
// The pages go last: the other parts may still read objects while they are released.
const drawing_part pages_part{20, pages_make, 90, store_free_pages};
const drawing_part_registration pages_registration{&pages_part};
// A discarded drawing keeps no pages.
const notice_fill<> discarded_fill{drawing_contents_discarded, page_table_free, 30};
}  // namespace

int obj_attach_pending_key(int32_t temp_id) {
    krd* d = cur_krd;
    if (d == nullptr || d->pending_key[0] == '\0') return 0;
    open_slot* slot = nullptr;
    if (obj_slot_find(temp_id, 4, &slot) != 0 || slot == nullptr || slot->record == nullptr) return -99;
    if (reinterpret_cast<object_header*>(slot->record)->type != KIND_LINESET) return 0;
    const int length = cur_settings->db_key_length;
    if (length > 0) {
        char key[sizeof d->pending_key] = {};
        str_copy_n(key, d->pending_key, sizeof key);
        if (length > static_cast<int>(sizeof key) || obj_add_data(temp_id, key, length) == kStoreOff) return -99;
        // The append may have moved the record to a larger buffer.
        if (obj_slot_find(temp_id, 4, &slot) != 0 || slot == nullptr) return -99;
        auto* r = reinterpret_cast<object_header*>(slot->record);
        r->app_flags = static_cast<int16_t>(r->app_flags | APP_DB_KEY);
    }
    d->pending_key[0] = '\0';
    return 0;
}
