// The dimension setup record, its defaults and its ".dim" file.
//
// The file holds one labelled line per setting in a fixed order; the reader never looks
// at the labels, only at the value from column 21 on. A file is parsed into a copy of the
// setup and applied only when every required line was good, and it is written through a
// temporary file renamed over the old one, so neither a bad file nor a failed write ever
// leaves a setup or a file half-changed.
#include "dimension/dim_setup.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "core/dim_setup_record.h"
#include "dimension/dim_file_dialogs.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "store/app_data.h"
#include "zrd/drawing_files.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/settings_ini.h"
#include "kr/files.h"
#include "lumerk.h"
#include "win32.h"

namespace {

constexpr int kValueColumn = 20;
constexpr int kLines = 60;
constexpr int kRequiredLines = 51;
constexpr int kMsgSaveError = 5152;  // "Error saving file"
constexpr int kMsgLoadError = 5153;  // "Error loading file"

enum class Val { Long, Short, UShort, Double, Pair, Text, Char };

struct dim_line {
    int32_t label;        // message number, 0 for a fixed label
    const char* fixed;    // the fixed label of the later lines
    Val kind;
    size_t offset;        // of the field (the first of a pair)
    int length;           // text fields: characters kept
};

#define AT(f) offsetof(dim_setup_record, f)
const dim_line kTable[kLines] = {
    {5021, nullptr, Val::Short, AT(orientation), 0},
    {5022, nullptr, Val::Double, AT(rotation_angle), 0},
    {5023, nullptr, Val::Short, AT(selection_mode), 0},
    {5024, nullptr, Val::Long, AT(tolerance), 0},
    {5027, nullptr, Val::Short, AT(internal_pos), 0},
    {5028, nullptr, Val::Short, AT(internal_rot), 0},
    {5030, nullptr, Val::Short, AT(force_text_ext), 0},
    {5031, nullptr, Val::Short, AT(external_pos), 0},
    {5032, nullptr, Val::Short, AT(external_rot), 0},
    {5034, nullptr, Val::Short, AT(edit_text), 0},
    {5035, nullptr, Val::Double, AT(text_scale), 0},
    {5036, nullptr, Val::Pair, AT(text_decimals), 0},
    {5037, nullptr, Val::Text, AT(text_suffix), 20},
    {5040, nullptr, Val::Short, AT(toler_display), 0},
    {5041, nullptr, Val::Double, AT(toler_text_size), 0},
    {5042, nullptr, Val::Long, AT(tolerance_plus), 0},
    {5043, nullptr, Val::Long, AT(tolerance_minus), 0},
    {5046, nullptr, Val::Short, AT(au_display), 0},
    {5047, nullptr, Val::Double, AT(au_scale), 0},
    {5048, nullptr, Val::Pair, AT(au_decimals), 0},
    {5049, nullptr, Val::Short, AT(au_units), 0},
    {5050, nullptr, Val::Text, AT(au_suffix), 20},
    {5053, nullptr, Val::Short, AT(center_mark), 0},
    {5054, nullptr, Val::Long, AT(mark_size), 0},
    {5055, nullptr, Val::Char, AT(dia_prefix), 1},
    {5056, nullptr, Val::Char, AT(rad_prefix), 1},
    {5057, nullptr, Val::Short, AT(rad_int_text_loc), 0},
    {5061, nullptr, Val::Short, AT(force_dim_ext), 0},
    {5062, nullptr, Val::Long, AT(extern_length), 0},
    {5063, nullptr, Val::Long, AT(extens_length), 0},
    {5064, nullptr, Val::Long, AT(stagger_dist), 0},
    {5067, nullptr, Val::Short, AT(suppress_extens), 0},
    {5068, nullptr, Val::Long, AT(extens_offset), 0},
    {5069, nullptr, Val::Long, AT(extens_extens), 0},
    {5071, nullptr, Val::Long, AT(leader_length), 0},
    {5074, nullptr, Val::Short, AT(angular_extend), 0},
    {5075, nullptr, Val::Short, AT(angular_format), 0},
    {5076, nullptr, Val::Text, AT(angular_suffix), 20},
    {5080, nullptr, Val::Short, AT(dimens_layer), 0},
    {5081, nullptr, Val::Short, AT(dimens_color), 0},
    {5082, nullptr, Val::Short, AT(dim_line_style), 0},
    {5083, nullptr, Val::Short, AT(dim_line_width), 0},
    {5085, nullptr, Val::Long, AT(text_size), 0},
    {5086, nullptr, Val::Short, AT(text_font), 0},
    {5087, nullptr, Val::Short, AT(text_slant), 0},
    {5088, nullptr, Val::Double, AT(text_width), 0},
    {5089, nullptr, Val::UShort, AT(spacing_factor), 0},
    {5092, nullptr, Val::Text, AT(marker_symbol), 12},
    {5093, nullptr, Val::Double, AT(marker_scale), 0},
    {5096, nullptr, Val::Short, AT(ord_dim_lines), 0},
    {5097, nullptr, Val::Short, AT(ord_text_align), 0},
    {5029, nullptr, Val::Long, AT(text_offset), 0},
    {5094, nullptr, Val::Short, AT(text_type), 0},
    {5098, nullptr, Val::Text, AT(truetype_name), 32},
    {5099, nullptr, Val::Short, AT(truetype_style), 0},
    {0, "Length fix ext.", Val::Long, AT(length_fix_ext), 0},
    {0, "Use fix ext", Val::Short, AT(use_fix_ext), 0},
    {0, "Use subscr. mm", Val::Short, AT(use_subscr_mm), 0},
    {0, "One ext diml.", Val::Short, AT(one_ext_diml), 0},
    {0, "Max. stagger", Val::Short, AT(max_stagger), 0},
};
#undef AT

void set_text(char* field, int capacity, const char* text) {
    std::memset(field, 0, capacity);
    std::strncpy(field, text, capacity);
}

int16_t get16(const uint8_t* p) { int16_t v; std::memcpy(&v, p, 2); return v; }
int32_t get32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }

// A whole number at the start of a value (leading blanks skipped, the rest ignored).
bool read_long(const char* s, const char** end, long* out) {
    char* e = nullptr;
    errno = 0;
    const long v = std::strtol(s, &e, 10);
    if (e == s) return false;
    if (end) *end = e;
    *out = v;
    return true;
}

// One line's value into the record: false when a number line does not convert.
bool parse_value(const dim_line& d, const char* value, uint8_t* record) {
    uint8_t* field = record + d.offset;
    long n = 0;
    switch (d.kind) {
        case Val::Long: {
            if (!read_long(value, nullptr, &n)) return false;
            const int32_t v = static_cast<int32_t>(n);
            std::memcpy(field, &v, 4);
            return true;
        }
        case Val::Short:
        case Val::UShort: {
            if (!read_long(value, nullptr, &n)) return false;
            const uint16_t v = static_cast<uint16_t>(static_cast<unsigned long>(n) & 0xFFFFu);  // the low 16 bits
            std::memcpy(field, &v, 2);
            return true;
        }
        case Val::Double: {
            char* e = nullptr;
            const double v = std::strtod(value, &e);
            if (e == value) return false;
            std::memcpy(field, &v, 8);
            return true;
        }
        case Val::Pair: {
            long second = 0;
            const char* rest = nullptr;
            if (!read_long(value, &rest, &n) || !read_long(rest, nullptr, &second)) return false;
            const int32_t v[2] = {static_cast<int32_t>(n), static_cast<int32_t>(second)};
            std::memcpy(field, v, 8);
            return true;
        }
        case Val::Text:
        case Val::Char: {
            char text[40] = "";
            std::strncpy(text, value, d.length);
            text[d.length] = '\0';
            size_t n2 = std::strlen(text);
            while (n2 > 0 && std::isspace(static_cast<unsigned char>(text[n2 - 1]))) text[--n2] = '\0';
            if (d.kind == Val::Char) {
                *field = static_cast<uint8_t>(text[0]);
            } else if (d.offset == offsetof(dim_setup_record, marker_symbol)) {
                char clean[13];
                dim_marker_name_clean(text, clean);
                set_text(reinterpret_cast<char*>(field), 13, clean);
            } else {
                // 20-character texts have room for their terminator; the face name's
                // field is exactly 32 bytes.
                set_text(reinterpret_cast<char*>(field), d.length == 32 ? 32 : d.length + 1, text);
            }
            return true;
        }
    }
    return false;
}

void format_value(const dim_line& d, const uint8_t* record, char* out, size_t size) {
    const uint8_t* field = record + d.offset;
    switch (d.kind) {
        case Val::Long: std::snprintf(out, size, "%ld", static_cast<long>(get32(field))); break;
        case Val::Short: std::snprintf(out, size, "%ld", static_cast<long>(get16(field))); break;
        case Val::UShort: {
            uint16_t v;
            std::memcpy(&v, field, 2);
            std::snprintf(out, size, "%ld", static_cast<long>(v));
            break;
        }
        case Val::Double: {
            double v;
            std::memcpy(&v, field, 8);
            std::snprintf(out, size, "%lf", v);
            break;
        }
        case Val::Pair:
            std::snprintf(out, size, "%ld %ld", static_cast<long>(get32(field)), static_cast<long>(get32(field + 4)));
            break;
        case Val::Text: {
            const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(field), d.length == 32 ? 32 : d.length + 1));
            std::snprintf(out, size, "%.*s", n, reinterpret_cast<const char*>(field));
            break;
        }
        case Val::Char:
            if (*field)
                std::snprintf(out, size, "%c", static_cast<char>(*field));
            else
                out[0] = '\0';
            break;
    }
}

bool marker_char_allowed(unsigned char c) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ' ' || c == '\'') return true;
    return c == 0x15 || (c >= 0x80 && c <= 0x90) || (c >= 0x95 && c <= 0x9A) || c == 0x9C || c == 0x9E ||
           (c >= 0xA1 && c <= 0xA5) || c == 0xA8 || c == 0xAD || c == 0xE1 || c == 0xE6 || c == 0xF8;
}

}  // namespace

void dim_truetype_name(const dim_setup_record* s, char out[33]) {
    const size_t n = strnlen(s->truetype_name, sizeof s->truetype_name);
    std::memcpy(out, s->truetype_name, n);
    out[n] = '\0';
}

void dim_marker_name_clean(const char* text, char out[13]) {
    char kept[64];
    size_t n = 0;
    for (const char* p = text; *p && n + 1 < sizeof kept; ++p) {
        const unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(*p)));
        if (marker_char_allowed(c)) kept[n++] = static_cast<char>(c);
    }
    kept[n] = '\0';
    if (n == 0 || std::strcmp(kept, "NULL") == 0) {
        std::strcpy(out, "NULL");
        return;
    }
    // The name before the first point, the extension after the last one; points inside
    // are dropped so that no name of a folder above ("..") can remain.
    char name[64] = "", ext[64] = "";
    const char* first = std::strchr(kept, '.');
    const char* last = std::strrchr(kept, '.');
    std::snprintf(name, sizeof name, "%.*s", first ? static_cast<int>(first - kept) : static_cast<int>(n), kept);
    if (last) std::snprintf(ext, sizeof ext, "%s", last + 1);
    if (name[0] == '\0') {
        std::strcpy(out, "NULL");
        return;
    }
    std::snprintf(out, 13, "%.8s.%.3s", name, ext[0] ? ext : "SYM");
}

int dim_setup_format(const dim_setup_record* setup, char* out, int size) {
    int used = 0;
    const uint8_t* record = reinterpret_cast<const uint8_t*>(setup);
    for (const dim_line& d : kTable) {
        char value[64];
        format_value(d, record, value, sizeof value);
        const char* label = d.label ? get_string(d.label) : d.fixed;
        const int n = std::snprintf(out + used, size > used ? size - used : 0, "%-19.19s %s\r\n", label ? label : "", value);
        if (n < 0 || used + n >= size) return -1;
        used += n;
    }
    return used;
}

int dim_setup_parse(const char* text, size_t length, dim_setup_record* setup) {
    uint8_t* record = reinterpret_cast<uint8_t*>(setup);
    size_t at = 0;
    for (int line = 0; line < kLines; ++line) {
        const bool required = line < kRequiredLines;
        // A line counts only with its line end.
        const char* start = text + at;
        const void* nl = at < length ? std::memchr(start, '\n', length - at) : nullptr;
        if (nl == nullptr) return required ? line + 1 : 0;
        size_t n = static_cast<const char*>(nl) - start;
        at += n + 1;
        if (n > 0 && start[n - 1] == '\r') --n;
        const std::string whole(start, n);
        const char* value = whole.size() > static_cast<size_t>(kValueColumn) ? whole.c_str() + kValueColumn : "";
        const dim_line& d = kTable[line];
        if (!parse_value(d, value, record) && required) return line + 1;
    }
    return 0;
}

namespace {
// The file's line of the dimension layer (1-based).
int dim_setup_layer_line() {
    for (int i = 0; i < kLines; ++i)
        if (kTable[i].offset == offsetof(dim_setup_record, dimens_layer)) return i + 1;
    return 1;
}
std::string trimmed_label(const char* label) {
    std::string s = label != nullptr ? label : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == ':')) s.pop_back();
    return s;
}
}  // namespace

int32_t dim_setup_read_into(const char* path, dim_setup_record* setup) {
    if (path == nullptr || path[0] == '\0') return -99;
    char name[kPathSize];
    str_copy_n(name, path, kPathSize);
    FILE* f = text_fopen(name, kOpenRead, 0, 0);
    if (f == nullptr) return -98;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
    text_fclose(f);
    dim_setup_record copy = *setup;
    const int bad = dim_setup_parse(text.data(), text.size(), &copy);
    if (bad != 0 || !dim_setup_sound(&copy)) {
        // The box names the file and the line to mend.
        std::string message = std::string(get_string(kMsgLoadError)) + " " + path + "\n";
        const int line = bad != 0 ? bad : dim_setup_layer_line();
        const dim_line& d = kTable[line - 1];
        message += "Line " + std::to_string(line) + " (" + trimmed_label(d.label ? get_string(d.label) : d.fixed) + ")";
        message += bad != 0 ? " is missing or not a value" : ": the layer must be 1 - 255";
        KroPutErrorMsg(message.c_str());
        return -99;
    }
    *setup = copy;
    return 0;
}

int32_t dim_setup_read(const char* path) {
    const int32_t result = dim_setup_read_into(path, dim_setup_current());
    if (result == 0 && app) str_copy_n(app->dimension_setup_file, path, kPathSize);
    return result;
}

int32_t dim_setup_write_from(const char* path, const dim_setup_record* setup) {
    if (path == nullptr || path[0] == '\0') return -99;
    char text[kLines * 80];
    const int n = dim_setup_format(setup, text, sizeof text);
    if (n < 0 || !kr::rewrite_file(path, text, static_cast<size_t>(n))) {
        KroPutErrorMsg(get_string(kMsgSaveError));
        return -99;
    }
    return 0;
}

int32_t dim_setup_write(const char* path) {
    const int32_t result = dim_setup_write_from(path, dim_setup_current());
    if (result == 0 && app) str_copy_n(app->dimension_setup_file, path, kPathSize);
    return result;
}

// The folders and the name stay as spelled (on a case-sensitive file system another
// spelling is another file); a name already ending in ".dim" in any case is kept.
void dim_file_name_as_dim(char* name, int size) {
    const size_t n = std::strlen(name);
    if (n >= 4 && strcasecmp(name + n - 4, ".dim") == 0) return;
    const bool three_letter_extension =
        n >= 4 && name[n - 4] == '.' && std::strpbrk(name + n - 3, "/\\") == nullptr;
    if (three_letter_extension)
        std::memcpy(name + n - 4, ".dim", 4);
    else if (n + 5 <= static_cast<size_t>(size))
        std::strcat(name, ".dim");
}

int32_t dimfile_load_as_dim(char* name, int size) {
    dim_file_name_as_dim(name, size);
    return dim_setup_read(name);
}

namespace {

// The file dialog of dimension setup files: true with the chosen name in `name`.
bool dim_file_dialog(char* name, int size, bool save) {
    return (save ? dimfile_save_dialog(name, size) : dimfile_open_dialog(name, size)) != 0 && name[0] != '\0';
}

}  // namespace

int32_t dimfile_choose_and_load() {
    char name[260];
    if (!dim_file_dialog(name, sizeof name, false)) return 0;
    return dimfile_load_as_dim(name, sizeof name);
}

int32_t dimfile_choose_and_save() {
    char name[260];
    if (!dim_file_dialog(name, sizeof name, true)) return 0;
    dim_file_name_as_dim(name, sizeof name);
    return dim_setup_write(name);
}

extern "C" int16_t dim_setup_file_choose(int16_t mode, void* setup) {
    if ((mode != 1 && mode != 2) || setup == nullptr) return -99;
    char name[260];
    if (!dim_file_dialog(name, sizeof name, mode == 2)) return 0;
    auto* record = static_cast<dim_setup_record*>(setup);
    const int32_t result = mode == 1 ? dim_setup_read_into(name, record) : dim_setup_write_from(name, record);
    return static_cast<int16_t>(result == 0 ? 1 : result);
}

extern "C" int16_t XKroDimensionFile(int16_t mode) {
    if (mode != 1 && mode != 2) return mode;
    char name[260];
    if (!dim_file_dialog(name, sizeof name, mode == 2)) return 0;
    return static_cast<int16_t>(mode == 1 ? dim_setup_read(name) : dim_setup_write(name));
}

namespace {

// A drawing whose dimension setup is not the program's (rescaled with its drawing scale,
// edited, read from a file) keeps it in its file, in the application-data block below
// (the 318 bytes as they lie in memory), and takes it back when it is opened; a drawing
// with the program's setup keeps none and takes the program's as before.
constexpr const char* kKeptSetupBlock = "KrDimSetup";

void dim_setup_keep() {
    if (cur_krd == nullptr) return;
    int32_t length = 0;
    const bool held = KroGetAppData(kKeptSetupBlock, nullptr, &length) != KRO_ERROR;
    if (std::memcmp(&cur_krd->dim_setup, &krd_template.dim_setup, sizeof(dim_setup_record)) != 0)
        KroSetAppData(kKeptSetupBlock, &cur_krd->dim_setup, sizeof(dim_setup_record));
    else if (held)
        KroSetAppData(kKeptSetupBlock, nullptr, 0);
}

void dim_setup_take_back() {
    if (cur_krd == nullptr) return;
    dim_setup_record kept;
    int32_t length = sizeof kept;
    if (KroGetAppData(kKeptSetupBlock, &kept, &length) == KRO_ERROR) return;
    // The block lives on in the drawing record: taking it out is no change to the drawing.
    const int16_t modified = cur_krd->modified;
    KroSetAppData(kKeptSetupBlock, nullptr, 0);
    cur_krd->modified = modified;
    // A block of another length is no setup of this program: the program's stays.
    if (length != static_cast<int32_t>(sizeof kept)) return;
    char marker[13] = {};
    dim_marker_name_clean(kept.marker_symbol, marker);
    std::memcpy(kept.marker_symbol, marker, sizeof marker);
    cur_krd->dim_setup = kept;
}

const notice_fill<> setup_kept_fill{drawing_file_writing, dim_setup_keep};
const notice_fill<> setup_taken_back_fill{drawing_file_read, dim_setup_take_back};

// The dimension setup file the settings name is read into the current drawing first.
const notice_fill<> setup_file_named_fill{settings_files_named, [] {
    const char* path = app->dimension_setup_file;
    if (path[0] && file_exists(path)) dim_setup_read(path);
}, 10};
}  // namespace
