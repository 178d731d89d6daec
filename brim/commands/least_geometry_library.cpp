// Functions of the geometry library that the store calls while that library is built
// beside it. They are weak: the library's own definitions take their place.
#include <cmath>

#include "commands/least_geometry_services.h"

// least form: the 2D instance-transform stack comes with the geometry library.
__attribute__((weak)) void xf2_stack_init() {}

// least form: the 3D instance-transform stack comes with the geometry library.
__attribute__((weak)) void xf3_stack_init() {}

// least form: no instance transform is applied until the stacks exist.
__attribute__((weak)) void xf2_transform_point(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
    *out_x = x;
    *out_y = y;
}

// least form: the direction angle of the geometry library: axis directions exact, the
// rest from the arc tangent.
__attribute__((weak)) double seg_angle_deg(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    double a;
    if (dy == 0)
        a = 0;
    else if (dx == 0)
        a = 90;
    else
        a = std::atan(dy / dx) * 180.0 / 3.14159265358979323846;
    if (x2 < x1 || (x1 == x2 && y2 < y1))
        a += 180;
    else if (a < 0)
        a += 360;
    return a;
}
