// Purging: before a pack drops unused definitions, every master and aux data object is
// marked and the marks of those an instance still uses are cleared again.
#include "store/purge.h"

#include <cstring>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/store.h"
#include "store/symbol_masters.h"

namespace {

// An id that cannot be looked up is skipped without any report.
void purge_clear(object_id id) {
    object_header* h = nullptr;
    if (obj_lookup(id, &h) == 0) h->flags = static_cast<int16_t>(h->flags & ~OBJ_PURGE);
}

}  // namespace

bool kind_names_master(int kind) {
    return kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D;
}

bool kind_names_aux(int kind) { return kind == KIND_AUX || kind == KIND_AUX_3D; }

object_id instance_named_definition(const object_header* record) {
    constexpr int kMasterIdOffset = 48;  // of an instance's data: its master (or aux data object)
    // The record must hold its header, 48 bytes of data and the 4-byte id. The copy below is
    // bytewise because the id need not be aligned.
    if (record->bytecn < kObjHeaderBytes + kMasterIdOffset + 4) return 0;
    int32_t id;
    std::memcpy(&id, obj_data(record) + kMasterIdOffset, 4);
    return id;
}

// Follows the use of a definition downwards, through the members of the master to the masters and
// aux data they name. The purge mark doubles as the "not yet visited" sign: it is cleared before
// the members are gone through, so a master used many times, or one that leads back to itself, is
// expanded once and the recursion ends.
void purge_clear_refs(const object_header* instance) {
    object_header* master = nullptr;
    const object_id master_id = instance_named_definition(instance);
    if (master_id == 0 || obj_lookup(master_id, &master) != 0 || !(master->flags & OBJ_PURGE)) return;
    master->flags = static_cast<int16_t>(master->flags & ~OBJ_PURGE);
    const int32_t* list = nullptr;
    const int count = obj_member_list(master, &list);
    // The ids are copied so that the loop does not depend on the list pointer staying valid
    // through the lookups and recursion below.
    const std::vector<object_id> members(list, list + count);
    for (object_id member : members) {
        object_header* h = nullptr;
        if (obj_lookup(member, &h) != 0) continue;
        h->flags = static_cast<int16_t>(h->flags & ~OBJ_PURGE);
        if (kind_names_master(h->type))
            purge_clear_refs(h);
        else if (kind_names_aux(h->type))
            purge_clear(instance_named_definition(h));
    }
}

void purge_mark_unreferenced() {
    krd* d = cur_krd;
    if (d == nullptr || d->pages == nullptr || cur_settings == nullptr) return;
    for (int p = 0; p <= cur_settings->highest_page && p < kMaxPages; ++p) {
        page_entry* pe = &d->pages[p];
        if (pe->layer == -1) break;
        // Layer pages hold the instances that the walk below starts from, so their records get no
        // mark here.
        if (pe->kind == PAGE_LAYER || pe->kind == PAGE_LAYER_3D || pe->buffer == nullptr) continue;
        const bool plain_aux = pe->kind == PAGE_AUX || pe->kind == PAGE_AUX_3D;
        for (uint8_t* at = pe->buffer; at + kObjHeaderBytes <= pe->buffer + pe->used;) {
            auto* h = reinterpret_cast<object_header*>(at);
            // A length shorter than a header would stall the scan or misplace it, so the rest of
            // that page is left unmarked.
            if (h->bytecn < kObjHeaderBytes) break;
            // Only the two aux kinds of page have their head examined; records there with
            // AUX_NOPACK are never marked and so count as used.
            const aux_record* head = plain_aux ? aux_head(h) : nullptr;
            if (head == nullptr || !(head->flags & AUX_NOPACK)) h->flags = static_cast<int16_t>(h->flags | OBJ_PURGE);
            at += h->bytecn;
        }
    }
    walk_filter_all(1);
    // The walk depends on the shared mode_3d, so the mode is saved, run through 0 and 1 with a
    // fresh walk for each, and put back afterwards.
    const int16_t mode = app->mode_3d;
    for (int16_t pass = 0; pass < 2; ++pass) {
        app->mode_3d = pass;
        app->walk_restart = 1;
        object_header* record = nullptr;
        while (obj_walk_next_by_layer(&record, 0) == 0) {
            if (kind_names_master(record->type))
                purge_clear_refs(record);
            else if (kind_names_aux(record->type))
                purge_clear(instance_named_definition(record));
        }
    }
    app->mode_3d = mode;
    walk_filter_all(0);
}
