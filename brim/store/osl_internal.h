// Shared by the selection-list files; not for other subsystems.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "store/osl.h"

struct osl_registry;

// The slots of the used entries that carry an id, ascending (through the list's index).
void osl_slots_of(osl* list, int32_t id, std::vector<int32_t>& slots);

// A vector for one short visit, taken from vectors kept between visits, so that the
// change notices of a large edit (several for every object) allocate nothing; a visit
// inside a visit (a callback that changes the store) takes the next one.
template <typename T>
class osl_visit_buffer {
public:
    osl_visit_buffer() : v_(take()) {}
    ~osl_visit_buffer() { --depth(); }
    osl_visit_buffer(const osl_visit_buffer&) = delete;
    osl_visit_buffer& operator=(const osl_visit_buffer&) = delete;
    std::vector<T>& get() { return v_; }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& pool() {
        static std::vector<std::unique_ptr<std::vector<T>>> kept;
        return kept;
    }
    static size_t& depth() {
        static size_t taken = 0;
        return taken;
    }
    static std::vector<T>& take() {
        auto& kept = pool();
        size_t& taken = depth();
        if (taken == kept.size()) kept.push_back(std::make_unique<std::vector<T>>());
        std::vector<T>& v = *kept[taken++];
        v.clear();
        return v;
    }
    std::vector<T>& v_;
};

// Visits the used entries of a list that carry an id, in slot order. The slots are taken
// first, so entries freed or renamed on the way do not disturb the visit.
template <typename Fn>
void osl_each_entry_of(osl* list, int32_t id, Fn fn) {
    osl_visit_buffer<int32_t> buffer;
    std::vector<int32_t>& slots = buffer.get();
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

// A registered list that may hold an object, with its registration's order.
struct osl_holder {
    osl* list;
    uint64_t order;
};
// The current drawing's registered lists that may hold an object, newest registration
// first (the chain's order), and the registry they come from; null when the drawing keeps
// no such index or cannot cover every list: then every registered list must be asked.
osl_registry* osl_holders_of(int32_t id, std::vector<osl_holder>& out);
// The registration of a holder while it is still the list's only one, registered under
// that order; null once it left (a callback may unregister lists).
osl_reg_node* osl_registration(osl_registry* r, const osl_holder& h);
