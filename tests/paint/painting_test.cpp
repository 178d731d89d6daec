// How windows paint: what an invalidation reaches, what moving and uncovering windows
// repaint, device contexts that reach only what a window shows, the system colours,
// scrolling, and what does not paint at all (moving the pointer over an idle window).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kr/driver.h"
#include "kr/input.h"
#include "kr/paint.h"
#include "kr/run.h"
#include "kr/screen.h"
#include "win32.h"

namespace {

// Checks painting by having windows of a logging class write a line to g_log for every WM_NCPAINT,
// WM_ERASEBKGND and WM_PAINT, under the name that g_names holds for their handle. A test creates
// windows through make or family, calls pump to get the first paints done, clears the log, does
// the thing under test and then compares the log, the screen pixels or both. The log keeps arrival
// order, so the expected lists also fix which window paints first. The fixture clears log and
// names before a test and destroys its top-level windows afterwards.
std::vector<std::string> g_log;
std::map<uint32_t, std::string> g_names;

// A handle that make has not yet stored is logged as "?", which is what a message arriving during
// CreateWindowEx itself would get.
std::string name_of(HWND h) {
    auto found = g_names.find(h.v);
    return found == g_names.end() ? "?" : found->second;
}

// The order is left, top, right, bottom, with right and bottom exclusive: "5,5,20,20" covers 15 by
// 15 pixels.
std::string rect_text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

LRESULT CALLBACK logging_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint validates the update region and sends WM_ERASEBKGND if an erase is due,
            // so the erase line comes before the paint line, which is written after it returns.
            BeginPaint(hwnd, &ps);
            g_log.push_back(name_of(hwnd) + " paint " + rect_text(ps.rcPaint));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCPAINT: g_log.push_back(name_of(hwnd) + " ncpaint"); break;
        case WM_ERASEBKGND: g_log.push_back(name_of(hwnd) + " erase"); break;
        default: break;
    }
    // The non-client and erase messages are logged and still handed on, because the default
    // procedure draws the border and fills the background that the pixel checks look at.
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

int g_lazy_paints = 0;
// Returning without BeginPaint leaves the update region pending, and in Win32 a pending region
// keeps producing WM_PAINT.
LRESULT CALLBACK lazy_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_PAINT) {
        ++g_lazy_paints;  // never validates
        return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

void pump() {
    MSG msg;
    // PM_REMOVE does not take a WM_PAINT away while its region is still invalid, so the guard ends
    // the loop after 10000 messages instead of hanging the test.
    for (int guard = 0; guard < 10000 && PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE); ++guard) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Takes screen coordinates and returns the surface's own pixel value, so colours have to go
// through kr::pixel_of before they are compared with it.
uint32_t pixel(int x, int y) { return kr::screen_surface().at(x, y); }

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_reset();
        kr::screen_init(400, 300);
        kr::driver_set_screen_size(400, 300);
        kr::paint_expose_all();
        g_log.clear();
        g_names.clear();
        // The flag is static and so outlives the fixture object, which is new for each test: the
        // two classes are registered once per process.
        static bool registered = false;
        if (!registered) {
            registered = true;
            WNDCLASS wc{};
            wc.lpfnWndProc = logging_proc;
            wc.lpszClassName = "PaintLog";
            // Win32 accepts a system colour index plus one in place of a brush handle; the one
            // keeps index 0 apart from a null brush.
            wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
            RegisterClass(&wc);
            wc.lpfnWndProc = lazy_proc;
            wc.lpszClassName = "PaintLazy";
            RegisterClass(&wc);
        }
    }
    // Destroying a top-level window destroys its children too, so made_ holds parentless windows
    // alone. Those a test has already destroyed are skipped by IsWindow.
    void TearDown() override {
        for (HWND w : made_) {
            if (IsWindow(w)) DestroyWindow(w);
        }
        pump();
    }
    // The edges in r are turned into a size, so {150, 10, 250, 110} becomes 100 by 100 at 150,10.
    // They count from the screen for a top-level window and from the parent's client area for a
    // child.
    HWND make(const char* name, DWORD style, RECT r, HWND parent = HWND(), const char* cls = "PaintLog") {
        HWND h = CreateWindowEx(0, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent, HMENU(),
                                HINSTANCE(), nullptr);
        g_names[h.v] = name;
        if (!parent) made_.push_back(h);
        return h;
    }
    // A top-level A (no frame) with children B and C side by side.
    void family(DWORD a_style) {
        a_ = make("A", WS_POPUP | WS_VISIBLE | a_style, RECT{0, 0, 300, 200});
        b_ = make("B", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 110}, a_);
        c_ = make("C", WS_CHILD | WS_VISIBLE, RECT{150, 10, 250, 110}, a_);
        // The first paints are finished and forgotten here, so whatever the log holds later was
        // caused by the test.
        pump();
        g_log.clear();
    }
    std::vector<HWND> made_;
    HWND a_, b_, c_;
};

TEST_F(Painting, EveryWindowPaintsOnceWhenShownParentsFirst) {
    // A is created without WS_VISIBLE, so nothing can paint until ShowWindow, and B, though
    // visible by style, waits for its parent.
    a_ = make("A", WS_POPUP | WS_CLIPCHILDREN, RECT{0, 0, 300, 200});
    b_ = make("B", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 110, 110}, a_);
    ShowWindow(a_, SW_SHOWNA);
    pump();
    // B is 100 by 100 with a one-pixel border on each side, which leaves a client area of 98 by
    // 98. A has no border and logs no ncpaint.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A erase", "A paint 0,0,300,200", "B ncpaint", "B erase",
                                               "B paint 0,0,98,98"}));
    EXPECT_EQ(pixel(5, 5), kr::pixel_of(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(pixel(10, 10), kr::pixel_of(GetSysColor(COLOR_WINDOWFRAME)));  // B's border
    EXPECT_EQ(pixel(350, 250), kr::pixel_of(GetSysColor(COLOR_DESKTOP)));
    pump();
    EXPECT_EQ(g_log.size(), 5u) << "nothing paints twice";
}

TEST_F(Painting, AnInvalidatedRegionRepaintsOnlyItsWindows) {
    struct Case {
        const char* what;
        DWORD a_style;
        const char* target;
        RECT rect;
        std::vector<std::string> expected;
    };
    // Rectangles are in the target's client coordinates. B starts at 10,10 in A, so 0,0,50,50 of A
    // reaches 0,0,40,40 of B when A does not clip its children. The last case lies between B's
    // right edge at 110 and C's left edge at 150 and touches neither.
    const Case cases[] = {
        {"a child's part", WS_CLIPCHILDREN, "B", {5, 5, 20, 20}, {"B erase", "B paint 5,5,20,20"}},
        {"the parent clipping its children", WS_CLIPCHILDREN, "A", {0, 0, 50, 50}, {"A erase", "A paint 0,0,50,50"}},
        {"the parent under its children", 0, "A", {0, 0, 50, 50},
         {"A erase", "A paint 0,0,50,50", "B erase", "B paint 0,0,40,40"}},
        {"the part between the children", 0, "A", {120, 20, 140, 40}, {"A erase", "A paint 120,20,140,40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        family(c.a_style);
        HWND target = std::string(c.target) == "A" ? a_ : b_;
        InvalidateRect(target, &c.rect, TRUE);
        pump();
        EXPECT_EQ(g_log, c.expected);
        DestroyWindow(a_);
        pump();
    }
}

TEST_F(Painting, ValidatingTakesBackWhatWasInvalidated) {
    family(WS_CLIPCHILDREN);
    RECT r{0, 0, 50, 50};
    InvalidateRect(b_, &r, TRUE);
    RECT got;
    // FALSE asks for no erase, so the query leaves the log untouched.
    EXPECT_TRUE(GetUpdateRect(b_, &got, FALSE));
    EXPECT_EQ(rect_text(got), "0,0,50,50");
    ValidateRect(b_, nullptr);
    EXPECT_FALSE(GetUpdateRect(b_, &got, FALSE));
    pump();
    EXPECT_TRUE(g_log.empty());
    // RDW_UPDATENOW paints before it returns; a frame asked for is painted too.
    HWND framed = make("F", WS_POPUP | WS_VISIBLE | WS_BORDER, RECT{300, 200, 380, 280});
    pump();
    g_log.clear();
    RedrawWindow(framed, nullptr, HRGN(), RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    // No pump runs before this check: the entries must already be there when RedrawWindow returns.
    // The 80 by 80 window less its border gives 78 by 78.
    EXPECT_EQ(g_log, (std::vector<std::string>{"F ncpaint", "F erase", "F paint 0,0,78,78"}));
    g_log.clear();
    EXPECT_TRUE(UpdateWindow(framed));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Painting, MovingThePointerOverAnIdleWindowPaintsNothing) {
    family(WS_CLIPCHILDREN);
    // The button belongs to a system class and does not write to g_log, so its repainting is
    // watched through the changed screen rectangles.
    HWND button = CreateWindowEx(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 150, 75, 23, a_, HMENU(),
                                 HINSTANCE(), nullptr);
    pump();
    g_log.clear();
    uint64_t before = 0;
    // Taking the changes recorded so far empties the list, so the later check sees just what the
    // pointer caused.
    for (const RECT& r : kr::screen_take_changes()) before += static_cast<uint64_t>(r.right - r.left);
    (void)before;
    // The points run from 20,20 to 254,176 and cross B, a corner of C and, at 218,152 and 224,156,
    // the button.
    for (int i = 0; i < 40; ++i) kr::input_mouse(WM_MOUSEMOVE, POINT{20 + i * 6, 20 + i * 4});
    pump();
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(kr::screen_take_changes().empty()) << "nothing on the screen changed";
    // A state change of a control repaints that control alone.
    SendMessage(button, BM_SETSTATE, TRUE, 0);
    pump();
    EXPECT_TRUE(g_log.empty());
    std::vector<RECT> changed = kr::screen_take_changes();
    ASSERT_FALSE(changed.empty());
    // A's client area starts at the screen's origin, so the button covers 150 to 225 across (150 +
    // 75) and 150 to 173 down (150 + 23).
    for (const RECT& r : changed) {
        EXPECT_GE(r.left, 150);
        EXPECT_LE(r.right, 225);
        EXPECT_GE(r.top, 150);
        EXPECT_LE(r.bottom, 173);
    }
}

TEST_F(Painting, WhatAWindowUncoversIsRepaintedByWhatShowsThere) {
    a_ = make("A", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200});
    HWND p = make("P", WS_POPUP | WS_VISIBLE, RECT{250, 150, 350, 250});
    pump();
    g_log.clear();
    // Drawn over by hand where P lies, to see it painted again.
    HDC screen = GetDC(HWND());
    RECT inside{260, 160, 340, 240};
    FillRect(screen, &inside, HBRUSH(COLOR_HIGHLIGHT + 1));
    ReleaseDC(HWND(), screen);
    // The zero size is ignored because of SWP_NOSIZE. P leaves 250,150 to 350,250, of which A,
    // ending at 300,200, owns 250,150 to 300,200. At its new top of 220, P has 80 of its 100 rows
    // on the 300-pixel screen.
    SetWindowPos(p, HWND(), 300, 220, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    // P, on top, first; its rows below the screen's edge are not painted.
    EXPECT_EQ(g_log, (std::vector<std::string>{"P erase", "P paint 0,0,100,80", "A erase", "A paint 250,150,300,200"}));
    EXPECT_EQ(pixel(290, 190), kr::pixel_of(GetSysColor(COLOR_WINDOW)));   // A again
    EXPECT_EQ(pixel(330, 170), kr::pixel_of(GetSysColor(COLOR_DESKTOP)));  // the desktop
    g_log.clear();
    DestroyWindow(p);
    pump();
    EXPECT_TRUE(g_log.empty()) << "P lay wholly outside A: " << (g_log.empty() ? "" : g_log[0]);
    EXPECT_EQ(pixel(330, 250), kr::pixel_of(GetSysColor(COLOR_DESKTOP)));
}

TEST_F(Painting, DeviceContextsReachOnlyWhatTheWindowShows) {
    struct Case {
        const char* what;
        DWORD a_style;
        DWORD flags;
        bool inside_child_drawn;
    };
    const Case cases[] = {
        {"children clipped by the style", WS_CLIPCHILDREN, 0, false},
        {"children drawn over", 0, 0, true},
        {"children clipped on request", 0, DCX_CLIPCHILDREN, false},
    };
    const uint32_t red = kr::pixel_of(RGB(255, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        family(c.a_style);
        HWND over = make("P", WS_POPUP | WS_VISIBLE, RECT{200, 100, 320, 260});
        pump();
        HDC dc = GetDCEx(a_, HRGN(), c.flags);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        // Larger than A on every side, so clipping alone decides which pixels turn red.
        RECT all{-50, -50, 500, 500};
        FillRect(dc, &all, brush);
        ReleaseDC(a_, dc);
        DeleteObject(brush);
        EXPECT_EQ(pixel(5, 5), red);
        EXPECT_EQ(pixel(50, 50) == red, c.inside_child_drawn);  // inside B
        // This point is inside both A and P, and P is the window showing there.
        EXPECT_NE(pixel(260, 150), red);                        // under P, above A
        EXPECT_NE(pixel(310, 50), red);                         // outside A
        DestroyWindow(over);
        DestroyWindow(a_);
        pump();
    }
}

TEST_F(Painting, SystemColoursAndTheirBrushes) {
    a_ = make("A", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    pump();
    HDC dc = GetDC(a_);
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(FillRect(dc, &r, HBRUSH(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(pixel(5, 5), kr::pixel_of(GetSysColor(COLOR_HIGHLIGHT)));
    // A system colour's brush outlives a caller deleting it.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    DeleteObject(face);
    EXPECT_TRUE(FillRect(dc, &r, face));
    EXPECT_EQ(pixel(5, 5), kr::pixel_of(GetSysColor(COLOR_BTNFACE)));
    // Asked before ReleaseDC, while the context still belongs to the window.
    EXPECT_EQ(WindowFromDC(dc), a_);
    ReleaseDC(a_, dc);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    // 99 is not a system colour index, so there is no brush to return.
    EXPECT_FALSE(GetSysColorBrush(99));
}

TEST_F(Painting, ScrollingMovesThePictureAndInvalidatesWhatItUncovers) {
    a_ = make("A", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    pump();
    g_log.clear();
    HDC dc = GetDC(a_);
    SetPixel(dc, 10, 10, RGB(255, 0, 0));
    ReleaseDC(a_, dc);
    RECT updated;
    // Moving right by 5 and down by 20 uncovers a strip on the left and one along the top.
    // Together they form an L, hence COMPLEXREGION, though its bounding box is the whole 100 by
    // 100 client area.
    EXPECT_EQ(ScrollWindowEx(a_, 5, 20, nullptr, nullptr, HRGN(), &updated, SW_INVALIDATE | SW_ERASE), COMPLEXREGION);
    EXPECT_EQ(pixel(15, 30), kr::pixel_of(RGB(255, 0, 0)));
    EXPECT_EQ(rect_text(updated), "0,0,100,100");
    RECT got;
    GetUpdateRect(a_, &got, FALSE);
    EXPECT_EQ(rect_text(got), "0,0,100,100");
    pump();
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(pixel(15, 30), kr::pixel_of(RGB(255, 0, 0))) << "only the uncovered strips were painted";
    // Row 10 lies in the uncovered top strip of 20 rows, so the mark's old place has been erased
    // to the background.
    EXPECT_EQ(pixel(10, 10), kr::pixel_of(GetSysColor(COLOR_WINDOW)));
}

TEST_F(Painting, AProcedureThatDoesNotValidateIsNotAskedForever) {
    make("L", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, HWND(), "PaintLazy");
    // Zeroed after the window exists, so the count covers the pump alone.
    g_lazy_paints = 0;
    pump();
    EXPECT_EQ(g_lazy_paints, 1);
}

}  // namespace
