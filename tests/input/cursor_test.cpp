// The cursor and the rubber band are drawn in XOR into the window: erasing them leaves
// every pixel as it was.
#include <gtest/gtest.h>

#include "../display/display_fixture.h"
#include "input/rubber_band.h"
#include "kro_constants.h"

namespace {

class CursorTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        cur_krv->ready = 1;
        cur_settings->cursor_color = 4;
        app->pick_aperture = 6;
        app->cursor_type = 0;
        rband_clear();
        cursor_forget();
        // Something under the cursor, so that XOR meets more than the background.
        draw_line_all_views(0, 75, 200, 75, 2, 0, 0);
        draw_circle_all_views(100, 75, 30, 3, 0, 0);
    }
};

TEST_F(CursorTest, EraseRestoresEveryPixel) {
    for (int16_t type : {0, 1, 2}) {
        app->cursor_type = type;
        rband_clear();
        rband_add(kBandPlainLine, 20, 20, 0, 0, 0, 1);
        rband_add(kBandRect, 10, 10, 1, 30, 20, 1);
        rband_add(kBandCircle, 150, 100, 0, 0, 0, 1);
        rband_add(kBandArc, 60, 60, 0, 25, 0, 1);
        const std::vector<uint32_t> before = window().pixels();
        cursor_draw(110, 80, 1);
        EXPECT_TRUE(cursor_visible());
        EXPECT_NE(window().pixels(), before) << "type " << type;
        cursor_draw(110, 80, 1);  // drawn once only
        cursor_draw(0, 0, 0);     // erased where it was drawn
        EXPECT_FALSE(cursor_visible());
        EXPECT_EQ(window().pixels(), before) << "type " << type;
        cursor_draw(0, 0, 0);  // erasing an erased cursor does nothing
        EXPECT_EQ(window().pixels(), before) << "type " << type;
    }
}

TEST_F(CursorTest, FullBandKeepsWorking) {
    for (int i = 0; i < 499; ++i) rband_add(kBandPlainLine, 0, 0, 1, i % 40, 5, 1);
    EXPECT_FALSE(rband_overflow());
    rband_add(kBandPlainLine, 0, 0, 1, 50, 5, 1);
    EXPECT_TRUE(rband_overflow());
    EXPECT_EQ(rband_count(), 499);
    const std::vector<uint32_t> before = window().pixels();
    cursor_draw(100, 50, 1);
    cursor_draw(100, 50, 0);
    EXPECT_EQ(window().pixels(), before);
}

TEST_F(CursorTest, MarkAndRestore) {
    rband_add(kBandPlainLine, 0, 0, 0, 0, 0, 1);
    rband_mark();
    rband_add(kBandRect, 0, 0, 0, 0, 0, 1);
    rband_add(kBandRect, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(rband_mark_index(), 1);
    rband_restore();
    EXPECT_EQ(rband_count(), 1);
    EXPECT_EQ(rband_mark_index(), 0);
}

TEST_F(CursorTest, MakeCursorChecksItsArguments) {
    const int32_t a[2] = {10, 10}, b[2] = {40, 10};
    EXPECT_EQ(KroMakeCursor(nullptr, 2, a, 0, a, 0), KRO_ERROR);  // an arc of radius 0
    EXPECT_EQ(KroMakeCursor(nullptr, 1, a, 2, b, 0), KRO_ERROR);  // a flag other than 0 and 1
    EXPECT_EQ(KroMakeCursor(nullptr, 9, a, 0, b, 0), KRO_ERROR);
    EXPECT_EQ(KroMakeCursor(nullptr, 2, a, 0, b, 1), KRO_OK);
    EXPECT_EQ(rband_at(rband_count() - 1).code, kBandArc);
    EXPECT_EQ(rband_at(rband_count() - 1).x2, 30);
}

}  // namespace
