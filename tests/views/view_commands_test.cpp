// The view commands in 2D and 3D: zoom, pan, fit, last view, stored views, grids and the
// 2D/3D switch, with the macro lines each hands the recorder.
#include <cstring>

#include "../display/display_fixture.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "views/view_api.h"
#include "core/recording.h"
#include "core/scale_text.h"
#include "views/view_commands.h"
#include "display/view_state.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "input_probe.h"
#include "kr/driver.h"
#include "kro_constants.h"
#include "../settings/ctbr_recorder.h"
#include "../settings/ctbr_recorder.inc"  // the recording stand-in for Quillan's exports
#include "macro/recording.h"

namespace {

using probe::answers;
using probe::lines;
using strs = std::vector<std::string>;

class Views : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        probe::reset();
        macro_rec = macro_rec_record{};
        macro_rec.recording = 1;
        ctbr_record::reset();
        kr::message_box_log_clear();
    }
    void TearDown() override {
        macro_rec = macro_rec_record{};
        app->mode_3d = 0;
        app->current_command = 0;
        DisplayTest::TearDown();
    }
    krv* v() const { return cur_krv; }
    void run(int16_t id) { EXPECT_EQ(view_nested_command(id), 0) << id; }
    // The window shown: integer scale, centre, world window.
    std::array<int32_t, 7> window_now() const {
        return {v()->int_scale, v()->centre_x, v()->centre_y, v()->world[0], v()->world[1], v()->world[2],
                v()->world[3]};
    }
    // The window the view mapping shows for a rectangle, the view left as it was.
    std::array<int32_t, 7> fitted(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const krv saved = *v();
        view_set_window(x1, y1, x2, y2);
        const auto w = window_now();
        *cur_krv = saved;
        return w;
    }
    static strs zoom_lines(const char* kind, const char* factor, int32_t c1x, int32_t c1y, int32_t c2x = 0,
                           int32_t c2y = 0, int32_t c3x = 0, int32_t c3y = 0) {
        auto n = [](int32_t v) { return std::to_string(v); };
        return {"   c1.x = " + n(c1x) + "\n", "   c1.y = " + n(c1y) + "\n", "   c2.x = " + n(c2x) + "\n",
                "   c2.y = " + n(c2y) + "\n", "   c3.x = " + n(c3x) + "\n", "   c3.y = " + n(c3y) + "\n",
                std::string("   i_ret = KroZoom(") + kind + ", " + factor + ", c1, c2, c3)\n"};
    }
};

// ---- Zoom ----------------------------------------------------------------------------------

struct ZoomCase {
    const char* name;
    int16_t id;
    double scale;                       // the scale the view starts at
    std::vector<probe::answer> input;
    int32_t scale_after;
    size_t prompts;                     // points asked for
    const char* box;                    // the limit's box, or ""
};

TEST_F(Views, ZoomInOutAndTheLimits) {
    const double top = 10000000;  // the largest scale of a 200-pixel-wide view of the default world
    const ZoomCase cases[] = {
        {"in at the minimum asks nothing", 500, 1, {probe::pick(5, 5)}, 1, 0, "Already at minimum scale"},
        {"out at the maximum asks nothing", 501, top, {probe::pick(5, 5)}, 10000000, 0, "Already at maximum scale"},
        {"in twice down to the minimum", 500, 4, {probe::pick(100, 100), probe::pick(100, 100), probe::pick(1, 1)},
         1, 2, "Already at minimum scale"},
        {"in once, then Esc", 500, 8, {probe::pick(100, 100)}, 4, 2, ""},
        {"out once, then Esc", 501, 8, {probe::pick(100, 100)}, 16, 2, ""},
        {"by 4", 503, 64, {probe::number(4), probe::pick(100, 100)}, 16, 3, ""},
        {"by a cancelled factor", 503, 64, {probe::esc()}, 64, 1, ""},
        // 1.0 lies in both bands: at the minimum it is refused as zooming in.
        {"by 1 at the minimum", 503, 1, {probe::number(1.0)}, 1, 1, "Already at minimum scale"},
        {"by 1 at the maximum", 503, top, {probe::number(1.0)}, 10000000, 1, "Already at maximum scale"},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        probe::reset();
        show(c.scale, 500, 500);
        for (const probe::answer& a : c.input) answers().push_back(a);
        run(c.id);
        EXPECT_EQ(v()->int_scale, c.scale_after);
        EXPECT_EQ(probe::prompts().size(), c.prompts);
        EXPECT_EQ(probe::boxes(), c.box[0] ? strs{c.box} : strs{});
    }
}

TEST_F(Views, ZoomInTakesThePickAsCentreKeepsTheLastViewAndRecords) {
    show(8, 500, 400);
    answers().push_back(probe::pick(120, 130));
    run(500);
    EXPECT_EQ(probe::prompts().front(), "ZOOM IN. Select view center");
    EXPECT_EQ(v()->int_scale, 4);
    EXPECT_EQ(v()->centre_x, 120);
    EXPECT_EQ(v()->centre_y, 130);
    EXPECT_EQ(v()->last_scale, 8);
    EXPECT_EQ(v()->last_centre_x, 500);
    EXPECT_EQ(v()->last_centre_y, 400);
    EXPECT_EQ(lines(), zoom_lines("KRO_ZOOM_BY", "2.000000", 120, 130));
    // Last view goes back, and stays there when asked again.
    lines().clear();
    run(572);
    EXPECT_EQ(window_now()[0], 8);
    EXPECT_EQ(v()->centre_x, 500);
    run(572);
    EXPECT_EQ(v()->centre_x, 500);
    EXPECT_EQ(lines(), (strs{"   i_ret = KroNestedMenuEntry(IDM_VIEW_LAST, button_hit, menu_hit)\n",
                             "   i_ret = KroNestedMenuEntry(IDM_VIEW_LAST, button_hit, menu_hit)\n"}));
}

// A pick in another window of the drawing (the mouse visiting it) leaves that view
// pending: the zoom acts on it, and it stays the current view when the mouse leaves.
TEST_F(Views, APickInAnotherWindowMakesThatViewCurrent) {
    krv* first = cur_krv;
    krv* second = open_view(0x101, 200, 150, false);
    ASSERT_NE(second, nullptr);
    show(8, 500, 400);
    ASSERT_TRUE(kr_temp_contextswitch(first));
    show(8, 500, 400);

    struct pending_case {
        const char* name;
        krv* visited;  // the view the mouse is in when the zoom starts
        krv* pending;  // the view the pick landed in
    };
    const pending_case cases[] = {
        {"the visited view picked in", second, second},
        {"a pick left pending in a view the mouse has left", first, second},
    };
    for (const pending_case& c : cases) {
        SCOPED_TRACE(c.name);
        probe::reset();
        ASSERT_TRUE(kr_temp_contextswitch(first));
        show(8, 500, 400);
        ASSERT_TRUE(kr_temp_contextswitch(second));
        show(8, 500, 400);
        ASSERT_TRUE(kr_temp_contextswitch(c.visited));
        app->saved_view = c.visited == first ? nullptr : first;
        app->pending_view = c.pending;
        answers().push_back(probe::pick(120, 130));
        run(500);
        EXPECT_EQ(cur_krv, c.pending);
        EXPECT_EQ(c.pending->int_scale, 4);
        EXPECT_EQ(c.pending->centre_x, 120);
        EXPECT_EQ(app->saved_view, nullptr);  // nothing to go back to
        EXPECT_EQ(app->pending_view, nullptr);
        krv* other = c.pending == first ? second : first;
        EXPECT_EQ(other->int_scale, 8);
    }
    // Without a pending view nothing moves: the visited view goes back later.
    ASSERT_TRUE(kr_temp_contextswitch(second));
    app->saved_view = first;
    app->pending_view = nullptr;
    answers().push_back(probe::pick(120, 130));
    run(500);
    EXPECT_EQ(cur_krv, second);
    EXPECT_EQ(app->saved_view, first);
    app->saved_view = nullptr;
}

TEST_F(Views, ZoomWindowByTwoPicksAndByAClickThenACorner) {
    struct Case {
        const char* name;
        std::vector<probe::answer> input;
        size_t prompts;
    };
    const Case cases[] = {
        {"a window", {probe::window(2000, 1500, 0, 0)}, 1},
        {"a click, then the corner", {probe::window(0, 0, 3, 3, 1), probe::pick(2000, 1500)}, 2},
        {"a click, Esc, then a window",
         {probe::window(0, 0, 3, 3, 1), probe::esc(), probe::window(0, 0, 2000, 1500)},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe::reset();
        show(1, 100, 75);
        for (const probe::answer& a : c.input) answers().push_back(a);
        run(502);
        EXPECT_EQ(probe::prompts().size(), c.prompts);
        EXPECT_EQ(probe::prompts().front(), "Zoom Window: Corner 1");
        if (c.prompts > 1) {
            EXPECT_EQ(probe::prompts()[1], "Zoom Window: Corner 2");
        }
        EXPECT_EQ(window_now(), fitted(0, 0, 2000, 1500));
        EXPECT_EQ(lines().back(), "   i_ret = KroZoom(KRO_ZOOM_WINDOW, 1.000000, c1, c2, c3)\n");
    }
    EXPECT_EQ(lines(), zoom_lines("KRO_ZOOM_WINDOW", "1.000000", 0, 0, 0, 0, 2000, 1500));
}

TEST_F(Views, DynamicZoomSteps) {
    struct Case {
        int32_t scale, d;
        double expected;
    };
    const Case cases[] = {
        {5, 30, 6},      {50, 30, 60},    {200, 30, 250},  {1000, 30, 1060}, {9, 1, 10},    {99, 3, 102},
        {499, 40, 549},  {5, -30, 4.7},   {50, -30, 47},   {1000, -30, 940}, {200, 0, 200},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(zoom_dynamic_scale(c.scale, c.d), c.expected) << c.scale << " " << c.d;
}

// ---- Pan -----------------------------------------------------------------------------------

TEST_F(Views, PanStepsByNineTenthsOfTheWindow) {
    struct Case {
        int16_t id;
        int32_t dx, dy;
    };
    // A window 15 units wide and 15 high: 15 - trunc(1.5) = 14 in 2D, trunc(13.5) = 13 in 3D.
    const Case cases2d[] = {{512, -14, 0}, {513, 0, 14}, {514, 0, -14}, {515, 14, 0}};
    const Case cases3d[] = {{512, -13, 0}, {513, 0, 13}, {514, 0, -13}, {515, 13, 0}};
    for (int mode = 0; mode < 2; ++mode) {
        app->mode_3d = static_cast<int16_t>(mode);
        for (const Case& c : mode ? cases3d : cases2d) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(c.id));
            show(1, 1000, 1000);
            v()->world[kWorldLeft] = 1000;
            v()->world[kWorldRight] = 1015;
            v()->world[kWorldBottom] = 2000;
            v()->world[kWorldTop] = 2015;
            run(c.id);
            EXPECT_EQ(v()->centre_x, 1000 + c.dx);
            EXPECT_EQ(v()->centre_y, 1000 + c.dy);
            EXPECT_EQ(v()->int_scale, 1);
        }
    }
    app->mode_3d = 0;
    probe::reset();
    show(1, 1000, 1000);
    run(512);
    EXPECT_EQ(lines(), (strs{"   c1.x = 0\n", "   c1.y = 0\n", "   i_ret = KroPan(KRO_PAN_LEFT, 0.000000, c1)\n"}));
}

TEST_F(Views, PanShortAndPanFar) {
    show(3, 600, 450);
    answers().push_back(probe::pick(900, 900));
    answers().push_back(probe::pick(1200, 300));
    run(510);
    EXPECT_EQ(probe::prompts(), (strs{"Pan Short: Select view center", "Pan Short: Select view center",
                                      "Pan Short: Select view center"}));
    EXPECT_EQ(v()->centre_x, 1200);
    EXPECT_EQ(v()->centre_y, 300);
    EXPECT_EQ(v()->int_scale, 3);
    EXPECT_EQ(lines().back(), "   i_ret = KroPan(KRO_PAN_SHORT, 3.000000, c1)\n");

    // Pan Far with Esc: exactly the window it started from.
    probe::reset();
    const auto before = window_now();
    const double real = v()->scale;
    answers().push_back(probe::esc());
    run(511);
    EXPECT_EQ(probe::prompts(), strs{"Pan Far: Select new area"});
    EXPECT_EQ(window_now(), before);
    EXPECT_EQ(v()->scale, real);
    EXPECT_TRUE(lines().empty());

    // A pick: the same scale about the picked centre, recorded as a long pan.
    answers().push_back(probe::pick(5000, 6000));
    run(511);
    EXPECT_EQ(v()->int_scale, 3);
    EXPECT_EQ(v()->centre_x, 5000);
    EXPECT_EQ(v()->centre_y, 6000);
    EXPECT_EQ(lines(), (strs{"   c1.x = 5000\n", "   c1.y = 6000\n", "   i_ret = KroPan(KRO_PAN_LONG, 3.000000, c1)\n"}));
}

TEST_F(Views, PanFarLabelsStoredViews) {
    // Slot 9 is labelled with the first letter of MAP; drawing the overview must not
    // change any slot.
    view_slot2d slot{100, 100, 300, 250, 1.0, 200, 175};
    view_slot2d_set(cur_settings, 9, slot);
    view_slot2d_set(cur_settings, 0, slot);
    show(1, 100, 75);
    const auto before = window_now();
    answers().push_back(probe::esc());
    run(511);
    EXPECT_EQ(window_now(), before);
    EXPECT_EQ(view_slot2d_get(cur_settings, 9).max_x, 300);
}

// ---- Stored views and fit --------------------------------------------------------------------

TEST_F(Views, StoredViewsStoreAndRecallExactlyWithoutTouchingTheLastView) {
    for (int16_t slot = 0; slot < 9; ++slot) {
        SCOPED_TRACE(slot);
        probe::reset();
        show(7 + slot, 1000 * slot, -300);
        const auto stored = window_now();
        run(static_cast<int16_t>(600 + slot));
        answers().push_back(probe::pick(40, 50));
        run(501);  // zoom out once: this sets the last view
        const double last_scale = v()->last_scale;
        const int32_t last_x = v()->last_centre_x;
        run(static_cast<int16_t>(620 + slot));
        EXPECT_EQ(window_now(), stored);
        EXPECT_EQ(v()->last_scale, last_scale);
        EXPECT_EQ(v()->last_centre_x, last_x);
        const std::string n = std::to_string(slot + 1);
        EXPECT_EQ(lines().front(), "   i_ret = KroNestedMenuEntry(IDM_VIEW_STORE_" + n + ", button_hit, menu_hit)\n");
        EXPECT_EQ(lines().back(), "   i_ret = KroNestedMenuEntry(IDM_VIEW_RECALL_" + n + ", button_hit, menu_hit)\n");
    }
}

TEST_F(Views, UndefinedViewsAndSlotsThatCountAsDefined) {
    view_slots_clear(cur_settings);
    const auto before = window_now();
    run(624);
    EXPECT_EQ(probe::boxes(), strs{"Undefined view"});
    EXPECT_EQ(window_now(), before);
    EXPECT_TRUE(lines().empty());
    // A window whose minimum x is 0 but maximum x is not is defined.
    view_slot2d_set(cur_settings, 4, view_slot2d{0, 0, 500, 400, 2.0, 250, 200});
    run(624);
    EXPECT_EQ(v()->int_scale, 2);
    EXPECT_EQ(v()->centre_x, 250);
    EXPECT_EQ(probe::boxes().size(), 1u);
}

TEST_F(Views, SlotAreasAndTheStoredViewRecordAreLaidOutByTheByte) {
    view_slots_clear(cur_settings);
    const auto* bytes = reinterpret_cast<const uint8_t*>(cur_settings);
    view_slot2d_set(cur_settings, 2, view_slot2d{-1, 2, 3, 4, 0.5, 7, 8});
    EXPECT_EQ(bytes[64 + 32], 0xFF);  // minimum x of slot 2, little-endian
    EXPECT_EQ(bytes[64 + 32 + 12], 4);
    EXPECT_EQ(bytes[224 + 32 + 8], 7);
    double half;
    std::memcpy(&half, bytes + 224 + 32, 8);
    EXPECT_EQ(half, 0.5);
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(view_slot3d_get(cur_settings, slot).projection, -1) << slot;

    stored_view s{};
    s.scale = 12.5;
    s.up[2] = 1;
    s.centre_x = 100;
    s.centre_y = -200;
    s.eye[0] = 1;
    s.focal[2] = -3;
    s.fore_plane = 40;
    s.back_plane = 50;
    s.projection = 0;
    s.cone = 60;
    s.plane_adjust = 1;
    uint8_t record[96];
    std::memset(record, 0xAB, sizeof record);
    stored_view_write(s, record);
    EXPECT_EQ(record[48], 100);
    EXPECT_EQ(record[56], 1);
    EXPECT_EQ(record[76], 0xFD);  // focal z -3
    EXPECT_EQ(record[80], 40);
    EXPECT_EQ(record[90], 60);
    EXPECT_EQ(record[94], 0xAB);  // the last two bytes are not written
    const stored_view back = stored_view_read(record);
    EXPECT_EQ(back.scale, 12.5);
    EXPECT_EQ(back.centre_y, -200);
    EXPECT_EQ(back.back_plane, 50);
    EXPECT_EQ(back.plane_adjust, 1);
}

TEST_F(Views, ParamsOfOneProjectionKindLeaveTheOthersFieldsAlone) {
    stored_view s{};
    s.oblique_angle = 33;
    s.fore_plane = 77;
    v()->projection = 0;
    v()->fore_plane = 5;
    v()->oblique_angle = 45;
    view3d_params_get(&s);
    EXPECT_EQ(s.fore_plane, 5);
    EXPECT_EQ(s.oblique_angle, 33);
    s = stored_view{};
    s.fore_plane = 77;
    v()->projection = 2;
    view3d_params_get(&s);
    EXPECT_EQ(s.fore_plane, 77);
    EXPECT_EQ(s.oblique_angle, 45);
}

// ---- Grids -----------------------------------------------------------------------------------

TEST_F(Views, GridOnOffOriginAndStoredGrids) {
    show(1, 100, 75);
    v()->grid_x = v()->grid_y = 10;
    v()->grid2d_display = 0;
    run(521);
    EXPECT_EQ(v()->grid2d_display, 1);
    EXPECT_EQ(ctbr_record::checked(521), 1);
    run(521);
    EXPECT_EQ(v()->grid2d_display, 0);
    EXPECT_EQ(lines(), (strs{"   i_ret = KroToggleGridDisplay(KRO_ON)\n", "   i_ret = KroToggleGridDisplay(KRO_OFF)\n"}));

    // A grid too dense to draw: -954, nothing recorded.
    probe::reset();
    v()->grid_x = v()->grid_y = 1;
    EXPECT_EQ(KroToggleGridDisplay(KRO_ON), KRO_TOO_SMALL);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(KroToggleGridDisplay(3), KRO_ERROR);

    // The origin: a point on the grid leaves offsets of 0.
    struct Origin {
        int32_t x, y, ox, oy;
    };
    v()->grid_x = v()->grid_y = 10;
    for (const Origin& o : {Origin{30, 40, 0, 0}, Origin{33, 47, 3, -3}, Origin{-36, 15, 4, -5}}) {
        v()->grid_offset_x = v()->grid_offset_y = 0;
        answers().push_back(probe::pick(o.x, o.y));
        run(522);
        EXPECT_EQ(v()->grid_offset_x, o.ox) << o.x;
        EXPECT_EQ(v()->grid_offset_y, o.oy) << o.y;
    }
    EXPECT_EQ(probe::prompts().front(), "Locate grid origin");
    EXPECT_EQ(lines().back(), "   i_ret = KroSetGridOrigin(c1)\n");
    EXPECT_EQ(lines()[lines().size() - 2], "   c1.z = 0\n");
    // Esc places nothing.
    lines().clear();
    answers().push_back(probe::esc());
    run(522);
    EXPECT_TRUE(lines().empty());

    // Store 9 is id 530, recall 0 is id 549; an empty slot switches the grid on and
    // reports it too dense.
    lines().clear();
    kr::message_box_log_clear();
    v()->grid_x = 25;
    v()->grid_y = 35;
    run(530);
    EXPECT_EQ(cur_settings->grid2d_presets[9][0], 25);
    EXPECT_EQ(cur_settings->grid2d_presets[9][1], 35);
    cur_settings->grid2d_presets[0][0] = cur_settings->grid2d_presets[0][1] = 0;
    v()->grid2d_display = 0;
    kr::ScriptCommand ok;
    ok.op = kr::ScriptOp::Answer;
    ok.number = IDOK;
    kr::script_queue_answer(ok);
    run(549);
    EXPECT_EQ(v()->grid2d_display, 1);
    ASSERT_EQ(kr::message_box_log().size(), 1u);
    EXPECT_EQ(kr::message_box_log()[0].text, "Cannot display grid.  Too small.");
    EXPECT_EQ(kr::message_box_log()[0].caption, "Grid Size");
    run(540);
    EXPECT_EQ(v()->grid_x, 25);
    EXPECT_EQ(lines(), (strs{"   i_ret = KroNestedMenuEntry(IDM_GRID_STORE_9, button_hit, menu_hit)\n",
                             "   i_ret = KroNestedMenuEntry(IDM_GRID_RECALL_0, button_hit, menu_hit)\n",
                             "   i_ret = KroNestedMenuEntry(IDM_GRID_RECALL_9, button_hit, menu_hit)\n"}));
}

// ---- The 2D/3D switch ----------------------------------------------------------------------

TEST_F(Views, SwitchTo3dAndBackExchangesMenusBandsAndWindows) {
    show(5, 700, 800);
    const auto shown2d = window_now();
    switch_2d_3d_mode(kSwitchTo3d);
    EXPECT_EQ(app->mode_3d, 1);
    EXPECT_EQ(cur_krd->mode_3d, 1);
    EXPECT_EQ(ctbr_record::menu_3d(), 1);
    // A view never shown in 3D starts there at its 2D window; change it in 3D.
    show(9, -50, -60);
    const auto shown3d = window_now();
    switch_2d_3d_mode(kSwitchTo2d);
    EXPECT_EQ(app->mode_3d, 0);
    EXPECT_EQ(ctbr_record::menu_3d(), 0);
    EXPECT_EQ(window_now(), shown2d);
    switch_2d_3d_mode(0);  // any other value toggles
    EXPECT_EQ(app->mode_3d, 1);
    EXPECT_EQ(window_now(), shown3d);
    switch_2d_3d_mode(0);
    EXPECT_EQ(window_now(), shown2d);
    EXPECT_EQ(lines(), strs(4, "   call KroSwitchMode()\n"));

    // 3005 twice leaves the view exactly as it was.
    const auto before = window_now();
    switch_2d_3d_mode(kSwitchWindowOnly);
    EXPECT_EQ(window_now(), shown3d);
    switch_2d_3d_mode(kSwitchWindowOnly);
    EXPECT_EQ(window_now(), before);

    // With IDM_SWITCH as the current command the menus change but the views stay.
    app->current_command = kCmdSwitch;
    lines().clear();
    switch_2d_3d_mode(kSwitchTo3d);
    EXPECT_EQ(app->mode_3d, 1);
    EXPECT_EQ(ctbr_record::menu_3d(), 1);
    EXPECT_EQ(window_now(), before);
    EXPECT_TRUE(lines().empty());
    switch_2d_3d_mode(kSwitchTo2d);
    app->current_command = 0;

    // KroSwitchMode records one call, so that a replayed macro switches once.
    lines().clear();
    KroSwitchMode();
    EXPECT_EQ(app->mode_3d, 1);
    EXPECT_EQ(lines(), strs{"   call KroSwitchMode()\n"});
}

TEST_F(Views, ThreeDZoomPanStoredViewsAndPreviousView) {
    switch_2d_3d_mode(kSwitchTo3d);
    lines().clear();
    show(8, 0, 0);
    // Dynamic zoom and pan are 2D only.
    EXPECT_EQ(view_nested_command(504), -99);
    EXPECT_EQ(view_nested_command(516), -99);

    answers().push_back(probe::pick(300, 400));
    run(500);
    EXPECT_EQ(probe::prompts().front(), "ZOOM IN. Select view center");
    EXPECT_EQ(v()->int_scale, 4);
    EXPECT_EQ(v()->centre_x, 300);
    EXPECT_EQ(lines(), zoom_lines("KRO_ZOOM_BY", "2.000000", 300, 400));
    // Last view in 3D is the previous 3D view.
    run(572);
    EXPECT_EQ(v()->int_scale, 8);
    EXPECT_EQ(v()->centre_x, 0);

    // Zoom window in 3D.
    lines().clear();
    answers().push_back(probe::pick(0, 0));
    answers().push_back(probe::pick(2000, 1500));
    const auto expected = fitted(0, 0, 2000, 1500);
    run(502);
    EXPECT_EQ(window_now(), expected);
    EXPECT_EQ(lines(), zoom_lines("KRO_ZOOM_WINDOW", "0.000000", 0, 0, 0, 0, 2000, 1500));

    // Store 3D view 1, move, recall: the same window; an empty slot is undefined.
    view_slots_clear(cur_settings);
    const auto stored = window_now();
    run(810);
    answers().push_back(probe::pick(9000, 9000));
    run(510);
    EXPECT_EQ(v()->centre_x, 9000);
    run(820);
    EXPECT_EQ(window_now(), stored);
    run(821);
    EXPECT_EQ(probe::boxes(), strs{"Undefined view"});
}

// ---- The interface -------------------------------------------------------------------------

TEST_F(Views, KroZoomAndKroPan) {
    show(8, 100, 100);
    KRO_DDD_POINT c1{50, 60, 0}, zero{0, 0, 0};
    EXPECT_EQ(KroZoom(KRO_ZOOM_BY, 0, &c1, &zero, &zero), KRO_ERROR);
    EXPECT_EQ(KroZoom(99, 2, &c1, &zero, &zero), KRO_ERROR);
    EXPECT_EQ(KroPan(99, 0, &c1), KRO_ERROR);
    EXPECT_EQ(v()->int_scale, 8);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(KroZoom(KRO_ZOOM_BY, 2, &c1, &zero, &zero), KRO_OK);
    EXPECT_EQ(v()->int_scale, 4);
    EXPECT_EQ(KroZoom(KRO_ZOOM_BY, 16, &c1, &zero, &zero), KRO_OK);
    EXPECT_EQ(v()->int_scale, 1);  // held at the smallest scale
    // An amount of 0 keeps the scale.
    EXPECT_EQ(KroPan(KRO_PAN_SHORT, 0, &c1), KRO_OK);
    EXPECT_EQ(v()->int_scale, 1);

    // Verbose, relative recording.
    lines().clear();
    macro_rec.verbose = 1;
    probe::relative = true;
    probe::start[0] = 10;
    probe::start[1] = 20;
    KRO_DDD_POINT to{110, 220, 0};
    KroPan(KRO_PAN_LONG, 3, &to);
    EXPECT_EQ(lines(), (strs{"' Changing the current viewing area via a call to",
                             "' KroPan(type of operation, scaling factor, new center point)",
                             "'    Generating Relative Coordinates", "   c1.x = 100 + starting_coords.x\n",
                             "   c1.y = 200 + starting_coords.y\n", "   i_ret = KroPan(KRO_PAN_LONG, 3.000000, c1)\n"}));
}

TEST_F(Views, DrawingScalesAsText) {
    cur_settings->unit_type = 2;  // inches
    cur_settings->paper_units = 2;
    struct Case {
        const char* text;
        int16_t result;
        double scale;
        const char* rewritten;
    };
    const Case cases[] = {
        {"48", KRO_OK, 48, "1:48"},
        {"1:48", KRO_OK, 48, "1:48"},
        {" 1 : 96 ", KRO_OK, 96, " 1 : 96 "},
        {"1/4\" = 1'", KRO_OK, 48, "1/4\" = 1'"},
        {"1\"=10'", KRO_OK, 120, "1\"=10'"},
        {"1cm=1m", KRO_OK, 100, "1cm=1m"},
        {"0:5", KRO_ERROR, 0, "0:5"},
        {"wide", KRO_ERROR, 0, "wide"},
        {"2:0", KRO_ERROR, 0, "2:0"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        double scale = -1;
        EXPECT_EQ(KroStringtoDwgScale(text, &scale), c.result) << c.text;
        if (c.result == KRO_OK) {
            EXPECT_NEAR(scale, c.scale, 1e-9) << c.text;
        }
        EXPECT_STREQ(text, c.rewritten);
    }
    char text[80];
    KroDwgScaletoString(48, text);
    double back = 0;
    EXPECT_EQ(KroStringtoDwgScale(text, &back), KRO_OK) << text;
    EXPECT_NEAR(back, 48, 1e-9) << text;
    // A length and its text in the drawing's units come back the same.
    int32_t dbu = 0;
    char length[64];
    KroDbutoString(1536, length);
    EXPECT_EQ(KroStringtoDbu(length, &dbu), KRO_OK) << length;
    EXPECT_EQ(dbu, 1536) << length;
    char bad[] = "x";
    EXPECT_NE(KroStringtoDbu(bad, &dbu), KRO_OK);
}

}  // namespace

namespace {

class ViewModes : public Views {};

TEST_F(ViewModes, SymbolExtentsToggleAndTheirCheckMarks) {
    struct Step {
        int16_t id;
        int16_t mode_after;
        std::array<int, 4> checks;  // 640-643 after the step (-1 not sent)
    };
    cur_krd->symbol_redraw = 1;
    const Step steps[] = {
        {642, 2, {0, 0, 1, -1}},  // symbols by layers -> symbol extents
        {642, 0, {1, 0, 0, 0}},   // and back to all symbols, not to by layers
        {643, 3, {0, 0, -1, 1}},
        {642, 4, {0, 0, 1, 1}},
        {642, 3, {0, 0, 0, 1}},   // 4 -> 3 first unchecks 642
        {641, 1, {0, 1, 0, 0}},
        {640, 0, {1, 0, 0, 0}},
    };
    for (const Step& s : steps) {
        ctbr_record::reset();
        run(s.id);
        EXPECT_EQ(cur_krd->symbol_redraw, s.mode_after) << s.id;
        for (int i = 0; i < 4; ++i) {
            if (s.checks[i] >= 0) {
                EXPECT_EQ(ctbr_record::checked(static_cast<int16_t>(640 + i)), s.checks[i]) << s.id;
            }
        }
    }
    EXPECT_EQ(lines().front(), "   i_ret = KroNestedMenuEntry(IDM_VIEW_SYMBOL_SYMEXT, button_hit, menu_hit)\n");
    // The text display: checked while texts are hidden.
    cur_krd->text_redraw = 1;
    run(650);
    EXPECT_EQ(cur_krd->text_redraw, 0);
    EXPECT_EQ(ctbr_record::checked(650), 1);
    run(644);
    EXPECT_EQ(ctbr_record::checked(644), cur_settings->attribute_hidden);
    EXPECT_EQ(lines().back(), "   i_ret = KroNestedMenuEntry(IDM_VIEW_ATTR_HIDDEN, button_hit, menu_hit)\n");
}

TEST_F(ViewModes, ReferencesWithoutAStreamFile) {
    cur_settings->ref_mode = 0;
    cur_krd->ref_stream_file = -1;
    for (int16_t id : {660, 662, 661}) {
        probe::boxes().clear();
        run(id);
        EXPECT_EQ(cur_settings->ref_mode, 0) << id;
        EXPECT_EQ(probe::boxes(), strs{"No active reference file"}) << id;
    }
    // On to visible while on changes the mode alone.
    cur_settings->ref_mode = 1;
    probe::boxes().clear();
    run(662);
    EXPECT_EQ(cur_settings->ref_mode, 2);
    EXPECT_TRUE(probe::boxes().empty());
    run(661);
    EXPECT_EQ(cur_settings->ref_mode, 0);
}

TEST_F(ViewModes, ThreeDGridsStoreRecallSizeAndFilter) {
    switch_2d_3d_mode(kSwitchTo3d);
    lines().clear();
    KRO_3DGRID g{};
    g.origin = {10, 20, 30};
    g.spacing = {100, 100, 100};
    g.extent = {1000, 1000, 1000};
    view_grid3d_set(g);
    run(733);  // store slot 3
    EXPECT_EQ(cur_settings->grids3d[3].origin.y, 20);
    cur_krv->grid3d.origin = {7, 8, 9};
    // Recall Current keeps the view's origin; Recall Stored takes the stored one.
    run(773);
    EXPECT_EQ(cur_krv->grid3d.origin.x, 7);
    EXPECT_EQ(cur_settings->grids3d[10].origin.x, 7);
    run(743);
    EXPECT_EQ(cur_krv->grid3d.origin.x, 10);
    EXPECT_EQ(lines().back(), "   call KroRecall3DGrid(IDM_GRID3_RECALL_STORED_3, c1)\n");
    // Recall Place with a given origin.
    const int32_t at[3] = {-5, -6, -7};
    grid_command_3d(763, at);
    EXPECT_EQ(cur_krv->grid3d.origin.z, -7);
    EXPECT_EQ(cur_krv->grid3d.spacing.x, 100);
    // An unchanged spacing changes nothing and is still recorded.
    lines().clear();
    const int32_t same[3] = {100, 100, 100};
    grid_size_3d(same);
    EXPECT_EQ(lines(), strs{"   i_ret = KroSet3DActiveGrids(100, 100, 100)\n"});
    const int32_t wider[3] = {50, 60, 70};
    grid_size_3d(wider);
    EXPECT_EQ(cur_settings->grids3d[10].spacing.z, 70);
    // The display modes and the filter.
    run(723);
    EXPECT_EQ(cur_krv->grid3d_display, 2);
    EXPECT_EQ(cur_settings->grid3d_display, 2);
    run(722);
    EXPECT_EQ(cur_krv->grid3d_display, 0);
    const int16_t filter = cur_settings->grid3d_filter;
    run(561);
    EXPECT_EQ(cur_settings->grid3d_filter, 1 - filter);
    // The origin by the interface in 3D mode, recorded with its z.
    lines().clear();
    KRO_DDD_POINT p{1, 2, 3};
    EXPECT_EQ(KroSetGridOrigin(&p), KRO_OK);
    EXPECT_EQ(cur_krv->grid3d.origin.z, 3);
    EXPECT_EQ(lines(), (strs{"   c1.x = 1\n", "   c1.y = 2\n", "   c1.z = 3\n", "   i_ret = KroSetGridOrigin(c1)\n"}));
}

}  // namespace
