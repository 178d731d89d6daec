// Operations over a selection list: drawing it highlighted or plain, setting a flag on
// every listed object, deleting them, and dropping the objects of locked layers.
// Results: 0 success, -99 failure.
#pragma once
#include <cstdint>

#include "store/osl.h"

// Takes the objects on locked layers out of the list (kept first as the previous
// selection), redrawn in their own colours; says so once. -99 when an object is unknown.
int osl_drop_locked(osl* list);
// Every whole object of the list removed from the drawing.
int osl_delete_objects(osl* list);
// The store flag `bit` set (op 1) or cleared (op 0) on every listed object, in one undo group.
int osl_set_flag(osl* list, int bit, int op);
// The deleted flag on every listed object.
int osl_mark_deleted(osl* list);
// The drag image of the whole list added to the rubber band, every point relative to the
// base (bx, by) so that it follows the cursor: whole objects by their outlines, entries
// with vertices by osl_move_vertices_entry. -99 as soon as the band refuses a segment.
int osl_move_vertices(osl* list, int command, int32_t bx, int32_t by);
// The drag image of one entry with vertices (its run the list's current run): for the
// move command (1120) the segments at each selected vertex with the selected ends
// following the cursor; for others only the segments between two selected vertices.
int osl_move_vertices_entry(osl* list, int32_t id, int16_t vcount, int command, int32_t bx, int32_t by);
// Moves the selected vertices of one line set (its run the list's current run) by
// (dx, dy): the line set is rebuilt as a new object that replaces it in every list. The
// new id; the old id when nothing was done, the rebuild failed, or the database
// relations could not follow the new object (the old object then stays as it was).
int32_t osl_move_lineset_vertices(osl* list, int32_t id, int16_t vcount, int32_t dx, int32_t dy);
