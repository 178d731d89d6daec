// Layer files (see layer_file.h).
#include "store/layer_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/settings_record.h"
#include "kr/files.h"
#include "lumerk.h"

namespace {

// Loads and saves a drawing's layer entries and names as one binary file. A read takes the whole
// file into memory, picks a decoder by the version word at its start and fills the tables of
// cur_krd; a write builds the current layout in memory and hands it over in one piece. Both store
// the path in app->layer_file on success, and that path is read again when the settings name a
// file and when a new drawing is made. Entries and names are parallel tables indexed by layer
// number, so their sizes have to change together.
constexpr int32_t kCurrentVersion = 2000;
constexpr size_t kMaxLayerFile = 64u << 20;

// The cast to int16_t carries the sign: bytes FF FF give -1, the value that style and weight use
// for "leave the current setting alone".
int32_t le16s(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t le32s(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void put16(std::vector<uint8_t>& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>& out, int32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

bool read_whole(const char* path, std::vector<uint8_t>* out) {
    HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    if (f == INVALID_HANDLE_VALUE) return false;
    uint8_t buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(f, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
        out->insert(out->end(), buffer, buffer + got);
        // Tested after each block is appended, so the vector can pass the limit by at most one
        // buffer before the read is given up.
        if (out->size() > kMaxLayerFile) {
            ok = false;
            break;
        }
    }
    CloseHandle(f);
    return ok;
}

// A name of `length` bytes into the layer's slot, cut to the slot and always ended.
void put_name(krd* d, int layer, const uint8_t* name, size_t length) {
    // The slot is stride bytes wide and its last byte is kept for the terminator: with a stride of
    // 32, a 40-byte name keeps its first 31 bytes. Clearing the whole slot first also removes the
    // tail of a longer earlier name.
    char* slot = d->layer_names[layer];
    const size_t room = static_cast<size_t>(d->layer_names.stride) - 1;
    const size_t n = std::min(length, room);
    std::memset(slot, 0, room + 1);
    std::memcpy(slot, name, n);
}

// Entries from the file: 24 bytes each, stored as the entry's fields in order.
layer_entry entry_from(const uint8_t* p) {
    // The offsets mirror the order in which layer_file_write puts the fields; a change to one side
    // needs the same change to the other.
    layer_entry e{};
    e.base = le32s(p);
    e.top = le32s(p + 4);
    e.reserved0 = static_cast<int16_t>(le16s(p + 8));
    e.color = static_cast<int16_t>(le16s(p + 10));
    e.style = static_cast<int16_t>(le16s(p + 12));
    e.weight = static_cast<int16_t>(le16s(p + 14));
    e.locked = static_cast<int16_t>(le16s(p + 16));
    e.visible = static_cast<int16_t>(le16s(p + 18));
    e.selectable = static_cast<int16_t>(le16s(p + 20));
    e.reserved1 = static_cast<int16_t>(le16s(p + 22));
    return e;
}

// The layouts before the current one. Their name lengths are kept within the table's own
// name slots, whose size does not change.
bool read_old(krd* d, int32_t version, const std::vector<uint8_t>& f) {
    // Size of the fixed part before each name. In the 14-byte record the bytes at offsets 4 and 13
    // are not read, which is why base starts at the odd offset 5.
    const int record = version < 300 ? 4 : version <= 400 ? 14 : 16;
    const int least_name = version >= 500 ? 17 : 16;
    // This reader does not grow the tables, so they must already hold every layer it fills.
    if (d->layer_count < kLayerCount || d->layer_names.stride < least_name) return false;
    size_t at = 4;
    for (int n = 1; n < kLayerCount; ++n) {
        // at never passes f.size(): the caller has checked the first 4 bytes, and each advance
        // follows a check like this one. The unsigned subtraction therefore cannot wrap.
        if (f.size() - at < static_cast<size_t>(record)) return false;
        const uint8_t* p = f.data() + at;
        layer_entry& e = d->layers[n];
        size_t length;
        int16_t colour;
        if (version < 300) {
            colour = p[0];
            length = p[1];
            e.visible = p[2];
            e.selectable = p[3];
            e.base = e.top = 0;
        } else if (version <= 400) {
            // Signed here but unsigned in the oldest layout: a byte of FF is colour -1 in this
            // branch and 255 in the one above.
            colour = static_cast<int8_t>(p[0]);
            length = p[1];
            e.visible = p[2];
            e.selectable = p[3];
            e.base = le32s(p + 5);
            e.top = le32s(p + 9);
        } else {
            colour = static_cast<int16_t>(le16s(p));
            length = static_cast<uint16_t>(le16s(p + 2));
            e.visible = static_cast<int16_t>(le16s(p + 4));
            e.selectable = static_cast<int16_t>(le16s(p + 6));
            e.base = le32s(p + 8);
            e.top = le32s(p + 12);
        }
        e.color = colour;
        // These layouts hold no style or weight, so both get -1, which read_current and the
        // default entries also treat as unset.
        e.style = e.weight = -1;
        e.reserved0 = e.locked = 0;
        at += static_cast<size_t>(record);
        if (f.size() - at < length) return false;
        const uint8_t* name = f.data() + at;
        // The name ends at its first zero byte, if it has one, but the position still moves on by
        // the full stored length, or the next record would be read from the wrong place.
        put_name(d, n, name, static_cast<size_t>(std::find(name, name + length, 0) - name));
        at += length;
    }
    d->layer_count = kLayerCount;
    if (cur_settings != nullptr) {
        const int active = cur_settings->active_layer;
        // Layer 0 is left out because the older layouts do not store it. A colour of 0 leaves the
        // current colour as it was.
        if (active > 0 && active < d->layer_count && d->layers[active].color != 0)
            cur_settings->current_color = d->layers[active].color;
    }
    return true;
}

bool read_current(krd* d, const std::vector<uint8_t>& f) {
    if (f.size() < 8) return false;
    // Both sizes are signed 16-bit values, so after the test for at least 1 they are at most 32767
    // and the products below stay in range. For 256 layers with 32-byte names the file needs 8 +
    // 6144 + 8192 = 14344 bytes; extra bytes at the end are ignored.
    const int count = le16s(f.data() + 4);
    const int name_size = le16s(f.data() + 6);
    if (count < 1 || name_size < 1) return false;
    const size_t entries = static_cast<size_t>(count) * sizeof(layer_entry);
    const size_t names = static_cast<size_t>(count) * static_cast<size_t>(name_size);
    // The whole file is checked before the tables are grown for it.
    if (f.size() - 8 < entries + names) return false;
    // Taking the larger of each size means a small file never shrinks the tables; layers past the
    // file's count keep their entries and names.
    const int table_count = std::max<int>(count, d->layer_count);
    const int table_names = std::max<int>(name_size, d->layer_names.stride);
    if (!layer_tables_grow(d, table_count, table_names)) return false;
    for (int n = 0; n < count; ++n) d->layers[n] = entry_from(f.data() + 8 + sizeof(layer_entry) * static_cast<size_t>(n));
    // Each name is read at the file's name size into its own layer's slot.
    const uint8_t* first = f.data() + 8 + entries;
    for (int n = 0; n < count; ++n) {
        const uint8_t* name = first + static_cast<size_t>(n) * static_cast<size_t>(name_size);
        put_name(d, n, name, static_cast<size_t>(std::find(name, name + name_size, 0) - name));
    }
    if (cur_settings != nullptr) {
        const int active = cur_settings->active_layer;
        if (active >= 0 && active < d->layer_count) {
            // Only set values reach the current settings: colour 0 and a negative style or weight
            // change nothing.
            const layer_entry& e = d->layers[active];
            if (e.color != 0) cur_settings->current_color = e.color;
            if (e.style >= 0) cur_settings->current_style = e.style;
            if (e.weight >= 0) cur_settings->current_weight = e.weight;
        }
    }
    return true;
}

void remember(const char* path) { std::snprintf(app->layer_file, sizeof app->layer_file, "%s", path); }

}  // namespace

// The entries are resized in place, while the names go to a new block because a different stride
// moves every row. The counts are stored last, so when the tables grow and the name allocation
// fails, the old count and names still match and the entry block is merely larger than needed.
bool layer_tables_grow(krd* d, int count, int name_size) {
    if (d->layers != nullptr && d->layer_names && count == d->layer_count && name_size == d->layer_names.stride)
        return true;
    const int before = d->layers != nullptr ? d->layer_count : 0;
    const auto entry_bytes = static_cast<uint32_t>(count * sizeof(layer_entry));
    auto* layers = static_cast<layer_entry*>(d->layers ? mem_realloc(d->layers, entry_bytes) : mem_alloc(entry_bytes));
    if (layers == nullptr) return false;
    // Stored at once because the reallocation may have moved the block, and the old pointer must
    // not be used again.
    d->layers = layers;
    for (int i = before; i < count; ++i) layers[i] = layer_entry{};
    auto* names = static_cast<char*>(mem_alloc(static_cast<uint32_t>(count) * static_cast<uint32_t>(name_size)));
    if (names == nullptr) return false;
    std::memset(names, 0, static_cast<size_t>(count) * static_cast<size_t>(name_size));
    if (d->layer_names) {
        const int kept = before < count ? before : count;
        const int room = d->layer_names.stride < name_size ? d->layer_names.stride : name_size;
        for (int i = 0; i < kept; ++i) {
            // Copied row by row: when the stride goes from 16 to 32, the name of layer 3 moves
            // from offset 48 to offset 96. The byte set to zero after the copy ends a name that
            // was cut by a narrower stride.
            std::memcpy(names + static_cast<size_t>(i) * name_size, d->layer_names[i], static_cast<size_t>(room));
            names[static_cast<size_t>(i) * name_size + room - 1] = '\0';
        }
        mem_release(d->layer_names.bytes);
    }
    d->layer_names = layer_name_table{names, name_size};
    // The name size is kept both here and as the stride of layer_names, and the two must agree.
    // Both fields are 16 bits wide, which limits count and name_size to 32767.
    d->layer_count = static_cast<int16_t>(count);
    d->layer_name_size = static_cast<int16_t>(name_size);
    return true;
}

int32_t layer_file_read(const char* path) {
    krd* d = cur_krd;
    if (d == nullptr || path == nullptr || d->layers == nullptr || !d->layer_names) return -99;
    std::vector<uint8_t> f;
    if (!read_whole(path, &f)) return -99;
    if (f.size() < 4) {
        error_box(get_string(3190));
        return -99;
    }
    // The ranges below leave gaps: 401 to 499, 701 to 1999 and anything above 2000 are refused
    // before a table is touched.
    const int32_t version = le32s(f.data());
    bool ok;
    if (version == kCurrentVersion) {
        ok = read_current(d, f);
    } else if ((version > 0 && version <= 400) || (version >= 500 && version <= 700)) {
        ok = read_old(d, version, f);
    } else {
        // Version 0 included: no writer gave it; a file whose version word was lost
        // would otherwise be read as the oldest layout and empty every name.
        error_box(get_string(3191));
        return -99;
    }
    if (!ok) {
        error_box(get_string(3190));
        return -99;
    }
    remember(path);
    return 0;
}

int16_t layer_file_write(const char* path) {
    const krd* d = cur_krd;
    if (d == nullptr || path == nullptr || d->layers == nullptr || !d->layer_names) return -99;
    std::vector<uint8_t> out;
    put32(out, kCurrentVersion);
    put16(out, d->layer_count);
    put16(out, d->layer_names.stride);
    for (int n = 0; n < d->layer_count; ++n) {
        const layer_entry& e = d->layers[n];
        put32(out, e.base);
        put32(out, e.top);
        for (int16_t v : {e.reserved0, e.color, e.style, e.weight, e.locked, e.visible, e.selectable, e.reserved1}) put16(out, v);
    }
    const char* names = d->layer_names[0];
    // The name rows lie one after another at the stride written in the header, so the whole table
    // goes out as a single run, padding included.
    out.insert(out.end(), names, names + static_cast<size_t>(d->layer_count) * static_cast<size_t>(d->layer_names.stride));
    if (!kr::rewrite_file(path, out.data(), out.size())) return -99;
    remember(path);
    return 0;
}

namespace {
// The layer file the settings name is read after the dimension setup.
const notice_fill<> layer_file_named_fill{settings_files_named, [] {
    const char* path = app->layer_file;
    // The result is not used: if the read fails, start-up goes on with the layers as they stand.
    if (path[0] && file_exists(path)) layer_file_read(path);
}, 20};
}  // namespace

// layer_file_read fills cur_krd, not the argument, so the drawing passed here has to be the
// current one for the file's layers to reach it.
void layers_default_names(krd* drawing) {
    bool read = false;
    if (app->layer_file[0] != '\0' && file_exists(app->layer_file)) read = layer_file_read(app->layer_file) != -99;
    if (!read && drawing->layers != nullptr && drawing->layer_names) {
        char word[kLayerNameSize];
        str_copy_n(word, get_string(13041), sizeof word);
        const int count = drawing->layer_count < kLayerCount ? drawing->layer_count : kLayerCount;
        for (int layer = 1; layer < count; ++layer) {
            // Colour 0 and style and weight -1 count as unset; the layer is unlocked, visible and
            // selectable. Layer 0 is not touched by this loop.
            drawing->layers[layer] = layer_entry{0, 0, 0, 0, -1, -1, 0, 1, 1, 0};
            char name[2 * kLayerNameSize];
            std::snprintf(name, sizeof name, "%s %hd", word, static_cast<int16_t>(layer));
            str_copy_n(drawing->layer_names[layer], name, kLayerNameSize);
        }
    }
    // Runs after a successful read too, so it replaces the colour that the reader took from the
    // active layer.
    if (cur_settings != nullptr) cur_settings->current_color = 1;
}

namespace {
// A new drawing takes the layer file of the settings, or the default layers.
int layers_make(krd* drawing, int) {
    // Reports success in either case, since a layer file that cannot be read falls back to the
    // defaults.
    layers_default_names(drawing);
    return 1;
}
const drawing_part layers_part{15, layers_make, 0, nullptr};
const drawing_part_registration layers_registration{&layers_part};
}  // namespace
