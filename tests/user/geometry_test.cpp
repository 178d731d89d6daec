// Window geometry and frames, activation and focus in the Win32 order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kr/driver.h"
#include "kr/run.h"
#include "win32.h"

namespace {

// Checks window frames, moves, hit tests, activation and focus against exact numbers and message
// orders. Windows made by the fixture's make() use logging_proc, which writes chosen messages as
// text lines to g_log, with the names kept in g_names. A test clears g_log just before the call it
// is about and compares the lines afterwards. The fixture sets a screen of 1024 x 768, on which
// the maximised sizes depend. The last test stands apart, with its own class and no log.
std::vector<std::string> g_log;
std::vector<std::pair<HWND, std::string>> g_names;

// "-" is no window; "?" is one that make() did not list, or has not listed yet because it is still
// being created.
std::string name_of(HWND hwnd) {
    if (!hwnd) return "-";
    for (auto& n : g_names) {
        if (n.first == hwnd) return n.second;
    }
    return "?";
}

LRESULT CALLBACK logging_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    std::string me = name_of(hwnd);
    // Both parameters are read as handles in advance, though only some messages carry one:
    // WM_ACTIVATE in lparam, the focus messages in wparam.
    HWND other_w(static_cast<uint32_t>(wparam)), other_l(static_cast<uint32_t>(lparam));
    switch (msg) {
        case WM_ACTIVATEAPP: g_log.push_back(me + " activateapp " + std::to_string(wparam)); break;
        case WM_NCACTIVATE: g_log.push_back(me + " ncactivate " + std::to_string(wparam)); break;
        case WM_ACTIVATE:
            g_log.push_back(me + " activate " + std::to_string(LOWORD(wparam)) + " other " + name_of(other_l));
            break;
        case WM_SETFOCUS: g_log.push_back(me + " setfocus from " + name_of(other_w)); break;
        case WM_KILLFOCUS: g_log.push_back(me + " killfocus to " + name_of(other_w)); break;
        case WM_SIZE:
            // The first number is the kind of sizing: 0 restored, 1 minimised, 2 maximised. The
            // size is that of the client area.
            g_log.push_back(me + " size " + std::to_string(wparam) + " " + std::to_string(LOWORD(lparam)) + "x" +
                            std::to_string(HIWORD(lparam)));
            break;
        case WM_MOVE:
            // The signed macros keep positions left of or above the origin negative, which LOWORD
            // would not.
            g_log.push_back(me + " move " + std::to_string(GET_X_LPARAM(lparam)) + "," +
                            std::to_string(GET_Y_LPARAM(lparam)));
            break;
        case WM_SHOWWINDOW: g_log.push_back(me + " showwindow " + std::to_string(wparam)); break;
        case WM_ENABLE: g_log.push_back(me + " enable " + std::to_string(wparam)); break;
        default: break;
    }
    // Logged messages must go on to the default procedure: it gives an activated window the focus,
    // and it turns a changed position into WM_MOVE and WM_SIZE.
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class Geometry : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_reset();
        kr::driver_set_screen_size(1024, 768);
        g_log.clear();
        g_names.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = logging_proc;
        wc.lpszClassName = "TestGeometry";
        RegisterClass(&wc);
    }
    void TearDown() override {
        // The list can still hold windows that a test destroyed or that went with their parent.
        // The windows must go before the class, which cannot be unregistered while one of them
        // exists.
        for (auto& n : g_names) DestroyWindow(n.first);
        UnregisterClass("TestGeometry", HINSTANCE());
        // Tests that run later in the same program get this screen size back.
        kr::driver_set_screen_size(1280, 1024);
        kr::run_reset();
    }
    HWND make(const std::string& name, DWORD style, int x, int y, int cx, int cy, HWND parent = HWND(),
              DWORD ex_style = 0, HMENU menu = HMENU()) {
        HWND w = CreateWindowEx(ex_style, "TestGeometry", name.c_str(), style, x, y, cx, cy, parent, menu,
                                HINSTANCE(), nullptr);
        // The name is added only after creation has returned, so messages sent during creation are
        // logged under "?".
        if (w) g_names.emplace_back(w, name);
        return w;
    }
};

TEST_F(Geometry, TheFrameDecidesTheClientArea) {
    struct Case {
        DWORD style;
        DWORD ex_style;
        bool menu;
        LONG width, height;  // of the client area of a 300 x 200 window
    };
    // For WS_OVERLAPPEDWINDOW the width is 300 - 2 * 4 = 292 and the height 200 - 2 * 4 - 19 =
    // 173. The menu bar takes 19 more, leaving 154, and each scroll bar takes 16, leaving 276 x
    // 157. A client edge takes 2 on each side.
    const Case cases[] = {
        {WS_POPUP, 0, false, 300, 200},
        {WS_POPUP | WS_BORDER, 0, false, 298, 198},
        {WS_POPUP | WS_CAPTION, 0, false, 294, 175},                    // fixed frame 3, caption 19
        {WS_OVERLAPPEDWINDOW, 0, false, 292, 173},                      // sizing frame 4
        {WS_OVERLAPPEDWINDOW, 0, true, 292, 154},                       // a menu bar line of 19
        {WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, false, 276, 157},
        {WS_POPUP, WS_EX_CLIENTEDGE, false, 296, 196},
        {WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, false, 294, 175},
    };
    for (const Case& c : cases) {
        HMENU menu = c.menu ? CreateMenu() : HMENU();
        if (menu) AppendMenu(menu, MF_STRING, 1, "&File");
        HWND w = make("w", c.style, 10, 10, 300, 200, HWND(), c.ex_style, menu);
        ASSERT_TRUE(w);
        RECT r;
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, c.width) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.height) << std::hex << c.style;
        // AdjustWindowRectEx answers the other way round (scroll bars aside).
        RECT back{0, 0, c.width, c.height};
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            AdjustWindowRectEx(&back, c.style, c.menu, c.ex_style);
            // The rectangle grows to the left and upwards too, for the sizing frame to -4 and -23,
            // so differences are compared and not right and bottom.
            EXPECT_EQ(back.right - back.left, 300);
            EXPECT_EQ(back.bottom - back.top, 200);
        }
        DestroyWindow(w);
        // Cases without a menu pass a null handle here, which is no menu either.
        EXPECT_FALSE(IsMenu(menu)) << "a window's menu bar goes with it";
    }
}

TEST_F(Geometry, MovingAndSizingTellTheClientArea) {
    HWND top = make("top", WS_OVERLAPPEDWINDOW, 50, 40, 300, 200);
    HWND child = make("child", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 50, top);
    g_log.clear();
    MoveWindow(child, 15, 25, 120, 60, TRUE);
    // WM_MOVE gives the corner of the client area, inside the border of 1: 15 + 1 and 25 + 1. The
    // size loses the border on both sides: 120 - 2 and 60 - 2.
    EXPECT_EQ(g_log, (std::vector<std::string>{"child move 16,26", "child size 0 118x58"}));
    g_log.clear();
    SetWindowPos(child, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(g_log.empty()) << "nothing changed, nothing told";

    RECT r;
    GetWindowRect(child, &r);
    // The child's place counts from the parent's client area, so the parent's sizing frame of 4
    // comes in between, and for the top its caption of 19 as well.
    EXPECT_EQ(r.left, 50 + 4 + 15);
    EXPECT_EQ(r.top, 40 + 4 + 19 + 25);
    POINT pt{5, 5};
    ClientToScreen(child, &pt);
    EXPECT_EQ(pt.x, r.left + 1 + 5);
    ScreenToClient(top, &pt);
    // Going through the screen and back into the parent leaves only the child's own offset: 75 on
    // the screen less 54 is 21.
    EXPECT_EQ(pt.x, 15 + 1 + 5);
    EXPECT_EQ(pt.y, 25 + 1 + 5);
    POINT pts[2] = {{0, 0}, {10, 10}};
    // The result packs the shift applied to the points, horizontal in the low word and vertical in
    // the high word.
    LONG shift = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(pts[1].x, 16 + 10);
    EXPECT_EQ(LOWORD(shift), 16);
    EXPECT_EQ(HIWORD(shift), 26);
}

TEST_F(Geometry, MinimisingMaximisingAndRestoring) {
    HWND top = make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 300, 200);
    g_log.clear();
    ShowWindow(top, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(top));
    RECT r;
    GetWindowRect(top, &r);
    // The sizing border lies outside the screen; the caption stays on it.
    EXPECT_EQ(r.left, -4);
    EXPECT_EQ(r.top, -4);
    EXPECT_EQ(r.right, 1024 + 4);
    EXPECT_EQ(r.bottom, 768 + 4);
    // The client area starts below the caption at 19 and takes the other 768 - 19 = 749 lines; the
    // frame of 4 is off the screen on each side.
    EXPECT_EQ(g_log, (std::vector<std::string>{"top move 0,19", "top size 2 1024x749"}));
    g_log.clear();
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    GetClientRect(top, &r);
    EXPECT_TRUE(IsRectEmpty(&r));
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log[1], "top size 1 0x0");
    // Restoring a window minimised from maximised maximises it again.
    ShowWindow(top, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(top));
    // The first restore only undid the minimising; this second one brings back the normal place,
    // 50 to 50 + 300.
    ShowWindow(top, SW_RESTORE);
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 350);
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement needs the length filled in before the call.
    wp.length = sizeof wp;
    GetWindowPlacement(top, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    g_log.clear();
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_EQ(g_log.front(), "top showwindow 0");
}

TEST_F(Geometry, WindowsUnderAPoint) {
    HWND top = make("top", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
    HWND a = make("a", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top);
    HWND inner = make("inner", WS_CHILD | WS_VISIBLE, 20, 20, 30, 30, a);
    HWND hidden = make("hidden", WS_CHILD, 200, 10, 100, 100, top);
    HWND disabled = make("disabled", WS_CHILD | WS_VISIBLE | WS_DISABLED, 200, 150, 50, 50, top);
    // Made without make(), so it has no name and its messages are not logged; it goes with its
    // parent.
    HWND group = CreateWindow("BUTTON", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 300, 10, 90, 90, top,
                              HMENU(7), HINSTANCE(), nullptr);
    struct Case {
        POINT screen;
        HWND expected;
    };
    // The popup has no frame, so its client area starts at 100, 100 on the screen. There a covers
    // 110 to 210 and inner 130 to 160: 135 lies in both and the deeper one wins, 111 lies in a
    // alone.
    const Case cases[] = {
        {{135, 135}, inner},   // the deepest child
        {{111, 111}, a},
        {{250, 150}, top},     // a hidden child is not there
        {{210, 260}, top},     // a disabled child passes its input to its parent
        {{350, 150}, top},     // a group box is transparent
        {{99, 99}, HWND()},    // no window at all
    };
    for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(c.screen), c.expected) << c.screen.x << "," << c.screen.y;
    // These functions take client coordinates of the parent, not screen ones: 250, 50 lies in
    // hidden, which covers 200 to 300 by 10 to 110.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{250, 50}), hidden) << "hidden ones count here";
    // With hidden ones skipped no child is left at that point, so the parent itself is the answer.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{250, 50}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 50}), HWND()) << "outside the parent";
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    EXPECT_EQ(desk.bottom, 768);
    (void)disabled;
    (void)group;
}

TEST_F(Geometry, ActivationAndFocusInTheWin32Order) {
    // Created without WS_VISIBLE, so that nothing is activated before the ShowWindow below.
    HWND a = make("A", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    HWND a1 = make("A1", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, a);
    HWND b = make("B", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    g_log.clear();
    ShowWindow(a, SW_SHOW);
    // WM_ACTIVATEAPP goes to B as well, since it tells each top-level window of the program; the
    // other activation messages go to A alone. No window was active before, hence "other -".
    EXPECT_EQ(g_log, (std::vector<std::string>{"A showwindow 1", "A activateapp 1", "B activateapp 1",
                                               "A ncactivate 1", "A activate 1 other -", "A setfocus from -"}));
    g_log.clear();
    SetFocus(a1);
    // The focus moves within one top-level window, so no activation message is sent.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A killfocus to A1", "A1 setfocus from A"}));
    g_log.clear();
    // Focusing a window of another top-level window activates that one first.
    SetFocus(b);
    // A is deactivated before B is activated, and the focus moves last. A1 keeps it until then, so
    // B hears that it came from A1 and not from A.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A ncactivate 0", "A activate 0 other B", "B ncactivate 1",
                                               "B activate 1 other A", "A1 killfocus to B", "B setfocus from A1"}));
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    // Disabling the focus window takes the focus away; destroying the active window
    // hands the activation to the next one.
    g_log.clear();
    EnableWindow(b, FALSE);
    // The focus goes before WM_ENABLE arrives, and it goes to no window at all.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B killfocus to -", "B enable 0"}));
    EXPECT_EQ(GetFocus(), HWND());
    EnableWindow(b, TRUE);
    g_log.clear();
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), a);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "B ncactivate 0");
    // Hiding a child that holds the focus gives the focus to its parent.
    SetFocus(a1);
    ShowWindow(a1, SW_HIDE);
    EXPECT_EQ(GetFocus(), a);
    g_log.clear();
    DestroyWindow(a);
    EXPECT_EQ(GetActiveWindow(), HWND());
    EXPECT_EQ(g_log.front(), "A ncactivate 0");
    // Searched for, since the test does not fix its place among the messages of the destruction.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "A activateapp 0"), g_log.end()) << "the program's last window";
}

TEST_F(Geometry, OwnedWindowsAndZOrder) {
    HWND owner = make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND popup = make("popup", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, owner);
    // A popup created visible takes the activation from its owner at once.
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetTopWindow(HWND()), popup);
    // The owner takes the activation back when its popup goes.
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner);
    HWND c1 = make("c1", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner);
    HWND c2 = make("c2", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), c1) << "children keep their order of creation";
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    // With the move and size flags set, the zeros are ignored and only the order among the
    // siblings changes.
    SetWindowPos(c2, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), c2);
    EXPECT_EQ(GetAncestor(c2, GA_ROOT), owner);
    EXPECT_TRUE(IsChild(owner, c2));
    char name[32];
    // The count leaves out the terminating null: "TestGeometry" has 12 letters.
    EXPECT_EQ(GetClassName(c2, name, sizeof name), 12);
    EXPECT_STREQ(name, "TestGeometry");
}

}  // namespace

namespace {

// Hit testing follows the frame as it is drawn: a captioned window without a sizing frame
// still has the fixed frame that its caption's WS_DLGFRAME bit gives.
TEST(HitTest, CaptionedWindowWithoutASizingFrame) {
    WNDCLASS wc{};
    // The default procedure itself is under test here, as it answers WM_NCHITTEST.
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "HitTestFixed";
    RegisterClass(&wc);
    HWND w = CreateWindow("HitTestFixed", "t", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100,
                          300, 200, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(w);
    RECT r;
    GetWindowRect(w, &r);
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    const int button = GetSystemMetrics(SM_CXSIZE);
    // Takes screen coordinates and asks the window directly, so the pointer need not be there.
    auto hit = [&](int x, int y) { return SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
    EXPECT_EQ(hit(r.left, r.top + 10), HTBORDER);
    // The last pixel of the frame; the next one inwards already belongs to the caption and its
    // system menu.
    EXPECT_EQ(hit(r.left + frame - 1, r.top + 10), HTBORDER);
    EXPECT_EQ(hit(r.left + frame, r.top + frame), HTSYSMENU);
    EXPECT_EQ(hit(r.right - frame - 1, r.top + frame + 2), HTCLOSE);
    // Together with the check above this tests both ends of the close button, which reaches from
    // right - frame - button to right - frame - 1.
    EXPECT_EQ(hit(r.right - frame - button, r.top + frame + 2), HTCLOSE);
    // The style has only WS_MINIMIZEBOX, but Windows shows both buttons when either is asked for,
    // so the maximise button still has its place beside the close button.
    EXPECT_EQ(hit(r.right - frame - button - 1, r.top + frame + 2), HTMAXBUTTON);
    EXPECT_EQ(hit(r.right - frame, r.top + frame + 2), HTBORDER);
    DestroyWindow(w);
    UnregisterClass("HitTestFixed", HINSTANCE());
}

}  // namespace
