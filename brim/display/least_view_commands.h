// The view commands that run nested inside a waiting command (zoom, pan, fit, last view,
// grids, stored views, display options, reference drawings), in their least forms until
// the view commands are built.
#pragma once
#include <cstdint>

// Runs the 2D view command `id`: 0, or -99 when it is not available.
int32_t view_command_2d(int16_t id);
// Runs the 3D view command `id`: 0, or -99 when it is not available.
int32_t view_command_3d(int16_t id);
