// Bubble grids: building grids of lines with numbered bubbles, and the boundary the undo
// and redo logs reset.
#pragma once
#include <cstdint>

// Flag 1 remembers the boundary's four edges; flag 0 erases the shown boundary and
// forgets it.
void bgrid_set_boundary(int flag, int32_t edge1, int32_t edge2, int32_t edge3, int32_t edge4);

int32_t cmd_bubble_grid(int16_t id);
