// The 3D view orientation and projection matrices, the angle matrices and the rotation
// helpers of the 3D commands.
#include <climits>
#include <cmath>
#include <cstring>

#include "view3d_fixture.h"
#include "geometry/geo3d.h"

namespace {

const double kRoot3 = std::sqrt(3.0);
const double kHalfRoot2 = std::sqrt(0.5);

}  // namespace

TEST_F(View3dTest, LookAtMakesRightUpAndBackwardColumns) {
    struct Case {
        int32_t eye[3], focal[3];
        double up[3];
        double right[3], upward[3], backward[3];
    } cases[] = {
        // From (1, 1, 1) toward the origin, z up: backward is (1, 1, 1) / sqrt 3 and the
        // up column keeps a positive z.
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 1},
         {-kHalfRoot2, kHalfRoot2, 0},
         {-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0)},
         {1 / kRoot3, 1 / kRoot3, 1 / kRoot3}},
        // Top view: the identity.
        {{5, 7, 100}, {5, 7, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Front view, looking along +y with z up; a head-up leaning toward the eye is
        // made perpendicular.
        {{0, -50, 0}, {0, 0, 0}, {0, -3, 4}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(view_look_at(c.eye, c.focal, c.up, 0), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cur_krv->orient[i][0], c.right[i], 1e-12) << i;
            EXPECT_NEAR(cur_krv->orient[i][1], c.upward[i], 1e-12) << i;
            EXPECT_NEAR(cur_krv->orient[i][2], c.backward[i], 1e-12) << i;
            EXPECT_EQ(cur_krv->orient[i][3], 0.0);
            EXPECT_EQ(cur_krv->orient[3][i], 0.0);
        }
        EXPECT_EQ(cur_krv->orient[3][3], 1.0);
        EXPECT_NEAR(cur_krv->eye_distance, geo_distance_3d(c.eye, c.focal), 1e-9);
    }
}

TEST_F(View3dTest, LookAtRefusesDegenerateViewsAndKeepsTheOldOne) {
    const int32_t eye[3] = {0, -50, 0}, focal[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    ASSERT_EQ(view_look_at(eye, focal, up, 1), 0);
    double before[4][4];
    std::memcpy(before, cur_krv->orient, sizeof before);
    const double distance = cur_krv->eye_distance;

    const int32_t same[3] = {0, 0, 0};
    const double along[3] = {0, 2, 0}, none[3] = {0, 0, 0};
    EXPECT_EQ(view_look_at(same, focal, up, 1), kGeoFail);   // station on the focal point
    EXPECT_EQ(view_look_at(eye, focal, along, 1), kGeoFail);  // head-up along the view
    EXPECT_EQ(view_look_at(eye, focal, none, 1), kGeoFail);
    EXPECT_EQ(std::memcmp(before, cur_krv->orient, sizeof before), 0);
    EXPECT_EQ(cur_krv->eye_distance, distance);
}

TEST_F(View3dTest, PerspectivePlanesFollowTheEyeDistance) {
    struct Case {
        int32_t eye_y;
        int16_t adjust;
        int32_t fore, back;
        int32_t fore_after, back_after;
    } cases[] = {
        {-50, 1, 0, 0, 1, 125},     // trunc(0.5) = 0 becomes 1
        {-1000, 1, 3, 7, 10, 2500},  // adjusted whatever was set
        {-100, 0, 0, 0, 1, 250},
        {-100, 0, 0, 400, 1, 400},   // only the fore plane is made 1
        {-100, 0, 20, 0, 20, 250},
    };
    const int32_t focal[3] = {0, 0, 0};
    for (const Case& c : cases) {
        const int32_t eye[3] = {0, c.eye_y, 0};
        std::memcpy(cur_krv->eye, eye, sizeof eye);
        std::memcpy(cur_krv->focal, focal, sizeof focal);
        cur_krv->plane_adjust = c.adjust;
        cur_krv->fore_plane = c.fore;
        cur_krv->back_plane = c.back;
        cur_krv->cone = 90;
        cur_krv->projection = 1;
        view_set_projection_kind(0, 0);
        EXPECT_EQ(cur_krv->fore_plane, c.fore_after) << c.eye_y << " " << c.adjust;
        EXPECT_EQ(cur_krv->back_plane, c.back_after) << c.eye_y << " " << c.adjust;
        // The elements of the cone, with t = tan 45 = 1.
        const double fore = c.fore_after, g = 1.0 - fore / c.back_after;
        EXPECT_DOUBLE_EQ(cur_krv->proj[2][2], -fore / (fore * g));
        EXPECT_DOUBLE_EQ(cur_krv->proj[3][2], -fore / g);
        EXPECT_DOUBLE_EQ(cur_krv->proj[2][3], -1.0);
        EXPECT_DOUBLE_EQ(cur_krv->perspective_half_size, -c.eye_y);
    }
}

TEST_F(View3dTest, ParallelProjectionMatrices) {
    cur_krv->oblique_angle = 45;
    cur_krv->oblique_scale = 0.5;
    cur_krv->projection = 1;
    view_set_projection_kind(2, 0);
    EXPECT_EQ(cur_krv->projection, 2);
    EXPECT_NEAR(cur_krv->proj[2][0], -0.5 * kHalfRoot2, 1e-15);
    EXPECT_NEAR(cur_krv->proj[2][1], -0.5 * kHalfRoot2, 1e-15);
    EXPECT_EQ(cur_krv->proj[0][0], 1.0);
    EXPECT_EQ(cur_krv->proj[1][1], 1.0);
    EXPECT_EQ(cur_krv->proj[3][3], 0.0);

    // Axonometric asked of an axonometric view keeps its matrix; the combine still runs.
    cur_krv->projection = 1;
    cur_krv->proj[2][2] = 7.0;
    const int32_t eye[3] = {0, 0, 10}, focal[3] = {0, 0, 0};
    const double up[3] = {0, 1, 0};
    ASSERT_EQ(view_look_at(eye, focal, up, 0), 0);
    view_set_projection_kind(1, 1);
    EXPECT_EQ(cur_krv->proj[2][2], 7.0);
    EXPECT_EQ(cur_krv->combined[2][2], 7.0);
    // From another kind it is made afresh.
    cur_krv->projection = 2;
    view_set_projection_kind(1, 1);
    EXPECT_EQ(cur_krv->proj[2][2], 0.0);
    EXPECT_EQ(cur_krv->proj[2][0], 0.0);
}

TEST_F(View3dTest, EyePlacementAndAzimuth) {
    const int32_t focal[3] = {100, 200, 300};
    struct Case {
        int32_t eye[3];
        double up[3];
        int16_t result;
        double azimuth;
    } cases[] = {
        {{100, 200, 1300}, {0, 1, 0}, kGeoFail, 0},  // straight down z: no screen direction
        {{100, -800, 300}, {0, 0, 1}, 0, 0},         // front view: z points up
        {{100, -800, 300}, {1, 0, 1}, 0, 45},        // rolled: z leans to the left
        {{1100, 200, 300}, {0, 0, -1}, 0, 180},      // upside down
    };
    for (const Case& c : cases) {
        std::memcpy(cur_krv->eye, c.eye, sizeof c.eye);
        std::memcpy(cur_krv->focal, focal, sizeof focal);
        ASSERT_EQ(view_look_at(c.eye, focal, c.up, 0), 0);
        double angle = -1;
        EXPECT_EQ(view_azimuth(&angle), c.result);
        EXPECT_NEAR(angle, c.azimuth, 1e-9) << c.eye[0] << " " << c.eye[1];

        // The station goes back where it was, and the head-up becomes the up column.
        cur_krv->eye[0] = cur_krv->eye[1] = cur_krv->eye[2] = 0;
        view_place_eye(1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cur_krv->eye[i], c.eye[i], 1) << i;
            EXPECT_DOUBLE_EQ(cur_krv->up[i], cur_krv->orient[i][1]);
        }
    }
}

TEST(ViewAngles, MatrixFromAnglesAndBack) {
    double m[16], a, b, c;
    matrix_from_angles(10, 20, 30, m);
    matrix_to_angles(m, &a, &b, &c);
    EXPECT_NEAR(a, 10, 1e-9);
    EXPECT_NEAR(b, 20, 1e-9);
    EXPECT_NEAR(c, 30, 1e-9);

    // Every branch of the way back gives angles of the same matrix, the turns about a
    // right angle of y (where two angles stand for one) included.
    const double angles[][3] = {{0, 0, 0}, {-40, 70, 120}, {0, 0, 90}, {30, 0, 0}, {25, 90, 40}, {0, -90, 0},
                                {90, 45, 0}, {0, 0, 180}};
    for (const auto& in : angles) {
        matrix_from_angles(in[0], in[1], in[2], m);
        matrix_to_angles(m, &a, &b, &c);
        double back[16];
        matrix_from_angles(a, b, c, back);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(back[i], m[i], 1e-9) << in[0] << " " << in[1] << " " << in[2];
    }
}

TEST(ViewAngles, RotationsAboutAnAxis) {
    struct Case {
        double axis[3];
        double angle;
        int32_t p[3], centre[3], expected[3];
    } cases[] = {
        {{0, 0, 1}, 90, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}},
        {{0, 0, 5}, 90, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}},     // the axis is normalised
        {{1, 0, 0}, 90, {0, 10, 0}, {0, 0, 0}, {0, 0, 10}},
        {{0, 1, 0}, 90, {0, 0, 10}, {0, 0, 0}, {10, 0, 0}},
        {{1, 1, 1}, 120, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}},    // a third of a turn about the diagonal
        {{0, 0, 1}, 180, {15, 5, 7}, {10, 5, 0}, {5, 5, 7}},    // about an axis through the centre
        {{0, 0, 1}, 45, {10, 0, 0}, {0, 0, 0}, {7, 7, 0}},      // 7.07 rounded
        {{0, 0, 1}, 0, {3, 4, 5}, {0, 0, 0}, {3, 4, 5}},
        {{0, 0, 0}, 90, {3, 4, 5}, {0, 0, 0}, {3, 4, 5}},       // no axis: nothing turns
    };
    for (const Case& c : cases) {
        int32_t p[3] = {c.p[0], c.p[1], c.p[2]};
        point_rotate_about_axis(p, c.centre, c.angle, c.axis);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], c.expected[i]) << c.angle << " " << i;
    }
}

TEST(ViewAngles, StepsAndWalkLimits) {
    int32_t p[3] = {1, 2, 3};
    const double dir[3] = {0.6, -0.8, 0};
    point_step_along(p, 10, dir);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[1], -6);
    EXPECT_EQ(p[2], 3);
    point_step_along(p, 2.5, dir);  // 1.5 and -2 rounded away from zero
    EXPECT_EQ(p[0], 9);
    EXPECT_EQ(p[1], -8);
    point_step_along(p, 0, dir);
    EXPECT_EQ(p[0], 9);

    const int32_t c[3] = {0, 0, 0}, q[3] = {100, 0, 0};
    struct Case {
        int32_t p[3];
        int16_t flag, result;
    } cases[] = {
        {{50, 10, 0}, 0, 0},           // still on the near side of the centre
        {{-5, 10, 0}, 0, kGeoFail},    // passed it
        {{0, 30, -1}, 0, kGeoFail},    // right across: the z sign decides
        {{0, 30, -1}, 1, 0},
        {{0, 30, 1}, 1, kGeoFail},
        {{0, 30, 0}, 1, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(walk_within_test(q, k.p, c, k.flag), k.result) << k.p[0] << " " << k.p[2];
    // The dot product of far-apart coordinates passes 64 bits: it must not wrap.
    const int32_t corner[3] = {INT32_MIN, INT32_MIN, 0};
    EXPECT_EQ(walk_within_test(corner, corner, c, 0), 0);
}

TEST_F(View3dTest, NewViewsStartAsATopView) {
    const krv* v = cur_krv;
    EXPECT_EQ(v->projection, 1);
    EXPECT_EQ(v->cone, 60);
    EXPECT_EQ(v->plane_adjust, 1);
    // Its matrices are those its own station, focal point and head-up give.
    double orient[4][4], combined[4][4];
    std::memcpy(orient, v->orient, sizeof orient);
    std::memcpy(combined, v->combined, sizeof combined);
    ASSERT_EQ(view_look_at(v->eye, v->focal, v->up, 1), 0);
    EXPECT_EQ(std::memcmp(orient, v->orient, sizeof orient), 0);
    EXPECT_EQ(std::memcmp(combined, v->combined, sizeof combined), 0);
}
