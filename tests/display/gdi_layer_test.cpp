// The drawing layer: XOR and copy drawing, the pen's width rules, where each kind of
// primitive goes in each drawing mode, and the life of the views' device contexts.
#include "display/palette.h"
#include "display/primitives.h"
#include "display_fixture.h"

namespace {

class GdiLayer : public DisplayTest {
protected:
    // Reads the pen back from the device context itself, so the tests see what is really selected
    // there and not what the drawing has recorded.
    LOGPEN pen_in(HDC dc) {
        LOGPEN p{};
        GetObject(GetCurrentObject(dc, OBJ_PEN), sizeof p, &p);
        return p;
    }
    // Afterwards a pixel in the copy that is not the background must come from the primitive under
    // test. The brush is passed to FillRect and not selected, so it can be deleted at once.
    void clear_copy() {
        HBRUSH b = CreateSolidBrush(background());
        RECT r{0, 0, cur_krv->width, cur_krv->height};
        FillRect(cur_krv->dc2, &r, b);
        DeleteObject(b);
    }
};

// 1027 is 1024 + 3: the drawing records the plain index 3, and the XOR part shows only in the
// raster operation. Asking for 3 next must therefore switch back to copy drawing although the
// recorded colour is the same.
TEST_F(GdiLayer, Colour1027DrawsXorInColour3) {
    set_pen_color(1027);
    EXPECT_EQ(GetROP2(cur_krv->dc), R2_XORPEN);
    EXPECT_EQ(pen_in(cur_krv->dc).lopnColor, colour(3));
    EXPECT_EQ(cur_krd->pen_color, 3);
    set_pen_color(3);
    EXPECT_EQ(GetROP2(cur_krv->dc), R2_COPYPEN);
    EXPECT_EQ(pen_in(cur_krv->dc).lopnColor, colour(3));
}

TEST_F(GdiLayer, XorTwiceRestoresThePicture) {
    // Slots 3 and 11 need their styles loaded before the loop below draws with them.
    ASSERT_EQ(load_line_style("CENTER", 3), 0);
    ASSERT_EQ(load_line_style("CENTER2", 11), 0);
    make_copy();
    window().noise();
    const auto before = window().pixels();
    // XOR with the same value twice gives the old pixel back, but only if both passes touch
    // exactly the same pixels. Styled lines, a filled circle, an arc and a node mark are included
    // because gaps, fills and shared end points could break that.
    for (int pass = 0; pass < 2; ++pass) {
        for (int16_t slot : {0, 1, 2, 3, 11}) draw_line_all_views(5, 5 + 10 * slot, 190, 140 - slot, 1027, slot, 0);
        draw_circle_all_views(100, 75, 40, 1026, 0, 0);
        draw_circle_all_views(60, 60, 20, 1025, kFilledSlot, 0);
        draw_arc_all_views(100, 75, 150, 75, 50, 75, 50, 1029, 3, 0);
        draw_node_mark(30, 30, 1030, 0);
    }
    EXPECT_EQ(window().pixels(), before);
}

// The first four fields and the modes set up the pen; units_per_inch and step_inches matter for
// output only. The last field is the pen width expected in pixels or output units.
struct WidthCase {
    int16_t show;
    double step;
    int32_t scale;
    int16_t weight;
    int16_t cursor, mode3d, output;
    int16_t units_per_inch;
    double step_inches;
    int expect;
};

TEST_F(GdiLayer, PenWidthRules) {
    // On screen the width is weight * step / scale: 6 * 10 / 25 is 2.4 and gives 2. For output it
    // is weight * step_inches * units_per_inch: 4 * 0.25 / 25.4 * 2540 = 100, even with weights
    // not shown. Weight 0 still gives a pen of 1.
    const WidthCase cases[] = {
        {1, 10, 25, 6, 0, 0, 0, 0, 0, 2},
        {1, 10, 100, 6, 0, 0, 0, 0, 0, 1},     // 0.6 pixels: never less than one
        {0, 10, 1, 6, 0, 0, 0, 0, 0, 1},       // line weights not shown
        {1, 10, 1, 6, 1, 0, 0, 0, 0, 1},       // the cursor is always thin
        {1, 10, 1, 6, 0, 1, 0, 0, 0, 1},       // 3D mode
        {1, 10, 1, 6, 0, 0, 0, 0, 0, 60},
        {0, 10, 1, 4, 0, 0, 1, 2540, 0.25 / 25.4, 100},  // a clipboard metafile
        {0, 10, 1, 3, 0, 0, 1, 2540, 1.0 / 2540, 3},      // a clipboard bitmap
        {0, 10, 1, 0, 0, 0, 1, 2540, 1.0 / 2540, 1},
    };
    for (const WidthCase& c : cases) {
        cur_settings->show_weights = c.show;
        cur_settings->default_weight = c.step;
        show(c.scale, 0, 0);
        app->cursor_mode = c.cursor;
        app->mode_3d = c.mode3d;
        cur_krd->output_mode = c.output;
        gdi_set_output_resolution(c.units_per_inch, c.step_inches);
        set_pen_color(2);
        set_line_weight_pen(c.weight);
        EXPECT_EQ(pen_in(cur_krv->dc).lopnWidth.x, c.expect) << c.scale << " " << c.weight;
        // Put back in each round, so that neither the next row nor the closing of the view runs in
        // a special mode.
        app->cursor_mode = 0;
        app->mode_3d = 0;
        cur_krd->output_mode = 0;
    }
}

// Where each kind of primitive lands: in the window (W), the copy (C), both or neither.
struct RouteCase {
    // Expected targets are written in the order window, copy, as "WC"; an empty string means that
    // nothing is drawn. Fills have a field of their own because capture holds them back while the
    // rest is still drawn.
    const char* mode;
    bool copy;
    int16_t cursor, redraw, capture, minimised;
    const char* line;
    const char* other;
    const char* fill;
    const char* bitmap;
};

TEST_F(GdiLayer, WherePrimitivesGo) {
    const RouteCase cases[] = {
        {"plain", false, 0, 0, 0, 0, "W", "W", "W", "W"},
        {"back-buffered", true, 0, 0, 0, 0, "WC", "WC", "WC", "WC"},
        {"redraw", true, 0, 1, 0, 0, "C", "C", "C", "C"},
        {"cursor", true, 1, 0, 0, 0, "W", "W", "W", "W"},
        {"capture", true, 0, 0, 1, 0, "WC", "WC", "", "WC"},
        {"minimised", true, 0, 0, 0, 1, "", "", "", ""},
        {"minimised plain", false, 0, 0, 0, 1, "", "", "", ""},
    };
    // The bitmap is made to match the screen, since one made to match a fresh memory context would
    // be monochrome.
    HDC screen = GetDC(HWND());
    HBITMAP source = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(HWND(), screen);
    {
        HDC m = CreateCompatibleDC(HDC());
        HGDIOBJ old = SelectObject(m, source);
        HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
        RECT r{0, 0, 4, 4};
        FillRect(m, &r, red);
        DeleteObject(red);
        // The bitmap must be out of this context before the test draws it, because a bitmap can be
        // selected into only one device context at a time.
        SelectObject(m, old);
        DeleteDC(m);
    }
    using Draw = void (*)(HBITMAP);
    // The order counts: the choice of the expected string below goes by index, 0 to 3 for the
    // first four kinds, while 4 and 5 share the result of "other". The lambdas capture nothing, so
    // they convert to plain function pointers.
    const std::pair<const char*, Draw> kinds[] = {
        {"line", [](HBITMAP) { gdi_line(10, 10, 60, 40); }},
        {"other", [](HBITMAP) { gdi_ellipse(10, 10, 60, 40); }},
        {"fill", [](HBITMAP) { fill_rect_color(10, 10, 60, 40, 2); }},
        {"bitmap", [](HBITMAP b) { gdi_blit_bitmap(10, 40, 60, 10, b, 4, 4, SRCCOPY); }},
        {"polyline", [](HBITMAP) {
             const POINT p[] = {{10, 10}, {60, 40}};
             gdi_polyline(p, 2);
         }},  // goes where the others go
        {"polylines", [](HBITMAP) {
             const POINT p[] = {{10, 10}, {60, 40}, {10, 40}, {60, 10}, {30, 5}};
             const DWORD counts[] = {2, 3};
             gdi_polylines(p, counts, 2);
         }},  // as the polyline
    };
    for (const RouteCase& c : cases) {
        for (int k = 0; k < static_cast<int>(std::size(kinds)); ++k) {
            app->bitmap_redraw = c.copy;
            // Run for each kind, so every draw starts from the right state: with bitmap_redraw at
            // 0 the view ends up without a copy, as the next line checks.
            view_offscreen_create(cur_krv);
            ASSERT_EQ(cur_krv->dc2 != HDC(), c.copy);
            if (c.copy) clear_copy();
            window().fill(background());
            // Comes after the copy is made, because a new copy has the drawing's pen only from the
            // next colour call on. It also precedes the modes, so that they affect nothing but the
            // primitive itself.
            set_pen_color(2);
            app->cursor_mode = c.cursor;
            app->redraw_to_copy = c.redraw;
            app->clip_capture = c.capture;
            cur_krv->minimised = c.minimised;
            kinds[k].second(source);
            // The modes are switched off before the pixels are counted and before the next round
            // clears the canvases.
            app->cursor_mode = app->redraw_to_copy = app->clip_capture = 0;
            cur_krv->minimised = 0;
            std::string got;
            if (window().count_not(background()) > 0) got += "W";
            if (c.copy && copy_count_not(background()) > 0) got += "C";
            const char* want = k == 0 ? c.line : k == 1 || k >= 4 ? c.other : k == 2 ? c.fill : c.bitmap;
            EXPECT_EQ(got, want) << c.mode << ": " << kinds[k].first;
        }
    }
    DeleteObject(source);
}

TEST_F(GdiLayer, AMinimisedViewReceivesNothing) {
    // Fills, lines, circles, marks and single pixels are all tried, since each has its own
    // function and each has to respect the flag.
    cur_krv->minimised = 1;
    fill_rect_color(0, 0, 199, 149, 2);
    view_fill_background();
    draw_line_all_views(0, 0, 200, 150, 2, 0, 0);
    draw_circle_all_views(100, 75, 50, 2, kFilledSlot, 0);
    draw_node_mark(50, 50, 2, 0);
    const int32_t xs[] = {5}, ys[] = {5};
    gdi_pixels(xs, 1, ys, 1);
    EXPECT_EQ(window().count_not(background()), 0);
}

TEST_F(GdiLayer, TheDrawingKeepsItsPenUntilItsLastViewCloses) {
    krd* drawing = cur_krd;
    krv* first = cur_krv;
    // With false this adds a view to the same drawing, so both views share one pen.
    krv* second = open_view(0x101, 120, 90, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cur_krd, drawing);
    set_pen_color(4);  // one pen, selected in both views
    EXPECT_EQ(GetCurrentObject(first->dc, OBJ_PEN), HGDIOBJ(drawing->pen));
    EXPECT_EQ(GetCurrentObject(second->dc, OBJ_PEN), HGDIOBJ(drawing->pen));
    close_view(first);
    EXPECT_TRUE(drawing->pen);
    // The remaining view moves up to number 0 once the first has gone.
    EXPECT_EQ(second->view_number, 0);
    close_view(second);
    EXPECT_FALSE(drawing->pen);
}

TEST_F(GdiLayer, PensMadeBeforeAreLookedUpAndGoWithTheLastView) {
    make_copy();
    krd* drawing = cur_krd;
    krv* view = cur_krv;
    ASSERT_TRUE(view->dc2);
    set_pen_color(4);
    // The handles are kept aside, so that the test can ask later whether the pens themselves still
    // exist.
    const HPEN four = drawing->pen;
    set_pen_color(5);
    const HPEN five = drawing->pen;
    EXPECT_NE(four, five);
    EXPECT_TRUE(GetObjectType(four));  // kept, not deleted
    set_pen_color(4);
    // Going back to colour 4 must give the same handle and not merely an equal pen.
    EXPECT_EQ(drawing->pen, four);
    EXPECT_EQ(GetCurrentObject(view->dc, OBJ_PEN), HGDIOBJ(four));
    // More colours than the drawing keeps: each still draws in its own value.
    for (int16_t c = 1; c < 100; ++c) {
        set_pen_color(c);
        ASSERT_EQ(pen_in(view->dc).lopnColor, colour(c)) << c;
        ASSERT_EQ(pen_in(view->dc2).lopnColor, colour(c)) << c;
    }
    close_view(view);
    EXPECT_FALSE(drawing->pen);
    // GetObjectType gives 0 for a deleted handle, so this also covers pens that were no longer the
    // current one.
    EXPECT_FALSE(GetObjectType(four));
    EXPECT_FALSE(GetObjectType(five));
}

TEST_F(GdiLayer, ANewCopyGetsThePenAtTheNextColour) {
    app->bitmap_redraw = 0;
    view_offscreen_create(cur_krv);
    EXPECT_FALSE(cur_krv->dc2);
    set_pen_color(5);
    make_copy();
    ASSERT_TRUE(cur_krv->dc2);
    // No colour or style has the value -1, so the next call cannot take the pen as already set and
    // leave the new copy without it.
    EXPECT_EQ(cur_krd->pen_color, -1);
    EXPECT_EQ(cur_krd->pen_style, -1);
    set_pen_color(5);  // the same colour as before: made again all the same
    EXPECT_EQ(GetCurrentObject(cur_krv->dc2, OBJ_PEN), HGDIOBJ(cur_krd->pen));
    EXPECT_EQ(pen_in(cur_krv->dc2).lopnColor, colour(5));
    EXPECT_EQ(GetBkColor(cur_krv->dc2), background());
    view_offscreen_delete(cur_krv);
    EXPECT_FALSE(cur_krv->offscreen);
}

TEST_F(GdiLayer, FillsTakeTheirLastRowAndColumn) {
    // Both corners belong to the fill: x from 10 to 12 and y from 10 to 11 make 3 * 2 pixels.
    fill_rect_color(12, 11, 10, 10, 2);  // corners in any order
    EXPECT_EQ(window().count(colour(2)), 3 * 2);
    EXPECT_EQ(window().at(12, 11), colour(2));
    // While output_mode is set, a fill must not reach the window, so no pixel of colour 3 may
    // appear.
    cur_krd->output_mode = 1;
    fill_rect_color(50, 50, 60, 60, 3);
    const int32_t xs[] = {70}, ys[] = {70};
    gdi_pixels(xs, 1, ys, 1);
    cur_krd->output_mode = 0;
    EXPECT_EQ(window().count(colour(3)), 0);
    view_fill_background();
    EXPECT_EQ(window().count_not(background()), 0);
}

TEST_F(GdiLayer, PolylinesPaintTheGapsOfStyledPens) {
    // Black differs from the drawing's background colour, so gaps painted in that colour are
    // counted as well.
    window().fill(RGB(0, 0, 0));
    set_pen_color(2);
    set_line_style_pen(1);  // dotted
    gdi_line(10, 10, 40, 10);
    const POINT points[] = {{10, 20}, {40, 20}};
    gdi_polyline(points, 2);
    int line = 0, polyline = 0;
    for (int x = 10; x < 40; ++x) {
        line += window().at(x, 10) != RGB(0, 0, 0);
        polyline += window().at(x, 20) != RGB(0, 0, 0);
    }
    EXPECT_LT(line, 30);      // dots only
    EXPECT_EQ(polyline, 30);  // dots and gaps in the background colour
    // Like a GDI line, the polyline stops before its last point: x runs from 10 to 39, which is 30
    // pixels.
    EXPECT_EQ(window().at(40, 20), RGB(0, 0, 0));
    const POINT ends[] = {{10, 30}, {40, 30}};
    gdi_polyline_ends(ends, 2);
    EXPECT_EQ(window().at(40, 30), colour(2));  // the last point too
    // Polylines at once: each as gdi_polyline draws it, its dots from its own start.
    const POINT one_by_one[] = {{10, 40}, {25, 40}, {25, 50}, {13, 45}, {40, 45}};
    // The first three points form one polyline and the last two another. The same shapes are drawn
    // in one call 50 pixels to the right and compared pixel by pixel, so a dot pattern carried
    // over from the first into the second would show.
    gdi_polyline(one_by_one, 3);
    gdi_polyline(one_by_one + 3, 2);
    const POINT at_once[] = {{60, 40}, {75, 40}, {75, 50}, {63, 45}, {90, 45}};
    const DWORD counts[] = {3, 2};
    gdi_polylines(at_once, counts, 2);
    for (int y = 38; y < 53; ++y)
        for (int x = 8; x < 42; ++x) EXPECT_EQ(window().at(x + 50, y), window().at(x, y)) << x << "," << y;
}

TEST_F(GdiLayer, ObjectFrameIsTwoPixelsWideInsideTheBox) {
    set_pen_color(1);
    // The box is given bottom first, with y1 = 100 and y2 = 20. The frame uses a colour of its
    // own, 4, while the drawing's pen has colour 1.
    gdi_object_frame(20, 100, 120, 20, 4);
    EXPECT_EQ(window().at(70, 98), colour(4));  // the bottom side at y1 - 2
    EXPECT_EQ(window().at(22, 60), colour(4));  // the left side at x1 + 2
    EXPECT_EQ(window().at(70, 60), background());
    EXPECT_EQ(pen_in(cur_krv->dc).lopnColor, colour(1));  // the drawing's pen is back
}

TEST_F(GdiLayer, PicturesLeaveTheDeviceContextAsTheyFoundIt) {
    // Even an empty picture handle goes through the change of mapping, which must be undone
    // afterwards.
    gdi_play_picture(10, 90, 60, 20, MM_ANISOTROPIC, HMETAFILE());
    EXPECT_EQ(GetMapMode(cur_krv->dc), MM_TEXT);
    // Starts at 1, 1, so that a call that did not fill it in would fail the checks for 0.
    POINT origin{1, 1};
    GetViewportOrgEx(cur_krv->dc, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    gdi_line(0, 0, 10, 0);  // the mapping is the view's again
    EXPECT_EQ(window().at(5, 0), colour(1));
}

TEST_F(GdiLayer, SetupTakesTheWindowsClientSize) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "DisplayTestView";
    RegisterClass(&wc);
    HWND w = CreateWindow("DisplayTestView", "", WS_OVERLAPPED, 0, 0, 321, 123, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(w);
    krv* v = cur_krv;
    // view_dc_setup puts the window's own context into the view. The canvas's context is kept here
    // and put back before the window goes, so that the fixture closes the view with the context it
    // gave it.
    const HDC kept = v->dc;
    v->window = w;
    view_dc_setup();
    // 321 x 123 is the size of the whole window, so the view is compared with the client area as
    // the window reports it.
    RECT r{};
    GetClientRect(w, &r);
    EXPECT_EQ(v->width, r.right);
    EXPECT_EQ(v->height, r.bottom);
    // Without this, two sizes of 0 would also count as equal.
    EXPECT_GT(v->width, 0);
    ReleaseDC(w, v->dc);
    v->dc = kept;
    DestroyWindow(w);
    UnregisterClass("DisplayTestView", HINSTANCE());
}

}  // namespace
