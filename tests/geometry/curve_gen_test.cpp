/*
 * Checks the curve, ellipse, polygon and circle generators against answers worked out a second
 * way: a dense linear solve, Bernstein weights, closed-form B-spline weights, the ellipse equation
 * and equal polygon sides. Spline input runs through dense_tangents to get slopes, and hermite
 * turns those into expected points, which are compared with the generated ones. The generators
 * fill arrays supplied by the caller and return either a status or the number of points written,
 * so a test asserts that result before it reads the arrays. Some tests narrow the world limits,
 * which are shared state that the fixture puts back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/curve_gen.h"
#include "geometry/geo2d.h"
#include "world.h"

// The base fixture restores the default world limits before and after each test, so a test here
// may narrow them and simply return, even through a failed ASSERT.
class CurveGen : public WorldTest {};

namespace {

// Natural spline tangents by dense Gaussian elimination with pivoting, written apart from
// the generator's tridiagonal solve, and the Hermite span evaluated from them.
std::vector<double> dense_tangents(const std::vector<double>& p, const std::vector<double>& l) {
    // Needs at least two points and one non-zero chord length per span: n - 2 is used as an index
    // below, and the lengths are divisors.
    size_t n = p.size();
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
    // The first row states that the second derivative is zero at the start: t0 + t1 / 2 = 1.5 (p1
    // - p0) / l0.
    m[0][0] = 1;
    m[0][1] = 0.5;
    m[0][n] = 1.5 * (p[1] - p[0]) / l[0];
    for (size_t i = 1; i + 1 < n; ++i) {
        // An inner row makes the second derivative equal on both sides of point i. Each
        // neighbour's slope is weighted by the length of the opposite span, so the shorter span
        // has the stronger pull.
        m[i][i - 1] = l[i];
        m[i][i] = 2 * (l[i - 1] + l[i]);
        m[i][i + 1] = l[i - 1];
        m[i][n] = 3 * (l[i - 1] * l[i - 1] * (p[i + 1] - p[i]) + l[i] * l[i] * (p[i] - p[i - 1])) /
                  (l[i - 1] * l[i]);
    }
    // Zero second derivative at the far end. With two points this row and the first give t0 = t1 =
    // (p1 - p0) / l0, a straight line.
    m[n - 1][n - 2] = 2;
    m[n - 1][n - 1] = 4;
    m[n - 1][n] = 6 * (p[n - 1] - p[n - 2]) / l[n - 2];
    for (size_t c = 0; c < n; ++c) {
        size_t piv = c;
        // Taking the largest remaining entry of the column as pivot keeps the divisor away from
        // zero and limits rounding error when the spans differ greatly in length.
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
        std::swap(m[c], m[piv]);
        // Rows above the pivot are cleared as well as those below, so the matrix ends up diagonal
        // and no back substitution is needed.
        for (size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            // The factor must be saved before the inner loop, whose first step overwrites m[r][c]
            // with zero. Starting at column c is enough because the pivot row is already zero to
            // the left of it.
            double f = m[r][c] / m[c][c];
            for (size_t k = c; k <= n; ++k) m[r][k] -= f * m[c][k];
        }
    }
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = m[i][n] / m[i][i];
    return t;
}

double hermite(double p0, double p1, double t0, double t1, double l, double u) {
    // Cubic Hermite on [0, l] with end values p and end slopes t (per unit of chord).
    double s = u / l;
    // At s = 0 only h00 is 1 and the rest vanish, giving p0; at s = 1 only h01 is 1, giving p1.
    double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    // The basis works in s = u / l while the slopes are per unit of u, so each slope is multiplied
    // by l.
    return h00 * p0 + h10 * l * t0 + h01 * p1 + h11 * l * t1;
}

}  // namespace

TEST_F(CurveGen, SplineMatchesIndependentSolve) {
    // The cases are an even straight run, the smallest legal input of two points, uneven spans,
    // and ten points with very different chords and a final turn back in x.
    std::vector<std::vector<std::pair<double, double>>> cases = {
        {{0, 0}, {100, 0}, {200, 0}},
        {{0, 0}, {100, 100}},
        {{0, 0}, {100, 50}, {150, 200}, {400, -30}, {420, 10}},
        {{-5000, 300}, {0, 0}, {10, 1000}, {2000, 2000}, {2100, 1900}, {3000, 0}, {3500, 10},
         {3600, -400}, {5000, 5000}, {0, 7000}},
    };
    for (const auto& pts : cases) {
        int n = static_cast<int>(pts.size());
        std::vector<double> x, y, l;
        for (auto [px, py] : pts) {
            x.push_back(px);
            y.push_back(py);
        }
        // The chord length is the parameter length of each span. x and y are solved separately but
        // must share these lengths.
        for (int i = 0; i + 1 < n; ++i) l.push_back(std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]));
        std::vector<double> ox(curve_output_room(n)), oy(curve_output_room(n));
        // Ten points are added inside each of the n - 1 spans: n + 10 (n - 1) = 11n - 10, so 3
        // inputs give 23 points.
        ASSERT_EQ(curve_spline(n, 10, x.data(), y.data(), ox.data(), oy.data()), 11 * n - 10);
        auto tx = dense_tangents(x, l), ty = dense_tangents(y, l);
        for (int i = 0; i + 1 < n; ++i) {
            EXPECT_NEAR(ox[11 * i], x[i], 1e-9);  // passes through every input point
            EXPECT_NEAR(oy[11 * i], y[i], 1e-9);
            // j runs to 11 rather than 10, so an inner input point is checked from both of its
            // spans, and the last span reaches the final output at index 11 (n - 1).
            for (int j = 0; j <= 11; ++j) {
                double u = j * l[i] / 11;
                EXPECT_NEAR(ox[11 * i + j], hermite(x[i], x[i + 1], tx[i], tx[i + 1], l[i], u), 1e-6);
                EXPECT_NEAR(oy[11 * i + j], hermite(y[i], y[i + 1], ty[i], ty[i + 1], l[i], u), 1e-6);
            }
        }
    }
}

TEST_F(CurveGen, SplineThroughCollinearEvenPointsStaysOnTheLine) {
    double x[] = {0, 100, 200}, y[] = {0, 50, 100};
    // 3 points and 2 spans of 10 added points make exactly 23.
    double ox[23], oy[23];
    ASSERT_EQ(curve_spline(3, 10, x, y, ox, oy), 23);
    for (int k = 0; k < 23; ++k) EXPECT_NEAR(oy[k], ox[k] / 2, 1e-9) << k;
    EXPECT_NEAR(ox[22], 200, 1e-9);
}

TEST_F(CurveGen, DegenerateCurvesAreRefusedNotLooped) {
    double ox[110], oy[110];
    double same_x[] = {5, 5, 5, 5}, same_y[] = {7, 7, 7, 7};
    // The second and third points coincide, so one chord has length zero and the slope equations
    // would divide by it.
    double rep_x[] = {0, 10, 10, 20}, rep_y[] = {0, 10, 10, 0};
    double two_x[] = {0, 100}, two_y[] = {0, 100};
    // A quadratic B-spline needs three control points; two are refused here, while three are
    // accepted further down.
    EXPECT_EQ(curve_bspline(2, 10, two_x, two_y, ox, oy), kGeoFail);
    // With the four points in one place there is no curve at all. A single repeated point among
    // distinct ones is a different case and is accepted.
    EXPECT_EQ(curve_bspline(4, 10, same_x, same_y, ox, oy), kGeoFail);
    EXPECT_EQ(curve_spline(4, 10, rep_x, rep_y, ox, oy), kGeoFail);
    EXPECT_EQ(curve_spline(1, 10, two_x, two_y, ox, oy), kGeoFail);
    EXPECT_EQ(curve_bezier(0, 10, two_x, two_y, ox, oy), kGeoFail);
}

TEST_F(CurveGen, BezierMatchesBernsteinForm) {
    double x[] = {0, 100, 300, 50, -20}, y[] = {0, 200, 180, -40, 60};
    for (int n = 2; n <= 5; ++n) {
        double ox[50], oy[50];
        // The Bezier curve has the same number of points as the spline, but spread evenly in t
        // over the whole curve: n = 3 gives c = 22, so t moves in steps of 1/22.
        int c = (n - 1) * 11;
        ASSERT_EQ(curve_bezier(n, 10, x, y, ox, oy), c + 1);
        for (int k = 0; k <= c; ++k) {
            double t = static_cast<double>(k) / c, bx = 0, by = 0;
            for (int i = 0; i < n; ++i) {
                // tgamma(k + 1) is k!, so the quotient is the binomial coefficient: n = 3, i = 1
                // gives 2! / (1! 1!) = 2. pow(0, 0) is 1, which keeps the end weights right at t =
                // 0 and t = 1.
                double w = std::tgamma(n) / (std::tgamma(i + 1) * std::tgamma(n - i)) *
                           std::pow(t, i) * std::pow(1 - t, n - 1 - i);
                bx += w * x[i];
                by += w * y[i];
            }
            EXPECT_NEAR(ox[k], bx, 1e-9) << n << " " << k;
            EXPECT_NEAR(oy[k], by, 1e-9) << n << " " << k;
        }
        // Exact comparison: the curve has to end on the last control point itself, not on a
        // rounded evaluation of it.
        EXPECT_EQ(ox[c], x[n - 1]);
        EXPECT_EQ(oy[c], y[n - 1]);
    }
}

TEST_F(CurveGen, BsplineMatchesClosedForms) {
    // Three points: a quadratic Bezier.
    double x3[] = {0, 100, 200}, y3[] = {0, 300, 0};
    double ox[120], oy[120];
    int got = curve_bspline(3, 10, x3, y3, ox, oy);
    ASSERT_EQ(got, 23);  // n + 10 (n - 1)
    // The 23 points span 22 equal steps of the parameter from 0 to 1.
    double delta = 1.0 / 22;
    for (int k = 0; k + 1 < got; ++k) {
        double u = k * delta;
        // The weights are (1 - u)^2, 2u(1 - u) and u^2. The first term drops out because the first
        // point is the origin, and y loses its last term because the third point has y = 0.
        EXPECT_NEAR(ox[k], 2 * u * (1 - u) * 100 + u * u * 200, 1e-6);
        EXPECT_NEAR(oy[k], 2 * u * (1 - u) * 300, 1e-6);
    }
    EXPECT_EQ(ox[got - 1], 200);
    // Four points, knots 0 0 0 1 2 2 2: the clamped basis in closed form.
    double x4[] = {0, 100, 200, 300}, y4[] = {0, 200, -100, 50};
    got = curve_bspline(4, 10, x4, y4, ox, oy);
    ASSERT_GE(got, 32);
    // Each knot interval is walked from its own start in steps of 2 / 33.
    std::vector<double> us;
    // One interval holds 16.5 steps, and the bound stops a step short of its end, so k = 0 to 15
    // are taken: 16 values per interval, 32 in all. The bound falls at 15.5 steps, so accumulated
    // rounding cannot change the count.
    for (double start : {0.0, 1.0})
        for (double u = start; u <= start + 1 - 2.0 / 33; u += 2.0 / 33) us.push_back(u);
    // The extra one is the last control point, appended after the walk: 32 + 1 = 33.
    ASSERT_EQ(got, static_cast<int>(us.size()) + 1);
    for (int k = 0; k + 1 < got; ++k) {
        double u = us[k], w[4];
        if (u < 1) {
            // The four weights add up to 1 in both branches. At the knot u = 1 they are 0, 0.5,
            // 0.5, 0 from either side, which puts the curve at (150, 50), midway between the
            // second and third points.
            w[0] = (1 - u) * (1 - u);
            w[1] = 2 * u - 1.5 * u * u;
            w[2] = 0.5 * u * u;
            w[3] = 0;
        } else {
            // The second interval mirrors the first: with 1 - v in place of u, the weights come
            // back in reverse order.
            double v = u - 1;
            w[0] = 0;
            w[1] = 0.5 * (1 - v) * (1 - v);
            w[2] = 2 * (1 - v) - 1.5 * (1 - v) * (1 - v);
            w[3] = v * v;
        }
        double ex = 0, ey = 0;
        for (int i = 0; i < 4; ++i) {
            ex += w[i] * x4[i];
            ey += w[i] * y4[i];
        }
        EXPECT_NEAR(ox[k], ex, 1e-6) << k;
        EXPECT_NEAR(oy[k], ey, 1e-6) << k;
    }
}

TEST_F(CurveGen, BsplinePassesThroughARepeatedPoint) {
    double x[] = {0, 100, 100, 200}, y[] = {0, 100, 100, 0};
    double ox[40], oy[40];
    int got = curve_bspline(4, 10, x, y, ox, oy);
    // Guards the index got - 2 used below.
    ASSERT_GT(got, 2);
    // 34 is n + 10 (n - 1) for n = 4, the most points the walk may deliver here.
    ASSERT_LE(got, 34);
    // The collapsed knot ends the walk at the repeated point, then the last point follows.
    EXPECT_NEAR(ox[got - 2], 100, 1);
    // The tolerance is a whole unit because the last step of the walk need not land exactly on the
    // knot.
    EXPECT_NEAR(oy[got - 2], 100, 1);
    EXPECT_EQ(ox[got - 1], 200);
}

TEST_F(CurveGen, EllipseConstructions) {
    double ox[5], oy[5];
    // Five vertices are quarter turns counter-clockwise from the end of the first axis, with the
    // fifth closing the outline.
    ASSERT_EQ(ellipse_vertices(5, 0, 0, 100, 0, 0, 50, ox, oy, 1), 0);
    double want[5][2] = {{100, 0}, {0, 50}, {-100, 0}, {0, -50}, {100, 0}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(ox[k], want[k][0], 1e-9);
        EXPECT_NEAR(oy[k], want[k][1], 1e-9);
    }
    // Every construction against x^2/A^2 + y^2/b^2 = 1 in the ellipse's own frame.
    struct Case {
        // Three input points, the construction kind, then the expected centre, half axes and
        // direction in degrees. In the 45 degree case the half axes are hypot(3000, 3000) =
        // 4242.64 and 3000 / sqrt(2) = 2121.3, expected here as the whole numbers 4243 and 2121.
        int32_t x1, y1, x2, y2, x3, y3;
        int16_t kind;
        double cx, cy, big, small, angle;
    } cases[] = {
        {1000, 2000, 1000, 5000, 0, 2000, 1, 1000, 2000, 3000, 1000, 90},
        {-400, 0, 400, 0, 0, 300, 2, 0, 0, 400, 300, 0},
        {0, 0, 3000, 3000, 0, 3000, 1, 0, 0, 4243, 2121, 45},
        // Foci (-300, 0), (300, 0), point (0, 400): A = 500, b = 400.
        {-300, 0, 300, 0, 0, 400, 3, 0, 0, 500, 400, 0},
    };
    for (const Case& c : cases) {
        double x[65], y[65];
        ASSERT_EQ(ellipse_vertices(65, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, x, y, c.kind), 0);
        EXPECT_EQ(x[64], x[0]);
        for (int k = 0; k < 65; ++k) {
            double dx = x[k] - c.cx, dy = y[k] - c.cy;
            double ca = std::cos(c.angle * kDegToRad), sa = std::sin(c.angle * kDegToRad);
            // Turning the offset back by the axis angle gives coordinates along and across the
            // first axis. For angle 90 the offset (0, 3000) becomes u = 3000, v = 0.
            double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            EXPECT_NEAR(u * u / (c.big * c.big) + v * v / (c.small * c.small), 1.0, 1e-9)
                << c.kind << " " << k;
        }
    }
    // The first two points coincide, which leaves the first axis without length or direction.
    EXPECT_EQ(ellipse_vertices(5, 7, 7, 7, 7, 0, 50, ox, oy, 1), kGeoFail);
}

TEST_F(CurveGen, PolygonSquareByCentreAndVertex) {
    int32_t x[5], y[5];
    ASSERT_EQ(polygon_vertices(0, 0, 100, 0, 4, 0, x, y), 0);
    int32_t want[5][2] = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}, {100, 0}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(x[k], want[k][0]);
        EXPECT_EQ(y[k], want[k][1]);
    }
}

TEST_F(CurveGen, PolygonEveryConstructionIsRegular) {
    for (int16_t kind = 0; kind <= 3; ++kind) {
        for (int32_t n = 3; n <= 12; ++n) {
            // Room for twelve vertices and the repeated first one.
            int32_t x[13], y[13];
            ASSERT_EQ(polygon_vertices(1000, 500, 11000, 3500, n, kind, x, y), 0) << kind << n;
            EXPECT_EQ(x[n], x[0]);
            EXPECT_EQ(y[n], y[0]);
            // The centre is recovered as the mean of the n distinct vertices, leaving out the
            // closing one, so the same test serves constructions that place the centre
            // differently.
            double cx = 0, cy = 0;
            for (int i = 0; i < n; ++i) {
                cx += x[i];
                cy += y[i];
            }
            cx /= n;
            cy /= n;
            double r0 = std::hypot(x[0] - cx, y[0] - cy);
            double side = std::hypot(x[1] - x[0], y[1] - y[0]);
            // A polygon collapsed to a point would pass the equal-length checks below, so a real
            // size is required first.
            EXPECT_GT(r0, 1000);
            for (int i = 0; i < n; ++i) {
                // Vertices are whole numbers, so radii and sides differ slightly; the allowance
                // grows with the number of sides.
                EXPECT_NEAR(std::hypot(x[i] - cx, y[i] - cy), r0, 2 + n) << kind << " " << n;
                EXPECT_NEAR(std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]), side, 2 + n);
            }
            if (kind == 0) {  // P1 is the centre and P2 the first vertex
                EXPECT_NEAR(cx, 1000, 2 + n);
                EXPECT_EQ(x[0], 11000);
            }
        }
    }
    int32_t x[4], y[4];
    EXPECT_EQ(polygon_vertices(0, 0, 100, 0, 2, 0, x, y), kGeoFail);
    EXPECT_EQ(polygon_vertices(0, 0, 0, 0, 3, 0, x, y), kGeoFail);
    ctx_set_world_limits(-150, -150, 150, 150);
    int32_t sx[5], sy[5];
    // Both given points lie inside the world of +-150, so the refusal comes from the computed
    // corners.
    EXPECT_EQ(polygon_vertices(0, 0, 100, 100, 4, 1, sx, sy), kGeoFail);  // corners leave
}

TEST_F(CurveGen, CircleThroughThreePoints) {
    // swapped tells whether A and B are expected to trade places so that the counter-clockwise arc
    // from A to B contains C. For A (100, 0), B (-100, 0) and C (0, -100) the arc from A runs over
    // the top and misses C, so they trade.
    struct Case {
        int32_t ax, ay, bx, by, cx, cy;
        int16_t result;
        int32_t ox, oy, r;
        bool swapped;
    } cases[] = {
        {100, 0, -100, 0, 0, 100, 0, 0, 0, 100, false},
        {100, 0, -100, 0, 0, -100, 0, 0, 0, 100, true},
        {0, 100, 0, -100, 100, 0, 0, 0, 0, 100, true},     // first bisector horizontal
        {100, 0, 0, 100, -100, 0, 0, 0, 0, 100, true},     // bisector of A C vertical
        {1300, 400, 500, 1200, 1100, 1200, 0, 800, 700, 583, false},
        {0, 0, 100, 0, 50, 0, kGeoFail, 0, 0, 0, false},    // one horizontal line
        {0, 0, 0, 100, 0, 50, kGeoFail, 0, 0, 0, false},    // one vertical line
        {0, 0, 100, 100, 50, 50, kGeoFail, 0, 0, 0, false}, // one sloped line
        {0, 0, 0, 0, 50, 50, kGeoFail, 0, 0, 0, false},     // repeated point
    };
    for (const Case& c : cases) {
        // A and B are passed by pointer and may be exchanged, so each case works on copies and the
        // table keeps the original order for the comparison.
        int32_t ax = c.ax, ay = c.ay, bx = c.bx, by = c.by, ox = -1, oy = -1, r = -1;
        ASSERT_EQ(circle_through_points(&ax, &ay, &bx, &by, c.cx, c.cy, &ox, &oy, &r), c.result)
            << c.ax << "," << c.ay << " " << c.cx << "," << c.cy;
        if (c.result != 0) continue;
        EXPECT_EQ(ox, c.ox);
        EXPECT_EQ(oy, c.oy);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(ax, c.swapped ? c.bx : c.ax);
        EXPECT_EQ(bx, c.swapped ? c.ax : c.bx);
        // The arc from A counter-clockwise to B passes C.
        double a = seg_angle_deg(ox, oy, ax, ay);
        // Adding 360 before fmod brings a negative difference into 0 to 360: from A at 180 degrees
        // to B at 0 gives -180 + 360 = 180.
        double to_b = std::fmod(seg_angle_deg(ox, oy, bx, by) - a + 360, 360);
        double to_c = std::fmod(seg_angle_deg(ox, oy, c.cx, c.cy) - a + 360, 360);
        EXPECT_LT(to_c, to_b);
    }
    ctx_set_world_limits(-5000, -5000, 5000, 5000);
    int32_t ax = 0, ay = 0, bx = 1000, by = 1, ox, oy, r;  // nearly straight: centre far away
    // The middle point is 1 off a chord of 2000, so the radius is about 1000^2 / 2 = 500000 and
    // the centre lies near (1000, -500000), far outside the limits just set.
    EXPECT_EQ(circle_through_points(&ax, &ay, &bx, &by, 2000, 0, &ox, &oy, &r), kGeoFail);
}
