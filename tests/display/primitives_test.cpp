// The drawing primitives: views, curves through the graphics interface or as chords,
// filled shapes, texts too small to read, node marks and temporary styles.
#include "display/palette.h"
#include "display/screen_font.h"
#include "fonts/stroke_font.h"
#include "display_fixture.h"
#include "geometry/geo2d.h"

namespace {

class Primitives : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        window().fill(RGB(0, 0, 0));
    }
    std::pair<int32_t, int32_t> on_circle(int32_t cx, int32_t cy, int32_t r, double degrees) {
        return {geo_round(cx + r * cos_deg(degrees)), geo_round(cy + r * sin_deg(degrees))};
    }
};

TEST_F(Primitives, NothingIsDrawnInColourMinusTwo) {
    draw_line_all_views(0, 0, 200, 150, kNoDraw, 0, 0);
    draw_rect_all_views(10, 10, 100, 100, kNoDraw, 0, 0);
    draw_circle_all_views(100, 75, 40, kNoDraw, kFilledSlot, 0);
    draw_arc_all_views(100, 75, 140, 75, 60, 75, 40, kNoDraw, 0, 0);
    draw_ellipse_all_views(100, 75, 160, 75, 100, 95, 0, 0, 0, 0, kNoDraw, 0, 0);
    draw_node_mark(50, 50, kNoDraw, 0);
    draw_stroke_text(20, 20, "TEXT", 30, 100, 45, 0, kNoDraw, 4, 2, 0, 0);
    EXPECT_EQ(ink(), 0);
}

TEST_F(Primitives, AllViewsOrTheCurrentOne) {
    krv* first = cur_krv;
    krv* second = open_view(0x101, 200, 150, false);
    ASSERT_NE(second, nullptr);
    Canvas& a = window_of(first);
    Canvas& b = window_of(second);
    a.fill(RGB(0, 0, 0));
    b.fill(RGB(0, 0, 0));
    cur_krd->draw_all_views = 1;
    draw_line_all_views(10, 10, 190, 140, 2, 0, 0);
    EXPECT_EQ(cur_krv, second);  // the same view as before
    EXPECT_GT(a.count_not(RGB(0, 0, 0)), 100);
    EXPECT_EQ(a.count_not(RGB(0, 0, 0)), b.count_not(RGB(0, 0, 0)));  // once in each
    // In 3D mode lines keep to the current view; curves still go everywhere.
    a.fill(RGB(0, 0, 0));
    b.fill(RGB(0, 0, 0));
    app->mode_3d = 1;
    draw_line_all_views(10, 10, 190, 140, 2, 0, 0);
    EXPECT_EQ(a.count_not(RGB(0, 0, 0)), 0);
    EXPECT_GT(b.count_not(RGB(0, 0, 0)), 100);
    draw_circle_all_views(100, 75, 30, 3, 0, 0);
    EXPECT_GT(a.count_not(RGB(0, 0, 0)), 100);
    app->mode_3d = 0;
    cur_krd->draw_all_views = 0;
    a.fill(RGB(0, 0, 0));
    draw_circle_all_views(100, 75, 30, 3, 0, 0);
    EXPECT_EQ(a.count_not(RGB(0, 0, 0)), 0);
    EXPECT_EQ(cur_krv, second);
}

TEST_F(Primitives, ANodeOffOneViewsScreenIsDrawnInTheOther) {
    krv* first = cur_krv;
    krv* second = open_view(0x101, 200, 150, false);
    show(1000, 0, 0);
    Canvas& a = window_of(first);
    Canvas& b = window_of(second);
    a.fill(RGB(0, 0, 0));
    b.fill(RGB(0, 0, 0));
    cur_krd->draw_all_views = 1;
    draw_node_mark(50000, 0, 2, 0);  // 50100 pixels right in the first view
    EXPECT_EQ(a.count_not(RGB(0, 0, 0)), 0);
    EXPECT_EQ(b.count_not(RGB(0, 0, 0)), 3);  // a plus of size 1 (lines end before their last pixel)
    cur_krd->draw_all_views = 0;
}

TEST_F(Primitives, NodeMarks) {
    struct Case {
        int16_t type, size;
        int count;
        std::array<int, 4> box;
    };
    const Case cases[] = {
        {0, 3, 11, {97, 72, 102, 77}},   // plus: 6 + 6 sharing the centre (the ends left out)
        {1, 2, 7, {98, 73, 101, 77}},    // X
        {2, 2, 13, {98, 73, 101, 77}},   // asterisk: both
        {3, 2, 25, {98, 73, 102, 77}},   // squares: a filled 5 x 5
        {7, 2, 0, {-1, -1, -1, -1}},     // no such type
    };
    for (const Case& c : cases) {
        window().fill(RGB(0, 0, 0));
        cur_settings->node_type = c.type;
        cur_settings->node_size = c.size;
        draw_node_mark(100, 75, 2, 1);
        EXPECT_EQ(ink(), c.count) << c.type;
        EXPECT_EQ(box(), c.box) << c.type;
    }
    window().fill(RGB(0, 0, 0));
    cur_krd->output_mode = 1;
    draw_node_mark(100, 75, 2, 1);
    cur_krd->output_mode = 0;
    EXPECT_EQ(ink(), 0);  // not in output
}

TEST_F(Primitives, ArcsWithEqualAnglesDrawNothingButEllipsesDrawWhole) {
    draw_arc_all_views(100, 75, 150, 75, 160, 75, 50, 2, 0, 0);
    raster_arc(kKindArc, 100, 75, 50, 150, 75, 160, 75, 2, 0, 0);
    EXPECT_EQ(ink(), 0);
    raster_ellipse(100, 75, 160, 75, 100, 105, 160, 75, 170, 75, 2, 0, 0);
    const auto b = box();
    EXPECT_EQ(b[0], 40);   // x from 40 round to 160,
    EXPECT_EQ(b[2], 169);  // and the last chord on to the end point
    EXPECT_EQ(b[1], 45);  // y from 45 to 105
    EXPECT_EQ(b[3], 105);
}

TEST_F(Primitives, AnArcAcrossZeroIsShort) {
    // Centre far left, so that the view shows the circle's part near 0 degrees.
    const int32_t cx = -99900, cy = 75, r = 100000;
    draw_arc_all_views(cx, cy, 100, 58, 100, 92, r, 2, 0, 0);  // 359.99 to 0.01 degrees
    EXPECT_GE(ink(), 30);
    EXPECT_LE(ink(), 36);
    const auto b = box();
    EXPECT_EQ(b[1], 59);  // up to the end point, which a line leaves out
    EXPECT_EQ(b[3], 92);
    window().fill(RGB(0, 0, 0));
    draw_circle_all_views(cx, cy, r, 2, 0, 0);
    EXPECT_GE(ink(), 140);  // the whole circle crosses the view
}

TEST_F(Primitives, TinyCurvesAreSkipped) {
    show(1000, 100000, 75000);
    draw_circle_all_views(100000, 75000, 1, 2, 0, 0);
    draw_arc_all_views(100000, 75000, 100001, 75000, 100000, 75001, 1, 2, 0, 0);
    draw_ellipse_all_views(100000, 75000, 100002, 75000, 100000, 75001, 0, 0, 0, 0, 2, 0, 0);
    EXPECT_EQ(ink(), 0);
    draw_circle_all_views(100000, 75000, 10000, 2, 0, 0);
    EXPECT_GT(ink(), 40);
}

TEST_F(Primitives, ChordsEndOnMultiplesOfTheArcStep) {
    cur_settings->screen_arc_generation = 50;  // 5 degrees
    const int32_t cx = 10, cy = 10, r = 130;
    const auto s = on_circle(cx, cy, r, 3.5), e = on_circle(cx, cy, r, 20);
    draw_arc_all_views(cx, cy, s.first, s.second, e.first, e.second, r, 2, 0, 0);
    const auto chords = window().pixels();
    window().fill(RGB(0, 0, 0));
    std::pair<int32_t, int32_t> from = s;
    for (double a : {5.0, 10.0, 15.0, 20.0}) {
        const auto to = on_circle(cx, cy, r, a);
        draw_line_all_views(from.first, from.second, to.first, to.second, 2, 0, 0);
        from = to;
    }
    draw_line_all_views(from.first, from.second, e.first, e.second, 2, 0, 0);
    EXPECT_EQ(window().pixels(), chords);
    EXPECT_GT(ink(), 30);
}

TEST_F(Primitives, ArcsRunCounterClockwise) {
    // A quarter from 0 to 90 degrees: the upper right of the centre on the screen.
    draw_arc_all_views(100, 75, 150, 75, 100, 125, 50, 2, 0, 0);
    auto b = box();
    EXPECT_GE(b[0], 99);
    EXPECT_LE(b[3], 76);
    EXPECT_GE(b[2], 148);
    EXPECT_LE(b[1], 27);
    // The same with chords.
    window().fill(RGB(0, 0, 0));
    cur_settings->screen_arc_generation = 10;
    draw_arc_all_views(100, 75, 150, 75, 100, 125, 50, 2, 0, 0);
    b = box();
    EXPECT_GE(b[0], 99);
    EXPECT_LE(b[3], 76);
    // From 90 to 0: the other three quarters.
    window().fill(RGB(0, 0, 0));
    cur_settings->screen_arc_generation = 0;
    draw_arc_all_views(100, 75, 100, 125, 150, 75, 50, 2, 0, 0);
    b = box();
    EXPECT_LE(b[0], 51);
    EXPECT_GE(b[3], 124);
}

TEST_F(Primitives, FilledCirclesAndArcs) {
    draw_circle_all_views(100, 75, 30, 2, kFilledSlot, 0);
    EXPECT_NEAR(ink(), 3.14159 * 30 * 30, 120);
    EXPECT_EQ(window().at(100, 75), colour(2));
    window().fill(RGB(0, 0, 0));
    // A filled arc is the circle's segment closed by its chord: half a disc here.
    draw_arc_all_views(100, 75, 130, 75, 70, 75, 30, 2, kFilledSlot, 0);
    EXPECT_NEAR(ink(), 3.14159 * 30 * 30 / 2, 100);
    EXPECT_EQ(window().at(100, 65), colour(2));
    EXPECT_EQ(window().at(100, 85), RGB(0, 0, 0));
}

TEST_F(Primitives, PatternedCurvesGoThroughChords) {
    ASSERT_EQ(load_line_style("HIDDEN", 5), 0);
    ASSERT_EQ(load_line_style("HIDDEN2", 13), 0);
    raster_arc(kKindCircle, 100, 75, 50, 0, 0, 0, 0, 2, 0, 0);  // solid chords
    const int solid = ink();
    window().fill(RGB(0, 0, 0));
    draw_circle_all_views(100, 75, 50, 2, 5, 0);  // HIDDEN: continued
    const int hidden = ink();
    window().fill(RGB(0, 0, 0));
    draw_circle_all_views(100, 75, 50, 2, 13, 0);  // HIDDEN2: fitted to the whole circle
    const int fitted = ink();
    EXPECT_GT(solid, 250);
    EXPECT_NEAR(hidden, solid * 9 / 15, 10);  // 9 on, 6 off
    EXPECT_NEAR(fitted, solid * 9 / 15, 10);
    EXPECT_EQ(cur_krd->arc_fitting, 0);  // the fit ends with the arc
}

TEST_F(Primitives, Ellipses) {
    // Axis-parallel: the graphics interface draws it in its own box.
    draw_ellipse_all_views(100, 75, 160, 75, 100, 105, 0, 0, 0, 0, 2, 0, 0);
    auto b = box();
    EXPECT_EQ(b[0], 40);
    EXPECT_EQ(b[2], 159);  // a box excludes its right and bottom edge
    EXPECT_EQ(b[1], 45);
    const int whole = ink();
    // Turned by 45 degrees: chords, inside the circle of the larger radius.
    window().fill(RGB(0, 0, 0));
    draw_ellipse_all_views(100, 75, 142, 117, 86, 89, 0, 0, 0, 0, 2, 0, 0);
    b = box();
    EXPECT_GE(b[0], 40);
    EXPECT_LE(b[2], 160);
    EXPECT_GT(ink(), whole / 2);
    // Half of it: from the first axis end round to the opposite end.
    window().fill(RGB(0, 0, 0));
    draw_ellipse_all_views(100, 75, 160, 75, 100, 105, 160, 75, 40, 75, 2, 0, 0);
    b = box();
    EXPECT_LE(b[3], 76);  // the upper half only
    EXPECT_NEAR(ink(), whole / 2, 6);
}

TEST_F(Primitives, WeightsAboveTheLimitDrawAs128) {
    cur_settings->show_weights = 1;
    cur_settings->default_weight = 1.0;
    draw_line_all_views(10, 10, 20, 10, 2, 0, 200);
    LOGPEN p{};
    GetObject(GetCurrentObject(cur_krv->dc, OBJ_PEN), sizeof p, &p);
    EXPECT_EQ(p.lopnWidth.x, 128);
}

TEST_F(Primitives, TemporaryStylesAreGivenBack) {
    cur_settings->current_style = 6;
    cur_krd->line_styles[6].type = kStyleSolid;
    draw_line_temp_style(10, 75, 190, 75, 2, kStyleDot, 0);
    EXPECT_EQ(cur_krd->line_styles[6].type, kStyleSolid);
    int across = 0;
    for (int x = 10; x < 190; ++x) across += window().at(x, 75) != RGB(0, 0, 0);
    EXPECT_LT(across, 120);  // dotted
    EXPECT_GT(across, 40);
    draw_rect_temp_style(20, 20, 60, 60, 3, kStyleSolid, 0);
    EXPECT_EQ(window().at(20, 110), colour(3));
    draw_circle_temp_style(100, 75, 20, 4, kStyleDash, 0);
    draw_arc_temp_style(100, 75, 130, 75, 70, 75, 30, 4, kStyleSolid, 0);
    EXPECT_EQ(cur_krd->line_styles[6].type, kStyleSolid);
    EXPECT_GT(window().count(colour(4)), 50);
}

TEST_F(Primitives, TextTooSmallToReadIsALine) {
    cur_settings->min_pixel_height = 5;
    int32_t x1 = 20, y1 = 30, x2 = 60, y2 = 40;
    text_box_get_set(1, &x1, &y1, &x2, &y2);
    // Three pixels high at 90 degrees: a vertical line at the right edge of its box.
    draw_stroke_text(20, 30, "ABC", 3, 100, 45, 0, 2, 4, 2, 900, 0);
    EXPECT_EQ(box(), (std::array<int, 4>{60, 111, 60, 120}));
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 30, "ABC", 3, 100, 45, 0, 2, 4, 2, 0, 0);  // along the bottom
    EXPECT_EQ(box(), (std::array<int, 4>{20, 120, 59, 120}));
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 30, "ABC", 3, 100, 45, 0, 2, 4, 2, 2700, 0);  // the left edge
    EXPECT_EQ(box(), (std::array<int, 4>{20, 111, 20, 120}));
    // Large enough: the glyphs themselves.
    window().fill(RGB(0, 0, 0));
    draw_stroke_text(20, 30, "ABC", 30, 100, 45, 0, 2, 4, 2, 0, 0);
    EXPECT_GT(ink(), 80);
}

TEST_F(Primitives, TextAtAnyOtherAngleIsItsTurnedBaseline) {
    cur_settings->min_pixel_height = 50;
    draw_stroke_text(50, 30, "HELLO", 20, 100, 45, 0, 2, 4, 2, 450, 0);
    const auto b = box();
    // From the insertion point up and to the right, as long as the text at angle 0.
    int32_t x1, y1, x2, y2;
    text_extents_world(50, 30, "HELLO", 20, 100, 45, 0, 4, 2, 0, 0, &x1, &y1, &x2, &y2);
    const double length = x2 - 50;
    EXPECT_EQ(b[0], 50);
    EXPECT_EQ(b[3], 120);
    EXPECT_NEAR(b[2] - 50, length * 0.7071, 1.5);
    EXPECT_NEAR(120 - b[1], length * 0.7071, 1.5);
}

TEST_F(Primitives, ProjectedLinesGoToTheViewOrToTheClipboardsVectors) {
    const int32_t a[3] = {0, 0, 0}, b[3] = {100, 100, 100};
    app->mode_3d = 1;
    app->clip_capture = 1;  // 2D vectors of a 3D view are captured: nothing on the screen
    EXPECT_EQ(draw_line_3d(a, b, 2, 0, 0), 0);
    EXPECT_EQ(ink(), 0);
    app->clip_capture = 0;
    EXPECT_EQ(draw_line_3d(a, b, 2, 0, 0), 0);
    const int line = ink();
    EXPECT_GT(line, 0);
    draw_box_3d(a, b, 3, 0, 0);
    EXPECT_GT(window().count(colour(3)), line);
    app->mode_3d = 0;
}

// A flat box (a window on the work plane) drawn in XOR shows its outline, each edge
// drawn once; drawing it again takes it away.
TEST_F(Primitives, AFlatBoxInXorKeepsItsOutline) {
    const int32_t a[3] = {0, 0, 0}, b[3] = {100, 100, 0};
    app->mode_3d = 1;
    set_xor_mode(1);
    draw_box_3d(a, b, 3 + 1024, 0, 0);
    EXPECT_GT(ink(), 100);
    draw_box_3d(a, b, 3 + 1024, 0, 0);
    EXPECT_EQ(ink(), 0);
    set_xor_mode(0);
    app->mode_3d = 0;
}

}  // namespace
