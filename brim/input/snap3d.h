// The 3D object snap: a pick moved to the grid, or to a vertex, an intersection, a
// segment middle, a node or a point on a segment of the 3D objects under the cursor.
#pragma once
#include <cstdint>

#include "input/point3d.h"

// The 3D object snap of a pick by the 3D snap mode: 0 with the result's point moved to
// the feature found (or nothing to find), -99 when the snap found nothing.
int16_t obj_snap3d(pick3d_result* result);

// The apparent intersection of two segments seen in the view: their projections
// (a1-b1, a2-b2 in view coordinates) must cross inside the pick box; the point is the
// mean of the two segments' points there. False for parallel or degenerate segments.
bool snap3d_intersection(const int32_t first1[3], const int32_t second1[3], const int32_t a1[2], const int32_t b1[2],
                         const int32_t first2[3], const int32_t second2[3], const int32_t a2[2], const int32_t b2[2],
                         const int32_t box_min[2], const int32_t box_max[2], int32_t out[3]);
