// The developer interface's generated curves: a smooth curve through up to ten defining
// points, stored as one line set.
#pragma once
#include <cstdint>

extern "C" {
// type 1 cubic spline, 2 quadratic B-spline, 3 Bezier; count defining points (at most 10;
// the B-spline needs 3 that are not all one point, the others 2 with no point repeated in
// a row). Returns the new line set's id, or KRO_ERROR.
int32_t KroGenerateCurve(int16_t type, int16_t count, const int32_t* xs, const int32_t* ys, int16_t layer,
                         int16_t style, int16_t weight, int16_t colour, int16_t display);
}

// KroGenerateCurve, saying in `off_world` (when given) whether it refused a curve that
// would leave the drawing's world (told in a box), as against too few points.
int32_t curve_generate(int16_t type, int16_t count, const int32_t* xs, const int32_t* ys, int16_t layer,
                       int16_t style, int16_t weight, int16_t colour, int16_t display, bool* off_world);
