// The attribute database of the current drawing: opening it for one command, its
// attachment in the settings, its copy inside drawing files (single-database mode) and
// the calls into the attribute library Pellor that the undo log makes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct krd;

// What an attribute command made in the database when it keyed an object (the flags of
// key_history.h), kept while the keying can be undone; and what an undo took out of the
// database again, kept while it can be redone.
struct keyed_made {
    std::string key;
    uint8_t made = 0;
};
struct keyed_taken {
    std::string key;
    std::string database;
    uint8_t made = 0;
    std::vector<std::string> values;  // the record's fields, when the record was taken
};

// The working state of the attribute commands of a drawing (not stored): the attribute
// database of the current record and its field count, whether a key was made and not
// yet stored, and the last key as it was before an incremented key was made.
struct attr_working {
    char db_name[41] = {};
    int16_t field_count = 0;
    int16_t key_made = 0;
    char saved_last_key[64] = {};
    // The database the drawing file carried was not put into the folder (damaged, or
    // another file has its name there): its bytes are kept to be saved as they came, and
    // the folder's file is neither used, saved nor deleted for this drawing.
    bool carried_refused = false;
    std::vector<uint8_t> carried;
    // By object id.
    std::unordered_map<int32_t, keyed_made> keyed;
    std::unordered_map<int32_t, keyed_taken> taken;
};
// That of the current drawing.
attr_working& attr_work();
// That of a drawing, or null once the drawing is gone.
attr_working* attr_work_of(const krd* drawing);
// The number of the next automatic key, kept in the drawing's settings.
int32_t attrdb_key_counter();
void attrdb_set_key_counter(int32_t counter);

// The handle of the current drawing's database, or 0 (with the reason shown, except
// when the library refuses to open it). Every command closes what it opened.
int32_t attrdb_open();
void attrdb_close(int32_t handle);

// A command's work on the drawing's database as one transaction. While a session is open,
// attrdb_open gives every caller in the current drawing the one handle it opened first
// (opened at the first call, so a command that touches no keyed object opens nothing, and
// a database that cannot be opened is reported once), and attrdb_close leaves it open; the
// outermost end closes it, which commits everything the command did, or nothing. Undo and
// redo, which take out or put back what thousands of keyings made, work in one session
// instead of one transaction (and one sync) per object. Sessions nest.
void attrdb_session_begin();
void attrdb_session_end();
struct attrdb_session {
    attrdb_session() { attrdb_session_begin(); }
    ~attrdb_session() { attrdb_session_end(); }
    attrdb_session(const attrdb_session&) = delete;
    attrdb_session& operator=(const attrdb_session&) = delete;
};
// What to do when the transaction open now (a session's, or a handle's until its close)
// ends without its commit: the working state that followed the database's changes goes
// back with them. Nothing is kept when no transaction is open.
void attrdb_on_rollback(std::function<void()> undo);
// Pellor's KroDbGet: the object the record under `key` belongs to; the record becomes
// current and the drawing keeps its database name and field count.
int16_t pellor_db_get(int32_t handle, const char* key, int32_t* object_id);
// Pellor's KroDbAlterRelationId: moves a key's relation to another object.
int16_t pellor_alter_relation_id(const char* key, int32_t old_id, int32_t new_id);

// The database folder as the library takes it: a separator at its end unless empty.
std::string attrdb_folder();
// The drawing's name as the attribute side compares it: upper case, "" without one.
std::string attrdb_drawing_name();
// Shows a failing result of the library as its message, with the library's reason.
void attrdb_show_result(int16_t result);
// Tells that the relation database could not be opened, with the library's reason.
void attrdb_show_open_failure();
// False (with the reason shown) while the database the drawing carried was left out when
// it was opened: the folder's file of its name is another's, not to be used or changed.
bool attrdb_usable();

// 1 when the current drawing keeps its own single attribute database file.
int attrdb_single_matches();
// Copies the database into a drawing file at `offset` (direction 1, the size comes back)
// or out of it (direction 0, `*size` bytes). 0 or -99.
int attrdb_copy_with_drawing(int direction, int32_t file, const char* name, int32_t offset, int32_t* size);
// Forgets what is kept for a drawing that is freed.
void attrdb_forget_drawing(const krd* drawing);
// Deletes the database file of the current drawing (when it closes keeping its own
// single database).
void attrdb_delete_files();

extern "C" {
void KroDbGetAttachedRelationName(char* name);
void KroGetDbName(char* name);
int16_t KroDbAttachRelationToDrawing(const char* name);
void KroDbGetDbExtension(char* extension);
int16_t KroDbSetDbExtension(const char* extension);
}
