// The settings dialogs run as a user runs them: the grid dialog's one spacing limit (2
// drawing units to the world's maximum x) on OK and Cancel putting back what its boxes
// changed at once; the trap distance factor; the options dialog applying its edits on OK
// only, also when a macro opens it by number; the cursor dialogs undoing their clicks on Cancel;
// the 3D grid dialog holding each field to its range and applying only through its command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_frame_fixture.h"
#include "core/app_record.h"
#include "core/number_entry.h"
#include "macro/dialog_launcher.h"
#include "settings/settings_dialogs.h"
#include "settings/settings_options.h"

namespace {

class SettingsDialogs : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
    }
    // A length as the grid dialog writes it (six places, the finest fraction).
    static std::string length(int32_t v) {
        const int32_t p = cur_settings->display_precision, d = cur_settings->display_denominator;
        cur_settings->display_precision = 6;
        cur_settings->display_denominator = cur_settings->points_per_unit;
        char text[64];
        format_length(v, text);
        cur_settings->display_precision = p;
        cur_settings->display_denominator = d;
        std::string typed;
        for (const char* c = text; *c; ++c)
            if (*c != '"') typed += *c;  // the inch mark is left out, as a user may type it
        return typed;
    }
};

TEST_F(SettingsDialogs, GridSpacingHasOneLimitAndCancelPutsBackTheSwitches) {
    const int16_t colour = cur_settings->grid_color;
    const int16_t display = cur_krv->grid2d_display, lock = cur_settings->grid_lock;
    answers("dialog GRID\n check 544 " + std::to_string(display ? 0 : 1) + "\n click 509\n check 545 " +
            std::to_string(lock ? 0 : 1) + "\n press 2\nend\n");
    grid_dialog_command();
    EXPECT_EQ(cur_settings->grid_color, colour);
    EXPECT_EQ(cur_krv->grid2d_display, display);
    EXPECT_EQ(cur_settings->grid_lock, lock);

    const int32_t max_x = cur_krd->max_x;
    struct Case {
        int32_t spacing;
        bool taken;
    };
    const Case cases[] = {{1, false}, {max_x + 1, false}, {2, true}, {max_x, true}, {640, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        const int32_t before = cur_krv->grid_x;
        std::string script = "dialog GRID\n set 540 " + length(c.spacing) + "\n set 541 " + length(640) + "\n";
        script += c.taken ? " press 1\nend\n" : " answer ok \"Out of range\"\n press 1\n press 2\nend\n";
        answers(script);
        grid_dialog_command();
        EXPECT_EQ(cur_krv->grid_x, c.taken ? c.spacing : before);
        if (c.taken) {
            EXPECT_EQ(cur_settings->grid_x, c.spacing);
        }
    }
    // OK keeps the colour clicked and stores a preset.
    answers("dialog GRID\n click 504\n set 546 " + length(320) + "\n press 1\nend\n");
    grid_dialog_command();
    EXPECT_EQ(cur_settings->grid_color, 4);
    EXPECT_EQ(cur_settings->grid2d_presets[0][0], 320);
}

TEST_F(SettingsDialogs, TrapDistanceFactorIsCheckedAndStoredInPixels) {
    answers("dialog SELECT\n set 420 21\n answer ok \"Out of range\"\n press 1\n set 420 3\n press 1\nend\n");
    select_dialog_command();
    EXPECT_EQ(app->pick_aperture, 15);
    answers("dialog SELECT\n expect text 420 3\n set 420 7\n press 2\nend\n");
    select_dialog_command();
    EXPECT_EQ(app->pick_aperture, 15);
}

TEST_F(SettingsDialogs, OptionsApplyTheirEditsOnOkOnly) {
    cur_settings->node_size = 4;
    app->autosave_period = 10;
    answers("dialog OPTIONS\n set 704 9\n set 702 25\n press 2\nend\n");
    misc_dialog_command();
    EXPECT_EQ(cur_settings->node_size, 4);
    EXPECT_EQ(app->autosave_period, 10);
    // Out of range is refused and the dialog stays; opened by number, OK applies.
    answers("dialog OPTIONS\n expect text 704 4\n set 704 500\n answer ok \"Out of range\"\n press 1\n"
            " set 704 9\n set 702 25\n press 1\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(38), 1);
    EXPECT_EQ(cur_settings->node_size, 9);
    EXPECT_EQ(app->autosave_period, 25);
}

}  // namespace

namespace {

TEST_F(SettingsDialogs, CursorCancelPutsBackColourAndShapesOkKeepsThem) {
    cur_settings->cursor_color = 2;
    app->cursor_type = 0;
    answers("dialog CURSOR\n click 505\n click 509\n check 519 1\n expect text 516 9\n press 2\nend\n");
    cursor_dialog_command();
    EXPECT_EQ(cur_settings->cursor_color, 2);
    EXPECT_EQ(app->cursor_type, 0);
    answers("dialog CURSOR\n click 507\n check 518 1\n press 1\nend\n");
    cursor_dialog_command();
    EXPECT_EQ(cur_settings->cursor_color, 7);
    EXPECT_EQ(app->cursor_type, 1);
    // The 3D cursor: both shapes, undone together by Cancel; a macro opens it by number.
    app->cursor3d_unlock_type = 0;
    app->cursor3d_lock_type = 0;
    answers("dialog CURSOR3D\n check 519 1\n check 572 1\n click 501\n press 2\nend\n");
    cursor3d_dialog_command();
    EXPECT_EQ(app->cursor3d_unlock_type, 0);
    EXPECT_EQ(app->cursor3d_lock_type, 0);
    EXPECT_EQ(cur_settings->cursor_color, 7);
    answers("dialog CURSOR3D\n check 518 1\n check 571 1\n press 1\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(19), 0);
    EXPECT_EQ(app->cursor3d_unlock_type, 1);
    EXPECT_EQ(app->cursor3d_lock_type, 1);
}

}  // namespace

namespace {

// The field of a 3D grid record an item of the 3D grid dialog shows (581 + n active,
// 592 + n stored): origin x y z, spacing x y z, extents x y z.
int32_t* grid3d_field(KRO_3DGRID* g, int n) {
    KRO_DDD_POINT* p = n < 3 ? &g->origin : n < 6 ? &g->spacing : &g->extent;
    return n % 3 == 0 ? &p->x : n % 3 == 1 ? &p->y : &p->z;
}

TEST_F(SettingsDialogs, Grid3dFieldsAreHeldToTheirRangesAndOnlyOkAppliesThem) {
    KRO_3DGRID g{};
    g.origin = {0, 0, 0};
    g.spacing = {100, 100, 100};
    g.extent = {1000, 1000, 1000};
    g.minor_axis = 5;
    for (KRO_3DGRID& r : cur_settings->grids3d) r = g;
    cur_krv->grid3d = g;
    cur_settings->grid3d_color = 3;
    cur_settings->grid3d_display = cur_krv->grid3d_display = 1;
    const int16_t lock = cur_settings->grid_lock;

    // Cancel keeps nothing; opened by number from a macro, OK applies nothing either.
    answers("dialog GRID3D\n set 584 " + length(200) + "\n click 507\n check 545 " + std::to_string(1 - lock) +
            "\n check 605 1\n press 2\nend\n");
    grid3d_dialog_command();
    answers("dialog GRID3D\n set 584 " + length(200) + "\n click 507\n press 1\nend\n");
    KroLaunchDialogBox(36);
    EXPECT_EQ(cur_settings->grids3d[10].spacing.x, 100);
    EXPECT_EQ(cur_krv->grid3d.spacing.x, 100);
    EXPECT_EQ(cur_settings->grid3d_color, 3);
    EXPECT_EQ(cur_settings->grid_lock, lock);
    EXPECT_EQ(cur_settings->grid3d_display, 1);

    // Each field is held to its range with a message, and the held value is what OK keeps.
    const int32_t max_x = cur_krd->max_x;
    struct Case {
        int item;
        int32_t typed, kept;
    };
    const Case cases[] = {
        {581, -max_x, -max_x},        {583, max_x + 1, max_x},         {584, 1, 2},
        {585, max_x / 5, max_x / 5},  {586, max_x / 5 + 1, max_x / 5}, {587, 0, 0},
        {589, -1, 0},                 {588, max_x, max_x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const bool refused = c.typed != c.kept;
        answers("dialog GRID3D\n set " + std::to_string(c.item) + " " + length(c.typed) + "\n" +
                (refused ? " answer ok \"must be\"\n press 1\n" : "") + " press 1\nend\n");
        grid3d_dialog_command();
        EXPECT_EQ(*grid3d_field(&cur_settings->grids3d[10], c.item - 581), c.kept);
        EXPECT_EQ(*grid3d_field(&cur_krv->grid3d, c.item - 581), c.kept);
    }

    // The major separation takes 1-5000 only; a grid number above 9 is refused. A stored
    // grid edited and copied into the active one lands in both, with colour and mode.
    answers("dialog GRID3D\n set 590 0\n answer ok \"Out of range\"\n press 1\n press 2\nend\n");
    grid3d_dialog_command();
    EXPECT_EQ(cur_settings->grids3d[10].minor_axis, 5);
    answers("dialog GRID3D\n set 580 10\n answer ok \"Out of range\"\n click 602\n set 580 3\n set 595 " +
            length(300) + "\n click 591\n set 590 12\n click 602\n expect text 580 4\n click 509\n check 605 1\n"
            " press 1\nend\n");
    grid3d_dialog_command();
    EXPECT_EQ(cur_settings->grids3d[3].spacing.x, 300);
    EXPECT_EQ(cur_settings->grids3d[4].spacing.x, 100);
    EXPECT_EQ(cur_settings->grids3d[10].spacing.x, 300);
    EXPECT_EQ(cur_krv->grid3d.spacing.x, 300);
    EXPECT_EQ(cur_settings->grids3d[10].minor_axis, 12);
    EXPECT_EQ(cur_settings->grids3d[3].minor_axis, 5);
    EXPECT_EQ(cur_settings->grid3d_color, 9);
    EXPECT_EQ(cur_settings->grid3d_display, 2);
    EXPECT_EQ(cur_krv->grid3d_display, 2);
}

}  // namespace
