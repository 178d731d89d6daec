// The attribute database of the current drawing, its section in drawing files and the
// calls into the attribute library Pellor that the undo log makes.
#pragma once
#include <cstdint>

struct krd;

// The open database of the current drawing, or null when it cannot be opened.
void* attrdb_open();
void attrdb_close(void* database);
// Pellor's KroDbGet (ordinal 7): the object the record under `key` belongs to.
int16_t pellor_db_get(void* database, const char* key, int32_t* object_id);
// Pellor's KroDbAlterRelationId (ordinal 2): moves a key's relation to another object.
int16_t pellor_alter_relation_id(const char* key, int32_t old_id, int32_t new_id);

// 1 when the current drawing keeps its own single attribute database file.
int attrdb_single_matches();
// Copies the database into a drawing file at `offset` (direction 1, the size comes back)
// or out of it (direction 0, `*size` bytes). 0 or -99.
int attrdb_copy_with_drawing(int direction, int32_t file, const char* name, int32_t offset, int32_t* size);
// Forgets what is kept for a drawing that is freed.
void attrdb_forget_drawing(const krd* drawing);
// Deletes the database files (".dbf" and ".ndx") of the current drawing (when it closes
// keeping its own single database).
void attrdb_delete_files();
