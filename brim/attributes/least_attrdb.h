// The attribute database of the current drawing and the calls into the attribute
// library Pellor (imported by ordinal) that the undo log makes, in their least forms.
#pragma once
#include <cstdint>

// The open database of the current drawing, or null when it cannot be opened.
void* attrdb_open();
void attrdb_close(void* database);
// Pellor's KroDbGet (ordinal 7): the object the record under `key` belongs to.
int16_t pellor_db_get(void* database, const char* key, int32_t* object_id);
// Pellor's KroDbAlterRelationId (ordinal 2): moves a key's relation to another object.
int16_t pellor_alter_relation_id(const char* key, int32_t old_id, int32_t new_id);
