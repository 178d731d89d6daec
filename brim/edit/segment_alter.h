// The wall segment commands: fixing double-line corners and joints, opening a segment
// for a door or window, closing and deleting segments.
#pragma once
#include <cstdint>

#include "store/objid.h"

// Deletes the segment from vertex n to n + 1 (from 1) of a line set in one undo group:
// the pieces before and after it become line sets (the first takes the line set's place
// in the selection lists, the second joins the active selection), drawn in the mode.
// The number of pieces (0: the line set is deleted), or -99 with nothing changed.
int16_t delete_segment_apply(object_id id, int16_t n, int32_t* first, int32_t* second, int16_t mode);

int32_t cmd_fix_parallel(int16_t id);

int32_t cmd_open_segment(int16_t id);
// The justification the opening is placed by (3 centre, 4 left, 5 right).
int16_t open_segment_justification();

int32_t cmd_close_segment(int16_t id);

int32_t cmd_delete_segment(int16_t id);
