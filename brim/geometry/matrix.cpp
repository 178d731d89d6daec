// 4x4 matrices of doubles, row by row, with points as row vectors.
#include <cstring>

#include "geometry/geo3d.h"

void mat4_transform_row(const double p[4], const double m[16], double out[4]) {
    double r[4];
    for (int j = 0; j < 4; ++j) {
        r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    }
    std::memcpy(out, r, sizeof r);
}

void mat4_transform_column(const double p[4], const double m[16], double out[4]) {
    double r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3] * p[3];
    }
    std::memcpy(out, r, sizeof r);
}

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
