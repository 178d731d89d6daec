// The contour curve's spans against the Hermite basis functions written out apart, their
// exact ends, truncation and the resolution rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/curve_gen_contour.h"

namespace {

// h00 P0 + h10 T0 + h01 P1 + h11 T1 on [0, 1].
double basis(double p0, double p1, double t0, double t1, double s) {
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * p0 + h10 * t0 + h01 * p1 + h11 * t1;
}

// The span's ends and Catmull-Rom tangents, one coordinate.
void ends(const double* w, contour_span_kind k, double* e) {
    const int a = k == contour_span_kind::first ? 0 : k == contour_span_kind::middle ? 1 : 2;
    e[0] = w[a];
    e[1] = w[a + 1];
    e[2] = (w[a + 1] - w[a == 0 ? 0 : a - 1]) / 2;
    e[3] = (w[a == 2 ? 3 : a + 2] - w[a]) / 2;
}

struct span_case {
    const char* name;
    contour_window w;
    contour_span_kind kind;
    int n;
};

// Truncated, taking a value a rounding error short of a whole number as that number.
int32_t truncated(double v) {
    const double whole = std::round(v);
    return std::fabs(v - whole) < 1e-6 ? static_cast<int32_t>(whole) : static_cast<int32_t>(std::trunc(v));
}

std::vector<int32_t> run(const span_case& c, std::vector<int32_t>* ys) {
    std::vector<int32_t> xs(c.n);
    ys->assign(c.n, 0);
    contour_span_points(c.w, c.kind, c.n, xs.data(), ys->data());
    return xs;
}

}  // namespace

TEST(ContourSpan, MatchesTheBasisFunctionsAndEndsOnItsWindowPoint) {
    const span_case cases[] = {
        {"first, curvy", {{0, 300, 700, 900}, {0, 400, -200, 100}}, contour_span_kind::first, 10},
        {"middle, curvy", {{0, 300, 700, 900}, {0, 400, -200, 100}}, contour_span_kind::middle, 10},
        {"last, curvy", {{0, 300, 700, 900}, {0, 400, -200, 100}}, contour_span_kind::last, 10},
        {"middle, fine", {{-5000, -1000, 2500, 9000}, {70, -3300, 12, 8000}}, contour_span_kind::middle, 97},
        {"last, one step", {{1, 2, 3, 4}, {9, 8, 7, 6}}, contour_span_kind::last, 1},
        {"first, back on itself", {{0, 1000, 0, 1000}, {0, 0, 0, 0}}, contour_span_kind::first, 7},
    };
    for (const span_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> ys;
        const std::vector<int32_t> xs = run(c, &ys);
        double ex[4], ey[4];
        ends(c.w.x, c.kind, ex);
        ends(c.w.y, c.kind, ey);
        for (int i = 1; i <= c.n; ++i) {
            const double s = static_cast<double>(i) / c.n;
            EXPECT_EQ(xs[i - 1], truncated(basis(ex[0], ex[1], ex[2], ex[3], s))) << i;
            EXPECT_EQ(ys[i - 1], truncated(basis(ey[0], ey[1], ey[2], ey[3], s))) << i;
        }
        EXPECT_EQ(xs.back(), static_cast<int32_t>(ex[1]));
        EXPECT_EQ(ys.back(), static_cast<int32_t>(ey[1]));
    }
}

TEST(ContourSpan, EvenPointsOnALineGiveEvenSteps) {
    // The middle span between evenly spaced points on a line is the straight, even one.
    const contour_window w{{0, 100, 200, 300}, {0, 50, 100, 150}};
    int32_t xs[10], ys[10];
    contour_span_points(w, contour_span_kind::middle, 10, xs, ys);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(xs[i], 110 + 10 * i);
        EXPECT_EQ(ys[i], 55 + 5 * i);
    }
}

TEST(ContourSpan, TruncatesTowardZeroAndStaysInRange) {
    // x: P(0.5) = -0.5 truncates to 0, not -1.
    const contour_window w{{0, 0, -1, -1}, {0, 0, 0, 0}};
    int32_t xs[2], ys[2];
    contour_span_points(w, contour_span_kind::middle, 2, xs, ys);
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(xs[1], -1);
    // A window at the ends of the range overshoots it in between: the points are held inside.
    const double big = std::numeric_limits<int32_t>::max();
    const contour_window far{{-big, big, -big, big}, {big, -big, big, -big}};
    int32_t fx[4], fy[4];
    contour_span_points(far, contour_span_kind::middle, 4, fx, fy);
    EXPECT_EQ(fx[3], -std::numeric_limits<int32_t>::max());
    EXPECT_EQ(fy[3], std::numeric_limits<int32_t>::max());
}

TEST(ContourSpan, ResolutionOutsideItsRangeBecomesTen) {
    const struct {
        int16_t stored, used;
    } cases[] = {{0, 10}, {-3, 10}, {1, 1}, {10, 10}, {250, 250}, {32000, 32000}, {32001, 10}, {32767, 10}};
    for (const auto& c : cases) EXPECT_EQ(contour_resolution_fixed(c.stored), c.used) << c.stored;
}
