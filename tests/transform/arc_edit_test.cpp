// The arc geometry of the arc edit commands: the end-point move keeping the sweep, the
// included angle, and the bulge refit with its refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "../undo/undo_fixture.h"
#include "edit/edit_arcs.h"

using ArcEdit = UndoTest;

TEST_F(ArcEdit, MovingAnEndKeepsTheSweep) {
    arc_values a{0, 0, 1000, 1000, 0, 0, 1000};
    ASSERT_EQ(arc_sweep(a), 90);
    // The chord doubled: the radius doubles and the sweep stays a quarter turn.
    ASSERT_TRUE(arc_move_end(&a, true, -1000, 2000));
    EXPECT_NEAR(a.radius, 2000, 1);
    EXPECT_NEAR(arc_sweep(a), 90, 0.1);
    EXPECT_EQ(a.ex, -1000);
    EXPECT_EQ(a.sx, 1000);

    // Too big a sweep to move.
    arc_values big{0, 0, 1000, 1000, 0, 0, 0};
    big.ex = static_cast<int32_t>(std::round(1000 * std::cos(359.5 * M_PI / 180)));
    big.ey = static_cast<int32_t>(std::round(1000 * std::sin(359.5 * M_PI / 180)));
    const arc_values kept = big;
    EXPECT_FALSE(arc_move_end(&big, true, 0, 500));
    EXPECT_EQ(big.ex, kept.ex);
}

TEST_F(ArcEdit, TheAngleGrowsAndShrinksAboutTheMiddle) {
    struct Case {
        double angle, start_dir, end_dir;
    };
    for (const Case& c : {Case{120, -15, 105}, Case{60, 15, 75}}) {
        arc_values a{0, 0, 1000, 1000, 0, 0, 1000};
        arc_set_angle(&a, c.angle);
        EXPECT_NEAR(std::atan2(a.sy, a.sx) * 180 / M_PI, c.start_dir, 0.1) << c.angle;
        EXPECT_NEAR(std::atan2(a.ey, a.ex) * 180 / M_PI, c.end_dir, 0.1) << c.angle;
    }
}

TEST_F(ArcEdit, TheBulgeRefitsThroughThePointOrRefusesPointsOnALine) {
    // Points on the chord's line, of any direction, are refused (a horizontal chord too).
    for (const auto& p : {std::array<int32_t, 6>{0, 0, 100, 0, 50, 0}, std::array<int32_t, 6>{0, 0, 0, 100, 0, 300},
                          std::array<int32_t, 6>{0, 0, 100, 100, 40, 40}}) {
        arc_values a{50, 50, 70, p[0], p[1], p[2], p[3]};
        const arc_values kept = a;
        EXPECT_FALSE(arc_refit_bulge(&a, p[4], p[5]));
        EXPECT_EQ(a.cx, kept.cx);
        EXPECT_EQ(a.radius, kept.radius);
    }
    // Above the chord (0,0)-(100,0): the half circle about (50,0), running from (100,0).
    arc_values up{0, 0, 1, 0, 0, 100, 0};
    ASSERT_TRUE(arc_refit_bulge(&up, 50, 50));
    EXPECT_EQ(up.cx, 50);
    EXPECT_EQ(up.cy, 0);
    EXPECT_EQ(up.radius, 50);
    EXPECT_EQ(up.sx, 100);
    EXPECT_EQ(up.ex, 0);
    // Below it: the ends keep their places.
    arc_values down{0, 0, 1, 0, 0, 100, 0};
    ASSERT_TRUE(arc_refit_bulge(&down, 50, -50));
    EXPECT_EQ(down.sx, 0);
    EXPECT_EQ(down.ex, 100);
}
