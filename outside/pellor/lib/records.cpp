// Opening and closing, the current record and the calls that read and store records and
// relations.
//
// The current record belongs to the handle: KroDbInit makes an empty one, the get calls
// load one, KroDbPutField changes its values and the put calls store it. It knows its
// attribute database and, once a get or put has named it, its key.
#include <charconv>
#include <cstring>

#include "core.h"
#include "kro_records.h"

namespace pellor {

namespace {

// A value as the field shows it: a number of a numeric field with decimals is written
// with that many (SQLite keeps 12.50 as 12.5), in every locale alike; anything else as
// it is stored.
std::string value_text(sqlite3_stmt* s, int column, const FieldDef& f) {
    // The type has to be asked before the text is fetched, since SQLite leaves it undefined once a
    // value has been converted.
    const int type = sqlite3_column_type(s, column);
    if ((f.type == 'N' || f.type == 'n') && f.decimals > 0 && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(s, column),
                               std::chars_format::fixed, f.decimals);
        // A result wider than the field is dropped in favour of the stored text. With 2 decimals
        // 12.5 becomes "12.50", which fits a width of 5; at width 4 the caller gets "12.5".
        if (r.ec == std::errc() && r.ptr - buffer <= f.width) return std::string(buffer, r.ptr);
    }
    return system_text(sqlite3_column_text(s, column));
}

// Resetting right after the step leaves the statement ready for its next use, and the outcome is
// kept in `rc` first. The primary key code is an extended one, which SQLite returns only on a
// connection with extended result codes turned on.
int16_t step_done(Handle& h, sqlite3_stmt* s, const std::string& what) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return kOk;
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) return fail(kNoAdd, what + ": the key is taken");
    return db_failure(h.db, what);
}

// Stores one relation row. Adding finds a taken key; replacing needs the key to exist.
int16_t relation_store(Handle& h, const std::string& key, const std::string& name, int32_t id, int16_t mode) {
    const bool add = mode == kNew;
    // When replacing, an empty drawing name keeps the DWGNAME already in the row, so a handle
    // opened without a drawing does not wipe it.
    sqlite3_stmt* s = statement(
        h, add ? "INSERT INTO main.pellor_relations VALUES(?1, ?2, ?3, ?4)"
               : "UPDATE main.pellor_relations SET ATTRDB = ?2, OBJID = ?3, "
                 "DWGNAME = CASE WHEN ?4 = '' THEN DWGNAME ELSE ?4 END WHERE DBKEY = ?1");
    if (s == nullptr) return kBadRecord;
    bind_system_text(s, 1, key);
    bind_system_text(s, 2, name);
    sqlite3_bind_int(s, 3, id);
    bind_system_text(s, 4, h.drawing);
    const int16_t rc = step_done(h, s, "cannot store the relation " + key);
    if (rc == kNoAdd) return fail(kNoAdd, "a relation with the key " + key + " exists");
    // An UPDATE that matches no row still ends with SQLITE_DONE; the change count is the only sign
    // that the key is missing.
    if (rc == kOk && !add && sqlite3_changes(h.db) == 0) return fail(kNoRecord, "no relation has the key " + key);
    return rc;
}

// The values index AttrDb::store_sql, so that array needs a place for each of them.
enum class RecordStore { Add, Replace, AddOrReplace };

// The SQL is built at the first store of each kind and kept with the attribute database, as its
// text depends only on the schema and the fields. Key and values are bound, never written into it.
int16_t record_store(Handle& h, AttrDb& a, const std::string& key, const Record& r, RecordStore how) {
    std::string& sql = a.store_sql[static_cast<int>(how)];
    if (sql.empty() && how == RecordStore::Replace) {
        // Setting the key to itself changes nothing, but it gives the list a first item, so each
        // field can start with a comma and a database without fields still gives valid SQL.
        sql = "UPDATE " + a.schema + ".pellor_records SET DBKEY = ?1";
        for (size_t i = 0; i < a.fields.size(); ++i) sql += ", " + quoted(a.fields[i].name) + " = ?" + std::to_string(i + 2);
        sql += " WHERE DBKEY = ?1";
    } else if (sql.empty()) {
        // No columns are named, so the table must hold DBKEY first and then the fields in the
        // order of a.fields. record_load reads by the same order.
        sql = std::string(how == RecordStore::Add ? "INSERT" : "INSERT OR REPLACE") + " INTO " + a.schema +
              ".pellor_records VALUES(?1";
        for (size_t i = 0; i < a.fields.size(); ++i) sql += ", ?" + std::to_string(i + 2);
        sql += ")";
    }
    sqlite3_stmt* s = statement(h, sql);
    if (s == nullptr) return kBadRecord;
    bind_system_text(s, 1, key);
    for (size_t i = 0; i < a.fields.size(); ++i) {
        // A record with fewer values than the database has fields is filled up with empty text.
        // Parameter 1 is the key, so field i goes to i + 2.
        const std::string& v = i < r.values.size() ? r.values[i] : std::string();
        bind_system_text(s, static_cast<int>(i + 2), v);
    }
    const int16_t rc = step_done(h, s, "cannot store the record " + key + " of " + a.name);
    if (rc == kNoAdd) return fail(kNoAdd, a.name + " has a record with the key " + key);
    // Only Replace can succeed without touching a row: Add runs into the taken key, and
    // AddOrReplace inserts when there is nothing to replace.
    if (rc == kOk && how == RecordStore::Replace && sqlite3_changes(h.db) == 0) {
        return fail(kNoRecord, a.name + " has no record with the key " + key);
    }
    return rc;
}

// The current record must be one of `name` to be stored there.
int16_t current_of(Handle& h, const std::string& name) {
    if (!h.current.valid) return fail(kBadRecord, "no record is current");
    if (!same_name(h.current.db, name)) {
        return fail(kBadRecord, "the current record belongs to " + h.current.db + ", not to " + name);
    }
    return kOk;
}

bool mode_ok(int16_t mode) { return mode == kNew || mode == kOld; }

}  // namespace

// `name` and `id` must not be null and are set only when a row is found. The text is copied out
// before the reset, which ends the life of SQLite's column pointer.
int16_t relation_find(Handle& h, const std::string& key, std::string* name, int32_t* id) {
    sqlite3_stmt* s = statement(h, "SELECT ATTRDB, OBJID FROM main.pellor_relations WHERE DBKEY = ?1");
    if (s == nullptr) return kBadRecord;
    bind_system_text(s, 1, key);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        *name = system_text(sqlite3_column_text(s, 0));
        *id = sqlite3_column_int(s, 1);
    }
    sqlite3_reset(s);
    if (rc == SQLITE_ROW) return kOk;
    if (rc == SQLITE_DONE) return fail(kNoRecord, "no relation has the key " + key);
    return db_failure(h.db, "cannot read the relations of " + h.relation);
}

// The new record is built aside and becomes current only once it is read in full, so after any
// failure the previous current record is still there.
int16_t record_load(Handle& h, const std::string& key, const std::string& name, int16_t* count) {
    int16_t code = kOk;
    AttrDb* a = attr_use(h, name, &code);
    if (a == nullptr) return code;
    sqlite3_stmt* s = statement(h, "SELECT * FROM " + a->schema + ".pellor_records WHERE DBKEY = ?1");
    if (s == nullptr) return kBadRecord;
    bind_system_text(s, 1, key);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        if (rc == SQLITE_DONE) return fail(kNoRecord, name + " has no record with the key " + key);
        return db_failure(h.db, "cannot read " + name);
    }
    Record r;
    r.valid = true;
    r.db = a->name;
    r.key = key;
    r.fields = a->fields;
    // Column 0 is DBKEY, so field i is in column i + 1. The values are taken before the reset
    // because they come from the row the statement stands on.
    for (size_t i = 0; i < a->fields.size(); ++i) r.values.push_back(value_text(s, static_cast<int>(i + 1), a->fields[i]));
    sqlite3_reset(s);
    h.current = std::move(r);
    if (count) *count = static_cast<int16_t>(h.current.fields.size());
    return kOk;
}

}  // namespace pellor

using namespace pellor;

extern "C" {

// Returns 0 on any failure, with the reason in the library's error text, which is emptied first so
// that no older message is taken for it. A null `relation` is refused by find_db_file; a null
// `folder` counts as empty.
int32_t KroDbOpen(const char* relation, const char* folder, const char* drawing, int16_t* key_length, char*) {
    clear_error();
    const std::string dir = folder ? folder : "";
    std::string native;
    if (find_db_file(dir, relation, &native) != kOk) return 0;
    sqlite3* db = nullptr;
    if (store_open(native, true, &db) != kOk) return 0;
    Shape shape;
    if (store_read_shape(db, "main", db_file_text(dir, relation), &shape) != kOk) {
        sqlite3_close_v2(db);
        return 0;
    }
    // A command keying many objects changes many pages in one transaction: room for
    // them keeps SQLite from writing them out before the commit.
    exec(db, "PRAGMA cache_size = -16384");
    auto* h = new Handle;
    h->db = db;
    h->folder = dir;
    h->native = native;
    h->relation = relation;
    h->drawing = drawing ? drawing : "";
    h->shape = std::move(shape);
    const int32_t id = handle_add(h);
    // No slot has taken the handle, so the connection and the object are released here.
    if (id == 0) {
        sqlite3_close_v2(db);
        delete h;
        fail(kError, "no handle is free");
        return 0;
    }
    if (key_length) *key_length = static_cast<int16_t>(h->shape.key_length);
    // KroDbGetRelationDb starts in this folder as long as nothing has been picked there yet.
    last_opened() = LastOpened{true, dir, relation};
    return id;
}

int32_t KroDbClose(int32_t id) {
    // Zero is what a failed KroDbOpen returns, so closing it counts as success.
    if (id == 0) return kOk;
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    int32_t result = kOk;
    if (h->in_change) {
        // COMMIT is refused while a writing statement is unfinished, so the statements are reset
        // before it.
        statements_reset(*h);
        sql_end_request();
        if (!exec(h->db, "COMMIT")) {
            // The failure is recorded before the ROLLBACK, which would replace the connection's
            // own error message.
            result = db_failure(h->db, "the changes to " + h->relation + " could not be kept");
            exec(h->db, "ROLLBACK");
        }
    }
    // The handle goes even when the commit failed, so the caller cannot try again; the result is
    // the only word that the changes were lost.
    handle_drop(h);
    return result;
}

namespace {

// The attribute database `name` of a live handle, or null with the result in `code`.
AttrDb* attr_of(int32_t id, const char* name, Handle** handle, int16_t* code) {
    Handle* h = handle_get(id);
    if (h == nullptr) {
        *code = kError;
        return nullptr;
    }
    if (name == nullptr) {
        *code = fail(kError, "no attribute database named");
        return nullptr;
    }
    *handle = h;
    return attr_use(*h, name, code);
}

// A field's form as the interface's field record gives it: width, class, name and type.
void field_form(const FieldDef& f, KRO_DB_FLD* field) {
    // Clearing the whole record leaves `data` empty, which is how KroDbGetFormat returns it;
    // KroDbGetField fills it afterwards.
    std::memset(field, 0, sizeof *field);
    field->maxlen = f.width;
    field->flag = f.flag;
    copy_out(field->name, f.name, sizeof field->name - 1);
    field->type[0] = f.type;
}

}  // namespace

// The new record has no key, so KroDbPutDataRecord takes one from the key field unless a put names
// it first. `values` gets one empty text per field, so a field number that is valid for one list
// is valid for the other.
int16_t KroDbInit(int32_t id, const char* name, int16_t* count) {
    Handle* h = nullptr;
    int16_t code = kOk;
    AttrDb* a = attr_of(id, name, &h, &code);
    if (a == nullptr) return code;
    Record r;
    r.valid = true;
    r.db = a->name;
    r.fields = a->fields;
    r.values.assign(a->fields.size(), std::string());
    h->current = std::move(r);
    if (count) *count = static_cast<int16_t>(h->current.fields.size());
    return kOk;
}

// Works in two steps under one key: the relation tells which attribute database holds the record,
// then record_load reads it there. If the relation exists but the record does not, the result is
// kNoRecord, and `name` and `object_id` stay as they were.
int16_t KroDbGet(int32_t id, const char* key, char* name, int16_t* count, int32_t* object_id) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    std::string k;
    int16_t rc = normal_key(key, h->shape.key_length, &k);
    if (rc != kOk) return rc;
    std::string db;
    int32_t owner = 0;
    rc = relation_find(*h, k, &db, &owner);
    if (rc != kOk) return rc;
    rc = record_load(*h, k, db, count);
    if (rc != kOk) return rc;
    copy_out(name, db, kPellorNameMax);
    if (object_id) *object_id = owner;
    return kOk;
}

// Reads only the relation table: the attribute database is not opened, and the current record
// stays as it is.
int16_t KroDbGetRelation(int32_t id, const char* key, char* name, int32_t* object_id) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    std::string k;
    int16_t rc = normal_key(key, h->shape.key_length, &k);
    if (rc != kOk) return rc;
    std::string db;
    int32_t owner = 0;
    rc = relation_find(*h, k, &db, &owner);
    if (rc != kOk) return rc;
    copy_out(name, db, kPellorNameMax);
    if (object_id) *object_id = owner;
    return kOk;
}

// The caller names the database, so the relation table is not asked and a record without a
// relation can be read too.
int16_t KroDbGetDataRecord(int32_t id, const char* key, const char* name, int16_t* count) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (name == nullptr) return fail(kError, "no attribute database named");
    std::string k;
    const int16_t rc = normal_key(key, h->shape.key_length, &k);
    if (rc != kOk) return rc;
    return record_load(*h, k, name, count);
}

// Fields count from 1, and the third argument picks one; the second is ignored. The value comes
// from the current record, so it shows what KroDbPutField has set even before it is stored.
int16_t KroDbGetField(int32_t id, int16_t, int16_t number, KRO_DB_FLD* field) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (field == nullptr) return fail(kError, "no field record given");
    if (!h->current.valid) return fail(kBadRecord, "no record is current");
    if (number < 1 || static_cast<size_t>(number) > h->current.fields.size()) {
        return fail(kBadField, "there is no field " + std::to_string(number));
    }
    field_form(h->current.fields[static_cast<size_t>(number - 1)], field);
    copy_out(field->data, h->current.values[static_cast<size_t>(number - 1)], sizeof field->data - 1);
    return kOk;
}

int16_t KroDbGetFormat(int32_t id, const char* name, int16_t number, int16_t* count, int16_t* decimals,
                       KRO_DB_FLD* field) {
    Handle* h = nullptr;
    int16_t code = kOk;
    const AttrDb* a = attr_of(id, name, &h, &code);
    if (a == nullptr) return code;
    if (count) *count = static_cast<int16_t>(a->fields.size());
    // Number 0 asks for the field count alone; `decimals` and `field` are then left untouched.
    if (number == 0) return kOk;
    if (number < 0 || static_cast<size_t>(number) > a->fields.size()) {
        return fail(kBadField, a->name + " has no field " + std::to_string(number));
    }
    const FieldDef& f = a->fields[static_cast<size_t>(number - 1)];
    if (decimals) *decimals = f.decimals;
    if (field != nullptr) field_form(f, field);
    return kOk;
}

int16_t KroDbPutField(int32_t id, int16_t number, const char* text) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (text == nullptr) return fail(kError, "no value given");
    if (!h->current.valid) return fail(kBadRecord, "no record is current");
    if (number < 1 || static_cast<size_t>(number) > h->current.fields.size()) {
        return fail(kBadField, "there is no field " + std::to_string(number));
    }
    const FieldDef& f = h->current.fields[static_cast<size_t>(number - 1)];
    // Only the length in bytes is checked, not whether the text suits the field type. At width 5
    // "12.50" is taken and "123.50" refused. The change stays in memory until a put stores it.
    if (std::strlen(text) > static_cast<size_t>(f.width)) {
        return fail(kBadData, "the value is longer than the " + std::to_string(f.width) + " characters of " + f.name);
    }
    h->current.values[static_cast<size_t>(number - 1)] = text;
    return kOk;
}

// Stores the relation and the current record under one key. The current record must already belong
// to `name`, so a KroDbInit or a get for that database has to come first.
int16_t KroDbPut(int32_t id, const char* key, const char* name, int32_t object_id, int16_t mode) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (name == nullptr || !mode_ok(mode)) return fail(kError, "a put needs a name and KRO_DB_NEW or KRO_DB_OLD");
    std::string k;
    int16_t rc = normal_key(key, h->shape.key_length, &k);
    if (rc != kOk) return rc;
    if ((rc = current_of(*h, name)) != kOk) return rc;
    AttrDb* a = attr_use(*h, name, &rc);
    if (a == nullptr) return rc;
    if ((rc = change_begin(*h, true)) != kOk) return rc;
    rc = relation_store(*h, k, a->name, object_id, mode);
    // The modes differ between the two rows. With kNew the key must be free in both tables; with
    // kOld the relation must exist, but a missing record is added.
    if (rc == kOk) rc = record_store(*h, *a, k, h->current, mode == kNew ? RecordStore::Add : RecordStore::AddOrReplace);
    // Runs after a failure as well, since change_begin has succeeded by then; the last argument
    // tells it whether both stores went through.
    change_end(*h, true, rc == kOk);
    if (rc == kOk) h->current.key = k;
    return rc;
}

int16_t KroDbPutRelation(int32_t id, const char* key, const char* name, int32_t object_id, int16_t mode) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (name == nullptr || !mode_ok(mode)) return fail(kError, "a put needs a name and KRO_DB_NEW or KRO_DB_OLD");
    // The attribute database is not opened here, so a relation can name one that does not exist.
    // This check is what keeps the stored name usable as part of a file name.
    if (!plain_name(name)) return fail(kBadName, std::string("\"") + name + "\" is not a plain name of a database");
    std::string k;
    int16_t rc = normal_key(key, h->shape.key_length, &k);
    if (rc != kOk) return rc;
    if ((rc = change_begin(*h, false)) != kOk) return rc;
    rc = relation_store(*h, k, name, object_id, mode);
    change_end(*h, false, rc == kOk);
    // Gives the current record its key, so that a KroDbPutDataRecord that follows stores it under
    // the key of this relation.
    if (rc == kOk && h->current.valid && same_name(h->current.db, name)) h->current.key = k;
    return rc;
}

int16_t KroDbPutDataRecord(int32_t id, int16_t mode) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (!mode_ok(mode)) return fail(kError, "a put needs KRO_DB_NEW or KRO_DB_OLD");
    if (!h->current.valid) return fail(kBadRecord, "no record is current");
    // A key set by an earlier get or put wins over the key field, so changing that field with
    // KroDbPutField does not move the record to another key.
    std::string k = h->current.key;
    int16_t rc = kOk;
    if (k.empty()) {
        // A record not yet named by a get or put is stored under the value of its key field.
        for (size_t i = 0; i < h->current.fields.size() && k.empty(); ++i) {
            if (h->current.fields[i].flag == KRO_DB_KEY) {
                rc = normal_key(h->current.values[i].c_str(), h->shape.key_length, &k);
                // A blank key field ends the call with kNoKey at once; no further field is tried.
                // The check after the loop is for records without any key field.
                if (rc != kOk) return rc;
            }
        }
        if (k.empty()) return fail(kNoKey, "the current record has no key");
    }
    AttrDb* a = attr_use(*h, h->current.db, &rc);
    if (a == nullptr) return rc;
    if ((rc = change_begin(*h, false)) != kOk) return rc;
    // kOld is stricter here than in KroDbPut: the record must exist, or the result is kNoRecord.
    rc = record_store(*h, *a, k, h->current, mode == kNew ? RecordStore::Add : RecordStore::Replace);
    change_end(*h, false, rc == kOk);
    if (rc == kOk) h->current.key = k;
    return rc;
}

// Deletes the record only; its relation row stays and is removed with KroDbDeleteRelation.
int16_t KroDbDeleteRecord(int32_t id, const char* key) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    std::string k;
    int16_t rc = normal_key(key, h->shape.key_length, &k);
    if (rc != kOk) return rc;
    std::string db;
    int32_t owner = 0;
    rc = relation_find(*h, k, &db, &owner);
    // Without a relation the database of the current record is used, so a record can still be
    // deleted after its relation. Other failures end the call.
    if (rc == kNoRecord && h->current.valid) {
        db = h->current.db;
    } else if (rc != kOk) {
        return rc;
    }
    AttrDb* a = attr_use(*h, db, &rc);
    if (a == nullptr) return rc;
    // Prepared before change_begin, so a failure here returns with no change to end.
    sqlite3_stmt* s = statement(*h, "DELETE FROM " + a->schema + ".pellor_records WHERE DBKEY = ?1");
    if (s == nullptr) return kBadRecord;
    if ((rc = change_begin(*h, false)) != kOk) return rc;
    bind_system_text(s, 1, k);
    rc = step_done(*h, s, "cannot delete the record " + k);
    if (rc == kOk && sqlite3_changes(h->db) == 0) rc = fail(kNoRecord, db + " has no record with the key " + k);
    change_end(*h, false, rc == kOk);
    // The values stay current but lose their key, so the next KroDbPutDataRecord takes it from the
    // key field again.
    if (rc == kOk && h->current.key == k && same_name(h->current.db, db)) h->current.key.clear();
    return rc;
}

// Removes the relation row only; the record it led to stays in its attribute database.
int16_t KroDbDeleteRelation(int32_t id, const char* key) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    std::string k;
    int16_t rc = normal_key(key, h->shape.key_length, &k);
    if (rc != kOk) return rc;
    sqlite3_stmt* s = statement(*h, "DELETE FROM main.pellor_relations WHERE DBKEY = ?1");
    if (s == nullptr) return kBadRecord;
    if ((rc = change_begin(*h, false)) != kOk) return rc;
    bind_system_text(s, 1, k);
    rc = step_done(*h, s, "cannot delete the relation " + k);
    if (rc == kOk && sqlite3_changes(h->db) == 0) rc = fail(kNoRecord, "no relation has the key " + k);
    change_end(*h, false, rc == kOk);
    return rc;
}

// There is one place per handle, so a second save replaces the first. Saving while no record is
// current makes a later restore fail.
int16_t PellorSaveRecord(int32_t id) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    h->saved = h->current;
    return kOk;
}

int16_t PellorRestoreRecord(int32_t id) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (!h->saved.valid) return fail(kError, "no record was kept");
    // Assigned by copy, so the same kept record can be restored more than once.
    h->current = h->saved;
    return kOk;
}

int16_t PellorKeyLookup(void* work, int32_t id) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    // `work` serves only as a switch: any address turns the lookup on and null turns it off. It is
    // never read through.
    h->lookup_on = work != nullptr;
    return kOk;
}

// Answers whether or not PellorKeyLookup has turned the lookup on; `lookup_on` is not tested here.
int16_t PellorLookupKey(void*, int32_t id, const char* key, char* name, int32_t* object_id) {
    return KroDbGetRelation(id, key, name, object_id);
}

int16_t PellorSelectAttributeDb(void* work, int32_t id, const char* name) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    // A null `work` takes the selection back, and `name` is then not looked at.
    if (work == nullptr) {
        h->selected.clear();
        return kOk;
    }
    if (name == nullptr) return fail(kError, "no attribute database named");
    int16_t code = kOk;
    // The name is taken only if the database can be used, so after a failure the earlier selection
    // still stands.
    AttrDb* a = attr_use(*h, name, &code);
    if (a == nullptr) return code;
    h->selected = a->name;
    return kOk;
}

// The first argument is ignored; the key need not have a relation, and on failure the previous
// record stays current.
int16_t PellorMakeRecordCurrent(void*, int32_t id, const char* key, const char* name, int16_t* count) {
    return KroDbGetDataRecord(id, key, name, count);
}

}  // extern "C"
