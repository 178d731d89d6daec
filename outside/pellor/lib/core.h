// What the parts of the attribute library share: names and keys, database files, the
// handle record and its statements, the last failure.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "kro_constants.h"
#include "pellor/pellor.h"

namespace pellor {

// ---- Results -------------------------------------------------------------------------
inline constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
inline constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
inline constexpr int16_t kBadField = static_cast<int16_t>(KRO_DB_BADFIELD);
inline constexpr int16_t kBadData = static_cast<int16_t>(KRO_DB_BADDATA);
inline constexpr int16_t kNoRecord = static_cast<int16_t>(KRO_DB_NOREC);
inline constexpr int16_t kNoKey = static_cast<int16_t>(KRO_DB_NOKEY);
inline constexpr int16_t kNoAdd = static_cast<int16_t>(KRO_DB_NOADD);
inline constexpr int16_t kEndKey = static_cast<int16_t>(KRO_DB_ENDKEY);
inline constexpr int16_t kNoFile = static_cast<int16_t>(KRO_DB_NODBF);
inline constexpr int16_t kBadRecord = static_cast<int16_t>(KRO_DB_BADREC);
inline constexpr int16_t kBadName = static_cast<int16_t>(KRO_DB_NODBPATH);
inline constexpr int16_t kKeyTooLong = static_cast<int16_t>(KRO_KEY_LENGTH_MISSMATCH);
inline constexpr int16_t kSqlFailed = PELLOR_SQL_FAILED;
inline constexpr int16_t kNew = static_cast<int16_t>(KRO_DB_NEW);
inline constexpr int16_t kOld = static_cast<int16_t>(KRO_DB_OLD);

// Keeps the text of a failure for PellorLastError and gives `code` back.
int16_t fail(int16_t code, const std::string& text);
void clear_error();
const std::string& last_error();

// ---- Names and keys (names.cpp) ------------------------------------------------------
// True when `text` is a plain name of a database: 1..40 characters, none of them a
// path separator, drive colon, dot, wildcard, quote or control character, no blank at
// either end. Such a name can only ever name a file directly inside the folder.
bool plain_name(const char* text);
// A field name: a letter or '_', then letters, digits and '_', at most 40, not a name
// the library gives its own columns, not an SQL keyword.
bool field_name_ok(const std::string& name, std::string* why);
// The key as stored: trailing blanks go. kOk, or kError (null), kNoKey (empty) or
// kKeyTooLong (longer than `key_length`), with the failure's text kept.
int16_t normal_key(const char* key, int key_length, std::string* out);
// Texts of the system are Windows-1252 bytes; the files keep UTF-8 in their text columns,
// as every SQLite client expects. The system's text as stored, and a stored text as the
// system's (a character without a Windows-1252 byte becomes '?'; bytes that are no UTF-8,
// as files written before kept them, stand as they are).
std::string stored_text(const std::string& text);
std::string system_text(const unsigned char* stored);
// Binds the system's text as stored.
void bind_system_text(sqlite3_stmt* s, int index, const std::string& text);
// Compares names without regard to ASCII case.
bool same_name(const std::string& a, const std::string& b);
// Copies at most `max` characters and a zero byte.
void copy_out(char* out, const std::string& text, size_t max);
// The system's text of the file of database `name` in `folder` (a separator added
// between them when the folder has none at its end).
std::string db_file_text(const std::string& folder, const std::string& name);
// The Linux path of the existing database file `name` of `folder`, found as the path
// rules find files. kOk, kBadName or kNoFile (missing, or not a plain file of its own:
// a link is never followed).
int16_t find_db_file(const std::string& folder, const char* name, std::string* native);

// ---- Database files (store.cpp) ------------------------------------------------------
struct FieldDef {
    std::string name;
    int16_t flag = 0;
    char type = 'C';
    int16_t width = 1;
    int16_t decimals = 0;
};

// What a database file holds apart from its rows.
struct Shape {
    int key_length = 0;
    std::vector<FieldDef> fields;
};

bool field_def_ok(const FieldDef& f, std::string* why);
// Opens a database file (Linux path), for writing or reading only, configured so that a
// file cannot make the connection run code: no extensions, defensive, untrusted schema.
int16_t store_open(const std::string& native, bool write, sqlite3** db);
// Reads and checks the shape of schema `schema` ("main", or an attached one): a file of
// this library whose tables and columns are all as the library makes them. kOk, or
// kNoFile with the reason (`shown` names the file in it).
int16_t store_read_shape(sqlite3* db, const std::string& schema, const std::string& shown, Shape* shape);
// Makes a database file: built beside the final name and renamed to it, never over an
// existing file. kOk, kBadName, kError (exists, bad definition, cannot write).
int16_t store_create(const std::string& folder, const std::string& name, int key_length,
                     const std::vector<FieldDef>& fields);
// The text of a file refused as damaged or foreign.
std::string damaged(const std::string& shown, const std::string& why);
// An SQL identifier in double quotes.
std::string quoted(const std::string& name);
// Runs SQL without rows; false with the connection's error kept.
bool exec(sqlite3* db, const std::string& sql);

// ---- Handles (handle.cpp) ------------------------------------------------------------
// An attribute database in use through a handle: the relation database itself ("main")
// or an attached file.
struct AttrDb {
    std::string name;
    std::string schema;
    std::vector<FieldDef> fields;
    std::string store_sql[3];  // the statements that store its records, made once
};

// The current data record of a handle.
struct Record {
    bool valid = false;
    std::string db;    // its attribute database
    std::string key;   // "" until a get or put names it
    std::vector<FieldDef> fields;
    std::vector<std::string> values;
};

struct Handle {
    uint32_t id = 0;
    sqlite3* db = nullptr;
    std::string folder;        // as given
    std::string native;        // the relation database's file
    std::string relation;      // its name as given
    std::string drawing;       // the drawing whose relations the handle walks and writes
    Shape shape;               // of the relation database itself
    std::deque<AttrDb> attached;  // pointers to its entries stay valid as it grows
    int next_schema = 1;
    bool in_change = false;    // a write transaction is open
    Record current;
    Record saved;
    bool cursor_on = false;
    bool cursor_done = false;
    std::string cursor_key;
    int64_t walk_changes = -1;  // the connection's change count when the walk last stepped
    bool lookup_on = false;
    std::string selected;      // the attribute database the record browser selected
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

// The handle's record, or null (a failure kept).
Handle* handle_get(int32_t h);
int32_t handle_add(Handle* handle);
void handle_drop(Handle* handle);
// The live handles, oldest first.
std::vector<Handle*> handles_live();

// The relation database opened last in this process, for the calls without a handle.
struct LastOpened {
    bool set = false;
    std::string folder;
    std::string relation;
};
LastOpened& last_opened();

// A prepared statement of the handle, reset and unbound; null with the failure kept.
sqlite3_stmt* statement(Handle& h, const std::string& sql);
void statements_drop(Handle& h);
// Resets every statement of the handle, so that none holds the file while it commits.
void statements_reset(Handle& h);
// Opens the handle's write transaction when it is not open yet. A call that changes
// `several` things opens a savepoint too, which change_end releases (kept) or rolls back;
// a single statement that fails undoes itself.
int16_t change_begin(Handle& h, bool several);
void change_end(Handle& h, bool several, bool keep);
// The attribute database `name` ready for use through the handle (attached when it is
// another file), or null with the result in *code.
AttrDb* attr_use(Handle& h, const std::string& name, int16_t* code);
// A failure of SQLite on the handle's connection as a result: kBadRecord with the text.
int16_t db_failure(sqlite3* db, const std::string& what);

// ---- Records (records.cpp) -----------------------------------------------------------
// Makes the record under `key` of attribute database `name` current.
int16_t record_load(Handle& h, const std::string& key, const std::string& name, int16_t* count);
// The relation under `key`: kOk with name and id, kNoRecord, or a failure.
int16_t relation_find(Handle& h, const std::string& key, std::string* name, int32_t* id);

// ---- SQL selection (sql_select.cpp) --------------------------------------------------
// Ends a selection whose rows are still being fetched: its read would keep a commit
// from the files until SQLite gives up waiting, and the command's changes would be lost.
void sql_end_request();
// The statement with the folder written before names taken away, outside quotes and
// comments. Exposed for the tests of that rule.
std::string sql_strip_folder(const std::string& statement, const std::string& folder);
// The identifiers of a statement (bare and quoted), outside string literals and comments.
std::vector<std::string> sql_identifiers(const std::string& statement);

}  // namespace pellor
