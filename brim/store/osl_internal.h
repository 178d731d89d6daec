// Shared by the selection-list files; not for other subsystems.
#pragma once
#include <vector>

#include "store/osl.h"

// The slots of the used entries that carry an id, ascending (through the list's index).
void osl_slots_of(osl* list, int32_t id, std::vector<int32_t>& slots);

// Visits the used entries of a list that carry an id, in slot order. The slots are taken
// first, so entries freed or renamed on the way do not disturb the visit.
template <typename Fn>
void osl_each_entry_of(osl* list, int32_t id, Fn fn) {
    std::vector<int32_t> slots;
    osl_slots_of(list, id, slots);
    for (const int32_t slot : slots) {
        osl_entry* e = &list->entries[slot];
        if (e->id == id) fn(e);
    }
}

// Frees a used entry slot.
void osl_free_entry(osl* list, osl_entry* e);
// Gives a used entry another object id.
void osl_rename_entry(osl* list, osl_entry* e, int32_t id);
// Forgets the index after the entries were rewritten wholesale; the next lookup rebuilds it.
void osl_index_reset(osl* list);
