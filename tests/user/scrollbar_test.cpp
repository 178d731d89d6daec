// Scroll bars: a window's own bars and the bar controls a drawing window keeps at its
// edges, with the codes a click on each part tells the window.
#include "../script/script_fixture.h"
#include "kr/input.h"
#include "win/keys.h"

namespace {

std::vector<std::string> g_scroll;

LRESULT CALLBACK scrolled_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
        g_scroll.push_back(std::string(msg == WM_VSCROLL ? "v " : "h ") + std::to_string(LOWORD(wparam)) + " " +
                           std::to_string(HIWORD(wparam)) + (lparam ? " control" : " own"));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class ScrollBars : public ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        g_scroll.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = scrolled_proc;
        wc.lpszClassName = "TestScrolled";
        RegisterClass(&wc);
    }
    void TearDown() override {
        ScriptRun::TearDown();
        UnregisterClass("TestScrolled", HINSTANCE());
    }
};

TEST_F(ScrollBars, RangePageAndPositionOfAWindowsOwnBar) {
    HWND w = CreateWindow("TestScrolled", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 100, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 91) << "the position stops where the last page begins";
    EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, TRUE), 91);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
    EXPECT_EQ(out.nMax, 100);
    EXPECT_EQ(out.nPage, 10u);
    // An empty range takes the bar away, and its room goes back to the client area.
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 200);
    SetScrollRange(w, SB_VERT, 0, 50, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    // Asked to stay, it stays, its arrows disabled.
    SCROLLINFO keep{sizeof keep, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    SetScrollInfo(w, SB_VERT, &keep, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    DestroyWindow(w);
}

TEST_F(ScrollBars, ClicksOnTheBarsTellTheirParts) {
    // A view with a vertical bar control at its right edge (a drawing window's long 6)
    // and its own horizontal bar.
    ASSERT_EQ(start("click 195 5\nclick 195 95\nclick 195 80\ndown 195 45\nmove 195 55\nup 195 55\n"
                    "click 100 105\n"),
              0);
    make_frame();
    HWND view = CreateWindow("TestScrolled", "", WS_POPUP | WS_VISIBLE | WS_HSCROLL, 100, 100, 200, 116, frame_,
                             HMENU(), HINSTANCE(), nullptr);
    HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 184, 0, 16, 100, view, HMENU(),
                            HINSTANCE(), nullptr);
    ASSERT_TRUE(bar);
    SetScrollRange(bar, SB_CTL, 0, 20, TRUE);
    SetScrollPos(bar, SB_CTL, 10, TRUE);
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 10);
    SetScrollRange(view, SB_HORZ, 0, 10, TRUE);
    kr::driver_set_view(view);
    EXPECT_EQ(loop(), 0);
    // Up arrow, down arrow, the shaft below the thumb, the thumb dragged (tracked, then
    // placed), the frame's own bar below the client area.
    std::vector<std::string> expected = {"v 0 0 control", "v 8 0 control", "v 1 0 control", "v 8 0 control",
                                         "v 3 0 control", "v 8 0 control", "v 5 14 control", "v 4 14 control",
                                         "v 8 0 control", "h 3 0 own",      "h 8 0 own"};
    // The thumb stood at 10 throughout: a bar does not move itself, its window does.
    EXPECT_EQ(g_scroll, expected);
}

}  // namespace
