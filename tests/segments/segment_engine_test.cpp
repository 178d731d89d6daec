// The segment engine's pure parts against geometry computed here: intersections without
// division by a vanishing determinant, grouping and pairing, sides, clamping, segment
// and polyline offsets, chamfer points and chain links.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geo2d.h"
#include "edit/segment_select.h"
#include "geometry/segment_chain.h"
#include "geometry/segment_engine.h"
#include "geometry/segment_trim.h"

namespace {

using P = seg_point;

TEST(SegmentEngine, LineCrossingsTable) {
    struct row {
        P a1, a2, b1, b2;
        int16_t result;
        P at;
    };
    const row rows[] = {
        {{0, 0}, {100, 0}, {50, -50}, {50, 50}, 0, {50, 0}},                 // a plain cross
        {{0, 0}, {100, 0}, {0, 10}, {100, 10}, kGeoFail, {}},                 // parallel
        {{0, 0}, {100, 0}, {200, 0}, {300, 0}, kGeoFail, {}},                 // collinear
        {{0, 0}, {0, 0}, {0, 10}, {100, 10}, kGeoFail, {}},                   // a zero-length segment
        {{0, 0}, {1000000, 1}, {0, 1}, {1000000, 2}, kGeoFail, {}},           // parallel, long and thin
        {{0, 0}, {1000000, 1}, {0, 1}, {1000000, 3}, 0, {-1000000, -1}},      // nearly parallel, far crossing
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 0, {5, 5}},                     // diagonals
        {{0, 0}, {0, 100}, {-5, 33}, {5, 33}, 0, {0, 33}},                   // vertical against horizontal
        {{0, 0}, {3, 1}, {0, 1}, {3, 0}, 0, {2, 1}},                          // 1.5, 0.5 rounded half away from zero
    };
    for (const row& r : rows) {
        P at{-7, -7};
        EXPECT_EQ(seg_line_cross(r.a1, r.a2, r.b1, r.b2, &at), r.result)
            << r.a1.x << "," << r.a1.y << " " << r.b1.x << "," << r.b1.y;
        if (r.result == 0) {
            EXPECT_EQ(at.x, r.at.x);
            EXPECT_EQ(at.y, r.at.y);
        }
    }
}

TEST(SegmentEngine, SidesRangesAndClamping) {
    EXPECT_EQ(point_side_of_line({0, 0}, {10, 0}, {5, -3}), 1);   // the line lies above the point
    EXPECT_EQ(point_side_of_line({0, 0}, {10, 0}, {5, 3}), -1);
    EXPECT_EQ(point_side_of_line({10, 0}, {0, 0}, {5, 3}), -1);   // the same whichever way the line runs
    EXPECT_EQ(point_side_of_line({0, 0}, {0, 10}, {3, 5}), 1);
    EXPECT_EQ(point_side_of_line({0, 0}, {0, 10}, {0, 50}), 0);
    EXPECT_EQ(range_overlap(0, 10, 10, 20), 1);
    EXPECT_EQ(range_overlap(10, 0, 11, 20), 0);
    EXPECT_EQ(clamp_to_segment({5, 0}, {0, 0}, {10, 0}), (P{5, 0}));
    EXPECT_EQ(clamp_to_segment({-4, 0}, {0, 0}, {10, 0}), (P{0, 0}));
    EXPECT_EQ(clamp_to_segment({15, 0}, {0, 0}, {10, 0}), (P{10, 0}));
    EXPECT_EQ(clamp_to_segment({5, 7}, {0, 0}, {10, 0}), (P{10, 0}));  // a tie takes the second end
}

TEST(SegmentEngine, GroupingTolerances) {
    auto dir = [](double deg) {
        return seg_rec{0, 0, geo_round(1000 * cos_deg(deg)), geo_round(1000 * sin_deg(deg))};
    };
    struct row {
        double second_angle;
        int16_t mode;
        bool grouped;
    };
    const row rows[] = {{2.9, 6, true}, {3.1, 6, false}, {178.0, 6, true}, {178.0, 5, false}, {357.5, 6, true}};
    for (const row& r : rows) {
        seg_rec segs[SEG_MAX] = {dir(0), dir(r.second_angle)};
        seg_rec out1[SEG_MAX], out2[SEG_MAX];
        const int16_t got = seg_group_parallel(nullptr, segs, 2, 0, 0, out1, out2, r.mode);
        // Mode 6 with one group of two collinear-enough pieces pairs them or fails pairing;
        // without a group it reports too few.
        if (r.grouped)
            EXPECT_NE(seg_last_error, kSegErrTooFew) << r.second_angle;
        else
            EXPECT_EQ(got, kGeoFail) << r.second_angle;
    }
}

TEST(SegmentEngine, OpeningModesAndPairing) {
    seg_rec out1[SEG_MAX], out2[SEG_MAX];
    seg_rec one[SEG_MAX] = {{0, 0, 100, 0}};
    EXPECT_EQ(seg_group_parallel(nullptr, one, 1, 50, 5, out1, out2, 1), 1);
    EXPECT_EQ(out1[0].x2, 100);
    seg_rec two[SEG_MAX] = {{0, 0, 100, 0}, {0, 20, 100, 20}};
    EXPECT_EQ(seg_group_parallel(nullptr, two, 2, 50, 5, out1, out2, 1), 2);
    seg_rec four[SEG_MAX] = {{0, 0, 100, 0}, {0, 0, 0, 100}, {0, 0, 70, 70}, {0, 0, -70, 70}};
    EXPECT_EQ(seg_group_parallel(nullptr, four, 4, 0, 0, out1, out2, 1), kGeoFail);
    EXPECT_EQ(seg_last_error, kSegErrTooMany);
    // Two pieces of one line across a gap pair; sideways by far more than 2 degrees do not.
    seg_rec line[SEG_MAX] = {{0, 0, 100, 0}, {300, 0, 200, 0}};
    EXPECT_EQ(seg_group_parallel(nullptr, line, 2, 0, 0, out1, out2, 6), 2);
    seg_rec apart[SEG_MAX] = {{0, 0, 100, 0}, {200, 40, 300, 40}};
    EXPECT_EQ(seg_group_parallel(nullptr, apart, 2, 0, 0, out1, out2, 6), kGeoFail);
    EXPECT_EQ(seg_last_error, kSegErrPairing);
    // An opened double line with its two jambs.
    seg_rec wall[SEG_MAX] = {{0, 0, 100, 0},     {200, 0, 300, 0},   {0, 20, 100, 20},
                             {200, 20, 300, 20}, {100, 0, 100, 20}, {200, 0, 200, 20}};
    EXPECT_EQ(seg_group_parallel(nullptr, wall, 6, 0, 0, out1, out2, 6), 6);
    EXPECT_EQ(seg_is_jamb(100, 0, 100, 20, out2), 1);
    EXPECT_EQ(seg_is_jamb(100, 0, 200, 0, out2), 0);
    int16_t axis = 0;
    EXPECT_EQ(axis_distance(0, 0, 10, 3, &axis), 10);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(axis_distance(0, 0, 10, 30, &axis), 10);  // the axis stays once chosen
}

TEST(SegmentEngine, NearestSegmentFarAwayTakesTheFirst) {
    const seg_rec segs[2] = {{0, 0, 10, 0}, {0, 100, 10, 100}};
    seg_rec out{};
    EXPECT_EQ(seg_nearest_to_point(segs, 2, &out, 5, 90), 0);
    EXPECT_EQ(out.y1, 100);
    EXPECT_EQ(seg_nearest_to_point(segs, 2, &out, 5, 200000), 0);
    EXPECT_EQ(out.y1, 0);
}

TEST(SegmentEngine, PolylineOffsets) {
    // A counter-clockwise square offset by 1 to the left lies 1 inside and closes at the
    // corner made from its first and last offset segments.
    const std::vector<P> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const std::vector<P> inner = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}};
    EXPECT_EQ(offset_polyline(square, 1), inner);
    // Three collinear vertices keep the middle one, offset.
    EXPECT_EQ(offset_polyline({{0, 0}, {5, 0}, {10, 0}}, -2), (std::vector<P>{{0, -2}, {5, -2}, {10, -2}}));
    // One unit short of closing: open, starting and ending at its own ends' offsets.
    const std::vector<P> open = offset_polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, 1);
    EXPECT_EQ(open.front(), (P{0, 1}));
    EXPECT_EQ(open.back(), (P{1, 1}));
    // A zero-length segment offsets in place and joins without a crossing.
    const std::vector<P> zero = offset_polyline({{0, 0}, {10, 0}, {10, 0}, {20, 0}}, 3);
    EXPECT_EQ(zero.size(), 4u);
    for (const P& p : zero) EXPECT_EQ(p.y, 3);
    // A self-touching outline (a bow tie through its own middle) offsets segment by segment.
    const std::vector<P> bow = offset_polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 1);
    ASSERT_EQ(bow.size(), 5u);
    EXPECT_EQ(bow.front(), bow.back());
    EXPECT_TRUE(offset_polyline({{0, 0}}, 5).empty());
}

TEST(SegmentEngine, ChamferPoints) {
    P a, b;
    // Right angle, each line 200 from the corner, distances 100 and 50.
    ASSERT_EQ(chamfer_distance_points({0, 0}, {200, 0}, {0, 200}, 100, 50, &a, &b), 0);
    EXPECT_EQ(a, (P{100, 0}));
    EXPECT_EQ(b, (P{0, 50}));
    // Longer than the way to the kept end: refused.
    EXPECT_EQ(chamfer_distance_points({0, 0}, {200, 0}, {0, 200}, 201, 50, &a, &b), kGeoFail);
    // Angle 45 at a right angle: the quotient just below 100 truncates to 99.
    ASSERT_EQ(chamfer_angle_points({0, 0}, {200, 0}, {0, 200}, 100, 45.0, &a, &b), 0);
    EXPECT_EQ(b, (P{0, 99}));
    // The interior angle whichever way the second line turns.
    EXPECT_NEAR(angle_between({0, 0}, {100, 0}, {50, 87}), 60.0, 0.2);
    EXPECT_NEAR(angle_between({0, 0}, {100, 0}, {50, -87}), 60.0, 0.2);
}

TEST(SegmentEngine, ChainLinks) {
    struct row {
        P end;
        int16_t link;
    };
    const row rows[] = {{{2, 0}, 0}, {{1, 2}, 0}, {{2, 2}, kGeoFail}, {{3, 0}, kGeoFail}};
    for (const row& r : rows) {
        P free_end{0, 0};
        EXPECT_EQ(chain_link_check(r.end, {100, 100}, &free_end), r.link) << r.end.x << "," << r.end.y;
    }
    P free_end{100, 100};
    EXPECT_EQ(chain_link_check({0, 0}, {101, 101}, &free_end), 1);  // runs reversed
    EXPECT_EQ(free_end, (P{0, 0}));
}

TEST(SegmentEngine, ChainOffsetOfLinesAndAnArc) {
    // Bottom line, a half circle up at its right end, the top line back.
    std::vector<chain_member> chain(3);
    chain[0].verts = {{0, 0}, {200, 0}};
    chain[1].kind = 4;
    chain[1].centre = {200, 50};
    chain[1].radius = 50;
    chain[1].start = {200, 0};
    chain[1].end = {200, 100};
    chain[2].verts = {{200, 100}, {0, 100}};
    ASSERT_EQ(chain_link_members(chain), 0);
    chain_output out;
    // Side -1 is to the right of travel: outside the outline.
    chain_offset(chain, -1, 10, 1000000, [](P, P) { return true; }, &out);
    ASSERT_EQ(out.lines.size(), 2u);
    ASSERT_EQ(out.arcs.size(), 1u);
    EXPECT_EQ(out.lines[0], (std::vector<P>{{0, -10}, {200, -10}}));
    EXPECT_EQ(out.arcs[0].radius, 60);
    EXPECT_EQ(out.arcs[0].start, (P{200, -10}));
    EXPECT_EQ(out.arcs[0].end, (P{200, 110}));
    EXPECT_EQ(out.lines[1], (std::vector<P>{{200, 110}, {0, 110}}));
    // Two lines at a right angle meet at the offset corner.
    std::vector<chain_member> corner(2);
    corner[0].verts = {{0, 0}, {100, 0}};
    corner[1].verts = {{100, 0}, {100, 100}};
    ASSERT_EQ(chain_link_members(corner), 0);
    chain_output c;
    chain_offset(corner, 1, 10, 1000000, [](P, P) { return true; }, &c);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0].back(), (P{90, 10}));
    EXPECT_EQ(c.lines[1].front(), (P{90, 10}));
}

TEST(SegmentEngine, TrimPolylineRuns) {
    // A zig-zag crossed once by the fence segment, its unbounded line crossing again: cut
    // at both places; the removed side is above.
    const std::vector<trim_vertex> zig = {{{0, 0}, 2}, {{10, 20}, 2}, {{20, 0}, 2}, {{30, 20}, 2}, {{40, 0}, 2}};
    const trim_polyline_result r = trim_polyline(zig, {-5, 10}, {12, 10}, {0, 30}, 1);
    ASSERT_TRUE(r.touched);
    ASSERT_EQ(r.pieces.size(), 3u);
    EXPECT_EQ(r.pieces[0].back().p, (P{5, 10}));
    EXPECT_EQ(r.pieces[1].front().p, (P{15, 10}));
    // A line set the fence segment does not reach stays, though the fence line crosses it.
    EXPECT_FALSE(trim_polyline({{{100, 0}, 2}, {{100, 20}, 2}}, {0, 10}, {50, 10}, {0, 30}, 1).touched);
    // A vertex on the fence line belongs to the removed side.
    const trim_polyline_result on = trim_polyline({{{0, 0}, 2}, {{0, 10}, 2}, {{10, 10}, 2}}, {-5, 10}, {5, 10}, {0, 20}, 1);
    ASSERT_EQ(on.pieces.size(), 1u);
    EXPECT_EQ(on.pieces[0].size(), 2u);
    EXPECT_EQ(on.pieces[0].back().p, (P{0, 10}));
}

TEST(SegmentEngine, TrimCirclesAndArcs) {
    // A fence tangent to a circle removes it whole when the centre is on the removed side.
    const trim_curve_result gone = trim_circle_geometry({0, 0}, 10, {-20, 10}, {20, 10}, {0, -50});
    EXPECT_TRUE(gone.touched);
    EXPECT_TRUE(gone.arcs.empty());
    EXPECT_FALSE(trim_circle_geometry({0, 0}, 10, {-20, 10}, {20, 10}, {0, 50}).touched);
    // A point never trims a circle.
    EXPECT_FALSE(trim_circle_geometry({0, 0}, 10, {10, 0}, {10, 0}, {0, 50}).touched);
    // A circle cut through the middle keeps the half away from the side point.
    const trim_curve_result half = trim_circle_geometry({0, 0}, 10, {0, -20}, {0, 20}, {-50, 0});
    ASSERT_EQ(half.arcs.size(), 1u);
    EXPECT_EQ(half.arcs[0].start, (P{0, -10}));
    EXPECT_EQ(half.arcs[0].end, (P{0, 10}));
    // An arc across 0 degrees (from 300 to 60) cut once keeps one arc; cut twice with the
    // middle removed keeps two.
    const P s{50, -87}, e{50, 87};
    const trim_curve_result once = trim_arc_geometry({0, 0}, 100, s, e, {0, 0}, {200, 0}, {200, 50});
    ASSERT_EQ(once.arcs.size(), 1u);
    EXPECT_EQ(once.arcs[0].start, s);
    EXPECT_EQ(once.arcs[0].end, (P{100, 0}));
    const trim_curve_result twice = trim_arc_geometry({0, 0}, 100, s, e, {90, -200}, {90, 200}, {200, 0});
    EXPECT_EQ(twice.arcs.size(), 2u);
}

}  // namespace
