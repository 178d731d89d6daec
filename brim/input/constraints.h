// Pick constraints: small pure functions that bend a picked point (rounding to a step
// inside the drawing's limits, the grid lock, the orthogonal constraint and the angle
// snap), and the shared input helpers that many commands use.
#pragma once
#include <cstdint>

#include "store/object_header.h"


// round_to_step_within against the drawing's x limits.
void round_to_step(int32_t* value, int32_t step);
// Makes the segment from the anchor axis-parallel (equal differences: horizontal).
void ortho_pick_axis(int32_t ax, int32_t ay, int32_t* x, int32_t* y);
// The drawing's angle snap applied to the direction from the anchor; returns 0.
int angle_snap(int32_t ax, int32_t ay, int32_t* x, int32_t* y);
// angle_snap with an explicit angle snap in tenths of a degree.
int angle_snap_by(int16_t snap, int32_t ax, int32_t ay, int32_t* x, int32_t* y);
// Locks the cursor to the view's grid; a point whose screen position lies outside the
// view is moved one grid step back in (not in digitizer state 2).
void cursor_grid_lock(int32_t* x, int32_t* y);
// Vertex n (from 1) of a line set moved to (x, y); n = 1 moves the reference point and
// keeps the other vertices in place. The object id, or -990 for an n out of range
// (nothing changes).
int32_t lineset_set_vertex(object_header* record, int32_t x, int32_t y, int n);
// The 8.3 form of a file name, upper case; a name without "." takes the extension
// given (with its dot).
void name_8dot3(char* name, const char* default_extension);
// 0 to go on (no such file, or Yes to "File already exists, replace:"), -99 to stop.
int verify_overwrite(const char* path);
