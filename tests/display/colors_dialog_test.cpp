// The COLORS dialog from the host's template, run by the Colors command and driven by a
// script's dialog block as a user would.
#include "../script/script_fixture.h"
#include "../store/drawing_fixture.h"
#include "display/gdi_layer.h"
#include "kr/handles.h"
#include "display/palette.h"

namespace {

// Command 1 runs colors_command inside the message handler, so the dialog opens from the frame's
// own loop. Other messages go on to test_frame_proc, which the script run still needs.
LRESULT CALLBACK colors_frame(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND && LOWORD(wparam) == 1) {
        colors_command();
        return 0;
    }
    return test_frame_proc(hwnd, msg, wparam, lparam);
}

class ColorsDialog : public ScriptRun {
protected:
    HDC dc_{};
    HBITMAP bitmap_{};
    HGDIOBJ old_{};

    // A memory context over a 20 x 20 bitmap takes the place of the view's window. The highlight
    // colour 3 and the layer colour 0 are known starting values; the Cancel test expects the 3 to
    // survive.
    void SetUp() override {
        ScriptRun::SetUp();
        close_all_drawings();
        records_templates_reset();
        app->new_drawing = 1;
        ASSERT_NE(open_drawing(0x100), nullptr);
        dc_ = CreateCompatibleDC(HDC());
        bitmap_ = CreateBitmap(20, 20, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        view_dc_attach(dc_, 20, 20);
        app->highlight_color = 3;
        cur_settings->active_layer = 1;
        cur_krd->layers[1].color = 0;
    }
    // The view lets go of dc_ first. The bitmap then has to be selected out, because GDI does not
    // delete a bitmap that is still selected in a device context.
    void TearDown() override {
        view_dc_release(cur_krv, cur_krd);
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        close_all_drawings();
        ScriptRun::TearDown();
    }
    // Gives -1 when the script does not start, which the tests' comparison with 0 catches. The
    // window procedure is replaced before loop() runs, so that the script's "command 1" reaches
    // colors_frame.
    int run(const std::string& script) {
        if (start(script) != 0) return -1;
        make_frame();
        SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(colors_frame));
        ShowWindow(frame_, SW_SHOW);
        app->frame_window = frame_;
        app->host_instance = HINSTANCE(GetModuleHandle(nullptr).v);
        return loop();
    }
};

TEST_F(ColorsDialog, OkInstallsTheEditedColours) {
    cur_krd->layers[1].color = 9;  // the current layer has a colour of its own
    EXPECT_EQ(run("dialog COLORS\n"
                  " check 145 1\n"       // colour 4
                  " set 158 999\n"       // red: the low byte, 231
                  " set 159 12\n"
                  " set 166 7\n"         // the highlight colour
                  " press 1\n"
                  "end\n"
                  "command 1\n"),
              0);
    // 999 is 3 * 256 + 231, so only 231 is kept. Blue was not edited and stays at 255, and the
    // packed colour must agree with the three palette bytes.
    EXPECT_EQ(cur_krd->palette[4][0], 231);
    EXPECT_EQ(cur_krd->palette[4][1], 12);
    EXPECT_EQ(cur_krd->palette[4][2], 255);
    EXPECT_EQ(cur_krd->colors[4], RGB(231, 12, 255));
    EXPECT_EQ(app->highlight_color, 7);
    EXPECT_EQ(cur_settings->current_color, 9);
    // OK shows the current colour in its pane.
    EXPECT_EQ(transcript(), "dialog COLORS -> 1\nstatus 9915 \"9\"\n");
}

TEST_F(ColorsDialog, ABackgroundButtonChangesAllSixteen) {
    // No colour is picked here: the one button rewrites entry 0 to black and the drawing colours
    // after it to white.
    EXPECT_EQ(run("dialog COLORS\n"
                  " click 163\n"   // black background, white colours
                  " press 1\n"
                  "end\n"
                  "command 1\n"),
              0);
    EXPECT_EQ(cur_krd->colors[0], RGB(0, 0, 0));
    EXPECT_EQ(cur_krd->colors[2], RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc_), RGB(0, 0, 0));  // the view's background follows
    EXPECT_EQ(cur_krd->colors[20], RGB(0, 0, 204));  // colours from 16 on stay
}

TEST_F(ColorsDialog, CancelChangesNothing) {
    const COLORREF before = cur_krd->colors[1];
    // Counted before the dialog opens, so dc_ is in both counts and only a context left over by
    // the dialog could make them differ.
    const uint32_t dcs = kr::handle_count(HandleKind::Dc);
    EXPECT_EQ(run("dialog COLORS\n"
                  " set 159 0\n"   // colour 1 (selected first) loses its green
                  " set 166 250\n"
                  " press 2\n"
                  "end\n"
                  "command 1\n"),
              0);
    EXPECT_EQ(cur_krd->colors[1], before);
    EXPECT_EQ(app->highlight_color, 3);
    EXPECT_EQ(transcript(), "dialog COLORS -> 0\n");
    EXPECT_EQ(kr::handle_count(HandleKind::Dc), dcs) << "the dialog's device context is released";
}

}  // namespace
