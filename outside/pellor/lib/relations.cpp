// The relation cursor, the calls without a handle, making databases, and the accessors
// that stand in for fields of the handle record.
#include <cstring>

#include "core.h"

namespace pellor {

namespace {

// The relation database a call without a handle works on: that of a live handle (the
// one opened last), whose transaction the change joins, else the one opened last in the
// process, opened for the call. `opened` tells the caller to close it.
Handle* handle_for_unnamed(bool* opened) {
    *opened = false;
    std::vector<Handle*> all = handles_live();
    if (!all.empty()) return all.back();
    const LastOpened& last = last_opened();
    if (!last.set) {
        fail(kError, "no relation database has been opened");
        return nullptr;
    }
    int16_t key_length = 0;
    const int32_t id = KroDbOpen(last.relation.c_str(), last.folder.c_str(), "", &key_length, nullptr);
    if (id == 0) return nullptr;
    *opened = true;
    return handle_get(id);
}

}  // namespace

}  // namespace pellor

using namespace pellor;

extern "C" {

int16_t KroDbGetNextRelation(int32_t id, int16_t step, char* key, char* name, int32_t* object_id) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (step == 3) {
        statements_reset(*h);
        h->cursor_on = false;
        h->cursor_done = false;
        h->cursor_key.clear();
        return kOk;
    }
    if (step == 1) {
        h->cursor_on = true;
        h->cursor_done = false;
        h->cursor_key.clear();
    } else if (step != 2 || !h->cursor_on) {
        return fail(kError, step == 2 ? "no relation walk was begun" : "the step is 1, 2 or 3");
    }
    if (h->cursor_done) return fail(kEndKey, "no relation follows");
    // The walk steps one statement over the relations in key order while nothing has
    // changed them; after a change (a relation deleted or added during the walk) it looks
    // again for the key after the last one given, so that the walk neither stops nor gives
    // a relation twice.
    const bool all = h->drawing.empty();
    const std::string sql = all ? "SELECT DBKEY, ATTRDB, OBJID FROM main.pellor_relations "
                                  "WHERE DBKEY > ?2 ORDER BY DBKEY"
                                : "SELECT DBKEY, ATTRDB, OBJID FROM main.pellor_relations "
                                  "WHERE DWGNAME = ?1 AND DBKEY > ?2 ORDER BY DBKEY";
    const auto kept = h->statements.find(sql);
    const bool going = step == 2 && kept != h->statements.end() && sqlite3_stmt_busy(kept->second) &&
                       sqlite3_total_changes64(h->db) == h->walk_changes;
    sqlite3_stmt* s = going ? kept->second : statement(*h, sql);
    if (s == nullptr) return kBadRecord;
    if (!going) {
        bind_system_text(s, 1, h->drawing);
        // The key the walk stopped at is kept as the file holds it.
        sqlite3_bind_text(s, 2, h->cursor_key.c_str(), -1, SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(s);
    h->walk_changes = sqlite3_total_changes64(h->db);
    if (rc == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(s, 0);
        const unsigned char* n = sqlite3_column_text(s, 1);
        h->cursor_key = k ? reinterpret_cast<const char*>(k) : "";
        copy_out(key, system_text(k), kPellorWidthMax);
        copy_out(name, system_text(n), kPellorNameMax);
        if (object_id) *object_id = sqlite3_column_int(s, 2);
    } else {
        sqlite3_reset(s);
    }
    if (rc == SQLITE_ROW) return kOk;
    if (rc != SQLITE_DONE) return db_failure(h->db, "cannot read the relations of " + h->relation);
    h->cursor_done = true;
    return fail(kEndKey, "no relation follows");
}

int16_t KroDbAlterRelationId(const char* key, int32_t old_id, int32_t new_id) {
    bool opened = false;
    Handle* h = handle_for_unnamed(&opened);
    if (h == nullptr) return kError;
    std::string k;
    int16_t rc = normal_key(key, h->shape.key_length, &k);
    sqlite3_stmt* s = rc == kOk ? statement(*h, "UPDATE main.pellor_relations SET OBJID = ?3 "
                                                "WHERE DBKEY = ?1 AND OBJID = ?2")
                                : nullptr;
    if (s != nullptr && (rc = change_begin(*h, false)) == kOk) {
        bind_system_text(s, 1, k);
        sqlite3_bind_int(s, 2, old_id);
        sqlite3_bind_int(s, 3, new_id);
        const int step = sqlite3_step(s);
        sqlite3_reset(s);
        if (step != SQLITE_DONE) {
            rc = db_failure(h->db, "cannot move the relation " + k);
        } else if (sqlite3_changes(h->db) == 0) {
            rc = fail(kError, "no relation has the key " + k + " and the object " + std::to_string(old_id));
        }
        change_end(*h, false, rc == kOk);
    } else if (rc == kOk) {
        rc = kError;
    }
    if (opened && KroDbClose(static_cast<int32_t>(h->id)) != kOk) rc = kError;
    return rc == kOk ? kOk : kError;
}

int16_t KroDbCreateIndex(const char* name) {
    const LastOpened& last = last_opened();
    if (!last.set) return fail(kError, "no relation database has been opened");
    std::string native;
    const char* which = last.relation.c_str();
    if (name != nullptr && plain_name(name) && find_db_file(last.folder, name, &native) == kOk) which = name;
    int16_t key_length = 0;
    const int32_t id = KroDbOpen(which, last.folder.c_str(), "", &key_length, nullptr);
    if (id == 0) return kNoFile;
    Handle* h = handle_get(id);
    int16_t rc = exec(h->db, "REINDEX") ? kOk : db_failure(h->db, std::string("cannot index ") + which);
    if (KroDbClose(id) != kOk && rc == kOk) rc = kBadRecord;
    return rc;
}

int16_t KroDbCreateRelDb(const char* path) {
    if (path == nullptr) return fail(kError, "no path given");
    std::string p = path;
    const size_t cut = p.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
    if (name.size() > 4 && same_name(name.substr(name.size() - 4), ".dbf")) name.resize(name.size() - 4);
    return store_create(folder, name, 20, {});
}

int16_t PellorRelationFieldName(int32_t id, int16_t which, char* name) {
    if (handle_get(id) == nullptr) return kError;
    static const char* const names[] = {"DBKEY", "OBJID", "DWGNAME"};
    if (which < 0 || which > 2 || name == nullptr) return fail(kError, "the relation fields are 0, 1 and 2");
    copy_out(name, names[which], 63);
    return kOk;
}

void PellorLastError(char* text, int32_t size) {
    if (text == nullptr || size <= 0) return;
    copy_out(text, last_error(), static_cast<size_t>(size - 1));
}

int16_t PellorCreateDatabase(const char* folder, const char* name, int16_t key_length,
                             const PELLOR_FIELD_DEF* fields, int16_t count) {
    if (name == nullptr || count < 0 || (count > 0 && fields == nullptr)) return fail(kError, "no name or fields given");
    std::vector<FieldDef> defs;
    for (int16_t i = 0; i < count; ++i) {
        FieldDef f;
        f.name.assign(fields[i].name, strnlen(fields[i].name, sizeof fields[i].name));
        f.type = fields[i].type;
        f.width = fields[i].width;
        f.decimals = fields[i].decimals;
        f.flag = fields[i].flag;
        defs.push_back(std::move(f));
    }
    return store_create(folder ? folder : "", name, key_length, defs);
}

}  // extern "C"
