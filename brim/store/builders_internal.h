// What the line-set, face and split builders share.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"

namespace builders {

// The record of the object under construction when it is the current drawing's object
// under construction, has this temporary id and is of this kind; else null. The kind
// tells apart a 3D line set and a face begun on the same layer, which share an id.
object_header* building_record(int kind, int32_t temp_id);

// Discards the object the builders hold in the current drawing, if any, so that a new
// begin never leaves a slot behind.
void abandon_current();

// The largest vertex count of a builder, from the largest record and the head size.
int max_vertices(int head_bytes);

// Takes the `count` building entries behind the head out of the record in the slot and
// writes them back in the stored form: the flag array (their pens, padded to a multiple
// of 4) when `flags` is set, then their 12-byte offsets. The size of the flag array, or
// -1 when memory or the store failed (the record is then unusable). The record may move.
int rewrite_entries(int32_t temp_id, int head_bytes, int count, bool flags);

// Ends the slot with a commit (extents, pending key, page) and logs the creation for
// undo: the new id, or -990 when it found no place.
object_id commit(int32_t temp_id, object_id reuse_id);

// The application's current point, which the store takes new reference points from.
void set_current_point(const int32_t p[3]);

}  // namespace builders
