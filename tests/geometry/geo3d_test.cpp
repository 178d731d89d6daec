/*
 * Exercises the 3D helpers: point transforms, world and clip box tests, nearest points and planes,
 * conversion between angles and matrices, and 4x4 products. Points are whole numbers, while
 * directions, angles and matrices are doubles. Matrices are flat arrays of 16 stored by rows and
 * meant for row vectors, so the translation sits in elements 12 to 14 and the left factor of a
 * product acts first. World limits and the grid filter are shared state, and the tests that set
 * them use a fixture that restores both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "display/view3d_orient.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "world.h"

class Geo3d : public WorldTest {};

TEST_F(Geo3d, RotationTruncatesAndScalingRounds) {
    int32_t x = 10, y = 0, z = 7;
    // The arguments after the point are the centre of rotation and then the angles about x, y and
    // z.
    ASSERT_EQ(geo_rotate_point_3d(&x, &y, &z, 0, 0, 0, 0, 0, 90), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(z, 7);
    x = 10, y = 0, z = 0;
    ASSERT_EQ(geo_rotate_point_3d(&x, &y, &z, 0, 0, 0, 0, 0, 60), 0);  // (5, 8.66, 0)
    EXPECT_EQ(x, 5);
    // The exact value 8.66 is cut to 8, whereas the 2D rotation of the same point rounds to 9.
    EXPECT_EQ(y, 8);
    x = 0, y = 10, z = 0;
    // Relative to the centre (0, 5, 0) the point is 5 along y; the turn moves that onto z, giving
    // (0, 5, 5).
    ASSERT_EQ(geo_rotate_point_3d(&x, &y, &z, 0, 5, 0, 90, 0, 0), 0);  // about x, from y to z
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(z, 5);

    x = 3, y = -3, z = 5;
    ASSERT_EQ(geo_scale_point_3d(&x, &y, &z, 0.5, 0.5, 0.5), 0);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 3);
}

TEST_F(Geo3d, ZIsTestedAgainstTheXLimits) {
    ctx_set_world_limits(-100, -1000, 100, 1000);
    EXPECT_EQ(geo_point_in_world_3d(0, 500, 100), 0);
    // z = 101 would fit the y limit of 1000 but exceeds the x limit of 100.
    EXPECT_EQ(geo_point_in_world_3d(0, 500, 101), kGeoFail);
    EXPECT_EQ(geo_point_in_world_3d(0, 1001, 0), kGeoFail);
    int32_t x = 0, y = 0, z = 80;
    // z would become 160, above 100. The coordinates stay as they were when the call is refused.
    EXPECT_EQ(geo_scale_point_3d(&x, &y, &z, 1, 1, 2), kGeoFail);
    EXPECT_EQ(z, 80);
    x = 0, y = 500, z = 0;  // y turned onto z: inside the y limits, outside the x limits
    EXPECT_EQ(geo_rotate_point_3d(&x, &y, &z, 0, 0, 0, 90, 0, 0), kGeoFail);
    EXPECT_EQ(y, 500);
}

TEST_F(Geo3d, PointsOnSegmentsAndPlanes) {
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    struct Case {
        int16_t clamp;
        int32_t p[3], expected[3];
    } cases[] = {
        {0, {15, 5, 0}, {15, 0, 0}}, {1, {15, 5, 0}, {10, 0, 0}}, {1, {-5, 3, 3}, {0, 0, 0}},
        {1, {4, 9, -9}, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t out[3];
        // With clamp 0 the endless line is used, so (15, 5, 0) lands on x = 15; with clamp 1 it is
        // held at the end point x = 10.
        geo_nearest_on_segment_3d(c.clamp, a, b, c.p, out);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.expected[i]) << c.p[0] << " " << i;
    }
    int32_t out[3];
    // Both ends are the same, so the squared length that would divide the projection is zero.
    geo_nearest_on_segment_3d(1, a, a, b, out);  // a degenerate segment is its point
    EXPECT_EQ(out[0], 0);

    const int32_t pa[2] = {0, 0}, pb[2] = {10, 0}, pp[2] = {5, 0};
    const int32_t c[3] = {0, 0, 0}, d[3] = {10, 20, 31};
    // pp lies halfway from pa to pb, and the same fraction is applied from c to d: (5, 10, 15.5).
    geo_proportional_point(pa, pb, pp, c, d, out);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], 16);  // 15.5 rounds away from zero

    const double p1[3] = {0, 0, -10}, p2[3] = {0, 0, 10}, n[3] = {0, 0, 1};
    const int32_t q[3] = {0, 0, 5};
    ASSERT_EQ(geo_intersect_line_plane(p1, p2, n, q, out), 0);
    EXPECT_EQ(out[2], 5);
    const double flat[3] = {10, 0, -10.00001};  // direction . normal below 0.0001
    // The direction is (10, 0, -0.00001), so its product with the normal is -0.00001: small enough
    // to count as parallel although not exactly zero.
    EXPECT_EQ(geo_intersect_line_plane(p1, flat, n, q, out), kGeoFail);
}

TEST(Geo3dCollinear, PointsOnBothSidesOfTheFirstAreOnOneLine) {
    struct Case {
        int32_t b[3], c[3];
        int16_t expected;
    } cases[] = {
        {{10, 0, 0}, {20, 0, 0}, 1},
        {{10, 0, 0}, {-10, 0, 0}, 1},  // opposite sides: still one line, no plane
        {{0, 0, 0}, {5, 6, 7}, 1},
        {{10, 0, 0}, {0, 10, 0}, 0},
        {{10, 10, 10}, {-30, -30, -30}, 1},
    };
    const int32_t a[3] = {0, 0, 0};
    for (const Case& c : cases) {
        EXPECT_EQ(geo_collinear_3d(a, c.b, c.c), c.expected) << c.c[0];
        double normal[3] = {9, 9, 9};
        // This function returns 1 when it has a normal and 0 for points on one line, the reverse
        // of the collinear test and unlike the functions that return 0 for success.
        EXPECT_EQ(geo_plane_normal(a, c.b, c.c, normal), 1 - c.expected);
        if (c.expected) {
            EXPECT_EQ(normal[0], 9.0);  // no normal written for a line
        } else {
            // The single case with a plane has b along x and c along y, so the unit normal points
            // along +z.
            EXPECT_DOUBLE_EQ(normal[2], 1.0);
        }
    }
}

TEST_F(Geo3d, GridFilterComparesTheExtentsOnAllAxes) {
    // Extents are stored as x min, y min, x max, y max, z min, z max.
    const int32_t inside[6] = {10, 10, 20, 20, 10, 20};
    const int32_t touching[6] = {-50, -50, 0, 0, -5, 0};
    // x and y lie inside the clip box and only z, 101 to 120, is beyond its end at 100, so a test
    // of two axes would let it through.
    const int32_t beside[6] = {10, 10, 20, 20, 101, 120};
    EXPECT_EQ(geo_extents_in_clip_box(beside), 1);  // filter off
    const int32_t origin[3] = {0, 0, 0}, extent[3] = {100, 100, 100};
    ctx_set_view_grid3d_box(origin, extent);
    ctx_set_grid3d_filter(1);
    EXPECT_EQ(geo_extents_in_clip_box(inside), 1);
    EXPECT_EQ(geo_extents_in_clip_box(touching), 1);
    EXPECT_EQ(geo_extents_in_clip_box(beside), 0);
}

TEST(ViewAngles, MatrixAndAnglesAreConsistent) {
    double m[16];
    matrix_from_angles(10, 20, 30, m);
    double a, b, c;
    matrix_to_angles(m, &a, &b, &c);
    EXPECT_NEAR(a, 10, 1e-9);
    EXPECT_NEAR(b, 20, 1e-9);
    EXPECT_NEAR(c, 30, 1e-9);
    // Angles are not unique for a given matrix, notably with 90 about y, where turns about x and z
    // become interchangeable. So the matrices rebuilt from the angles are compared, not the
    // angles.
    const double angles[][3] = {{0, 0, 90}, {0, 90, 0}, {35, 0, 0}, {0, -40, 90}};
    for (const auto& t : angles) {
        matrix_from_angles(t[0], t[1], t[2], m);
        double back[16];
        matrix_to_angles(m, &a, &b, &c);
        matrix_from_angles(a, b, c, back);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(back[i], m[i], 1e-9) << t[0] << t[1] << t[2];
    }
    matrix_from_angles(0, 0, 90, m);  // x turns onto y, counter-clockwise about z
    // Exact equality holds only if the cosine of 90 degrees is a true zero; the library cosine of
    // pi / 2 leaves about 6e-17.
    EXPECT_EQ(m[0], 0.0);
    EXPECT_EQ(m[1], 1.0);
    EXPECT_EQ(m[4], -1.0);
}

TEST(Geo3dCompose, ScalesMultiplyAndAnglesAdd) {
    double sx = 2, sy = 2, sz = 2, ax = 0, ay = 0, az = 30;
    geo_scale_rotate_points_3d(&sx, &sy, &sz, &ax, &ay, &az, 1, 1, 1, 0, 0, 0);
    // Unit scales and zero angles must leave the current values exactly as they are.
    EXPECT_EQ(az, 30.0);  // nothing to compose
    // The six pointers are both input and result: 2 * 3 = 6 and 30 + 60 = 90. Adding the angles is
    // right here because both turns are about z.
    geo_scale_rotate_points_3d(&sx, &sy, &sz, &ax, &ay, &az, 3, 3, 3, 0, 0, 60);
    EXPECT_EQ(sx, 6.0);
    EXPECT_EQ(sz, 6.0);
    EXPECT_NEAR(ax, 0, 1e-9);
    EXPECT_NEAR(ay, 0, 1e-9);
    EXPECT_NEAR(az, 90, 1e-9);
}

TEST(Mat4, ProductsAndTransformsOfRowVectors) {
    const double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};  // translation
    const double s[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};  // scale
    const double p[4] = {1, 1, 1, 1};
    double out[4];
    mat4_transform_row(p, t, out);
    EXPECT_EQ(out[0], 6.0);
    EXPECT_EQ(out[2], 8.0);
    mat4_transform_column(p, t, out);  // column form: the translation row is the last row
    EXPECT_EQ(out[0], 1.0);
    // 5 + 6 + 7 + 1 = 19.
    EXPECT_EQ(out[3], 19.0);
    double xy[2];
    const double p3[3] = {1, 1, 1};
    mat4_project_xy(p3, t, xy);  // no translation
    EXPECT_EQ(xy[0], 1.0);
    EXPECT_EQ(xy[1], 1.0);

    double st[16], ts[16];
    mat4_multiply(s, t, st);  // scale first, then translate
    mat4_multiply(t, s, ts);
    mat4_transform_row(p, st, out);
    // Scale then translate gives 1 * 2 + 5 = 7; the other order gives (1 + 5) * 2 = 12.
    EXPECT_EQ(out[0], 7.0);
    mat4_transform_row(p, ts, out);
    EXPECT_EQ(out[0], 12.0);
    double a[16], b[16];
    std::copy(s, s + 16, a);
    std::copy(t, t + 16, b);
    // The result overwrites an operand, so the product must not be written while its inputs are
    // still being read.
    mat4_multiply(a, b, a);  // in place, A as the result
    mat4_multiply(ts, b, b);  // and B as the result
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], st[i]) << i;
    // st is reused for the expected value of the second product, so the comparison with a has to
    // come before this.
    mat4_multiply(ts, t, st);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], st[i]) << i;
}
