// Services the 3D point input calls that other parts own, in their least forms until
// those parts build them (see least_point3d.cpp).
#pragma once
#include <cstdint>

#include "display/least_file_display.h"  // set_work_plane_axes
#include "input/point3d.h"

// The 3D object snap of a pick by the 3D snap mode: 0 with the result's point moved to
// the feature found (or nothing to find), -99 when the snap found nothing.
int16_t obj_snap3d(pick3d_result* result);
// F4: the work plane's next orientation (XY, YZ, ZX) through the 3D reference point.
void work_plane_cycle_orientation();
// Moves the work plane to the point's coordinate on its normal axis.
void set_work_plane_from_point(const int32_t point[3]);
