// The drawing file writer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_io.h"
#include "kr/files.h"
#include "lumerk.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "zrd/attribute_section.h"
#include "zrd/zrd.h"

namespace {

void put_i16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }
void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// The writer's place in the file: sections follow each other, and each one's directory
// entry is the place it began and the bytes it took.
//
// Every few megabytes the disk is asked to start on what was written, and what it has
// written leaves the page cache: a save syncs the file when it is complete, and a large
// drawing's sync then waits only for the last part instead of for the whole file after
// the writer is done, while the writer reuses a few megabytes of cache.
struct section_writer {
    static constexpr int64_t kWriteBackBytes = 8 << 20;
    int32_t file;
    int64_t at = kZrdFirstSection;
    int64_t written_back = 0;
    int32_t directory[kZrdSectionCount][2] = {};

    bool write(const void* bytes, size_t count) {
        if (count == 0) return true;
        if (count > 0x7FFFFFFF || at + static_cast<int64_t>(count) > 0x7FFFFFFF) return false;
        if (file_write(file, bytes, static_cast<uint32_t>(count)) != static_cast<int32_t>(count)) return false;
        at += static_cast<int64_t>(count);
        if (at - written_back >= kWriteBackBytes) {
            kr::file_write_behind(HANDLE(static_cast<uint32_t>(file)));
            written_back = at;
        }
        return true;
    }
    void begin(int section) { directory[section][0] = static_cast<int32_t>(at); }
    void end(int section) { directory[section][1] = static_cast<int32_t>(at - directory[section][0]); }
    // A section written by someone else at the current place, `size` bytes long.
    bool took(int section, int32_t size) {
        directory[section][0] = static_cast<int32_t>(at);
        directory[section][1] = size;
        if (size < 0 || at + size > 0x7FFFFFFF) return false;
        at += size;
        return true;
    }
};

bool write_layers(section_writer& w) {
    const krd* d = cur_krd;
    const int n = d->layer_count, m = d->layer_name_size;
    if (n < 0 || m < 1 || m > d->layer_names.stride || d->layers == nullptr || !d->layer_names) return false;
    std::vector<uint8_t> out(4 + 24 * static_cast<size_t>(n) + static_cast<size_t>(n) * m, 0);
    put_i16(out.data(), static_cast<int16_t>(n));
    put_i16(out.data() + 2, static_cast<int16_t>(m));
    std::memcpy(out.data() + 4, d->layers, 24 * static_cast<size_t>(n));
    uint8_t* names = out.data() + 4 + 24 * static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) std::memcpy(names + static_cast<size_t>(i) * m, d->layer_names[i], m);
    return w.write(out.data(), out.size());
}

// The used bytes of every stored page, and the index of them all.
bool write_pages(section_writer& w) {
    const krd* d = cur_krd;
    const int highest = cur_settings->highest_page;
    if (highest < 0 || highest >= kMaxPages) return false;
    const bool symbols_saved = cur_settings->symbol_save != 0;
    std::vector<uint8_t> index(8 * (static_cast<size_t>(highest) + 2), 0);
    w.begin(ZRD_PAGES);
    for (int p = 0; p <= highest; ++p) {
        const page_entry* pe = d->pages != nullptr ? &d->pages[p] : nullptr;
        if (pe == nullptr || pe->layer < 0 || pe->buffer == nullptr || pe->used <= 0) continue;
        if (!symbols_saved && (pe->kind == PAGE_SYMBOLS || pe->kind == PAGE_SYMBOLS_3D)) continue;
        const int32_t code = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(pe->layer)) << 16) |
                                                  static_cast<uint16_t>(pe->kind));
        put_i32(index.data() + 8 * p, code);
        put_i32(index.data() + 8 * p + 4, pe->used);
        if (!w.write(pe->buffer, static_cast<size_t>(pe->used))) return false;
    }
    w.end(ZRD_PAGES);
    put_i32(index.data() + 8 * (highest + 1), -1);
    w.begin(ZRD_PAGE_INDEX);
    if (!w.write(index.data(), index.size())) return false;
    w.end(ZRD_PAGE_INDEX);
    return true;
}

bool write_sections(section_writer& w) {
    uint8_t settings[kSettingsSection0Size];
    settings_section0_write(cur_settings, settings);
    w.begin(ZRD_SETTINGS);
    if (!w.write(settings, sizeof settings)) return false;
    w.end(ZRD_SETTINGS);

    w.begin(ZRD_LAYERS);
    if (!write_layers(w)) return false;
    w.end(ZRD_LAYERS);

    w.begin(ZRD_COLOURS);
    if (!w.write(cur_krd->palette, kZrdColourBytes)) return false;
    w.end(ZRD_COLOURS);

    int32_t size = 0;
    if (ref_section_write(w.file, &size) != 0 || !w.took(ZRD_REFERENCES, size)) return false;

    const std::vector<uint8_t> strings = settings_section4_build(cur_settings);
    w.begin(ZRD_STRINGS);
    if (!w.write(strings.data(), strings.size())) return false;
    w.end(ZRD_STRINGS);

    if (!write_pages(w)) return false;

    const auto here = static_cast<int32_t>(w.at);
    if (aux_section_copy(1, w.file, here, &size) != 0 || !w.took(ZRD_AUX, size)) return false;
    size = 0;
    if (attribute_section_single() &&
        attribute_section_copy(1, w.file, cur_settings->db_name, static_cast<int32_t>(w.at), &size) != 0)
        return false;
    if (!w.took(ZRD_ATTRDB, size)) return false;
    size = 0;
    if (cur_krd->app_data != nullptr && appdata_io(1, w.file, static_cast<int32_t>(w.at), &size) != 0) return false;
    if (!w.took(ZRD_APPDATA, size)) return false;

    uint8_t directory[8 * kZrdSectionCount];
    for (int s = 0; s < kZrdSectionCount; ++s) {
        put_i32(directory + 8 * s, w.directory[s][0]);
        put_i32(directory + 8 * s + 4, w.directory[s][1]);
    }
    if (file_seek(w.file, kZrdDirectoryOffset, 0) != static_cast<uint32_t>(kZrdDirectoryOffset)) return false;
    return file_write(w.file, directory, sizeof directory) == static_cast<int32_t>(sizeof directory);
}

// The drawing's name as the head shows it: without its folder and extension.
std::string shown_name(const char* drawing_name) {
    std::string name = drawing_name != nullptr ? drawing_name : "";
    const size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace

int zrd_write_header(int32_t file, const char* drawing_name) {
    if (file_seek(file, 0, 0) != 0) return -99;
    char head[kZrdHeadTextBytes + 1];
    std::memset(head, ' ', sizeof head);
    int16_t year, month, day, hour, minute, second;
    local_time_parts(&year, &month, &day, &hour, &minute, &second);
    char text[1024];
    int n = std::snprintf(text, sizeof text, "M Q R, Inc.%17s\r\n", "");
    n += std::snprintf(text + n, sizeof text - n, "KORVELIN drawing file version %4.2lfE\r\n",
                       static_cast<double>(kZrdVersion));
    // Before the name, whose length would push it out of the head.
    if (app->autosave_state == 1) n += std::snprintf(text + n, sizeof text - n, "%s", kZrdAutosaveMark);
    n += std::snprintf(text + n, sizeof text - n, "File name is: %.300s\r\n", shown_name(drawing_name).c_str());
    if (minute < 10)
        n += std::snprintf(text + n, sizeof text - n, "Update: %hd/%hd/%hd  %hd:0%hd by %s \r\n", month, day, year,
                           hour, minute, app->user_id);
    else
        n += std::snprintf(text + n, sizeof text - n, "Update: %hd/%hd/%hd  %hd:%hd by %s \r\n", month, day, year,
                           hour, minute, app->user_id);
    // The text and its zero fit in the 319 bytes; the rest stays blank.
    if (n > kZrdHeadTextBytes - 1) n = kZrdHeadTextBytes - 1;
    std::memcpy(head, text, static_cast<size_t>(n));
    head[n] = '\0';
    head[kZrdHeadTextBytes] = 0x1A;
    uint8_t word[4];
    put_i32(word, kZrdVersion + kZrdVersionBase);
    if (file_write(file, head, sizeof head) != static_cast<int32_t>(sizeof head)) return -99;
    if (file_write(file, word, 4) != 4) return -99;
    return 0;
}

int zrd_write(const char* file_name, const char* drawing_name) {
    if (cur_krd == nullptr || cur_settings == nullptr || file_name == nullptr) return -99;
    char path[kPathSize];
    if (std::strlen(file_name) >= sizeof path) return -98;
    std::strcpy(path, file_name);
    const int32_t file = kropen(path, kOpenCreate, kShareDenyWrite, 0);
    if (file == kNoFile) return -98;
    // The reference count is written with the settings; it never claims more entries than
    // the table holds.
    if (cur_settings->ref_count < 0) cur_settings->ref_count = 0;
    if (cur_settings->ref_count > cur_krd->ref_table_size) cur_settings->ref_count = cur_krd->ref_table_size;
    section_writer w{file};
    const uint8_t placeholder[8 * kZrdSectionCount] = {};
    const bool written = zrd_write_header(file, drawing_name) == 0 &&
                         file_write(file, placeholder, sizeof placeholder) == static_cast<int32_t>(sizeof placeholder) &&
                         write_sections(w);
    // The last buffered bytes may reach the disk only at the close: a failing close is
    // a failed write like any other.
    const bool closed = written && CloseHandle(HANDLE(static_cast<uint32_t>(file)));
    if (!closed) {
        // The file was made; writing it (or the close that flushed it) failed: the box
        // names the file and why.
        const DWORD code = written ? GetLastError() : file_last_io_failure();
        if (written) {
            DeleteFile(path);
        } else {
            file_close_remove(file, path);
        }
        // The cause before the name: a box shows 256 characters, and a long name would
        // push it out.
        const std::string text = std::string(get_string(1234)) + ": " + file_failure_cause(code) + "\n" + path;
        error_box(text.c_str());
        return -99;
    }
    return 0;
}
