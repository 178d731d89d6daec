// The full-page drawing generator.
#include "common/full_pages.h"

#include <cstring>
#include <vector>

#include "common/drawing_mix.h"
#include "core/drawing_records.h"
#include "store/store.h"

namespace {

// Fills pages by writing finished records into their buffers, without the store's commit calls.
// For each page the generator reserves the buffer, appends random records while a largest one is
// sure to fit, closes the gap with one text of the exact length, and then sets the page's own
// fields. The record maker carries the page, the layer and the random state from record to record.
// The largest random record is 72 header bytes, 4 for the count and 15 offsets of 12, 256 in
// total.
constexpr int kMaxRecord = 72 + 4 + 15 * 12;  // a line set of 16 points

// Set page and layer before making a page's records: put copies both into the headers, and the
// page number also goes into the object id.
struct record_maker {
    mix_random rng;
    int page = 0;
    int layer = 1;

    // One record of `kind` with `data`, padded to 8 bytes, at `out`; its length.
    int put(uint8_t* out, int kind, const void* data, int size) {
        object_header h{};
        h.segid = objid_make(cur_settings->id_counter++, page);
        h.type = static_cast<int16_t>(kind);
        h.layer = static_cast<int16_t>(layer);
        h.page_kind = PAGE_LAYER;
        h.color = static_cast<int16_t>(1 + layer);
        h.pos_x = rng.coordinate();
        h.pos_y = rng.coordinate();
        h.x1 = h.pos_x - 500;
        h.y1 = h.pos_y - 500;
        h.x2 = h.pos_x + 500;
        h.y2 = h.pos_y + 500;
        // Rounds up to a multiple of 8: an arc's 20 data bytes give 99 / 8 * 8 = 96.
        const int length = (72 + size + 7) / 8 * 8;
        h.bytecn = static_cast<int16_t>(length);
        // Cleared first, so the padding behind the data is zero whatever the buffer held.
        std::memset(out, 0, static_cast<size_t>(length));
        std::memcpy(out, &h, sizeof h);
        if (size > 0) std::memcpy(out + 72, data, static_cast<size_t>(size));
        return length;
    }

    // Takes 2 to 16 points; the data has room for 15 offsets, one fewer than the points.
    int lineset(uint8_t* out, int points) {
        uint8_t data[4 + 15 * 12];
        const int16_t n = static_cast<int16_t>(points - 1), f = 0;
        std::memcpy(data, &n, 2);
        std::memcpy(data + 2, &f, 2);
        for (int i = 0; i < points - 1; ++i) {
            const int32_t d[3] = {static_cast<int32_t>(rng.next() % 20000), static_cast<int32_t>(rng.next() % 20000), 0};
            std::memcpy(data + 4 + 12 * i, d, 12);
        }
        return put(out, KIND_LINESET, data, 4 + 12 * (points - 1));
    }

    // A text record of exactly `length` bytes (at least 96, a multiple of 8).
    int text(uint8_t* out, int length) {
        uint8_t data[kMaxRecord * 2] = {};
        const int32_t size = 250;
        const int16_t words[7] = {0, 0, 100, 4, 2, 0, 45};
        std::memcpy(data, &size, 4);
        std::memcpy(data + 4, words, sizeof words);
        // What remains after the header, the 18 bytes of fields and the terminator: a length of
        // 104 leaves 13 characters. The sum is already a multiple of 8, so put adds no padding.
        const int chars = length - 72 - 18 - 1;
        std::memset(data + 18, 'A' + page % 26, static_cast<size_t>(chars));
        return put(out, KIND_TEXT, data, 18 + chars + 1);
    }

    int mixed(uint8_t* out) {
        const uint32_t pick = rng.next() % 10;
        if (pick < 7) return lineset(out, 2 + static_cast<int>(rng.next() % 15));
        if (pick < 8) {
            const int32_t r = 1000 + static_cast<int32_t>(rng.next() % 5000);
            const int32_t arc[5] = {r, r, 0, 0, r};
            return put(out, KIND_ARC, arc, sizeof arc);
        }
        if (pick < 9) {
            const int32_t r = 500 + static_cast<int32_t>(rng.next() % 5000);
            return put(out, KIND_CIRCLE, &r, sizeof r);
        }
        return text(out, 104);
    }
};

}  // namespace

int64_t bench_fill_full_pages(int pages, uint64_t seed) {
    if (pages > kMaxPages) pages = kMaxPages;
    record_maker make{mix_random{seed}};
    std::vector<uint8_t> record(kMaxRecord * 2);
    int64_t objects = 0;
    for (int p = 0; p < pages; ++p) {
        // A refused page ends the fill; the pages before it stay complete and counted.
        if (!page_reserve(p, kPageMaxBytes)) break;
        page_entry* pe = &cur_krd->pages[p];
        make.page = p;
        make.layer = 1 + p % 8;
        int used = 0, count = 0;
        // Whole records while a largest one still fits with room for the filler behind.
        while (kPageMaxBytes - used >= kMaxRecord + 96) {
            used += make.mixed(pe->buffer + used);
            ++count;
        }
        // The last record takes exactly what is left.
        used += make.text(pe->buffer + used, kPageMaxBytes - used);
        ++count;
        pe->layer = static_cast<int16_t>(make.layer);
        pe->kind = PAGE_LAYER;
        pe->used = static_cast<int16_t>(used);
        pe->count = static_cast<int16_t>(count);
        cur_settings->highest_page = p;
        objects += count;
    }
    // The buffers and page entries were changed directly, so the store is told once, after the
    // last page.
    page_table_changed();
    return objects;
}
