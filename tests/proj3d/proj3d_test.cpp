// Projection of 3D points and segments in the three projection kinds, clipping against
// the perspective view volume, and the way back from the projection plane and the screen.
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "display/view_map.h"
#include "display/proj3d.h"
#include "view3d_fixture.h"

namespace {

const int32_t kOrigin[3] = {0, 0, 0};
const double kZUp[3] = {0, 0, 1};

struct P2 {
    int32_t x, y;
    bool operator==(const P2&) const = default;
};

std::ostream& operator<<(std::ostream& os, const P2& p) { return os << "(" << p.x << ", " << p.y << ")"; }

}  // namespace

class Projection : public View3dTest {
protected:
    // Perspective from 1000 units in front of the origin (looking along +y, z up) with a
    // cone of 90 degrees: fore plane 10, back plane 2500, perspective factor 1000, so a
    // point at depth D from the eye lands at its x and z times 1000 / D.
    void front_perspective() {
        const int32_t eye[3] = {0, -1000, 0};
        set_view(eye, kOrigin, kZUp, 0);
    }
};

TEST_F(Projection, ParallelViewsProjectEveryPoint) {
    struct Case {
        int32_t eye[3], focal[3];
        double up[3];
        int16_t kind;
        double oblique_angle, oblique_scale;
        int32_t p[3];
        P2 expected;
    } cases[] = {
        // Top view about a focal point: x and y less the focal point's.
        {{100, 200, 50}, {100, 200, 0}, {0, 1, 0}, 1, 0, 0, {150, 260, 999}, {50, 60}},
        // Front view: x across, z up.
        {{0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 1, 0, 0, {3, -77, 5}, {3, 5}},
        // Side view from +x: -y... across is y, z up.
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1, 0, 0, {8, 3, 5}, {3, 5}},
        // Oblique top view, 45 degrees at half depth: (-0.354 z, -0.354 z) is added.
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 2, 45, 0.5, {0, 0, 100}, {-35, -35}},
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 2, 45, 0.5, {10, 0, -2}, {11, 1}},  // 10.707, 0.707 rounded
        // Isometric-like: from (1, 1, 1); the origin's neighbours land on the unit
        // directions of the screen.
        {{1000, 1000, 1000}, {0, 0, 0}, {0, 0, 1}, 1, 0, 0, {0, 0, 1000}, {0, 816}},
        {{1000, 1000, 1000}, {0, 0, 0}, {0, 0, 1}, 1, 0, 0, {1000, 0, 0}, {-707, -408}},
    };
    for (const Case& c : cases) {
        cur_krv->oblique_angle = c.oblique_angle;
        cur_krv->oblique_scale = c.oblique_scale;
        set_view(c.eye, c.focal, c.up, c.kind);
        P2 got{};
        ASSERT_EQ(view_project_3d_point(c.p, &got.x, &got.y), 0);
        EXPECT_EQ(got, c.expected) << c.p[0] << " " << c.p[1] << " " << c.p[2];
        // Any point projects in a parallel view, one behind the eye too.
        const int32_t behind[3] = {c.eye[0] * 3, c.eye[1] * 3, c.eye[2] * 3};
        EXPECT_EQ(view_project_3d_point(behind, &got.x, &got.y), 0);
    }
}

TEST_F(Projection, PerspectiveDividesByDepthAndRefusesWhatItCannotSee) {
    front_perspective();
    struct Case {
        int32_t p[3];
        int16_t result;
        P2 expected;
    } cases[] = {
        {{100, 0, 50}, 0, {100, 50}},       // on the focal plane: as it is
        {{100, 1000, 50}, 0, {50, 25}},     // twice as far: half as large
        {{-3, -500, 1}, 0, {-6, 2}},        // 1 / 0.5 = 2: half the distance, twice the size
        {{0, -2000, 0}, kGeoFail, {}},      // behind the eye
        {{0, -995, 0}, kGeoFail, {}},       // nearer than the fore plane
        {{0, 1600, 0}, kGeoFail, {}},       // beyond the back plane
        {{2000, 0, 0}, kGeoFail, {}},       // outside the cone
        {{0, 0, -1001}, kGeoFail, {}},
    };
    for (const Case& c : cases) {
        P2 got{-1, -1};
        EXPECT_EQ(view_project_3d_point(c.p, &got.x, &got.y), c.result) << c.p[0] << " " << c.p[1];
        if (c.result == 0) {
            EXPECT_EQ(got, c.expected) << c.p[0] << " " << c.p[1];
        }
    }
}

TEST_F(Projection, PerspectiveSegmentsAreCutToTheViewVolume) {
    front_perspective();
    struct Case {
        int32_t a[3], b[3];
        int16_t result;
        P2 ea, eb;
    } cases[] = {
        // Wholly visible: both ends divided by their own depth.
        {{100, 0, 0}, {100, 1000, 0}, 0, {100, 0}, {50, 0}},
        // One end behind the eye: cut where the segment enters the cone (x = depth / 1,
        // at depth 100), both ends finite.
        {{100, 0, 0}, {100, -2000, 0}, 0, {100, 0}, {1000, 0}},
        // The same the other way round: the first end is moved.
        {{100, -2000, 0}, {100, 0, 0}, 0, {1000, 0}, {100, 0}},
        // Beyond the back plane at both ends: rejected at once.
        {{0, 1600, 0}, {50, 3000, 10}, kGeoFail, {}, {}},
        // Behind the eye at both ends.
        {{0, -1500, 0}, {10, -3000, 0}, kGeoFail, {}, {}},
        // Crossing behind the eye from one side to the other.
        {{-3000, -1100, 0}, {3000, -1100, 0}, kGeoFail, {}, {}},
    };
    for (const Case& c : cases) {
        P2 a{}, b{};
        EXPECT_EQ(view_project_3d_segment(c.a, c.b, &a.x, &a.y, &b.x, &b.y), c.result) << c.a[1] << " " << c.b[1];
        if (c.result != 0) continue;
        EXPECT_EQ(a, c.ea) << c.a[1] << " " << c.b[1];
        EXPECT_EQ(b, c.eb) << c.a[1] << " " << c.b[1];
    }
}

TEST(HomogeneousClip, SegmentsAndOutcodes) {
    double d[6];
    int16_t code;
    const double inside[4] = {0.5, -0.5, 0.5, 1};
    homog_outcode(inside, d, &code);
    EXPECT_EQ(code, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double broken[4] = {nan, 0, 0.5, 1};
    homog_outcode(broken, d, &code);
    EXPECT_EQ(code, 1 | 2);  // a distance that is no number counts as outside
    const double far[4] = {0, 0, 3, 1};
    homog_outcode(far, d, &code);
    EXPECT_EQ(code, 32);

    // Beyond the far plane at both ends: the common bit rejects before any division.
    double a[4] = {0, 0, 3, 1}, b[4] = {0.5, 0, 2, 1};
    EXPECT_EQ(homog_clip_segment(a, b), kGeoFail);
    EXPECT_EQ(a[2], 3.0);
    // Crossing the side plane x = w: the outside end is moved onto it.
    double c[4] = {0, 0, 0.5, 1}, e[4] = {2, 0, 0.5, 1};
    ASSERT_EQ(homog_clip_segment(c, e), 0);
    EXPECT_DOUBLE_EQ(e[0], 1.0);
    EXPECT_DOUBLE_EQ(c[0], 0.0);
    // Crossing two planes, one at each end.
    double f[4] = {-2, 0, 0.5, 1}, g[4] = {0, 0, 1.25, 1};
    ASSERT_EQ(homog_clip_segment(f, g), 0);
    EXPECT_DOUBLE_EQ(f[0], -1.0);
    EXPECT_DOUBLE_EQ(f[2], 0.875);
    EXPECT_DOUBLE_EQ(g[2], 1.0);
    EXPECT_NEAR(g[0], -2.0 / 3, 1e-12);
    // Entering past one plane and leaving past another that it never reaches in time.
    double h[4] = {-2, 0, 0.5, 1}, k[4] = {0, 0, 2, 1};
    EXPECT_EQ(homog_clip_segment(h, k), kGeoFail);
}

TEST(HomogeneousClip, PolygonsAgainstOnePlaneAtATime) {
    using Poly = std::vector<std::array<double, 4>>;
    auto clip_all = [](Poly poly) {
        std::vector<double> x(32), y(32), z(32), w(32);
        int16_t n = static_cast<int16_t>(poly.size());
        for (int i = 0; i < n; ++i) {
            x[i] = poly[i][0];
            y[i] = poly[i][1];
            z[i] = poly[i][2];
            w[i] = poly[i][3];
        }
        for (int16_t plane = 0; plane < kPlaneCount && n > 0; ++plane)
            poly_clip_plane(x.data(), y.data(), z.data(), w.data(), &n, plane);
        Poly out;
        for (int i = 0; i < n; ++i) out.push_back({x[i], y[i], z[i], w[i]});
        return out;
    };

    // A triangle inside the volume comes out as it went in.
    const Poly triangle = {{-5, -5, 2, 10}, {5, -5, 3, 10}, {0, 5, 4, 10}};
    EXPECT_EQ(clip_all(triangle), triangle);

    // A square reaching past x = w: the two crossings come in, the outside corners go.
    const Poly square = {{-5, -5, 5, 10}, {20, -5, 5, 10}, {20, 5, 5, 10}, {-5, 5, 5, 10}};
    const Poly cut = clip_all(square);
    const Poly expected = {{-5, -5, 5, 10}, {10, -5, 5, 10}, {10, 5, 5, 10}, {-5, 5, 5, 10}};
    EXPECT_EQ(cut, expected);

    // A triangle with one corner outside gains a vertex: two crossings for one corner.
    const Poly corner = {{0, 0, 5, 10}, {30, 0, 5, 10}, {0, 5, 5, 10}};
    const Poly four = clip_all(corner);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], (std::array<double, 4>{0, 0, 5, 10}));
    EXPECT_EQ(four[1], (std::array<double, 4>{10, 0, 5, 10}));
    EXPECT_DOUBLE_EQ(four[2][0], 10.0);
    EXPECT_DOUBLE_EQ(four[2][1], 5.0 * 20 / 30);
    EXPECT_EQ(four[3], (std::array<double, 4>{0, 5, 5, 10}));

    // Wholly outside one plane: nothing is left.
    const Poly behind = {{0, 0, -3, 10}, {1, 0, -3, 10}, {0, 1, -3, 10}};
    EXPECT_TRUE(clip_all(behind).empty());
}

TEST(HomogeneousClip, InsideTestAndGuardedCrossings) {
    struct Case {
        double p[4];
        int16_t plane, inside;
    } cases[] = {
        {{2, 0, 0.5, 1}, 1, 0}, {{2, 0, 0.5, 1}, 0, 1}, {{0, -3, 0.5, 1}, 2, 0}, {{0, 0, -1, 1}, 4, 0},
        {{0, 0, 2, 1}, 5, 0},   {{0, 0, 2, 1}, 9, 1},   {{0, 0, 0.5, 1}, 5, 1},  // inside all: inside each
    };
    for (const Case& c : cases) EXPECT_EQ(homog_inside_plane(c.p, c.plane), c.inside) << c.plane;

    double out[4];
    const double outside[4] = {2, 0, 0.5, 1}, in[4] = {0, 0, 0.5, 1};
    homog_plane_crossing(outside, in, 1, out);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    homog_plane_crossing(in, outside, 1, out);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    // Rounded, these points count as inside (1.4 -> 1 <= 1) though their exact distances
    // are negative; where the exact crossing falls beyond the edge it stays at the
    // current point instead of running away.
    const double almost[4] = {1.4, 0, 0.5, 1}, nearer[4] = {1.2, 0, 0.5, 1};
    homog_plane_crossing(almost, nearer, 1, out);
    EXPECT_DOUBLE_EQ(out[0], 1.4);
}

TEST_F(Projection, BoxExtentsSkipCornersThatCannotBeProjected) {
    front_perspective();
    const int32_t lo[3] = {-100, 0, -50}, hi[3] = {100, 1000, 50};
    int32_t x1, y1, x2, y2;
    EXPECT_EQ(project_box_3d_extents(lo, hi, &x1, &y1, &x2, &y2), 0);
    EXPECT_EQ((P2{x1, y1}), (P2{-100, -50}));
    EXPECT_EQ((P2{x2, y2}), (P2{100, 50}));

    // Wholly behind the eye: the inverted world rectangle.
    const int32_t blo[3] = {-100, -3000, -50}, bhi[3] = {100, -2000, 50};
    EXPECT_EQ(project_box_3d_extents(blo, bhi, &x1, &y1, &x2, &y2), 0);
    EXPECT_EQ((P2{x1, y1}), (P2{cur_krd->max_x, cur_krd->max_y}));
    EXPECT_EQ((P2{x2, y2}), (P2{cur_krd->min_x, cur_krd->min_y}));
}

TEST_F(Projection, BackFromTheProjectionPlane) {
    const int32_t focal[3] = {100, 200, 300};
    struct Case {
        int32_t eye[3];
        double up[3];
        int16_t kind;
    } cases[] = {
        {{100, 200, 1300}, {0, 1, 0}, 1},
        {{1100, 1200, 1300}, {0, 0, 1}, 1},
        {{100, -800, 300}, {0, 0, 1}, 0},
        {{900, -400, 700}, {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        set_view(c.eye, focal, c.up, c.kind);
        for (const P2 q : {P2{0, 0}, P2{250, -40}, P2{-333, 77}}) {
            int32_t world[3];
            view_unproject_point(q.x, q.y, world);
            // The point lies on the plane through the focal point facing the eye, and
            // projects back onto itself.
            double along = 0;
            for (int i = 0; i < 3; ++i) along += (world[i] - focal[i]) * cur_krv->orient[i][2];
            EXPECT_NEAR(along, 0, 1.0);
            P2 back{};
            ASSERT_EQ(view_project_3d_point(world, &back.x, &back.y), 0);
            EXPECT_NEAR(back.x, q.x, 1);
            EXPECT_NEAR(back.y, q.y, 1);
        }
    }
    // In a top view the way back is exact: the focal point plus the plane point.
    set_view(cases[0].eye, focal, cases[0].up, 1);
    int32_t world[3];
    view_unproject_point(-7, 9, world);
    EXPECT_EQ(world[0], 93);
    EXPECT_EQ(world[1], 209);
    EXPECT_EQ(world[2], 300);
}

TEST_F(Projection, ScreenRaysMeetPlanes) {
    cur_krv->int_scale = 10;
    cur_krv->world[0] = -1000;
    cur_krv->world[1] = -800;
    cur_krv->world[2] = 1000;
    cur_krv->world[3] = 800;
    const int16_t sx = 230, sy = 170;
    int32_t x, y;
    screen_to_world(sx, sy, &x, &y);
    const double z_normal[3] = {0, 0, 1}, y_normal[3] = {0, 1, 0};
    const int32_t floor[3] = {0, 0, -100}, wall[3] = {0, 1000, 0};
    int32_t out[3];

    // Top view: straight down onto the floor, whatever its height.
    const int32_t top[3] = {50, 60, 1000}, focal[3] = {50, 60, 0};
    set_view(top, focal, std::array<double, 3>{0, 1, 0}.data(), 1);
    ASSERT_EQ(screen_to_plane_3d(sx, sy, z_normal, floor, out), 0);
    EXPECT_EQ(out[0], x + 50);
    EXPECT_EQ(out[1], y + 60);
    EXPECT_EQ(out[2], -100);
    // A ray parallel to the plane meets it nowhere.
    EXPECT_EQ(screen_to_plane_3d(sx, sy, y_normal, wall, out), kGeoFail);

    // Oblique top view at 45 degrees, half depth: 100 below, the point slides by
    // 100 x 0.354 toward the lower left.
    cur_krv->oblique_angle = 45;
    cur_krv->oblique_scale = 0.5;
    set_view(top, focal, std::array<double, 3>{0, 1, 0}.data(), 2);
    ASSERT_EQ(screen_to_plane_3d(sx, sy, z_normal, floor, out), 0);
    EXPECT_EQ(out[0], x + 50 - 35);
    EXPECT_EQ(out[1], y + 60 - 35);
    EXPECT_EQ(out[2], -100);
    // Projected again, the point lands where the screen point is.
    P2 back{};
    ASSERT_EQ(view_project_3d_point(out, &back.x, &back.y), 0);
    EXPECT_NEAR(back.x, x, 1);
    EXPECT_NEAR(back.y, y, 1);

    // Perspective from the front: the ray from the eye through the focal-plane point;
    // at the focal plane the point itself, twice as far twice as far out.
    front_perspective();
    const int32_t focal_plane[3] = {0, 0, 0};
    ASSERT_EQ(screen_to_plane_3d(sx, sy, y_normal, focal_plane, out), 0);
    EXPECT_EQ(out[0], x);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], y);
    ASSERT_EQ(screen_to_plane_3d(sx, sy, y_normal, wall, out), 0);
    EXPECT_EQ(out[0], 2 * x);
    EXPECT_EQ(out[1], 1000);
    EXPECT_EQ(out[2], 2 * y);
}
