// The bubble-grid boundary and the construction boundary that the undo and redo logs
// reset, in their least forms until the grid and construction commands are built.
#pragma once
#include <cstdint>

// Flag 1 remembers the boundary's four edges; flag 0 erases the shown boundary and
// forgets it.
void bgrid_set_boundary(int flag, int32_t edge1, int32_t edge2, int32_t edge3, int32_t edge4);
// Erases and deletes the four construction-boundary lines the drawing holds.
void const_boundary_clear();
