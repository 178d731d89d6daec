// Text on the screen: the built-in screen font and labels, the world extents of stroke
// text, and the drawing of prepared stroke text into a view or a device context.
#include "display/screen_font.h"
#include "fonts/stroke_font.h"
#include "display_fixture.h"

namespace {

class Text : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        window().fill(RGB(0, 0, 0));
    }
};

TEST_F(Text, LabelJustification) {
    struct Case {
        int16_t h, v;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {3, 0, 1 - 15, 0}, {5, 0, -29, 0}, {7, 0, 1, 0},
        {0, 1, 0, -13}, {0, 3, 0, -7}, {0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 100, y = 100;
        label_justify(10, 12, c.h, c.v, 3, &x, &y);
        EXPECT_EQ(x - 100, c.dx) << c.h << "/" << c.v;
        EXPECT_EQ(y - 100, c.dy) << c.h << "/" << c.v;
    }
    int32_t x = 5;
    label_advance(10, 3, &x);
    EXPECT_EQ(x, 35);
}

TEST_F(Text, ScreenFontCharacters) {
    // The capital A in a cell 15 high spans from y - 15 to y - 3 (its baseline).
    draw_screen_char('A', 50, 100, 12, 15, 2);
    EXPECT_EQ(box(), (std::array<int, 4>{50, 85, 58, 97}));
    EXPECT_EQ(window().at(50, 97), colour(2));
    for (int code : {200, 0, 22, 32, -5}) {
        window().fill(RGB(0, 0, 0));
        draw_screen_char(static_cast<int16_t>(code), 50, 100, 12, 15, 2);
        EXPECT_EQ(ink(), 0) << code;
    }
    for (int code = 33; code <= 127; ++code) {
        window().fill(RGB(0, 0, 0));
        draw_screen_char(static_cast<int16_t>(code), 50, 100, 12, 16, 2);
        EXPECT_GT(ink(), 0) << code;
        const auto b = box();
        EXPECT_GE(b[0], 50) << code;  // inside the cell
        EXPECT_LE(b[2], 58) << code;
        EXPECT_GE(b[1], 84) << code;
        EXPECT_LE(b[3], 100) << code;
    }
    window().fill(RGB(0, 0, 0));
    draw_screen_char(21, 50, 100, 12, 16, 2);  // the section sign
    EXPECT_GT(ink(), 10);
}

TEST_F(Text, ScreenLabels) {
    draw_screen_label(100, 100, "AB", 10, 16, 2, 5, 0);  // ends at the point
    const auto label = window().pixels();
    window().fill(RGB(0, 0, 0));
    draw_screen_char('A', 81, 100, 10, 16, 2);
    draw_screen_char('B', 91, 100, 10, 16, 2);
    EXPECT_EQ(window().pixels(), label);
}

TEST_F(Text, ExtentsInWorldUnitsWhateverTheScale) {
    int32_t a[4], b[4];
    text_extents_world(1000, 2000, "HAT", 630, 100, 45, 0, 4, 2, 0, 0, &a[0], &a[1], &a[2], &a[3]);
    show(50, 0, 0);
    text_extents_world(1000, 2000, "HAT", 630, 100, 45, 0, 4, 2, 0, 0, &b[0], &b[1], &b[2], &b[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]) << i;
    EXPECT_EQ(a[0], 1000);           // left-justified: the ink starts at the point
    EXPECT_EQ(a[1], 2000);           // on the baseline
    EXPECT_NEAR(a[3], 2000 + 630, 1);  // the cap height
    EXPECT_GT(a[2], 1000 + 3 * 300);
    EXPECT_EQ(cur_krv->int_scale, 50);  // the view's scale is its own again
    // Turned by 90 degrees the box stands upright, left of the point.
    text_extents_world(1000, 2000, "HAT", 630, 100, 45, 0, 4, 2, 900, 0, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_NEAR(b[2], 1000, 1);
    EXPECT_NEAR(b[0], 1000 - 630, 1);
    EXPECT_NEAR(b[3] - b[1], a[2] - a[0], 1);
    // Cut at the world's limits; a bad slot reads as slot 0.
    ctx_set_world_limits(-10000, -10000, 1500, 2300);
    text_extents_world(1000, 2000, "HAT", 630, 100, 45, 9, 4, 2, 0, 0, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(b[0], 1000);
    EXPECT_EQ(b[2], 1500);
    EXPECT_EQ(b[3], 2300);
}

TEST_F(Text, StrokeTextLandsWhereItsBoxSays) {
    ASSERT_EQ(stroke_text_setup("HIXA", 1.0, 40, 0, 4, 2, 0, 0, 0), 0);
    int32_t x1, y1, x2, y2;
    stroke_text_box(&x1, &y1, &x2, &y2);
    stroke_text_draw_glyphs(30, 50, 2, 0);  // the reference point at (30, 100) on the screen
    const auto b = box();
    EXPECT_NEAR(b[0], 30 + x1, 1);
    EXPECT_NEAR(b[1], 100 + y1, 1);
    EXPECT_NEAR(b[2], 30 + x2, 1);
    EXPECT_NEAR(b[3], 100 + y2, 1);
    EXPECT_EQ(window().at(b[0], b[3]), colour(2));
}

TEST_F(Text, RightAndTopJustification) {
    draw_stroke_text(150, 100, "AAA", 40, 100, 45, 0, 2, 5, 1, 0, 0);
    const auto b = box();
    EXPECT_NEAR(b[2], 150, 1);  // the right ink edge of the last glyph
    EXPECT_NEAR(b[1], 50, 1);   // the top of "A"
}

TEST_F(Text, StackedRuns) {
    draw_stroke_text(20, 50, "1", 40, 100, 45, 0, 2, 4, 2, 0, 0);
    const auto plain = box();
    const int plain_ink = ink();
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 50, "\\S1;", 40, 100, 45, 0, 2, 4, 2, 0, 0);
    const auto raised = box();
    EXPECT_EQ(ink(), plain_ink);  // the marker and the ';' are not drawn
    EXPECT_LT(raised[1], plain[1]);
    EXPECT_EQ(raised[3] - raised[1], plain[3] - plain[1]);
    EXPECT_EQ(raised[2] - raised[0], plain[2] - plain[0]);
    // Each glyph of a run stands higher than the one before; after the run the text goes on.
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 50, "ab\\S1/2;c", 40, 100, 45, 0, 2, 4, 2, 0, 0);
    const int run_ink = ink();
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 50, "ab1/2c", 40, 100, 45, 0, 2, 4, 2, 0, 0);
    EXPECT_EQ(ink(), run_ink);
    // Without a ';' after it the marker is two ordinary characters.
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 50, "a\\S", 40, 100, 45, 0, 2, 4, 2, 0, 0);
    const int marker = ink();
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 50, "a", 40, 100, 45, 0, 2, 4, 2, 0, 0);
    EXPECT_GT(marker, ink() + 20);
}

TEST_F(Text, LongTexts) {
    const std::string longest(256, 'I');
    draw_stroke_text(0, 50, longest.c_str(), 40, 10, 45, 0, 2, 4, 2, 0, 0);
    EXPECT_GT(ink(), 100);
    window().fill(RGB(0, 0, 0));
    const std::string too_long(257, 'I');
    draw_stroke_text(0, 50, too_long.c_str(), 40, 10, 45, 0, 2, 4, 2, 0, 0);
    EXPECT_EQ(ink(), 0);
}

TEST_F(Text, IntoADeviceContextAsIntoTheView) {
    ASSERT_EQ(stroke_text_setup("Korvelin", 1.0, 30, 10, 3, 3, 15, 0, 0), 0);
    stroke_text_draw_glyphs(100, 75, 2, 0);
    Canvas other(200, 150);
    other.fill(RGB(0, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, colour(2));
    HGDIOBJ old = SelectObject(other.dc, pen);
    stroke_text_draw_dc(other.dc, 100, 75);
    SelectObject(other.dc, old);
    DeleteObject(pen);
    EXPECT_EQ(other.pixels(), window().pixels());
    EXPECT_GT(ink(), 100);
}

}  // namespace
