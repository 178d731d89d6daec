// The segment of a line set nearest to a pick: within the pick box only, the nearer of
// two, the lower one on a tie, never across a move, and line sets only.
#include <gtest/gtest.h>

#include "../builders/builders_fixture.h"
#include "api/api_line_segment.h"
#include "display/view_map.h"
#include "kro_constants.h"

namespace {

class LineSegment : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        set_pick_aperture(5);
    }
};

TEST_F(LineSegment, TheNearestSegmentAroundThePick) {
    // (0,0)-(100,0)-(100,100)-(0,100): three segments.
    const object_id line = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    struct Case {
        KRO_DD_POINT at;
        int result;
        int16_t first, second;
    } cases[] = {
        {{50, 2}, KRO_OK, 1, 2},      // on the first
        {{98, 50}, KRO_OK, 2, 3},     // on the second
        {{40, 99}, KRO_OK, 3, 4},     // on the third
        {{99, 99}, KRO_OK, 2, 3},     // the corner: equally near two, the lower wins
        {{50, 50}, KRO_ERROR, 0, 0},  // nothing within the pick box
    };
    for (const Case& c : cases) {
        int16_t first = 0, second = 0;
        EXPECT_EQ(KroSelectLinesegment(line, &c.at, &first, &second), c.result) << c.at.x << "," << c.at.y;
        EXPECT_EQ(first, c.first) << c.at.x << "," << c.at.y;
        EXPECT_EQ(second, c.second) << c.at.x << "," << c.at.y;
    }
    const uint8_t radius[4] = {50, 0, 0, 0};
    const object_id circle = add_object(KIND_CIRCLE, 1, 0, 0, 0, radius, 4);
    const KRO_DD_POINT on{50, 0};
    int16_t first = 0, second = 0;
    EXPECT_EQ(KroSelectLinesegment(circle, &on, &first, &second), KRO_ERROR);
    EXPECT_EQ(KroSelectLinesegment(77 * 1000000 + 5, &on, &first, &second), KRO_ERROR);
}

}  // namespace
