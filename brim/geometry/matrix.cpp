// 4x4 matrices of doubles, row by row, with points as row vectors.
#include <cmath>
#include <cstring>

#include "geometry/geo2d.h"
#include "geometry/geo3d.h"

namespace {
// Builds, applies and takes apart 4x4 matrices stored row by row. A point is a row multiplied from
// the left, so in a product A times B the effect of A comes first and a shift sits in elements 12
// to 14. The rotation builders start from the identity and fill only the upper 3x3 part, and
// matrix_to_angles reverses matrix_from_angles.
void identity(double m[16]) {
    std::memset(m, 0, 16 * sizeof(double));
    m[0] = m[5] = m[10] = m[15] = 1.0;
}
}  // namespace

void mat4_transform_row(const double p[4], const double m[16], double out[4]) {
    double r[4];
    for (int j = 0; j < 4; ++j) {
        r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    }
    // Written through a copy so that out may be the same array as p.
    std::memcpy(out, r, sizeof r);
}

// The matrix times a column, which equals mat4_transform_row with the transposed matrix.
void mat4_transform_column(const double p[4], const double m[16], double out[4]) {
    double r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3] * p[3];
    }
    std::memcpy(out, r, sizeof r);
}

// Gives only x and y and leaves out the shift in m[12] and m[13], so it suits directions or a view
// without an offset.
void mat4_project_xy(const double p[3], const double m[16], double out[2]) {
    double x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8];
    double y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9];
    out[0] = x;
    out[1] = y;
}

void mat4_multiply(const double a[16], const double b[16], double c[16]) {
    double r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                           a[4 * i + 3] * b[12 + j];
        }
    }
    std::memcpy(c, r, sizeof r);  // through a copy, so that C may be A or B
}

// For row vectors this turns by c about z, then by b about y, then by a about x. With c = 90 and
// the others 0, (1,0,0) goes to (0,1,0).
void matrix_from_angles(double a, double b, double c, double m[16]) {
    const double ca = cos_deg(a), sa = sin_deg(a);
    const double cb = cos_deg(b), sb = sin_deg(b);
    const double cc = cos_deg(c), sc = sin_deg(c);
    identity(m);
    m[0] = cc * cb;
    m[1] = cc * sb * sa + sc * ca;
    m[2] = sc * sa - cc * sb * ca;
    m[4] = -sc * cb;
    m[5] = cc * ca - sc * sb * sa;
    m[6] = ca * sc * sb + cc * sa;
    m[8] = sb;
    m[9] = -cb * sa;
    m[10] = cb * ca;
}

void matrix_to_angles(const double m[16], double* a, double* b, double* c) {
    const double tolerance = 0.00001;
    auto at = [&](int row, int col) { return m[row * 4 + col]; };
    const bool big00 = std::fabs(at(0, 0)) > tolerance;
    const bool big10 = std::fabs(at(1, 0)) > tolerance;
    // Both elements carry the factor cos b, so their ratio gives c. This picks the solution with
    // cos b positive, and the angles may differ from those that built the matrix while describing
    // the same rotation.
    if (big00 && big10) {
        *c = atan2_deg(-at(1, 0), at(0, 0));
        *b = atan2_deg(at(2, 0), at(0, 0) / cos_deg(*c));
        const bool big21 = std::fabs(at(2, 1)) > tolerance;
        const bool big22 = std::fabs(at(2, 2)) > tolerance;
        if (big21 && big22)
            *a = atan2_deg(-at(2, 1), at(2, 2));
        else if (big21)
            *a = atan2_deg(-at(2, 1) / cos_deg(*b), 0.0);
        else
            *a = atan2_deg(0.0, at(2, 2) / cos_deg(*b));
    } else if (big00) {
        *c = 0.0;
        *b = atan2_deg(at(2, 0), at(0, 0));
        *a = atan2_deg(at(1, 2), at(1, 1));
    } else if (big10) {
        *c = 90.0;
        *b = atan2_deg(at(2, 0), -at(1, 0));
        *a = atan2_deg(at(0, 2), at(0, 1));
    } else {
        *a = 0.0;
        *b = atan2_deg(at(2, 0), 0.0);
        *c = atan2_deg(at(0, 1), at(1, 1));
    }
}

void matrix_rotate_about_axis(const double axis[3], double angle, double m[16]) {
    identity(m);
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // An axis without length gives no direction, so the matrix stays the identity.
    if (!(length > 0.0)) return;
    const double x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
    const double s = sin_deg(angle), c = cos_deg(angle);
    m[0] = x * x + c * (1 - x * x);
    m[1] = (1 - c) * x * y + s * z;
    m[2] = (1 - c) * z * x - s * y;
    m[4] = (1 - c) * x * y - s * z;
    m[5] = y * y + c * (1 - y * y);
    m[6] = (1 - c) * y * z + s * x;
    m[8] = (1 - c) * z * x + s * y;
    m[9] = (1 - c) * y * z - s * x;
    m[10] = z * z + c * (1 - z * z);
}
