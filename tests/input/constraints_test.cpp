// Pick constraints: rounding to a step inside the limits, the grid lock, the orthogonal
// constraint and the angle snap.
#include <gtest/gtest.h>

#include <climits>

#include "../display/display_fixture.h"
#include "display/grid_draw.h"
#include "input/constraints.h"

namespace {

class ConstraintsTest : public DisplayTest {
protected:
    void limits(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y) {
        cur_krd->min_x = min_x;
        cur_krd->min_y = min_y;
        cur_krd->max_x = max_x;
        cur_krd->max_y = max_y;
    }
};

TEST_F(ConstraintsTest, RoundToStepGoesAwayFromZeroInsideTheLimits) {
    limits(-1000, -1000, 1000, 1000);
    struct Case {
        int32_t value, step, max_x, want;
    } cases[] = {{15, 10, 1000, 20}, {-15, 10, 1000, -20}, {14, 10, 1000, 10}, {96, 10, 99, 90},
                 {0, 10, 1000, 0},   {5, 0, 1000, 5},      {-994, 10, 1000, -990}};
    for (const Case& c : cases) {
        cur_krd->max_x = c.max_x;
        int32_t v = c.value;
        round_to_step(&v, c.step);
        EXPECT_EQ(v, c.want) << c.value << " by " << c.step;
    }
}

// Each axis of the grid lock rounds against its own limits.
TEST_F(ConstraintsTest, GridLockUsesTheLimitsOfEachAxis) {
    limits(0, 0, 100, 100000);
    cur_krv->grid_x = cur_krv->grid_y = 100;
    cur_krv->grid_offset_x = cur_krv->grid_offset_y = 0;
    int32_t x = 96, y = 5060;
    grid_lock_point(&x, &y);
    EXPECT_EQ(x, 0);     // 96 + 50 passes the x limit: it goes down
    EXPECT_EQ(y, 5100);  // the y limit is far away
}

TEST_F(ConstraintsTest, OrthoTakesTheLargerDifference) {
    int32_t x = 10, y = 3;
    ortho_pick_axis(0, 0, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    x = 3, y = -10;
    ortho_pick_axis(0, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -10);
    x = 5, y = 5;  // equal: horizontal
    ortho_pick_axis(0, 0, &x, &y);
    EXPECT_EQ(y, 0);
}

// The angle snap in tenths of a degree, from an anchor at the origin.
TEST_F(ConstraintsTest, AngleSnapTable) {
    limits(-1000000, -1000000, 1000000, 1000000);
    struct Case {
        int16_t snap;
        int32_t x, y;      // the point
        int32_t wx, wy;    // the result
    } cases[] = {
        {0, 1000, 404, 1000, 404},     // off: unchanged
        {150, 1000, 404, 1000, 267},   // 22 degrees -> 15
        {150, 1000, 424, 1000, 577},   // 23 degrees -> 30
        {900, 1000, 900, 1000, 0},     // 90: the orthogonal constraint
        {900, 300, 1000, 0, 1000},
        {450, 1000, 1191, 1191, 1191}, // 50 degrees -> 45 (|dy| > |dx|: x from y)
        {1350, 1000, 100, 1000, 1000}, // 135: only 45, 135, 225, 315
        {899, 1000, 5, 1000, 0},       // 89.9: rounds down to 0
        {3599, 1000, -5, 1000, -1},    // 359.9 degrees
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        EXPECT_EQ(angle_snap_by(c.snap, 0, 0, &x, &y), 0);
        EXPECT_EQ(x, c.wx) << "snap " << c.snap << " at " << c.x << "," << c.y;
        EXPECT_EQ(y, c.wy) << "snap " << c.snap << " at " << c.x << "," << c.y;
    }
}

// A coarse snap keeps the point near the pick: the snapped direction is the nearest one
// around the circle (a direction just above 0 snaps back to 359.9, not on to 89.9), and
// the point is computed along the axis the snapped direction leans to, so no tangent
// beyond 1 throws it past the pick.
TEST_F(ConstraintsTest, AngleSnapStaysNearThePick) {
    limits(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    struct Case {
        int16_t snap;
        int32_t x, y;
        int32_t wx, wy;
    } cases[] = {
        {3599, 1000, 100, 1000, -1},                       // 5.7 degrees -> 359.9
        {3599, 100, 1000, 1, 1000},                        // 84.3 degrees -> 89.9
        {899, 2000000000, 2001000000, 3492407, 2001000000}, // just above 45 -> 89.9, x from y
        {899, 2000000000, 1999999000, 2000000000, 0},      // just below 45 -> 0
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        EXPECT_EQ(angle_snap_by(c.snap, 0, 0, &x, &y), 0);
        EXPECT_EQ(x, c.wx) << "snap " << c.snap << " at " << c.x << "," << c.y;
        EXPECT_EQ(y, c.wy) << "snap " << c.snap << " at " << c.x << "," << c.y;
    }
}

// Angles are rounded without the drawing's limits: a drawing only 100 units wide still
// rounds 357 degrees up to 360 (= 0) with a 15-degree snap.
TEST_F(ConstraintsTest, AngleRoundingIgnoresTheWorldLimits) {
    limits(-100, -100000, 100, 100000);
    int32_t x = 100, y = -5;  // about 357 degrees
    angle_snap_by(150, 0, 0, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
}

TEST(NameTest, EightDotThree) {
    char name[64] = "longfilename.text";
    name_8dot3(name, ".zrd");
    EXPECT_STREQ(name, "LONGFILE.TEX");
    char bare[64] = "plan";
    name_8dot3(bare, ".zrd");
    EXPECT_STREQ(bare, "PLAN.ZRD");
}

}  // namespace

#include "store/vertex_layout.h"
#include "scene.h"

namespace {

// Moving the first vertex keeps the others in place; a later vertex moves alone.
TEST_F(ConstraintsTest, LinesetSetVertex) {
    limits(-100000, -100000, 100000, 100000);
    const object_id id = scene::lineset(scene::pen{}, {{10, 10}, {60, 10}, {60, 60}});
    object_header* r = scene::record(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(lineset_set_vertex(r, 0, 5, 1), id);
    int32_t x, y;
    int16_t pen;
    lineset_get_vertex(r, 1, &x, &y, &pen);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);
    lineset_get_vertex(r, 3, &x, &y, &pen);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(lineset_set_vertex(r, 70, 80, 3), id);
    lineset_get_vertex(r, 3, &x, &y, &pen);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(r->x2, 70);  // the extents follow
    EXPECT_EQ(lineset_set_vertex(r, 1, 1, 0), -990);
    EXPECT_EQ(lineset_set_vertex(r, 1, 1, 4), -990);
    EXPECT_EQ(lineset_get_vertex(r, 4, &x, &y, &pen), -99);
}

}  // namespace
