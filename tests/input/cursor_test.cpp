// The cursor and the rubber band are drawn in XOR into the window: erasing them leaves
// every pixel as it was.
#include <gtest/gtest.h>

#include "../display/display_fixture.h"
#include "core/context_fields.h"
#include "kr/script.h"
#include "input/cursor_step.h"
#include "core/number_entry.h"
#include "input/point3d.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/snap.h"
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

// The automatic snap's tip is drawn with the cursor and erased with it; the tip font is
// borrowed into a slot only for the drawing.
TEST_F(CursorTest, SnapTipIsDrawnAndErasedWithTheCursor) {
    ctx_set_fonts_folder(KR_PROGRAM_DIR "/FONTS");
    for (int i = 0; i < 5; ++i) ctx_set_font_name(i, "ROMAN.FNT");
    cur_settings->font_slot = 0;
    const std::vector<uint32_t> before = window().pixels();
    cursor_draw(60, 40, 1);
    const std::vector<uint32_t> plain = window().pixels();
    cursor_draw(60, 40, 0);
    ASSERT_EQ(window().pixels(), before);

    app->auto_snap = 1;
    snap_tip_set("EndP");
    cursor_draw(60, 40, 1);
    EXPECT_TRUE(snap_tip_visible());
    EXPECT_NE(window().pixels(), plain) << "no tip beside the cursor";
    EXPECT_STREQ(ctx_font_name(1), "ROMAN.FNT");  // the borrowed slot's name is back
    // A new tip replaces the one shown; erasing the cursor takes the tip shown last.
    snap_tip_set("Cntr");
    cursor_draw(60, 40, 0);
    EXPECT_FALSE(snap_tip_visible());
    EXPECT_EQ(window().pixels(), before);
    cursor_draw(60, 40, 1);
    snap_tip_draw(60, 40, "MidP", 1);
    snap_tip_draw(60, 40, nullptr, 0);
    cursor_draw(60, 40, 0);
    EXPECT_EQ(window().pixels(), before);
    app->auto_snap = 0;
    snap_tip_set("");
}

// F7's dialog: OK keeps the steps typed, a step beyond a fifth of the world keeps the
// dialog open with the old steps, Cancel puts back the steps it opened with.
TEST_F(CursorTest, CursorStepDialog) {
    app->host_instance = GetModuleHandle(nullptr);
    cursor_step_forget(cur_krv);
    int32_t x = 0, y = 0;
    cursor_step_get(cur_krv, &x, &y);
    EXPECT_EQ(x, cur_krv->pick_aperture > 0 ? cur_krv->pick_aperture : 1);
    EXPECT_EQ(y, x);

    char text[64];
    auto put = [&](HWND box, int item, int32_t length) {
        format_length(length, text);
        SetDlgItemText(box, item, text);
    };
    HWND box = CreateDialog(app->host_instance, "STEPSIZEXY", HWND(), cursor_step_2d_Dlg);
    ASSERT_TRUE(box);
    put(box, 101, 640);
    put(box, 102, 1280);
    SendMessage(box, WM_COMMAND, IDOK, 0);
    cursor_step_get(cur_krv, &x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 1280);
    DestroyWindow(box);

    box = CreateDialog(app->host_instance, "STEPSIZEXY", HWND(), cursor_step_2d_Dlg);
    ASSERT_TRUE(box);
    put(box, 101, cur_krd->max_x);  // beyond a fifth of the world
    put(box, 102, 64);
    kr::ScriptCommand ok;
    ok.op = kr::ScriptOp::Answer;
    ok.number = IDOK;
    kr::script_queue_answer(ok);  // the out-of-range box
    SendMessage(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(box));
    cursor_step_get(cur_krv, &x, &y);
    EXPECT_EQ(x, 640);
    put(box, 101, 64);
    SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    cursor_step_get(cur_krv, &x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 1280);
    DestroyWindow(box);
    cursor_step_forget(cur_krv);
}

// The interface's coordinate entry answers the point it was given (flag 0) and leaves no
// typed pick behind for a later prompt.
TEST_F(CursorTest, CoordInputAnswersThePoint) {
    KRO_DD_POINT p{30, 25};
    KroCoordInput(&p, 0);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 25);
    int32_t x, y;
    EXPECT_FALSE(input_take_typed_pick(&x, &y));
    KroCoordInput(nullptr, 0);  // ignored
}

// In 3D mode the interface's record is a 3D point: flag 0 answers it as given, a
// positive flag opens the 3D coordinate dialog, whose point becomes the answer (Cancel
// leaves the record as it was). No typed pick is left behind for a later prompt.
TEST_F(CursorTest, CoordInputIn3dAnswersA3dPoint) {
    app->host_instance = GetModuleHandle(nullptr);
    app->mode_3d = 1;
    cur_krd->mode_3d = 1;
    cur_settings->coord_system = 0;
    KRO_DDD_POINT p{30, 25, 12};
    KroCoordInput(reinterpret_cast<KRO_DD_POINT*>(&p), 0);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 25);
    EXPECT_EQ(p.z, 12);

    auto answers = [](const std::string& text) {
        std::vector<kr::ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(kr::script_parse(text, &commands, &error)) << error;
        for (kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
    };
    int32_t want[3];
    ASSERT_EQ(parse_length("4", &want[0]), 0);
    ASSERT_EQ(parse_length("5", &want[1]), 0);
    ASSERT_EQ(parse_length("6", &want[2]), 0);
    answers("dialog COORDINATE_ABSXYZ\n set 101 4\n set 102 5\n set 103 6\n press 1\nend\n");
    KroCoordInput(reinterpret_cast<KRO_DD_POINT*>(&p), 1);
    EXPECT_EQ(p.x, want[0]);
    EXPECT_EQ(p.y, want[1]);
    EXPECT_EQ(p.z, want[2]);

    answers("dialog COORDINATE_ABSXYZ\n set 101 9\n press 2\nend\n");
    KroCoordInput(reinterpret_cast<KRO_DD_POINT*>(&p), 1);
    EXPECT_EQ(p.x, want[0]);
    EXPECT_EQ(p.z, want[2]);

    int32_t left[3];
    EXPECT_FALSE(input3d_take_typed(left));
    app->mode_3d = 0;
    cur_krd->mode_3d = 0;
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
