// The texture tables: search, append, compaction and the rewrites of the list dialogs.
// Nothing is cached: every search opens, reads and closes the table. The tables ship in
// the program's folder, which the program never writes: a person's first change makes
// their own copy in their own folder, read from then on.
#include "textures/texture_tables.h"
#include <string>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/notice.h"
#include "core/status.h"
#include "store/store.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/paths.h"
#include "lumerk.h"
#include "win32.h"

namespace {

// Keeps the line table (kind 1) and the area table (any other kind) and the current texture they
// feed. ltx_find and atx_find walk a table record by record through table_search, while append,
// compaction and the list dialogs build the new table in memory and hand it to write_table.
// texture_table_path prefers the user's copy, so the next read sees what was written. Selecting or
// appending a line texture also updates two shared states: the drawing's entry in g_current and,
// when cur_settings is set, its scale and spacing.
constexpr int kCompactThreshold = 10;  // deleted records a failed search passes before compacting

// Low byte first whatever the machine's own order: 300 (0x012C) is stored as 2C 01. Widening a
// negative value to 64 bits extends its sign, so -2 as an int16_t is stored as FE FF.
template <typename T>
void put(uint8_t* p, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
// The bytes are gathered in an unsigned value and narrowed at the end, which brings the sign back:
// FE FF read as an int16_t is -2.
template <typename T>
T get(const uint8_t* p) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return static_cast<T>(v);
}
// A fixed-width text field: always zero-terminated within its width.
void put_text(uint8_t* p, const char* s, size_t width) {
    // Clearing the whole field first keeps leftovers of the caller's buffer out of the table. The
    // copy then stops one byte short of the width, so a 13-byte name holds 12 characters.
    std::memset(p, 0, width);
    std::memcpy(p, s, strnlen(s, width - 1));
}
void get_text(const uint8_t* p, char* s, size_t width) {
    std::memcpy(s, p, width);
    // A field filled to its last byte in the file loses that byte to the terminator, so the string
    // functions used on it later stop inside the field.
    s[width - 1] = 0;
}
// Cuts at width - 1 like put_text but leaves the bytes after the terminator alone. memmove allows
// the two texts to overlap.
void copy_text(char* to, const char* from, size_t width) {
    const size_t n = strnlen(from, width - 1);
    std::memmove(to, from, n);
    to[n] = 0;
}
void upper(char* s) {
    // toupper is defined only for unsigned char values and EOF, so an accented letter held as a
    // negative char must be converted first.
    for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}
bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    // Equal only if both texts ended together: "OAK" against "OAKS" leaves the loop with a
    // terminator against an "S" and fails here.
    return *a == *b;
}

// Keyed by the drawing's address, with the null key serving while no drawing is open. Map entries
// do not move when others are added, so a pointer to one holds until that entry is erased.
std::map<const krd*, texture_current> g_current;
void forget_current(krd* drawing) { g_current.erase(drawing); }
// The entry has to go with its drawing: a later drawing placed at the same address would otherwise
// start with the old one's texture.
const notice_fill<krd*> released_fill{store_pages_released, forget_current};

// The table's whole bytes, as `texture_table_path` finds it; false when it cannot be read.
bool read_table(int kind, std::vector<uint8_t>* bytes) {
    bytes->clear();
    std::string path = texture_table_path(kind);
    const int32_t f = kropen(path.data(), kOpenRead, kShareDenyWrite, 0);
    if (f == kNoFile) return false;
    uint8_t block[4096];
    for (;;) {
        const int32_t got = file_read(f, block, sizeof block);
        if (got <= 0) break;
        bytes->insert(bytes->end(), block, block + got);
    }
    file_close(f);
    return true;
}

// The new table written whole into the user's copy (no link followed, never half written).
bool write_table(int kind, const std::vector<uint8_t>& bytes) {
    const std::string path = texture_table_user_path(kind);
    return kr::rewrite_file(path.c_str(), bytes.data(), bytes.size()) != FALSE;
}

// Empty fields are kept so that the columns hold their places: "A\t\tB" gives "A", "" and "B". An
// empty row gives one empty field.
std::vector<std::string> split_tabs(const std::string& row) {
    std::vector<std::string> out(1);
    for (char c : row) {
        if (c == '\t') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

}  // namespace

// The fields follow each other without padding, 2 + 13 + 14 + 2 + 2 + 21 + 65 = 119 bytes, which
// the struct in memory need not match. A changed offset must change in ltx_decode too, and
// table_search relies on the flag and name filling the first 15 bytes.
void ltx_encode(const ltx_record& r, uint8_t* out) {
    put<int16_t>(out, r.in_use);
    put_text(out + 2, r.name, 13);
    put_text(out + 15, r.symbol_file, 14);
    put<int16_t>(out + 29, r.scale);
    put<int16_t>(out + 31, r.spacing);
    put_text(out + 33, r.description, 21);
    put_text(out + 54, r.folder, 65);
}
ltx_record ltx_decode(const uint8_t* in) {
    ltx_record r{};
    r.in_use = get<int16_t>(in);
    get_text(in + 2, r.name, 13);
    get_text(in + 15, r.symbol_file, 14);
    r.scale = get<int16_t>(in + 29);
    r.spacing = get<int16_t>(in + 31);
    get_text(in + 33, r.description, 21);
    get_text(in + 54, r.folder, 65);
    return r;
}
// The same layout idea in 2 + 13 + 13 + 2 + 4 + 2 + 21 = 57 bytes. The flag and name sit where the
// line record has them, which lets one search serve both tables.
void atx_encode(const atx_record& r, uint8_t* out) {
    put<int16_t>(out, r.in_use);
    put_text(out + 2, r.name, 13);
    put_text(out + 15, r.texture, 13);
    put<int16_t>(out + 28, r.spacing);
    put<int32_t>(out + 30, r.row_spacing);
    put<int16_t>(out + 34, r.angle);
    put_text(out + 36, r.description, 21);
}
atx_record atx_decode(const uint8_t* in) {
    atx_record r{};
    r.in_use = get<int16_t>(in);
    get_text(in + 2, r.name, 13);
    get_text(in + 15, r.texture, 13);
    r.spacing = get<int16_t>(in + 28);
    r.row_spacing = get<int32_t>(in + 30);
    r.angle = get<int16_t>(in + 34);
    get_text(in + 36, r.description, 21);
    return r;
}

// The first call for a drawing creates a zeroed entry: empty names and hatch 0. Do not keep the
// pointer past the drawing's release.
texture_current* texture_current_get() { return &g_current[cur_krd]; }
void texture_current_forget(const krd* drawing) { g_current.erase(drawing); }

std::string texture_table_user_path(int kind) {
    return kr::path_from_native(kr::home_dir()) + (kind == 1 ? "\\CAD.LTX" : "\\CAD.ATX");
}

std::string texture_table_path(int kind) {
    std::string user = texture_table_user_path(kind);
    // Tested at each call, so the answer can change from the shipped table to the user's copy
    // after a write. A path fetched before the write may then name the wrong file.
    if (file_exists(user.c_str())) return user;
    return std::string(app->program_folder) + (kind == 1 ? "\\CAD.LTX" : "\\CAD.ATX");
}

std::string texture_folder_expand(const char* stored) {
    if (stored[0] != '.') return stored;
    return std::string(app->program_folder) + (stored + 1);
}

std::string texture_folder_store(const char* folder) {
    const size_t n = std::strlen(app->program_folder);
    // The character after the match must be a separator, or with the program in C:\CAD the folder
    // C:\CADX\SYM would count as inside it. C:\cad\SYM becomes ".\SYM", as case is ignored. The
    // test of n keeps an empty program folder from matching everything.
    if (n > 0 && strncasecmp(folder, app->program_folder, n) == 0 && (folder[n] == '\\' || folder[n] == '/'))
        return std::string(".") + (folder + n);
    return folder;
}

namespace {

// Walks a table for `name`: the matching record's bytes into `found`; 1 found, 0 not
// found, -98 no table. A search that passed ten deleted records in vain compacts.
int16_t table_search(int kind, const char* name, uint8_t* found) {
    const int size = kind == 1 ? kLtxRecordSize : kAtxRecordSize;
    std::string path = texture_table_path(kind);
    const int32_t f = kropen(path.data(), kOpenRead, kShareDenyWrite, 0);
    if (f == kNoFile) return -98;
    int deleted = 0;
    // Sized for the larger record, so it holds either kind.
    uint8_t record[kLtxRecordSize];
    for (;;) {
        // The flag and name are enough to decide on a record, so they are read first and the rest
        // follows in a second read. A short read ends the walk as "not found".
        if (file_read(f, record, 2) != 2 || file_read(f, record + 2, 13) != 13) break;
        if (get<int16_t>(record) == 0) ++deleted;
        char stored[13];
        get_text(record + 2, stored, 13);
        // A deleted record may still carry the name. It is passed over, so a live record of the
        // same name further on is found.
        if (get<int16_t>(record) != 0 && same_name(stored, name)) {
            const bool whole = file_read(f, record + 15, static_cast<uint32_t>(size - 15)) == size - 15;
            file_close(f);
            if (!whole) return 0;
            std::memcpy(found, record, static_cast<size_t>(size));
            return 1;
        }
        // Reads on to the start of the next record, as the file is walked without seeking.
        if (file_read(f, record + 15, static_cast<uint32_t>(size - 15)) != size - 15) break;
    }
    // Closed before compaction, which opens the same table again and may replace it.
    file_close(f);
    // The outcome is ignored because the name is missing either way. If the shipped table was
    // walked, the compacted one becomes the user's copy.
    if (deleted >= kCompactThreshold) texture_table_compact(static_cast<int16_t>(kind));
    return 0;
}

}  // namespace

int16_t ltx_find(char* name, char* symbol_file, int16_t* scale, int16_t* spacing) {
    upper(name);
    uint8_t record[kLtxRecordSize];
    const int16_t r = table_search(1, name, record);
    if (r != 1) return r;
    const ltx_record l = ltx_decode(record);
    // The caller's buffer must hold 14 bytes, the full width of the field. Any of the three
    // outputs may be null when it is not wanted.
    if (symbol_file) std::strcpy(symbol_file, l.symbol_file);
    if (scale) *scale = l.scale;
    if (spacing) *spacing = l.spacing;
    // A successful search has this side effect even for a caller that only asks whether the name
    // exists.
    copy_text(texture_current_get()->symbol_folder, texture_folder_expand(l.folder).c_str(), 260);
    return 1;
}

int16_t atx_find(const char* name, char* texture, int16_t* spacing, int32_t* row_spacing, int16_t* angle) {
    uint8_t record[kLtxRecordSize];
    // The search's answers are recoded here: its 1 becomes 0 and its 0 becomes -99, so success is
    // not the same number as in ltx_find.
    const int16_t r = table_search(2, name, record);
    if (r == -98) return -98;
    if (r != 1) return -99;
    const atx_record a = atx_decode(record);
    if (texture) std::strcpy(texture, a.texture);
    if (spacing) *spacing = a.spacing;
    if (row_spacing) *row_spacing = a.row_spacing;
    if (angle) *angle = a.angle;
    return 0;
}

int16_t texture_table_compact(int16_t kind) {
    const size_t size = kind == 1 ? kLtxRecordSize : kAtxRecordSize;
    std::vector<uint8_t> in;
    if (!read_table(kind, &in)) return -99;
    // A partial record at the end leaves the table as it was.
    if (in.size() % size != 0) return -99;
    std::vector<uint8_t> out;
    // Live records keep their order. Four area records of 57 bytes with one deleted shrink from
    // 228 bytes to 171; with all deleted an empty table is written.
    for (size_t at = 0; at < in.size(); at += size)
        if (get<int16_t>(in.data() + at) != 0) out.insert(out.end(), in.begin() + at, in.begin() + at + size);
    return write_table(kind, out) ? 0 : -99;
}

int16_t texture_select(char* name) {
    upper(name);
    texture_current* c = texture_current_get();
    // Needs no table. The line name, scale and spacing stay as they were; only the symbol file is
    // emptied.
    if (std::strcmp(name, "HATCH") == 0) {
        c->hatch = 1;
        c->symbol_file[0] = 0;
        return 1;
    }
    char file[14];
    int16_t scale = 0, spacing = 0;
    // Nothing of the current texture has changed yet, so an unknown name leaves it whole. On
    // success ltx_find has already set the symbol folder.
    if (ltx_find(name, file, &scale, &spacing) != 1) return 0;
    copy_text(c->line_name, name, 13);
    copy_text(c->line_name_copy, name, 13);
    copy_text(c->symbol_file, file, 14);
    if (cur_settings) {
        cur_settings->texture_settings[3] = scale;
        cur_settings->texture_settings[0] = spacing;
    }
    c->hatch = 0;
    return 1;
}

int16_t ltx_append(const char* name, const char* symbol_file, double scale, int16_t spacing,
                   const char* description) {
    std::string table = texture_table_path(1);
    // Asked only when neither the user's copy nor the shipped table exists. Agreeing starts from
    // an empty table.
    if (!file_exists(table.c_str()) && yes_no_box(get_string(3458), 1) == 0) return 0;
    std::vector<uint8_t> bytes;
    // A table that exists but cannot be opened stops the append; going on would replace its
    // records with the single new one.
    if (file_exists(table.c_str()) && !read_table(1, &bytes)) return 0;
    // A partial record at the end (a write cut short elsewhere) is not carried on.
    bytes.resize(bytes.size() - bytes.size() % kLtxRecordSize);
    ltx_record r{};
    r.in_use = 1;
    copy_text(r.name, name, 13);
    char file[260];
    copy_text(file, symbol_file, sizeof file);
    upper(file);
    // A name without a dot is cut to eight characters before the ending is added: "OAKLEAVES1"
    // becomes "OAKLEAVE.SYM", which fits the 14-byte field. A shorter name already ends before
    // file[8].
    if (std::strchr(file, '.') == nullptr) {
        file[8] = 0;
        std::strcat(file, ".SYM");
    }
    copy_text(r.symbol_file, file, 14);
    // Rounded, since 0.29 * 100.0 comes out just under 29 and a plain cast would give 28. The
    // 16-bit field reaches 327.67.
    r.scale = static_cast<int16_t>(std::lround(scale * 100.0));
    r.spacing = spacing;
    copy_text(r.description, description, 21);
    texture_current* c = texture_current_get();
    // The folder is not a parameter: it is taken from the current texture, so it must be set there
    // before this call.
    copy_text(r.folder, texture_folder_store(c->symbol_folder).c_str(), 65);
    uint8_t record[kLtxRecordSize];
    ltx_encode(r, record);
    bytes.insert(bytes.end(), record, record + kLtxRecordSize);
    // The current texture and the settings change only after this point, so a failed write leaves
    // them alone.
    if (!write_table(1, bytes)) return 0;
    // Fetched anew for the message, as the records may have been read from the shipped table but
    // were written to the user's copy.
    table = texture_table_user_path(1);
    const std::string shown = std::string(r.name) + get_string(3463) + table;
    status_msg(shown.c_str());
    copy_text(c->line_name, r.name, 13);
    copy_text(c->line_name_copy, r.name, 13);
    copy_text(c->symbol_file, r.symbol_file, 14);
    c->hatch = 0;
    if (cur_settings) {
        cur_settings->texture_settings[3] = r.scale;
        cur_settings->texture_settings[0] = spacing;
    }
    return 1;
}

// The column order is a contract with ltx_list_write, which picks the fields out by position. A
// scale of 150 is shown as "1.50".
std::string ltx_row(const ltx_record& r) {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%3.2lf", r.scale / 100.0);
    const std::string mode = get_string(r.spacing == 0 ? 3448 : 3449);
    return std::string(r.name) + "\t" + r.symbol_file + "\t" + scale + "\t" + mode + "\t" + r.description + "\t" +
           r.folder;
}

std::string atx_row(const atx_record& r) {
    char spacing[64], angle[32];
    format_length(r.row_spacing, spacing);
    std::snprintf(angle, sizeof angle, "%3.2lf", r.angle / 100.0);
    // A value other than 1 or 2 is shown as even, and a list written back then stores it as 0.
    const std::string mode = get_string(r.spacing == 1 ? 3449 : r.spacing == 2 ? 3450 : 3448);
    return std::string(r.name) + "\t" + r.texture + "\t" + mode + "\t" + spacing + "\t" + angle + "\t" + r.description;
}

namespace {

template <typename Decode>
int16_t list_load(int kind, std::vector<std::string>* rows, Decode row_of) {
    // Emptied before the table is opened, so a missing table does not leave the previous rows in
    // place.
    rows->clear();
    const int size = kind == 1 ? kLtxRecordSize : kAtxRecordSize;
    std::string path = texture_table_path(kind);
    const int32_t f = kropen(path.data(), kOpenRead, kShareDenyWrite, 0);
    if (f == kNoFile) return -98;
    uint8_t record[kLtxRecordSize];
    // A partial record at the end stops the loop and is left out. Deleted records are skipped too,
    // so writing the list back drops them from the table.
    while (file_read(f, record, static_cast<uint32_t>(size)) == size)
        if (get<int16_t>(record) != 0) rows->push_back(row_of(record));
    file_close(f);
    return 0;
}

// Writes the rows as the whole table; an empty row or a failed write leaves it as it was.
template <typename Encode>
int16_t list_write(int kind, const std::vector<std::string>& rows, Encode encode) {
    const size_t size = kind == 1 ? kLtxRecordSize : kAtxRecordSize;
    std::vector<uint8_t> bytes;
    uint8_t record[kLtxRecordSize];
    for (const std::string& row : rows) {
        // The rows are encoded in memory first, so a refusal at the last row still comes before
        // anything is written.
        if (row.empty() || !encode(split_tabs(row), record)) return -99;
        bytes.insert(bytes.end(), record, record + size);
    }
    return write_table(kind, bytes) ? 0 : -99;
}

// A row with too few columns yields empty text here, which the encoders turn into blank names and
// zero numbers.
std::string field(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : std::string(); }

}  // namespace

int16_t ltx_list_load(std::vector<std::string>* rows) {
    return list_load(1, rows, [](const uint8_t* b) {
        const ltx_record r = ltx_decode(b);
        // Each live record overwrites these two settings, so the last one's values remain once the
        // list is loaded.
        if (cur_settings) {
            cur_settings->texture_settings[3] = r.scale;
            cur_settings->texture_settings[0] = r.spacing;
        }
        return ltx_row(r);
    });
}

int16_t atx_list_load(std::vector<std::string>* rows) {
    return list_load(2, rows, [](const uint8_t* b) { return atx_row(atx_decode(b)); });
}

int16_t ltx_list_write(const std::vector<std::string>& rows) {
    return list_write(1, rows, [](const std::vector<std::string>& f, uint8_t* out) {
        ltx_record r{};
        r.in_use = 1;
        copy_text(r.name, field(f, 0).c_str(), 13);
        copy_text(r.symbol_file, field(f, 1).c_str(), 14);
        // "1.50" becomes 150 again; rounding undoes the small binary error of the multiplication,
        // as in ltx_append.
        r.scale = static_cast<int16_t>(std::lround(std::atof(field(f, 2).c_str()) * 100.0));
        // Compared with the message text itself, so the rows must carry the wording that ltx_row
        // gave them. Any other text counts as random.
        r.spacing = field(f, 3) == get_string(3448) ? 0 : 1;
        copy_text(r.description, field(f, 4).c_str(), 21);
        // Stored as the row carries it: ltx_row does not expand a leading ".", so the short form
        // survives the round trip.
        copy_text(r.folder, field(f, 5).c_str(), 65);
        ltx_encode(r, out);
        return true;
    });
}

int16_t atx_list_write(const std::vector<std::string>& rows) {
    return list_write(2, rows, [](const std::vector<std::string>& f, uint8_t* out) {
        atx_record r{};
        r.in_use = 1;
        copy_text(r.name, field(f, 0).c_str(), 13);
        copy_text(r.texture, field(f, 1).c_str(), 13);
        const std::string mode = field(f, 2);
        r.spacing = mode == std::string(get_string(3449)).c_str() ? 1 : mode == std::string(get_string(3450)).c_str() ? 2 : 0;
        int32_t spacing = 0;
        // Text that is not a valid length is read as a plain whole number of drawing units, and as
        // 0 when it does not start with one.
        if (parse_length(field(f, 3).c_str(), &spacing) != 0) spacing = std::atoi(field(f, 3).c_str());
        r.row_spacing = spacing;
        r.angle = static_cast<int16_t>(std::trunc(std::atof(field(f, 4).c_str()) * 100.0));
        copy_text(r.description, field(f, 5).c_str(), 21);
        atx_encode(r, out);
        return true;
    });
}
