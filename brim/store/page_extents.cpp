// The extents of each page's records, for the redraw's walk to pass over the pages that
// lie wholly outside the window without visiting their records.
//
// Each entry also holds every record's box, so that the walk of a page that the window
// only partly covers reads a row of boxes instead of every record's header.
//
// An entry is made from the page's records when the walk first asks for it, and dropped
// by every change to the page and by every lookup or walk that hands out a pointer
// through which the page's records may be written (page_extents_drop), so that it is
// never stale. Deleted records count as well: deleting or restoring one changes nothing.
#include <climits>
#include <utility>

#include "frame/drawing_records.h"
#include "store/store_internal.h"

void page_extents_drop(krd* drawing, int page) {
    if (drawing == nullptr) return;
    std::vector<page_extents_entry>* table = page_extents_table(drawing, false);
    if (table != nullptr && page >= 0 && page < static_cast<int>(table->size())) (*table)[page].valid = false;
}

const page_extents_entry& page_extents_get(krd* drawing, int page) {
    std::vector<page_extents_entry>& table = *page_extents_table(drawing, true);
    if (table.empty()) table.resize(kMaxPages);
    page_extents_entry& e = table[page];
    if (e.valid) return e;
    std::vector<record_box> boxes = std::move(e.boxes);  // keeps its room
    boxes.clear();
    e = page_extents_entry{};
    e.boxes = std::move(boxes);
    e.x1 = e.y1 = INT32_MAX;
    e.x2 = e.y2 = INT32_MIN;
    const page_entry* pe = &drawing->pages[page];
    if (pe->count > 0) e.boxes.reserve(static_cast<size_t>(pe->count));
    // The records as the walk sees them: up to the first empty or broken header.
    for (int at = 0; pe->buffer != nullptr && at + kObjHeaderBytes <= pe->used;) {
        const auto* h = reinterpret_cast<const object_header*>(pe->buffer + at);
        if (h->segid == 0 || h->bytecn <= 0) break;
        if (h->x1 < e.x1) e.x1 = h->x1;
        if (h->y1 < e.y1) e.y1 = h->y1;
        if (h->x2 > e.x2) e.x2 = h->x2;
        if (h->y2 > e.y2) e.y2 = h->y2;
        int16_t kind = h->type;
        if (kind < 0 || kind > 255 || objid_is_temp(h->segid)) {
            e.any_kind = true;
            kind = -1;
        } else {
            e.kinds[kind >> 6] |= uint64_t{1} << (kind & 63);
        }
        e.boxes.push_back(record_box{h->x1, h->y1, h->x2, h->y2, static_cast<int16_t>(at), kind});
        at += h->bytecn;
    }
    e.valid = true;
    return e;
}
