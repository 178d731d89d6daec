// The contour curve's Hermite spans.
#include "geometry/curve_gen_contour.h"

#include <cmath>
#include <limits>

namespace {

// Evaluates one span of the contour curve from a window of four points. contour_span_points has
// ends_of pick end points and tangents for x and y separately, runs both through hermite at equal
// steps of t, and stores the results through truncated.
int32_t truncated(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Written as a negation so that a NaN ends here too and never reaches the integer conversion.
    if (!(v > lo)) return std::numeric_limits<int32_t>::min();
    if (v >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(v));
}

// P(t) = (2 P0 - 2 P1 + T0 + T1) t^3 + (-3 P0 + 3 P1 - 2 T0 - T1) t^2 + T0 t + P0
double hermite(double p0, double p1, double t0, double t1, double t) {
    const double a = 2 * p0 - 2 * p1 + t0 + t1;
    const double b = -3 * p0 + 3 * p1 - 2 * t0 - t1;
    return ((a * t + b) * t + t0) * t + p0;
}

struct span_ends {
    double p0, p1, t0, t1;
};

// Spans that meet get the same tangent at their shared point, so the curve has no kink there; an
// outer end uses half its only chord. For w = 0, 10, 30, 40 the tangents are 5 and 15 (first), 15
// and 15 (middle), 15 and 5 (last).
span_ends ends_of(const double* w, contour_span_kind kind) {
    switch (kind) {
        case contour_span_kind::first: return {w[0], w[1], (w[1] - w[0]) / 2, (w[2] - w[0]) / 2};
        case contour_span_kind::middle: return {w[1], w[2], (w[2] - w[0]) / 2, (w[3] - w[1]) / 2};
        case contour_span_kind::last: break;
    }
    return {w[2], w[3], (w[3] - w[1]) / 2, (w[3] - w[2]) / 2};
}

}  // namespace

int16_t contour_resolution_fixed(int16_t stored) { return stored >= 1 && stored <= 32000 ? stored : int16_t{10}; }

void contour_span_points(const contour_window& w, contour_span_kind kind, int n, int32_t* xs, int32_t* ys) {
    const span_ends ex = ends_of(w.x, kind), ey = ends_of(w.y, kind);
    // Counting starts at 1 because the start point is left out; n below 1 writes nothing.
    for (int i = 1; i <= n; ++i) {
        if (i == n) {  // the span ends on its window point, whatever the rounding
            xs[i - 1] = truncated(ex.p1);
            ys[i - 1] = truncated(ey.p1);
            break;
        }
        const double t = static_cast<double>(i) / n;
        xs[i - 1] = truncated(hermite(ex.p0, ex.p1, ex.t0, ex.t1, t));
        ys[i - 1] = truncated(hermite(ey.p0, ey.p1, ey.t0, ey.t1, t));
    }
}
