// The double-line builder: sides and mitred corners against hand-worked walls, the
// fold-back and closing rules, the 25-point continuation and the world-limit test.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "../builders/builders_fixture.h"
#include "api/api_2line.h"
#include "api/api_builders.h"
#include "api/api_settings.h"
#include "core/context_fields.h"
#include "geometry/dline.h"
#include "store/vertex_layout.h"
#include "kro_constants.h"

namespace {

constexpr int16_t T = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t F = static_cast<int16_t>(KRO_FALSE);
constexpr int16_t OC = static_cast<int16_t>(KRO_OBJECT_COLOR);
using pts = std::vector<dline_point>;

TEST(DlineSides, WallsAgainstHandWorkedCorners) {
    // Each wall is 200 wide, and side a lies on the left of the direction of travel. In "centre L"
    // the first segment runs along +x, so a is at y 100. The second runs up, so its a side is at x
    // 900, and the two cross at (900, 100). Side b crosses at (1100, -100).
    struct wall {
        const char* name;
        int16_t justification;
        pts centre, a, b;
    };
    const wall cases[] = {
        {"centre L", kDlineCentre, {{0, 0}, {1000, 0}, {1000, 1000}},
         {{0, 100}, {900, 100}, {900, 1000}}, {{0, -100}, {1100, -100}, {1100, 1000}}},
        {"left L", kDlineLeft, {{0, 0}, {1000, 0}, {1000, 1000}},
         {{0, 0}, {1000, 0}, {1000, 1000}}, {{0, -200}, {1200, -200}, {1200, 1000}}},
        {"right L", kDlineRight, {{0, 0}, {1000, 0}, {1000, 1000}},
         {{0, 200}, {800, 200}, {800, 1000}}, {{0, 0}, {1000, 0}, {1000, 1000}}},
        {"straight on", kDlineCentre, {{0, 0}, {500, 0}, {1000, 0}},
         {{0, 100}, {500, 100}, {1000, 100}}, {{0, -100}, {500, -100}, {1000, -100}}},
        {"going down", kDlineCentre, {{0, 0}, {0, -800}}, {{100, 0}, {100, -800}}, {{-100, 0}, {-100, -800}}},
    };
    for (const wall& w : cases) {
        SCOPED_TRACE(w.name);
        // dline_sides writes one corner for each centre point into caller-owned arrays, so both
        // are sized to the centre line before the call.
        pts a(w.centre.size()), b(w.centre.size());
        dline_sides(w.centre.data(), static_cast<int>(w.centre.size()), 200, w.justification, nullptr, nullptr,
                    nullptr, false, a.data(), b.data());
        EXPECT_EQ(a, w.a);
        EXPECT_EQ(b, w.b);
    }
}

TEST(DlineSides, ClosedSquareIsMitredAllRound) {
    // The last point is (0, 50), not the start itself. With the closing flag set it still gets the
    // start's mitred corner, so each side ends exactly where it began, a at (100, 100) and b at
    // (-100, -100). The square runs anticlockwise, which makes a the inner side.
    const pts c{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 50}};
    pts a(5), b(5);
    dline_sides(c.data(), 5, 200, kDlineCentre, nullptr, nullptr, nullptr, true, a.data(), b.data());
    EXPECT_EQ(a, (pts{{100, 100}, {900, 100}, {900, 900}, {100, 900}, {100, 100}}));
    EXPECT_EQ(b, (pts{{-100, -100}, {1100, -100}, {1100, 1100}, {-100, 1100}, {-100, -100}}));
}

class DoubleLine : public DrawingTest {
protected:
    // The pen set here differs from the one start() passes: layer 2 against 3, colour 5 against 7,
    // separation 50 against 200. A test can therefore tell whether the caller's settings came
    // back. The resets keep a double line left open by one test out of the next.
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
        dline_reset();
        KroSetActLayer(2);
        KroSetCurColor(5);
        KroSetStyle(0);
        KroSetWeight(0);
        KroSet2lineSeparation(50);
        KroSet2lineJustification(2);
        shown_boxes().clear();
    }
    void TearDown() override {
        dline_reset();
        obj_build_reset();
        DrawingTest::TearDown();
    }
    // Vertices are numbered from 1, and the loop stops at the first number the line set does not
    // have. An unknown id gives an empty list, which fails a comparison with expected points.
    static pts vertices(int32_t id) {
        pts out;
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) return out;
        int32_t x, y;
        int16_t pen;
        for (int n = 1; lineset_get_vertex(h, n, &x, &y, &pen) == 0; ++n) out.push_back({x, y});
        return out;
    }
    // The ids are filled only when an add finishes a pair. A test that does not expect one can
    // leave them out, and the locals take their place.
    static int16_t add(int32_t x, int32_t y, int32_t* ia = nullptr, int32_t* ib = nullptr) {
        int32_t a = 0, b = 0;
        const KRO_DD_POINT p{x, y};
        return KroObjAddto2line(&p, F, ia ? ia : &a, ib ? ib : &b);
    }
    static int16_t start(int32_t x, int32_t y, int16_t justification = 2, int16_t cont = F) {
        const KRO_DD_POINT p{x, y};
        return KroObjStart2line(&p, 3, 0, 0, 7, 200, justification, cont);
    }
};

TEST_F(DoubleLine, ThreePointsMakeTwoMitredLineSetsAndGiveThePenBack) {
    ASSERT_EQ(start(0, 0), KRO_OK);
    // While the double line is open its own separation is the current one, in place of the 50 from
    // SetUp.
    EXPECT_EQ(KroGet2lineSeparation(), 200);
    ASSERT_EQ(add(1000, 0), KRO_OK);
    ASSERT_EQ(add(1000, 1000), KRO_OK);
    int32_t ia = 0, ib = 0;
    ASSERT_EQ(KroObjEnd2line(T, F, OC, F, nullptr, &ia, &ib), KRO_OK);
    EXPECT_EQ(vertices(ia), (pts{{0, 100}, {900, 100}, {900, 1000}}));
    EXPECT_EQ(vertices(ib), (pts{{0, -100}, {1100, -100}, {1100, 1000}}));
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(ia, &h), 0);
    EXPECT_EQ(h->layer, 3);
    EXPECT_EQ(h->color, 7);
    // The caller's own pen, separation and justification are current again.
    EXPECT_EQ(KroGetActLayer(), 2);
    EXPECT_EQ(KroGetCurColor(), 5);
    EXPECT_EQ(KroGet2lineSeparation(), 50);
    EXPECT_FALSE(dline_is_open());
}

TEST_F(DoubleLine, LeftJustificationPutsSideAOnThePickedPoints) {
    // Justification 0 keeps side a on the picked points. The line runs up, so the full 200 falls
    // to the right, at x 200.
    ASSERT_EQ(start(0, 0, 0), KRO_OK);
    ASSERT_EQ(add(0, 1000), KRO_OK);
    int32_t ia = 0, ib = 0;
    ASSERT_EQ(KroObjEnd2line(T, F, OC, F, nullptr, &ia, &ib), KRO_OK);
    EXPECT_EQ(vertices(ia), (pts{{0, 0}, {0, 1000}}));
    EXPECT_EQ(vertices(ib), (pts{{200, 0}, {200, 1000}}));
}

TEST_F(DoubleLine, FoldBackIsRefusedWithinSixDegreesAroundTheCircle) {
    ASSERT_EQ(start(0, 0), KRO_OK);
    ASSERT_EQ(add(10000, 0), KRO_OK);  // back direction 180
    // A refused point is not added, so this try and the next two are all measured from (10000, 0).
    EXPECT_EQ(add(5000, 0), KRO_WARNING);
    EXPECT_EQ(add(9000, 87), KRO_WARNING);  // 175 degrees: 5 away
    EXPECT_EQ(add(9000, 96), KRO_OK);       // 174 degrees: 6 away
    ASSERT_EQ(KroObjEnd2line(F, F, OC, F, nullptr, nullptr, nullptr), KRO_OK);
    // A back direction of 358 catches new directions of 2 and 0 across 0/360; one of 7
    // is a turn.
    ASSERT_EQ(start(10000, 0), KRO_OK);
    // This segment heads about 178.3 degrees, so its back direction is about 358.3. A new
    // direction of 2 is 4 away from 358 across zero, though plain subtraction would give 356.
    ASSERT_EQ(add(9000, 30), KRO_OK);
    EXPECT_EQ(add(12000, 135), KRO_WARNING);
    EXPECT_EQ(add(12000, 30), KRO_WARNING);
    EXPECT_EQ(add(12000, 450), KRO_OK);
    KroObjEnd2line(F, F, OC, F, nullptr, nullptr, nullptr);
}

TEST_F(DoubleLine, ComingBackToTheStartClosesThePair) {
    ASSERT_EQ(start(0, 0), KRO_OK);
    ASSERT_EQ(add(1000, 0), KRO_OK);
    ASSERT_EQ(add(1000, 1000), KRO_OK);
    ASSERT_EQ(add(0, 1000), KRO_OK);
    int32_t ia = 0, ib = 0;
    // The point is 50 off the start on each axis and still counts as coming back. KRO_ABORT here
    // means the pair is finished: both ids are filled and no KroObjEnd2line call is needed.
    EXPECT_EQ(add(50, -50, &ia, &ib), KRO_ABORT);
    EXPECT_FALSE(dline_is_open());
    const pts a = vertices(ia);
    // Four picked points and the repeated start make five vertices. The check must stop the test
    // on failure, because front and back need a list that is not empty.
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a.front(), a.back());
    EXPECT_EQ(vertices(ib).size(), 5u);
}

TEST_F(DoubleLine, TheTwentyFifthPointFinishesAPairAndGoesOn) {
    ASSERT_EQ(start(0, 0), KRO_OK);
    int32_t ia = 0, ib = 0;
    // The zigzag turns by 90 degrees at each point, well clear of the fold-back rule, and moves
    // steadily away from the start, so nothing closes early.
    for (int i = 1; i < 25; ++i) ASSERT_EQ(add(i * 1000, (i % 2) * 1000, &ia, &ib), KRO_OK) << i;
    EXPECT_EQ(ia, 0);
    // The start and 24 adds have put 25 points in the line without producing ids. This add writes
    // the pair, 25 vertices a side, and the double line stays open for more.
    ASSERT_EQ(add(25000, 1000, &ia, &ib), KRO_OK);
    ASSERT_NE(ia, 0);
    ASSERT_NE(ib, 0);
    EXPECT_EQ(vertices(ia).size(), 25u);
    int32_t ja = 0, jb = 0;
    ASSERT_EQ(KroObjEnd2line(T, F, OC, F, nullptr, &ja, &jb), KRO_OK);
    // The next pair begins where the first one's mitred ends are.
    EXPECT_EQ(vertices(ja).front(), vertices(ia).back());
    EXPECT_EQ(vertices(jb).front(), vertices(ib).back());
}

TEST_F(DoubleLine, RefusalsLeaveTheDoubleLineAsItWas) {
    EXPECT_EQ(add(10, 10), KRO_ERROR);  // none open
    EXPECT_EQ(KroObjEnd2line(T, F, OC, F, nullptr, nullptr, nullptr), KRO_ERROR);
    const KRO_DD_POINT p{0, 0};
    // Layer 0 and, in the next call, weight 128 are each one step outside their range, with the
    // other arguments good.
    EXPECT_EQ(KroObjStart2line(&p, 0, 0, 0, 7, 200, 2, F), KRO_ERROR);
    EXPECT_EQ(KroObjStart2line(&p, 3, 0, 128, 7, 200, 2, F), KRO_ERROR);
    ASSERT_EQ(start(0, 0), KRO_OK);
    EXPECT_EQ(add(0, 0), KRO_ERROR);  // the same point
    ASSERT_EQ(add(500, 0), KRO_OK);
    // Draw mode 0 is refused before anything is finished, so the line is still open with both of
    // its points.
    EXPECT_EQ(KroObjEnd2line(T, F, 0, F, nullptr, nullptr, nullptr), KRO_ERROR);
    EXPECT_TRUE(dline_is_open());
    int32_t x = 0, y = 0;
    // The line holds (0, 0) and (500, 0). Taking off the second leaves the start. Taking off the
    // start leaves nothing, so that call closes the double line with KRO_ABORT and gives the
    // caller's pen back.
    EXPECT_EQ(dline_remove_last_point(F, &x, &y), KRO_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(dline_remove_last_point(F, &x, &y), KRO_ABORT);
    EXPECT_FALSE(dline_is_open());
    EXPECT_EQ(KroGetCurColor(), 5);
}

TEST_F(DoubleLine, WorldLimitsAreCheckedWithoutOverflow) {
    // The limits sit 10 inside the 32-bit range, so INT_MAX - 20 is within them by itself and
    // fails only once the separation of 100 is added.
    ctx_set_world_limits(INT_MIN + 10, INT_MIN + 10, INT_MAX - 10, INT_MAX - 10);
    KroSet2lineSeparation(100);
    // x + 100 would wrap to a negative number in 32 bits and pass.
    EXPECT_EQ(twoline_check_limits(INT_MAX - 20, 0), -99);
    EXPECT_EQ(twoline_check_limits(0, INT_MIN + 50), -99);
    EXPECT_EQ(twoline_check_limits(0, 0), 0);
    // Each of the two refused points shows one box, and the accepted point shows none.
    ASSERT_EQ(shown_boxes().size(), 2u);
    EXPECT_EQ(shown_boxes()[0], "Close to the world limit");
}

}  // namespace
