// The handle record: one open relation database, the attribute databases in use through
// it, its current record, its relation cursor and its prepared statements.
//
// A handle is a 32-bit handle of the system's handle table (its callers keep it in
// 32-bit variables, macros too), so a stale or made-up number is refused, never
// followed. Changes made through a handle form one write transaction that KroDbClose
// commits: a command opens the database, works, and closes it, so a command's changes
// reach the file together or not at all, and keying many objects costs one commit.
#include <algorithm>

#include "core.h"
#include "kr/handles.h"

namespace pellor {

namespace {

constexpr auto kHandleKind = static_cast<HandleKind>(static_cast<uint16_t>(HandleKind::FirstUser) + 50);

// Live handles in the order they were opened.
std::vector<Handle*>& live() {
    static std::vector<Handle*> all;
    return all;
}

// SQLite keeps at most ten attached files per connection.
constexpr int kAttachedMax = 9;

}  // namespace

Handle* handle_get(int32_t h) {
    auto* handle = static_cast<Handle*>(kr::handle_get(static_cast<uint32_t>(h), kHandleKind));
    if (handle == nullptr) fail(kError, "the database handle " + std::to_string(h) + " is not open");
    return handle;
}

int32_t handle_add(Handle* handle) {
    handle->id = kr::handle_new(kHandleKind, handle);
    if (handle->id == 0) return 0;
    live().push_back(handle);
    return static_cast<int32_t>(handle->id);
}

void handle_drop(Handle* handle) {
    kr::handle_free(handle->id, kHandleKind);
    auto& all = live();
    all.erase(std::remove(all.begin(), all.end(), handle), all.end());
    statements_drop(*handle);
    sqlite3_close_v2(handle->db);
    delete handle;
}

std::vector<Handle*> handles_live() { return live(); }

LastOpened& last_opened() {
    static LastOpened last;
    return last;
}

sqlite3_stmt* statement(Handle& h, const std::string& sql) {
    auto it = h.statements.find(sql);
    if (it != h.statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(h.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        fail(kBadRecord, std::string("cannot read ") + h.relation + ": " + sqlite3_errmsg(h.db));
        sqlite3_finalize(s);
        return nullptr;
    }
    h.statements.emplace(sql, s);
    return s;
}

void statements_reset(Handle& h) {
    for (auto& [sql, s] : h.statements) sqlite3_reset(s);
}

void statements_drop(Handle& h) {
    for (auto& [sql, s] : h.statements) sqlite3_finalize(s);
    h.statements.clear();
}

int16_t db_failure(sqlite3* db, const std::string& what) {
    return fail(kBadRecord, what + ": " + sqlite3_errmsg(db));
}

int16_t change_begin(Handle& h, bool several) {
    if (!h.in_change) {
        if (!exec(h.db, "BEGIN IMMEDIATE")) return db_failure(h.db, "cannot write " + h.relation);
        h.in_change = true;
    }
    if (several) {
        sqlite3_stmt* s = statement(h, "SAVEPOINT pellor_call");
        if (s == nullptr || sqlite3_step(s) != SQLITE_DONE) return db_failure(h.db, "cannot write " + h.relation);
        sqlite3_reset(s);
    }
    return kOk;
}

void change_end(Handle& h, bool several, bool keep) {
    if (!several) return;
    if (!keep) {
        if (sqlite3_stmt* s = statement(h, "ROLLBACK TO pellor_call")) {
            sqlite3_step(s);
            sqlite3_reset(s);
        }
    }
    if (sqlite3_stmt* s = statement(h, "RELEASE pellor_call")) {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
}

AttrDb* attr_use(Handle& h, const std::string& name, int16_t* code) {
    if (!plain_name(name.c_str())) {
        *code = fail(kBadName, "\"" + name + "\" is not a plain name of a database");
        return nullptr;
    }
    for (AttrDb& a : h.attached) {
        if (same_name(a.name, name)) return &a;
    }
    if (same_name(name, h.relation)) {
        AttrDb& a = h.attached.emplace_back();
        a.name = name;
        a.schema = "main";
        a.fields = h.shape.fields;
        return &a;
    }
    std::string native;
    *code = find_db_file(h.folder, name.c_str(), &native);
    if (*code != kOk) return nullptr;

    int files = 0;
    for (const AttrDb& a : h.attached) files += a.schema != "main";
    if (files >= kAttachedMax) {
        // A command that used this many attribute databases commits what it did so far,
        // since a file written in a transaction cannot be let go before its end.
        statements_drop(h);
        if (h.in_change && !exec(h.db, "COMMIT")) {
            *code = db_failure(h.db, "cannot write " + h.relation);
            return nullptr;
        }
        h.in_change = false;
        for (const AttrDb& a : h.attached) {
            if (a.schema != "main") exec(h.db, "DETACH " + a.schema);
        }
        h.attached.erase(std::remove_if(h.attached.begin(), h.attached.end(),
                                        [](const AttrDb& a) { return a.schema != "main"; }),
                         h.attached.end());
    }

    const std::string schema = "a" + std::to_string(h.next_schema++);
    sqlite3_stmt* s = nullptr;
    bool attached = sqlite3_prepare_v2(h.db, ("ATTACH DATABASE ?1 AS " + schema).c_str(), -1, &s, nullptr) ==
                    SQLITE_OK;
    if (attached) {
        sqlite3_bind_text(s, 1, native.c_str(), -1, SQLITE_TRANSIENT);
        attached = sqlite3_step(s) == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    if (!attached) {
        *code = fail(kNoFile, damaged(db_file_text(h.folder, name), sqlite3_errmsg(h.db)));
        return nullptr;
    }
    Shape shape;
    *code = store_read_shape(h.db, schema, db_file_text(h.folder, name), &shape);
    if (*code != kOk) {
        const std::string why = last_error();
        exec(h.db, "DETACH " + schema);
        *code = fail(*code, why);
        return nullptr;
    }
    exec(h.db, "PRAGMA " + schema + ".cache_size = -16384");
    AttrDb& a = h.attached.emplace_back();
    a.name = name;
    a.schema = schema;
    a.fields = std::move(shape.fields);
    return &a;
}

}  // namespace pellor
