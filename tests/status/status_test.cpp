/*
 * Checks the status bar by changing the shared settings record, the application state and the
 * current drawing, calling a refresh function and reading the pane's text back. The pen set by
 * object builders, clicks on panes and the plans for the popup menus are tested from the same
 * state, through message boxes, return codes and the plans themselves. Each test starts on a new
 * drawing, but within a test the state carries over from step to step, so the order of the steps
 * matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "api/api_builders.h"
#include "api/api_create.h"
#include "shell/status_bar.h"
#include "shell/status_popups.h"
#include "kro_constants.h"
#include "../settings/ctbr_recorder.inc"  // the recording stand-in for Quillan's exports

namespace {

// If no drawing opens, the fatal assertion ends the set-up and googletest skips the test body, so
// the tests can use cur_krd and cur_settings without checking them.
class Status : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
    }
    static std::string pane(int id) { return kr::transcript_pane_text(id); }
    // The offset counts bytes from the start of the settings record, hence the cast, and must
    // leave room for a whole double inside it.
    static void set_double(int offset, double value) {
        std::memcpy(reinterpret_cast<uint8_t*>(cur_settings) + offset, &value, sizeof value);
    }
};

// One row of the table: set prepares the state, refresh rewrites a pane, and the pane with that
// number must then hold text. set is a std::function because some rows capture the settings
// pointer.
struct PaneCase {
    const char* name;
    std::function<void()> set;
    void (*refresh)();
    int pane;
    std::string text;
};

TEST_F(Status, PaneTexts) {
    settings_record* s = cur_settings;
    // Some texts are worked out from the stored number: a separation of 2048 shows as 2 inches, so
    // an inch is 1024 units, and angles are kept in tenths, 455 giving 45.5. The layer text takes
    // 20 characters: three for the right-aligned number, a colon and sixteen for the name, so
    // walls is followed by 11 blanks.
    const std::vector<PaneCase> cases = {
        {"selection mode 16 shows as Point", [] { app->selection_tool = 16; }, status_selmode, 9902, "Point"},
        {"selection mode All", [] { app->selection_tool = 13; }, status_selmode, 9902, "All"},
        {"2D justification", [&] { s->text_hjust = 4; }, status_justify, 9903, "Left"},
        {"3D surface mode", [&] { app->mode_3d = 1; s->face_type = 1; }, status_justify, 9903, "Translucent"},
        {"no justification", [&] { s->text_hjust = 9; }, status_justify, 9903, ""},
        {"separation", [&] { s->two_line_separation = 2048; }, status_separation, 9904, "Sep: 2\""},
        {"drawing space", [] { cur_krd->paper_space = 0; }, status_space, 9905, "D"},
        {"paper space", [] { cur_krd->paper_space = 1; }, status_space, 9905, "P"},
        {"2D scale", [] { set_double(1904, 2.5); }, status_scale, 9908, "Scl:2.500"},
        {"3D scale", [] { app->mode_3d = 1; set_double(2016, 0.25); }, status_scale, 9908, "Scl:0.250"},
        {"2D rotation", [] { set_double(1920, 45.3); }, status_rotation, 9909, "Rot:45.3"},
        {"line style", [&] { s->current_style = 2; }, status_linestyle, 9910, "2:DASH"},
        {"angle in tenths", [&] { s->snap_angle = 455; }, status_angle, 9911, "Ang: 45.5"},
        {"a negative angle keeps one sign", [&] { s->snap_angle = -45; }, status_angle, 9911, "Ang: -4.5"},
        {"3D angle lock", [&] { app->mode_3d = 1; s->cursor_lock = 2; }, status_angle, 9911, "Projected"},
        {"weight", [&] { s->current_weight = 3; }, status_weight, 9912, "Wgt: 3"},
        {"grid snap", [&] { s->snap_mode = 1; }, status_snap, 9913, "-G-"},
        {"snap off", [&] { s->snap_mode = 0; }, status_snap, 9913, "---"},
        {"automatic snap", [&] { s->snap_mode = 1; app->auto_snap = 1; }, status_snap, 9913, "-S-"},
        {"3D snap", [&] { app->mode_3d = 1; s->snap3d_mode = 5; }, status_snap, 9913, "-N-"},
        {"2D coordinate mode", [&] { s->coord_system = 3; }, status_coordmode, 9914, "PAB"},
        {"3D coordinate mode", [&] { app->mode_3d = 1; s->coord_units = 1; }, status_coordmode, 9914, "REL"},
        {"layer", [&] { s->active_layer = 5; std::strcpy(cur_krd->layer_names[5], "walls"); }, status_layer, 9916,
         "  5:walls           "},
        {"a long layer name is cut", [&] { s->active_layer = 12; std::strcpy(cur_krd->layer_names[12], "0123456789abcdef"); },
         status_layer, 9916, " 12:0123456789abcdef"},
    };
    for (const PaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that turn on 3D mode or automatic snap would otherwise spill into the next one: the
        // row without justification follows a 3D row. Other settings are not reset, so a row has
        // to set what its pane depends on.
        app->mode_3d = 0;
        app->auto_snap = 0;
        c.set();
        c.refresh();
        EXPECT_EQ(pane(c.pane), c.text);
    }
    app->mode_3d = 0;
    // A selection mode above 13 leaves the pane as it was.
    app->selection_tool = 17;
    // The pane still holds All from the second row of the table, the last one to refresh it. Mode
    // 16 is above 13 too, yet the first row shows that it does write the pane.
    status_selmode();
    EXPECT_EQ(pane(9902), "All");
}

TEST_F(Status, CommandName) {
    struct Case {
        int16_t id;
        const char* text;
        std::string shown;
    };
    // A known command shows its own name over the text passed, so 1801 with x gives File Save,
    // while 4000 falls back on the text. The 1090 row follows Custom and passes no text, which
    // proves that the pane is emptied and not left as it was.
    const std::vector<Case> cases = {
        {0, "NOMSG", ""},          {0, "", ""},
        {1801, "x", "File Save"},  {2001, "", "Draw Face"},
        {4000, "Custom", "Custom"}, {1090, "", ""},
        {1230, "", "Options"},     {2203, "", "Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        status_command_name(c.id, c.text);
        EXPECT_EQ(pane(9907), c.shown);
        EXPECT_EQ(status_current_command(), c.id);
    }
    // Undo clears the message pane first.
    status_msg("Start point");
    status_command_name(1139, "");
    EXPECT_EQ(pane(9901), "");
    EXPECT_EQ(pane(9907), "Edit Undo");
}

// Each attribute is settled on its own: the layer's value comes first, then the INI default, and
// failing both the current setting stays. Here colour goes from 9 to the default 6, style from 1
// to the layer's 3, and weight keeps 2 because layer and default are both -1.
TEST_F(Status, LayerAssignmentsBecomeCurrent) {
    settings_record* s = cur_settings;
    s->active_layer = 4;
    s->current_color = 9;
    s->current_style = 1;
    s->current_weight = 2;
    // No assignment is written as 0 for a colour but as -1 for style and weight.
    layer_entry& e = cur_krd->layers[4];
    e.color = 0;
    e.style = 3;
    e.weight = -1;
    e.visible = 0;
    e.selectable = 0;
    app->default_layer_color = 6;
    app->default_layer_weight = -1;
    status_layer();
    EXPECT_EQ(s->current_color, 6);   // the INI default where the layer assigns none
    EXPECT_EQ(s->current_style, 3);   // the layer's own
    EXPECT_EQ(s->current_weight, 2);  // neither assigns one
    EXPECT_EQ(e.visible, 1);
    EXPECT_EQ(e.selectable, 1);
    EXPECT_EQ(pane(9910), "3:CENTER");
    EXPECT_EQ(pane(9915), "6");
}

TEST_F(Status, ColourPaneOnlyOnChange) {
    status_init();
    const int32_t first = ctbr_record::status_color_value();
    EXPECT_EQ(first, static_cast<int32_t>(cur_krd->colors[1]));
    cur_settings->current_color = 2;
    status_color();
    EXPECT_EQ(ctbr_record::status_color_value(), static_cast<int32_t>(cur_krd->colors[2]));
    EXPECT_EQ(pane(9915), "2");
    // The same colour value again is not sent.
    cur_krd->colors[3] = cur_krd->colors[2];
    cur_settings->current_color = 3;
    status_color();
    // The comparison is made on the colour value, not on its number, so the pane still shows 2
    // while the current colour is 3.
    EXPECT_EQ(pane(9915), "2");
}

// A builder's pen goes straight into the settings, with the setters' effects on them but
// without refreshing the bar: a line set built on another layer leaves the panes alone,
// and a pen left different is shown when the program next waits for the user.
TEST_F(Status, ABuildersPenIsShownOnlyWhenItStaysDifferent) {
    status_init();
    obj_build_reset();
    app->default_layer_color = app->default_layer_style = app->default_layer_weight = -1;
    for (int layer : {1, 3, 5}) {
        layer_entry& e = cur_krd->layers[layer];
        e.color = 0;
        e.style = e.weight = -1;
    }
    settings_record* s = cur_settings;
    s->active_layer = 1;
    s->current_style = 0;
    s->current_weight = 0;
    s->current_color = 1;
    status_layer();
    cur_krd->layers[3].visible = 0;
    // The marker goes straight to the panes, past the status functions, so a pane refreshed later
    // gives itself away by losing it.
    for (int pane_id : {9910, 9912, 9915, 9916}) CTbrUpdateStatusBar(static_cast<int16_t>(pane_id), "unchanged");
    const KRO_DD_POINT a{0, 0}, b{100, 0};
    ASSERT_EQ(KroObjStartline(&a, 3, 2, 4, 7), KRO_OK);
    EXPECT_EQ(s->active_layer, 3);
    EXPECT_EQ(s->current_style, 2);
    EXPECT_EQ(s->current_weight, 4);
    EXPECT_EQ(s->current_color, 7);
    EXPECT_EQ(cur_krd->layers[3].visible, 1);  // as making the layer current always did
    ASSERT_EQ(KroObjAddtoline(&b, 2), KRO_OK);
    EXPECT_GT(KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE),
                            static_cast<int16_t>(KRO_OBJECT_COLOR)),
              0);
    // Ending the line set puts the earlier pen back, which is why the sync that follows finds
    // nothing to show.
    EXPECT_EQ(s->active_layer, 1);
    EXPECT_EQ(s->current_color, 1);
    status_pen_sync();
    for (int pane_id : {9910, 9912, 9915, 9916}) EXPECT_EQ(pane(pane_id), "unchanged") << pane_id;
    // A pen left different: the panes that differ are refreshed, and only once.
    kro_pen_apply(5, 1, 3, -1);
    std::strcpy(cur_krd->layer_names[5], "walls");
    status_pen_sync();
    EXPECT_EQ(pane(9916), "  5:walls           ");
    EXPECT_EQ(pane(9910), "1:DOT");
    EXPECT_EQ(pane(9912), "Wgt: 3");
    EXPECT_EQ(pane(9915), "unchanged");
    CTbrUpdateStatusBar(9916, "unchanged");
    status_pen_sync();
    EXPECT_EQ(pane(9916), "unchanged");
}

TEST_F(Status, Init) {
    status_init();
    EXPECT_EQ(pane(9901), " ");
    EXPECT_EQ(pane(9906), " ");
    EXPECT_EQ(pane(9907), "");
    EXPECT_EQ(pane(9913), "---");
    EXPECT_EQ(pane(9902), "Point");
    EXPECT_EQ(pane(9916), "  1:Layer 1         ");  // a new drawing starts on the first drawing layer
}

TEST_F(Status, PaneClicks) {
    layer_entry& e = cur_krd->layers[cur_settings->active_layer];
    struct Case {
        int16_t tool;
        std::function<void()> assign;
        const char* text;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {9915, [&] { e.color = 5; }, "Layer color assigned, cannot change", "Change Color"},
        {9910, [&] { e.style = 0; }, "Layer line style assigned, cannot change", "Change Line Style"},
        {9912, [&] { e.weight = 4; }, "Layer line weight assigned, cannot change", "Change Line Weight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        e.color = 0;
        e.style = -1;
        e.weight = -1;
        c.assign();
        answer(IDOK);
        EXPECT_EQ(KroProcessStatusMacroCommand(c.tool), -99);
        EXPECT_EQ(last_box().text, c.text);
        EXPECT_EQ(last_box().caption, c.caption);
        EXPECT_EQ(last_box().type & (MB_ICONEXCLAMATION | MB_TASKMODAL),
                  static_cast<UINT>(MB_ICONEXCLAMATION | MB_TASKMODAL));
    }
    e.color = 0;
    e.style = -1;
    e.weight = -1;
    // Paper space toggles and the panes follow.
    const size_t boxes = box_count();
    EXPECT_EQ(KroProcessStatusMacroCommand(9905), KRO_OK);
    EXPECT_EQ(cur_krd->paper_space, 1);
    EXPECT_EQ(pane(9905), "P");
    EXPECT_EQ(pane(9906), " ");
    EXPECT_EQ(KroProcessStatusMacroCommand(9901), KRO_OK);
    EXPECT_EQ(box_count(), boxes);

    // A user library's hook takes the clicks on the command pane.
    static int16_t hooked = 0;
    // The hook can set hooked without a capture because that variable is static; only a lambda
    // without captures converts to a plain function pointer.
    cur_krd->status_hook = [](int16_t tool) -> int32_t {
        hooked = tool;
        return 0;
    };
    EXPECT_EQ(KroProcessStatusMacroCommand(9907), KRO_OK);
    EXPECT_EQ(hooked, 9907);
    cur_krd->status_hook = nullptr;
    // Without one, the setup dialog of the command (its template is not loaded here, so
    // nothing shows, and nothing says the command is missing).
    EXPECT_EQ(KroProcessStatusMacroCommand(9907), KRO_OK);
    EXPECT_NE(pane(9901), "This function is not available yet.");
}

TEST_F(Status, PopupPlans) {
    settings_record* s = cur_settings;
    app->selection_tool = 3;
    for (int i = 0; i < 14; ++i) app->selection_tools_enabled[i] = i != 5 && i != 9;
    pane_popup_plan p = status_popup_plan(PanePopup::SelectionMode);
    EXPECT_STREQ(p.menu, "OSL");
    EXPECT_EQ(p.marked, 3);
    EXPECT_DOUBLE_EQ(p.x_fraction, 0.36);
    // Tools 5 and 9 were switched off above. The list of positions ends at -1, because 0 is itself
    // a position.
    EXPECT_EQ(p.greyed_positions[0], 5);
    EXPECT_EQ(p.greyed_positions[1], 9);
    EXPECT_EQ(p.greyed_positions[2], -1);

    s->snap_mode = 4;
    p = status_popup_plan(PanePopup::Snap);
    EXPECT_STREQ(p.menu, "SNAP");
    EXPECT_EQ(p.marked, 4);
    app->auto_snap = 1;
    // Automatic snap marks entry 16 and overrides the stored mode, which is still 4.
    EXPECT_EQ(status_popup_plan(PanePopup::Snap).marked, 16);
    app->auto_snap = 0;
    s->snap_mode = -1;
    p = status_popup_plan(PanePopup::Snap);
    EXPECT_EQ(p.marked, -1);
    // With snap mode -1 nothing is marked and entries are greyed by id: 210 to 220 fill slots 0 to
    // 10, 226 takes slot 11 and 0 ends the list.
    EXPECT_EQ(p.greyed_ids[0], 210);
    EXPECT_EQ(p.greyed_ids[10], 220);
    EXPECT_EQ(p.greyed_ids[11], 226);
    EXPECT_EQ(p.greyed_ids[12], 0);

    app->mode_3d = 1;
    s->snap3d_mode = 6;
    // In 3D the mark comes from snap3d_mode; snap_mode is still -1 from the step above and must
    // not count.
    p = status_popup_plan(PanePopup::Snap);
    EXPECT_STREQ(p.menu, "SNAP3D");
    EXPECT_EQ(p.marked, 6);  // the host's 3D menu is ordered by 3D snap mode
    s->coord_units = 1;
    p = status_popup_plan(PanePopup::CoordinateMode);
    EXPECT_STREQ(p.menu, "CSYS3D");
    EXPECT_EQ(p.marked, 1);
    EXPECT_FALSE(p.move_focus);
    s->cursor_lock = 1;
    p = status_popup_plan(PanePopup::AngleLock);
    EXPECT_STREQ(p.menu, "LOCKED");
    EXPECT_EQ(p.marked, 1);
    EXPECT_DOUBLE_EQ(p.x_fraction, 0.5);
    app->mode_3d = 0;
}

}  // namespace
