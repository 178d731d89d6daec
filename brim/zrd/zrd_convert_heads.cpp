// The heads of drawing files of versions 200 to 700, step by step to the version-700
// head, and its settings block into the settings record.
#include <cstring>

#include "core/drawing_records.h"
#include "core/color_file.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "store/ref_records.h"
#include "core/settings_io.h"
#include "store/record_read.h"
#include "zrd/zrd.h"
#include "zrd/zrd_convert.h"
#include "zrd/zrd_read_checks.h"

namespace {

void put_i16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }
void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

constexpr int kSavedSettings = 2678;  // the part of the block laid out as the settings record's start

// The trailing bytes of versions 200 to 350: the highest page, the id counter, and at
// 40 the place of the page index.
constexpr int kTrailIndex = 40;

// Layer flags of the heads before version 500.
constexpr int16_t kLayerShown = 1, kLayerSelectable = 2, kLayerLocked = 4;

// Versions 200 to 350: the 422-byte head, the settings block with its length before it,
// 256 layer entries of `entry_bytes` (name of 8, flags, colour and style; from version
// 300 the base and the top too) and the trailing bytes, into a 400 head.
int convert_pre400(int32_t file, int64_t file_size, uint8_t* head400, int entry_bytes) {
    std::memset(head400, 0, kOldHead400);
    uint8_t head[kOldHead200];
    if (!zrd_read_exact(file, file_size, 0, head, sizeof head)) return -99;
    std::memcpy(head400, head, kOldPageSizeAt + 2);
    uint8_t prefix[2];
    if (!zrd_read_exact(file, file_size, kOldHead200, prefix, 2)) return -99;
    const int length = read_i16(prefix);
    if (length < 0 || length > kOldSettingsBytes) return -99;
    int64_t at = kOldHead200 + 2;
    // The block is extended to the full length: what it lacks keeps the drawing's own
    // values (those of a new drawing).
    std::memcpy(head400 + kOld400Settings, cur_settings, kSavedSettings);
    if (!zrd_read_exact(file, file_size, at, head400 + kOld400Settings, length)) return -99;
    at += length;
    std::vector<uint8_t> layers(static_cast<size_t>(kOldLayerCount * entry_bytes));
    if (!zrd_read_exact(file, file_size, at, layers.data(), static_cast<int64_t>(layers.size()))) return -99;
    at += static_cast<int64_t>(layers.size());
    for (int i = 0; i < kOldLayerCount; ++i) {
        const uint8_t* e = layers.data() + static_cast<size_t>(i) * entry_bytes;
        uint8_t* out = head400 + kOld400Layers + kOld400LayerBytes * i;
        std::memcpy(out, e, 8);
        put_i16(out + 8, read_i16(e + 8));
        if (entry_bytes == 12) {
            put_i16(out + 10, static_cast<int16_t>(e[10]));
            put_i16(out + 12, static_cast<int16_t>(e[11]));
        } else {
            std::memcpy(out + 10, e + 10, 12);  // colour, style, base, top
        }
    }
    uint8_t trail[kOldTrailBytes];
    if (!zrd_read_exact(file, file_size, at, trail, sizeof trail)) return -99;
    std::memcpy(head400 + kOld400Counters + kOldHighestPage, trail, 4);
    std::memcpy(head400 + kOld400Counters + kOldIdCounter, trail + 4, 4);
    std::memcpy(head400 + kOld400Index, trail + kTrailIndex, 4);
    return 0;
}

void put_section(uint8_t* head, int entry, int32_t offset, int32_t size) {
    uint8_t* e = head + kOldSectionTable + 16 * entry;
    put_i32(e, offset);
    put_i32(e + 4, size);
}

}  // namespace

int zrd_convert_v200(int32_t file, int64_t file_size, uint8_t* head400) {
    return convert_pre400(file, file_size, head400, 12);
}

int zrd_convert_v300(int32_t file, int64_t file_size, uint8_t* head400) {
    return convert_pre400(file, file_size, head400, 22);
}

int zrd_convert_v301(int32_t file, int64_t file_size, uint8_t* head400) {
    return convert_pre400(file, file_size, head400, 30);
}

int zrd_convert_v400(const uint8_t* head400, uint8_t* out) {
    std::memset(out, 0, kOldHead700);
    std::memcpy(out, head400, kZrdVersionOffset);
    put_i32(out + kZrdVersionOffset, kZrdVersionBase + 500);
    std::memcpy(out + kOld500Counters, head400 + kOld400Counters, kOldCounterBytes);
    std::memcpy(out + kOld500Settings, head400 + kOld400Settings, kOldSettingsBytes);
    for (int i = 0; i < kOldLayerCount; ++i) {
        const uint8_t* e = head400 + kOld400Layers + kOld400LayerBytes * i;
        uint8_t* l = out + kOld500Layers + kOldLayerEntryBytes * i;
        std::memcpy(l, e, 8);  // the name; the later entry has room for 20 characters
        const int16_t flags = read_i16(e + 8);
        put_i16(l + 20, read_i16(e + 10));
        put_i16(l + 22, (flags & kLayerSelectable) ? 1 : 0);
        put_i16(l + 24, (flags & kLayerShown) ? 1 : 0);
        put_i16(l + 26, (flags & kLayerLocked) ? 1 : 0);
        std::memcpy(l + 28, e + 14, 8);  // base and top
    }
    std::memcpy(out + kOld500Index, head400 + kOld400Index, 4);
    return 0;
}

int zrd_convert_v500(const uint8_t* head500, uint8_t* out) {
    std::memset(out, 0, kOldHead700);
    std::memcpy(out, head500, kZrdVersionOffset + 4);
    for (int entry = 0; entry < 12; ++entry) put_i16(out + kOldSectionTable + 16 * entry + 8, -1);
    put_section(out, OLD_SETTINGS, kOld510Settings, kOldSettingsBytes);
    put_section(out, OLD_LAYERS, kOld510Layers, kOldLayerCount * kOldLayerEntryBytes);
    put_section(out, OLD_PAGE_INDEX, read_i32(head500 + kOld500Index), 0);
    std::memcpy(out + kOld510Counters, head500 + kOld500Counters, kOldCounterBytes);
    std::memcpy(out + kOld510Settings, head500 + kOld500Settings, kOldSettingsBytes);
    std::memcpy(out + kOld510Layers, head500 + kOld500Layers, kOldLayerCount * kOldLayerEntryBytes);
    return 0;
}

int zrd_convert_v600(const uint8_t* head510, uint8_t* out) {
    std::memset(out, 0, kOldHead700);
    std::memcpy(out, head510, kOldHead510);
    // The colour table came with version 700: the older drawing takes the drawing's own
    // base colours and the colour file's (the drawing's where there is no colour file).
    auto* colours = reinterpret_cast<uint8_t (*)[3]>(out + kOld700Colours);
    std::memcpy(colours, cur_krd->palette, kZrdColourBytes);
    load_color_palette(colours + 16);
    put_section(out, OLD_COLOURS, kOld700Colours, kZrdColourBytes);
    put_section(out, OLD_FIRST_PAGE, kOldHead510, 0);
    return 0;
}

int zrd_convert_settings(const uint8_t* old_settings) {
    if (settings_section0_read(cur_settings, old_settings, kSavedSettings) != 0) return -99;
    settings_symbol_place_check(cur_settings);
    if (settings_section_holds_display_form(kSavedSettings)) settings_display_form_check(cur_settings);
    return 0;
}

int zrd_convert_references(const uint8_t* old_settings, const char* rfw_path) {
    cur_settings->ref_count = 0;
    int used[kOldReferenceCount];
    int count = 0;
    for (int j = 0; j < kOldReferenceCount; ++j)
        if (old_settings[kOldReferences + kOldReferenceBytes * j] != 0) used[count++] = j;
    if (count == 0) return 0;
    if (ref_table_init(count) != 0) {
        error_box(get_string(6608));
        return -99;
    }
    // The windows and positions, when the companion file is there.
    uint8_t rfw[kOldRfwBytes];
    bool windows = false;
    if (rfw_path != nullptr && file_exists(rfw_path)) {
        char name[kPathSize];
        str_copy_n(name, rfw_path, sizeof name);
        const int32_t file = kropen(name, kOpenRead, kShareDenyWrite, 0);
        if (file != kNoFile) {
            windows = file_read(file, rfw, sizeof rfw) == static_cast<int32_t>(sizeof rfw);
            file_close(file);
        }
    }
    for (int k = 0; k < count; ++k) {
        const int j = used[k];
        const uint8_t* old = old_settings + kOldReferences + kOldReferenceBytes * j;
        ref_entry* e = &cur_krd->ref_table[k];
        std::memset(e->file_name, 0, sizeof e->file_name);
        for (int c = 0; c < 64 && old[c] != 0; ++c) e->file_name[c] = static_cast<char>(old[c]);
        if (ref_entry_states_reserve(e, kOldLayerCount) != 0) {
            error_box(get_string(6608));
            return -99;
        }
        e->number_layers = kOldLayerCount;
        // Two bits a layer: 1 shown, 2 selectable.
        for (int layer = 0; layer < kOldLayerCount; ++layer) {
            const int bits = (old[64 + layer / 4] >> (2 * (layer % 4))) & 3;
            e->layer_states[layer] = (bits & 2) ? kRefLayerSelectable : (bits & 1) ? kRefLayerShown : kRefLayerHidden;
        }
        if (windows) {
            const uint8_t* w = rfw + 16 * j;
            e->window_left = read_i32(w);
            e->window_right = read_i32(w + 4);
            e->window_top = read_i32(w + 8);
            e->window_bottom = read_i32(w + 12);
            e->position[0] = read_i32(rfw + 128 + 8 * j);
            e->position[1] = read_i32(rfw + 128 + 8 * j + 4);
        }
    }
    cur_settings->ref_count = static_cast<int16_t>(count);
    return 0;
}
