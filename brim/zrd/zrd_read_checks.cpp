// The reader's checks beside the sections: page places past a damaged index entry, the
// report of the pages left out, an empty layer table and the object id counter.
#include "zrd/zrd_read_checks.h"

#include <cstdio>
#include <cstring>

#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "lumerk.h"
#include "store/layer_file.h"
#include "store/store.h"

namespace {

struct bad_page {
    int page;
    int layer;
};
// Shared by both readers: zrd_read empties it before a read, the page loops add to it, and
// zrd_read then turns a list that is not empty into the -96 result.
std::vector<bad_page> bad_pages;

constexpr size_t kListedPages = 20;  // the report names this many, then counts the rest

// `at` counts 4-byte words, not bytes: page 3 has its code in word 6 and its size in word 7, at
// bytes 24 and 28.
int32_t index_word(const uint8_t* index, int at) {
    int32_t v;
    std::memcpy(&v, index + 4 * at, 4);
    return v;
}

}  // namespace

bool zrd_read_exact(int32_t file, int64_t file_size, int64_t position, void* buffer, int64_t count) {
    // Comes before the range test, so an empty read succeeds whatever its position is.
    if (count == 0) return true;
    if (position < 0 || count < 0 || position + count > file_size || count > 0x7FFFFFFF) return false;
    if (file_seek(file, static_cast<int32_t>(position), 0) != static_cast<uint32_t>(position)) return false;
    return file_read(file, buffer, static_cast<uint32_t>(count)) == static_cast<int32_t>(count);
}

bool zrd_page_class_ok(int layer, int kind) {
    switch (kind) {
        case PAGE_LAYER: case PAGE_GROUPS: case PAGE_SYMBOLS: case PAGE_SYMBOL_GROUPS: case PAGE_AUX:
        case PAGE_AUX_TYPED: case PAGE_LAYER_3D: case PAGE_GROUPS_3D: case PAGE_SYMBOLS_3D:
        case PAGE_SYMBOL_GROUPS_3D: case PAGE_AUX_3D: case PAGE_AUX_TYPED_3D:
            break;
        default:
            return false;
    }
    // Layer 0 is refused only together with PAGE_LAYER; the other kinds may use it.
    return layer >= 0 && layer <= kMaxObjectLayer && !(layer == 0 && kind == PAGE_LAYER);
}

void zrd_pages_reset() {
    krd* d = cur_krd;
    for (int i = 0; i < kPageTableEntries; ++i) {
        page_entry* pe = &d->pages[i];
        // Layer -1 marks an entry not yet in use. It must stay, because zrd_id_counter_check ends
        // its scan at the first one.
        if (pe->layer == -1) continue;
        if (pe->buffer != nullptr) std::memset(pe->buffer, 0, static_cast<size_t>(pe->capacity));
        pe->layer = 0;
        pe->kind = 0;
        pe->used = 0;
        pe->count = 0;
    }
}

bool zrd_page_size_ok(int32_t size) { return size >= 0 && size <= kPageMaxBytes; }

// With a section at 1000 of 600 bytes and sizes 100, 200 and 300, both passes give 1000, 1100 and
// 1300. If the middle size reads -5, page 0 keeps forward 1000 and page 2 keeps backward 1300. If
// it reads 250, page 2 gets forward 1350 and backward 1300, and the caller tries both against the
// page's records.
std::vector<zrd_page_place> zrd_page_places(const uint8_t* index, int highest, int64_t section_offset,
                                            int64_t section_size) {
    std::vector<zrd_page_place> places(static_cast<size_t>(highest + 1));
    int64_t at = section_offset;
    for (int p = 0; p <= highest; ++p) {
        zrd_page_place& place = places[static_cast<size_t>(p)];
        place.code = index_word(index, 2 * p);
        place.size = index_word(index, 2 * p + 1);
        place.forward = at;
        // The place is stored before the size is tested, so a damaged page keeps its own start and
        // only the pages after it become unknown. Once -1, `at` stays -1.
        if (at >= 0 && zrd_page_size_ok(place.size))
            at += place.size;
        else
            at = -1;
    }
    at = section_offset + section_size;
    for (int p = highest; p >= 0; --p) {
        zrd_page_place& place = places[static_cast<size_t>(p)];
        // Here the size is needed to find the page's own start, so a damaged page gets -1 itself,
        // as do all pages before it. Sums that would fall before the section also end the pass.
        if (at >= 0 && zrd_page_size_ok(place.size) && at - place.size >= section_offset)
            at -= place.size;
        else
            at = -1;
        place.backward = at;
    }
    return places;
}

void zrd_bad_pages_clear() { bad_pages.clear(); }

void zrd_bad_page(int page, int layer) { bad_pages.push_back({page, layer}); }

bool zrd_bad_pages_any() { return !bad_pages.empty(); }

std::string zrd_bad_pages_text() {
    std::string text = get_string(1556);
    text += "\n";
    text += get_string(8848);
    char item[64];
    // With 25 bad pages the text names the first 20 and ends in "and 5 more".
    for (size_t i = 0; i < bad_pages.size() && i < kListedPages; ++i) {
        std::snprintf(item, sizeof item, "%s page %d (layer %d)", i == 0 ? "" : ",", bad_pages[i].page,
                      bad_pages[i].layer);
        text += item;
    }
    if (bad_pages.size() > kListedPages) {
        std::snprintf(item, sizeof item, " and %zu more", bad_pages.size() - kListedPages);
        text += item;
    }
    return text;
}

void zrd_layer_table_repair() {
    layers_default_names(cur_krd);
    error_box(get_string(8850));
}

// Must run after the pages are read, since it walks their records for the highest stored sequence
// number.
void zrd_id_counter_check() {
    krd* d = cur_krd;
    int highest = 0;
    if (d->pages != nullptr)
        for (int p = 0; p < kMaxPages; ++p) {
            const page_entry* pe = &d->pages[p];
            if (pe->layer == -1) break;
            if (pe->buffer == nullptr) continue;
            for (int at = 0; at + kObjHeaderBytes <= pe->used;) {
                const auto* h = reinterpret_cast<const object_header*>(pe->buffer + at);
                // A length below the header size, such as 0, would keep the walk from moving on.
                if (h->bytecn < kObjHeaderBytes) break;
                if (objid_is_stored(h->segid) && objid_seq(h->segid) > highest) highest = objid_seq(h->segid);
                at += h->bytecn;
            }
        }
    const int32_t counter = cur_settings->id_counter;
    // With an unusable counter of 0 and 57 as the highest number found, the counter becomes 58;
    // with no stored ids it becomes 1.
    if (counter >= 1 && counter <= kIdSeqLimit) return;
    // The next sequence number after the objects'; past the limit, the store refuses new
    // objects with its own message.
    cur_settings->id_counter = highest + 1;
    error_box(get_string(8851));
}
