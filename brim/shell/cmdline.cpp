// The system's command line: options are "-" or "/" and one letter at the start of the
// line or after a blank; the value follows the letter without a blank.
#include "shell/cmdline.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "api/api_edit.h"
#include "clipboard/clip_commands.h"
#include "macro/macro_host.h"
#include "ole/ole_clipboard.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "shell/menus.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/macro_run.h"
#include "files/file_commands.h"
#include "kr/paths.h"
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

// A "/" that starts a Linux path ("/home/u/plan.zrd", where a separator follows in the
// same word) starts no option.
bool names_path(const char* slash) {
    if (*slash != '/') return false;
    for (const char* q = slash + 1; *q && !is_blank(*q) && *q != '"'; ++q)
        if (*q == '/' || *q == '\\') return true;
    return false;
}

// The start of a word: the line's start or after a blank, or inside the quote that opens
// a word (a name with blanks comes quoted as a whole: "-Dmy plan.zrd").
bool word_start(const char* line, const char* p) {
    if (p == line || is_blank(p[-1])) return true;
    return p[-1] == '"' && (p - 1 == line || is_blank(p[-2]));
}

bool option_at(const char* line, const char* p) {
    return (*p == '-' || *p == '/') && word_start(line, p) && p[1] != '\0' && !names_path(p);
}

// Right after an option's letter: another option starts here, so the value is absent.
bool another_option(const char* p) {
    if (*p == '-') return true;
    if (*p != '/' || names_path(p)) return false;
    return (p[1] != '\0' && std::strchr("DPMXU", p[1]) != nullptr) || std::strncmp(p + 1, "Embedding", 9) == 0;
}

// Where the next option of any letter starts at or after `from` (the dash), or nullptr.
const char* next_option(const char* line, const char* from) {
    for (const char* p = from; *p; ++p)
        if (option_at(line, p)) return p;
    return nullptr;
}

// The words of the line from the first one that is not an option of the system: a file
// named after options (as a shell passes them) is still the plain first word, and an
// option is never taken for a file name.
char* plain_words(char* line) {
    char* p = line;
    for (;;) {
        while (is_blank(*p)) ++p;
        const char* q = *p == '"' ? p + 1 : p;  // an option may come quoted whole
        const bool option = (*q == '-' || *q == '/') && !names_path(q) &&
                            ((q[1] != '\0' && std::strchr("DPMXU", q[1]) != nullptr) ||
                             std::strncmp(q + 1, "Embedding", 9) == 0);
        if (!option) return p;
        if (q != p) {
            char* end = std::strchr(p + 1, '"');
            p = end != nullptr ? end + 1 : p + std::strlen(p);
            continue;
        }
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
// line, or nullptr when the option is absent. `quoted` tells whether the option's word
// came quoted, so that its value runs to the closing quote.
static const char* option_value(const char* line, const char* from, char letter, bool* quoted = nullptr) {
    for (const char* p = next_option(line, from); p != nullptr; p = next_option(line, p + 1)) {
        if (p[1] != letter) continue;
        const char after = p[2];
        if (after == '\0' || another_option(p + 2)) continue;
        if (quoted) *quoted = p != line && p[-1] == '"';
        return p + 2;
    }
    return nullptr;
}

int16_t cmdline_option(const char* line, char letter, char* value) {
    value[0] = '\0';
    if (line == nullptr) return 0;
    bool quoted = false;
    const char* found = option_value(line, line, letter, &quoted);
    if (found == nullptr) return 0;
    // A quoted option's value keeps its opening quote, so that taking the word of it
    // keeps its blanks.
    if (quoted) {
        value[0] = '"';
        str_copy_n(value + 1, found, kCmdlineSize - 1);
    } else {
        str_copy_n(value, found, kCmdlineSize);
    }
    return 1;
}

// The name at `at` into out: to the closing quote when the word is quoted (`quoted`:
// its opening quote is already behind), else to the first blank. Answers where the line
// goes on after the name.
static const char* take_name(const char* at, bool quoted, char* out, size_t size) {
    if (!quoted && *at == '"') {
        quoted = true;
        ++at;
    }
    const char* end = at;
    while (*end && (quoted ? *end != '"' : !is_blank(*end))) ++end;
    size_t n = static_cast<size_t>(end - at);
    if (n >= size) n = size - 1;
    std::memcpy(out, at, n);
    out[n] = '\0';
    return *end == '"' ? end + 1 : end;
}

void cmdline_word(const char* value, char* out, size_t size) {
    if (size > 0) take_name(value, false, out, size);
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

namespace {

// Opens one drawing the command line names. A name the system cannot take is told, never
// dropped: one too long for a path, or one that names something other than a plain file
// (a pipe, which is never opened).
void open_named_drawing(const char* name) {
    if (name[0] == '\0') return;
    char text[kMessageBufferSize + 80];
    if (std::strlen(name) + 4 >= static_cast<size_t>(kPathSize)) {
        std::snprintf(text, sizeof text, "%s %.60s...", get_string(8807), name);
        error_box(text);
        return;
    }
    if (file_exists(name) && !kr::path_is_plain_file(name)) {
        std::snprintf(text, sizeof text, "%s %.60s", get_string(8812), name);
        error_box(text);
        return;
    }
    // Of names that differ only in letter case, the one spelled as given is the one meant.
    kr::path_note_spelling(name);
    drawing_open_file(name, 0, 0);
}

}  // namespace

void shell_open_command_line_files(char* line) {
    if (option_value(line, line, 'D') != nullptr) {
        bool quoted = false;
        for (const char* at = option_value(line, line, 'D', &quoted); at != nullptr;) {
            // As for -P, the drawing's name may stand after a blank.
            while (!quoted && is_blank(*at)) ++at;
            char name[kCmdlineSize];
            const char* past = take_name(at, quoted, name, sizeof name);
            open_named_drawing(name);
            at = option_value(line, past, 'D', &quoted);
        }
    } else {
        char* words = plain_words(line);
        char path[kCmdlineSize];
        if (*words == '"') {
            cmdline_word(words, path, sizeof path);  // a quoted name is one name, blanks and all
        } else {
            char first[kPathSize];
            cmdline_first_file(words, first);
            str_copy_n(path, first, sizeof path);
        }
        const size_t length = std::strlen(path);
        if (length > 4) {
            if (strcasecmp(path + length - 4, ".ZRD") == 0) {
                open_named_drawing(path);
            } else if (strcasecmp(path + length - 4, ".ZML") == 0) {
                macro_editor_open(path, 1);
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
            take_name(p + 2, p != line && p[-1] == '"', value, sizeof value);
            if (macro_run_from_command_line(value) == KRO_ERROR && !macro_run_reported()) {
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
