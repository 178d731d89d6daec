// SQL selection: one SELECT over a relation database and the attribute databases it
// names, on a connection that can only read.
//
// Statements come from users and from macros, so nothing in one may change a database
// or reach another file. The connection is opened read-only; the library attaches the
// files itself (only databases of the folder that the statement names, found as plain
// names) and then shuts everything but reading: an authorizer that allows only SELECT,
// column reads and functions, no extensions, no more attachments, query_only. Exactly
// one statement is prepared; anything after it but blanks and comments refuses the
// whole text, as does a statement that is not read-only. The user sees one table per
// database: the relation table under the relation database's name and the records of
// each attribute database under its own name (a database that is both shows the two
// joined by key).
#include <sys/stat.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "core.h"
#include "kr/codepage.h"

namespace pellor {

namespace {

// A file as it is now, to tell whether a kept connection still reads that file.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

bool file_id(const std::string& native, FileId* id) {
    struct stat st;
    if (stat(native.c_str(), &st) != 0) return false;
    *id = FileId{st.st_dev, st.st_ino};
    return true;
}

struct Attached {
    std::string name;
    std::string schema;
    std::string native;
    FileId id;
};

// The connection of the SQL calls. It is kept from one request to the next while the
// same relation database is asked, so that a repeated selection reads pages from its
// cache (SQLite drops what another connection has changed since); everything a request
// set up is taken down at the next.
struct Session {
    sqlite3* db = nullptr;
    std::string native;
    FileId id;
    std::vector<Attached> attached;
    int next_schema = 1;
};

Session g_session;
sqlite3_stmt* g_stmt = nullptr;
bool g_row = false;  // a row is waiting for KroDbSqlGetResults

// The caller's check whether to stop a selection, asked every so many steps of SQLite's
// machine while a statement runs (often enough to answer a key at once, rarely enough
// to cost nothing); whether it stopped the one that ran last.
constexpr int kStepsBetweenChecks = 20000;
PELLOR_STOP_CHECK g_stop = nullptr;
void* g_stop_context = nullptr;
bool g_stopped = false;

int stop_asked(void*) {
    if (g_stop == nullptr || g_stop(g_stop_context) == 0) return 0;
    g_stopped = true;
    return 1;
}

// One step of the selection, which the caller's check may stop (the library's own steps
// that set a selection up are not the caller's to stop).
int step_checked(sqlite3_stmt* s) {
    sqlite3* db = sqlite3_db_handle(s);
    g_stopped = false;
    sqlite3_progress_handler(db, kStepsBetweenChecks, stop_asked, nullptr);
    const int rc = sqlite3_step(s);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return rc;
}

// Why a step failed: the caller's stop, or SQLite's reason.
std::string step_failure(sqlite3* db) {
    return g_stopped ? std::string("the selection was stopped") : std::string("the statement failed: ") + sqlite3_errmsg(db);
}

constexpr size_t kStatementMax = 65536;
constexpr int kAttachedMax = 9;
// The longest text, blob or row a statement may make. A field holds at most
// kPellorWidthMax characters and a result row hands on one of them; the widest row a
// statement reads joins the relation table and every attached database with all their
// fields (10 x 255 x 40 bytes). This is twice that, and four times the longest statement:
// no selection needs more, and a statement cannot have SQLite build values of a gigabyte.
constexpr int kValueMax = 256 * 1024;
static_assert(kValueMax >= 2 * (kAttachedMax + 1) * kPellorFieldsMax * kPellorWidthMax);
static_assert(kValueMax >= 4 * kStatementMax);
constexpr const char* kCacheSize = "-16384";  // KiB for each database of the connection

void request_end() {
    sqlite3_finalize(g_stmt);
    g_stmt = nullptr;
    g_row = false;
}

void session_close() {
    request_end();
    sqlite3_close_v2(g_session.db);
    g_session = Session{};
}

int authorize(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

bool ident_char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

// True when `text` at `at` begins with `folder`, separators and ASCII letters compared
// loosely, as the path rules compare them.
bool folder_at(const std::string& text, size_t at, const std::string& folder) {
    if (folder.empty() || text.size() - at < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i) {
        char a = text[at + i];
        char b = folder[i];
        if ((a == '/' || a == '\\') && (b == '/' || b == '\\')) continue;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// A statement cut into stretches: code, string literals, comments and quoted
// identifiers (whose content is unquoted). Concatenating the stretches gives the text.
struct Stretch {
    enum Kind { Code, Literal, Comment, Quoted } kind;
    std::string text;     // as written
    std::string content;  // Quoted: the identifier itself
};

std::vector<Stretch> sql_stretches(const std::string& s) {
    std::vector<Stretch> out;
    size_t i = 0;
    auto starts_other = [&](size_t j) {
        const char c = s[j];
        if (c == '\'' || c == '"' || c == '[' || c == '`') return true;
        if (j + 1 < s.size() && ((c == '-' && s[j + 1] == '-') || (c == '/' && s[j + 1] == '*'))) return true;
        return false;
    };
    while (i < s.size()) {
        const char c = s[i];
        size_t j = i + 1;
        if (c == '\'') {  // '' inside stands for one quote
            while (j < s.size()) {
                if (s[j] == '\'' && (j + 1 >= s.size() || s[j + 1] != '\'')) break;
                j += s[j] == '\'' ? 2 : 1;
            }
            j = std::min(j + 1, s.size());
            out.push_back({Stretch::Literal, s.substr(i, j - i), ""});
        } else if (c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            std::string content;
            while (j < s.size()) {
                if (s[j] == close) {
                    if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                        content += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                content += s[j++];
            }
            j = std::min(j + 1, s.size());
            out.push_back({Stretch::Quoted, s.substr(i, j - i), content});
        } else if (starts_other(i)) {  // a comment
            if (c == '-') {
                j = s.find('\n', i);
                j = j == std::string::npos ? s.size() : j;
            } else {
                j = s.find("*/", i + 2);
                j = j == std::string::npos ? s.size() : j + 2;
            }
            out.push_back({Stretch::Comment, s.substr(i, j - i), ""});
        } else {
            while (j < s.size() && !starts_other(j)) ++j;
            out.push_back({Stretch::Code, s.substr(i, j - i), ""});
        }
        i = j;
    }
    return out;
}

// The relation database a request works on.
struct Target {
    std::string folder;
    std::string relation;
};

bool target_of(int32_t id, Target* t) {
    if (id != 0) {
        Handle* h = handle_get(id);
        if (h == nullptr) return false;
        *t = Target{h->folder, h->relation};
        return true;
    }
    const LastOpened& last = last_opened();
    if (!last.set) {
        fail(kSqlFailed, "no relation database has been opened for SQL");
        return false;
    }
    *t = Target{last.folder, last.relation};
    return true;
}

// Opens the session's connection on the relation database, or readies the kept one:
// reading unshut for the library's own setting up, the views of the last request gone.
bool session_open(const std::string& native, const std::string& shown) {
    FileId id;
    if (!file_id(native, &id)) {
        fail(kSqlFailed, "cannot find " + shown);
        return false;
    }
    if (g_session.db != nullptr && g_session.native == native && g_session.id == id) {
        sqlite3* db = g_session.db;
        sqlite3_set_authorizer(db, nullptr, nullptr);
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, kAttachedMax);
        exec(db, "PRAGMA query_only = 0");
        std::vector<std::string> views;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM temp.sqlite_schema WHERE type = 'view'", -1, &s, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) views.push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }
        sqlite3_finalize(s);
        for (const std::string& v : views) exec(db, "DROP VIEW temp." + quoted(v));
        return true;
    }
    session_close();
    sqlite3* db = nullptr;
    if (store_open(native, false, &db) != kOk) {
        fail(kSqlFailed, last_error());
        return false;
    }
    exec(db, std::string("PRAGMA main.cache_size = ") + kCacheSize);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kValueMax);
    g_session.db = db;
    g_session.native = native;
    g_session.id = id;
    return true;
}

// Attaches the attribute databases the statement names (the files of the folder whose
// plain names stand in it as identifiers), keeping those attached for an earlier request
// when they are still the same files, and lets go of the rest. A file that is no sound
// database is left out (a word of the statement may name a column and a file alike);
// why goes to `left_out`, for the message should the statement then fail.
bool session_attach(const Target& t, const std::string& statement, std::string* left_out) {
    std::vector<Attached> needed;
    std::set<std::string> seen;  // upper case
    seen.insert(kr::cp1252_upper(t.relation));
    for (const std::string& word : sql_identifiers(statement)) {
        const std::string upper = kr::cp1252_upper(word);
        if (seen.count(upper) || !plain_name(word.c_str())) continue;
        seen.insert(upper);
        Attached a;
        a.name = word;
        if (find_db_file(t.folder, word.c_str(), &a.native) != kOk || !file_id(a.native, &a.id)) continue;
        if (needed.size() == static_cast<size_t>(kAttachedMax)) {
            fail(kSqlFailed, "a statement can name at most 9 attribute databases");
            return false;
        }
        needed.push_back(std::move(a));
    }
    clear_error();
    sqlite3* db = g_session.db;
    std::vector<Attached> kept;
    for (Attached& old : g_session.attached) {
        bool still = false;
        for (Attached& a : needed) {
            if (a.schema.empty() && a.native == old.native && a.id == old.id) {
                a.schema = old.schema;
                still = true;
            }
        }
        if (still) {
            kept.push_back(old);
        } else {
            exec(db, "DETACH " + old.schema);
        }
    }
    g_session.attached = kept;
    for (Attached& a : needed) {
        const bool fresh = a.schema.empty();
        if (fresh) {
            a.schema = "a" + std::to_string(g_session.next_schema++);
            sqlite3_stmt* s = nullptr;
            bool ok = sqlite3_prepare_v2(db, ("ATTACH DATABASE ?1 AS " + a.schema).c_str(), -1, &s, nullptr) == SQLITE_OK;
            if (ok) {
                sqlite3_bind_text(s, 1, a.native.c_str(), -1, SQLITE_TRANSIENT);
                ok = sqlite3_step(s) == SQLITE_DONE;
            }
            sqlite3_finalize(s);
            if (!ok) {
                *left_out = damaged(db_file_text(t.folder, a.name), sqlite3_errmsg(db));
                continue;
            }
            exec(db, "PRAGMA " + a.schema + ".cache_size = " + kCacheSize);
        }
        Shape shape;
        if (store_read_shape(db, a.schema, db_file_text(t.folder, a.name), &shape) != kOk) {
            *left_out = last_error();
            exec(db, "DETACH " + a.schema);
            if (!fresh) {
                std::erase_if(g_session.attached, [&](const Attached& b) { return b.schema == a.schema; });
            }
            continue;
        }
        if (fresh) g_session.attached.push_back(a);
        if (!exec(db, "CREATE TEMP VIEW " + quoted(a.name) + " AS SELECT * FROM " + a.schema + ".pellor_records")) {
            fail(kSqlFailed, "cannot show " + a.name + ": " + sqlite3_errmsg(db));
            return false;
        }
    }
    clear_error();
    return true;
}

// The relation table under the relation database's name; joined by key to its own
// records when the database has fields.
bool relation_view(const Target& t, const Shape& shape) {
    std::string fields;
    for (const FieldDef& f : shape.fields) fields += ", d." + quoted(f.name);
    const std::string sql =
        shape.fields.empty()
            ? "CREATE TEMP VIEW " + quoted(t.relation) + " AS SELECT DBKEY, ATTRDB, OBJID, DWGNAME FROM main.pellor_relations"
            : "CREATE TEMP VIEW " + quoted(t.relation) + " AS SELECT r.DBKEY, r.ATTRDB, r.OBJID, r.DWGNAME" + fields +
                  " FROM main.pellor_relations r LEFT JOIN main.pellor_records d ON d.DBKEY = r.DBKEY";
    if (!exec(g_session.db, sql)) {
        fail(kSqlFailed, std::string("cannot show the relations: ") + sqlite3_errmsg(g_session.db));
        return false;
    }
    return true;
}

}  // namespace

void sql_end_request() { request_end(); }

std::string sql_strip_folder(const std::string& statement, const std::string& folder) {
    std::string out;
    for (const Stretch& st : sql_stretches(statement)) {
        if (st.kind == Stretch::Quoted) {
            if (!folder.empty() && st.content.size() > folder.size() && folder_at(st.content, 0, folder)) {
                const char open = st.text[0];
                const char close = open == '[' ? ']' : open;
                out += open;
                for (char c : st.content.substr(folder.size())) {
                    if (c == close && close != ']') out += c;
                    out += c;
                }
                out += close;
            } else {
                out += st.text;
            }
            continue;
        }
        if (st.kind != Stretch::Code) {
            out += st.text;
            continue;
        }
        const std::string& t = st.text;
        for (size_t i = 0; i < t.size();) {
            const bool word_start = out.empty() || !ident_char(static_cast<unsigned char>(out.back()));
            if (word_start && !folder.empty() && t.size() - i > folder.size() && folder_at(t, i, folder) &&
                ident_char(static_cast<unsigned char>(t[i + folder.size()]))) {
                i += folder.size();
                continue;
            }
            out += t[i++];
        }
    }
    return out;
}

std::vector<std::string> sql_identifiers(const std::string& statement) {
    std::vector<std::string> words;
    for (const Stretch& st : sql_stretches(statement)) {
        if (st.kind == Stretch::Quoted) {
            words.push_back(st.content);
        } else if (st.kind == Stretch::Code) {
            const std::string& t = st.text;
            size_t i = 0;
            while (i < t.size()) {
                while (i < t.size() && !ident_char(static_cast<unsigned char>(t[i]))) ++i;
                size_t j = i;
                while (j < t.size() && ident_char(static_cast<unsigned char>(t[j]))) ++j;
                if (j > i) words.push_back(t.substr(i, j - i));
                i = j;
            }
        }
    }
    return words;
}

}  // namespace pellor

using namespace pellor;

namespace {
// An installation may run without SQL selection (PELLOR_SQL=off): its drawings can then
// keep their database inside the drawing file, which needs SQL to be unavailable.
bool sql_switched_off() {
    const char* v = std::getenv("PELLOR_SQL");
    return v != nullptr && strcasecmp(v, "off") == 0;
}
}  // namespace

extern "C" {

int16_t KroDbCanISql() { return sql_switched_off() ? kSqlFailed : kOk; }

int16_t KroDbSqlMakeRequest(int32_t id, const char* statement) {
    request_end();
    clear_error();
    if (sql_switched_off()) return fail(kSqlFailed, "SQL selection is switched off (PELLOR_SQL)");
    Target t;
    if (!target_of(id, &t)) return kSqlFailed;
    if (statement == nullptr || std::strlen(statement) > kStatementMax) return fail(kSqlFailed, "no statement, or one too long");
    std::string prefix = t.folder;
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
    const std::string text = sql_strip_folder(statement, prefix);

    std::string native;
    if (find_db_file(t.folder, t.relation.c_str(), &native) != kOk) return fail(kSqlFailed, last_error());
    const std::string shown = db_file_text(t.folder, t.relation);
    Shape shape;
    std::string left_out;
    if (!session_open(native, shown)) return kSqlFailed;
    if (store_read_shape(g_session.db, "main", shown, &shape) != kOk || !relation_view(t, shape) ||
        !session_attach(t, text, &left_out)) {
        const std::string why = last_error();
        session_close();
        return fail(kSqlFailed, why);
    }
    // From here on the connection only reads.
    sqlite3* db = g_session.db;
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    exec(db, "PRAGMA query_only = 1");
    sqlite3_set_authorizer(db, authorize, nullptr);

    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // Literals of the statement compare with the values as the files keep them.
    const std::string sql = stored_text(text);
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), 0, &stmt, &tail) != SQLITE_OK ||
        stmt == nullptr) {
        const std::string why = stmt == nullptr && sqlite3_errcode(db) == SQLITE_OK ? "the statement is empty"
                                                                                    : sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return fail(kSqlFailed, "the statement was refused: " + why + (left_out.empty() ? "" : " (" + left_out + ")"));
    }
    g_stmt = stmt;
    // Only blanks and comments may follow the one statement.
    while (tail != nullptr && *tail != '\0') {
        sqlite3_stmt* more = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v3(db, tail, -1, 0, &more, &next);
        sqlite3_finalize(more);
        if (rc != SQLITE_OK || more != nullptr) {
            request_end();
            return fail(kSqlFailed, "the statement was refused: only one statement may be given");
        }
        if (next == tail) break;
        tail = next;
    }
    if (!sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) < 1) {
        request_end();
        return fail(kSqlFailed, "the statement was refused: only a SELECT may be given");
    }
    const int rc = step_checked(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const std::string why = step_failure(db);
        request_end();
        return fail(kSqlFailed, why);
    }
    g_row = rc == SQLITE_ROW;
    return kOk;
}

int16_t KroDbSqlGetResults(int32_t, char* text, int16_t* more) {
    if (more) *more = 0;
    if (g_stmt == nullptr || !g_row) return fail(kSqlFailed, "no row is left");
    copy_out(text, system_text(sqlite3_column_text(g_stmt, 0)), kPellorWidthMax);
    const int rc = step_checked(g_stmt);
    g_row = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(kSqlFailed, step_failure(g_session.db));
    if (more) *more = g_row ? 1 : 0;
    return kOk;
}

int16_t KroDbSqlCancel(int32_t) {
    request_end();
    return kOk;
}

void PellorSqlStopCheck(PELLOR_STOP_CHECK stop, void* context) {
    g_stop = stop;
    g_stop_context = context;
}

}  // extern "C"
