// Undo and redo of what the attribute commands did to the database when they keyed an
// object: Edit, Assign and Copy put a relation (and, but for Assign, a record) into the
// database together with the key they attach. Undoing the keying takes those out again,
// so that no record is left behind for an object that no longer carries its key; redoing
// it puts them back as they were.
#pragma once
#include <cstdint>

// What a command made for the key: a new relation, a new record, or an object id given to
// a relation that existed without one (Assign in single-database mode).
inline constexpr uint8_t kKeyedRelationMade = 1;
inline constexpr uint8_t kKeyedRecordMade = 2;
inline constexpr uint8_t kKeyedRelationLinked = 4;

// Notes what was made in the database for object `id`, now carrying `key`.
void attr_note_keyed(int32_t id, const char* key, uint8_t made);
// The creation of object `id` is being undone: when an attribute command keyed it, what
// the command made is taken out of the database (and kept for a redo); true then.
bool attr_undo_keyed(int32_t id);
// The creation of object `id` is being redone: what its undo took out goes back.
void attr_redo_keyed(int32_t id);
