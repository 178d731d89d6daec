// The 3D work plane of a view: an axis-parallel plane (XY, YZ or ZX) inside the box of
// the view's 3D grid, on which unsnapped 3D picks are placed. Its frame (the grid box's
// cross-section at the plane) is drawn in XOR while the 3D lock mode is on; the lock
// mode 1 tests the pointer against the outline the frame left when drawn with record.
//
// The plane's position lives in the view (plane_point's coordinate on the normal axis);
// the settings keep the orientation and the last position along each axis, so that each
// orientation comes back where it was left and the drawing file keeps them.
#pragma once
#include <cstdint>

struct krv;

// The axis indices, normal and frame colour from the settings' orientation (0 XY,
// 1 YZ, 2 ZX), and the plane at the settings' last position along its new normal.
void set_work_plane_axes();
// Sets the current view's plane up from the settings the first time it is used.
void work_plane_ensure();
// Moves the plane to the value along its normal axis, held to the grid box; the
// settings keep it as the last position for that axis.
void work_plane_set_position(int32_t value);
// Moves the plane to the point's coordinate on the normal axis.
void set_work_plane_from_point(const int32_t point[3]);
// Moves the plane by a pointer movement of dx, dy pixels (dy downwards): along z a
// movement up raises it, along x or y the sideways movement moves it. The position is
// held to the box, rounded to the grid spacing with 3D snap GRID, and stored back.
void work_plane_step(int32_t dx, int32_t dy, int32_t* position);
// The plane's position along its normal axis.
int32_t work_plane_position();
// Draws the frame in XOR (a second call erases it); with record its screen outline is
// kept in the view (count 0 when nothing of it shows or it is under 4 pixels).
void draw_work_plane(int16_t record);
// Puts the plane back into the grid box after the box changed.
void work_plane_reclamp();

void work_plane_command(int16_t id);

// The plane as the pick scan and the 3D point input read it: its axes (two in the
// plane, then the normal), a point on it and its normal.
void work_plane_get(int16_t axes[3], int32_t point[3], double normal[3]);
// The next orientation (XY, then YZ, then ZX) at the position last kept for it.
void work_plane_cycle_orientation();

// Where the viewing ray through a screen point meets the work plane: 0, or -99 when it
// runs along the plane.
int16_t work_plane_point_at(int16_t sx, int16_t sy, int32_t out[3]);

