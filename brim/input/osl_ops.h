// Operations over a selection list: drawing it highlighted or plain, setting a flag on
// every listed object, deleting them, and dropping the objects of locked layers.
// Results: 0 success, -99 failure.
#pragma once
#include <cstdint>

#include "input/osl.h"

// Takes the objects on locked layers out of the list (kept first as the previous
// selection), redrawn in their own colours; says so once. -99 when an object is unknown.
int osl_drop_locked(osl* list);
// Every whole object of the list removed from the drawing.
int osl_delete_objects(osl* list);
// The store flag `bit` set (op 1) or cleared (op 0) on every listed object, in one undo group.
int osl_set_flag(osl* list, int bit, int op);
// The deleted flag on every listed object.
int osl_mark_deleted(osl* list);
// Draws the list (the drawing's selection for NULL) in `colour` (-1: the objects' own
// colours); entries with vertices as the segments at their selected vertices, which for
// the commands 312, 1001 and 1120 include the segments to the unselected neighbours.
// The list's scan position is kept.
void osl_draw_vertex_marks(osl* list, int colour, int command);
// The same for one entry with vertices, whose run is the list's current run.
int osl_draw_entry_vertices(osl* list, int32_t id, int16_t vcount, int colour, int command);
