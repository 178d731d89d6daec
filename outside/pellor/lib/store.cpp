// Database files: one SQLite file per database, "<name>.dbf" in the database folder.
//
// Every file has the same four tables, so that any database can serve as a relation
// database, an attribute database or both (a drawing keeping one database):
//   pellor_info       (name, value): "key_length"
//   pellor_fields     (number, name, class, type, width, decimals): the fields in order
//   pellor_relations  (DBKEY, ATTRDB, OBJID, DWGNAME): key -> attribute database, object
//   pellor_records    (DBKEY, one column per field): the data records
// The file says it is ours through SQLite's application id and a format number. A file
// is trusted in nothing: before use its objects, tables and columns are checked to be
// exactly what the library makes, so a damaged or foreign file is refused with a reason
// rather than half read.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "core.h"
#include "kr/codepage.h"
#include "kr/paths.h"

namespace pellor {

namespace {

constexpr int32_t kApplicationId = 0x50454C52;  // "PELR"
constexpr int kFormat = 1;

// The integer a one-row query gives, or `fallback`.
bool query_int(sqlite3* db, const std::string& sql, int64_t* value) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    const bool ok = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_INTEGER;
    if (ok) *value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return ok;
}

std::string text_of(sqlite3_stmt* s, int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// The column names of a table of the schema, in order.
bool columns_of(sqlite3* db, const std::string& schema, const char* table, std::vector<std::string>* names) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) names->push_back(text_of(s, 0));
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

std::string fields_ddl(const std::vector<FieldDef>& fields) {
    std::string sql = "CREATE TABLE pellor_records(DBKEY TEXT PRIMARY KEY NOT NULL";
    for (const FieldDef& f : fields) {
        sql += ", " + quoted(f.name) + ((f.type == 'N' || f.type == 'n') ? " NUMERIC" : " TEXT") + " NOT NULL DEFAULT ''";
    }
    return sql + ") WITHOUT ROWID";
}

}  // namespace

std::string damaged(const std::string& shown, const std::string& why) {
    return shown + " is not an attribute database or is damaged: " + why;
}

std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

bool exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool field_def_ok(const FieldDef& f, std::string* why) {
    if (!field_name_ok(f.name, why)) return false;
    if (std::strchr("CNDLMcndlm", f.type) == nullptr || f.type == '\0') {
        *why = "field " + f.name + ": the type is one of C, N, D, L, M";
        return false;
    }
    if (f.width < 1 || f.width > kPellorWidthMax) {
        *why = "field " + f.name + ": the width is 1 to 40";
        return false;
    }
    const bool numeric = f.type == 'N' || f.type == 'n';
    if (f.decimals < 0 || (!numeric && f.decimals != 0) || (numeric && f.decimals > 0 && f.decimals >= f.width)) {
        *why = "field " + f.name + ": decimals are for N fields and fewer than the width";
        return false;
    }
    if (f.flag < KRO_DB_SKIP || f.flag > KRO_DB_ZPOS) {
        *why = "field " + f.name + ": the class is -1 to 7";
        return false;
    }
    return true;
}

int16_t store_open(const std::string& native, bool write, sqlite3** out) {
    *out = nullptr;
    sqlite3* db = nullptr;
    const int flags = (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOFOLLOW |
                      SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(native.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return fail(kNoFile, "cannot open " + native + ": " + why);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(db, 2000);
    *out = db;
    return kOk;
}

int16_t store_read_shape(sqlite3* db, const std::string& schema, const std::string& shown, Shape* shape) {
    const std::string s = quoted(schema);
    int64_t app = 0;
    int64_t format = 0;
    if (!query_int(db, "PRAGMA " + s + ".application_id", &app)) {
        return fail(kNoFile, damaged(shown, sqlite3_errmsg(db)));
    }
    if (app != kApplicationId) return fail(kNoFile, damaged(shown, "it is not a file of this library"));
    if (!query_int(db, "PRAGMA " + s + ".user_version", &format) || format != kFormat) {
        return fail(kNoFile, damaged(shown, "its format " + std::to_string(format) + " is not known"));
    }

    // Nothing but the library's own objects: no view or trigger of a foreign hand.
    const std::set<std::string> expected = {"table pellor_info", "table pellor_fields", "table pellor_relations",
                                            "table pellor_records"};
    std::set<std::string> found;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT type, name FROM " + s + ".sqlite_schema").c_str(), -1, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(st);
        return fail(kNoFile, damaged(shown, sqlite3_errmsg(db)));
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const std::string type = text_of(st, 0);
        const std::string name = text_of(st, 1);
        if (type == "table" && name.rfind("sqlite_stat", 0) == 0) continue;
        const std::string object = type + " " + name;
        if (expected.count(object) == 0) {
            sqlite3_finalize(st);
            return fail(kNoFile, damaged(shown, "it holds the foreign " + object));
        }
        found.insert(object);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(kNoFile, damaged(shown, sqlite3_errmsg(db)));
    if (found != expected) return fail(kNoFile, damaged(shown, "tables are missing"));

    int64_t key_length = 0;
    if (!query_int(db, "SELECT value FROM " + s + ".pellor_info WHERE name = 'key_length'", &key_length) ||
        key_length < 1 || key_length > kPellorWidthMax) {
        return fail(kNoFile, damaged(shown, "no key length of 1 to 40"));
    }
    shape->key_length = static_cast<int>(key_length);

    shape->fields.clear();
    if (sqlite3_prepare_v2(db,
                           ("SELECT number, name, class, type, width, decimals FROM " + s +
                            ".pellor_fields ORDER BY number")
                               .c_str(),
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return fail(kNoFile, damaged(shown, sqlite3_errmsg(db)));
    }
    std::string why;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        FieldDef f;
        const int64_t number = sqlite3_column_int64(st, 0);
        f.name = text_of(st, 1);
        const int64_t flag = sqlite3_column_int64(st, 2);
        const std::string type = text_of(st, 3);
        const int64_t width = sqlite3_column_int64(st, 4);
        const int64_t decimals = sqlite3_column_int64(st, 5);
        f.flag = static_cast<int16_t>(flag);
        f.type = type.size() == 1 ? type[0] : '\0';
        f.width = static_cast<int16_t>(width);
        f.decimals = static_cast<int16_t>(decimals);
        const bool in_range = flag >= -1 && flag <= 7 && width >= 1 && width <= kPellorWidthMax && decimals >= 0 &&
                              decimals < 64;
        if (number != static_cast<int64_t>(shape->fields.size()) + 1 || !in_range || !field_def_ok(f, &why) ||
            shape->fields.size() >= static_cast<size_t>(kPellorFieldsMax)) {
            sqlite3_finalize(st);
            return fail(kNoFile, damaged(shown, "field " + std::to_string(number) + " is not sound"));
        }
        shape->fields.push_back(std::move(f));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(kNoFile, damaged(shown, sqlite3_errmsg(db)));

    std::vector<std::string> columns;
    if (!columns_of(db, schema, "pellor_relations", &columns) ||
        columns != std::vector<std::string>{"DBKEY", "ATTRDB", "OBJID", "DWGNAME"}) {
        return fail(kNoFile, damaged(shown, "the relation table is not sound"));
    }
    columns.clear();
    if (!columns_of(db, schema, "pellor_records", &columns) || columns.size() != shape->fields.size() + 1 ||
        columns[0] != "DBKEY") {
        return fail(kNoFile, damaged(shown, "the record table does not match the fields"));
    }
    for (size_t i = 0; i < shape->fields.size(); ++i) {
        if (columns[i + 1] != shape->fields[i].name) {
            return fail(kNoFile, damaged(shown, "the record table does not match the fields"));
        }
    }
    return kOk;
}

int16_t store_create(const std::string& folder, const std::string& name, int key_length,
                     const std::vector<FieldDef>& fields) {
    if (!plain_name(name.c_str())) return fail(kBadName, "\"" + name + "\" is not a plain name of a database");
    if (key_length < 1 || key_length > kPellorWidthMax) return fail(kError, "the key length is 1 to 40");
    if (fields.size() > static_cast<size_t>(kPellorFieldsMax)) return fail(kError, "at most 255 fields");
    std::string why;
    std::set<std::string> names;
    for (const FieldDef& f : fields) {
        if (!field_def_ok(f, &why)) return fail(kError, why);
        if (!names.insert(kr::cp1252_upper(f.name)).second) return fail(kError, "the field " + f.name + " is named twice");
    }

    const std::string shown = db_file_text(folder, name);
    const kr::NativePath target = kr::path_resolve(shown);
    if (target.error || !target.parent_exists) return fail(kError, "cannot find the folder of " + shown);
    if (target.exists) return fail(kError, shown + " exists already");
    const std::string dir = target.path.substr(0, target.path.find_last_of('/') + 1);

    // The file is made whole under a name of its own beside the target and only then
    // given the target's name, so no half-made database is ever found, and an existing
    // file (or a link planted in its place) is never replaced.
    std::string temp = dir + ".pellor-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return fail(kError, "cannot write in the folder of " + shown + ": " + std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);

    sqlite3* db = nullptr;
    int16_t rc = store_open(temp, true, &db);
    bool ok = rc == kOk;
    if (ok) {
        // Large pages: a selection reads whole attribute databases, in fewer, larger reads.
        std::string sql = "PRAGMA page_size = 8192; PRAGMA application_id = " + std::to_string(kApplicationId) +
                          "; PRAGMA user_version = " + std::to_string(kFormat) +
                          "; BEGIN"
                          "; CREATE TABLE pellor_info(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID"
                          "; CREATE TABLE pellor_fields(number INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                          "class INTEGER NOT NULL, type TEXT NOT NULL, width INTEGER NOT NULL, "
                          "decimals INTEGER NOT NULL)"
                          "; CREATE TABLE pellor_relations(DBKEY TEXT PRIMARY KEY NOT NULL, ATTRDB TEXT NOT NULL, "
                          "OBJID INTEGER NOT NULL, DWGNAME TEXT NOT NULL) WITHOUT ROWID"
                          "; " + fields_ddl(fields) +
                          "; INSERT INTO pellor_info VALUES('key_length', " + std::to_string(key_length) + ")"
                          // The planner is told that relations are many and reached by key, so
                          // that a selection joining them to attribute records starts from the
                          // records it filters and looks each relation up, rather than walking
                          // every relation of the drawing (all of them, as a rule).
                          "; ANALYZE sqlite_schema"
                          "; INSERT INTO sqlite_stat1 VALUES('pellor_relations', 'pellor_relations', '10000000 1')";
        ok = exec(db, sql);
        sqlite3_stmt* st = nullptr;
        if (ok) {
            ok = sqlite3_prepare_v2(db, "INSERT INTO pellor_fields VALUES(?1, ?2, ?3, ?4, ?5, ?6)", -1, &st,
                                    nullptr) == SQLITE_OK;
        }
        for (size_t i = 0; ok && i < fields.size(); ++i) {
            const FieldDef& f = fields[i];
            const char type[2] = {static_cast<char>(f.type >= 'a' ? f.type - 32 : f.type), '\0'};
            sqlite3_reset(st);
            sqlite3_bind_int(st, 1, static_cast<int>(i + 1));
            sqlite3_bind_text(st, 2, f.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 3, f.flag);
            sqlite3_bind_text(st, 4, type, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 5, f.width);
            sqlite3_bind_int(st, 6, f.decimals);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        sqlite3_finalize(st);
        if (ok) ok = exec(db, "COMMIT");
        if (!ok) fail(kError, "cannot make " + shown + ": " + sqlite3_errmsg(db));
        if (sqlite3_close(db) != SQLITE_OK) ok = false;
    }
    if (ok && renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(), RENAME_NOREPLACE) != 0) {
        ok = false;
        if (errno == EEXIST) {
            fail(kError, shown + " exists already");
        } else if (errno == EINVAL && link(temp.c_str(), target.path.c_str()) == 0) {
            ok = true;  // a file system without the no-replace rename: link refuses an existing name as well
        } else {
            fail(kError, "cannot make " + shown + ": " + std::strerror(errno));
        }
    }
    unlink(temp.c_str());
    kr::path_cache_forget(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir);
    if (!ok) return kError;
    return kOk;
}

}  // namespace pellor
