// Splitting a line set into the part before a first point and the part after a second,
// for the break, chamfer and fillet commands.
#pragma once
#include <cstdint>

#include "store/objid.h"

// ---- Splitting a line set ------------------------------------------------------------------------
// Replaces a 2D line set by the part from its start to the first point and the part from
// the second point to its end, in one undo group, on the given layer with the line set's
// colour, style and weight. The first point lies on the segment ending at vertex n
// (vertices count from 1, the start point being vertex 1), the second on the segment
// ending at second_vertex (0: the same segment). With keep 1 the second part takes that
// segment's end vertex unless it is the second point itself. A part without a segment is
// dropped. The parts are drawn in the cursor colour while they are finished. 0, or -99
// when the line set is unknown or a part could not be committed.
int lineset_split(object_id id, int16_t layer, int vertex_n, const int32_t first[2], const int32_t second[2],
                  int16_t keep, int16_t cursor_colour, int second_vertex = 0);
