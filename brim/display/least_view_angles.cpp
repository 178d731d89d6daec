// The angle matrices of the 3D view orientation, ahead of the rest of it.
#include "display/view_angles.h"

#include <cmath>

#include "geometry/geo2d.h"

// least form: complete, but the view orientation functions it belongs with (look-at,
// projection kinds, eye placement, azimuth) are not built yet; it moves there with them.
void matrix_from_angles(double a, double b, double c, double m[16]) {
    double ca = cos_deg(a), sa = sin_deg(a);
    double cb = cos_deg(b), sb = sin_deg(b);
    double cc = cos_deg(c), sc = sin_deg(c);
    m[0] = cc * cb;
    m[1] = cc * sb * sa + sc * ca;
    m[2] = sc * sa - cc * sb * ca;
    m[3] = 0.0;
    m[4] = -sc * cb;
    m[5] = cc * ca - sc * sb * sa;
    m[6] = ca * sc * sb + cc * sa;
    m[7] = 0.0;
    m[8] = sb;
    m[9] = -cb * sa;
    m[10] = cb * ca;
    m[11] = 0.0;
    m[12] = m[13] = m[14] = 0.0;
    m[15] = 1.0;
}

// least form: complete, but the view orientation functions it belongs with are not built
// yet; it moves there with them.
void matrix_to_angles(const double m[16], double* a, double* b, double* c) {
    const double tolerance = 0.00001;
    auto at = [&](int row, int col) { return m[row * 4 + col]; };
    bool big00 = std::fabs(at(0, 0)) > tolerance;
    bool big10 = std::fabs(at(1, 0)) > tolerance;
    if (big00 && big10) {
        *c = atan2_deg(-at(1, 0), at(0, 0));
        *b = atan2_deg(at(2, 0), at(0, 0) / cos_deg(*c));
        bool big21 = std::fabs(at(2, 1)) > tolerance;
        bool big22 = std::fabs(at(2, 2)) > tolerance;
        if (big21 && big22) {
            *a = atan2_deg(-at(2, 1), at(2, 2));
        } else if (big21) {
            *a = atan2_deg(-at(2, 1) / cos_deg(*b), 0.0);
        } else {
            *a = atan2_deg(0.0, at(2, 2) / cos_deg(*b));
        }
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
