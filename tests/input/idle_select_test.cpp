// The 3D selection modes: every mode without a 3D action is taken as the point pick, so
// the idle state waits on input instead of returning at once, again and again.
#include <gtest/gtest.h>

#include "input/idle_select.h"

TEST(IdleSelect, ModesWithout3dActionsBecomePointPick) {
    const struct {
        int16_t mode, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {16, 16}, {3, 0}, {4, 0}, {6, 0},
                 {9, 0}, {13, 0}, {14, 0}, {15, 0}, {17, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(sel_mode3d(c.mode), c.expected) << "mode " << c.mode;
}
