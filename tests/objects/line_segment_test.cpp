// The segment of a line set nearest to a pick: within the pick box only, the nearer of
// two, the lower one on a tie, never across a move, and line sets only.
#include <gtest/gtest.h>

#include "../builders/builders_fixture.h"
#include "api/api_line_segment.h"
#include "draw/line_commands.h"
#include "core/drawing_records.h"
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

// The settings' line distance moves a pick for a parallel or perpendicular line to that
// distance from the segment, on the side it was picked; 0 leaves it where it was.
TEST_F(LineSegment, TheLineDistanceMovesThePickToItsSide) {
    struct Case {
        KRO_DD_POINT a, b, pick;
        int32_t distance;
        KRO_DD_POINT want;
    } cases[] = {
        {{0, 0}, {100, 0}, {50, 10}, 30, {50, 30}},     // above
        {{0, 0}, {100, 0}, {50, -10}, 30, {50, -30}},   // below
        {{0, 0}, {0, 100}, {-7, 40}, 25, {-25, 40}},    // left of an upright one
        {{0, 0}, {100, 100}, {0, 20}, 100, {-61, 81}},   // slanted: foot (10,10) + 100 at 135 degrees
        {{0, 0}, {100, 0}, {50, 10}, 0, {50, 10}},      // unset: unchanged
    };
    for (const Case& c : cases) {
        const KRO_DD_POINT got = line_distance_point(c.a, c.b, c.pick, c.distance);
        EXPECT_EQ(got.x, c.want.x) << c.pick.x << "," << c.pick.y << " d " << c.distance;
        EXPECT_EQ(got.y, c.want.y) << c.pick.x << "," << c.pick.y << " d " << c.distance;
    }
    cur_settings->line_distance = 40;
    EXPECT_EQ(settings_line_distance(), 40);
}
