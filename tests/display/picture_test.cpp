// One picture through the whole layer, compared with a reference image: the sixteen line
// styles of the shipped file continued and fitted, arcs, circles, ellipses, a filled
// shape, node marks and stroke-font text in several justifications and angles.
#include "display/screen_font.h"
#include "fonts/stroke_font.h"
#include "display_fixture.h"

namespace {

class Picture : public DisplayTest {};

TEST_F(Picture, LineStylesCurvesAndText) {
    close_window(windows[0]);
    windows.clear();
    close_all_drawings();
    ASSERT_NE(open_view(0x200, 640, 480), nullptr);
    show(1, 320, 240);  // one unit a pixel, the origin at the bottom left
    view_fill_background();

    const char* names[] = {"CENTER",  "PHANTOM",  "HIDDEN",  "DOTTED",  "DASHED",   "DASHDOT",
                           "DIVIDE",  "BORDER",   "CENTER2", "PHANTOM2", "HIDDEN2", "DASHED2",
                           "DOTTED2", "LONGDASH", "DASHDOT2", "DIVIDE2"};
    // Left: each style continued over a polyline that bends; middle: the same fitted.
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(load_line_style(names[i], static_cast<int16_t>(i)), 0) << names[i];
        const int16_t slot = static_cast<int16_t>(i);
        const int16_t colour = static_cast<int16_t>(i % 2 ? 4 : 7);
        const int32_t y = 450 - 14 * i;
        const int16_t own = cur_krd->line_styles[i].type;
        for (int16_t type : {kStyleContinued, kStyleFitted}) {
            cur_krd->line_styles[i].type = type;
            const int32_t x0 = type == kStyleContinued ? 10 : 175;
            lstyle_reset_continuation();
            draw_line_all_views(x0, y, x0 + 70, y, colour, slot, 0);
            draw_line_all_views(x0 + 70, y, x0 + 105, y - 8, colour, slot, 0);
            draw_line_all_views(x0 + 105, y - 8, x0 + 150, y - 8, colour, slot, 0);
        }
        cur_krd->line_styles[i].type = own;
    }
    // The built-in styles back in slots 0 to 2 for the curves.
    for (int16_t i = 0; i < 3; ++i) ASSERT_EQ(load_line_style(i == 0 ? "SOLID" : i == 1 ? "DOT" : "DASH", i), 0);
    // Curves: solid through the graphics interface, patterned as chords.
    draw_circle_all_views(400, 400, 60, 2, 0, 0);
    draw_circle_all_views(400, 400, 45, 4, 5, 0);            // DASHDOT, continued
    draw_circle_all_views(400, 400, 30, 12, 8, 0);           // CENTER2, fitted
    draw_circle_all_views(400, 400, 12, 3, kFilledSlot, 0);
    draw_arc_all_views(560, 400, 620, 400, 500, 400, 60, 9, 0, 0);     // the upper half
    draw_arc_all_views(560, 400, 560, 350, 595, 365, 50, 2, 1, 0);     // 270 to 315 degrees, dotted
    draw_arc_all_views(560, 400, 515, 400, 560, 355, 45, 14, 10, 0);   // HIDDEN2 over a quarter
    draw_arc_all_views(560, 400, 590, 400, 530, 400, 30, 11, kFilledSlot, 0);
    draw_ellipse_all_views(420, 290, 500, 290, 420, 250, 0, 0, 0, 0, 6, 0, 0);        // axis-parallel
    draw_ellipse_all_views(420, 290, 473, 343, 399, 311, 0, 0, 0, 0, 12, 4, 0);      // turned, PHANTOM
    draw_ellipse_all_views(570, 290, 620, 290, 570, 320, 620, 290, 520, 290, 13, 0, 0);  // upper half
    for (int16_t type = 0; type < 4; ++type) {
        cur_settings->node_type = type;
        cur_settings->node_size = 4;
        draw_node_mark(540 + 20 * type, 240, 2, 1);
    }

    // Text: justifications around their reference points (marked with a plus), angles,
    // slant, width and a stacked run.
    struct Label {
        int32_t x, y;
        const char* text;
        int16_t height, width, slant, hjust, vjust, angle;
    };
    const Label labels[] = {
        {20, 200, "Left bottom", 24, 100, 45, 4, 2, 0},
        {320, 200, "Centre middle", 24, 100, 45, 3, 3, 0},
        {620, 200, "Right top", 24, 100, 45, 5, 1, 0},
        {60, 40, "Turned 30", 20, 100, 45, 4, 2, 300},
        {250, 20, "Upright", 20, 100, 45, 4, 2, 900},
        {330, 120, "Slanted, wide", 22, 140, 60, 4, 2, 0},
        {330, 80, "Narrow 1\\S1/2;", 22, 70, 45, 4, 2, 0},
        {598, 110, "Down", 20, 100, 45, 4, 1, 2700},
    };
    for (const Label& l : labels) {
        draw_stroke_text(l.x, l.y, l.text, l.height, l.width, l.slant, 0, 7, l.hjust, l.vjust, l.angle, 0);
        draw_node_mark(l.x, l.y, 2, 0);
    }
    draw_screen_label(8, 14, "Korvelin 0123456789 abc xyz {}[]", 6, 9, 7, 0, 0);

    std::string message;
    EXPECT_TRUE(kr::matches_reference(window().surface(), display_ref("styles_curves_text.png"), &message))
        << message;
}

}  // namespace
