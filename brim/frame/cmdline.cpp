// The system's command line: options are "-" or "/" and one letter at the start of the
// line or after a blank; the value follows the letter without a blank.
#include "frame/cmdline.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "api/least_api_services.h"
#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/file_layer.h"
#include "frame/memory.h"
#include "frame/menus.h"
#include "frame/message_boxes.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/least_frame_macro.h"
#include "macro/macro_run.h"
#include "store/least_frame_store.h"
#include "win32.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The value cut at its first blank.
void cut_at_blank(char* value) {
    for (char* p = value; *p; ++p)
        if (is_blank(*p)) {
            *p = '\0';
            return;
        }
}

// Where the next option of any letter starts at or after `from` (the dash), or nullptr.
const char* next_option(const char* line, const char* from) {
    for (const char* p = from; *p; ++p) {
        if ((*p == '-' || *p == '/') && (p == line || is_blank(p[-1])) && p[1] != '\0') return p;
    }
    return nullptr;
}

// The words of the line from the first one that is not an option of the system: a file
// named after options (as a shell passes them) is still the plain first word, and an
// option is never taken for a file name.
char* plain_words(char* line) {
    char* p = line;
    for (;;) {
        while (is_blank(*p)) ++p;
        const bool option = (*p == '-' || *p == '/') &&
                            ((p[1] != '\0' && std::strchr("DPMXU", p[1]) != nullptr) ||
                             std::strncmp(p + 1, "Embedding", 9) == 0);
        if (!option) return p;
        // A print option's drawing may stand after a blank: it is no plain word.
        const bool print_name_follows = p[1] == 'P' && is_blank(p[2]);
        while (*p && !is_blank(*p)) ++p;
        if (print_name_follows) {
            while (is_blank(*p)) ++p;
            while (*p && !is_blank(*p)) ++p;
        }
    }
}

}  // namespace

// The value of the first option `letter` at or after `from`: where it starts in the
// line, or nullptr when the option is absent.
static const char* option_value(const char* line, const char* from, char letter) {
    for (const char* p = next_option(line, from); p != nullptr; p = next_option(line, p + 1)) {
        if (p[1] != letter) continue;
        const char after = p[2];
        if (after == '\0' || after == '-' || after == '/') continue;
        return p + 2;
    }
    return nullptr;
}

int16_t cmdline_option(const char* line, char letter, char* value) {
    value[0] = '\0';
    if (line == nullptr) return 0;
    const char* found = option_value(line, line, letter);
    if (found == nullptr) return 0;
    str_copy_n(value, found, kCmdlineSize);
    return 1;
}

int16_t cmdline_first_file(char* line, char* path) {
    path[0] = '\0';
    char* start = line;
    while (is_blank(*start)) ++start;
    if (*start == '\0') {
        line[0] = '\0';
        return 0;
    }
    // The path runs to the end of the extension: the last dot of the line and at most
    // three characters after it.
    char* dot = std::strrchr(start, '.');
    size_t length = dot ? static_cast<size_t>(dot - start) + std::min<size_t>(4, std::strlen(dot)) : std::strlen(start);
    if (length >= static_cast<size_t>(kPathSize)) length = kPathSize - 1;
    char whole[kPathSize];
    std::memcpy(whole, start, length);
    whole[length] = '\0';
    char drive[kPathSize], folder[kPathSize], name[kPathSize], extension[kPathSize];
    split_path(whole, drive, folder, name, extension);
    char rebuilt[4 * kPathSize];
    std::snprintf(rebuilt, sizeof rebuilt, "%s%s%s%s", drive, folder, name, extension);
    str_copy_n(path, rebuilt, kPathSize);
    // What followed the path stays in the line.
    std::memmove(line, start + length, std::strlen(start + length) + 1);
    return file_exists(path);
}

void cmdline_open_files(char* line) {
    char value[kCmdlineSize];
    if (cmdline_option(line, 'D', value)) {
        for (const char* at = option_value(line, line, 'D'); at != nullptr;) {
            // As for -P, the drawing's name may stand after a blank.
            while (is_blank(*at)) ++at;
            str_copy_n(value, at, sizeof value);
            cut_at_blank(value);
            if (value[0] != '\0') drawing_open_file(value, 0, 0);
            at = option_value(line, at + std::strlen(value), 'D');
        }
    } else {
        char path[kPathSize];
        cmdline_first_file(plain_words(line), path);
        const size_t length = std::strlen(path);
        if (length > 4) {
            if (strcasecmp(path + length - 4, ".ZRD") == 0) {
                drawing_open_file(path, 0, 0);
            } else if (strcasecmp(path + length - 4, ".ZML") == 0) {
                for (char* p = path; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
                macro_editor_open(path, 0);
            }
        }
    }
    menu_send_title();
}

int32_t cmdline_execute() {
    const char* line = app->command_line;
    for (const char* p = next_option(line, line); p != nullptr; p = next_option(line, p + 1)) {
        char value[kCmdlineSize];
        str_copy_n(value, p + 2, sizeof value);
        if (p[1] == 'M') {
            cut_at_blank(value);
            if (macro_run_from_command_line(value) == KRO_ERROR) {
                char text[kCmdlineSize + kMessageBufferSize];
                std::snprintf(text, sizeof text, "%s %s", get_string(2115), value);
                error_box(text);
            }
        } else if (p[1] == 'X') {
            cmdline_call_library(value);
        }
    }
    return 0;
}

void cmdline_call_library(const char* option) {
    // The entry point, one or more blanks, the library.
    char entry[kCmdlineSize];
    str_copy_n(entry, option, sizeof entry);
    char* blank = entry;
    while (*blank && !is_blank(*blank)) ++blank;
    const char* library = blank;
    while (is_blank(*library)) ++library;
    if (*blank == '\0' || *library == '\0' || entry[0] == '\0') {
        MessageBox(HWND(), get_string(12070), "", MB_OK | MB_ICONHAND);
        return;
    }
    *blank = '\0';
    char file[kPathSize];
    str_copy_n(file, library, sizeof file);
    cut_at_blank(file);
    // A bare name loads from the program folder only; a path is loaded as given.
    HMODULE module = LoadLibrary(file);
    if (!module) return;
    using entry_point = int (*)();
    auto call = reinterpret_cast<entry_point>(GetProcAddress(module, entry));
    if (call == nullptr) return;
    if (call() == 1) FreeLibrary(module);
}
