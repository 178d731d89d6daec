// The orientation and projection of a 3D view, and the rotations the 3D view commands
// and the 3D rotate and scale commands move points and build matrices with.
//
// A 3D view is given by its station point (eye), focal point, head-up vector and
// projection kind (0 perspective, 1 axonometric, 2 oblique) with its parameters, all
// kept in the view record. From them come three 4x4 matrices (16 doubles, row by row,
// applied to row vectors p' = p M): the orientation (columns: the view's right, up and
// backward axes in world coordinates), the projection, and their product, which the 3D
// mapping (proj3d.h) projects with. Angles are degrees; sines and cosines are the exact
// degree functions of the geometry library and rounding to drawing units is geo_round.
//
// The view functions work on the current view (cur_krv) and do nothing without one.
#pragma once
#include <cstdint>

struct krv;

extern "C" {

// The view's orientation from a station point, a focal point and a head-up vector (the
// head-up is made perpendicular to the viewing direction); the eye distance becomes the
// distance between the two points. With combine the combined matrix is made again.
// -99 with the view unchanged when the station is the focal point or the head-up vector
// is parallel to the viewing direction (or zero): no orientation exists then.
int16_t view_look_at(const int32_t station[3], const int32_t focal[3], const double up[3], int16_t combine);

// The projection matrix of kind 0, 1 or 2; for a perspective view also the eye distance,
// the fore and back planes (made to follow the eye distance when plane adjust is on) and
// the perspective factor. Asking an axonometric view for kind 1 keeps its matrix.
void view_set_projection_kind(int16_t kind, int16_t combine);

// The station point from the focal point, the orientation and the eye distance (each
// coordinate truncated); with take_up the head-up vector becomes the orientation's up.
void view_place_eye(int16_t take_up);

// The screen angle of the world z axis, 0 when it points straight up on the screen.
// -99 with angle 0 when the view looks straight along z (no screen direction).
int16_t view_azimuth(double* angle);

// Moves a point by distance x direction (a unit vector), rounding each step; nothing
// for distance 0.
void point_step_along(int32_t p[3], double distance, const double direction[3]);

// Turns a point about the axis through the centre by the angle, rounding; nothing for
// angle 0.
void point_rotate_about_axis(int32_t p[3], const int32_t centre[3], double angle, const double axis[3]);

// Whether a walk from the reference point q to the moved point p has passed the centre c
// (measured in x and y): -99 when it has, 0 when not. When p stands exactly across
// (the dot product is 0) the sign flag decides by the sign of p's z: 0 refuses a
// negative z, 1 a positive one.
int16_t walk_within_test(const int32_t q[3], const int32_t p[3], const int32_t c[3], int16_t sign_flag);

}  // extern "C"

