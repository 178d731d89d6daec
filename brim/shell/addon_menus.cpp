// Reading the two user menu sections of the program INI file. The sections are read as
// plain lines (they are not key=value pairs of the profile kind: an add-on line's text
// is the menu text).
#include "shell/addon_menus.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "core/message_boxes.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/settings_ini.h"
#include "lumerk.h"

namespace {

constexpr size_t kLineLimit = 1024;  // longer lines are cut

// One line without its line end; false at the end of the file. A long line is read
// whole (up to the limit) rather than split into lines of its own.
bool read_line(FILE* f, std::string& line) {
    line.clear();
    char chunk[256];
    for (;;) {
        chunk[0] = '\0';
        const int16_t r = text_fgets(chunk, sizeof chunk, f);
        if (line.size() < kLineLimit) line += chunk;
        if (r == kLineRead) break;
        if (r == kLineTooLong) continue;
        if (chunk[0] == '\0' && line.empty()) return false;  // the end of the file
        break;                                               // a last line without a line end
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    return true;
}

std::string trim_left(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

std::string trim_right(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    return s.substr(0, n);
}

bool begins(const std::string& s, const char* word) { return s.compare(0, std::strlen(word), word) == 0; }

std::vector<std::string> tokens(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The lines of a section of the INI file, from the line after its header to the next
// header; false when there is no INI path, file or section.
bool section_lines(const char* section, std::vector<std::string>& lines) {
    if (app->ini_path[0] == '\0') return false;
    char path[kPathSize];
    str_copy_n(path, app->ini_path, sizeof path);
    FILE* f = text_fopen(path, kOpenRead, kShareDenyWrite, 0);
    if (f == nullptr) return false;
    std::string line;
    bool found = false;
    while (read_line(f, line)) {
        if (!found) {
            found = strncasecmp(line.c_str(), section, std::strlen(section)) == 0;
            continue;
        }
        if (begins(trim_left(line), "[")) break;
        lines.push_back(line);
    }
    text_fclose(f);
    return found;
}

// A malformed line drops the whole section, with the line shown.
void report(const char* section, const std::string& line) {
    char caption[kMessageBufferSize];
    str_copy_n(caption, get_string(11004), sizeof caption);
    std::string text = std::string(section) + "  " + caption + "\n" + line;
    KroPutErrorMsg(text.c_str());
}

template <typename T>
void set_table(void*& items, int16_t& count, const std::vector<T>& entries) {
    mem_free(items);
    items = nullptr;
    count = 0;
    if (entries.empty()) return;
    T* table = static_cast<T*>(mem_alloc(static_cast<uint32_t>(entries.size() * sizeof(T))));
    if (table == nullptr) return;
    std::memcpy(table, entries.data(), entries.size() * sizeof(T));
    items = table;
    count = static_cast<int16_t>(entries.size());
}

}  // namespace

int16_t addon_menu_read() {
    char section[kMessageBufferSize];
    str_copy_n(section, get_string(11002), sizeof section);
    std::vector<std::string> lines;
    set_table(app->addon_menu_items, app->addon_menu_count, std::vector<addon_menu_item>{});
    if (!section_lines(section, lines)) return 0;
    std::vector<addon_menu_item> entries;
    for (const std::string& raw : lines) {
        const std::string line = trim_left(raw);
        if (line.empty() || begins(line, "BEGIN") || begins(line, "END") || begins(line, "POPUP")) continue;
        const size_t eq = line.find('=');
        const std::string text = eq == std::string::npos ? "" : trim_right(line.substr(0, eq));
        const std::vector<std::string> words = eq == std::string::npos ? std::vector<std::string>{}
                                                                       : tokens(line.substr(eq + 1));
        if (text.empty() || words.empty()) {
            report(section, line);
            return 0;
        }
        addon_menu_item item{};
        str_copy_n(item.text, text.c_str(), sizeof item.text);
        str_copy_n(item.name, words[0].c_str(), sizeof item.name);
        item.mode = -1;
        size_t next = 1;
        if (next < words.size() && !begins(words[next], "2D") && !begins(words[next], "3D"))
            str_copy_n(item.library, words[next++].c_str(), sizeof item.library);
        if (next < words.size() && (begins(words[next], "2D") || begins(words[next], "3D")))
            item.mode = begins(words[next], "2D") ? 0 : 1;
        item.id = static_cast<int16_t>(kAddonFirstId + entries.size());
        if (item.id > 2899) break;  // the ids of the add-on menu end at 2899
        entries.push_back(item);
    }
    set_table(app->addon_menu_items, app->addon_menu_count, entries);
    return 1;
}

int16_t rc_menu_read() {
    char section[kMessageBufferSize];
    str_copy_n(section, get_string(11003), sizeof section);
    std::vector<std::string> lines;
    set_table(app->rc_menu_items, app->rc_menu_count, std::vector<rc_menu_item>{});
    if (!section_lines(section, lines)) return 0;
    std::vector<rc_menu_item> entries;
    for (const std::string& raw : lines) {
        const std::string line = trim_left(raw);
        if (line.empty() || begins(line, "BEGIN") || begins(line, "END") || begins(line, "POPUP")) continue;
        const size_t eq = line.find('=');
        const std::string key = eq == std::string::npos ? "" : trim_right(line.substr(0, eq));
        const std::vector<std::string> words = eq == std::string::npos ? std::vector<std::string>{}
                                                                       : tokens(line.substr(eq + 1));
        if (key.empty() || words.empty()) {
            report(section, line);
            return 0;
        }
        const size_t underscore = key.rfind('_');
        if (underscore == std::string::npos) break;  // the entries so far stay
        // The number after the last '_' gives the id; only IDM_3RD_PARTY_0 to _99 exist.
        const std::string number = key.substr(underscore + 1);
        char* end = nullptr;
        const long n = std::strtol(number.c_str(), &end, 10);
        if (number.empty() || *end != '\0' || n < 0 || n > 99) {
            report(section, line);
            return 0;
        }
        rc_menu_item item{};
        item.id = static_cast<int16_t>(kRcFirstId + n);
        str_copy_n(item.name, words[0].c_str(), sizeof item.name);
        if (words.size() > 1) str_copy_n(item.library, words[1].c_str(), sizeof item.library);
        entries.push_back(item);
    }
    set_table(app->rc_menu_items, app->rc_menu_count, entries);
    return 1;
}

void addon_menus_free() {
    set_table(app->addon_menu_items, app->addon_menu_count, std::vector<addon_menu_item>{});
    set_table(app->rc_menu_items, app->rc_menu_count, std::vector<rc_menu_item>{});
}

const addon_menu_item* addon_menu_find(int16_t id) {
    const auto* items = static_cast<const addon_menu_item*>(app->addon_menu_items);
    for (int i = 0; items && i < app->addon_menu_count; ++i)
        if (items[i].id == id) return &items[i];
    return nullptr;
}

const rc_menu_item* rc_menu_find(int16_t id) {
    const auto* items = static_cast<const rc_menu_item*>(app->rc_menu_items);
    for (int i = 0; items && i < app->rc_menu_count; ++i)
        if (items[i].id == id) return &items[i];
    return nullptr;
}

namespace {
// Another settings file: its add-on menus replace the old ones.
const notice_fill<> ini_switched_fill{settings_ini_switched, [] {
    addon_menus_free();
    addon_menu_read();
    rc_menu_read();
    menu_switch_2d3d(app->mode_3d);
}};
}  // namespace
