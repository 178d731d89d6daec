// 3D point input: typed 3D points, the grid lock on the work plane, the kinds of the 3D
// cursor and its keys, the 3D cursor-step dialog and the HOME_KEY view reset.
#include <gtest/gtest.h>

#include <climits>

#include "../display/display_fixture.h"
#include "display/view3d_orient.h"
#include "frame/context_fields.h"
#include "frame/settings_record.h"
#include "input/number_entry.h"
#include "input/least_frame_input.h"
#include "input/point3d.h"
#include "kr/script.h"

namespace {

class Point3d : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
        cur_krv->ready = 1;
        app->pick_aperture = 3;
        set_pick_aperture_pixels(3);
        cur_settings->cursor_lock = 0;
        cur_settings->snap3d_mode = 0;
        cur_settings->grid_lock = 0;
        cur_krv->grid3d.origin = KRO_DDD_POINT{0, 0, 0};
        cur_krv->grid3d.spacing = KRO_DDD_POINT{10, 10, 10};
        cur_krv->grid3d.extent = KRO_DDD_POINT{100, 100, 100};
        const int32_t station[3] = {0, 0, 1000}, focal[3] = {0, 0, 0};
        const double up[3] = {0, 1, 0};
        ASSERT_EQ(view_look_at(station, focal, up, 1), 0);
        cursor3d_reset();
    }
    void TearDown() override {
        app->mode_3d = 0;
        DisplayTest::TearDown();
    }
    // The screen point of a point of the view plane.
    void screen_of(int32_t x, int32_t y, int16_t* sx, int16_t* sy) { ASSERT_EQ(world_to_screen_clamped(x, y, sx, sy), 0); }
};

TEST_F(Point3d, TypedPointsEndTheInputUnsnapped) {
    cur_settings->snap3d_mode = 2;  // a snap would look for a vertex; typed points are not snapped
    struct typed_case {
        int32_t given[3];
        int16_t relative;
        int32_t from[3];  // the 3D reference point
        int32_t expected[3];
    };
    const typed_case cases[] = {
        {{100, 200, 300}, 0, {5, 5, 5}, {100, 200, 300}},
        {{10, -20, 5}, 1, {100, 100, 100}, {110, 80, 105}},
        {{-7, 0, -1000}, 0, {0, 0, 0}, {-7, 0, -1000}},  // below the work plane
        {{INT32_MAX, 0, 0}, 1, {100, 0, 0}, {INT32_MAX, 0, 0}},  // held at the largest value
    };
    for (const typed_case& c : cases) {
        std::memcpy(cur_settings->last_3d_point, c.from, sizeof c.from);
        input3d_post_typed(c.given, c.relative);
        pick3d_prompt prompt;
        pick3d_result result;
        ASSERT_EQ(gr_getpoint3d(&prompt, 0, &result), kPick3dPick);
        EXPECT_EQ(result.typed, 1);
        EXPECT_EQ(result.valid, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(result.point[i], c.expected[i]) << i;
            EXPECT_EQ(cur_settings->last_3d_point[i], c.expected[i]) << "the next reference point";
        }
    }
    // A typed point also ends the snapped getter, which would otherwise want a snap.
    const int32_t p[3] = {1, 2, 3};
    input3d_post_typed(p, 0);
    pick3d_prompt prompt;
    pick3d_result result;
    ASSERT_EQ(gr_getpoint3d_snapped(&prompt, &result), kPick3dPick);
    EXPECT_EQ(result.point[2], 3);
}

TEST_F(Point3d, GridLockKeepsToTheGridBoxOnThePlane) {
    struct lock_case {
        int32_t in[3];
        int32_t out[3];
    };
    const lock_case cases[] = {
        {{14, 27, 55}, {10, 30, 0}},     // the normal coordinate is the plane's
        {{104, -3, 5}, {100, 0, 0}},
        {{108, 50, 0}, {100, 50, 0}},    // beyond the box: one step back
        {{-6, -14, 0}, {0, 0, 0}},       // before it: one step on
    };
    for (const lock_case& c : cases) {
        int32_t p[3] = {c.in[0], c.in[1], c.in[2]};
        grid_lock_3d(p);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], c.out[i]) << c.in[0] << "," << c.in[1] << " axis " << i;
    }
}

TEST_F(Point3d, CursorKindsAndTheirKeys) {
    int16_t in_x, in_y, out_x, out_y;
    screen_of(50, 50, &in_x, &in_y);
    screen_of(150, 120, &out_x, &out_y);
    EXPECT_EQ(cursor3d_kind(in_x, in_y), kCursorFree);
    cur_settings->cursor_lock = 1;
    EXPECT_EQ(cursor3d_kind(in_x, in_y), kCursorOnPlane);
    EXPECT_EQ(cursor3d_kind(out_x, out_y), kCursorOffPlane);

    // On the plane the cursor's point is the plane point under it.
    cursor3d_move_to(in_x, in_y);
    int32_t p[3];
    int16_t kind;
    cursor3d_get(p, nullptr, nullptr, &kind);
    EXPECT_EQ(kind, kCursorOnPlane);
    EXPECT_NEAR(p[0], 50, 1);
    EXPECT_NEAR(p[1], 50, 1);
    EXPECT_EQ(p[2], 0);
    // The arrows step along the plane's axes by the 3D cursor step, or by the grid while
    // it locks.
    const int32_t steps[3] = {7, 9, 11};
    cursor_step_3d_set(steps);
    key3d_dispatch(333, 0);
    int32_t q[3];
    cursor3d_get(q, nullptr, nullptr, nullptr);
    EXPECT_EQ(q[0], p[0] + 7);
    key3d_dispatch(336, 0);
    cursor3d_get(q, nullptr, nullptr, nullptr);
    EXPECT_EQ(q[1], p[1] - 9);
    cur_settings->grid_lock = 1;
    cur_settings->snap3d_mode = 1;
    key3d_dispatch(328, 0);
    int32_t r[3];
    cursor3d_get(r, nullptr, nullptr, nullptr);
    EXPECT_EQ(r[1], q[1] + 10);
    cur_settings->grid_lock = 0;
    cur_settings->snap3d_mode = 0;

    // Locked and off the plane a pick does nothing; Esc still ends the input.
    cursor3d_move_to(out_x, out_y);
    EXPECT_EQ(key3d_dispatch(32, 0), 0);
    EXPECT_EQ(key3d_dispatch(27, 0), 27);

    // F8 cycles the locked shape while the lock is 1, else the floating one.
    app->cursor3d_lock_type = 0;
    app->cursor3d_unlock_type = 0;
    key3d_dispatch(322, 0);
    EXPECT_EQ(app->cursor3d_lock_type, 1);
    EXPECT_EQ(app->cursor3d_unlock_type, 0);
    cur_settings->cursor_lock = 0;
    key3d_dispatch(322, 0);
    key3d_dispatch(322, 0);
    key3d_dispatch(322, 0);
    EXPECT_EQ(app->cursor3d_unlock_type, 0);  // 1, 2, back to 0
    EXPECT_EQ(app->cursor3d_lock_type, 1);
    cursor3d_erase();
}

// Every shape of the 3D cursor is drawn in XOR: it shows, and erasing it leaves every
// pixel as it was.
TEST_F(Point3d, CursorShapesEraseCleanly) {
    cur_settings->cursor_color = 4;
    const std::vector<uint32_t> before = window().pixels();
    int16_t in_x, in_y, out_x, out_y;
    screen_of(50, 50, &in_x, &in_y);
    screen_of(150, 120, &out_x, &out_y);
    struct shape_case {
        int16_t lock, shape;
        bool on_plane;
    };
    const shape_case cases[] = {{0, 0, true}, {0, 1, true}, {0, 2, true}, {1, 0, true},
                                {1, 1, true}, {1, 2, true}, {1, 0, false}};
    for (const shape_case& c : cases) {
        cur_settings->cursor_lock = c.lock;
        app->cursor3d_unlock_type = app->cursor3d_lock_type = c.shape;
        if (c.on_plane)
            cursor3d_move_to(in_x, in_y);
        else
            cursor3d_move_to(out_x, out_y);
        EXPECT_NE(window().pixels(), before) << c.lock << " " << c.shape;
        cursor3d_erase();
        EXPECT_EQ(window().pixels(), before) << c.lock << " " << c.shape;
    }
    cur_settings->cursor_lock = 0;
    app->cursor3d_unlock_type = app->cursor3d_lock_type = 0;
}

TEST_F(Point3d, CursorStepDialogChecksEachStep) {
    app->host_instance = GetModuleHandle(nullptr);
    const int32_t start[3] = {5, 6, 7};
    cursor_step_3d_set(start);
    char text[64];
    auto put = [&](HWND box, int item, int32_t length) {
        format_length(length, text);
        SetDlgItemText(box, item, text);
    };
    HWND box = CreateDialog(app->host_instance, "STEPSIZEXYZ", HWND(), cursor_step_3d_Dlg);
    ASSERT_TRUE(box);
    put(box, 101, 640);
    put(box, 102, 320);
    put(box, 103, cur_krd->max_x);  // beyond a fifth of the world: refused, the box stays
    kr::ScriptCommand ok;
    ok.op = kr::ScriptOp::Answer;
    ok.number = IDOK;
    kr::script_queue_answer(ok);
    SendMessage(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(box));
    int32_t s[3];
    cursor_step_3d_get(s);
    EXPECT_EQ(s[0], 5);
    put(box, 103, 1280);
    SendMessage(box, WM_COMMAND, IDOK, 0);
    cursor_step_3d_get(s);
    EXPECT_EQ(s[0], 640);
    EXPECT_EQ(s[1], 320);
    EXPECT_EQ(s[2], 1280);
    DestroyWindow(box);
    box = CreateDialog(app->host_instance, "STEPSIZEXYZ", HWND(), cursor_step_3d_Dlg);
    ASSERT_TRUE(box);
    put(box, 101, 1);
    SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    cursor_step_3d_get(s);
    EXPECT_EQ(s[0], 640);
    DestroyWindow(box);
}

TEST_F(Point3d, HomeKeyResetsTheViewByTheDrawingUnits) {
    struct units_case {
        int32_t per_inch;
        int32_t spacing;  // 5 u, u = 12 units per inch, held at 4,800,000
        int32_t extent_z;
    };
    const units_case cases[] = {{1000, 60000, 900000}, {500000, 24000000, 360000000}};
    for (const units_case& c : cases) {
        ctx_set_units(c.per_inch, 1.0);
        cur_krv->grid3d.origin = KRO_DDD_POINT{5, 5, 5};
        ASSERT_EQ(home_key_apply(1024), 0);
        EXPECT_EQ(cur_krv->grid3d.spacing.x, c.spacing) << c.per_inch;
        EXPECT_EQ(cur_krv->grid3d.extent.z, c.extent_z) << c.per_inch;
        EXPECT_EQ(cur_krv->grid3d.origin.x, 0);
        EXPECT_EQ(cur_krv->focal[0], 0);
        EXPECT_EQ(cur_krv->eye[2], c.spacing * 20);
    }
    // Grid to focal point, and focal point to grid.
    cur_krv->grid3d.origin = KRO_DDD_POINT{7, 8, 9};
    ASSERT_EQ(home_key_apply(1026), 0);
    EXPECT_EQ(cur_krv->focal[1], 8);
    cur_krv->grid3d.origin = KRO_DDD_POINT{0, 0, 0};
    ASSERT_EQ(home_key_apply(1025), 0);
    EXPECT_EQ(cur_krv->grid3d.origin.z, 9);
    EXPECT_EQ(home_key_apply(2), -99);
}

}  // namespace
