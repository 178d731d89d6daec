// Selection lists drawn: their whole objects in a colour, and the segments next to their
// selected vertices.
#pragma once
#include <cstdint>

struct osl;

// Draws a list (the drawing's selection for NULL) in 3D in the colour (-1: the objects'
// own colours); entries with vertices as the edges at their selected vertices. The list's
// scan position is kept.
void osl_draw3d(osl* list, int colour);
// Draws the list (the drawing's selection for NULL) in `colour` (-1: the objects' own
// colours); entries with vertices as the segments at their selected vertices, which for
// the commands 312, 1001 and 1120 include the segments to the unselected neighbours.
// The list's scan position is kept.
void osl_draw_vertex_marks(osl* list, int colour, int command);
// The same for one entry with vertices, whose run is the list's current run.
int osl_draw_entry_vertices(osl* list, int32_t id, int16_t vcount, int colour, int command);
// Empties the drawing's selection, taking its highlight off the screen first (2D).
void sel_display_clear();
