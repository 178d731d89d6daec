// pellor: makes, lists and queries the databases of the attribute library, since the
// program itself only reads and fills databases that exist. See docs/pellor.md.
//
//   pellor create FOLDER NAME [--key-length N] [FIELD...]
//   pellor list FOLDER [NAME]
//   pellor query [--seconds N] FOLDER RELATION STATEMENT
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../lib/core.h"
#include "kr/clock.h"
#include "kr/codepage.h"
#include "kr/paths.h"

namespace {

// Printed when the command line fits no command, with exit status 2. The tool uses 2 for arguments
// it cannot use and 1 for work that failed, so scripts can tell the two apart.
const char kUsage[] =
    "usage: pellor create FOLDER NAME [--key-length N] [FIELD...]\n"
    "       pellor list FOLDER [NAME]\n"
    "       pellor query [--seconds N] FOLDER RELATION STATEMENT\n"
    "FIELD is NAME[:CLASS]:TYPE:WIDTH[.DECIMALS], TYPE one of C N D L M, CLASS one of\n"
    "key req x y z macro sym skip (none: a plain field), e.g. ROOM:key:C:10 AREA:N:10.2\n";

// Text from the command line (UTF-8) as the library's code page, and back.
std::string arg_text(const char* arg) {
    std::string out;
    if (!kr::utf8_to_cp1252(arg, &out)) {
        std::fprintf(stderr, "pellor: \"%s\" has a character the databases cannot hold\n", arg);
        // Exits here rather than returning an error, so callers need no failure path. Each command
        // converts its arguments before it opens or makes a database, so nothing is left half
        // done.
        std::exit(2);
    }
    return out;
}

std::string shown(const std::string& text) { return kr::cp1252_to_utf8(text); }

// Joins `what` with the library's reason, leaving out the colon when there is none. It reads the
// text of the last failure of any call, so call it before another library call can replace that
// text. It returns 1, so a command can return its result directly as the exit status.
int failed(const std::string& what) {
    char why[512];
    PellorLastError(why, sizeof why);
    std::fprintf(stderr, "pellor: %s%s%s\n", what.c_str(), *why ? ": " : "", shown(why).c_str());
    return 1;
}

struct ClassName {
    const char* word;
    int16_t flag;
};
// Pairs the class words of the command line with the `flag` values of PELLOR_FIELD_DEF.
// parse_field reads it from word to flag and class_word from flag to word, so one new row serves
// both.
const ClassName kClasses[] = {{"skip", -1}, {"plain", 0}, {"key", 1}, {"req", 2},  {"x", 3},
                              {"y", 4},     {"macro", 5}, {"sym", 6}, {"z", 7}};

// The reverse of the lookup in parse_field, for listings. Flag 0 gives an empty text rather than
// "plain", so plain fields show a blank column, as does a flag outside the table.
const char* class_word(int16_t flag) {
    for (const ClassName& c : kClasses)
        if (c.flag == flag && flag != 0) return c.word;
    return "";
}

// NAME[:CLASS]:TYPE:WIDTH[.DECIMALS]
bool parse_field(const std::string& text, PELLOR_FIELD_DEF* f) {
    // Splits at each colon and keeps empty parts, so the number of parts alone tells whether a
    // class was given. "AREA:N:10.2" gives three parts and "ROOM:key:C:10" gives four.
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t colon = text.find(':', from);
        parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    if (parts.size() != 3 && parts.size() != 4) return false;
    *f = PELLOR_FIELD_DEF{};
    // The name must leave room for its zero byte, so 40 characters is the longest. The copy below
    // adds no terminator; it relies on the structure having been zeroed above.
    if (parts[0].empty() || parts[0].size() >= sizeof f->name) return false;
    std::memcpy(f->name, parts[0].data(), parts[0].size());
    if (parts.size() == 4) {
        bool known = false;
        for (const ClassName& c : kClasses) {
            if (pellor::same_name(parts[1], c.word)) {
                f->flag = c.flag;
                known = true;
            }
        }
        if (!known) return false;
    }
    // Type and width are counted from the end, because an optional class shifts them by one place.
    const std::string& type = parts[parts.size() - 2];
    const std::string& width = parts[parts.size() - 1];
    if (type.size() != 1) return false;
    // Raises a lower-case letter by hand, so "n" (110) becomes "N" (78). Whether the letter is a
    // known type is not checked here but left to PellorCreateDatabase.
    f->type = static_cast<char>(type[0] >= 'a' && type[0] <= 'z' ? type[0] - 32 : type[0]);
    char* end = nullptr;
    const long w = std::strtol(width.c_str(), &end, 10);
    long d = 0;
    if (*end == '.') d = std::strtol(end + 1, &end, 10);
    // For "10.2" the first strtol stops at the point with w = 10, and the second reads d = 2 and
    // reaches the end. Leftover text such as "10x" is refused. The limit of 999 only keeps both
    // numbers within int16_t; the library's own width limit is narrower.
    if (*end != '\0' || end == width.c_str() || w < 1 || w > 999 || d < 0 || d > 999) return false;
    f->width = static_cast<int16_t>(w);
    f->decimals = static_cast<int16_t>(d);
    return true;
}

// Takes the arguments after the word "create". Fields and --key-length may be mixed in any order,
// and the fields keep the order in which they were given. All of them are parsed before the
// library is called, so a bad field leaves no file behind.
int create(int argc, char** argv) {
    if (argc < 2) return std::fputs(kUsage, stderr), 2;
    const std::string folder = arg_text(argv[0]);
    const std::string name = arg_text(argv[1]);
    long key_length = 20;
    std::vector<PELLOR_FIELD_DEF> fields;
    for (int i = 2; i < argc; ++i) {
        // Without a value after it, --key-length falls through to parse_field, which refuses it as
        // a field because it has no colons.
        if (std::strcmp(argv[i], "--key-length") == 0 && i + 1 < argc) {
            char* end = nullptr;
            key_length = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || key_length < 1 || key_length > kPellorWidthMax) {
                std::fprintf(stderr, "pellor: the key length is 1 to 40\n");
                return 2;
            }
            continue;
        }
        PELLOR_FIELD_DEF f;
        if (!parse_field(arg_text(argv[i]), &f)) {
            std::fprintf(stderr, "pellor: \"%s\" is not a field (NAME[:CLASS]:TYPE:WIDTH[.DECIMALS])\n", argv[i]);
            return 2;
        }
        fields.push_back(f);
    }
    // Checked before the count is narrowed to int16_t for the library call.
    if (fields.size() > static_cast<size_t>(kPellorFieldsMax)) {
        std::fprintf(stderr, "pellor: at most %d fields\n", kPellorFieldsMax);
        return 2;
    }
    if (PellorCreateDatabase(folder.c_str(), name.c_str(), static_cast<int16_t>(key_length), fields.data(),
                             static_cast<int16_t>(fields.size())) != KRO_OK) {
        return failed(std::string("cannot make ") + argv[1]);
    }
    std::printf("%s: made, key length %ld, %zu fields\n", shown(pellor::db_file_text(folder, name)).c_str(), key_length,
                fields.size());
    return 0;
}

// The table name is joined into the statement because SQL cannot bind a table name as a parameter;
// pass only fixed names. Gives -1 when the count cannot be read, which differs from 0 for an empty
// table.
int64_t count_rows(sqlite3* db, const char* table) {
    sqlite3_stmt* s = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

// A stored text (UTF-8, or the code page's bytes in files written before) as printed.
std::string column(sqlite3_stmt* s, int i) { return shown(pellor::system_text(sqlite3_column_text(s, i))); }

// Opens a database of the folder for reading; null with the reason printed.
sqlite3* open_database(const std::string& folder, const std::string& name, pellor::Shape* shape) {
    std::string native;
    sqlite3* db = nullptr;
    // The steps depend on each other and stop at the first failure: the path is needed to open,
    // and the open database to read its shape. On success the caller owns the connection and must
    // close it.
    if (pellor::find_db_file(folder, name.c_str(), &native) != KRO_OK ||
        pellor::store_open(native, false, &db) != KRO_OK ||
        pellor::store_read_shape(db, "main", pellor::db_file_text(folder, name), shape) != KRO_OK) {
        // `db` is still null when no file was found; sqlite3_close_v2 does nothing with a null
        // pointer.
        sqlite3_close_v2(db);
        failed("cannot list " + shown(name));
        return nullptr;
    }
    return db;
}

int list_folder(const std::string& folder) {
    const std::string native = kr::path_native(folder.empty() ? "." : folder);
    // A path that could not be converted is treated like a folder that cannot be opened, so both
    // end in the same message.
    DIR* dir = native.empty() ? nullptr : opendir(native.c_str());
    if (dir == nullptr) {
        std::fprintf(stderr, "pellor: cannot read the folder %s\n", shown(folder).c_str());
        return 1;
    }
    std::vector<std::string> files;
    while (dirent* e = readdir(dir)) {
        std::string file;
        // Names outside the code page are passed over, and so is a bare ".dbf", which would leave
        // an empty database name.
        if (!kr::utf8_to_cp1252(e->d_name, &file) || file.size() <= 4) continue;
        if (pellor::same_name(file.substr(file.size() - 4), ".dbf")) files.push_back(file);
    }
    closedir(dir);
    // readdir gives entries in no set order; sorting makes the listing repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        const std::string name = file.substr(0, file.size() - 4);
        pellor::Shape shape;
        std::string path;
        sqlite3* db = nullptr;
        if (pellor::find_db_file(folder, name.c_str(), &path) != KRO_OK || pellor::store_open(path, false, &db) != KRO_OK ||
            pellor::store_read_shape(db, "main", file, &shape) != KRO_OK) {
            // A file that cannot be read gets a line with its reason and the walk goes on, so one
            // damaged database does not hide the others or change the exit status.
            std::printf("%s: %s\n", shown(file).c_str(), shown(pellor::last_error()).c_str());
        } else {
            std::printf("%s: key length %d, %zu fields, %lld relations, %lld records\n", shown(name).c_str(),
                        shape.key_length, shape.fields.size(), static_cast<long long>(count_rows(db, "pellor_relations")),
                        static_cast<long long>(count_rows(db, "pellor_records")));
        }
        sqlite3_close_v2(db);
    }
    return 0;
}

int list_database(const std::string& folder, const std::string& name) {
    pellor::Shape shape;
    sqlite3* db = open_database(folder, name, &shape);
    if (db == nullptr) return 1;
    std::printf("%s: key length %d\n", shown(pellor::db_file_text(folder, name)).c_str(), shape.key_length);
    std::printf("fields:\n");
    for (size_t i = 0; i < shape.fields.size(); ++i) {
        const pellor::FieldDef& f = shape.fields[i];
        std::string width = std::to_string(f.width);
        // Writes the width as the create command takes it: width 10 with 2 decimals becomes
        // "10.2".
        if (f.decimals > 0) width += "." + std::to_string(f.decimals);
        std::printf("  %3zu %-20s %-5s %c %s\n", i + 1, f.name.c_str(), class_word(f.flag), f.type, width.c_str());
    }
    bool ok = true;
    sqlite3_stmt* s = nullptr;
    std::printf("relations (key, attribute database, object id, drawing):\n");
    if (sqlite3_prepare_v2(db, "SELECT DBKEY, ATTRDB, OBJID, DWGNAME FROM pellor_relations ORDER BY DBKEY", -1, &s,
                           nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::printf("  %s | %s | %s | %s\n", column(s, 0).c_str(), column(s, 1).c_str(), column(s, 2).c_str(),
                        column(s, 3).c_str());
        }
        // The loop also ends on an error, so only SQLITE_DONE shows that every row was read. If it
        // was not, the records below are skipped.
        ok = rc == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    std::printf("records (key, then the fields):\n");
    // The first statement is already finalized. Without this reset, a skipped prepare below would
    // leave the old pointer to be finalized a second time.
    s = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT * FROM pellor_records ORDER BY DBKEY", -1, &s, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::string line = "  " + column(s, 0);
            // Column 0, the key, is already in the line, so the fields start at 1.
            for (int i = 1; i < sqlite3_column_count(s); ++i) line += " | " + column(s, i);
            std::printf("%s\n", line.c_str());
        }
        ok = rc == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    // The message belongs to the connection, so it must be fetched before the close below.
    if (!ok) std::fprintf(stderr, "pellor: cannot read %s: %s\n", shown(name).c_str(), sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    return ok ? 0 : 1;
}

// A query works at most this long unless --seconds says otherwise: a statement that
// joins large tables with themselves could otherwise run for hours with nothing to stop it.
constexpr long kQuerySeconds = 60;
constexpr long kQuerySecondsMax = 24 * 60 * 60;

// Shared between query, which sets the deadline and reads `reached` afterwards, and past_deadline,
// which the library calls while it works on the selection.
struct query_limit {
    uint64_t deadline_ms;
    bool reached = false;  // the limit stopped the query
};

int32_t past_deadline(void* context) {
    auto* limit = static_cast<query_limit*>(context);
    // Once set, `reached` stays set, so each later call also answers stop, and query can tell a
    // timeout from another failure.
    if (kr::clock_ms() >= limit->deadline_ms) limit->reached = true;
    return limit->reached ? 1 : 0;
}

int query(const std::string& folder, const std::string& relation, const std::string& statement, long seconds) {
    int16_t key_length = 0;
    const int32_t h = KroDbOpen(relation.c_str(), folder.c_str(), "", &key_length, nullptr);
    if (h == 0) return failed("cannot open " + shown(relation));
    // The limit is the user's own time, not a run's virtual clock.
    kr::clock_use_real(true);
    // The deadline is taken after the switch to the real clock, as past_deadline compares it with
    // that same clock. The seconds are widened before the multiplication: 60 gives 60000 ms.
    query_limit limit{kr::clock_ms() + static_cast<uint64_t>(seconds) * 1000};
    PellorSqlStopCheck(past_deadline, &limit);
    const std::string too_long = "the query took more than " + std::to_string(seconds) + " s";
    int result = 0;
    if (KroDbSqlMakeRequest(h, statement.c_str()) != KRO_OK) {
        result = failed(limit.reached ? too_long : "the query failed");
    } else {
        char text[kPellorWidthMax + 1];
        // Starts at 1 so that the first row is asked for. A selection without rows ends the loop
        // at the first call and prints nothing.
        int16_t more = 1;
        while (more != 0 && KroDbSqlGetResults(h, text, &more) == KRO_OK) std::printf("%s\n", shown(text).c_str());
        // The rows printed so far stand, but the query did not come to its end.
        if (limit.reached) result = failed(too_long);
    }
    // The library holds a pointer to the local `limit`, so the check must be removed before this
    // function returns.
    PellorSqlStopCheck(nullptr, nullptr);
    KroDbSqlCancel(h);
    KroDbClose(h);
    return result;
}

// The seconds of --seconds N: a whole number from 1 to a day.
bool query_seconds(const char* text, long* seconds) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Refuses text without digits, text with a tail such as "60s", and numbers outside the range.
    // A number too large for long is returned by strtol as LONG_MAX and fails the upper limit.
    if (end == text || *end != '\0' || n < 1 || n > kQuerySecondsMax) return false;
    *seconds = n;
    return true;
}

}  // namespace

// Chooses the command by its word and the exact argument count, so a statement with spaces must be
// quoted to arrive as one argument. Only create takes a varying number of arguments and checks its
// own minimum.
int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "create") == 0) return create(argc - 2, argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return list_folder(arg_text(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "list") == 0) return list_database(arg_text(argv[2]), arg_text(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "query") == 0) {
        return query(arg_text(argv[2]), arg_text(argv[3]), arg_text(argv[4]), kQuerySeconds);
    }
    long seconds = 0;
    if (argc == 7 && std::strcmp(argv[1], "query") == 0 && std::strcmp(argv[2], "--seconds") == 0) {
        if (!query_seconds(argv[3], &seconds)) {
            std::fprintf(stderr, "pellor: --seconds takes a whole number from 1 to %ld\n", kQuerySecondsMax);
            return 2;
        }
        return query(arg_text(argv[4]), arg_text(argv[5]), arg_text(argv[6]), seconds);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
