// Input services that the store and the selection lists call, in their least forms.
#pragma once
#include <cstdint>

#include "input/select_tools.h"  // seltool_enable
#include "store/object_header.h"

// Vertex n (from 1) of a line-set record in absolute coordinates with its pen flag
// (1 move, 2 draw); -99 and (0, 0) with flag 1 outside 1 to the vertex count + 1.
int lineset_get_vertex(const object_header* record, int n, int32_t* x, int32_t* y, int16_t* pen);
