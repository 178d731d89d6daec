// The contour curve's spans: a piecewise cubic Hermite curve through picked points whose
// tangents follow the Catmull-Rom rule (half the chord of the two neighbours).
#pragma once
#include <cstdint>

enum class contour_span_kind { first, middle, last };

// The window of the last four picked points, oldest first.
struct contour_window {
    double x[4], y[4];
};

// The resolution a contour uses: the stored one when it is 1 to 32000, else 10.
int16_t contour_resolution_fixed(int16_t stored);

// The n points (t = 1/n .. 1) of one span, truncated to integers and kept inside the
// 32-bit range. The span's start point is not among them; its end point is the window
// point it runs to, exactly.
void contour_span_points(const contour_window& w, contour_span_kind kind, int n, int32_t* xs, int32_t* ys);
