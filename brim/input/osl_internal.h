// Shared by the selection-list files; not for other subsystems.
#pragma once
#include "input/osl.h"

// Visits the used entries of a list that carry an id, in slot order. The count of used
// entries is taken first, so entries freed on the way do not end the visit early.
template <typename Fn>
void osl_each_entry_of(osl* list, int32_t id, Fn fn) {
    int32_t seen = 0;
    const int32_t used = list->count;
    for (int32_t i = 0; i < list->capacity && seen < used; ++i) {
        osl_entry* e = &list->entries[i];
        if (e->id == kOslFree) continue;
        ++seen;
        if (e->id == id) fn(e);
    }
}

// Frees a used entry slot.
void osl_free_entry(osl* list, osl_entry* e);
