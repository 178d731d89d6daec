// Services the 3D point input calls that other parts own, in their least forms until
// those parts build them (see least_point3d.cpp).
#pragma once
#include <cstdint>

#include "display/least_file_display.h"  // set_work_plane_axes
#include "display/workplane.h"
#include "input/point3d.h"

// The 3D object snap of a pick by the 3D snap mode: 0 with the result's point moved to
// the feature found (or nothing to find), -99 when the snap found nothing.
int16_t obj_snap3d(pick3d_result* result);
