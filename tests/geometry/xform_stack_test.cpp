#include <gtest/gtest.h>

#include "geometry/geo2d.h"
#include "geometry/xform_stack.h"
#include "world.h"

class XformStack : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        xf2_stack_init();
        xf3_stack_init();
    }
};

TEST_F(XformStack, EachKindPlacesPointsWithItsTruncation) {
    struct Case {
        double sx, sy, rot;
        int16_t kind;
        int32_t x, y, ex, ey;
    } cases[] = {
        {1, 1, 0, 1, 7, -3, 107, 197},
        {2, 0.5, 0, 3, 7, -3, 114, 199},
        {2, 0.5, 0, 3, -7, 3, 86, 201},
        {1, 1, 30, 5, 7, -3, 107, 200},
        {2, 0.5, 30, 7, 7, -3, 112, 205},  // scaled without truncation before the turn
        {1, 1, 90, 33, 7, -3, 103, 207},
        {1.5, 2, 90, 35, 7, -3, 106, 210},
        {1, 1, 180, 17, 7, -3, 93, 203},
        {1.5, 2, 180, 19, 7, -3, 90, 206},
        {1, 1, 270, 9, 7, -3, 97, 193},
        {1.5, 2, 270, 11, 7, -3, 94, 190},
        {1, 1, 450, 33, 10, 0, 100, 210},  // one turn taken off
        {1, 1, 810, 5, 10, 0, 100, 210},   // still 450: a general rotation
    };
    for (const Case& c : cases) {
        xf2_stack_init();
        xform2d_placement p{c.sx, c.sy, c.rot, 100, 200};
        ASSERT_EQ(xf2_stack_push_instance(&p), 0);
        EXPECT_EQ(xf2_stack_top()->kind, c.kind) << c.rot;
        int32_t x = 0, y = 0;
        xf2_transform_point(c.x, c.y, &x, &y);
        EXPECT_EQ(x, c.ex) << c.sx << " " << c.sy << " " << c.rot;
        EXPECT_EQ(y, c.ey) << c.sx << " " << c.sy << " " << c.rot;
    }
}

TEST_F(XformStack, NestedPlacementsComposeWithTheParent) {
    xform2d_placement parent{1, 1, 90, 100, 0};
    ASSERT_EQ(xf2_stack_push_instance(&parent), 0);
    xform2d_placement child{1, 1, 0, 10, 0};
    ASSERT_EQ(xf2_stack_push_instance(&child), 0);
    EXPECT_EQ(xf2_stack_top()->tx, 100);
    EXPECT_EQ(xf2_stack_top()->ty, 10);
    EXPECT_EQ(xf2_stack_top()->kind, 33);
    int32_t x, y;
    xf2_transform_point(1, 0, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 11);

    // Under a parent mirrored in x the child's rotation runs the other way.
    xf2_stack_init();
    xform2d_placement mirrored{-1, 1, 20, 0, 0};
    ASSERT_EQ(xf2_stack_push_instance(&mirrored), 0);
    xform2d_placement turned{1, 1, 30, 0, 0};
    ASSERT_EQ(xf2_stack_push_instance(&turned), 0);
    EXPECT_EQ(xf2_stack_top()->rotation, 350.0);  // 330 plus the parent's 20
    EXPECT_EQ(xf2_stack_top()->scale_x, -1.0);
    EXPECT_EQ(xf2_stack_top()->kind, kXfTranslate | kXfScale | kXfRotate);
}

TEST_F(XformStack, GrowsPastItsFirstBlockAndKeepsItsBase) {
    EXPECT_EQ(xf2_stack_pop(), kGeoFail);  // only the base
    for (int i = 1; i <= 40; ++i) {
        xform2d_placement p{1, 1, 0, i, 0};
        ASSERT_EQ(xf2_stack_push_instance(&p), 0) << i;
    }
    for (int i = 40; i >= 1; --i) {
        EXPECT_EQ(xf2_stack_top()->tx, i * (i + 1) / 2) << i;
        ASSERT_EQ(xf2_stack_pop(), 0);
    }
    EXPECT_EQ(xf2_stack_top()->kind, 0);
    EXPECT_EQ(xf2_stack_pop(), kGeoFail);
    int32_t x, y;
    xf2_transform_point(-5, 6, &x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 6);
}

TEST_F(XformStack, ThreeDimensionalPlacementsScaleTurnAndMove) {
    xform3d_placement outer{2, 2, 2, 0, 0, 90, 10, 20, 30};
    ASSERT_EQ(xf3_stack_push_instance(&outer), 0);
    const int32_t unit_x[3] = {1, 0, 0};
    int32_t out[3];
    xf3_transform_point(unit_x, out);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 22);
    EXPECT_EQ(out[2], 30);
    xform3d_placement inner{1, 1, 1, 0, 0, 0, 1, 0, 0};
    ASSERT_EQ(xf3_stack_push_instance(&inner), 0);
    const int32_t origin[3] = {0, 0, 0};
    xf3_transform_point(origin, out);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 22);

    double m[4][3];
    ASSERT_EQ(xf3_stack_pop_matrix(m), 0);
    EXPECT_DOUBLE_EQ(m[3][1], 22.0);
    EXPECT_DOUBLE_EQ(m[0][1], 2.0);
    ASSERT_EQ(xf3_stack_pop(), 0);
    EXPECT_EQ(xf3_stack_pop(), kGeoFail);
    EXPECT_EQ(xf3_stack_pop_matrix(m), kGeoFail);

    const double half[4][3] = {{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0, 0, 0}};
    ASSERT_EQ(xf3_stack_push_matrix(half), 0);
    const int32_t p[3] = {3, -3, 5};
    xf3_transform_point(p, out);
    EXPECT_EQ(out[0], 1);  // truncated toward zero
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 2);
}

TEST_F(XformStack, PlacedExtentsMustStayInTheWorld) {
    const int32_t box[6] = {0, 0, 10, 10, 0, 10};
    int32_t lo[3] = {-7, -7, -7}, hi[3] = {-7, -7, -7};
    xform_fit_placement p{100, 100, 0, 1, 1, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(xf_extents_fit_world(0, box, &p, lo, hi), 0);
    EXPECT_EQ(lo[0], 100);
    EXPECT_EQ(hi[1], 110);

    p.angle_z = 90;  // corners turned about the base point, then placed turned
    ASSERT_EQ(xf_extents_fit_world(0, box, &p, lo, hi), 0);
    EXPECT_EQ(hi[0], 90);
    EXPECT_EQ(hi[1], 90);

    // Turned by 22.5 twice, the box's minimum and maximum corners end on x = 0 while the
    // other two swing out to x = 6 and x = -7: only the two corners handed back are
    // tested, so a world that ends at x = -6 still takes the placement.
    ctx_set_world_limits(-6, -1000, 9, 1000);
    p = {0, 0, 0, 1, 1, 1, 0, 0, 22.5, 0, 0};
    ASSERT_EQ(xf_extents_fit_world(0, box, &p, lo, hi), 0);
    EXPECT_EQ(hi[0], 0);
    EXPECT_EQ(hi[1], 13);
    // One that ends below the maximum corner does not.
    ctx_set_world_limits(-6, -1000, 9, 12);
    EXPECT_EQ(xf_extents_fit_world(0, box, &p, lo, hi), kGeoFail);
    EXPECT_EQ(xf2_stack_top()->kind, 0);
    WorldTest::restore();

    p = {999999995, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(xf_extents_fit_world(0, box, &p, lo, hi), kGeoFail);
    EXPECT_EQ(xf2_stack_top()->kind, 0);  // the trial placement is popped again
    p = {0, 0, 999999995, 1, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(xf_extents_fit_world(1, box, &p, lo, hi), kGeoFail);
    EXPECT_EQ(xf_extents_fit_world(0, box, &p, lo, hi), 0);  // z does not count in 2D

    const int32_t empty[6] = {1000000000, 1000000000, -1000000000, -1000000000, 0, 0};
    EXPECT_EQ(xf_extents_fit_world(1, empty, &p, lo, hi), 0);
    ctx_set_xf_nesting(1);
    p.insert_x = 999999995;
    lo[0] = -7;
    EXPECT_EQ(xf_extents_fit_world(0, box, &p, lo, hi), 0);  // inside an instance: no test
    EXPECT_EQ(lo[0], -7);
}
