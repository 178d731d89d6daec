/*
 * Pins down the plane geometry helpers: rounding, distance, midpoint, boxes, convex polygons,
 * point transforms and lines in slope form. Results are mostly compared exactly, because the way a
 * half is rounded, a border is counted or a large value is held is the behaviour under test.
 * Transform and line functions return 0 or kGeoFail and deliver through pointers, so variables are
 * preset to recognisable values to show that a refusal leaves them alone. The tests that depend on
 * the world limits use the WorldTest fixture; the others are free of shared state.
 */
#include <gtest/gtest.h>

#include <climits>

#include "geometry/geo2d.h"
#include "world.h"

TEST(GeoRound, HalvesGoAwayFromZeroAndHugeValuesSaturate) {
    struct Case {
        double v;
        int32_t expected;
    } cases[] = {
        {2.5, 3},   {-2.5, -3},  {0.0, 0},         {0.5, 1},          {-0.5, -1},
        {2.4999, 2}, {-2.4999, -2}, {1e20, INT32_MAX}, {-1e20, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(geo_round(c.v), c.expected) << c.v;
    // The real version adds the half with the sign of the value but does not cut off the fraction.
    // Zero is handled with the negative values, hence -0.5, which would still truncate to 0.
    EXPECT_EQ(geo_round_real(2.25), 2.75);
    EXPECT_EQ(geo_round_real(-2.25), -2.75);
    EXPECT_EQ(geo_round_real(0.0), -0.5);
}

TEST(GeoDistance, SharedAxesAreExactAndWideValuesDoNotOverflow) {
    EXPECT_EQ(geo_distance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(geo_distance(2, 9, 2, -7), 16.0);
    // The difference is 4e9, beyond 32 bits, so the subtraction has to be done in a wider type.
    EXPECT_EQ(geo_distance(-2000000000, 5, 2000000000, 5), 4e9);
    int32_t d = 0;
    geo_distance_int(0, 0, 1, 1, &d);
    EXPECT_EQ(d, 1);
    geo_distance_int(0, 0, 2, 3, &d);  // 3.606
    EXPECT_EQ(d, 4);
    geo_distance_int(-1000000000, -1000000000, 1000000000, 1000000000, &d);
    EXPECT_EQ(d, INT32_MAX);  // 2.83e9 does not fit: saturated, never wrapped
    // The last argument is the limit and the test is strict: the distance is 5, which is below 6
    // but not below 5.
    EXPECT_EQ(points_closer_than(0, 0, 3, 4, 6), 1);
    EXPECT_EQ(points_closer_than(0, 0, 3, 4, 5), 0);
}

TEST(GeoMidpoint, TruncatesTowardZeroWithoutOverflow) {
    int32_t x, y;
    // The halves are -1.5 and 1.5; cutting toward zero gives -1 and 1, where a shift or floor
    // would give -2 for the first.
    geo_midpoint(-3, 3, 0, 0, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 1);
    // The sums reach 4e9 and -4000000001, past 32 bits. Half of the second is -2000000000.5, cut
    // to -2000000000.
    geo_midpoint(2000000000, -2000000000, 2000000000, -2000000001, &x, &y);
    EXPECT_EQ(x, 2000000000);
    EXPECT_EQ(y, -2000000000);
}

TEST(GeoBoxes, BordersCountAndCornersMayComeInAnyOrder) {
    int32_t x1 = 10, y1 = 20, x2 = 0, y2 = 5;
    geo_box_normalize(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(x2, 10);
    EXPECT_EQ(y2, 20);
    struct Case {
        int32_t px, py;
        int16_t expected;
    } cases[] = {{5, 10, 1}, {10, 20, 1}, {0, 5, 1}, {11, 10, 0}, {5, 4, 0}};
    for (const Case& c : cases) {
        // The box is passed with its larger corner first here and in sorted order to the second
        // function; both must agree, since only the first accepts corners in any order.
        EXPECT_EQ(geo_point_in_box(c.px, c.py, 10, 20, 0, 5), c.expected) << c.px << "," << c.py;
        EXPECT_EQ(geo_point_in_ordered_box(c.px, c.py, 0, 5, 10, 20), c.expected);
    }
    EXPECT_EQ(geo_boxes_overlap(0, 0, 10, 10, 10, 10, 20, 20), 1);  // touching corners
    // The boxes are one unit apart in x, 10 against 11, so they share no border.
    EXPECT_EQ(geo_boxes_overlap(0, 0, 10, 10, 11, 0, 20, 10), 0);
    // One box lies wholly inside the other, so no borders cross; overlap has to be decided by
    // ranges, not by edge crossings.
    EXPECT_EQ(geo_boxes_overlap(0, 0, 10, 10, 2, 2, 3, 3), 1);
}

TEST(GeoConvexPoly, SameSideOfEveryEdgeEvenWithWideCoordinates) {
    const int32_t square[] = {0, 0, 10, 0, 10, 10, 0, 10};
    EXPECT_EQ(geo_point_in_convex_poly(5, 5, square, 4), 1);
    EXPECT_EQ(geo_point_in_convex_poly(5, 0, square, 4), 1);  // on an edge: not positive
    EXPECT_EQ(geo_point_in_convex_poly(15, 5, square, 4), 0);
    // A vertex count of zero gives "outside"; a loop that merely looks for a contradicting edge
    // would otherwise accept any point.
    EXPECT_EQ(geo_point_in_convex_poly(5, 5, square, 0), 0);
    // Products of differences of 4e9 need more than 64 bits.
    const int32_t wide[] = {-2000000000, -2000000000, 2000000000, -2000000000,
                            2000000000,  2000000000,  -2000000000, 2000000000};
    // For the last edge the product is about 4e9 * 4e9 = 1.6e19, above the 64-bit signed maximum
    // of about 9.2e18. An overflow would flip the sign and put this point outside.
    EXPECT_EQ(geo_point_in_convex_poly(1999999999, 0, wide, 4), 1);
    EXPECT_EQ(geo_point_in_convex_poly(-2000000000, 0, wide, 4), 1);
}

class GeoTransform : public WorldTest {};

TEST_F(GeoTransform, RotationAndScalingRoundAndStayInTheWorld) {
    int32_t x = 10, y = 0;
    // Four quarter turns about an off-origin centre must come back exactly, so no rounding may
    // build up although each result is stored as whole numbers.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(geo_rotate_point(&x, &y, 3, -4, 90), 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(geo_rotate_point(&x, &y, 0, 0, 90), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    x = 10, y = 0;
    ASSERT_EQ(geo_rotate_point(&x, &y, 0, 0, 60), 0);  // (5, 8.66)
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 9);

    x = 900000000, y = 0;
    // The turn would take x to -1900000000, below the world limit of -1000000000. The point is
    // changed in place, so the next two checks confirm that it kept its old value.
    EXPECT_EQ(geo_rotate_point(&x, &y, -500000000, 0, 180), kGeoFail);
    EXPECT_EQ(x, 900000000);
    EXPECT_EQ(y, 0);

    x = 3, y = -3;
    // 1.5 and -1.5 round away from zero to 2 and -2.
    ASSERT_EQ(geo_scale_point(&x, &y, 0.5, 0.5), 0);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, -2);
    x = 600000000, y = 1;
    EXPECT_EQ(geo_scale_point(&x, &y, 2.0, 1.0), kGeoFail);
    EXPECT_EQ(x, 600000000);
    EXPECT_EQ(geo_point_in_world(1000000000, -1000000000), 0);
    // The limits themselves belong to the world; one unit further is outside. Note the convention:
    // 0 means inside, not false.
    EXPECT_EQ(geo_point_in_world(1000000000, -1000000001), kGeoFail);
}

class GeoLines : public WorldTest {};

TEST_F(GeoLines, SlopeFormAndPointsOnIt) {
    double m = 7, b = 7;
    ASSERT_EQ(geo_line_slope(0, 0, 10, 5, &m, &b), 0);
    EXPECT_EQ(m, 0.5);
    EXPECT_EQ(b, 0.0);
    // A vertical line has no slope, so the slope form cannot express it. Functions that return m
    // and b refuse such a result.
    EXPECT_EQ(geo_line_slope(3, 0, 3, 5, &m, &b), kGeoFail);

    int32_t y = 0, x = 0;
    ASSERT_EQ(geo_line_y_at_x(0.5, 0.25, 3, &y), 0);  // 1.75
    EXPECT_EQ(y, 2);
    // 1e6 * 2000 = 2e9 lies outside the world and is refused rather than saturated.
    EXPECT_EQ(geo_line_y_at_x(1e6, 0, 2000, &y), kGeoFail);
    ASSERT_EQ(geo_line_x_at_y(2.0, 1.0, 6, &x), 0);  // 2.5
    EXPECT_EQ(x, 3);
    // A horizontal line gives no single x: refused, not "x = 0".
    x = 77;
    EXPECT_EQ(geo_line_x_at_y(0.0, 5.0, 5, &x), kGeoFail);
    EXPECT_EQ(x, 77);

    // y = x and y = 10 - x meet where 2x = 10.
    ASSERT_EQ(geo_intersect_slope_lines(1, 0, -1, 10, &x, &y), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(geo_intersect_slope_lines(2, 0, 2, 1, &x, &y), kGeoFail);
}

TEST_F(GeoLines, PerpendicularsAndParallels) {
    struct Foot {
        int32_t x1, y1, x2, y2, px, py, fx, fy;
    } feet[] = {
        {0, 0, 10, 10, 0, 10, 5, 5},   // through the slope form
        {0, 4, 10, 4, 7, 9, 7, 4},     // horizontal
        {-3, 0, -3, 10, 7, 9, -3, 9},  // vertical
    };
    for (const Foot& f : feet) {
        int32_t x = 0, y = 0;
        // On axis-parallel lines the foot takes one coordinate from the line and the other from
        // the point: for the line y = 4 and the point (7, 9) it is (7, 4).
        ASSERT_EQ(geo_perpendicular_foot(f.x1, f.y1, f.x2, f.y2, f.px, f.py, &x, &y), 0);
        EXPECT_EQ(x, f.fx);
        EXPECT_EQ(y, f.fy);
    }
    double m, b;
    ASSERT_EQ(geo_parallel_line(0, 0, 10, 10, 0, 5, &m, &b), 0);
    EXPECT_EQ(m, 1.0);
    EXPECT_EQ(b, 5.0);
    EXPECT_EQ(geo_parallel_line(1, 0, 1, 10, 0, 5, &m, &b), kGeoFail);
    // The slope 1 turns into -1, and passing through (2, 0) fixes b = 0 + 2.
    ASSERT_EQ(geo_perpendicular_line(0, 0, 10, 10, 2, 0, &m, &b), 0);
    EXPECT_EQ(m, -1.0);
    EXPECT_EQ(b, 2.0);
    // The perpendicular of a vertical line is horizontal and so has a slope form, y = 6. The
    // reverse case below is vertical and has none.
    ASSERT_EQ(geo_perpendicular_line(1, 0, 1, 10, 2, 6, &m, &b), 0);  // of a vertical
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(b, 6.0);
    EXPECT_EQ(geo_perpendicular_line(0, 1, 10, 1, 2, 6, &m, &b), kGeoFail);
}

TEST_F(GeoLines, IntersectionsOfTwoLines) {
    // within tells whether the meeting point lies on both segments; the lines themselves are
    // endless. The segments (0,0)-(1,1) and (10,0)-(9,1) stop early, yet their lines meet at (5,
    // 5), so the result is 0 with within 0.
    struct Case {
        int32_t a[4], b[4];
        int16_t result;
        int32_t x, y;
        int16_t within;
    } cases[] = {
        {{0, 5, 10, 5}, {3, -10, 3, 10}, 0, 3, 5, 1},      // horizontal meets vertical
        {{3, -10, 3, 10}, {0, 5, 10, 5}, 0, 3, 5, 1},      // and the other way round
        {{0, 0, 10, 10}, {0, 10, 10, 0}, 0, 5, 5, 1},
        {{0, 0, 1, 1}, {10, 0, 9, 1}, 0, 5, 5, 0},         // beyond both segments
        {{0, 0, 10, 5}, {0, 1, 10, 6}, kGeoFail, 0, 0, 0}, // parallel
        {{1, 0, 1, 9}, {4, 0, 4, 9}, kGeoFail, 0, 0, 0},   // both vertical
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        // -1 is neither of the two values the function reports, so a write on failure would show.
        int16_t within = -1;
        ASSERT_EQ(geo_intersect_lines(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2],
                                      c.b[3], &x, &y, &within),
                  c.result);
        if (c.result != 0) {
            EXPECT_EQ(within, -1);  // outputs untouched on failure
            continue;
        }
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(within, c.within);
    }
}
