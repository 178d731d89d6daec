// MDI as the frame and its drawing windows use it: children made through WM_MDICREATE,
// activation in the Win32 order, closing, minimising and restoring, a maximised child
// handing its state on, and the rectangles of tiling and cascading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kr/run.h"
#include "win32.h"

namespace {

std::vector<std::string> g_log;
std::vector<HWND> g_children;
HWND g_client;

std::string name_of(HWND hwnd) {
    for (size_t i = 0; i < g_children.size(); ++i) {
        if (g_children[i] == hwnd) return "c" + std::to_string(i + 1);
    }
    return hwnd ? "?" : "-";
}

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{HMENU(), 4100};
        g_client = CreateWindowEx(0, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                  HMENU(3244), HINSTANCE(), &ccs);
        return g_client ? 0 : -1;
    }
    return DefFrameProc(hwnd, g_client, msg, wparam, lparam);
}

// A drawing window: it logs what the drawing window's procedure reacts to.
LRESULT CALLBACK child_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE && !g_children.empty() && !g_children.back()) g_children.back() = hwnd;
    std::string me = name_of(hwnd);
    switch (msg) {
        case WM_MDIACTIVATE: {
            HWND gaining(static_cast<uint32_t>(lparam));
            g_log.push_back(me + (gaining == hwnd ? " activated" : " deactivated") + " (from " +
                            name_of(HWND(static_cast<uint32_t>(wparam))) + " to " + name_of(gaining) + ")");
            break;
        }
        case WM_SETFOCUS: g_log.push_back(me + " setfocus"); break;
        case WM_KILLFOCUS: g_log.push_back(me + " killfocus"); break;
        case WM_CHILDACTIVATE: g_log.push_back(me + " childactivate"); break;
        case WM_CLOSE: g_log.push_back(me + " close"); break;
        case WM_DESTROY: g_log.push_back(me + " destroy"); break;
        case WM_SIZE: {
            const char* kind = wparam == SIZE_MINIMIZED ? "minimized" : wparam == SIZE_MAXIMIZED ? "maximized" : "restored";
            g_log.push_back(me + " size " + kind + " " + std::to_string(LOWORD(lparam)) + "x" +
                            std::to_string(HIWORD(lparam)));
            break;
        }
        default: break;
    }
    return DefMDIChildProc(hwnd, msg, wparam, lparam);
}

class Mdi : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_reset();
        g_log.clear();
        g_children.clear();
        WNDCLASS frame{};
        frame.lpfnWndProc = frame_proc;
        frame.lpszClassName = "TestMdiFrame";
        RegisterClass(&frame);
        WNDCLASS child{};
        child.style = CS_DBLCLKS;
        child.lpfnWndProc = child_proc;
        child.cbWndExtra = 26;
        child.lpszClassName = "TestMdiChild";
        RegisterClass(&child);
        // A frame whose client area is 800 x 600: the MDI client fills it.
        RECT r{0, 0, 800, 600};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        frame_ = CreateWindow("TestMdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, r.right - r.left,
                              r.bottom - r.top, HWND(), HMENU(), HINSTANCE(), nullptr);
        ASSERT_TRUE(frame_);
        ShowWindow(frame_, SW_SHOW);
    }
    void TearDown() override {
        DestroyWindow(frame_);
        UnregisterClass("TestMdiChild", HINSTANCE());
        UnregisterClass("TestMdiFrame", HINSTANCE());
        kr::run_reset();
    }
    HWND make_child(int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = 400, int cy = 300) {
        MDICREATESTRUCT mcs{"TestMdiChild", "", HANDLE(), x, y, cx, cy, 0, 0};
        // The child's name is known before its first message arrives.
        g_children.push_back(HWND());
        HWND child(static_cast<uint32_t>(SendMessage(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
        g_children.back() = child;
        return child;
    }
    HWND active() const { return HWND(static_cast<uint32_t>(SendMessage(g_client, WM_MDIGETACTIVE, 0, 0))); }
    RECT rect_in_client(HWND hwnd) const {
        RECT r;
        GetWindowRect(hwnd, &r);
        MapWindowPoints(HWND(), g_client, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    HWND frame_;
};

TEST_F(Mdi, ActivationGoesToBothChildrenInTurnAndTheFocusFollows) {
    HWND c1 = make_child();
    ASSERT_TRUE(c1);
    EXPECT_EQ(active(), c1);
    EXPECT_EQ(GetFocus(), c1);
    EXPECT_EQ(GetDlgCtrlID(c1), 4100);
    g_log.clear();
    HWND c2 = make_child();
    EXPECT_EQ(GetDlgCtrlID(c2), 4101);
    // Created, shown (which activates it), then the deactivated child hears first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c2 size restored 392x273", "c2 childactivate",
                                               "c1 deactivated (from c1 to c2)", "c2 activated (from c1 to c2)",
                                               "c1 killfocus", "c2 setfocus"}));

    g_log.clear();
    SendMessage(g_client, WM_MDIACTIVATE, static_cast<WPARAM>(c1.v), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c2 deactivated (from c2 to c1)", "c1 activated (from c2 to c1)",
                                               "c2 killfocus", "c1 setfocus"}));
    EXPECT_EQ(GetTopWindow(g_client), c1) << "the active child is on top";

    // Activating the active one again says nothing.
    g_log.clear();
    SendMessage(g_client, WM_MDIACTIVATE, static_cast<WPARAM>(c1.v), 0);
    EXPECT_TRUE(g_log.empty());

    // Ctrl+F6 goes to the next child, Ctrl+Shift+F6 back.
    HWND c3 = make_child();
    ASSERT_EQ(active(), c3);
    SendMessage(g_client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(active(), c1);
    SendMessage(g_client, WM_MDINEXT, 0, 1);
    EXPECT_EQ(active(), c3);
}

TEST_F(Mdi, ClosingTheActiveChildActivatesTheNextFirst) {
    HWND c1 = make_child();
    HWND c2 = make_child();
    ASSERT_EQ(active(), c2);
    g_log.clear();
    SendMessage(c2, WM_CLOSE, 0, 0);  // DefMDIChildProc: WM_MDIDESTROY
    EXPECT_EQ(g_log, (std::vector<std::string>{"c2 close", "c2 deactivated (from c2 to c1)",
                                               "c1 activated (from c2 to c1)", "c2 killfocus", "c1 setfocus",
                                               "c2 destroy"}));
    EXPECT_FALSE(IsWindow(c2));
    EXPECT_EQ(active(), c1);
    EXPECT_EQ(GetDlgCtrlID(c1), 4100);

    // The last child: the focus goes back to the client.
    g_log.clear();
    SendMessage(g_client, WM_MDIDESTROY, static_cast<WPARAM>(c1.v), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c1 deactivated (from c1 to -)", "c1 killfocus", "c1 destroy"}));
    EXPECT_EQ(active(), HWND());
    EXPECT_EQ(GetFocus(), g_client);
}

TEST_F(Mdi, IdsStayOneRunWhenAChildGoes) {
    HWND c1 = make_child();
    HWND c2 = make_child();
    HWND c3 = make_child();
    DestroyWindow(c1);
    EXPECT_EQ(GetDlgCtrlID(c3), 4100) << "the last child takes the freed id";
    EXPECT_EQ(GetDlgCtrlID(c2), 4101);
    // The frame's window list chooses by id.
    SendMessage(frame_, WM_COMMAND, 4101, 0);
    EXPECT_EQ(active(), c2);
}

TEST_F(Mdi, MinimisingAndRestoringAChild) {
    HWND c1 = make_child(0, 0, 400, 300);
    HWND c2 = make_child(10, 10, 400, 300);
    g_log.clear();
    SendMessage(c2, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(c2));
    EXPECT_EQ(g_log, std::vector<std::string>{"c2 size minimized 0x0"});
    RECT icon = rect_in_client(c2);
    EXPECT_EQ(icon.left, 0);
    EXPECT_EQ(icon.bottom, 600) << "icons line up along the bottom of the client area";
    EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXMINIMIZED));

    SendMessage(g_client, WM_MDIACTIVATE, static_cast<WPARAM>(c1.v), 0);
    g_log.clear();
    SendMessage(g_client, WM_MDIRESTORE, static_cast<WPARAM>(c2.v), 0);
    EXPECT_FALSE(IsIconic(c2));
    EXPECT_EQ(rect_in_client(c2).left, 10) << "back where it was";
    // Restoring activates it (WM_CHILDACTIVATE), as a context switch then needs.
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "c2 size restored 392x273");
    EXPECT_EQ(g_log[1], "c2 childactivate");
    EXPECT_EQ(g_log[2], "c1 deactivated (from c1 to c2)");
    EXPECT_EQ(active(), c2);
}

TEST_F(Mdi, AMaximisedChildHandsItsStateOn) {
    HWND c1 = make_child();
    HWND c2 = make_child();
    SendMessage(g_client, WM_MDIMAXIMIZE, static_cast<WPARAM>(c2.v), 0);
    ASSERT_TRUE(IsZoomed(c2));
    RECT client;
    GetClientRect(c2, &client);
    RECT mdi;
    GetClientRect(g_client, &mdi);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, mdi.bottom) << "a maximised child's client area is the MDI client's";
    // The frame has no menu: it shows the bar anyway, which carries the child's buttons.
    EXPECT_EQ(mdi.bottom, 600 - GetSystemMetrics(SM_CYMENU));
    BOOL maximized = FALSE;
    SendMessage(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
    EXPECT_TRUE(maximized);

    SendMessage(g_client, WM_MDIACTIVATE, static_cast<WPARAM>(c1.v), 0);
    EXPECT_TRUE(IsZoomed(c1));
    EXPECT_FALSE(IsZoomed(c2));
    // A child made now comes maximised.
    HWND c3 = make_child();
    EXPECT_TRUE(IsZoomed(c3));
    EXPECT_FALSE(IsZoomed(c1));
    // Restored, the child shows its own buttons again and the frame's bar goes.
    SendMessage(g_client, WM_MDIRESTORE, static_cast<WPARAM>(c3.v), 0);
    EXPECT_FALSE(IsZoomed(c3));
    GetClientRect(g_client, &mdi);
    EXPECT_EQ(mdi.bottom, 600);
}

TEST_F(Mdi, TileAndCascadeRectangles) {
    std::vector<HWND> kids = {make_child(), make_child(), make_child()};
    auto rects = [&]() {
        std::vector<std::vector<LONG>> out;
        for (HWND k : kids) {
            RECT r = rect_in_client(k);
            out.push_back({r.left, r.top, r.right, r.bottom});
        }
        return out;
    };
    // Three side by side; the bottom of the z-order first, so the active one is last.
    SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
    EXPECT_EQ(rects(), (std::vector<std::vector<LONG>>{{0, 0, 266, 600}, {266, 0, 532, 600}, {532, 0, 800, 600}}));
    SendMessage(g_client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    EXPECT_EQ(rects(), (std::vector<std::vector<LONG>>{{0, 0, 800, 200}, {0, 200, 800, 400}, {0, 400, 800, 600}}));
    // One caption step (caption and sizing frame) apart, the last reaching the corner.
    int d = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    SendMessage(g_client, WM_MDICASCADE, 0, 0);
    EXPECT_EQ(rects(), (std::vector<std::vector<LONG>>{{0, 0, 800 - 2 * d, 600 - 2 * d},
                                                       {d, d, 800 - d, 600 - d},
                                                       {2 * d, 2 * d, 800, 600}}));
    // Four tile two by two; a minimised child keeps to the bottom row, out of the tiling.
    kids.push_back(make_child());
    SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
    EXPECT_EQ(rects(), (std::vector<std::vector<LONG>>{
                           {0, 0, 400, 300}, {0, 300, 400, 600}, {400, 0, 800, 300}, {400, 300, 800, 600}}));
    ShowWindow(kids[0], SW_MINIMIZE);
    kids.erase(kids.begin());
    SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
    int bottom = 600 - GetSystemMetrics(SM_CYMINIMIZED);
    EXPECT_EQ(rects(), (std::vector<std::vector<LONG>>{{0, 0, 266, bottom}, {266, 0, 532, bottom}, {532, 0, 800, bottom}}));
}

TEST_F(Mdi, TheMdiSystemKeysOfTheActiveChild) {
    HWND c1 = make_child();
    HWND c2 = make_child();
    (void)c1;
    auto key = [](int vk) {
        MSG m{GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0, 0, {0, 0}};
        return TranslateMDISysAccel(g_client, &m);
    };
    // Without Ctrl nothing is taken.
    EXPECT_FALSE(key(VK_F6));
    // GetKeyState follows the keys read from the queue: Ctrl goes down through it.
    PostMessage(GetFocus(), WM_KEYDOWN, VK_CONTROL, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
    EXPECT_TRUE(key(VK_F6));
    EXPECT_EQ(active(), c1);
    g_log.clear();
    EXPECT_TRUE(key(VK_F4));
    EXPECT_EQ(g_log.front(), "c1 close");
    EXPECT_FALSE(IsWindow(c1));
    EXPECT_EQ(active(), c2);
}

}  // namespace
