// KroGenerateCurve: one line set per curve, the pen restored, and degenerate input refused
// before anything is built.
#include <gtest/gtest.h>

#include <cstring>

#include "../builders/builders_fixture.h"
#include "api/api_builders.h"
#include "api/api_curves.h"
#include "api/api_scans.h"
#include "api/api_settings.h"
#include "kro_constants.h"

namespace {

class CurvesApi : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
        KroSetActLayer(2);
        KroSetCurColor(5);
        KroSetStyle(0);
        KroSetWeight(0);
    }
    void TearDown() override {
        obj_build_reset();
        DrawingTest::TearDown();
    }
    static int32_t vertices_after_start(int32_t id) {
        std::vector<uint8_t> d = data_of(id);
        int32_t n = 0;
        std::memcpy(&n, d.data(), sizeof n);
        return n;
    }
};

constexpr int16_t F = static_cast<int16_t>(KRO_FALSE);

TEST_F(CurvesApi, EachTypeMakesOneLineSetAndRestoresThePen) {
    const int32_t xs[] = {0, 10000, 20000, 30000}, ys[] = {0, 8000, -3000, 5000};
    struct Case {
        int16_t type;
        int32_t vertices;
    } cases[] = {{1, 33}, {3, 33}, {2, 32}};
    for (const Case& c : cases) {
        const int32_t id = KroGenerateCurve(c.type, 4, xs, ys, 7, 0, 3, 9, F);
        ASSERT_GT(id, 0) << c.type;
        EXPECT_EQ(vertices_after_start(id), c.vertices) << c.type;
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(id, &h), 0);
        EXPECT_EQ(h->layer, 7);
        EXPECT_EQ(h->color, 9);
        EXPECT_EQ(h->weight, 3);
        EXPECT_EQ(KroGetActLayer(), 2);
        EXPECT_EQ(KroGetCurColor(), 5);
        EXPECT_EQ(KroGetWeight(), 0);
    }
}

// A spline through two points at the world's right edge swings past it between them: the
// curve is refused whole, with a word, rather than flattened against the edge.
TEST_F(CurvesApi, ACurveLeavingTheWorldIsRefused) {
    const int32_t edge = cur_krd->max_x;
    const int32_t xs[] = {edge - 5000, edge, edge, edge - 5000}, ys[] = {0, 1000, 2000, 3000};
    const size_t boxes = shown_boxes().size();
    const int32_t before = KroGetLastID();
    EXPECT_EQ(KroGenerateCurve(1, 4, xs, ys, 1, 0, 0, 1, F), KRO_ERROR);
    EXPECT_EQ(KroGetLastID(), before);
    ASSERT_EQ(shown_boxes().size(), boxes + 1);
    EXPECT_EQ(shown_boxes().back(), "Close to the world limit");
    EXPECT_EQ(KroGetActLayer(), 2);
    const int32_t inside[] = {edge - 5000, edge - 2000, edge - 2000, edge - 5000};
    EXPECT_GT(KroGenerateCurve(1, 4, inside, ys, 1, 0, 0, 1, F), 0);
}

TEST_F(CurvesApi, DegenerateInputIsRefused) {
    const int32_t same[] = {5, 5, 5, 5}, xs[] = {0, 100, 100, 200}, ys[] = {0, 100, 100, 0};
    EXPECT_EQ(KroGenerateCurve(2, 2, xs, ys, 1, 0, 0, 1, F), KRO_ERROR);      // B-spline of 2
    EXPECT_EQ(KroGenerateCurve(2, 4, same, same, 1, 0, 0, 1, F), KRO_ERROR);  // one point
    EXPECT_EQ(KroGenerateCurve(1, 4, xs, ys, 1, 0, 0, 1, F), KRO_ERROR);      // repeated point
    EXPECT_EQ(KroGenerateCurve(1, 11, xs, ys, 1, 0, 0, 1, F), KRO_ERROR);
    EXPECT_EQ(KroGenerateCurve(1, 0, xs, ys, 1, 0, 0, 1, F), KRO_ERROR);
    EXPECT_EQ(KroGenerateCurve(4, 3, xs, ys, 1, 0, 0, 1, F), KRO_ERROR);
    EXPECT_EQ(KroGetActLayer(), 2);
    // Refused while a line set is open, and the open one is left alone.
    const KRO_DD_POINT a{0, 0};
    ASSERT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
    EXPECT_EQ(KroGenerateCurve(3, 3, xs, ys, 1, 0, 0, 1, F), KRO_ERROR);
    const KRO_DD_POINT b{10, 10};
    EXPECT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
}

}  // namespace
