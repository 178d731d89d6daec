// What the hidden-line and shading commands leave on the clipboard, read back through
// the clipboard: the 2D vectors, a metafile picture that plays back as the hidden-line
// drawing, and a bitmap that holds the view's pixels; a clipboard held elsewhere is left
// alone while the view is still drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "../display/display_fixture.h"
#include "clipboard/clip_commands.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "display/proj3d.h"
#include "display/view3d_orient.h"
#include "kr/script.h"
#include "render/hidden_output.h"
#include "render/render_commands.h"
#include "render/shade_settings.h"
#include "store/builders.h"

namespace {

using pt = std::array<int32_t, 3>;

class HiddenClipboard : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        clip_register_formats();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
        cur_krv->grid3d_display = 0;
        empty_clipboard();
    }
    void TearDown() override {
        empty_clipboard();
        app->mode_3d = 0;
        DisplayTest::TearDown();
    }
    static void empty_clipboard() {
        if (OpenClipboard(HWND())) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    static void answer(int button) {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = button;
        kr::script_queue_answer(a);
    }
    static void face(const std::vector<pt>& p) {
        ASSERT_EQ(face3d_begin(p[0].data(), p[1].data(), 2), 0);
        for (size_t i = 2; i < p.size(); ++i) face3d_add_vertex(2, p[i].data());
        ASSERT_GT(face3d_end(1), 0);
    }
    // A box of six faces 0..100 seen from the corner (1, -1, 1), fitted into the view.
    void box_from_a_corner() {
        cur_settings->active_layer = 1;
        cur_settings->current_color = 4;
        cur_settings->current_style = 0;
        cur_settings->current_weight = 0;
        cur_settings->face_type = 0;
        const int32_t a = 0, b = 100;
        face({{a, a, a}, {b, a, a}, {b, b, a}, {a, b, a}});
        face({{a, a, b}, {b, a, b}, {b, b, b}, {a, b, b}});
        face({{a, a, a}, {a, b, a}, {a, b, b}, {a, a, b}});
        face({{b, a, a}, {b, b, a}, {b, b, b}, {b, a, b}});
        face({{a, a, a}, {b, a, a}, {b, a, b}, {a, a, b}});
        face({{a, b, a}, {b, b, a}, {b, b, b}, {a, b, b}});
        const int32_t station[3] = {1050, -950, 1050}, focal[3] = {50, 50, 50};
        const double up[3] = {0, 0, 1};
        krv* v = cur_krv;
        for (int i = 0; i < 3; ++i) v->eye[i] = station[i], v->focal[i] = focal[i], v->up[i] = up[i];
        ASSERT_EQ(view_look_at(station, focal, up, 0), 0);
        v->projection = -1;
        view_set_projection_kind(1, 1);
        int32_t cx, cy;
        ASSERT_EQ(view_project_3d_point(focal, &cx, &cy), 0);
        show(1.0, cx, cy);
    }
    // Where a point of the model is in the view's pixels.
    std::array<int32_t, 2> pixel_of(pt p) {
        int32_t x, y, sx, sy;
        EXPECT_EQ(view_project_3d_point(p.data(), &x, &y), 0);
        world_to_screen(x, y, &sx, &sy);
        return {sx, sy};
    }
    // The middle of the segment a b in the view's pixels.
    std::array<int32_t, 2> middle(pt a, pt b) {
        return pixel_of({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
    }
    static bool inked_near(const kr::Surface& s, std::array<int32_t, 2> at, uint32_t background) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = at[0] + dx, y = at[1] + dy;
                if (x >= 0 && y >= 0 && x < s.width && y < s.height && (s.at(x, y) & 0xFFFFFF) != background)
                    return true;
            }
        return false;
    }
    // An edge in front (the box's near vertical edge) and one behind (from the hidden
    // corner up), each checked at its middle.
    const pt near_low{100, 0, 0}, near_high{100, 0, 100}, far_low{0, 100, 0}, far_high{0, 100, 100};
};

TEST_F(HiddenClipboard, TheCommandLeavesVectorsAPictureAndTheViewsBitmap) {
    box_from_a_corner();
    answer(IDNO);
    hidden_line_command(2190);
    const uint32_t back = kr::pixel_of(background()) & 0xFFFFFF;
    const kr::Surface& view = window().surface();
    ASSERT_TRUE(inked_near(view, middle(near_low, near_high), back));
    ASSERT_FALSE(inked_near(view, middle(far_low, far_high), back));

    EXPECT_TRUE(IsClipboardFormatAvailable(UINT(app->clipboard_formats[1])));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(HWND()));

    // The bitmap is the view's world window at the view's pixels (its far edges
    // included): the same lines on the same background, and besides them only the end
    // pixels that its lines set and the view's lines stop short of.
    const kr::Surface* bits = kr::bitmap_surface(HBITMAP(GetClipboardData(CF_BITMAP)));
    ASSERT_NE(bits, nullptr);
    ASSERT_EQ(bits->width, view.width + 1);
    ASSERT_EQ(bits->height, view.height + 1);
    int inked = 0, ends = 0, differ = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const uint32_t a = bits->at(x, y) & 0xFFFFFF, b = view.at(x, y) & 0xFFFFFF;
            inked += a != back;
            if (a != b) (b == back ? ends : differ) += 1;
        }
    EXPECT_GT(inked, 300);
    EXPECT_EQ(differ, 0);
    EXPECT_LE(ends, 4);

    // The picture played over a canvas the size of the view shows the front edge and not
    // the hidden one.
    METAFILEPICT pict{};
    if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(GetClipboardData(CF_METAFILEPICT)))) {
        pict = *p;
        GlobalUnlock(GetClipboardData(CF_METAFILEPICT));
    }
    CloseClipboard();
    ASSERT_TRUE(pict.hMF);
    ASSERT_GT(pict.xExt, 0);
    ASSERT_GT(pict.yExt, 0);
    Canvas played(view.width, view.height);
    played.fill(background());
    const int saved = SaveDC(played.dc);
    SetMapMode(played.dc, MM_ANISOTROPIC);
    SetWindowExtEx(played.dc, pict.xExt, pict.yExt, nullptr);
    SetViewportExtEx(played.dc, view.width, view.height, nullptr);
    ASSERT_TRUE(PlayMetaFile(played.dc, pict.hMF));
    RestoreDC(played.dc, saved);
    EXPECT_GT(played.count_not(background()), 300);
    EXPECT_TRUE(inked_near(played.surface(), middle(near_low, near_high), back));
    EXPECT_FALSE(inked_near(played.surface(), middle(far_low, far_high), back));
}

// A piece ending exactly on the window's border is captured with its end pixel set, in
// the bitmap's far column, which is the border's.
TEST_F(HiddenClipboard, APieceEndingOnTheBorderHasItsEndPixel) {
    box_from_a_corner();
    const krv* v = cur_krv;
    const int32_t left = v->world[kWorldLeft], right = v->world[kWorldRight];
    const int32_t y = (v->world[kWorldBottom] + v->world[kWorldTop]) / 2;
    ASSERT_EQ(hidden_capture_begin(), 0);
    hidden_draw_segment(1, 4, 0, (left + right) / 2, y, right, y);
    hidden_capture_end();
    int32_t ex, ey;
    world_to_screen(right, y, &ex, &ey);
    ASSERT_TRUE(OpenClipboard(HWND()));
    const kr::Surface* bits = kr::bitmap_surface(HBITMAP(GetClipboardData(CF_BITMAP)));
    ASSERT_NE(bits, nullptr);
    ASSERT_EQ(ex, bits->width - 1);
    EXPECT_EQ(kr::colorref_of(bits->at(ex, ey)), colour(4));
    EXPECT_EQ(kr::colorref_of(bits->at(ex - 1, ey)), colour(4));
    CloseClipboard();
}

// Held by another program, the clipboard keeps what it had; the view is drawn all the same.
TEST_F(HiddenClipboard, AClipboardHeldElsewhereIsLeftAlone) {
    box_from_a_corner();
    HWND other = CreateWindowEx(0, "STATIC", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(other);
    ASSERT_TRUE(OpenClipboard(other));
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(text), "other", 6);
    GlobalUnlock(text);
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(CF_TEXT, text));
    answer(IDNO);
    hidden_line_command(2190);
    const uint32_t back = kr::pixel_of(background()) & 0xFFFFFF;
    EXPECT_TRUE(inked_near(window().surface(), middle(near_low, near_high), back));
    EXPECT_FALSE(inked_near(window().surface(), middle(far_low, far_high), back));
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
    DestroyWindow(other);
}

// With its clipboard switch on, shading leaves the finished picture as a bitmap: the
// view's pixels, the box's three faces in three shades.
TEST_F(HiddenClipboard, ShadingCopiesThePictureAsABitmap) {
    box_from_a_corner();
    shade_render_defaults_with(0, cur_settings->extrusion_value);
    shade_settings ss = shade_settings_get();
    ss.copy = 1;
    ss.light[0] = -0.6, ss.light[1] = -0.7, ss.light[2] = 0.4;
    shade_settings_put(ss);
    answer(IDNO);
    shade_command(2197);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(HWND()));
    const kr::Surface* bits = kr::bitmap_surface(HBITMAP(GetClipboardData(CF_BITMAP)));
    ASSERT_NE(bits, nullptr);
    const kr::Surface& view = window().surface();
    ASSERT_EQ(bits->width, view.width);
    ASSERT_EQ(bits->height, view.height);
    int differ = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) differ += (bits->at(x, y) & 0xFFFFFF) != (view.at(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0);
    // Inside each of the three faces seen, a little way from the near corner.
    const auto top = pixel_of({70, 30, 100}), left = pixel_of({70, 0, 70}), right = pixel_of({100, 30, 70});
    const uint32_t t = bits->at(top[0], top[1]) & 0xFFFFFF, l = bits->at(left[0], left[1]) & 0xFFFFFF,
                   r = bits->at(right[0], right[1]) & 0xFFFFFF;
    const uint32_t back = kr::pixel_of(background()) & 0xFFFFFF;
    EXPECT_NE(t, back);
    EXPECT_NE(t, l);
    EXPECT_NE(l, r);
    EXPECT_NE(t, r);
    CloseClipboard();
}

}  // namespace
