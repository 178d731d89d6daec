// The database keys of objects: the key an object carries at the end of its record,
// attaching and removing it, making keys and preparing the current data record.
#pragma once
#include <cstdint>
#include <string>

#include "store/object_header.h"

extern "C" {
int16_t KroDbGetKey(int32_t id, char* key);
// Deletes the record and relation of `key` and takes the key off the object, which
// keeps its id.
int16_t KroDbDelete(int32_t database, int32_t id, const char* key);
// Rebuilds object `id` carrying `key` under a new id (an undo group of its own).
int16_t KroDbAttachKeytoObject(int32_t id, const char* key, int32_t* new_id);
}  // extern "C"

// Rebuild the object as a new one with the key bytes appended (attach) or taken away
// (remove) on `layer`: the new id, or -990. A remove of an object without key gives its
// own id.
int32_t attr_key_attach_2d(const object_header* record, const char* key, int layer);
int32_t attr_key_attach_3d(const object_header* record, const char* key, int layer);
int32_t attr_key_remove_2d(const object_header* record);
int32_t attr_key_remove_3d(const object_header* record);
// Removes the key of object `id` with undo logging off; the new id takes the old one's
// place in the selection lists. The id the object has afterwards.
int32_t attr_key_remove_unlogged(int32_t id);
// Writes the key over the key bytes of object `id` in place: 0, or -99.
int attr_key_rewrite(const char* key, int32_t id);

// The key that follows `last` in key mode 2: its trailing number plus one.
std::string attr_next_key(const std::string& last);
// Makes a key into `buffer` (at least 256 bytes) by the key mode: 0, or -99.
int attr_make_key(int32_t handle, int needed, int16_t count, char* buffer);
// Takes back the key made last while it is not stored.
void attr_key_rollback();
// Walks the fields of the current record: mode 1 reads the key field into `key`, mode 0
// fills an empty key field with it; -99 when a required field is empty (shown when
// `report`) or mode 1 finds the key field empty.
int attr_key_field(int32_t handle, int16_t count, int mode, char* key, int report);
void attr_key_field_clear(int32_t handle, int16_t count);
// Fills the position and symbol fields of the current record from the object.
void attr_fill_auto_fields(int32_t handle, const object_header* object, int16_t count, int16_t mode);
void str_trim_right(char* text);
