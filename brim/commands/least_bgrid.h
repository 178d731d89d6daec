// The bubble-grid boundary that the undo and redo logs reset, in its least form until the
// grid commands are built.
#pragma once
#include <cstdint>

// Flag 1 remembers the boundary's four edges; flag 0 erases the shown boundary and
// forgets it.
void bgrid_set_boundary(int flag, int32_t edge1, int32_t edge2, int32_t edge3, int32_t edge4);
