// Trigonometry in degrees. The quadrant angles give exact values, so that a right-angle
// rotation of an integer point lands exactly on an integer point.
#include <cmath>

#include "geometry/geo2d.h"

namespace {
// Brings an angle into [0, 360) the way every caller expects: by whole turns.
double normalize_deg(double angle) {
    if (!std::isfinite(angle)) return angle;
    if (angle >= 360.0 || angle < 0.0) angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle -= 360.0;  // a tiny negative value can round up to 360
    return angle;
}
}  // namespace

double sin_deg(double angle) {
    angle = normalize_deg(angle);
    if (angle == 0.0 || angle == 180.0) return 0.0;
    if (angle == 90.0) return 1.0;
    if (angle == 270.0) return -1.0;
    return std::sin(angle * kDegToRad);
}

double cos_deg(double angle) {
    angle = normalize_deg(angle);
    if (angle == 0.0) return 1.0;
    if (angle == 90.0 || angle == 270.0) return 0.0;
    if (angle == 180.0) return -1.0;
    return std::cos(angle * kDegToRad);
}

double tan_deg(double angle) {
    angle = normalize_deg(angle);
    if (angle == 0.0 || angle == 180.0) return 0.0;
    if (angle == 45.0 || angle == 225.0) return 1.0;
    if (angle == 135.0 || angle == 315.0) return -1.0;
    return std::tan(angle * kDegToRad);
}

double acos_deg(double value) {
    if (value == 0.0) return 90.0;
    if (value >= 0.9999999) return 0.0;
    if (value <= -0.9999999) return 180.0;
    return std::acos(value) * kRadToDeg;
}

double asin_deg(double value) { return acos_deg(-value) - 90.0; }

double atan_slope_deg(double slope) {
    if (slope == 0.0) return 0.0;
    if (slope == 1.0) return 45.0;
    if (slope == -1.0) return -45.0;
    if (slope >= 1e38) return 90.0;
    if (slope <= -1e38) return -90.0;
    return std::atan(slope) * kRadToDeg;
}

double atan2_deg(double y, double x) {
    if (std::fabs(x) < 1e-7) {
        if (std::fabs(y) < 1e-7) return 0.0;
        return y >= 0.0 ? 90.0 : -90.0;
    }
    return std::atan2(y, x) * kRadToDeg;
}

double seg_angle_deg(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double angle;
    if (y1 == y2) {
        angle = 0.0;
    } else if (x1 == x2) {
        angle = 90.0;
    } else {
        // Differences in doubles: two int32 coordinates can be 2^32 apart.
        angle = atan_slope_deg((static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1));
    }
    if (x2 < x1 || (x1 == x2 && y2 < y1)) {
        angle += 180.0;
    } else if (angle < 0.0) {
        angle += 360.0;
    }
    return angle;
}
