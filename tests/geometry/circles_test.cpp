#include <gtest/gtest.h>

#include "geometry/geo2d.h"
#include "world.h"

class GeoCircles : public WorldTest {};

TEST_F(GeoCircles, LineAndCircle) {
    int32_t ax, ay, bx, by;
    ASSERT_EQ(geo_intersect_line_circle(-200, 50, 200, 50, 0, 0, 100, &ax, &ay, &bx, &by), 0);
    // Toward the line's first point first: (-86.6, 50) and (86.6, 50).
    EXPECT_EQ(ax, -87);
    EXPECT_EQ(ay, 50);
    EXPECT_EQ(bx, 87);
    EXPECT_EQ(by, 50);
    ASSERT_EQ(geo_intersect_line_circle(-10, 5, 10, 5, 0, 0, 5, &ax, &ay, &bx, &by), 0);
    EXPECT_EQ(ax, 0);  // a tangent gives the foot twice
    EXPECT_EQ(ay, 5);
    EXPECT_EQ(bx, 0);
    EXPECT_EQ(by, 5);
    EXPECT_EQ(geo_intersect_line_circle(-10, 6, 10, 6, 0, 0, 5, &ax, &ay, &bx, &by), kGeoFail);
}

TEST_F(GeoCircles, TwoCircles) {
    int32_t x[2] = {0, 0}, y[2] = {0, 0};
    ASSERT_EQ(geo_intersect_circles(0, 0, 5, 8, 0, 5, x, y), 1);
    EXPECT_EQ(x[0], 4);
    EXPECT_EQ(y[0], 3);
    EXPECT_EQ(x[1], 4);
    EXPECT_EQ(y[1], -3);
    struct Case {
        int32_t c1x, c1y, r1, c2x, c2y, r2;
    } none[] = {
        {0, 0, 4, 10, 0, 6},   // touching from outside
        {0, 0, 4, 20, 0, 6},   // apart
        {0, 0, 10, 4, 0, 6},   // inside, touching
        {0, 0, 10, 1, 0, 2},   // inside
        {5, 5, 3, 5, 5, 3},    // one circle twice
    };
    for (const Case& c : none) {
        EXPECT_EQ(geo_intersect_circles(c.c1x, c.c1y, c.r1, c.c2x, c.c2y, c.r2, x, y), 0);
    }
    // Radii whose sum passes 2^31 still compare right.
    ASSERT_EQ(geo_intersect_circles(0, 0, 2000000000, 0, 1000, 2000000000, x, y), 0);
}

TEST_F(GeoCircles, ARefusedTurnIsNoCrossing) {
    // The crossing (4, 3) lies outside this world: no success with an unturned point.
    ctx_set_world_limits(-10, -10, 10, 2);
    int32_t x[2] = {99, 99}, y[2] = {99, 99};
    EXPECT_EQ(geo_intersect_circles(0, 0, 5, 8, 0, 5, x, y), 0);
    EXPECT_EQ(x[0], 99);
    EXPECT_EQ(x[1], 99);
}

TEST(ArcSweep, EndsBelongToTheArcOnEitherSideOfZero) {
    struct Case {
        int32_t sx, sy, ex, ey, px, py;
        bool inside;
    } cases[] = {
        // 350 -> 10 degrees passes 0: its ends belong to it like any arc's.
        {985, -174, 985, 174, 100, 0, true},
        {985, -174, 985, 174, 985, -174, true},
        {985, -174, 985, 174, 985, 174, true},
        {985, -174, 985, 174, 0, 100, false},
        // 10 -> 350 degrees: inclusive ends.
        {985, 174, 985, -174, 985, 174, true},
        {985, 174, 985, -174, -100, 0, true},
        {985, 174, 985, -174, 100, 0, false},
        // start equal to end: nothing counts.
        {0, 100, 0, 100, -100, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geo::arc_sweep_contains(0, 0, c.sx, c.sy, c.ex, c.ey, c.px, c.py), c.inside)
            << c.sx << "," << c.sy << " " << c.ex << "," << c.ey << " " << c.px << "," << c.py;
    }
}

TEST_F(GeoCircles, ArcFiltersKeepPointsInTheirSweeps) {
    int32_t x[2] = {0, 0}, y[2] = {0, 0};
    int16_t count = -1;
    // Quarter arc from 90 to 180 degrees; the line y = 50 crosses it once.
    ASSERT_EQ(geo_intersect_line_arc(0, 0, 0, 100, -100, 0, 100, -200, 50, 200, 50, x, y, &count),
              0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(x[0], -87);
    EXPECT_EQ(y[0], 50);
    EXPECT_EQ(geo_intersect_line_arc(0, 0, 0, 100, -100, 0, 100, -200, 150, 200, 150, x, y, &count),
              kGeoFail);
    EXPECT_EQ(count, 0);

    // Circle (0,0) r5 crosses the circle (8,0) r5 at (4, 3) and (4, -3); the arc about
    // (8,0) from 90 to 180 degrees holds only the first.
    EXPECT_EQ(geo_intersect_circle_arc(0, 0, 5, 8, 0, 8, 5, 3, 0, 5, x, y, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x[0], 4);
    EXPECT_EQ(y[0], 3);
    // Arc about (0,0) from 270 to 360 holds (4, -3) only; with the arc above, nothing.
    EXPECT_EQ(geo_intersect_arcs(0, 0, 0, -5, 5, 0, 5, 8, 0, 8, 5, 3, 0, 5, x, y, &count), 0);
    EXPECT_EQ(count, 0);
    // Two half circles facing each other keep both crossings.
    EXPECT_EQ(geo_intersect_arcs(0, 0, 0, -5, 0, 5, 5, 8, 0, 8, 5, 8, -5, 5, x, y, &count), 2);
    EXPECT_EQ(x[0], 4);
    EXPECT_EQ(y[0], 3);
    EXPECT_EQ(y[1], -3);
}

TEST_F(GeoCircles, TangentsFromAPoint) {
    int32_t t1x, t1y, t2x, t2y;
    // r = 6, d = 10: tangent points (3.6, -4.8) and (3.6, 4.8).
    ASSERT_EQ(geo_circle_tangent_points(0, 0, 6, 10, 0, &t1x, &t1y, &t2x, &t2y), 0);
    EXPECT_EQ(t1x, 4);
    EXPECT_EQ(t1y, -5);
    EXPECT_EQ(t2x, 4);
    EXPECT_EQ(t2y, 5);
    // From the corner of the circle's box: one tangent is vertical, the other horizontal.
    ASSERT_EQ(geo_circle_tangent_points(0, 0, 10, 10, 10, &t1x, &t1y, &t2x, &t2y), 0);
    EXPECT_EQ(t1x, 10);
    EXPECT_EQ(t1y, 0);
    EXPECT_EQ(t2x, 0);
    EXPECT_EQ(t2y, 10);
    struct Case {
        int32_t px, py;
    } inside[] = {{5, 0}, {5, 3}, {0, 0}};  // on, truncated onto, and at the centre
    for (const Case& c : inside) {
        EXPECT_EQ(geo_circle_tangent_points(0, 0, 5, c.px, c.py, &t1x, &t1y, &t2x, &t2y), kGeoFail);
    }
}

TEST_F(GeoCircles, FilletArcBetweenTwoLines) {
    int32_t l1x = 0, l1y = 0, l2x = 0, l2y = 0;
    int32_t cx, cy, sx, sy, ex, ey;
    ASSERT_EQ(geo_fillet_arc(&l1x, &l1y, 100, 0, &l2x, &l2y, 0, 100, 0, 0, 10, &cx, &cy, &sx, &sy,
                             &ex, &ey),
              0);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 10);
    EXPECT_EQ(l1x, 10);  // the lines now start at the tangent points
    EXPECT_EQ(l1y, 0);
    EXPECT_EQ(l2x, 0);
    EXPECT_EQ(l2y, 10);
    // Counter-clockwise from start to end is the short quarter: (0,10) to (10,0).
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 10);
    EXPECT_EQ(ex, 10);
    EXPECT_EQ(ey, 0);

    l1x = 5, l1y = 5, l2x = 5, l2y = 5;
    ASSERT_EQ(geo_fillet_arc(&l1x, &l1y, 100, 5, &l2x, &l2y, 5, 100, 7, 8, 0, &cx, &cy, &sx, &sy,
                             &ex, &ey),
              0);
    for (int32_t v : {cx, sx, ex, l1x, l2x}) EXPECT_EQ(v, 7);
    for (int32_t v : {cy, sy, ey, l1y, l2y}) EXPECT_EQ(v, 8);

    ctx_set_world_limits(-5, -5, 5, 5);
    l1x = 0, l1y = 0, l2x = 0, l2y = 0;
    cx = 42;
    EXPECT_EQ(geo_fillet_arc(&l1x, &l1y, 100, 0, &l2x, &l2y, 0, 100, 0, 0, 10, &cx, &cy, &sx, &sy,
                             &ex, &ey),
              kGeoFail);
    EXPECT_EQ(cx, 42);
    EXPECT_EQ(l1x, 0);
}
