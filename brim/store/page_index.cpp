// The store's index beside the page table.
//
// Page choice: the rule scans the page table from the start and takes the best fit
// among the pages of the record's class; a drawing filled by commits has thousands of
// pages, so the store keeps the pages of every class ordered by free room and page
// index, the emptied pages, and the first never-used entry. A query answers exactly
// what the scan would.
//
// Lookup: where the record of each sequence number lies (page and offset), made when
// the drawing is first searched and kept in step as records are committed and moved.
// Sequence numbers are unique but for copies that keep theirs on another page (a layer
// change of a selection makes one per object): the map holds the one last committed or
// found, and a side table by whole id holds the others, so that the old and the new
// record are both found without a scan. Anything neither knows is found by scanning
// the id's page.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/drawing_records.h"
#include "store/store_internal.h"

namespace {
constexpr int32_t kUnused = -1;
constexpr int32_t kEmptiedKey = 0;  // class of layer 0 and kind 0: the emptied pages
}  // namespace

// Places by object id, in one open-addressed table: the side table gains an entry for
// every object of a layer change, and an allocation for each would cost more than the
// rest of the change. Ids are never 0 (a free slot) nor INT32_MIN (a slot given up).
class id_place_table {
public:
    bool empty() const { return live_ == 0; }
    void clear() {
        slots_.clear();
        live_ = used_ = 0;
    }
    // The place of an id, or -1.
    int32_t find(object_id id) const {
        if (slots_.empty()) return -1;
        for (size_t i = start(id);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].id == id) return slots_[i].place;
            if (slots_[i].id == kFree) return -1;
        }
    }
    void set(object_id id, int32_t place) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        size_t reuse = SIZE_MAX;
        for (size_t i = start(id);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].id == id) {
                slots_[i].place = place;
                return;
            }
            if (slots_[i].id == kGone && reuse == SIZE_MAX) reuse = i;
            if (slots_[i].id == kFree) {
                if (reuse == SIZE_MAX) {
                    reuse = i;
                    ++used_;
                }
                break;
            }
        }
        slots_[reuse] = {id, place};
        ++live_;
    }
    void erase(object_id id) {
        if (live_ == 0) return;
        for (size_t i = start(id);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].id == id) {
                slots_[i].id = kGone;
                --live_;
                return;
            }
            if (slots_[i].id == kFree) return;
        }
    }

private:
    struct entry {
        object_id id;
        int32_t place;
    };
    static constexpr object_id kFree = 0;
    static constexpr object_id kGone = INT32_MIN;
    size_t start(object_id id) const {
        return (static_cast<uint32_t>(id) * 2654435769u) & static_cast<uint32_t>(slots_.size() - 1);
    }
    // Twice the live entries' room (at least 64 slots), the given-up slots left behind.
    void grow() {
        size_t size = 64;
        while (size * 3 < (live_ + 1) * 8) size *= 2;
        std::vector<entry> old = std::move(slots_);
        slots_.assign(size, entry{kFree, -1});
        live_ = used_ = 0;
        for (const entry& e : old)
            if (e.id != kFree && e.id != kGone) set(e.id, e.place);
    }
    std::vector<entry> slots_;
    size_t live_ = 0;
    size_t used_ = 0;  // live and given-up slots
};

struct page_class_index {
    std::map<int32_t, std::set<std::pair<int, int>>> classes;  // class -> {(free room, page)}
    std::set<int> emptied;
    std::vector<int32_t> key_of;  // per page: class key, or kUnused
    std::vector<int> free_of;
    int first_unused = 0;
    // Per sequence number: page * 4096 + offset / 8, or -1. Empty until first used.
    std::vector<int32_t> where;
    // Per id: where a record lies whose sequence number's entry in `where` is another's.
    id_place_table shared;
    // Per page: the extents of its records, made when first asked for (page_extents.cpp).
    std::vector<page_extents_entry> extents;
    // Per page: the sequence numbers of its records (-1 for none) as far as `upto` bytes,
    // for the page choice's test that a page holds no record of a number yet; the page
    // fills at its end, so a test reads only the records added since the last one. Empty
    // until first used; an entry is dropped when records are cut out of its page.
    struct held_seqs {
        int upto = 0;
        std::vector<int32_t> seqs;
    };
    std::vector<held_seqs> held;
};

namespace {

int32_t class_key(int kind, int layer) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(kind)) << 16) |
                                static_cast<uint16_t>(layer));
}

void forget(page_class_index* ix, int page) {
    const int32_t key = ix->key_of[page];
    if (key == kUnused) return;
    if (key == kEmptiedKey) ix->emptied.erase(page);
    auto it = ix->classes.find(key);
    if (it != ix->classes.end()) {
        it->second.erase({ix->free_of[page], page});
        if (it->second.empty()) ix->classes.erase(it);
    }
    ix->key_of[page] = kUnused;
}

// An emptied page is also a page of class (0, 0), as the scan would see it.
void learn(page_class_index* ix, const page_entry* pe, int page) {
    if (pe->layer == -1) return;
    const int32_t key = class_key(pe->kind, pe->layer);
    const int room = pe->capacity - pe->used;
    ix->key_of[page] = key;
    ix->free_of[page] = room;
    ix->classes[key].insert({room, page});
    if (key == kEmptiedKey) ix->emptied.insert(page);
}

// A page that stays in its class (each commit to it) only changes its free room: its
// entry moves within the class's order, reusing its node. False when the class changes.
bool move_within_class(page_class_index* ix, const page_entry* pe, int page) {
    if (pe->layer == -1) return false;
    const int32_t key = class_key(pe->kind, pe->layer);
    if (ix->key_of[page] != key) return false;
    auto it = ix->classes.find(key);
    if (it == ix->classes.end()) return false;
    std::set<std::pair<int, int>>& order = it->second;
    const auto at = order.find({ix->free_of[page], page});
    if (at == order.end()) return false;
    const int room = pe->capacity - pe->used;
    const std::pair<int, int> now{room, page};
    // A page being filled usually keeps its place among its class's (the others' rooms
    // lie below its own): its room then changes in place, the order as it was.
    if ((at == order.begin() || *std::prev(at) < now) && (std::next(at) == order.end() || now < *std::next(at))) {
        const_cast<std::pair<int, int>&>(*at).first = room;
    } else {
        auto node = order.extract(at);
        node.value().first = room;
        order.insert(std::move(node));
    }
    ix->free_of[page] = room;
    return true;
}

page_class_index* index_of(krd* drawing) {
    if (drawing->page_index == nullptr) {
        drawing->page_index = new page_class_index;
        page_index_rebuild(drawing);
    }
    return drawing->page_index;
}

}  // namespace

void page_index_rebuild(krd* drawing) {
    store_changed();
    page_class_index* ix = drawing->page_index;
    if (ix == nullptr) {
        ix = new page_class_index;
        drawing->page_index = ix;
    }
    ix->classes.clear();
    ix->emptied.clear();
    ix->key_of.assign(kMaxPages, kUnused);
    ix->free_of.assign(kMaxPages, 0);
    ix->where.clear();
    ix->shared.clear();
    ix->extents.clear();
    ix->held.clear();
    ix->first_unused = kMaxPages;
    if (drawing->pages == nullptr) return;
    for (int p = 0; p < kMaxPages; ++p) {
        const page_entry* pe = &drawing->pages[p];
        if (pe->layer == -1 && ix->first_unused == kMaxPages) ix->first_unused = p;
        learn(ix, pe, p);
    }
}

void page_index_update(krd* drawing, int page) {
    if (drawing->pages == nullptr || page < 0 || page >= kMaxPages) return;
    page_class_index* ix = index_of(drawing);
    page_extents_drop(drawing, page);
    const page_entry* pe = &drawing->pages[page];
    // A page that lost records is read again before it grows past what was read.
    if (!ix->held.empty() && ix->held[static_cast<size_t>(page)].upto > pe->used)
        ix->held[static_cast<size_t>(page)] = page_class_index::held_seqs{};
    if (!move_within_class(ix, pe, page)) {
        forget(ix, page);
        learn(ix, pe, page);
    }
    if (pe->layer == -1) {
        if (page < ix->first_unused) ix->first_unused = page;
    } else if (page == ix->first_unused) {
        while (ix->first_unused < kMaxPages && drawing->pages[ix->first_unused].layer != -1) ++ix->first_unused;
    }
}

std::vector<page_extents_entry>* page_extents_table(krd* drawing, bool make) {
    if (drawing->page_index == nullptr && !make) return nullptr;
    return &index_of(drawing)->extents;
}

void page_index_free(krd* drawing) {
    store_changed();
    delete drawing->page_index;
    drawing->page_index = nullptr;
}

bool page_holds_seq(const page_entry* page, int seq) {
    if (page->buffer == nullptr) return false;
    const uint8_t* p = page->buffer;
    const uint8_t* end = page->buffer + page->used;
    while (p + kObjHeaderBytes <= end) {
        const auto* h = reinterpret_cast<const object_header*>(p);
        if (h->bytecn <= 0) break;
        if (h->segid != 0 && objid_seq(h->segid) == seq) return true;
        p += h->bytecn;
    }
    return false;
}

namespace {

// page_holds_seq through the page's entry of held numbers: the records it has not read
// yet are read and their numbers kept, up to the same end the scan stops at.
bool page_holds_seq_known(page_class_index* ix, const page_entry* page, int index, int seq) {
    if (page->buffer == nullptr) return false;
    if (ix->held.empty()) ix->held.resize(kMaxPages);
    page_class_index::held_seqs& e = ix->held[static_cast<size_t>(index)];
    // A page that lost records since it was read is read again.
    if (e.upto > page->used) {
        e.upto = 0;
        e.seqs.clear();
    }
    while (e.upto + kObjHeaderBytes <= page->used) {
        const auto* h = reinterpret_cast<const object_header*>(page->buffer + e.upto);
        if (h->bytecn <= 0) break;
        e.seqs.push_back(h->segid != 0 ? objid_seq(h->segid) : -1);
        e.upto += h->bytecn;
    }
    return std::find(e.seqs.begin(), e.seqs.end(), static_cast<int32_t>(seq)) != e.seqs.end();
}

}  // namespace

page_pick page_index_pick(krd* drawing, int length, int page_kind, int layer, int seq) {
    page_class_index* ix = index_of(drawing);
    page_pick pick{-1, -1, ix->first_unused >= kMaxPages, ix->first_unused, false};
    // The scan sees only the entries before the first never-used one.
    const int limit = ix->first_unused;
    auto usable = [&](int page) {
        return page < limit && !(seq > 0 && page_holds_seq_known(ix, &drawing->pages[page], page, seq));
    };
    auto it = ix->classes.find(class_key(page_kind, layer));
    if (it != ix->classes.end()) {
        pick.class_has_pages = !it->second.empty();
        // Smallest free room that holds the record, lowest page among equals; a room of
        // the whole page size is never a best fit.
        for (auto c = it->second.lower_bound({length, -1}); c != it->second.end(); ++c) {
            if (c->first >= kPageMaxBytes) break;
            if (usable(c->second)) {
                pick.best = c->second;
                break;
            }
        }
    }
    for (int page : ix->emptied) {
        if (page >= limit) break;
        if (usable(page)) {
            pick.emptied = page;
            break;
        }
    }
    return pick;
}

namespace {

constexpr int kSeqSlots = 1000000;

int32_t packed(int page, int offset) { return (offset % 8 == 0) ? page * 4096 + offset / 8 : -1; }

// The stored id of the record at a packed place, or 0 when the place holds none.
object_id id_at(const krd* drawing, int32_t w) {
    const int page = w / 4096;
    const int offset = (w % 4096) * 8;
    if (page < 0 || page >= kMaxPages) return 0;
    const page_entry* pe = &drawing->pages[page];
    if (pe->layer == -1 || pe->buffer == nullptr || offset + kObjHeaderBytes > pe->used) return 0;
    return reinterpret_cast<const object_header*>(pe->buffer + offset)->segid;
}

// The record of `id` lies at (page, offset). A record of the same sequence number still
// at the place the map gives keeps being found through the side table.
void note(const krd* drawing, page_class_index* ix, object_id id, int page, int offset) {
    if (ix->where.empty() || !objid_is_stored(id)) return;
    const int seq = objid_seq(id);
    int32_t& slot = ix->where[seq];
    const int32_t w = packed(page, offset);
    if (slot >= 0 && slot != w) {
        const object_id other = id_at(drawing, slot);
        if (other != id && objid_is_stored(other) && objid_seq(other) == seq) ix->shared.set(other, slot);
    }
    if (!ix->shared.empty()) ix->shared.erase(id);
    slot = w;
}

void build_map(krd* drawing, page_class_index* ix) {
    ix->where.assign(kSeqSlots, -1);
    for (int page = 0; page < kMaxPages; ++page) {
        const page_entry* pe = &drawing->pages[page];
        if (pe->layer == -1 || pe->buffer == nullptr) continue;
        for (int offset = 0; offset + kObjHeaderBytes <= pe->used;) {
            const auto* h = reinterpret_cast<const object_header*>(pe->buffer + offset);
            if (h->bytecn <= 0) break;
            note(drawing, ix, h->segid, page, offset);
            offset += h->bytecn;
        }
    }
}

}  // namespace

object_header* page_lookup_find(krd* drawing, int page, object_id id) {
    page_class_index* ix = index_of(drawing);
    if (ix->where.empty()) build_map(drawing, ix);
    int32_t w = ix->where[objid_seq(id)];
    if ((w < 0 || w / 4096 != page) && !ix->shared.empty()) {
        const int32_t at = ix->shared.find(id);
        if (at >= 0) w = at;
    }
    if (w < 0 || w / 4096 != page) return nullptr;
    const page_entry* pe = &drawing->pages[page];
    const int offset = (w % 4096) * 8;
    if (pe->buffer == nullptr || offset + kObjHeaderBytes > pe->used) return nullptr;
    auto* h = reinterpret_cast<object_header*>(pe->buffer + offset);
    return h->segid == id ? h : nullptr;
}

page_lookup_view page_lookup_view_of(krd* drawing) {
    page_class_index* ix = index_of(drawing);
    if (ix->where.empty()) build_map(drawing, ix);
    return {drawing, ix, &ix->where, &ix->extents};
}

void page_lookup_added(krd* drawing, int page, object_id id, int offset) {
    if (drawing->page_index != nullptr) note(drawing, drawing->page_index, id, page, offset);
}

int32_t page_lookup_shared(const page_class_index* index, object_id id) {
    if (index == nullptr || index->shared.empty()) return -1;
    return index->shared.find(id);
}

void page_lookup_cut(krd* drawing, int page, int offset, int length) {
    page_class_index* ix = drawing->page_index;
    if (ix != nullptr && !ix->held.empty()) ix->held[static_cast<size_t>(page)] = page_class_index::held_seqs{};
    if (ix == nullptr || ix->where.empty()) return;
    const page_entry* pe = &drawing->pages[page];
    const auto* gone = reinterpret_cast<const object_header*>(pe->buffer + offset);
    // Moves the entry of the record at `from` (in the map or the side table) to `to`.
    auto moved = [&](object_id id, int32_t from, int32_t to) {
        if (!objid_is_stored(id)) return;
        int32_t& slot = ix->where[objid_seq(id)];
        if (slot == from) {
            slot = to;
            return;
        }
        if (ix->shared.empty()) return;
        const int32_t at = ix->shared.find(id);
        if (at < 0 || at != from) return;
        if (to < 0)
            ix->shared.erase(id);
        else
            ix->shared.set(id, to);
    };
    moved(gone->segid, packed(page, offset), -1);
    // The records behind move down by the length of the one cut out.
    for (int at = offset + length; at + kObjHeaderBytes <= pe->used;) {
        const auto* h = reinterpret_cast<const object_header*>(pe->buffer + at);
        if (h->bytecn <= 0) break;
        moved(h->segid, packed(page, at), packed(page, at - length));
        at += h->bytecn;
    }
}
