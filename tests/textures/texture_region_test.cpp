// Boundary tests of the texture region over small outlines: crossings, points and boxes
// inside, and segments, circles and arcs cut at the boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "textures/texture_region.h"

namespace {

region_lineset outline(std::vector<KRO_DD_POINT> pts) {
    std::vector<int16_t> pens(pts.size(), 2);
    pens[0] = 1;
    return region_lineset_from(pts, pens);
}

// A square 0..100 with a circular hole of radius 20 at (50, 50).
region square_with_hole(bool indexed) {
    region r;
    r.linesets.push_back(outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
    r.circles.push_back(region_circle_make(50, 50, 20));
    if (indexed) region_index(&r);
    return r;
}

// A diamond with vertices (50, 0), (100, 50), (50, 100), (0, 50).
region diamond() {
    region r;
    r.linesets.push_back(outline({{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}}));
    return r;
}

TEST(TextureRegion, CrossingsFollowTheLowerEndRule) {
    struct Case {
        const char* what;
        region r;
        int32_t y;
        std::vector<int32_t> xs;
    } cases[] = {
        {"a row through the square", square_with_hole(false), 10, {0, 100}},
        {"a row through the hole", square_with_hole(false), 50, {0, 30, 70, 100}},
        {"the same, indexed", square_with_hole(true), 50, {0, 30, 70, 100}},
        {"a row tangent to the hole adds nothing", square_with_hole(false), 70, {0, 100}},
        {"the bottom edge: verticals from their lower ends", square_with_hole(false), 0, {0, 100}},
        {"the top edge: nothing", square_with_hole(false), 100, {}},
        {"a turning vertex counts twice", diamond(), 0, {50, 50}},
        {"the top vertex counts none", diamond(), 100, {}},
        {"pass-through vertices count once each", diamond(), 50, {0, 100}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> xs;
        ASSERT_EQ(region_crossings(c.r, c.y, &xs), 0) << c.what;
        EXPECT_EQ(xs, c.xs) << c.what;
    }
}

TEST(TextureRegion, ArcCrossingsOnlyWithinItsSweep) {
    region r;
    // The upper half of a circle of radius 10 at the origin.
    r.circles.push_back(region_arc_make(0, 0, 10, 10, 0, -10, 0));
    std::vector<int32_t> xs;
    ASSERT_EQ(region_crossings(r, 5, &xs), 0);
    EXPECT_EQ(xs, (std::vector<int32_t>{-9, 9}));
    ASSERT_EQ(region_crossings(r, -5, &xs), 0);
    EXPECT_TRUE(xs.empty());
}

TEST(TextureRegion, PointsInside) {
    const region r = square_with_hole(false);
    struct Case {
        const char* what;
        int32_t x, y;
        int inside;
    } cases[] = {
        {"in the square", 10, 10, 1},       {"in the hole", 50, 50, 0},         {"outside", 150, 50, 0},
        {"on the left edge", 0, 10, 1},     {"on the hole's edge", 30, 50, 1},  {"on a lower vertex", 0, 0, 1},
        {"left of everything", -5, 50, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(region_point_inside(r, c.x, c.y), c.inside) << c.what;
    // A boundary that touches itself: two squares sharing the corner (50, 50).
    region touch;
    touch.linesets.push_back(outline({{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}, {50, 100}, {50, 50}, {0, 50}, {0, 0}}));
    EXPECT_EQ(region_point_inside(touch, 25, 25), 1);
    EXPECT_EQ(region_point_inside(touch, 75, 75), 1);
    EXPECT_EQ(region_point_inside(touch, 75, 25), 0);
    EXPECT_EQ(region_point_inside(touch, 25, 75), 0);
}

TEST(TextureRegion, BoxClasses) {
    const region r = square_with_hole(false);
    struct Case {
        const char* what;
        int32_t l, b, rt, t;
        int code;
    } cases[] = {
        {"inside", 5, 5, 15, 15, kRegionInside},
        {"outside", 110, 10, 120, 20, kRegionOutside},
        {"straddling the edge", 90, 10, 110, 20, kRegionCrossing},
        {"an edge lying on the box's side", 0, 10, 10, 20, kRegionInside},
        {"an edge on the box's bottom", 10, 0, 20, 10, kRegionInside},
        {"over the hole's rim", 25, 45, 35, 55, kRegionCrossing},
        {"inside the hole", 45, 45, 55, 55, kRegionOutside},
    };
    for (const Case& c : cases) EXPECT_EQ(region_box_class(r, c.l, c.b, c.rt, c.t), c.code) << c.what;
}

TEST(TextureRegion, SegmentsAreCutAtTheBoundary) {
    const region r = square_with_hole(false);
    std::vector<region_segment> kept;
    ASSERT_EQ(region_clip_segment(r, {-10, 50}, {110, 50}, &kept), 0);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].x1, 0);
    EXPECT_EQ(kept[0].x2, 30);
    EXPECT_EQ(kept[1].x1, 70);
    EXPECT_EQ(kept[1].x2, 100);
    // A diagonal from inside to outside ends on the edge.
    ASSERT_EQ(region_clip_segment(r, {90, 10}, {110, 30}, &kept), 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].x2, 100);
    EXPECT_EQ(kept[0].y2, 20);
    // Wholly outside: nothing.
    ASSERT_EQ(region_clip_segment(r, {200, 0}, {300, 0}, &kept), 0);
    EXPECT_TRUE(kept.empty());
}

TEST(TextureRegion, CirclesAndArcsAreCutAtTheBoundary) {
    const region r = square_with_hole(false);
    bool whole = false;
    std::vector<region_arc_piece> kept;
    // A circle straddling the right edge keeps its left part as one arc.
    ASSERT_EQ(region_clip_circle(r, region_circle_make(100, 10, 5), &whole, &kept), 0);
    EXPECT_FALSE(whole);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].start.x, 100);
    EXPECT_EQ(kept[0].start.y, 15);
    EXPECT_EQ(kept[0].end.y, 5);
    // Met fewer than twice: kept or removed whole by its centre.
    ASSERT_EQ(region_clip_circle(r, region_circle_make(10, 10, 3), &whole, &kept), 0);
    EXPECT_TRUE(whole);
    ASSERT_EQ(region_clip_circle(r, region_circle_make(50, 50, 5), &whole, &kept), 0);
    EXPECT_FALSE(whole);
    EXPECT_TRUE(kept.empty());
    // An arc (upper half of a circle round (100, 50)) crossed once by the edge keeps
    // the part inside, from the top crossing round to its end.
    ASSERT_EQ(region_clip_circle(r, region_arc_make(100, 50, 10, 110, 50, 90, 50), &whole, &kept), 0);
    EXPECT_FALSE(whole);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].start.x, 100);
    EXPECT_EQ(kept[0].start.y, 60);
    EXPECT_EQ(kept[0].end.x, 90);
    EXPECT_EQ(kept[0].end.y, 50);
}

// More than 200 crossings of one row are refused rather than cut short.
TEST(TextureRegion, TooManyCrossings) {
    region r;
    for (int i = 0; i < 101; ++i) r.linesets.push_back(outline({{i * 10, 0}, {i * 10 + 5, 0}, {i * 10 + 5, 10}, {i * 10, 10}, {i * 10, 0}}));
    std::vector<int32_t> xs;
    EXPECT_EQ(region_crossings(r, 5, &xs), kRegionTooMany);
    EXPECT_EQ(region_point_inside(r, 2, 5), kRegionTooMany);
    r.linesets.pop_back();
    EXPECT_EQ(region_crossings(r, 5, &xs), 0);
    EXPECT_EQ(xs.size(), 200u);
}

// Coordinates and radii near the ends of 32 bits, as a drawing may hold them: sums and
// differences of two of them do not wrap round, so the answers are those of the same
// shapes anywhere else, and what leaves the world stops at its edge.
TEST(TextureRegion, OutlinesAtTheWorldsEdgesGiveTheirAnswers) {
    constexpr int32_t G = 2000000000;
    // A triangle over almost the whole world: its slanted sides span 4e9 rows.
    region triangle;
    triangle.linesets.push_back(outline({{-G, -G}, {G, -G}, {0, G}, {-G, -G}}));
    std::vector<int32_t> xs;
    ASSERT_EQ(region_crossings(triangle, G / 2, &xs), 0);
    EXPECT_EQ(xs, (std::vector<int32_t>{-G / 4, G / 4}));
    EXPECT_EQ(region_point_inside(triangle, 0, G / 2), 1);
    EXPECT_EQ(region_point_inside(triangle, G / 2, G / 2), 0);

    // A segment across the world is cut at the square's sides, its middle inside.
    region square;
    square.linesets.push_back(outline({{-G, -G}, {G, -G}, {G, G}, {-G, G}, {-G, -G}}));
    std::vector<region_segment> kept;
    ASSERT_EQ(region_clip_segment(square, {-2100000000, 7}, {2100000000, 7}, &kept), 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].x1, -G);
    EXPECT_EQ(kept[0].x2, G);
    EXPECT_EQ(kept[0].y1, 7);

    // Two circles of radius 2e9 whose centres lie 2e9 apart cut one another at 120 and
    // 240 degrees seen from the second.
    region big;
    big.circles.push_back(region_circle_make(0, 0, G));
    std::vector<double> angles;
    ASSERT_EQ(region_circle_angles(big, {G, 0}, G, &angles), 0);
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_NEAR(angles[0], 120.0, 1e-6);
    EXPECT_NEAR(angles[1], 240.0, 1e-6);
    // A circle whose box reaches past the world still meets a row through it.
    region edge;
    edge.circles.push_back(region_circle_make(G, 0, G));
    ASSERT_EQ(region_crossings(edge, 0, &xs), 0);
    EXPECT_EQ(xs, (std::vector<int32_t>{0, INT32_MAX}));
    EXPECT_EQ(region_box_class(edge, G - 10, -10, G + 10, 10), kRegionInside);
    // Its extents stop at the world's edge.
    int32_t x1, y1, x2, y2;
    region_extents(edge, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, INT32_MAX);
    EXPECT_EQ(y1, -G);
    EXPECT_EQ(y2, G);
}

TEST(TextureRegion, TurningKeepsTheShape) {
    region r = square_with_hole(false);
    ASSERT_TRUE(region_rotate(&r, 90));
    int32_t x1, y1, x2, y2;
    region_extents(r, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, -100);
    EXPECT_EQ(x2, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 100);
    EXPECT_EQ(region_point_inside(r, -50, 50), 0);
    EXPECT_EQ(region_point_inside(r, -10, 10), 1);
    region empty;
    region_extents(empty, &x1, &y1, &x2, &y2);
    EXPECT_GT(x1, x2);
}

}  // namespace
