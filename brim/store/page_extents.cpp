// The extents of each page's records, for the redraw's walk to pass over the pages that
// lie wholly outside the window without visiting their records.
//
// Each entry also holds every record's box coarsely, its offset and kind (eight bytes), so
// that the walk of a page that the window only partly covers reads a row of these instead
// of every record's header, and the header only of those that may meet the window.
//
// An entry is made from the page's records when the walk first asks for it, and dropped
// by every change to the page and by every lookup or walk that hands out a pointer
// through which the page's records may be written (page_extents_drop), so that it is
// never stale. Deleted records count as well: deleting or restoring one changes nothing.
#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

#include "core/drawing_records.h"
#include "store/store_internal.h"

namespace {

// The shift that brings the span from `low` to `high` under 128 cells.
uint8_t cell_shift(int32_t low, int32_t high) {
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(high) - low);
    const int width = std::bit_width(span);
    return static_cast<uint8_t>(width > 7 ? width - 7 : 0);
}

uint32_t box_cells(const object_header* h, const page_extents_entry& e) {
    return page_cell_of(h->x1, e.x1, e.cell_shift_x) | page_cell_of(h->y1, e.y1, e.cell_shift_y) << 8 |
           (127 - page_cell_of(h->x2, e.x1, e.cell_shift_x)) << 16 |
           (127 - page_cell_of(h->y2, e.y1, e.cell_shift_y)) << 24;
}

}  // namespace

uint64_t g_store_changes = 0;
uint64_t store_changes() { return g_store_changes; }

void page_extents_drop(krd* drawing, int page) {
    store_changed();
    if (drawing == nullptr) return;
    std::vector<page_extents_entry>* table = page_extents_table(drawing, false);
    if (table != nullptr && page >= 0 && page < static_cast<int>(table->size())) (*table)[page].valid = false;
}

const page_extents_entry& page_extents_get(krd* drawing, int page) {
    std::vector<page_extents_entry>& table = *page_extents_table(drawing, true);
    if (table.empty()) table.resize(kMaxPages);
    page_extents_entry& e = table[page];
    if (e.valid) return e;
    std::vector<record_cell> records = std::move(e.records);  // keeps its room
    records.clear();
    e = page_extents_entry{};
    e.records = std::move(records);
    e.x1 = e.y1 = INT32_MAX;
    e.x2 = e.y2 = INT32_MIN;
    const page_entry* pe = &drawing->pages[page];
    if (pe->count > 0) e.records.reserve(static_cast<size_t>(pe->count));
    // The records as the walk sees them: up to the first empty or broken header.
    for (int at = 0; pe->buffer != nullptr && at + kObjHeaderBytes <= pe->used;) {
        const auto* h = reinterpret_cast<const object_header*>(pe->buffer + at);
        if (h->segid == 0 || h->bytecn <= 0) break;
        if (h->x1 < e.x1) e.x1 = h->x1;
        if (h->y1 < e.y1) e.y1 = h->y1;
        if (h->x2 > e.x2) e.x2 = h->x2;
        if (h->y2 > e.y2) e.y2 = h->y2;
        if (!(h->flags & kWalkSkipped)) {
            if (!e.any_walked) {
                e.any_walked = true;
                e.walked_x1 = e.walked_y1 = INT32_MAX;
                e.walked_x2 = e.walked_y2 = INT32_MIN;
            }
            e.walked_x1 = std::min({e.walked_x1, h->x1, h->x2});
            e.walked_y1 = std::min({e.walked_y1, h->y1, h->y2});
            e.walked_x2 = std::max({e.walked_x2, h->x1, h->x2});
            e.walked_y2 = std::max({e.walked_y2, h->y1, h->y2});
        }
        int16_t kind = h->type;
        if (kind < 0 || kind > 255 || objid_is_temp(h->segid)) {
            e.any_kind = true;
            kind = -1;
        } else {
            e.kinds[kind >> 6] |= uint64_t{1} << (kind & 63);
        }
        e.records.push_back(record_cell{0, static_cast<int16_t>(at), kind});
        at += h->bytecn;
    }
    // The cells, once the extents are known.
    e.cell_shift_x = cell_shift(e.x1, e.x2);
    e.cell_shift_y = cell_shift(e.y1, e.y2);
    for (record_cell& r : e.records) r.cells = box_cells(reinterpret_cast<const object_header*>(pe->buffer + r.offset), e);
    e.valid = true;
    return e;
}
