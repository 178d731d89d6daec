// Object access: lookups, flags, the change notice, removal, pack and duplicate.
#include <cstring>
#include <vector>

#include "store/object_header.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "store/osl.h"
#include "store/purge.h"
#include "win32.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "store/store_internal.h"
#include "store/symbol_masters.h"

namespace {

// The last record found through a page scan.
struct lookup_cache {
    const krd* drawing;
    object_id id;
    object_header* record;
};
lookup_cache cache{};
// The lookup map and extents of the drawing last searched; taken again when the current
// drawing or its index is another, or the cache is dropped.
page_lookup_view lookup_view;

open_slot* slot_of_temp(object_id id) {
    if (cur_krd == nullptr || cur_krd->slots == nullptr) return nullptr;
    for (int i = 0; i < kOpenSlots; ++i)
        if (cur_krd->slots[i].temp_id == id) return &cur_krd->slots[i];
    return nullptr;
}

// The record with this id in one page, scanning from its first record.
object_header* page_find(const page_entry* pe, object_id id) {
    const uint8_t* p = pe->buffer;
    const uint8_t* end = pe->buffer + pe->used;
    while (p + kObjHeaderBytes <= end) {
        auto* h = reinterpret_cast<object_header*>(const_cast<uint8_t*>(p));
        if (h->bytecn <= 0) break;
        if (h->segid == id) return h;
        p += h->bytecn;
    }
    return nullptr;
}

// Releases the data attached to an object before it is deleted or removed: the symbol
// attribute block, or the linked object (not for group instances). The link is cleared
// before the linked object goes, so that objects linked to each other cannot recurse.
// A deleted instance keeps its attribute values, as it keeps its record, so that an undo
// brings it back whole; they go when its record goes (a removal or a pack).
void release_attached(object_id id, bool deleting) {
    object_header* h = nullptr;
    if (obj_locate(id, &h) != 0) return;
    if (h->app_flags & APP_ATTRIBUTES) {
        if (deleting) return;
        attributes_instance_removed.send(id);
        if (obj_locate(id, &h) == 0) {
            h->app_flags = static_cast<int16_t>(h->app_flags & ~APP_ATTRIBUTES);
            h->attr_segid = 0;
        }
    } else if (h->type != KIND_GROUP && h->attr_segid != 0) {
        const object_id linked = h->attr_segid;
        h->attr_segid = 0;
        obj_remove(linked);
    }
}

}  // namespace

void lookup_cache_drop() {
    cache = lookup_cache{};
    lookup_view = page_lookup_view{};
}

// ---- Lookup ---------------------------------------------------------------------------

namespace {

[[gnu::noinline]] int locate_temp(object_id id, object_header** record) {
    open_slot* s = slot_of_temp(id);
    if (s == nullptr || s->capacity == 0) return kStoreOff;
    *record = reinterpret_cast<object_header*>(s->record);
    return 0;
}

// Not in the map: a copy that kept its sequence number is in the side table; else scan
// (a record that took its id in place), and remember where it was found.
[[gnu::noinline]] int locate_by_scan(krd* d, int page, const page_entry* pe, object_id id, object_header** record) {
    const int32_t w = page_lookup_shared(lookup_view.index, id);
    if (w >= 0 && w / 4096 == page) {
        const int offset = (w % 4096) * 8;
        auto* h = reinterpret_cast<object_header*>(pe->buffer + offset);
        if (offset + kObjHeaderBytes <= pe->used && h->segid == id) {
            cache = lookup_cache{d, id, h};
            *record = h;
            return 0;
        }
    }
    object_header* h = page_find(pe, id);
    if (h == nullptr) return kStoreOff;
    page_lookup_added(d, page, id, static_cast<int>(reinterpret_cast<uint8_t*>(h) - pe->buffer));
    cache = lookup_cache{d, id, h};
    *record = h;
    return 0;
}

}  // namespace

// A million random lookups are bound by the memory they touch (the map's entry, the
// page's extents, the record): the map and the extents are read in place and the rare
// cases are kept out of line, so that the common one is short and lookups overlap.
int obj_locate(object_id id, object_header** record) {
    *record = nullptr;
    krd* const d = cur_krd;
    if (id == 0 || d == nullptr) return kStoreOff;
    if (objid_is_temp(id)) return locate_temp(id, record);
    const int page = objid_page(id);
    // An id from outside (a macro's number) may name a page past the table.
    if (page < 0 || page >= kPageTableEntries || d->pages == nullptr) return kStoreOff;
    const page_entry* pe = &d->pages[page];
    if (pe->layer == -1 || pe->buffer == nullptr) return kStoreOff;
    if (lookup_view.drawing != d || lookup_view.index != d->page_index || lookup_view.where->empty())
        lookup_view = page_lookup_view_of(d);
    // The record may be written through the pointer handed out (page_extents_drop).
    std::vector<page_extents_entry>& extents = *lookup_view.extents;
    if (static_cast<size_t>(page) < extents.size()) extents[static_cast<size_t>(page)].valid = false;
    if (cache.drawing == d && cache.id == id && cache.record->segid == id) {
        *record = cache.record;
        return 0;
    }
    const size_t seq = static_cast<size_t>(objid_seq(id));
    if (seq >= lookup_view.where->size()) return kStoreOff;
    const int32_t w = (*lookup_view.where)[seq];
    if (w >= 0 && w / 4096 == page) {
        const int offset = (w % 4096) * 8;
        auto* h = reinterpret_cast<object_header*>(pe->buffer + offset);
        if (offset + kObjHeaderBytes <= pe->used && h->segid == id) {
            cache = lookup_cache{d, id, h};
            *record = h;
            return 0;
        }
    }
    return locate_by_scan(d, page, pe, id, record);
}

int obj_lookup(object_id id, object_header** record) { return obj_locate(id, record); }

int obj_get(object_id id, object_header** record) {
    if (obj_locate(id, record) != 0) return kStoreOff;
    if ((*record)->flags & OBJ_DELETED) {
        *record = nullptr;
        return kStoreOff;
    }
    return 0;
}

int obj_find_in_page(int seq, int page) {
    const page_entry* pe = page_get(page, nullptr, nullptr);
    if (pe == nullptr) return -99;
    const object_header* h = page_find(pe, objid_make(seq, page));
    if (h == nullptr) return -99;
    return (h->flags & OBJ_DELETED) ? -96 : 0;
}

int obj_page_layer(object_id id) {
    if (id == 0) return 0;
    if (objid_is_temp(id)) return -id;
    const page_entry* pe = page_get(objid_page(id), nullptr, nullptr);
    return pe ? pe->layer : 0;
}

// ---- Changes --------------------------------------------------------------------------

int obj_set_flag(object_id id, int bit, int op) {
    if (op != 0 && op != 1 && op != 4) return kStoreOff;
    if (bit != OBJ_DELETED && bit != OBJ_NEW && bit != OBJ_REF_NOSELECT && bit != OBJ_EXTENTS_DUE && bit != OBJ_PURGE)
        return kStoreOff;
    object_header* h = nullptr;
    if (obj_lookup(id, &h) != 0) return kStoreOff;
    if (op == 4) return h->flags & bit;

    if (op == 1)
        h->flags = static_cast<int16_t>(h->flags | bit);
    else
        h->flags = static_cast<int16_t>(h->flags & ~bit);
    const bool deleting = op == 1 && bit == OBJ_DELETED;
    if (deleting) {
        osl_rename_object(id, -1);
        undo_log_delete(id);
    }
    if (obj_lookup(id, &h) == 0) obj_mark_modified(h);
    if (deleting) release_attached(id, true);
    if (obj_lookup(id, &h) != 0) return 0;
    return h->flags & bit;
}

notice<void*> store_embedded_document_changed{};
notice<> undo_history_dropped{};

void obj_mark_modified(object_header* record) {
    if (cur_krd == nullptr) return;
    if (record != nullptr && objid_is_stored(record->segid) && !(record->flags & OBJ_DELETED))
        osl_rename_object(record->segid, record->segid);
    cur_krd->modified = 1;
    if (cur_krd->ole_document != nullptr) store_embedded_document_changed.send(cur_krd->ole_document);
}

int obj_remove(object_id id) {
    const int page = objid_page(id);
    object_header* h = nullptr;
    if (page < 0 || obj_get(id, &h) != 0) return kStoreOff;
    release_attached(id, false);
    // Removing the attached data may have moved this record within its page.
    if (obj_locate(id, &h) != 0) return 0;
    page_entry* pe = page_get(page, nullptr, nullptr);
    page_cut_record(pe, reinterpret_cast<uint8_t*>(h));
    page_index_update(cur_krd, page);
    osl_rename_object(id, -1);
    return 0;
}

int obj_pack(int mask, int purge) {
    krd* d = cur_krd;
    if (d == nullptr || d->pages == nullptr) return 0;
    if (!d->definition_build && app->autosave_state == 0) {
        // Ids vanish: nothing older can be undone or redone.
        undo_rewind();
        redo_rewind();
        undo_history_dropped.send();
    }
    if (purge) purge_mark_unreferenced();
    for (int page = 0; page <= cur_settings->highest_page && page < kMaxPages; ++page) {
        page_entry* pe = &d->pages[page];
        if (pe->layer == -1) break;
        if (pe->buffer == nullptr) continue;
        const int k = pe->kind;
        if (!purge && (k == PAGE_GROUPS || k == PAGE_SYMBOLS || k == PAGE_GROUPS_3D || k == PAGE_SYMBOLS_3D)) continue;
        uint8_t* p = pe->buffer;
        while (p + kObjHeaderBytes <= pe->buffer + pe->used) {
            auto* h = reinterpret_cast<object_header*>(p);
            if (h->bytecn <= 0) break;
            if (h->flags & mask) {
                if (page_kind_is_aux(k)) aux_notify_object(h, 64);
                // The values a deleted instance kept for undo go with its record.
                if (h->app_flags & APP_ATTRIBUTES) attributes_instance_removed.send(h->segid);
                page_cut_record(pe, p);
            } else {
                p += h->bytecn;
            }
        }
        std::memset(pe->buffer + pe->used, 0, pe->capacity - pe->used);
        page_index_update(d, page);
    }
    lookup_cache_drop();
    return 0;
}

void store_mark_now(store_mark* mark) {
    mark->pages.clear();
    if (cur_krd == nullptr || cur_krd->pages == nullptr || cur_settings == nullptr) return;
    mark->first_seq = cur_settings->id_counter;
    mark->highest_page = cur_settings->highest_page;
    mark->pages.assign(cur_krd->pages, cur_krd->pages + kMaxPages);
}

void obj_remove_made_since(const store_mark& mark) {
    krd* d = cur_krd;
    if (d == nullptr || d->pages == nullptr || cur_settings == nullptr || mark.pages.size() != kMaxPages) return;
    const int first_seq = mark.first_seq, end_seq = cur_settings->id_counter;
    std::vector<object_id> made;
    for (int page = 0; page <= cur_settings->highest_page && page < kMaxPages; ++page) {
        page_entry* pe = &d->pages[page];
        if (pe->layer == -1) break;
        if (pe->buffer == nullptr) continue;
        for (uint8_t* p = pe->buffer; p + kObjHeaderBytes <= pe->buffer + pe->used;) {
            const auto* h = reinterpret_cast<const object_header*>(p);
            if (h->bytecn <= 0) break;
            const int seq = objid_seq(h->segid);
            if (seq >= first_seq && seq < end_seq) made.push_back(h->segid);
            p += h->bytecn;
        }
    }
    // Newest first: an instance goes before the master it uses.
    for (auto it = made.rbegin(); it != made.rend(); ++it) obj_remove(*it);

    // Pages that changed their class hold only records made since the mark: empty now.
    int highest = mark.highest_page;
    for (int page = 0; page < kMaxPages; ++page) {
        page_entry* pe = &d->pages[page];
        const page_entry& before = mark.pages[static_cast<size_t>(page)];
        if (pe->used == 0 && (pe->layer != before.layer || pe->kind != before.kind)) {
            if (before.layer == -1 && before.buffer == nullptr) {
                mem_free(pe->buffer);
                pe->buffer = nullptr;
                pe->capacity = 0;
            }
            pe->layer = before.layer;
            pe->kind = before.kind;
            pe->count = 0;
            page_index_update(d, page);
        }
        if (pe->layer != -1 && page > highest) highest = page;
    }
    if (highest < cur_settings->highest_page) cur_settings->highest_page = highest;
    cur_settings->id_counter = first_seq;
    lookup_cache_drop();
}

object_id obj_duplicate(object_id id, int layer, int keep) {
    object_header* src = nullptr;
    // An object still being built has no stored record to copy (and may share the slot
    // that the copy would take).
    if (!objid_is_stored(id) || obj_get(id, &src) != 0) return kStoreOff;
    if (layer == 0) layer = src->layer;
    app->current_point[0] = src->pos_x;
    app->current_point[1] = src->pos_y;
    app->current_point[2] = src->pos_z;
    const int32_t t = obj_begin(src->type, layer, src->page_kind);
    if (t == kStoreOff) return kStoreOff;
    object_header* copy = nullptr;
    obj_locate(t, &copy);
    obj_copy_header(copy, src);
    copy->segid = t;
    copy->layer = static_cast<int16_t>(layer % 1000);
    int data = src->bytecn - kObjHeaderBytes;
    if (!keep && (src->app_flags & APP_DB_KEY)) {
        copy->app_flags = static_cast<int16_t>(copy->app_flags & ~APP_DB_KEY);
        const int key = cur_settings->db_key_length > 0 ? cur_settings->db_key_length : 0;
        data -= key < data ? key : data;
    }
    copy->bytecn = kObjHeaderBytes;
    if (data > 0 && obj_add_data(t, obj_data(src), data) == kStoreOff) {
        obj_end(t, 0, 0, 0);
        return kStoreOff;
    }
    const object_id new_id = obj_end(t, 1, keep, id);
    if (new_id == 0 || new_id == kStoreOff) return kStoreOff;
    obj_mark_modified(nullptr);
    undo_log_create(new_id);
    undo_log_value(id, 5, 0, 0);
    object_header* made = nullptr;
    if (obj_locate(new_id, &made) == 0 && made->type == KIND_SYMBOL && (made->app_flags & APP_ATTRIBUTES))
        attributes_instance_copied.send(id, new_id);
    return new_id;
}

void obj_copy_props(object_header* to, const object_header* from) {
    to->x1 = from->x1;
    to->y1 = from->y1;
    to->x2 = from->x2;
    to->y2 = from->y2;
    to->z1 = from->z1;
    to->z2 = from->z2;
    to->attr_segid = from->attr_segid;
    to->link = from->link;
    to->app_flags = from->app_flags;
    to->color = from->color;
    to->style = from->style;
    to->weight = from->weight;
    to->spare1 = from->spare1;
    to->spare2 = from->spare2;
    to->spare3 = from->spare3;
}

void obj_copy_header(object_header* to, const object_header* from) {
    const int32_t id = to->segid;
    std::memcpy(to, from, sizeof *to);
    to->segid = id;
}

void obj_db_key_copy(const object_header* object, char* target) {
    int key = cur_settings ? cur_settings->db_key_length : 0;
    const int data = object->bytecn - kObjHeaderBytes;
    if (key < 0) key = 0;
    if (key > data) key = data;
    // The key may fill its bytes without a terminating zero: read no further than them.
    const char* source = reinterpret_cast<const char*>(object) + object->bytecn - key;
    const size_t len = strnlen(source, static_cast<size_t>(key));
    std::memcpy(target, source, len);
    target[len] = '\0';
}
