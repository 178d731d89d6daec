/*
 * Checks trigonometry in degrees, where special angles and arguments have to give exact results
 * instead of nearly exact ones. The forward functions first bring the angle into one turn, and the
 * inverse ones snap arguments close to a special value. Signed results from atan2_deg are
 * contrasted with seg_angle_deg, which reports a full turn from 0 up to 360. The functions hold no
 * state the tests need to prepare.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geo2d.h"

TEST(DegreeTrig, QuadrantAnglesAreExactAtEveryWholeTurn) {
    // Every multiple of 90 from -720 to 720 gives exact values, whatever the turn.
    for (int a = -720; a <= 720; a += 90) {
        // The remainder keeps the sign of a, so 360 is added and the remainder taken again: -90
        // gives 270 and thus quadrant 3.
        int q = ((a % 360) + 360) % 360 / 90;
        const double s[4] = {0, 1, 0, -1};
        const double c[4] = {1, 0, -1, 0};
        EXPECT_EQ(sin_deg(a), s[q]) << a;
        EXPECT_EQ(cos_deg(a), c[q]) << a;
    }
    for (int a = -720; a <= 720; a += 45) {
        int r = ((a % 360) + 360) % 360;
        if (r == 90 || r == 270) continue;  // not special: the library tangent
        const double t = (r == 0 || r == 180) ? 0 : (r == 45 || r == 225) ? 1 : -1;
        EXPECT_EQ(tan_deg(a), t) << a;
    }
    // The tangent of 90 degrees is only huge, not infinite, because pi / 2 has no exact double.
    EXPECT_GT(std::fabs(tan_deg(90)), 1e15);
    // Other angles follow the library functions of the normalised angle.
    EXPECT_DOUBLE_EQ(sin_deg(30), std::sin(30 * kDegToRad));
    // -300 is brought to 60 before the library call.
    EXPECT_DOUBLE_EQ(cos_deg(-300), std::cos(60 * kDegToRad));
    // A tiny negative angle normalises to 0, not to a full turn.
    EXPECT_EQ(sin_deg(-1e-20), 0.0);
}

TEST(DegreeTrig, InverseFunctionsHaveTheirSpecialValues) {
    struct Case {
        double (*fn)(double);
        double arg, expected;
    } cases[] = {
        {acos_deg, 0.0, 90.0},         {acos_deg, 0.99999995, 0.0},
        {acos_deg, 1.5, 0.0},          {acos_deg, -0.99999995, 180.0},
        {asin_deg, 1.0, 90.0},         {asin_deg, -1.0, -90.0},
        {asin_deg, 0.0, 0.0},          {atan_slope_deg, 0.0, 0.0},
        {atan_slope_deg, 1.0, 45.0},   {atan_slope_deg, -1.0, -45.0},
        {atan_slope_deg, 1e38, 90.0},  {atan_slope_deg, -1e39, -90.0},
    };
    // 1.5 is outside the domain of acos and would give NaN in the library; here it counts as 1 and
    // yields 0. Values within about 5e-8 of +-1 snap to it too.
    for (const Case& c : cases) EXPECT_EQ(c.fn(c.arg), c.expected) << c.arg;
    EXPECT_NEAR(acos_deg(0.5), 60.0, 1e-12);
    EXPECT_NEAR(atan_slope_deg(std::sqrt(3.0)), 60.0, 1e-12);
}

TEST(DegreeTrig, Atan2CoversTheAxesAndTheHalfPlanes) {
    struct Case {
        double y, x, expected;
    } cases[] = {
        {0, 0, 0}, {1e-8, -1e-8, 0}, {5, 1e-8, 90}, {-5, 0, -90}, {0, -1, 180}, {1, -1, 135},
        {-1, -1, -135},
    };
    for (const Case& c : cases) {
        // The tolerance is tight enough to show snapping: for (5, 1e-8) the true angle is about
        // 1e-7 degrees short of 90, yet 90 is required.
        EXPECT_NEAR(atan2_deg(c.y, c.x), c.expected, 1e-12) << c.y << "," << c.x;
    }
}

TEST(DegreeTrig, SegmentAnglesLieInAFullTurn) {
    struct Case {
        int32_t x1, y1, x2, y2;
        double expected;
    } cases[] = {
        {0, 0, 5, 0, 0},     {0, 0, 0, 5, 90},     {0, 0, -5, 0, 180},  {0, 0, 0, -5, 270},
        {7, 7, 7, 7, 0},     {0, 0, 5, 5, 45},     {0, 0, -5, 5, 135},  {0, 0, -5, -5, 225},
        {0, 0, 5, -5, 315},  {-2000000000, 0, 2000000000, 4000, 5.729577951308232e-05},
    };
    for (const Case& c : cases) {
        // The last case has a difference of 4e9 in x, too wide for 32 bits: 4000 / 4e9 = 1e-6
        // radians, or 5.73e-5 degrees. Two equal points give 0.
        EXPECT_NEAR(seg_angle_deg(c.x1, c.y1, c.x2, c.y2), c.expected, 1e-12)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}
