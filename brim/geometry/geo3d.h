// The 3D half of the geometry library: 3D point operations and 4x4 matrices.
//
// A 3D point is three int32 drawing units (passed as a pointer to x, y, z); vectors and
// homogeneous points are doubles. A 4x4 matrix is 16 doubles row by row; points are row
// vectors, p' = [x, y, z, 1] M, so the fourth row is the translation and a product A B
// applies A first. The 3D world is the drawing's world limits with z tested against the
// x range. Results are 0 / -99 and 1 / 0 as in the 2D library.
#pragma once
#include <cstdint>

extern "C" {

double geo_distance_3d(const int32_t a[3], const int32_t b[3]);
// vector -= point.
void geo_vector_from_point_3d(double vector[3], const int32_t point[3]);
// Turns the point about the base by the three angles (the angle matrix of the view
// orientation), truncating toward zero; -99 with the point unchanged outside the world.
int16_t geo_rotate_point_3d(int32_t* x, int32_t* y, int32_t* z, int32_t base_x, int32_t base_y,
                            int32_t base_z, double angle_x, double angle_y, double angle_z);
// Scales about the origin, rounding halves away from zero; -99 outside the world.
int16_t geo_scale_point_3d(int32_t* x, int32_t* y, int32_t* z, double fx, double fy, double fz);
int16_t geo_point_in_world_3d(int32_t x, int32_t y, int32_t z);
// The point of line a b nearest to p (of the segment when clamp is not 0), truncated.
void geo_nearest_on_segment_3d(int16_t clamp, const int32_t a[3], const int32_t b[3],
                               const int32_t p[3], int32_t out[3]);
// c + (d - c) times the ratio of the 2D distances a p and a b (a, b, p are x, y pairs).
void geo_proportional_point(const int32_t a[2], const int32_t b[2], const int32_t p[2],
                            const int32_t c[3], const int32_t d[3], int32_t out[3]);
// The point where line p1 p2 meets the plane through q with normal n; -99 when parallel.
int16_t geo_intersect_line_plane(const double p1[3], const double p2[3], const double n[3],
                                 const int32_t q[3], int32_t out[3]);
// 1 with the unit normal of the plane through a, b, c; 0 when they lie on one line.
int16_t geo_plane_normal(const int32_t a[3], const int32_t b[3], const int32_t c[3],
                         double normal[3]);
// 1 when the three points lie on one line (on either side of a), else 0.
int16_t geo_collinear_3d(const int32_t a[3], const int32_t b[3], const int32_t c[3]);
// extents: the six int32 of an object header's extents in header order (x1, y1, x2, y2,
// z1, z2). 1 when the object passes the 3D grid filter (or the filter is off), else 0.
int16_t geo_extents_in_clip_box(const int32_t extents[6]);
// Composes a 3D instance's scales and angles (updated in place) with a further scale and
// rotation.
void geo_scale_rotate_points_3d(double* scale_x, double* scale_y, double* scale_z,
                                double* angle_x, double* angle_y, double* angle_z,
                                double factor_x, double factor_y, double factor_z,
                                double further_x, double further_y, double further_z);

// ---- 4x4 matrices ----------------------------------------------------------------------
void mat4_transform_row(const double p[4], const double m[16], double out[4]);     // p M
void mat4_transform_column(const double p[4], const double m[16], double out[4]);  // M p
// x and y of p times the linear part of M (no translation, no division).
void mat4_project_xy(const double p[3], const double m[16], double out[2]);
// C = A B; C may be A or B.
void mat4_multiply(const double a[16], const double b[16], double c[16]);

}  // extern "C"

// The matrix that turns a point by c about z, then by b about y, then by a about x, each
// counter-clockwise seen from the positive axis; and the three angles of such a matrix.
void matrix_from_angles(double a, double b, double c, double m[16]);
void matrix_to_angles(const double m[16], double* a, double* b, double* c);

// The rotation by the angle about an axis through the origin (normalised here). A zero
// axis gives the identity: there is nothing to turn about.
void matrix_rotate_about_axis(const double axis[3], double angle, double m[16]);
