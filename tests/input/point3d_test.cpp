// 3D point input: typed 3D points, the grid lock on the work plane, the kinds of the 3D
// cursor and its keys, the 3D cursor-step dialog and the HOME_KEY view reset.
#include <gtest/gtest.h>

#include <climits>

#include "../display/display_fixture.h"
#include "attributes/propfilter_dialog.h"
#include "attributes/propfilter_file.h"
#include "display/proj3d.h"
#include "display/view3d_orient.h"
#include "core/context_fields.h"
#include "core/settings_record.h"
#include "core/number_entry.h"
#include "input/coord_entry.h"
#include "input/idle_select.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/rubber_band.h"
#include "input/prompted.h"
#include "kro_constants.h"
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

namespace {

// Whether a pixel within one of the screen point differs from the picture before.
bool drawn_near(const Canvas& c, const std::vector<uint32_t>& before, int sx, int sy) {
    const std::vector<uint32_t> now = c.pixels();
    for (int y = sy - 1; y <= sy + 1; ++y)
        for (int x = sx - 1; x <= sx + 1; ++x) {
            const auto i = static_cast<size_t>(y * c.w + x);
            if (x >= 0 && y >= 0 && x < c.w && y < c.h && now[i] != before[i]) return true;
        }
    return false;
}

}  // namespace

// The drag cursor follows the 3D cursor in XOR: a line from a fixed point to the cursor,
// a view-plane window, pixel shapes about the cursor and a box drawn only on the work
// plane; erasing the cursor takes them all off again.
TEST_F(Point3d, DragCursorShapesFollowTheCursor) {
    cur_settings->cursor_color = 4;
    const std::vector<uint32_t> before = window().pixels();
    int16_t cx, cy;
    screen_of(80, 60, &cx, &cy);
    const int32_t zero[3] = {0, 0, 0}, corner[3] = {20, 20, 0}, up[3] = {0, 0, 10};
    struct drag_case {
        const char* what;
        int16_t lock;
        int16_t kind;
        const int32_t* p1;
        int16_t rel1;
        const int32_t* p2;
        int16_t rel2;
        int32_t at_x, at_y;  // a point of the view plane the shape passes through
        bool shown;
        bool pixels = false;  // at_x, at_y are pixels from the cursor
    };
    // Clear of the cursor's own cross, which would XOR it away.
    const int32_t left[3] = {-10, -6, 0}, right[3] = {-4, -6, 0};
    const drag_case cases[] = {
        {"line from the origin to the cursor", 0, 1, zero, 0, zero, 1, 40, 30, true},
        {"window from a corner to the cursor", 0, 2, corner, 0, zero, 1, 20, 40, true},
        {"pixel line beside the cursor", 0, -1, left, 1, right, 1, -7, -6, true, true},
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(c.what);
        cur_settings->cursor_lock = c.lock;
        cursor3d_reset();
        drag_cursor_clear();
        ASSERT_EQ(drag_cursor_add3d(c.kind, c.p1, c.rel1, c.p2, c.rel2), 0);
        cursor3d_move_to(cx, cy);
        int16_t sx = static_cast<int16_t>(cx + c.at_x), sy = static_cast<int16_t>(cy + c.at_y);
        if (!c.pixels) screen_of(c.at_x, c.at_y, &sx, &sy);
        EXPECT_EQ(drawn_near(window(), before, sx, sy), c.shown);
        cursor3d_erase();
        EXPECT_EQ(window().pixels(), before);
    }
    // A box from the origin to 10 above the cursor, seen obliquely (from above its top and
    // bottom would cover each other and cancel in XOR): shown only on the work plane.
    const int32_t station[3] = {400, -300, 500}, focal[3] = {0, 0, 0};
    const double z_up[3] = {0, 0, 1};
    ASSERT_EQ(view_look_at(station, focal, z_up, 1), 0);
    auto screen3d = [&](std::array<int32_t, 3> p, int16_t* sx, int16_t* sy) {
        int32_t x = 0, y = 0;
        ASSERT_EQ(view_project_3d_point(p.data(), &x, &y), 0);
        screen_of(x, y, sx, sy);
    };
    int16_t bx, by, ex, ey;
    screen3d({50, 50, 0}, &bx, &by);
    screen3d({0, 25, 0}, &ex, &ey);  // on the box's bottom edge along y
    const std::vector<uint32_t> oblique = window().pixels();
    for (const int16_t lock : {0, 1}) {
        SCOPED_TRACE(lock);
        cur_settings->cursor_lock = lock;
        cursor3d_reset();
        drag_cursor_clear();
        ASSERT_EQ(drag_cursor_add3d(3, zero, 0, up, 1), 0);
        cursor3d_move_to(bx, by);
        EXPECT_EQ(drawn_near(window(), oblique, ex, ey), lock == 1);
        cursor3d_erase();
        EXPECT_EQ(window().pixels(), oblique);
    }
    cur_settings->cursor_lock = 0;
    drag_cursor_clear();
}

// The table holds 20 entries; a mark hides the entries before it until it is restored,
// and the interface's cursor calls act on it in 3D mode.
TEST_F(Point3d, DragCursorTableMarksAndLimit) {
    drag_cursor_clear();
    const int32_t p[3] = {1, 2, 3};
    for (int i = 0; i < kDragCursorEntries; ++i) ASSERT_EQ(drag_cursor_add3d(1, p, 0, p, 1), 0) << i;
    EXPECT_EQ(drag_cursor_add3d(1, p, 0, p, 1), -99);
    drag_cursor_clear();
    drag_cursor_add2d(-1, -8, 0, -1, 8, 0, -1);
    KroSaveCursor();
    EXPECT_EQ(drag_cursor_mark_index(), 1);
    drag_cursor_add3d(2, p, 0, p, 1);
    EXPECT_EQ(drag_cursor_count(), 2);
    EXPECT_EQ(drag_cursor_at(0).relative2, 1);  // any flag but 0 is cursor-relative
    KroRestoreCursor();
    EXPECT_EQ(drag_cursor_count(), 1);
    EXPECT_EQ(drag_cursor_mark_index(), 0);
    KroDeleteCursor();
    EXPECT_EQ(drag_cursor_count(), 0);
    // The interface's 3D shapes: a line and a box; other types and flags are refused.
    EXPECT_EQ(KroMake3DCursor(nullptr, 1, p, 0, p, 1), KRO_OK);
    EXPECT_EQ(KroMake3DCursor(nullptr, 6, p, 0, p, 1), KRO_OK);
    EXPECT_EQ(KroMake3DCursor(nullptr, 4, p, 0, p, 1), KRO_ERROR);
    EXPECT_EQ(KroMake3DCursor(nullptr, 1, p, 2, p, 1), KRO_ERROR);
    ASSERT_EQ(drag_cursor_count(), 2);
    EXPECT_EQ(drag_cursor_at(1).kind, 3);
    drag_cursor_clear();
}

// The interface's 3D point getter reads through the 3D input: a typed point comes back
// as a pick with its coordinates; in 2D mode the call is refused without asking.
TEST_F(Point3d, InterfaceGetterReadsThe3dInput) {
    const int32_t typed[3] = {120, -40, 75};
    input3d_post_typed(typed, 0);
    KRO_DDD_POINT p{0, 0, 0};
    int16_t button = -1, menu = -1;
    ASSERT_EQ(KroGet3DPoint("Pick a corner", &p, &button, &menu), KRO_OK);
    EXPECT_EQ(button, 1);
    EXPECT_EQ(menu, 3);
    EXPECT_EQ((std::array<int32_t, 3>{p.x, p.y, p.z}), (std::array<int32_t, 3>{120, -40, 75}));
    app->mode_3d = 0;
    EXPECT_EQ(KroGet3DPoint("Pick a corner", &p, &button, &menu), KRO_ERROR);
    app->mode_3d = 1;
}
