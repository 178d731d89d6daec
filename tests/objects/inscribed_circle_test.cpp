// The inscribed circle's construction against triangles worked by hand.
#include <gtest/gtest.h>

#include "draw/circle_inscribed.h"

namespace {

TEST(InscribedCircle, TrianglesAndLinesThatMakeNone) {
    struct row {
        const char* name;
        int32_t seg[3][4];
        int result;
        int32_t cx, cy, r;
    };
    const row rows[] = {
        // Legs 300 and 400: r = (300 + 400 - 500) / 2, one r in from the right angle.
        {"3-4-5", {{0, 0, 300, 0}, {300, 0, 300, 400}, {300, 400, 0, 0}}, 0, 200, 100, 100},
        // Short segments stand for their whole lines, picked in any order.
        {"lines only", {{300, 50, 300, 60}, {10, 0, 20, 0}, {30, 40, 60, 80}}, 0, 200, 100, 100},
        // Equilateral of side 1000 about the origin's x axis: r = 1000 / (2 sqrt 3).
        {"equilateral", {{0, 0, 1000, 0}, {1000, 0, 500, 866}, {500, 866, 0, 0}}, 0, 500, 288, 288},
        {"two parallel", {{0, 0, 100, 0}, {0, 50, 100, 50}, {0, 0, 50, 50}}, 1, 0, 0, 0},
        {"through one point", {{0, 0, 100, 0}, {0, 0, 0, 100}, {0, 0, 100, 100}}, 1, 0, 0, 0},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(w.name);
        int32_t cx = 0, cy = 0, r = 0;
        ASSERT_EQ(incircle_of_lines(w.seg, &cx, &cy, &r), w.result);
        if (w.result != 0) continue;
        EXPECT_NEAR(cx, w.cx, 1);
        EXPECT_NEAR(cy, w.cy, 1);
        EXPECT_NEAR(r, w.r, 1);
    }
}

}  // namespace
