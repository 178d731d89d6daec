// Construction lines: KroGenerateConstruction's lines across the boundary rectangle, cut
// at the mask, parallels, angles and tangents, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../builders/builders_fixture.h"
#include "api/api_builders.h"
#include "draw/construct_interface.h"
#include "api/api_settings.h"
#include "draw/segment_objects.h"
#include "geometry/curve_gen_construct.h"
#include "kro_constants.h"
#include "store/object_header.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK), kErr = static_cast<int16_t>(KRO_ERROR);

class Construction : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
        KroSetActLayer(2);
        KroSetCurColor(5);
        KroSetStyle(0);
        KroSetWeight(0);
        const_state_rec& s = const_state();
        s.mask_x = -1000;  // outside the box: no cut
        s.mask_y = -1000;
        s.mask_h = s.mask_v = 0;
        s.base_id = 0;
        set_base(0, 0, 10000, 0);
    }
    static void set_base(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        int32_t* b = const_state().base;
        b[0] = x1, b[1] = y1, b[2] = x2, b[3] = y2;
        cline_order_by_x(b);
    }
    static KRO_CONSTRUCTION base_case() {
        KRO_CONSTRUCTION c{};
        c.boundary1 = {0, 0};
        c.boundary2 = {10000, 8000};
        return c;
    }
    static int32_t newest_id() {
        const std::vector<object_id> ids = objects_of_kind(KIND_LINESET);
        return ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
    }
    // The points of the newest object, which must be a two-point line set.
    static std::vector<int32_t> newest_line() {
        const int32_t id = newest_id();
        seg_object o;
        if (!seg_object_read(id, &o) || o.kind != KIND_LINESET || o.verts.size() != 2) return {};
        return {o.verts[0].p.x, o.verts[0].p.y, o.verts[1].p.x, o.verts[1].p.y};
    }
};

TEST_F(Construction, LinesAcrossTheBoundaryAndTheirRefusals) {
    KRO_CONSTRUCTION c = base_case();
    // Through two points: from the left edge to the right one.
    c.point1 = {1000, 1000};
    c.point2 = {2000, 2000};
    ASSERT_EQ(KroGenerateConstruction(1, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{0, 0, 8000, 8000}));
    // Vertical: the full height.
    c.point2 = {1000, 5000};
    ASSERT_EQ(KroGenerateConstruction(1, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{1000, 0, 1000, 8000}));
    // A line that misses the rectangle is refused and makes nothing.
    const int32_t before = newest_id();
    c.point1 = {20000, 0};
    c.point2 = {20000, 100};
    EXPECT_EQ(KroGenerateConstruction(1, &c), kErr);
    c.point1 = {0, 9000};
    c.point2 = {10, 9010};
    EXPECT_EQ(KroGenerateConstruction(1, &c), kErr);
    // Unknown types make nothing and say so.
    for (int16_t type : {0, 10, -1}) EXPECT_EQ(KroGenerateConstruction(type, &c), kErr) << type;
    EXPECT_EQ(KroGenerateConstruction(1, nullptr), kErr);
    EXPECT_EQ(newest_id(), before);
}

TEST_F(Construction, ParallelsAnglesAndTheMask) {
    KRO_CONSTRUCTION c = base_case();
    // Factor 2 with a point 10 above a horizontal base line: 20 above.
    c.point1 = {500, 10};
    c.offset_factor = 2.0;
    ASSERT_EQ(KroGenerateConstruction(5, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{0, 20, 10000, 20}));
    EXPECT_EQ(const_state().factor, 2.0);
    // A distance beyond the point.
    c.point1 = {500, 1000};
    c.offset_distance = 500;
    ASSERT_EQ(KroGenerateConstruction(4, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{0, 1500, 10000, 1500}));
    // Angle 90 to a horizontal base line: vertical through the point.
    c.point1 = {3000, 4000};
    c.angle = 90.0;
    ASSERT_EQ(KroGenerateConstruction(6, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{3000, 0, 3000, 8000}));
    // The mask moved into the rectangle cuts a parallel on the side of the point.
    const_state().mask_x = 4000;
    const_state().mask_y = 6000;
    c.point1 = {6000, 1000};
    c.offset_distance = 0;
    ASSERT_EQ(KroGenerateConstruction(4, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{4000, 1000, 10000, 1000}));
    c.point1 = {1000, 7000};
    ASSERT_EQ(KroGenerateConstruction(4, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{0, 7000, 4000, 7000}));
}

TEST_F(Construction, ParallelToANearlyVerticalBaseLineKeepsItsDistance) {
    // Moving the base points straight up by o * length / dx would leave 32 bits.
    set_base(5000, 0, 5001, 8000000);
    KRO_CONSTRUCTION c = base_case();
    c.point1 = {5000, 4000};
    c.offset_distance = 1000;
    ASSERT_EQ(KroGenerateConstruction(4, &c), kOk);
    const std::vector<int32_t> l = newest_line();
    ASSERT_EQ(l.size(), 4u);
    // Both ends about 1000 left of the base line (the left side is "above" it).
    for (int e = 0; e < 2; ++e) {
        const double d = cline_base_distance(const_state().base, l[e * 2], l[e * 2 + 1]);
        EXPECT_NEAR(d, 1000.0, 2.0);
    }
    EXPECT_EQ(l[1], 0);
    EXPECT_EQ(l[3], 8000);
}

TEST_F(Construction, TangentsToCircles) {
    const seg_pen pen = seg_current_pen();
    const int32_t big = seg_make_circle(pen, {3000, 4000}, 1000);
    const int32_t small = seg_make_circle(pen, {5000, 4000}, 500);
    const int32_t inside = seg_make_circle(pen, {3100, 4000}, 200);
    const int32_t same_centre = seg_make_circle(pen, {3000, 4000}, 1000);
    const int32_t overlap = seg_make_circle(pen, {3800, 4000}, 500);
    ASSERT_TRUE(big > 0 && small > 0 && inside > 0 && same_centre > 0 && overlap > 0);
    KRO_CONSTRUCTION c = base_case();
    c.arc_cir1 = big;
    c.arc_cir2 = small;
    // Picks above both: the upper outer tangent, at acos(500 / 2000) from the centre line.
    c.tangent_point1 = {3000, 5100};
    c.tangent_point2 = {5000, 4600};
    ASSERT_EQ(KroGenerateConstruction(8, &c), kOk);
    const double a = std::acos(0.25);
    int32_t t[4];
    const int32_t c1[3] = {3000, 4000, 1000}, c2[3] = {5000, 4000, 500};
    const int32_t p1[2] = {3000, 5100}, p2[2] = {5000, 4600};
    ASSERT_EQ(cline_tangent_circles(c1, p1, c2, p2, t), 0);
    EXPECT_EQ(t[0], 3000 + static_cast<int32_t>(std::lround(1000 * std::cos(a))));
    EXPECT_EQ(t[1], 4000 + static_cast<int32_t>(std::lround(1000 * std::sin(a))));
    EXPECT_EQ(t[2], 5000 + static_cast<int32_t>(std::lround(500 * std::cos(a))));
    EXPECT_EQ(t[3], 4000 + static_cast<int32_t>(std::lround(500 * std::sin(a))));
    const std::vector<int32_t> l = newest_line();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], 0);  // across the whole rectangle
    EXPECT_EQ(l[2], 10000);
    // One inside the other, the same centre, the same circle twice: refused.
    const int32_t before = newest_id();
    for (int32_t other : {inside, same_centre, big}) {
        c.arc_cir2 = other;
        EXPECT_EQ(KroGenerateConstruction(8, &c), kErr) << other;
    }
    EXPECT_EQ(newest_id(), before);
    // Overlapping circles picked on different sides: the line through both centres.
    c.arc_cir2 = overlap;
    c.tangent_point1 = {3000, 5100};
    c.tangent_point2 = {3800, 3400};
    ASSERT_EQ(KroGenerateConstruction(8, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{0, 4000, 10000, 4000}));
    // From a point: the tangent nearer the pick.
    c.point1 = {3000, 1000};
    c.arc_cir1 = big;
    c.tangent_point1 = {3900, 4000};
    ASSERT_EQ(KroGenerateConstruction(7, &c), kOk);
    const std::vector<int32_t> m = newest_line();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_GT(m[3], m[1]);  // rising to the right, through the right-hand tangency
    c.point1 = {3000, 4200};  // inside the circle
    EXPECT_EQ(KroGenerateConstruction(7, &c), kErr);
    // Parallel to the base line touching the circle on the side of the pick.
    c.tangent_point1 = {3000, 3100};
    ASSERT_EQ(KroGenerateConstruction(9, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{0, 3000, 10000, 3000}));
    c.tangent_point1 = {3000, 4900};
    ASSERT_EQ(KroGenerateConstruction(9, &c), kOk);
    EXPECT_EQ(newest_line(), (std::vector<int32_t>{0, 5000, 10000, 5000}));
    // Not a circle.
    c.arc_cir1 = newest_id();
    EXPECT_EQ(KroGenerateConstruction(9, &c), kErr);
}

}  // namespace
