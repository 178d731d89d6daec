// The drawing file reader.
//
// Nothing the file says is used before it is checked: every section must lie inside the
// file, the settings are taken only when the counts the reader relies on are sane, the
// page index must have the size the settings give, the pages must lie inside their
// section and fit a page, and each page's records must fill it exactly.
#include <cstring>
#include <memory>
#include <vector>

#include "attributes/least_attrdb.h"
#include "frame/drawing_records.h"
#include "frame/file_layer.h"
#include "frame/memory.h"
#include "frame/message_boxes.h"
#include "frame/settings_io.h"
#include "lumerk.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "zrd/zrd.h"
#include "zrd/zrd_read_pages.h"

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

bool known_page_kind(int kind) {
    switch (kind) {
        case PAGE_LAYER: case PAGE_GROUPS: case PAGE_SYMBOLS: case PAGE_SYMBOL_GROUPS: case PAGE_AUX:
        case PAGE_AUX_TYPED: case PAGE_LAYER_3D: case PAGE_GROUPS_3D: case PAGE_SYMBOLS_3D:
        case PAGE_SYMBOL_GROUPS_3D: case PAGE_AUX_3D: case PAGE_AUX_TYPED_3D:
            return true;
        default:
            return false;
    }
}

// A stored page's class: a known page kind, a layer the store can name (0-999), and
// never the class of emptied pages.
bool page_class_ok(int layer, int kind) {
    return known_page_kind(kind) && layer >= 0 && layer < 1000 && !(layer == 0 && kind == PAGE_LAYER);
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
    if (copy->ref_count < 0 || copy->id_counter < 1) return false;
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

// The pages and their index. A page that cannot be kept is emptied and noted in *bad;
// false only when the index or the section is damaged or memory runs out.
bool read_pages(const source& in, const section& pages, const section& index_section, bool* bad) {
    const int highest = cur_settings->highest_page;
    if (index_section.size != 8 * (highest + 2)) return false;
    std::vector<uint8_t> index(static_cast<size_t>(index_section.size));
    if (!in.read_at(index_section.offset, index.data(), index_section.size)) return false;
    int64_t claimed = 0;
    for (int p = 0; p <= highest; ++p) {
        const int32_t size = get_i32(index.data() + 8 * p + 4);
        if (size > 0) claimed += size;
    }
    if (claimed > pages.size) return false;
    if (!ensure_page_table()) return false;

    krd* d = cur_krd;
    for (int i = 0; i < kPageTableEntries; ++i) {
        page_entry* pe = &d->pages[i];
        if (pe->layer == -1) continue;
        if (pe->buffer != nullptr) std::memset(pe->buffer, 0, static_cast<size_t>(pe->capacity));
        pe->layer = 0;
        pe->kind = 0;
        pe->used = 0;
        pe->count = 0;
    }
    zrd_pages_read_ahead(in.file, pages.offset, index.data(), highest);
    int64_t at = pages.offset;
    bool whole = true;
    for (int p = 0; p <= highest && whole; ++p) {
        const int32_t code = get_i32(index.data() + 8 * p);
        const int32_t size = get_i32(index.data() + 8 * p + 4);
        page_entry* pe = &d->pages[p];
        pe->layer = 0;
        pe->kind = 0;
        pe->used = 0;
        pe->count = 0;
        if (size < 0) *bad = true;
        if (size <= 0) continue;
        const int layer = static_cast<int16_t>(static_cast<uint32_t>(code) >> 16);
        const int kind = static_cast<int16_t>(code & 0xFFFF);
        if (!page_class_ok(layer, kind) || size > kPageMaxBytes) {
            *bad = true;
            at += size;
            continue;
        }
        if (!page_reserve(p, size)) {
            whole = false;
            break;
        }
        if (!zrd_page_read_ahead(p) && !in.read_at(at, pe->buffer, size)) {
            whole = false;
            break;
        }
        at += size;
        if (d->symbol_reload && (kind == PAGE_SYMBOLS || kind == PAGE_SYMBOLS_3D)) {
            std::memset(pe->buffer, 0, static_cast<size_t>(size));
            continue;
        }
        int16_t used = static_cast<int16_t>(size), count = 0;
        if (page_check(pe->buffer, &used, &count) != 0) {
            std::memset(pe->buffer, 0, static_cast<size_t>(size));
            *bad = true;
            continue;
        }
        pe->layer = static_cast<int16_t>(layer);
        pe->kind = static_cast<int16_t>(kind);
        pe->used = used;
        pe->count = count;
    }
    page_table_changed();
    return whole;
}

bool read_v2000(const source& in, bool* bad) {
    uint8_t raw[8 * kZrdSectionCount];
    if (!in.read_at(kZrdDirectoryOffset, raw, sizeof raw)) return false;
    section dir[kZrdSectionCount];
    for (int s = 0; s < kZrdSectionCount; ++s) {
        dir[s] = {get_i32(raw + 8 * s), get_i32(raw + 8 * s + 4)};
        if (!section_in_file(dir[s], in.size)) return false;
    }
    if (!read_settings(in, dir[ZRD_SETTINGS])) return false;
    if (zrd_read_layers(in.file, dir[ZRD_LAYERS].offset, dir[ZRD_LAYERS].size) != 0) return false;
    if (!read_colours(in, dir[ZRD_COLOURS])) return false;
    if (ref_section_read(in.file, dir[ZRD_REFERENCES].offset, dir[ZRD_REFERENCES].size) != 0) return false;
    if (!read_strings(in, dir[ZRD_STRINGS])) return false;
    if (!read_pages(in, dir[ZRD_PAGES], dir[ZRD_PAGE_INDEX], bad)) return false;
    int32_t size = dir[ZRD_AUX].size;
    if (size != 0 && aux_section_copy(0, in.file, dir[ZRD_AUX].offset, &size) != 0) return false;
    size = dir[ZRD_ATTRDB].size;
    if (size != 0 && attrdb_copy_with_drawing(0, in.file, cur_krd->file_name, dir[ZRD_ATTRDB].offset, &size) != 0)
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
    // The names are kept in slots of 17 bytes; a longer name is cut to its slot.
    const int kept = m < kLayerNameSize ? m : kLayerNameSize;
    if (n > d->layer_count || d->layers == nullptr || d->layer_names == nullptr) {
        const int want = n > d->layer_count ? n : d->layer_count;
        const auto entry_bytes = static_cast<uint32_t>(want * sizeof(layer_entry));
        const auto name_bytes = static_cast<uint32_t>(want * kLayerNameSize);
        auto* layers = static_cast<layer_entry*>(d->layers ? mem_realloc(d->layers, entry_bytes) : mem_alloc(entry_bytes));
        if (layers == nullptr) return -99;
        d->layers = layers;
        auto* names = static_cast<char (*)[kLayerNameSize]>(d->layer_names ? mem_realloc(d->layer_names, name_bytes)
                                                                          : mem_alloc(name_bytes));
        if (names == nullptr) return -99;
        d->layer_names = names;
        if (n > d->layer_count) {
            d->layer_count = static_cast<int16_t>(n);
            d->layer_name_size = static_cast<int16_t>(kept);
        }
    } else if (m > d->layer_name_size) {
        d->layer_name_size = static_cast<int16_t>(kept);
    }
    if (n > 0) std::memcpy(d->layers, bytes.data(), 24 * static_cast<size_t>(n));
    const uint8_t* names = bytes.data() + 24 * static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        char* slot = d->layer_names[i];
        std::memset(slot, 0, kLayerNameSize);
        std::memcpy(slot, names + static_cast<size_t>(i) * m, static_cast<size_t>(kept));
        slot[kept - 1] = '\0';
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

    bool ok = false, bad = false;
    uint8_t mark[6], word[4];
    if (in.read_at(0, mark, sizeof mark) && in.read_at(kZrdVersionOffset, word, sizeof word)) {
        maker_mark = std::memcmp(mark, "M Q R", 5) == 0 ? 1 : 0;
        const int64_t version = static_cast<int64_t>(get_i32(word)) - kZrdVersionBase;
        cur_krd->file_version = static_cast<int16_t>(version >= -32768 && version <= 32767 ? version : -1);
        // What the drawing held beside its store goes; the file brings its own.
        aux_state_free(cur_krd);
        appdata_free();
        attrdb_forget_drawing(cur_krd);
        // Versions 200 to 700 keep their settings and layers at places this program does
        // not know: they are refused rather than guessed at.
        if (version == kZrdVersion) ok = read_v2000(in, &bad);
    }
    // The store stays usable whatever the file held.
    if (cur_krd->pages != nullptr) page_table_changed();
    if (!ensure_slots()) ok = false;
    file_close(file);
    if (!ok) {
        error_box(get_string(8847));
        return -99;
    }
    if (bad) {
        error_box(get_string(1556));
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
    attrdb_forget_drawing(drawing);
}
