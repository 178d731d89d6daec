// Object selection lists: the list operations and the previous selection.
#include "store/osl.h"

#include "core/drawing_context.h"
#include "core/drawing_parts.h"
#include "core/menus.h"
#include "store/osl_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "store/id_slot_table.h"

#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "win32.h"
#include "core/memory.h"
#include "store/store.h"

// The index of a list: the slots of each object id, and a mark below which no slot is
// free, so that adding finds the first free slot (the order a scan keeps) without
// walking the used ones. It remembers the list's counts; when they differ, someone
// freed entries directly and the index is built again from the entries.
// The slots of an id form a chain: the table gives its first slot, `next` the one after
// each slot (-1 at the end); an id has one slot but for vertex entries and repeats.
struct osl_index {
    id_slot_table heads;
    std::vector<int32_t> next;
    int32_t first_free = 0;
    int32_t count = -1;
    int32_t free = -1;
    osl_registry* registry = nullptr;  // the drawing's, while the list is registered there
};

// A drawing's registered lists by the objects they hold, so that a change notice reaches
// only the lists that hold the object instead of asking every list. The holders of an id
// are the registered lists whose index has a slot of it; they are kept in step by the
// index's own changes, so they may only name too many lists (entries freed behind the
// index), never too few. A list registered twice, or one without an index, cannot be
// covered that way: while there is one, notices ask every list as before.
// The holders of an id are a chain of nodes (the table gives the first, -1 ends it);
// a list of a layer change holds a new id for every object, and a node per id kept in
// an array, given up nodes reused, costs no allocation.
struct osl_registry {
    struct registration {
        std::vector<std::pair<osl_reg_node*, uint64_t>> nodes;  // with their order, oldest first
        bool covered = false;                                   // its ids are among the holders
    };
    struct holder_node {
        osl* list;
        int32_t next;
    };
    std::unordered_map<const osl*, registration> lists;
    id_slot_table holders;
    std::vector<holder_node> holder_nodes;
    int32_t free_node = -1;  // a chain of given-up nodes through `next`
    uint64_t next_order = 1;
    int32_t uncovered = 0;  // lists registered twice or without an index
};

namespace {

void index_note_counts(osl* list) {
    list->index->count = list->count;
    list->index->free = list->free;
}

// The list's index, brought up to date with its entries; NULL when memory fails (callers
// then fall back to scanning).
void holder_add(osl_registry* r, osl* list, int32_t id) {
    int32_t n = r->free_node;
    if (n >= 0) {
        r->free_node = r->holder_nodes[static_cast<size_t>(n)].next;
    } else {
        n = static_cast<int32_t>(r->holder_nodes.size());
        r->holder_nodes.push_back({});
    }
    r->holder_nodes[static_cast<size_t>(n)] = {list, r->holders.find(id)};
    r->holders.set(id, n);
}

void holder_drop(osl_registry* r, const osl* list, int32_t id) {
    const int32_t first = r->holders.find(id);
    int32_t before = -1;
    for (int32_t n = first; n >= 0; before = n, n = r->holder_nodes[static_cast<size_t>(n)].next) {
        osl_registry::holder_node& node = r->holder_nodes[static_cast<size_t>(n)];
        if (node.list != list) continue;
        if (before >= 0)
            r->holder_nodes[static_cast<size_t>(before)].next = node.next;
        else if (node.next >= 0)
            r->holders.set(id, node.next);
        else
            r->holders.erase(id);
        node = {nullptr, r->free_node};
        r->free_node = n;
        return;
    }
}

// Enters or drops every id the index has a slot of.
void holders_attach(osl_registry* r, osl* list, const osl_index* x) {
    x->heads.each([&](int32_t id, int32_t) { holder_add(r, list, id); });
}
void holders_detach(osl_registry* r, const osl* list, const osl_index* x) {
    x->heads.each([&](int32_t id, int32_t) { holder_drop(r, list, id); });
}

int32_t& next_of(osl_index* x, int32_t slot) {
    if (static_cast<size_t>(slot) >= x->next.size()) x->next.resize(static_cast<size_t>(slot) + 1, -1);
    return x->next[static_cast<size_t>(slot)];
}

// Puts a slot at the head of its id's chain; true when it is the id's only slot.
bool chain_add(osl_index* x, int32_t id, int32_t slot) {
    const int32_t first = x->heads.find(id);
    next_of(x, slot) = first;
    x->heads.set(id, slot);
    return first < 0;
}

// Takes a slot out of its id's chain: 0 when the id has no such slot, 1 when others
// remain, 2 when it was the last.
int chain_cut(osl_index* x, int32_t id, int32_t slot) {
    int32_t before = -1;
    for (int32_t s = x->heads.find(id); s >= 0; before = s, s = x->next[static_cast<size_t>(s)]) {
        if (s != slot) continue;
        const int32_t after = x->next[static_cast<size_t>(s)];
        if (before >= 0) {
            x->next[static_cast<size_t>(before)] = after;
            return 1;
        }
        if (after >= 0) {
            x->heads.set(id, after);
            return 1;
        }
        x->heads.erase(id);
        return 2;
    }
    return 0;
}

void index_add_slot(osl* list, osl_index* x, int32_t id, int32_t slot) {
    if (chain_add(x, id, slot) && x->registry != nullptr) holder_add(x->registry, list, id);
}

// A slot that changes its id: the index's entry and, where the list held the old id
// alone and not the new one yet, the registry's entry are given the new id in place
// (a layer change renames an entry for every object).
void index_move_slot(osl* list, osl_index* x, int32_t old_id, int32_t new_id, int32_t slot) {
    const int cut = chain_cut(x, old_id, slot);
    if (cut == 0) {
        index_add_slot(list, x, new_id, slot);
        return;
    }
    const bool old_gone = cut == 2;
    const bool new_first = chain_add(x, new_id, slot);
    osl_registry* r = x->registry;
    if (r == nullptr) return;
    if (old_gone && new_first) {
        const int32_t held = r->holders.find(old_id);
        if (held >= 0 && r->holder_nodes[static_cast<size_t>(held)].list == list &&
            r->holder_nodes[static_cast<size_t>(held)].next < 0 && r->holders.find(new_id) < 0) {
            r->holders.erase(old_id);
            r->holders.set(new_id, held);
            return;
        }
    }
    if (old_gone) holder_drop(r, list, old_id);
    if (new_first) holder_add(r, list, new_id);
}

void index_forget_slot(const osl* list, osl_index* x, int32_t id, int32_t slot) {
    if (chain_cut(x, id, slot) == 2 && x->registry != nullptr) holder_drop(x->registry, list, id);
}

osl_index* index_of(osl* list) {
    if (list->index == nullptr) {
        list->index = new (std::nothrow) osl_index;
        if (list->index == nullptr) return nullptr;
    }
    osl_index* x = list->index;
    if (x->count == list->count && x->free == list->free) return x;
    if (x->registry != nullptr) holders_detach(x->registry, list, x);
    x->heads.clear();
    if (list->count == 0) {
        // Nothing to find: the chains' links grow as slots are taken (a new list has 1,000
        // slots but usually holds a few objects).
        x->next.clear();
        x->first_free = 0;
        index_note_counts(list);
        return x;
    }
    x->next.assign(static_cast<size_t>(list->capacity), -1);
    x->first_free = list->capacity;
    // From the last slot down, so that each chain runs in ascending slot order.
    for (int32_t i = list->capacity - 1; i >= 0; --i) {
        if (list->entries[i].id == kOslFree)
            x->first_free = i;
        else
            chain_add(x, list->entries[i].id, i);
    }
    if (x->registry != nullptr) holders_attach(x->registry, list, x);
    index_note_counts(list);
    return x;
}

bool needs_walk(const osl_registry::registration& g) { return g.nodes.size() > 1 || !g.covered; }

// A list's registration enters the drawing's registry (newest last).
void registry_enter(osl_registry* r, osl* list, osl_reg_node* node) {
    auto [it, fresh] = r->lists.try_emplace(list);
    osl_registry::registration& g = it->second;
    const bool walked = !fresh && needs_walk(g);
    g.nodes.emplace_back(node, r->next_order++);
    if (fresh) {
        osl_index* x = index_of(list);
        if (x != nullptr) {
            x->registry = r;
            holders_attach(r, list, x);
            g.covered = true;
        }
    }
    if (needs_walk(g) && !walked) r->uncovered++;
}

// A registration leaves; the list leaves the holders with its last one, or with all of
// them when `all` (the list is freed).
void registry_leave(osl_registry* r, const osl* list, const osl_reg_node* node, bool all) {
    auto it = r->lists.find(list);
    if (it == r->lists.end()) return;
    osl_registry::registration& g = it->second;
    const bool walked = needs_walk(g);
    auto& nodes = g.nodes;
    if (all) nodes.clear();
    for (auto n = nodes.begin(); n != nodes.end(); ++n)
        if (n->first == node) {
            nodes.erase(n);
            break;
        }
    if (nodes.empty()) {
        if (g.covered && list->index != nullptr && list->index->registry == r) {
            holders_detach(r, list, list->index);
            list->index->registry = nullptr;
        }
        r->lists.erase(it);
        if (walked) r->uncovered--;
        return;
    }
    if (walked && !needs_walk(g)) r->uncovered--;
}

bool is_current_selection(const osl* list) { return cur_krd != nullptr && list == cur_krd->selection; }

void mark_free(osl_entry* e) {
    e->id = kOslFree;
    e->vcount = 0;
    e->start = 0;
}

// A list's header, arrays and registrations come from the C heap rather than from global
// memory: a drawing's associative objects make one list each, and a global block's handle
// and address entries cost more than the block. Nothing else frees or resizes them.
// A resized block reads as zero past its old size, as global memory does.
void* block_resize(void* address, size_t old_size, size_t size) {
    auto* p = static_cast<char*>(std::realloc(address, size));
    if (p != nullptr && size > old_size) std::memset(p + old_size, 0, size - old_size);
    return p;
}

// The room a list grows by: 1000 slots, or its own size while it is smaller (a list made
// small for a few entries doubles).
int32_t grow_step(int32_t capacity) { return capacity > 0 && capacity < kOslGrowStep ? capacity : kOslGrowStep; }

// Grows the entry array by its step of free slots; false (list unchanged) when memory fails.
bool grow_entries(osl* list) {
    const int32_t step = grow_step(list->capacity);
    const int32_t cap = list->capacity + step;
    auto* e = static_cast<osl_entry*>(std::realloc(list->entries, cap * sizeof(osl_entry)));
    if (e == nullptr) return false;
    for (int32_t i = list->capacity; i < cap; ++i) mark_free(&e[i]);
    list->entries = e;
    list->capacity = cap;
    list->free += step;
    return true;
}

bool grow_vertices(osl* list, int32_t needed) {
    int32_t cap = list->vcapacity;
    while (cap - list->vused < needed) cap += grow_step(cap);
    if (cap == list->vcapacity) return true;
    auto* v = static_cast<int16_t*>(
        block_resize(list->vertices, list->vcapacity * sizeof(int16_t), cap * sizeof(int16_t)));
    if (v == nullptr) return false;
    list->vertices = v;
    list->vcapacity = cap;
    return true;
}

// Inserts a vertex number into an entry's run, keeping the run ascending. A run that
// must grow and is not the last of the used part moves to its end first.
bool vertex_insert(osl* list, osl_entry* e, int16_t vertex) {
    const int32_t length = e->vcount + 1;
    const bool last = e->vcount > 0 && e->start + e->vcount == list->vused;
    if (list->vcapacity - list->vused < length) {
        const ptrdiff_t index = e - list->entries;
        if (!grow_vertices(list, length)) return false;
        e = list->entries + index;
    }
    if (!last) {
        if (e->vcount > 0) std::memmove(list->vertices + list->vused, list->vertices + e->start, e->vcount * sizeof(int16_t));
        e->start = list->vused;
        list->vused += e->vcount;
    }
    int16_t* run = list->vertices + e->start;
    int32_t at = 0;
    while (at < e->vcount && run[at] <= vertex) ++at;
    std::memmove(run + at + 1, run + at, (e->vcount - at) * sizeof(int16_t));
    run[at] = vertex;
    e->vcount++;
    list->vused++;
    return true;
}

// Deletes a vertex number from a run; false when it is not there.
bool vertex_delete(const osl* list, osl_entry* e, int16_t vertex) {
    int16_t* run = list->vertices + e->start;
    for (int32_t i = 0; i < e->vcount; ++i)
        if (run[i] == vertex) {
            std::memmove(run + i, run + i + 1, (e->vcount - i - 1) * sizeof(int16_t));
            e->vcount--;
            return true;
        }
    return false;
}

bool run_holds(const osl* list, const osl_entry* e, int16_t vertex) {
    for (int32_t i = 0; i < e->vcount; ++i)
        if (list->vertices[e->start + i] == vertex) return true;
    return false;
}

// The entry of an object that a request is about: the whole-object entry for vertex 0,
// the vertex entry for a vertex above 0, any entry for -1. An object has at most one of
// each, so a whole object added to a list that holds its vertices gets its own entry
// and the vertex run is left alone.
osl_entry* entry_for(const osl* list, int32_t id, int16_t vertex) {
    osl_entry* found = nullptr;
    osl_each_entry_of(const_cast<osl*>(list), id, [&](osl_entry* e) {
        if (found == nullptr && (vertex < 0 || (vertex == 0 && e->vcount == 0) || (vertex > 0 && e->vcount > 0)))
            found = e;
    });
    return found;
}

int add(osl* list, const KRO_OSL_OBJECT* item, int16_t duplicate_check, bool ask_store) {
    if (list == nullptr || item == nullptr || item->sid == 0 || item->sid == kOslFree) return -99;
    if (ask_store) {
        object_header* rec = nullptr;
        if (obj_get(item->sid, &rec) != 0) return -99;
    }
    const int16_t vertex = item->vid > 0 ? item->vid : 0;
    if (duplicate_check) {
        const int found = osl_find(list, item->sid, vertex);
        if (found == 1) return -99;
        if (found == 45) return vertex_insert(list, entry_for(list, item->sid, vertex), vertex) ? 0 : -99;
    }
    osl_index* x = index_of(list);
    if (list->count >= list->capacity && !grow_entries(list)) return -99;
    osl_entry* e = nullptr;
    for (int32_t i = x != nullptr ? x->first_free : 0; i < list->capacity; ++i)
        if (list->entries[i].id == kOslFree) {
            e = &list->entries[i];
            break;
        }
    if (e == nullptr) return -99;
    e->id = item->sid;
    e->vcount = 0;
    e->start = 0;
    if (vertex > 0 && !vertex_insert(list, e, vertex)) {
        mark_free(e);
        return -99;
    }
    list->free--;
    list->count++;
    if (x != nullptr) {
        const int32_t slot = static_cast<int32_t>(e - list->entries);
        const int32_t sid = item->sid;  // the caller's record may lie unaligned
        index_add_slot(list, x, sid, slot);
        x->first_free = slot + 1;
        index_note_counts(list);
    }
    if (is_current_selection(list) && list->count == 1) {
        app->selection_changed = 1;
        sel_menu_refresh();
    }
    return 0;
}

// The previous selection: one block holding a list header, its entries and vertices.
struct previous_block {
    osl header;
    // entries (header.capacity) and vertex numbers (header.vcapacity) follow
};

osl_entry* previous_entries(previous_block* b) { return reinterpret_cast<osl_entry*>(b + 1); }
int16_t* previous_vertices(previous_block* b) {
    return reinterpret_cast<int16_t*>(previous_entries(b) + b->header.capacity);
}

}  // namespace

void osl_slots_of(osl* list, int32_t id, std::vector<int32_t>& slots) {
    slots.clear();
    if (list->count == 0) return;
    if (osl_index* x = index_of(list)) {
        for (int32_t s = x->heads.find(id); s >= 0; s = x->next[static_cast<size_t>(s)]) slots.push_back(s);
        if (slots.size() > 1) std::sort(slots.begin(), slots.end());
        return;
    }
    for (int32_t i = 0; i < list->capacity; ++i)
        if (list->entries[i].id == id) slots.push_back(i);
}

void osl_free_entry(osl* list, osl_entry* e) {
    osl_index* x = index_of(list);
    const int32_t slot = static_cast<int32_t>(e - list->entries);
    if (x != nullptr) index_forget_slot(list, x, e->id, slot);
    mark_free(e);
    list->free++;
    list->count--;
    if (x != nullptr) {
        x->first_free = std::min(x->first_free, slot);
        index_note_counts(list);
    }
}

void osl_rename_entry(osl* list, osl_entry* e, int32_t id) {
    osl_index* x = index_of(list);
    const int32_t slot = static_cast<int32_t>(e - list->entries);
    if (x != nullptr) index_move_slot(list, x, e->id, id, slot);
    e->id = id;
}

void osl_index_reset(osl* list) {
    if (list->index == nullptr) return;
    list->index->count = list->index->free = -1;
    // The holders must not miss what the entries now hold before the next notice.
    if (list->index->registry != nullptr) index_of(list);
}

osl_registry* osl_holders_of(int32_t id, std::vector<osl_holder>& out) {
    out.clear();
    osl_registry* r = cur_krd != nullptr ? cur_krd->osl_holders : nullptr;
    if (r == nullptr || r->uncovered > 0) return nullptr;
    for (int32_t n = r->holders.find(id); n >= 0; n = r->holder_nodes[static_cast<size_t>(n)].next) {
        osl* l = r->holder_nodes[static_cast<size_t>(n)].list;
        auto g = r->lists.find(l);
        if (g != r->lists.end()) out.push_back({l, g->second.nodes.back().second});
    }
    // Newest registration first, the order of the drawing's chain.
    if (out.size() > 1)
        std::sort(out.begin(), out.end(), [](const osl_holder& a, const osl_holder& b) { return a.order > b.order; });
    return r;
}

osl_reg_node* osl_registration(osl_registry* r, const osl_holder& h) {
    auto g = r->lists.find(h.list);
    if (g == r->lists.end() || g->second.nodes.size() != 1 || g->second.nodes[0].second != h.order) return nullptr;
    return g->second.nodes[0].first;
}

osl* osl_new_sized(int32_t flags, int32_t capacity) {
    if (capacity < 1) capacity = 1;
    auto* list = static_cast<osl*>(std::calloc(1, sizeof(osl)));
    if (list == nullptr) return nullptr;
    // The entries are all marked free below: no zero fill first.
    list->entries = static_cast<osl_entry*>(std::malloc(capacity * sizeof(osl_entry)));
    list->vertices = static_cast<int16_t*>(std::calloc(capacity, sizeof(int16_t)));
    if (list->entries == nullptr || list->vertices == nullptr) {
        osl_delete(list);
        return nullptr;
    }
    list->flags = flags;
    list->capacity = capacity;
    list->free = capacity;
    list->vcapacity = capacity;
    list->run_start = -1;
    list->index = nullptr;
    for (int32_t i = 0; i < capacity; ++i) mark_free(&list->entries[i]);
    return list;
}

osl* osl_new(int32_t flags) { return osl_new_sized(flags, kOslGrowStep); }

notice<const osl*> osl_list_freed{};

void osl_delete(osl* list) {
    if (list == nullptr) return;
    osl_list_freed.send(list);
    if (list->index != nullptr && list->index->registry != nullptr)
        registry_leave(list->index->registry, list, nullptr, true);
    delete list->index;
    std::free(list->entries);
    std::free(list->vertices);
    std::free(list);
}

osl_reg_node* osl_register(osl* list, int colour, osl_callback callback, int flags) {
    if (cur_krd == nullptr || list == nullptr) return nullptr;
    auto* node = static_cast<osl_reg_node*>(std::calloc(1, sizeof(osl_reg_node)));
    if (node == nullptr) return nullptr;
    const bool valid = (colour >= 1 && colour <= 255) || (colour >= -4 && colour <= -1);
    node->list = list;
    node->colour = static_cast<int16_t>(valid ? colour : -3);
    node->callback = callback;
    node->flags = static_cast<int16_t>(flags);
    node->next = cur_krd->registered;
    node->prev = nullptr;
    if (node->next != nullptr) node->next->prev = node;
    cur_krd->registered = node;
    list->flags = flags & kOslHighlighted;
    if (cur_krd->osl_holders != nullptr) registry_enter(cur_krd->osl_holders, list, node);
    return node;
}

namespace {
// The newest registration of a list: the first the chain holds. The registry knows it at
// once; a drawing of thousands of associative objects unregisters one list each.
osl_reg_node* newest_registration(const osl* list) {
    if (const osl_registry* r = cur_krd->osl_holders) {
        auto it = r->lists.find(list);
        return it == r->lists.end() || it->second.nodes.empty() ? nullptr : it->second.nodes.back().first;
    }
    for (osl_reg_node* node = cur_krd->registered; node != nullptr; node = node->next)
        if (node->list == list) return node;
    return nullptr;
}
}  // namespace

int osl_unregister(osl* list) {
    if (cur_krd == nullptr) return -99;
    osl_reg_node* node = newest_registration(list);
    if (node == nullptr) return -99;
    if (node->prev != nullptr) node->prev->next = node->next;
    else cur_krd->registered = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    if (cur_krd->osl_holders != nullptr) registry_leave(cur_krd->osl_holders, list, node, false);
    std::free(node);
    return 0;
}

bool osl_is_registered(const osl* list) {
    if (cur_krd == nullptr || list == nullptr) return false;
    // The registry knows every registered list: a drawing of thousands of associative
    // objects asks this for each one it reads.
    if (const osl_registry* r = cur_krd->osl_holders) return r->lists.count(list) > 0;
    for (const osl_reg_node* node = cur_krd->registered; node != nullptr; node = node->next)
        if (node->list == list) return true;
    return false;
}

int osl_find(const osl* list, int32_t id, int16_t vertex) {
    if (list == nullptr) return 0;
    const osl_entry* e = entry_for(list, id, vertex);
    if (e == nullptr) return 0;
    if (vertex <= 0) return 1;
    return run_holds(list, e, vertex) ? 1 : 45;
}

int osl_add(osl* list, const KRO_OSL_OBJECT* item, int16_t duplicate_check) {
    return add(list, item, duplicate_check, true);
}

int osl_add_fixed(osl* list, const KRO_OSL_OBJECT* item, int16_t duplicate_check) {
    return add(list, item, duplicate_check, false);
}

int osl_remove(osl* list, const KRO_OSL_OBJECT* item) {
    if (list == nullptr || item == nullptr) return -99;
    // Only the user's selection has a previous state to go back to.
    if (is_current_selection(list)) osl_save_previous(list);
    const int16_t vertex = item->vid > 0 ? item->vid : 0;
    bool removed = false;
    osl_each_entry_of(list, item->sid, [&](osl_entry* e) {
        if (vertex > 0 && e->vcount > 0) {
            if (!vertex_delete(list, e, vertex)) return;
            removed = true;
            if (e->vcount == 0) osl_free_entry(list, e);
        } else {
            osl_free_entry(list, e);
            removed = true;
        }
    });
    return removed ? 0 : -99;
}

int osl_clear(osl* list) {
    if (list == nullptr) return -99;
    if (is_current_selection(list)) osl_save_previous(list);
    list->count = 0;
    list->scan_slot = 0;
    list->scan_count = 0;
    list->scan_limit = 0;
    list->vused = 0;
    list->run_length = 0;
    list->run_pos = 0;
    list->free = list->capacity;
    list->run_start = -1;
    for (int32_t i = 0; i < list->capacity; ++i) mark_free(&list->entries[i]);
    if (list->index != nullptr) {
        if (list->index->registry != nullptr) holders_detach(list->index->registry, list, list->index);
        list->index->heads.clear();
        list->index->first_free = 0;
        index_note_counts(list);
    }
    if (is_current_selection(list)) {
        app->selection_changed = 1;
        sel_menu_refresh();
    }
    return 0;
}

int osl_scan_reset(osl* list) {
    if (list == nullptr) return -99;
    list->scan_limit = list->count;
    list->scan_slot = 0;
    list->scan_count = 0;
    return 0;
}

int osl_scan_next(osl* list, int32_t* id, int16_t* vcount) {
    if (list == nullptr) return -99;
    while (list->scan_count < list->scan_limit && list->scan_slot < list->capacity) {
        const osl_entry* e = &list->entries[list->scan_slot++];
        if (e->id == kOslFree) continue;
        list->scan_count++;
        *id = e->id;
        *vcount = static_cast<int16_t>(e->vcount);
        list->run_length = e->vcount;
        list->run_pos = 0;
        list->run_start = e->start;
        return 0;
    }
    return -99;
}

int osl_vertex_reset(osl* list) {
    if (list == nullptr) return -99;
    list->run_pos = 0;
    return 0;
}

int osl_vertex_next(osl* list) {
    if (list == nullptr || list->run_pos >= list->run_length || list->run_start < 0) return -99;
    return list->vertices[list->run_start + list->run_pos++];
}

int osl_save_previous(const osl* list) {
    if (cur_krd == nullptr || list == nullptr) return -99;
    mem_free(cur_krd->previous_selection);
    cur_krd->previous_selection = nullptr;
    const uint32_t size = static_cast<uint32_t>(sizeof(previous_block) + list->capacity * sizeof(osl_entry) +
                                                list->vcapacity * sizeof(int16_t));
    auto* b = static_cast<previous_block*>(mem_alloc(size));
    if (b == nullptr) return -99;  // the drawing simply has no previous selection
    b->header = *list;
    b->header.entries = nullptr;
    b->header.vertices = nullptr;
    b->header.index = nullptr;
    std::memcpy(previous_entries(b), list->entries, list->capacity * sizeof(osl_entry));
    std::memcpy(previous_vertices(b), list->vertices, list->vcapacity * sizeof(int16_t));
    cur_krd->previous_selection = b;
    return 0;
}

int osl_restore_previous(osl* list) {
    if (cur_krd == nullptr || list == nullptr || cur_krd->previous_selection == nullptr) return -99;
    auto* b = static_cast<previous_block*>(cur_krd->previous_selection);
    const osl& saved = b->header;
    if (saved.capacity > list->capacity) {
        auto* e = static_cast<osl_entry*>(std::realloc(list->entries, saved.capacity * sizeof(osl_entry)));
        if (e == nullptr) {
            osl_clear(list);
            return -99;
        }
        list->entries = e;
        list->capacity = saved.capacity;
    }
    if (saved.vcapacity > list->vcapacity) {
        auto* v = static_cast<int16_t*>(
            block_resize(list->vertices, list->vcapacity * sizeof(int16_t), saved.vcapacity * sizeof(int16_t)));
        if (v == nullptr) {
            osl_clear(list);
            return -99;
        }
        list->vertices = v;
        list->vcapacity = saved.vcapacity;
    }
    // The list keeps its own flags (its highlight), arrays and any larger capacity.
    const int32_t capacity = list->capacity;
    list->count = saved.count;
    list->scan_slot = saved.scan_slot;
    list->scan_count = saved.scan_count;
    list->scan_limit = saved.scan_limit;
    list->free = saved.free + (capacity - saved.capacity);
    list->vused = saved.vused;
    list->run_length = saved.run_length;
    list->run_pos = saved.run_pos;
    list->run_start = saved.run_start;
    std::memcpy(list->entries, previous_entries(b), saved.capacity * sizeof(osl_entry));
    for (int32_t i = saved.capacity; i < capacity; ++i) mark_free(&list->entries[i]);
    std::memcpy(list->vertices, previous_vertices(b), saved.vcapacity * sizeof(int16_t));
    osl_index_reset(list);
    return 0;
}

namespace {
// Every drawing has its selection list from the start.
int selection_make(krd* drawing, int) {
    drawing->selection = osl_new(kOslHighlighted);
    // Without the registry (memory) every notice asks every registered list.
    drawing->osl_holders = new (std::nothrow) osl_registry;
    return drawing->selection != nullptr ? 1 : 0;
}
void selection_release(krd* drawing) {
    for (osl_reg_node* node = drawing->registered; node != nullptr; node = node->next)
        if (node->list->index != nullptr && node->list->index->registry == drawing->osl_holders)
            node->list->index->registry = nullptr;
    delete drawing->osl_holders;
    drawing->osl_holders = nullptr;
    for (osl_reg_node* node = drawing->registered; node != nullptr;) {
        osl_reg_node* next = node->next;
        osl_delete(node->list);
        std::free(node);
        node = next;
    }
    drawing->registered = nullptr;
    osl_delete(drawing->selection);
    drawing->selection = nullptr;
}
const drawing_part selection_part{10, selection_make, 50, selection_release};
const drawing_part_registration selection_registration{&selection_part};
}  // namespace

int osl_notify_callbacks(int event, void (*before_callback)(osl_reg_node* node)) {
    if (cur_krd == nullptr || (event != OSL_EVENT_SAVE && event != OSL_EVENT_DISCARD && event != OSL_EVENT_REDRAWN))
        return 0;
    int result = 0;
    for (osl_reg_node* node = cur_krd->registered; node != nullptr;) {
        osl_reg_node* next = node->next;
        if (before_callback != nullptr) before_callback(node);
        if ((node->flags & event) && node->callback != nullptr) result = node->callback(event, node->list, 0, 0);
        node = next;
    }
    return result;
}

namespace {
// A discarded drawing's lists hear of it first.
const notice_fill<> discarded_fill{drawing_contents_discarded, [] { osl_notify_callbacks(OSL_EVENT_DISCARD); }, 10};
}  // namespace

osl* osl_current_selection() { return cur_krd != nullptr ? cur_krd->selection : nullptr; }
