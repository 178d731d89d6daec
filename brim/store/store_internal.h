// Shared state of the object store's own files; not for other subsystems.
#pragma once
#include <cstdint>
#include <vector>

#include "store/store.h"

struct krd;

// One record of a page as the view's walk first tests it: its header extents coarsely,
// as the cells of its page's extents they span (page_extents_entry), where it lies and
// its kind (-1: a kind outside 0..255 or a temporary id, never passed over).
struct record_cell {
    uint32_t cells;
    int16_t offset, kind;
};
static_assert(sizeof(record_cell) == 8);
// The extents of one page's records, as the redraw's walk asks for them: the union of
// their header extents and the kinds they are of, and each record in page order (read
// in a row, so that the walk finds the records in the window without touching the
// others). Never written to a file.
//
// The cells cut the page's extents into at most 128 a side (cell = (x - x1) >> shift);
// a record's `cells` holds, a byte each, x1, y1, 127 - x2 and 127 - y2 of the cells its
// box spans. Rounded outwards, so a box that meets a window meets its cells.
struct page_extents_entry {
    bool valid = false;
    bool any_kind = false;        // a record of kind -1 (above)
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The records the walks hand out (not deleted or purged): whether there are any, and
    // the least and greatest of both corners of their boxes, as the drawing's extents
    // take them (a box whose corners are the wrong way round spans both).
    bool any_walked = false;
    int32_t walked_x1 = 0, walked_y1 = 0, walked_x2 = 0, walked_y2 = 0;
    uint64_t kinds[4] = {0, 0, 0, 0};  // bit k: a record of kind k
    uint8_t cell_shift_x = 0, cell_shift_y = 0;
    std::vector<record_cell> records;
};
// The cell of a page's extents in which v lies, along one side (0 to 127). Clamped, so
// that the cells keep the order of the values even for a box whose corners are the wrong
// way round (the union of the extents then need not hold it).
inline uint32_t page_cell_of(int32_t v, int32_t origin, uint8_t shift) {
    const int64_t d = static_cast<int64_t>(v) - origin;
    if (d < 0) return 0;
    const int64_t cell = d >> shift;
    return cell > 127 ? 127 : static_cast<uint32_t>(cell);
}
// The flags of the records the page walks pass over.
inline constexpr int16_t kWalkSkipped = OBJ_DELETED | OBJ_PURGE;
// The page extents of a drawing, one entry a page once made (empty until then); null
// when the drawing has no page index yet and `make` is not set.
std::vector<page_extents_entry>* page_extents_table(krd* drawing, bool make);
// The page's records may change: its extents are made again when next asked for. Called
// by everything that changes a page or hands out a pointer through which its records
// may be written.
void page_extents_drop(krd* drawing, int page);
// The extents of a page, made from its records when not known.
const page_extents_entry& page_extents_get(krd* drawing, int page);

// The one-entry lookup cache is dropped whenever records move or buffers change.
void lookup_cache_drop();
// What store_changes counts.
extern uint64_t g_store_changes;
inline void store_changed() { ++g_store_changes; }
// Page choice by class: kept in step with the page table.
void page_index_update(krd* drawing, int page);
void page_index_rebuild(krd* drawing);
void page_index_free(krd* drawing);
// The best page for a record as the page choice rule picks it, or -1; the first
// emptied page in scan order (or -1); whether every entry is in use; whether the
// record's class already has pages (all of them too full for it).
struct page_pick {
    int best;
    int emptied;
    bool all_scanned;
    int first_unused;
    bool class_has_pages;
};
page_pick page_index_pick(krd* drawing, int length, int page_kind, int layer, int seq);
// The record of an id in its page through the map of sequence numbers, or null when
// the map does not know it (the caller then scans the page).
object_header* page_lookup_find(krd* drawing, int page, object_id id);
// The map of sequence numbers (page * 4096 + offset / 8, or -1; an entry for every
// sequence number), made when first asked for, and the page extents table (its entries,
// possibly none), for a lookup that reads them in place: members of the drawing's index
// `index`, they stay where they are while that index lives.
struct page_lookup_view {
    const krd* drawing = nullptr;
    const page_class_index* index = nullptr;
    const std::vector<int32_t>* where = nullptr;
    std::vector<page_extents_entry>* extents = nullptr;
};
page_lookup_view page_lookup_view_of(krd* drawing);
// A committed record took its id at this offset of a page (or a scan found it there).
void page_lookup_added(krd* drawing, int page, object_id id, int offset);
// Where the side table of the index puts a record whose sequence number another record
// holds in the map (packed as in the map), or -1.
int32_t page_lookup_shared(const page_class_index* index, object_id id);
// The record at this offset of a page is about to be cut out, and those behind moved.
void page_lookup_cut(krd* drawing, int page, int offset, int length);
// True when a page holds a record with sequence number seq (deleted or not).
bool page_holds_seq(const page_entry* page, int seq);
// Frees every page buffer and the page table of a drawing (no other release work).
void store_free_pages(krd* drawing);
// Moves the records behind `record` down over it; the page keeps its buffer.
void page_cut_record(page_entry* page, uint8_t* record);
// The page that holds a record pointer, or -1.
int page_of_record(const uint8_t* record);
