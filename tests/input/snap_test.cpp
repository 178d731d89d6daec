// Object snap in every 2D mode on line sets, circles and arcs: the aperture decides what
// is near, and the nearest of several candidates wins.
#include <gtest/gtest.h>

#include "../display/display_fixture.h"
#include "input/point_input.h"
#include "input/snap.h"
#include "scene.h"

namespace {

class SnapTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        cur_krd->layers[1].visible = 1;
        cur_krd->layers[1].selectable = 1;
        set_pick_aperture_pixels(5);
        input_state_reset();
        snap_oneshot_set(-1);
        app->snap_pie_angle = 4;
        cur_krv->grid_x = cur_krv->grid_y = 5;
        cur_krv->grid_offset_x = cur_krv->grid_offset_y = 0;
        // A two-segment line set, a second line crossing it, a circle and an arc.
        scene::lineset(scene::pen{}, {{10, 10}, {60, 10}, {60, 60}});
        scene::lineset(scene::pen{}, {{30, 0}, {30, 40}});
        scene::circle(scene::pen{}, 130, 50, 20);
        scene::arc(scene::pen{}, 130, 110, 20, {150, 110}, {110, 110});  // the upper half
    }
    struct Result {
        int16_t code;
        int32_t x, y;
    };
    Result snap(int16_t mode, int32_t x, int32_t y) {
        cur_settings->snap_mode = mode;
        Result r{};
        r.code = obj_snap2d(x, y, &r.x, &r.y);
        return r;
    }
};

TEST_F(SnapTest, EveryModeTable) {
    struct Case {
        const char* what;
        int16_t mode;
        int32_t px, py;
        int16_t code;
        int32_t x, y;
    } cases[] = {
        {"off", kSnapOff, 12, 13, 0, 12, 13},
        {"vertex of a line set", kSnapVertex, 58, 62, 0, 60, 60},
        {"vertex: nothing in the aperture", kSnapVertex, 45, 45, -99, 45, 45},
        {"vertex: arc start", kSnapVertex, 148, 112, 0, 150, 110},
        {"vertex: circle centre", kSnapVertex, 131, 49, 0, 130, 50},
        {"intersection of two segments", kSnapIntersection, 32, 12, 0, 30, 10},
        {"intersection at a shared end", kSnapIntersection, 58, 12, 0, 60, 10},
        {"midpoint of the nearer segment", kSnapMidpoint, 40, 12, 0, 35, 10},
        {"midpoint of the second segment", kSnapMidpoint, 62, 30, 0, 60, 35},
        {"centre of a circle", kSnapCentre, 150, 52, 0, 130, 50},
        {"centre of an arc", kSnapCentre, 130, 131, 0, 130, 110},
        {"centre: off the circle", kSnapCentre, 130, 50, -99, 130, 50},
        {"pie division of a circle", kSnapPie, 148, 54, 0, 150, 50},
        {"pie division of an arc", kSnapPie, 131, 128, 0, 130, 130},
        {"line: the foot on a segment", kSnapLine, 44, 13, 0, 44, 10},
        {"arc: the point toward the pick", kSnapArc, 130, 133, 0, 130, 130},
        {"arc: not on the lower half", kSnapArc, 130, 88, -99, 130, 88},
        {"circle: the point toward the pick", kSnapCircle, 130, 73, 0, 130, 70},
        {"object: a circle", kSnapObject, 109, 50, 0, 110, 50},
        {"endpoint of a segment", kSnapEndpoint, 55, 12, 0, 60, 10},
        {"endpoint of an arc", kSnapEndpoint, 112, 113, 0, 110, 110},
        {"grid", kSnapGrid, 11, 13, 0, 10, 15},
    };
    for (const Case& c : cases) {
        const Result r = snap(c.mode, c.px, c.py);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.x, c.x) << c.what;
        EXPECT_EQ(r.y, c.y) << c.what;
    }
}

// Tangent and perpendicular points are taken from the last point returned.
TEST_F(SnapTest, TangentAndPerpendicularFromTheLastPoint) {
    input_set_last_point(130, 0);
    Result r = snap(kSnapPerpendicular, 150, 50);  // the circle toward the last point
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.x, 130);
    EXPECT_EQ(r.y, 30);
    input_set_last_point(45, 30);
    r = snap(kSnapPerpendicular, 40, 11);  // the foot on the first segment
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.x, 45);
    EXPECT_EQ(r.y, 10);
    input_set_last_point(130, 50);  // inside the circle: no tangent
    r = snap(kSnapTangent, 150, 50);
    EXPECT_EQ(r.code, -99);
    input_set_last_point(130, 0);
    r = snap(kSnapTangent, 148, 42);
    EXPECT_EQ(r.code, 0);
    EXPECT_NEAR(r.x, 147, 1);
    EXPECT_NEAR(r.y, 42, 1);
}

// With SnapPieAngle 0 the circle is divided in 4, and 4 is stored.
TEST_F(SnapTest, PieWithoutDivisionsUsesFour) {
    app->snap_pie_angle = 0;
    const Result r = snap(kSnapPie, 130, 72);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.x, 130);
    EXPECT_EQ(r.y, 70);
    EXPECT_EQ(app->snap_pie_angle, 4);
}

// The aperture decides: a wider one reaches a vertex a narrow one misses.
TEST_F(SnapTest, ApertureDecides) {
    EXPECT_EQ(snap(kSnapVertex, 68, 60).code, -99);
    set_pick_aperture_pixels(10);
    const Result r = snap(kSnapVertex, 68, 60);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.x, 60);
    EXPECT_EQ(r.y, 60);
}

// The one-shot mode is used once, and a suspended snap leaves the point.
TEST_F(SnapTest, OneShotAndSuspend) {
    cur_settings->snap_mode = kSnapVertex;
    snap_oneshot_set(kSnapOff);
    int32_t x, y;
    EXPECT_EQ(obj_snap2d(58, 62, &x, &y), 0);
    EXPECT_EQ(x, 58);
    EXPECT_EQ(obj_snap2d(58, 62, &x, &y), 0);
    EXPECT_EQ(x, 60);
    snap_suspend(0);
    EXPECT_EQ(cur_settings->snap_mode, -1);
    EXPECT_EQ(obj_snap2d(58, 62, &x, &y), 0);
    EXPECT_EQ(x, 58);
    snap_suspend(1);
    EXPECT_EQ(cur_settings->snap_mode, kSnapVertex);
}

// The automatic snap picks the mode of the feature under the cursor.
TEST_F(SnapTest, AutomaticSnapChoosesTheFeature) {
    app->auto_snap = 1;
    struct Case {
        int32_t x, y;
        const char* tip;
        int16_t mode;
    } cases[] = {
        {31, 11, "Intr", kSnapIntersection}, {11, 11, "StrP", kSnapVertex},  {59, 59, "EndP", kSnapVertex},
        {45, 12, "Line", kSnapLine},         {131, 51, "Cntr", kSnapCentre},  {150, 52, "Circ", kSnapCircle},
        {130, 131, "Arc ", kSnapArc},        {100, 100, "", kSnapAuto},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(snap_tip_update(c.x, c.y), c.tip) << c.x << "," << c.y;
        EXPECT_EQ(cur_settings->snap_mode, c.mode) << c.x << "," << c.y;
    }
    // The next pick snaps to that feature.
    snap_tip_update(59, 59);
    int32_t x, y;
    EXPECT_EQ(obj_snap2d(59, 59, &x, &y), 0);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 60);
    app->auto_snap = 0;
}

// A symbol instance gives its insertion point; with NestedSnap on, the vertices of its
// members too, placed by the instance (here twice the size at (300,20)).
TEST_F(SnapTest, NestedSnapReachesTheMembersOfAnInstance) {
    const object_id square =
        scene::member_lineset(scene::pen{}, {{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}});
    const object_id mark = scene::master(2000, "MARK", {square});
    const object_id placed = scene::instance(scene::pen{}, KIND_SYMBOL, mark, 300, 20, 2, 2, 0);
    cur_krd->nested_snap = 0;
    Result r = snap(kSnapVertex, 421, 139);
    EXPECT_EQ(r.code, -99);
    r = snap(kSnapVertex, 302, 21);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(snap_last_object(), placed);
    cur_krd->nested_snap = 1;
    r = snap(kSnapVertex, 421, 139);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.x, 420);
    EXPECT_EQ(r.y, 140);
    EXPECT_EQ(snap_last_object(), placed);  // the instance, not its member
    r = snap(kSnapMidpoint, 362, 22);      // the placed bottom edge (300,20)-(420,20)
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.x, 360);
    EXPECT_EQ(r.y, 20);
    cur_krd->nested_snap = 0;
}

TEST(SnapHistoryTest, PushKeepsTheMostRecentFirst) {
    snap_history_clear();
    snap_history_push(2);
    snap_history_push(2);
    snap_history_push(4);
    snap_history_push(-1);
    EXPECT_EQ(snap_history_entry(0), 4);
    EXPECT_EQ(snap_history_entry(1), 2);
    EXPECT_EQ(snap_history_entry(2), 0);
}

}  // namespace
