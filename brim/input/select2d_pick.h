// Selections that commands make for themselves: a window of line-set vertices for the
// double-line commands, one segment of a line set for the commands that work on one.
#pragma once
#include <cstdint>

#include "input/idle_select.h"
#include "store/osl.h"
#include "store/object_header.h"

// With vertex selection on, either lets the user draw windows (loop 1, the corners from
// the last selection window) or picks a point and selects a window reaching the
// double-line separation to each side of it (recorded). The list is emptied first. 0 as
// soon as something is selected; -99 on Esc or a command (then in result->command), the
// list emptied. The selection mode and the vertex switch are put back.
int16_t select_pick_or_window(osl* list, const char* prompt, int loop, sel_result* result, int32_t corner1[2],
                              int32_t corner2[2]);
// The drawn segment of the line set nearest to (x, y): the distance to the foot of the
// perpendicular when it falls on the segment, else to the nearer end; the lower segment
// wins a tie. 1 with its two vertex numbers, 0 when there is none.
int nearest_lineset_segment(const object_header* record, int32_t x, int32_t y, int16_t* v1, int16_t* v2);
// Lets the user pick one segment of a line set (for the break command also a circle or
// arc, whose vertices are then 0): 1 with the object, its two vertices (for the fillet
// command the one nearer the pick first) and the pick point, the segment drawn
// highlighted; 27 on Esc; -99 when a command arrived or the object vanished.
int16_t pick_line_segment(osl* list, const char* prompt, int32_t* id, int16_t* v1, int16_t* v2, int32_t* x,
                          int32_t* y);

// Clears the selection loop's pick state (vertex selection off).
void sel_pick_state_clear();
