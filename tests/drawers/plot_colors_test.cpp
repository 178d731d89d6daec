// The pen colour dialog's work: typed and scrolled components, the page turns, and what
// OK and Cancel leave in the working pens and the custom-colours mark.
#include <gtest/gtest.h>

#include <cstring>

#include "drawers_fixture.h"
#include "core/drawing_records.h"
#include "plot/plot_colors.h"

namespace {

class PlotColorsTest : public DrawersTest {
protected:
    plot_colors_work* w = nullptr;
    void SetUp() override {
        DrawersTest::SetUp();
        ASSERT_NE(cur_krd, nullptr);
        plot_state.printer_flags = 0;  // a monochrome printer: device colours are the RGB values
        plot_pens_from_palette();
        for (plot_pen& p : plot_state.pens) p.weight = 0;
        w = plot_colors_begin(HDC());
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        plot_colors_end(w);
        plot_state.printer_flags = 0;
        DrawersTest::TearDown();
    }
};

TEST_F(PlotColorsTest, ComponentsAreHeldWithinRangeAndAppliedAtOnce) {
    struct Case {
        int component;
        int32_t value;
        int expected;
    };
    const Case cases[] = {{0, 300, 255}, {1, -5, 0}, {2, 17, 17}, {0, 255, 255}};
    plot_colors_radio(w, 5);
    for (const Case& c : cases) {
        plot_colors_set_component(w, c.component, c.value);
        const plot_pen& p = w->pens[5];
        const int got = c.component == 0 ? p.red : c.component == 1 ? p.green : p.blue;
        EXPECT_EQ(got, c.expected) << c.value;
        EXPECT_EQ(plot_state.device_colors[5], RGB(p.red, p.green, p.blue)) << "monochrome: the RGB itself";
    }
    // Scroll bars: a line up adds one, a page down takes sixteen, the thumb is the negated value.
    plot_colors_set_component(w, 1, 100);
    EXPECT_TRUE(plot_colors_scroll(w, 1, SB_LINEUP, 0));
    EXPECT_EQ(w->pens[5].green, 101);
    EXPECT_TRUE(plot_colors_scroll(w, 1, SB_PAGEDOWN, 0));
    EXPECT_EQ(w->pens[5].green, 85);
    EXPECT_TRUE(plot_colors_scroll(w, 1, SB_THUMBTRACK, -40));
    EXPECT_EQ(w->pens[5].green, 40);
    EXPECT_TRUE(plot_colors_scroll(w, 1, SB_BOTTOM, 0));
    EXPECT_EQ(w->pens[5].green, 255);
    EXPECT_EQ(plot_state.pens[5].green, GetGValue(cur_krd->colors[5])) << "the working pens wait for OK";
}

TEST_F(PlotColorsTest, PageTurnsMoveTheCurrentColourIntoThePageRange) {
    struct Case {
        int16_t current;
        int steps[2];
        int16_t page, expected;
    };
    const Case cases[] = {
        {5, {1, 0}, 1, 16},      // Next from page 0 with colour 5
        {100, {1, 0}, 1, 100},   // a colour of page 1 stays current there
        {100, {1, 1}, 2, 136},
        {200, {-1, 0}, 1, 16},   // Back from page 2 with colour 200 (page 2 reached below)
        {20, {-1, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        plot_colors_end(w);
        w = plot_colors_begin(HDC());
        if (c.steps[0] < 0) {  // start from page 2
            plot_colors_turn(1);
            plot_colors_turn(1);
            if (c.expected == 1) plot_colors_turn(-1);
        }
        plot_colors_current() = c.current;
        for (int s : c.steps)
            if (s) plot_colors_turn(s);
        EXPECT_EQ(plot_colors_page(), c.page) << c.current;
        EXPECT_EQ(plot_colors_current(), c.expected) << c.current;
    }
}

TEST_F(PlotColorsTest, OkTakesTheCopyAndMarksCustomColours) {
    // All black marks the colours custom even when the palette itself is all black.
    for (int i = 0; i < 256; ++i) cur_krd->colors[i] = 0;
    plot_pens_from_palette();
    plot_colors_end(w);
    w = plot_colors_begin(HDC());
    plot_colors_button(w, kPlotColorsBlack);
    plot_colors_current() = 3;
    ASSERT_EQ(plot_colors_ok(w), 0);
    EXPECT_TRUE(plot_state.printer_flags & kPrinterCustomPens);

    // Screen colours on an unchanged palette clear the mark and every weight.
    plot_colors_end(w);
    w = plot_colors_begin(HDC());
    plot_colors_set_weight(w, 40, 300);
    EXPECT_EQ(w->pens[40].weight, 128);
    plot_colors_set_weight(w, 41, -2);
    EXPECT_EQ(w->pens[41].weight, 0);
    plot_colors_set_weight(w, 42, 3);
    plot_colors_button(w, kPlotColorsScreenButton);
    ASSERT_EQ(plot_colors_ok(w), 0);
    EXPECT_FALSE(plot_state.printer_flags & kPrinterCustomPens);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(plot_state.pens[i].weight, 0) << i;

    // A changed colour is custom; a current colour outside 1-255 refuses OK and takes nothing.
    plot_colors_end(w);
    w = plot_colors_begin(HDC());
    plot_colors_radio(w, 2);
    plot_colors_set_component(w, 0, 99);
    plot_colors_current() = 0;
    EXPECT_EQ(plot_colors_ok(w), -1);
    EXPECT_EQ(plot_state.pens[2].red, 0);
    plot_colors_current() = 2;
    ASSERT_EQ(plot_colors_ok(w), 0);
    EXPECT_EQ(plot_state.pens[2].red, 99);
    EXPECT_TRUE(plot_state.printer_flags & kPrinterCustomPens);
}

TEST_F(PlotColorsTest, CancelLeavesTheWorkingPensAndRestoresTheFlags) {
    plot_state.default_pens[7] = plot_pen{1, 2, 3, 9};
    plot_state.printer_flags = kPrinterHasPens;
    plot_colors_end(w);
    w = plot_colors_begin(HDC());
    const plot_pen before = plot_state.pens[7];
    plot_colors_button(w, kPlotColorsReset);
    EXPECT_EQ(w->pens[7].weight, 9);
    EXPECT_EQ(plot_state.device_colors[7], RGB(1, 2, 3)) << "applied at once";
    plot_state.printer_flags |= kPrinterCustomPens;
    plot_colors_cancel();
    EXPECT_EQ(std::memcmp(&plot_state.pens[7], &before, sizeof before), 0);
    EXPECT_EQ(plot_state.device_colors[7], RGB(before.red, before.green, before.blue));
    EXPECT_EQ(plot_state.printer_flags, kPrinterHasPens);
}

}  // namespace
