// The interface's plane geometry: results mapped to the interface's codes, outputs
// cleared on failure.
#include <gtest/gtest.h>

#include "../store/drawing_fixture.h"
#include "api/api_geometry.h"
#include "kro_constants.h"

namespace {

class GeometryApi : public DrawingTest {};

TEST_F(GeometryApi, AnswersAndCodes) {
    double angle = 0;
    const KRO_DD_POINT o{0, 0}, a10{1000, 176}, a350{1000, -176};
    KroAngle(&o, &a10, &o, &a350, &angle);
    EXPECT_NEAR(angle, 20, 0.05);

    // Segments that meet only on their extensions.
    KRO_DD_POINT at{};
    int16_t within = 0;
    const KRO_DD_POINT p1{0, 0}, p2{10, 0}, p3{20, -5}, p4{20, 5};
    EXPECT_EQ(KroIntersection(&p1, &p2, &p3, &p4, &at, &within), KRO_OK);
    EXPECT_EQ(within, KRO_FALSE);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(at.y, 0);

    // Circles apart: no points, both cleared.
    KRO_DD_POINT a{7, 7}, b{7, 7};
    const KRO_DD_POINT c1{0, 0}, c2{1000, 0};
    EXPECT_EQ(KroIntrCc(&c1, 10, &c2, 10, &a, &b), KRO_ERROR);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(b.y, 0);

    // Corners in either order.
    const KRO_DD_POINT p{5, 5}, lo{0, 0}, hi{10, 10};
    EXPECT_EQ(KroPtinbox(&p, &lo, &hi), KRO_TRUE);
    EXPECT_EQ(KroPtinbox(&p, &hi, &lo), KRO_TRUE);

    // A point inside a circle has no tangents.
    KRO_DD_POINT t1{}, t2{};
    EXPECT_EQ(KroTanPts(&c1, 100, &p, &t1, &t2), KRO_ERROR);
    const KRO_DD_POINT far{200, 0};
    EXPECT_EQ(KroTanPts(&c1, 100, &far, &t1, &t2), KRO_OK);

    // The foot of (50, 30) on the vertical (0,0)-(0,100).
    KRO_DD_POINT foot{};
    const KRO_DD_POINT v1{0, 0}, v2{0, 100}, q{50, 30};
    EXPECT_EQ(KroNormal(&v1, &v2, &q, &foot), KRO_OK);
    EXPECT_EQ(foot.x, 0);
    EXPECT_EQ(foot.y, 30);

    int32_t d = 0;
    const KRO_DD_POINT e{3, 4};
    KroWorldDist(&o, &e, &d);
    EXPECT_EQ(d, 5);
    KRO_DD_POINT r{10, 0};
    EXPECT_EQ(KroRotatePoint(&r, &o, 90), KRO_OK);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 10);
}

}  // namespace
