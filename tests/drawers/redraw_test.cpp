// The redraw of views: which views are drawn, the off-screen copy and the cursor over
// it, the selection and its callbacks, Esc, vertex display, output mode, re-entry, the
// invalidate list and the temporary view.
#include "display/palette.h"
#include "display/redraw_under.h"
#include "drawers_fixture.h"
#include "store/osl.h"

namespace {

using scene::pen;

constexpr COLORREF kMarker = RGB(1, 2, 3);

class Redraw : public DrawersTest {
protected:
    void SetUp() override {
        DrawersTest::SetUp();
        cur_krv->grid2d_display = 0;
    }
    object_id line(int32_t y, int16_t colour = 2) { return scene::lineset(pen{1, colour, 0, 0}, {{10, y}, {150, y}}); }
    // A crowd of overlapping line sets (in four styles), circles, arcs and texts too small
    // to read, in six colours: some beyond the view's edges, some large.
    static void crowd(int count) {
        uint32_t seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
        };
        for (int i = 0; i < count; ++i) {
            const pen p{1, static_cast<int16_t>(1 + next(6)), static_cast<int16_t>(next(4)), 0};
            const int32_t x = next(240) - 20, y = next(190) - 20;
            switch (next(5)) {
                case 0:
                    scene::circle(p, x, y, 1 + next(i % 50 == 0 ? 60 : 8));
                    break;
                case 1:
                    scene::arc(p, x, y, 6, {x + 6, y}, {x, y + 6});
                    break;
                case 2:
                    scene::text(p, x, y, "AB", 2, static_cast<int16_t>(next(3600)));
                    break;
                default: {
                    const int reach = i % 40 == 0 ? 90 : 12;
                    std::vector<scene::xy> points{{x, y}};
                    for (int k = next(4); k >= 0; --k) points.push_back({x + next(reach), y + next(reach)});
                    scene::lineset(p, points);
                }
            }
        }
    }
    std::vector<COLORREF> picture() {
        std::vector<COLORREF> p;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) p.push_back(window().at(x, y));
        return p;
    }
    void add_to(osl* list, object_id id) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(list, &item, 0);
    }
};

TEST_F(Redraw, CurrentViewOnlyUnlessAllViewsAreAsked) {
    krv* first = cur_krv;
    krv* second = open_view(0x101, 200, 150, false);
    ASSERT_NE(second, nullptr);
    line(75);
    cur_krd->draw_all_views = 1;
    window_of(first).fill(kMarker);
    window_of(second).fill(kMarker);
    redraw_views(0);
    EXPECT_EQ(window_of(first).count(kMarker), 200 * 150);
    EXPECT_EQ(window_of(second).count(kMarker), 0);
    EXPECT_EQ(window_of(second).at(50, 75), colour(2));
    EXPECT_EQ(cur_krd->draw_all_views, 1);
    EXPECT_EQ(cur_krv, second);
    redraw_views(1);
    EXPECT_EQ(window_of(first).count(kMarker), 0);
    EXPECT_EQ(window_of(first).at(50, 75), colour(2));
}

TEST_F(Redraw, DrawsIntoTheCopyAndShowsItWithTheCursorTakenOff) {
    make_copy();
    line(75);
    // The cursor as the cursor code keeps it: a small cross drawn in XOR into the window
    // only, with a flag that says whether it is shown; a redraw of the cursor takes it off.
    bool shown = false;
    auto cross = [](int32_t x, int32_t y) {
        app->cursor_mode = 1;
        draw_line_all_views(x - 5, y, x + 6, y, 1024 + 3, 0, 0);
        draw_line_all_views(x, y - 5, x, y + 6, 1024 + 3, 0, 0);
        app->cursor_mode = 0;
    };
    int32_t at_x = 25, at_y = 130;
    auto show = [&](int32_t x, int32_t y) {
        if (shown) cross(at_x, at_y);
        cross(x, y);
        at_x = x, at_y = y, shown = true;
    };
    fakes::get().on_cursor_redraw = [&] {
        if (shown) cross(at_x, at_y);
        shown = false;
    };
    auto window_is_copy = [this] {
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (window().at(x, y) != copy_at(x, y)) return false;
        return true;
    };
    show(25, 130);
    redraw_views(0);
    EXPECT_EQ(copy_at(50, 75), colour(2));
    EXPECT_EQ(window().at(50, 75), colour(2));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(window_is_copy());  // no cross left where the cursor was
    // The next input draws the cursor elsewhere and takes it off again: no trace.
    show(120, 40);
    EXPECT_NE(window().at(122, 110), copy_at(122, 110));
    fakes::get().on_cursor_redraw();
    EXPECT_TRUE(window_is_copy());
}

// What the registered list's callback saw when it ran.
int32_t g_calls = 0;
Canvas* g_window = nullptr;
COLORREF g_own_line = 0, g_selected_line = 0;
int32_t note_call(int32_t event, osl*, int32_t, int32_t) {
    if (event == 8) ++g_calls;
    g_own_line = g_window->at(50, 100);
    g_selected_line = g_window->at(50, 50);
    redraw_views(0);  // a redraw asked for from inside one is ignored
    return 7;
}

TEST_F(Redraw, SelectionIsHighlightedAndCallbacksHearOfIt) {
    const object_id selected = line(100, 2), own = line(50, 2);
    add_to(cur_krd->selection, selected);
    cur_krd->selection->flags |= kOslHighlighted;
    osl* list = osl_new(kOslHighlighted);
    add_to(list, own);
    ASSERT_NE(osl_register(list, 6, note_call, 8 | kOslHighlighted), nullptr);
    g_calls = 0;
    g_window = &window();
    redraw_views(0);
    // Once a redraw, after the selection and the list itself are drawn again.
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_own_line, colour(6));
    EXPECT_EQ(g_selected_line, colour(app->highlight_color));
    EXPECT_EQ(osl_notify_callbacks(8), 7);
    EXPECT_EQ(osl_notify_callbacks(3), 0);
    osl_unregister(list);
    osl_delete(list);
}

TEST_F(Redraw, EscStopsTheReferencesBeingWalked) {
    // 300 reference objects and the drawing's own line; Esc at the first poll (after 200
    // objects) ends the references, and the drawing's objects are still drawn.
    object_header* model = scene::record(line(20, 5));
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> copy(reinterpret_cast<uint8_t*>(model), reinterpret_cast<uint8_t*>(model) + model->bytecn);
        reinterpret_cast<object_header*>(copy.data())->segid = 0;
        fakes::get().references.push_back(copy);
    }
    obj_set_flag(model->segid, OBJ_DELETED, 1);
    line(75, 2);
    fakes::get().abort_at = [](int poll) { return poll == 1; };
    redraw_views(0);
    EXPECT_EQ(fakes::get().abort_polls, 1);
    EXPECT_EQ(window().at(50, 130), colour(5));  // references drawn before Esc
    EXPECT_EQ(window().at(50, 75), colour(2));
    // Esc during the drawing's own objects ends them.
    for (int i = 0; i < 250; ++i) line(100, 4);
    line(120, 6);
    fakes::get().references.clear();
    fakes::get().abort_polls = 0;
    redraw_views(0);
    EXPECT_EQ(window().at(50, 50), colour(4));
    EXPECT_EQ(window().at(50, 30), background());
}

// Masters nested `levels` deep over one member line from (0, 0) to (40, 0): each level
// places the one below ten times at (60, 60), turned by `turn` degrees more at each place,
// a step of its own at each level (1, 10, 0.1, 0.01 times `turn`), so that no two
// placements of the line meet (0: all at one spot). The top master.
object_id nested_masters(int levels, double turn) {
    const double steps[] = {0, 1, 10, 0.1, 0.01, 0.001};
    object_id below = scene::master(2000, "L0", {scene::member_lineset(pen{1, 4, 0, 0}, {{0, 0}, {40, 0}})});
    for (int level = 1; level < levels; ++level) {
        std::vector<object_id> places;
        for (int i = 0; i < 10; ++i)
            places.push_back(scene::instance(pen{1, 4, 0, 0}, KIND_GROUP, below, level == 1 ? 60 : 0,
                                             level == 1 ? 60 : 0, 1, 1, i * turn * steps[level], 2000));
        below = scene::master(2000, "L" + std::to_string(level), places);
    }
    return below;
}

TEST_F(Redraw, NestedInstancesAtOneSpotAreDrawnOnce) {
    // 10^5 placements of the line at one spot: one is drawn, and so few members are met
    // that the keyboard is never polled (every 200 objects).
    cur_settings->min_pixel_height = 0;
    scene::instance(pen{1, 4, 0, 0}, KIND_GROUP, nested_masters(6, 0), 0, 0, 1, 1, 0);
    redraw_views(0);
    EXPECT_EQ(fakes::get().abort_polls, 0);
    int drawn = 0;
    for (int x = 50; x < 110; ++x) drawn += window().at(x, 90) == colour(4);
    EXPECT_EQ(drawn, 40);
}

TEST_F(Redraw, EscStopsALongInstanceAndTheViewStaysUsable) {
    // 10^4 placements, each turned its own way (a fan of lines from (60, 60)), then a
    // line of the drawing's own: Esc at the third poll stops the members and the part,
    // and the next redraw draws everything.
    cur_settings->min_pixel_height = 0;
    scene::instance(pen{1, 4, 0, 0}, KIND_GROUP, nested_masters(5, 1), 0, 0, 1, 1, 0);
    line(130, 6);
    fakes::get().abort_at = [](int poll) { return poll == 3; };
    redraw_views(0);
    EXPECT_EQ(fakes::get().abort_polls, 3);
    EXPECT_EQ(window().at(50, 20), background());
    EXPECT_FALSE(redraw_in_progress());
    EXPECT_EQ(app->full_redraw, 0);
    fakes::get().abort_at = nullptr;
    fakes::get().abort_polls = 0;
    redraw_views(0);
    EXPECT_GT(fakes::get().abort_polls, 40);  // 10^4 members and more polled through
    EXPECT_EQ(window().at(50, 20), colour(6));
    EXPECT_EQ(window().at(99, 90), colour(4));  // the end of the unturned line
}

TEST_F(Redraw, AnInstanceWithinOnePixelIsThatPixel) {
    // A 3 x 3 master placed at a tenth: its box lies within pixel (100, 100).
    const object_id diag = scene::member_lineset(pen{1, 2, 0, 0}, {{0, 0}, {3, 3}});
    const object_id sym = scene::master(2000, "DOT", {diag});
    scene::instance(pen{1, 5, 0, 0}, KIND_SYMBOL, sym, 100, 50, 0.1, 0.1, 0);
    redraw_views(0);
    EXPECT_EQ(count_of(5), 1);
    EXPECT_EQ(pixel(100, 100), colour(5));
}

TEST_F(Redraw, ObjectsPutUnderLaterOnesGiveThePictureDrawnInOrder) {
    // A crowd of overlapping line sets (in four styles), circles, arcs and texts too small
    // to read, in six colours over the grid: some beyond the view's edges, some larger than
    // the scratch tile. Drawn last to first, each under the later ones (the many passed
    // over as covered), the picture is the one drawn first to last.
    make_copy();
    cur_krv->grid2d_display = 1;
    cur_settings->min_pixel_height = 5;
    crowd(3000);
    const size_t kept = redraw_under_min;
    const double kept_crowd = redraw_under_crowd;
    redraw_under_min = SIZE_MAX;
    redraw_views(0);
    const std::vector<COLORREF> in_order = picture();
    redraw_under_min = 1;
    redraw_under_crowd = 0;
    const bool kept_wide = redraw_under_wide;
    // Both ways of putting pixels under, where the processor has the wide one.
    for (const bool wide : {false, kept_wide}) {
        redraw_under_wide = wide;
        window().fill(kMarker);
        redraw_views(0);
        int differ = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) differ += window().at(x, y) != in_order[static_cast<size_t>(y) * 200 + x];
        EXPECT_EQ(differ, 0) << (wide ? "sixteen pixels at a time" : "four at a time");
    }
    redraw_under_wide = kept_wide;
    redraw_under_min = kept;
    redraw_under_crowd = kept_crowd;
    EXPECT_GT(window().count_not(background()), 15000);  // the view mostly covered
}

// The paint of a part of a view (the area a closed dialog uncovered, the edges of a mark)
// draws there the pixels a whole redraw draws, and leaves the rest of the window as it was:
// regions of one rectangle and of several, in the middle, near the edges and thin as lines,
// over a crowd of every kind crossing their borders, on the grid (dotted and dashed
// circles and arcs cut by a border keep their pattern's place on the curve). A redraw
// after it draws the whole view again, an edit made since too.
TEST_F(Redraw, APaintOfAPartDrawsThereWhatAWholeRedrawDraws) {
    cur_krv->grid2d_display = 1;
    cur_settings->min_pixel_height = 5;
    crowd(1500);
    redraw_views(0);
    const std::vector<COLORREF> whole = picture();
    const std::vector<std::vector<RECT>> regions = {
        {{60, 40, 140, 100}},
        {{60, 40, 140, 100}, {20, 120, 190, 123}, {150, 3, 152, 140}, {0, 0, 7, 150}},
        {{10, 10, 190, 12}, {10, 138, 190, 140}, {10, 12, 12, 138}, {188, 12, 190, 138}},
        {{1, 1, 199, 149}},
    };
    for (size_t k = 0; k < regions.size(); ++k) {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : regions[k]) {
            HRGN one = CreateRectRgnIndirect(&r);
            CombineRgn(region, region, one, RGN_OR);
            DeleteObject(one);
        }
        window().fill(kMarker);
        EXPECT_EQ(redraw_view_region(region), 1) << k;
        int wrong = 0, touched = 0, inside = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const COLORREF got = window().at(x, y);
                if (PtInRegion(region, x, y)) {
                    ++inside;
                    wrong += got != whole[static_cast<size_t>(y) * 200 + x];
                } else {
                    touched += got != kMarker;
                }
            }
        EXPECT_EQ(wrong, 0) << "region " << k;
        EXPECT_EQ(touched, 0) << "region " << k;
        EXPECT_GT(inside, 0);
        DeleteObject(region);
    }
    // The whole view as a region is a whole redraw.
    HRGN all = CreateRectRgn(0, 0, 200, 150);
    window().fill(kMarker);
    EXPECT_EQ(redraw_view_region(all), 0);
    EXPECT_EQ(picture(), whole);
    DeleteObject(all);
    // An edit since the last whole redraw (a command whose result the next paint shows):
    // the paint of a part draws the whole view, the new line too.
    line(75, 3);
    HRGN middle = CreateRectRgn(60, 40, 140, 100);
    window().fill(kMarker);
    EXPECT_EQ(redraw_view_region(middle), 0);
    EXPECT_EQ(window().count(kMarker), 0);
    EXPECT_EQ(window().at(20, 75), colour(3));
    DeleteObject(middle);
    // An edit, then a redraw: every pixel drawn, the new line too.
    line(75, 4);
    window().fill(kMarker);
    redraw_views(0);
    EXPECT_EQ(window().count(kMarker), 0);
    EXPECT_EQ(window().at(80, 75), colour(4));
}

// A window waiting for a paint (a dialog just closed over it) draws the whole view when it
// has no copy to show: a drawing just loaded is then drawn once, by that paint, not once
// more before. A window waiting for nothing, and a view with a copy, are drawn at once.
TEST_F(Redraw, AViewWhoseWindowWaitsForItsPaintIsLeftToIt) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RedrawTestView";
    RegisterClass(&wc);
    HWND w = CreateWindow("RedrawTestView", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    ASSERT_TRUE(w);
    const HWND kept = cur_krv->window;
    cur_krv->window = w;
    line(75, 2);
    struct { bool whole, part; int drawn; } cases[] = {{true, false, 0}, {false, true, 0}, {false, false, 1}};
    for (const auto& c : cases) {
        ValidateRect(w, nullptr);
        if (c.whole) InvalidateRect(w, nullptr, TRUE);
        const RECT corner{0, 0, 10, 10};
        if (c.part) InvalidateRect(w, &corner, TRUE);
        window().fill(kMarker);
        EXPECT_EQ(redraw_view_unless_painting(), 1 - c.drawn) << c.whole << c.part;
        EXPECT_EQ(window().at(50, 75) == colour(2), c.drawn == 1) << c.whole << c.part;
        RECT waiting{};
        EXPECT_EQ(GetUpdateRect(w, &waiting, FALSE) != FALSE, c.whole || c.part);
        // The paint of a part draws only that part: the whole view waits for it now.
        RECT client{};
        GetClientRect(w, &client);
        if (c.part) EXPECT_TRUE(EqualRect(&waiting, &client));
    }
    make_copy();
    InvalidateRect(w, nullptr, TRUE);
    window().fill(kMarker);
    EXPECT_EQ(redraw_view_unless_painting(), 0);
    EXPECT_EQ(window().at(50, 75), colour(2));
    cur_krv->window = kept;
    DestroyWindow(w);
}

TEST_F(Redraw, VertexDisplayDrawsOverThePicture) {
    cur_krv->grid2d_display = 1;
    cur_krv->grid_x = cur_krv->grid_y = 10;
    line(75, 7);
    window().fill(kMarker);
    app->vertex_display = 1;
    redraw_views(0);
    EXPECT_EQ(window().at(100, 20), kMarker);  // nothing erased, no grid
    EXPECT_EQ(window().at(10, 75), colour(8));
    app->vertex_display = 0;
    redraw_views(0);
    EXPECT_EQ(window().at(100, 20), colour(cur_settings->grid_color));
}

TEST_F(Redraw, OutputModeDrawsNoGridAndNoHighlight) {
    cur_krv->grid2d_display = 1;
    cur_krv->grid_x = cur_krv->grid_y = 10;
    const object_id a = line(75, 5);
    add_to(cur_krd->selection, a);
    cur_krd->selection->flags |= kOslHighlighted;
    window().fill(kMarker);
    cur_krd->output_mode = 1;
    const HCURSOR before = GetCursor();
    redraw_views(0);
    cur_krd->output_mode = 0;
    EXPECT_EQ(GetCursor(), before);
    EXPECT_EQ(window().count(colour(app->highlight_color)), 0);
    EXPECT_EQ(window().count(colour(cur_settings->grid_color)), 0);
    EXPECT_GT(window().count(colour(5)), 100);
}

TEST_F(Redraw, InvalidateListHoldsUpTo127Windows) {
    EXPECT_EQ(invalidate_list_add(HWND(0x5001)), 1);
    EXPECT_EQ(invalidate_list_add(HWND(0x5001)), 1);
    ASSERT_NE(app->invalidate_list, nullptr);
    EXPECT_EQ(app->invalidate_list[0], 2);
    for (int i = 2; i < 127; ++i) EXPECT_EQ(invalidate_list_add(HWND(0x5100 + i)), 1);
    EXPECT_EQ(invalidate_list_add(HWND(0x5999)), 0);
    EXPECT_EQ(app->invalidate_list[0], 127);
    invalidate_list_flush();
    EXPECT_EQ(app->invalidate_list, nullptr);
    // The end of a redraw flushes the list.
    invalidate_list_add(HWND(0x5001));
    redraw_views(0);
    EXPECT_EQ(app->invalidate_list, nullptr);
}

TEST_F(Redraw, TemporaryViewAndBack) {
    krv* first = cur_krv;
    line(75, 2);
    krv* other = open_view(0x120, 200, 150);  // another drawing
    ASSERT_NE(other, nullptr);
    view_select_temporary(first);
    EXPECT_EQ(cur_krv, first);
    view_select_temporary(nullptr);
    EXPECT_EQ(cur_krv, other);
}

TEST_F(Redraw, AllWindowsGetNewCopiesAndPictures) {
    krv* first = cur_krv;
    line(75, 2);
    krv* other = open_view(0x121, 200, 150);
    scene::lineset(pen{1, 3, 0, 0}, {{10, 40}, {150, 40}});
    app->bitmap_redraw = 1;
    redraw_all_windows();
    EXPECT_TRUE(first->offscreen);
    EXPECT_TRUE(other->offscreen);
    EXPECT_EQ(window_of(first).at(50, 75), colour(2));
    EXPECT_EQ(window_of(other).at(50, 110), colour(3));
    EXPECT_EQ(cur_krv, other);
}

}  // namespace
