// Transient drawing: the colour, style and weight tests every call makes before it draws.
#include <gtest/gtest.h>

#include "../builders/builders_fixture.h"
#include "display/transient_draw.h"
#include "core/app_record.h"
#include "kro_constants.h"

namespace {

class DrawApi : public DrawingTest {};

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK), kError = static_cast<int16_t>(KRO_ERROR);

TEST_F(DrawApi, ColoursResolveOrAreRefused) {
    // Colour -2 stands for this field, so it is set to a value that no other case resolves to.
    app->highlight_color = 12;
    struct Case {
        int16_t in;
        bool ok;
        int16_t out;
    } cases[] = {{-1, true, 0}, {-2, true, 12}, {-4, true, 11}, {-3, false, -3}, {256, false, 256}, {7, true, 7}};
    for (const Case& c : cases) {
        // The resolver rewrites its argument in place, so it works on a copy. After a refusal the
        // value is not checked, and the out of those cases is not used.
        int16_t v = c.in;
        EXPECT_EQ(draw_color_resolve(&v), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(v, c.out) << c.in;
        }
    }
}

TEST_F(DrawApi, EveryPenCheckedCallRefusesBadArguments) {
    const KRO_DD_POINT a{0, 0}, b{100, 100};
    const KRO_DDD_POINT p{0, 0, 0}, q{10, 10, 10};
    const int32_t xs[3] = {0, 10, 0}, ys[3] = {0, 0, 10}, zs[3] = {0, 0, 0};
    // The rows sit on the edges of the ranges: style 15 and weight 127 pass, 16 and 128 fail.
    // Colour -1 passes because it resolves, while -3 does not. Each bad row has one bad value, so
    // a refusal points at that check.
    struct Pen {
        int16_t colour, style, weight, expected;
    } pens[] = {{1, 0, 0, kOk}, {-1, 15, 127, kOk}, {-3, 0, 0, kError}, {1, 16, 0, kError}, {1, 0, 128, kError}};
    for (const Pen& pen : pens) {
        EXPECT_EQ(KroDrawLine(&a, &b, pen.colour, pen.style, pen.weight), pen.expected);
        EXPECT_EQ(KroDrawRect(&a, &b, pen.colour, pen.style, pen.weight), pen.expected);
        EXPECT_EQ(KroDrawCircle(&a, 50, pen.colour, pen.style, pen.weight), pen.expected);
        // 141 is the distance from a to b, 100 times the root of 2, cut to a whole number.
        EXPECT_EQ(KroDrawArc(&a, &b, &b, 141, pen.colour, pen.style, pen.weight), pen.expected);
        EXPECT_EQ(KroDraw3DLine(&p, &q, pen.colour, pen.style, pen.weight), pen.expected);
        EXPECT_EQ(KroDraw3DFace(xs, ys, zs, 3, pen.colour, pen.style, pen.weight), pen.expected);
    }
    // A node takes a colour but no style or weight, so it is tested apart from the loop.
    EXPECT_EQ(KroDrawNode(&a, -3), kError);
    EXPECT_EQ(KroDrawNode(&a, 2), kOk);
}

TEST_F(DrawApi, TextJustificationsOutsideTheirCodesAreRefused) {
    const KRO_DD_POINT at{0, 0};
    KRO_TEXT_INFO info{};
    info.height = 100;
    info.width_factor = 1.0;
    info.vjus = KRO_BOTTOM;
    // One justification is wrong at a time, so each refusal comes from its own check.
    info.hjus = 3;
    EXPECT_EQ(KroDrawText(&at, "A", &info, 1), kError);
    info.hjus = KRO_LEFT;
    info.vjus = 1;
    EXPECT_EQ(KroDrawText(&at, "A", &info, 1), kError);
    info.vjus = KRO_TOP;
    EXPECT_EQ(KroDrawText(&at, "A", &info, 1), kOk);
    EXPECT_EQ(KroDrawText(&at, "A", &info, -3), kError);
}

}  // namespace
