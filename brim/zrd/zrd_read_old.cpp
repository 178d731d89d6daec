// Reading drawing files of versions 200 to 700: the head converted step by step to the
// version-700 head, then the drawing taken from it, and the fixed-size pages checked and
// converted record by record.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_records.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "zrd/attribute_section.h"
#include "zrd/zrd.h"
#include "zrd/zrd_convert.h"
#include "zrd/zrd_read_checks.h"

namespace {

struct old_entry {
    int32_t offset, size;
};

old_entry section_entry(const uint8_t* head, int entry) {
    const uint8_t* e = head + kOldSectionTable + 16 * entry;
    return {read_i32(e), read_i32(e + 4)};
}

// A part of the head that must lie inside it.
bool in_head(int32_t offset, int32_t size) { return offset >= 0 && size >= 0 && offset + size <= kOldHead700; }

// The head of a file as the version-700 head, and where its pages start; false when the
// version never existed or the head is cut short.
bool head_as_700(int32_t file, int64_t file_size, int version, std::vector<uint8_t>* head, int64_t* page_start,
                 int* page_size) {
    std::vector<uint8_t> next(kOldHead700, 0);
    int result = 0;
    switch (version) {
        case 200: result = zrd_convert_v200(file, file_size, head->data()), *page_start = 4668; break;
        case 300: result = zrd_convert_v300(file, file_size, head->data()), *page_start = 8938; break;
        case 301:
        case 350: result = zrd_convert_v301(file, file_size, head->data()), *page_start = 10986; break;
        case 400:
        case 401: result = zrd_read_exact(file, file_size, 0, head->data(), kOldHead400) ? 0 : -99, *page_start = kOldHead400; break;
        case 500: result = zrd_read_exact(file, file_size, 0, head->data(), kOldHead500) ? 0 : -99, *page_start = kOldHead500; break;
        case 510:
        case 600: result = zrd_read_exact(file, file_size, 0, head->data(), kOldHead510) ? 0 : -99, *page_start = kOldHead510; break;
        case 700: result = zrd_read_exact(file, file_size, 0, head->data(), kOldHead700) ? 0 : -99, *page_start = 0; break;
        default: return false;
    }
    if (result != 0) return false;
    *page_size = kOldPageBytes;
    if (version < 500) {
        // Files before version 500 keep their page size in the head.
        *page_size = read_i16(head->data() + kOldPageSizeAt);
        if (*page_size < 1 || *page_size > kOldPageBytes) return false;
        if (zrd_convert_v400(head->data(), next.data()) != 0) return false;
        head->swap(next);
    }
    if (version < 510) {
        if (zrd_convert_v500(head->data(), next.data()) != 0) return false;
        head->swap(next);
    }
    if (version < 700) {
        if (zrd_convert_v600(head->data(), next.data()) != 0) return false;
        head->swap(next);
    }
    if (version == 700) *page_start = section_entry(head->data(), OLD_FIRST_PAGE).offset;
    return true;
}

// The drawing's settings, counters, layers and colours from the 700 head.
bool take_head(const uint8_t* head) {
    const old_entry settings = section_entry(head, OLD_SETTINGS);
    const old_entry layers = section_entry(head, OLD_LAYERS);
    const old_entry colours = section_entry(head, OLD_COLOURS);
    if (!in_head(settings.offset, kOldSettingsBytes) || !in_head(layers.offset, kOldLayerCount * kOldLayerEntryBytes) ||
        !in_head(colours.offset, colours.size) || colours.size > kZrdColourBytes)
        return false;
    const int32_t highest = read_i32(head + kOld510Counters + kOldHighestPage);
    if (highest < 0 || highest >= kMaxPages) return false;
    if (zrd_convert_settings(head + settings.offset) != 0) return false;
    cur_settings->highest_page = highest;
    cur_settings->id_counter = read_i32(head + kOld510Counters + kOldIdCounter);
    zrd_convert_layers(head + layers.offset, cur_krd);
    std::memcpy(cur_krd->palette, head + colours.offset, static_cast<size_t>(colours.size));
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = cur_krd->palette[i];
        cur_krd->colors[i] = static_cast<COLORREF>(c[0] | (c[1] << 8) | (c[2] << 16));
    }
    return true;
}

// One old page into page entry p; false when it is bad (the entry stays emptied).
// `memory` is cleared when a page could not be reserved.
bool take_page(int version, int p, int16_t class_word, int free_bytes, int page_size, uint8_t* page, bool* memory) {
    const int kind = class_word / 1000 * 1000, layer = class_word % 1000;
    const int used = page_size - free_bytes;
    if (class_word < 0 || free_bytes < 0 || used < 1 || !zrd_page_class_ok(layer, kind)) return false;
    uint8_t unpacked[kOldPageBytes];
    const uint8_t* checked = page;
    int checked_used = used;
    int left = 0;
    if (version < 500) {
        if (oldpage_convert_v400(page, used, unpacked, &checked_used) != 0) return false;
        checked = unpacked;
        left = oldpage_check_v500(version, unpacked, checked_used);
    } else if (version == 500) {
        left = oldpage_check_v500(version, page, used);
    } else {
        left = oldpage_check_v600(page, used);
    }
    if (left == kOldPageBytes) return false;
    std::vector<uint8_t> out(kPageMaxBytes);
    int out_used = 0, count = 0;
    if (oldpage_convert_records(checked, checked_used, layer, kind, out.data(), kPageMaxBytes, &out_used, &count) != 0)
        return false;
    if (count == 0) return true;
    if (!page_reserve(p, out_used)) {
        *memory = false;
        return true;
    }
    page_entry* pe = &cur_krd->pages[p];
    std::memcpy(pe->buffer, out.data(), static_cast<size_t>(out_used));
    pe->layer = static_cast<int16_t>(layer);
    pe->kind = static_cast<int16_t>(kind);
    pe->used = static_cast<int16_t>(out_used);
    pe->count = static_cast<int16_t>(count);
    return true;
}

// The companion file of the references: the drawing's path with ".RFW" in place of its
// extension.
std::string rfw_path(const char* file_name) {
    std::string path = file_name;
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path + ".RFW";
}

}  // namespace

bool zrd_read_old(const char* file_name, int32_t file, int64_t file_size, int version) {
    std::vector<uint8_t> head(kOldHead700, 0);
    int64_t page_start = 0;
    int page_size = kOldPageBytes;
    if (!head_as_700(file, file_size, version, &head, &page_start, &page_size)) return false;
    // The drawing takes the head only once its page index is found.
    const auto kept = std::make_unique<settings_record>(*cur_settings);
    if (!take_head(head.data())) {
        *cur_settings = *kept;
        return false;
    }
    const int highest = cur_settings->highest_page;
    const int64_t index_at = section_entry(head.data(), OLD_PAGE_INDEX).offset;
    std::vector<uint8_t> index(4 * static_cast<size_t>(highest + 1));
    if (!zrd_read_exact(file, file_size, index_at, index.data(), static_cast<int64_t>(index.size()))) {
        *cur_settings = *kept;
        return false;
    }

    const uint8_t* settings = head.data() + section_entry(head.data(), OLD_SETTINGS).offset;
    if (zrd_convert_references(settings, rfw_path(file_name).c_str()) != 0) return false;
    zrd_pages_reset();
    krd* d = cur_krd;
    bool memory = true;
    uint8_t page[kOldPageBytes];
    for (int p = 0; p <= highest && memory; ++p) {
        page_entry* pe = &d->pages[p];
        pe->layer = 0;
        pe->kind = 0;
        pe->used = 0;
        pe->count = 0;
        const int16_t class_word = read_i16(index.data() + 4 * p);
        const int free_bytes = read_i16(index.data() + 4 * p + 2);
        if (free_bytes == page_size) continue;  // an emptied page
        const int kind = class_word / 1000 * 1000;
        if (d->symbol_reload && (kind == PAGE_SYMBOLS || kind == PAGE_SYMBOLS_3D)) continue;
        std::memset(page, 0, sizeof page);
        const bool read = zrd_read_exact(file, file_size, page_start + static_cast<int64_t>(p) * page_size, page, page_size);
        if (!read || !take_page(version, p, class_word, free_bytes, page_size, page, &memory))
            zrd_bad_page(p, class_word % 1000);
    }
    page_table_changed();
    if (!memory) return false;
    zrd_id_counter_check();

    // The aux data of versions up to 500 follows the page index to the end of the file.
    old_entry aux = section_entry(head.data(), OLD_AUX);
    if (version <= 500) {
        const int64_t after = index_at + static_cast<int64_t>(index.size());
        aux = {static_cast<int32_t>(after), static_cast<int32_t>(file_size - after)};
    }
    int32_t size = aux.size;
    if (size > 0 && aux_section_copy(0, file, aux.offset, &size) != 0) return false;
    const old_entry attrdb = section_entry(head.data(), OLD_ATTRDB);
    size = attrdb.size;
    if (size > 0 && attribute_section_copy(0, file, cur_krd->file_name, attrdb.offset, &size) != 0) return false;
    const old_entry appdata = section_entry(head.data(), OLD_APPDATA);
    size = appdata.size;
    if (size > 0 && appdata_io(0, file, appdata.offset, &size) != 0) return false;
    return true;
}
