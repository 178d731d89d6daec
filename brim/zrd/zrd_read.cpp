// The drawing file reader.
//
// Nothing the file says is used before it is checked: every section must lie inside the
// file, the settings are taken only when the counts the reader relies on are sane, the
// page index must have the size the settings give, the pages must lie inside their
// section and fit a page, and each page's records must fill it exactly.
#include <cstring>
#include <memory>
#include <vector>

#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_io.h"
#include "lumerk.h"
#include "store/app_data.h"
#include "store/layer_file.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "zrd/attribute_section.h"
#include "zrd/zrd.h"
#include "zrd/zrd_read_pages.h"
#include "zrd/zrd_convert.h"
#include "zrd/zrd_read_checks.h"

namespace {

int maker_mark = 0;

// The section table of an old file's head: 12 entries {offset, size, word, 6 bytes}.
struct old_section {
    int32_t offset;
    int32_t size;
    int16_t word;
    uint8_t spare[6];
};
static_assert(sizeof(old_section) == 16);
old_section old_sections[12];

constexpr int kMaxStringsSection = 65536;  // far above 168 + the 41 slots

int32_t get_i32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int16_t get_i16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

struct source {
    int32_t file;
    int64_t size;

    bool read_at(int64_t position, void* buffer, int64_t count) const {
        if (count == 0) return true;
        if (position < 0 || count < 0 || position + count > size || count > 0x7FFFFFFF) return false;
        if (file_seek(file, static_cast<int32_t>(position), 0) != static_cast<uint32_t>(position)) return false;
        return file_read(file, buffer, static_cast<uint32_t>(count)) == static_cast<int32_t>(count);
    }
};

struct section {
    int32_t offset;
    int32_t size;
};

bool section_in_file(const section& s, int64_t file_size) {
    if (s.size < 0) return false;
    if (s.size == 0) return true;
    return s.offset >= 0 && static_cast<int64_t>(s.offset) + s.size <= file_size;
}

bool ensure_page_table() {
    krd* d = cur_krd;
    if (d->pages != nullptr) return true;
    d->pages = static_cast<page_entry*>(mem_alloc(kPageTableEntries * sizeof(page_entry)));
    if (d->pages == nullptr) return false;
    for (int i = 0; i < kPageTableEntries; ++i) d->pages[i] = page_entry{-1, 0, 0, 0, 0, nullptr};
    return true;
}

bool ensure_slots() {
    krd* d = cur_krd;
    if (d->slots == nullptr) d->slots = static_cast<open_slot*>(mem_alloc(kOpenSlots * sizeof(open_slot)));
    if (d->slots == nullptr) return false;
    obj_slots_reset();
    return true;
}

// The settings section: read into a copy first and taken only when the page count and
// the reference count it gives can be used.
bool read_settings(const source& in, const section& s) {
    if (s.size > kSettingsRecordSize) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(s.size));
    if (!in.read_at(s.offset, bytes.data(), s.size)) return false;
    auto copy = std::make_unique<settings_record>(*cur_settings);
    if (!bytes.empty() && settings_section0_read(copy.get(), bytes.data(), bytes.size()) != 0) return false;
    if (copy->highest_page < 0 || copy->highest_page >= kMaxPages) return false;
    if (copy->ref_count < 0) return false;  // the id counter is checked against the pages
    settings_symbol_place_check(copy.get());
    if (settings_section_holds_display_form(bytes.size())) settings_display_form_check(copy.get());
    *cur_settings = *copy;
    return true;
}

bool read_colours(const source& in, const section& s) {
    if (s.size > kZrdColourBytes) return false;
    if (!in.read_at(s.offset, cur_krd->palette, s.size)) return false;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = cur_krd->palette[i];
        cur_krd->colors[i] = static_cast<COLORREF>(c[0] | (c[1] << 8) | (c[2] << 16));
    }
    return true;
}

bool read_strings(const source& in, const section& s) {
    if (s.size > kMaxStringsSection) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(s.size));
    if (!in.read_at(s.offset, bytes.data(), s.size)) return false;
    return settings_section4_read(cur_settings, bytes.data(), bytes.size()) == 0;
}

// Reads one page at `at` into its reserved buffer and checks it: true when it is kept
// (the entry takes its class and counts), false when it fails the check or does not lie
// inside the pages section there (the buffer is left zeroed).
bool read_one_page(const source& in, const section& pages, int page, int64_t at, int32_t size, int layer, int kind) {
    page_entry* pe = &cur_krd->pages[page];
    const bool inside = at >= pages.offset && at + size <= static_cast<int64_t>(pages.offset) + pages.size;
    if (!inside || !(zrd_page_read_ahead(page, at) || in.read_at(at, pe->buffer, size))) {
        std::memset(pe->buffer, 0, static_cast<size_t>(size));
        return false;
    }
    int16_t used = static_cast<int16_t>(size), count = 0;
    if (page_check(pe->buffer, &used, &count) != 0) {
        std::memset(pe->buffer, 0, static_cast<size_t>(size));
        return false;
    }
    pe->layer = static_cast<int16_t>(layer);
    pe->kind = static_cast<int16_t>(kind);
    pe->used = used;
    pe->count = count;
    return true;
}

// The pages and their index. A page that cannot be kept is emptied and noted as a bad
// page; the others are kept, also behind an index entry whose size is damaged (they are
// found from the section's end). False only when the index itself does not fit the
// drawing or memory runs out.
bool read_pages(const source& in, const section& pages, const section& index_section) {
    const int highest = cur_settings->highest_page;
    if (index_section.size != 8 * (highest + 2)) return false;
    std::vector<uint8_t> index(static_cast<size_t>(index_section.size));
    if (!in.read_at(index_section.offset, index.data(), index_section.size)) return false;
    if (!ensure_page_table()) return false;
    const std::vector<zrd_page_place> places = zrd_page_places(index.data(), highest, pages.offset, pages.size);

    krd* d = cur_krd;
    zrd_pages_reset();
    zrd_pages_read_ahead(in.file, places, pages.offset, pages.size);
    for (int p = 0; p <= highest; ++p) {
        const zrd_page_place& place = places[static_cast<size_t>(p)];
        page_entry* pe = &d->pages[p];
        pe->layer = 0;
        pe->kind = 0;
        pe->used = 0;
        pe->count = 0;
        if (place.size == 0) continue;
        const int layer = static_cast<int16_t>(static_cast<uint32_t>(place.code) >> 16);
        const int kind = static_cast<int16_t>(place.code & 0xFFFF);
        if (!zrd_page_size_ok(place.size) || !zrd_page_class_ok(layer, kind)) {
            zrd_bad_page(p, layer);
            continue;
        }
        if (!page_reserve(p, place.size)) return false;
        if (d->symbol_reload && (kind == PAGE_SYMBOLS || kind == PAGE_SYMBOLS_3D)) {
            std::memset(pe->buffer, 0, static_cast<size_t>(place.size));
            continue;
        }
        // Where the two places differ, an index entry between was damaged: the page is
        // kept at the place where its records fill it exactly.
        if (read_one_page(in, pages, p, place.forward, place.size, layer, kind)) continue;
        if (place.backward != place.forward && read_one_page(in, pages, p, place.backward, place.size, layer, kind))
            continue;
        zrd_bad_page(p, layer);
    }
    page_table_changed();
    return true;
}

bool read_v2000(const source& in) {
    uint8_t raw[8 * kZrdSectionCount];
    if (!in.read_at(kZrdDirectoryOffset, raw, sizeof raw)) return false;
    section dir[kZrdSectionCount];
    for (int s = 0; s < kZrdSectionCount; ++s) {
        dir[s] = {get_i32(raw + 8 * s), get_i32(raw + 8 * s + 4)};
        if (!section_in_file(dir[s], in.size)) return false;
    }
    if (!read_settings(in, dir[ZRD_SETTINGS])) return false;
    if (zrd_read_layers(in.file, dir[ZRD_LAYERS].offset, dir[ZRD_LAYERS].size) != 0) return false;
    uint8_t count[2];
    if (in.read_at(dir[ZRD_LAYERS].offset, count, 2) && get_i16(count) == 0) zrd_layer_table_repair();
    if (!read_colours(in, dir[ZRD_COLOURS])) return false;
    if (ref_section_read(in.file, dir[ZRD_REFERENCES].offset, dir[ZRD_REFERENCES].size) != 0) return false;
    if (!read_strings(in, dir[ZRD_STRINGS])) return false;
    if (!read_pages(in, dir[ZRD_PAGES], dir[ZRD_PAGE_INDEX])) return false;
    zrd_id_counter_check();
    int32_t size = dir[ZRD_AUX].size;
    if (size != 0 && aux_section_copy(0, in.file, dir[ZRD_AUX].offset, &size) != 0) return false;
    size = dir[ZRD_ATTRDB].size;
    if (size != 0 && attribute_section_copy(0, in.file, cur_krd->file_name, dir[ZRD_ATTRDB].offset, &size) != 0)
        return false;
    size = dir[ZRD_APPDATA].size;
    if (size != 0 && appdata_io(0, in.file, dir[ZRD_APPDATA].offset, &size) != 0) return false;
    return true;
}

}  // namespace

int page_check(uint8_t* buffer, int16_t* used, int16_t* count) {
    const int total = *used;
    int records = 0;
    int at = 0;
    if (total >= 1 && total <= kPageMaxBytes) {
        // A record is taken while its header lies inside the page and its length, a
        // multiple of 8 as every record's is, fits what remains.
        while (total - at >= kObjHeaderBytes) {
            auto* h = reinterpret_cast<object_header*>(buffer + at);
            if (h->bytecn < kObjHeaderBytes || h->bytecn > total - at || h->bytecn % 8 != 0) break;
            if (h->weight < 0 || h->weight > 127) h->weight = 0;
            if (h->style < 0 || h->style > 15) h->style = 0;
            if (h->color < 0 || h->color > 255) h->color = 1;
            ++records;
            at += h->bytecn;
        }
        if (at == total && records <= 0x7FFF) {
            *count = static_cast<int16_t>(records);
            return 0;
        }
    }
    *used = 0;
    *count = 0;
    return -99;
}

int zrd_read_layers(int32_t file, int32_t offset, int32_t size) {
    krd* d = cur_krd;
    const source in{file, static_cast<int64_t>(offset) + (size > 0 ? size : 0)};
    uint8_t head[4];
    if (size < 4 || !in.read_at(offset, head, 4)) return -99;
    const int n = get_i16(head), m = get_i16(head + 2);
    if (n < 0 || m < 1) return -99;
    const int64_t need = 4 + 24 * static_cast<int64_t>(n) + static_cast<int64_t>(n) * m;
    if (size < need) return -99;
    std::vector<uint8_t> bytes(static_cast<size_t>(need - 4));
    if (!in.read_at(static_cast<int64_t>(offset) + 4, bytes.data(), need - 4)) return -99;
    // The drawing takes the file's layer count and name size where they are larger, so
    // that every name is kept whole; it never shrinks.
    const int count = n > d->layer_count ? n : d->layer_count;
    const int name_size = m > d->layer_name_size ? m : d->layer_name_size;
    if (!layer_tables_grow(d, count, name_size)) return -99;
    if (n > 0) std::memcpy(d->layers, bytes.data(), 24 * static_cast<size_t>(n));
    const uint8_t* names = bytes.data() + 24 * static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        char* slot = d->layer_names[i];
        std::memset(slot, 0, static_cast<size_t>(name_size));
        std::memcpy(slot, names + static_cast<size_t>(i) * m, static_cast<size_t>(m));
        slot[m - 1] = '\0';
    }
    return 0;
}

int zrd_read(const char* file_name, int keep_files) {
    (void)keep_files;
    if (cur_krd == nullptr || cur_settings == nullptr || file_name == nullptr) return -99;
    char path[kPathSize];
    if (std::strlen(file_name) >= sizeof path) return -98;
    std::strcpy(path, file_name);
    const int32_t file = kropen(path, kOpenRead, kShareDenyWrite, 0);
    if (file == kNoFile) return -98;
    const uint32_t end = file_seek(file, 0, 2);
    const source in{file, end == 0xFFFFFFFFu ? 0 : static_cast<int64_t>(end)};

    bool ok = false;
    zrd_bad_pages_clear();
    uint8_t mark[6], word[4];
    if (in.read_at(0, mark, sizeof mark) && in.read_at(kZrdVersionOffset, word, sizeof word)) {
        maker_mark = std::memcmp(mark, "M Q R", 5) == 0 ? 1 : 0;
        const int64_t version = static_cast<int64_t>(get_i32(word)) - kZrdVersionBase;
        cur_krd->file_version = static_cast<int16_t>(version >= -32768 && version <= 32767 ? version : -1);
        // What the drawing held beside its store goes; the file brings its own.
        aux_state_free(cur_krd);
        appdata_free();
        attribute_section_forget(cur_krd);
        if (version == kZrdVersion)
            ok = read_v2000(in);
        else if (version >= 200 && version < kZrdVersion)
            ok = ensure_page_table() && zrd_read_old(path, in.file, in.size, static_cast<int>(version));
    }
    // The store stays usable whatever the file held.
    if (cur_krd->pages != nullptr) page_table_changed();
    if (!ensure_slots()) ok = false;
    file_close(file);
    cur_krd->damaged_file[0] = '\0';
    if (!ok) {
        error_box(get_string(8847));
        return -99;
    }
    if (zrd_bad_pages_any()) {
        // A later save over this file asks first: it would hold less than the file did.
        std::strcpy(cur_krd->damaged_file, path);
        error_box(zrd_bad_pages_text().c_str());
        return -96;
    }
    return 0;
}

int zrd_check_version(const char* file_name, int32_t base, int lowest, int highest) {
    if (file_name == nullptr) return -99;
    char path[kPathSize];
    if (std::strlen(file_name) >= sizeof path) return -99;
    std::strcpy(path, file_name);
    const int32_t file = kropen(path, kOpenRead, kShareDenyWrite, 0);
    if (file == kNoFile) return -99;
    uint8_t word[4];
    const bool read = file_seek(file, kZrdVersionOffset, 0) == static_cast<uint32_t>(kZrdVersionOffset) &&
                      file_read(file, word, 4) == 4;
    file_close(file);
    if (!read) return -99;
    const int64_t version = static_cast<int64_t>(get_i32(word)) - base;
    if (version < lowest || version > highest) {
        error_box(get_string(3019));
        return -99;
    }
    return 0;
}

int zrd_maker_mark() { return maker_mark; }

void zrd_old_sections_clear() {
    for (old_section& s : old_sections) s = old_section{0, 0, -1, {}};
}

void zrd_drawing_free(krd* drawing) {
    aux_state_free(drawing);
    appdata_free_drawing(drawing);
    attribute_section_forget(drawing);
}

namespace {
const drawing_part file_part{0, nullptr, 40, zrd_drawing_free};
const drawing_part_registration file_registration{&file_part};
}  // namespace
