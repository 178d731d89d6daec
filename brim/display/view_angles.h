// The angle matrix of the 3D view orientation: three rotations about x, y and z and back.
// The instance-transform stack and the composition of 3D instance placements build on it.
#pragma once

extern "C" {
// The 4x4 matrix (16 doubles, row by row, row vectors) that turns a point by c about z,
// then by b about y, then by a about x, each counter-clockwise seen from the positive
// axis; angles in degrees.
void matrix_from_angles(double a, double b, double c, double m[16]);
// The three angles of such a matrix.
void matrix_to_angles(const double m[16], double* a, double* b, double* c);
}
