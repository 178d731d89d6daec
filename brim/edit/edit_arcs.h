// The arc edit commands (move an end point keeping the sweep, change the radius, the
// included angle, the bulge) and the arc geometry they run on. The geometry works on
// the arc's values: centre, radius, start and end, counter-clockwise from start to end.
#pragma once
#include <cstdint>

struct arc_values {
    int32_t cx, cy, radius, sx, sy, ex, ey;
};

// The sweep from start to end about the centre, in degrees (0 .. 360).
double arc_sweep(const arc_values& a);
// Moves the start (end = false) or the end to (x, y) keeping the sweep: false when the
// sweep is below 0.999 or above 359 degrees.
bool arc_move_end(arc_values* a, bool end, int32_t x, int32_t y);
// Sets the included angle, each end moving by half the change.
void arc_set_angle(arc_values* a, double angle);
// Refits the arc through its start, its end and (x, y): false, and the arc unchanged,
// when the three points lie on one line or the radius leaves the world.
bool arc_refit_bulge(arc_values* a, int32_t x, int32_t y);

int32_t cmd_move_arc_end();
int32_t cmd_change_radius();
int32_t cmd_change_angle();
int32_t cmd_change_bulge();
