// The script's mouse and keyboard reach the window a user's would, with the coordinates,
// hit codes, key flags and scan codes a drawing window computes with.
#include <sstream>

#include "../script/script_fixture.h"
#include "kr/input.h"
#include "kr/user_state.h"
#include "win/journal.h"
#include "win/keys.h"

namespace {

std::vector<std::string> g_input;

std::string hex(unsigned v) {
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

// A drawing view: it logs its input as the drawing window's procedure reads it.
LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto pos = [&] { return std::to_string(GET_X_LPARAM(lparam)) + "," + std::to_string(GET_Y_LPARAM(lparam)); };
    switch (msg) {
        case WM_SETCURSOR:
            g_input.push_back("setcursor hit " + std::to_string(static_cast<short>(LOWORD(lparam))) + " " +
                              hex(HIWORD(lparam)));
            return TRUE;
        case WM_MOUSEMOVE: g_input.push_back("move " + pos() + " keys " + hex(static_cast<unsigned>(wparam))); return 0;
        case WM_LBUTTONDOWN: g_input.push_back("ldown " + pos() + " keys " + hex(static_cast<unsigned>(wparam))); return 0;
        case WM_LBUTTONUP: g_input.push_back("lup " + pos()); return 0;
        case WM_LBUTTONDBLCLK: g_input.push_back("ldblclk " + pos()); return 0;
        case WM_RBUTTONDOWN: g_input.push_back("rdown " + pos() + " keys " + hex(static_cast<unsigned>(wparam))); return 0;
        case WM_RBUTTONUP: g_input.push_back("rup " + pos()); return 0;
        case WM_KEYDOWN:
            g_input.push_back("keydown " + hex(static_cast<unsigned>(wparam)) + " code " +
                              std::to_string(256 + ((lparam >> 16) & 0xFF)) + " lparam " +
                              hex(static_cast<uint32_t>(lparam)));
            return 0;
        case WM_KEYUP: g_input.push_back("keyup " + hex(static_cast<unsigned>(wparam)) + " lparam " + hex(static_cast<uint32_t>(lparam))); return 0;
        case WM_CHAR: g_input.push_back(std::string("char ") + static_cast<char>(wparam)); return 0;
        case WM_SYSKEYDOWN: g_input.push_back("syskeydown " + hex(static_cast<unsigned>(wparam))); return 0;
        case WM_SYSKEYUP: g_input.push_back("syskeyup " + hex(static_cast<unsigned>(wparam))); return 0;
        case WM_SYSCHAR: g_input.push_back(std::string("syschar ") + static_cast<char>(wparam)); return 0;
        default: return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

class Input : public ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        g_input.clear();
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = view_proc;
        wc.lpszClassName = "TestInputView";
        RegisterClass(&wc);
    }
    void TearDown() override {
        ScriptRun::TearDown();
        UnregisterClass("TestInputView", HINSTANCE());
    }
    // The frame at 100, 50 on the screen with the view as a child at 20, 30 of its
    // client area; the view has the focus and is the driver's current view.
    void make_windows() {
        make_frame();
        SetWindowPos(frame_, HWND(), 100, 50, 640, 480, SWP_NOZORDER);
        ShowWindow(frame_, SW_SHOW);
        view_ = CreateWindow("TestInputView", "", WS_CHILD | WS_VISIBLE, 20, 30, 300, 200, frame_, HMENU(1),
                             HINSTANCE(), nullptr);
        ASSERT_TRUE(view_);
        SetFocus(view_);
        kr::driver_set_view(view_);
        g_input.clear();
    }
    HWND view_;
};

TEST_F(Input, MouseReachesTheViewInItsOwnCoordinates) {
    ASSERT_EQ(start("move 10 20\nclick 30 40 right shift\ndblclick 30 40\n"), 0);
    make_windows();
    EXPECT_EQ(loop(), 0);
    // Shift goes down before the click (a key message of its own) and comes up after it.
    std::vector<std::string> expected = {
        "setcursor hit 1 200",      "move 10,20 keys 0",
        "keydown 10 code 298 lparam 2a0001",
        "setcursor hit 1 200",      "move 30,40 keys 4",
        "setcursor hit 1 204",      "rdown 30,40 keys 6",
        "setcursor hit 1 205",      "rup 30,40",
        "keyup 10 lparam c02a0001",
        "setcursor hit 1 201",      "ldown 30,40 keys 1",
        "setcursor hit 1 202",      "lup 30,40",
        "setcursor hit 1 201",      "ldblclk 30,40",
        "setcursor hit 1 202",      "lup 30,40",
    };
    EXPECT_EQ(g_input, expected);
    // The pointer is on the screen where the view's 30, 40 lies: the frame at 100, 50,
    // its border and caption, the view's place in the frame.
    POINT pt;
    GetCursorPos(&pt);
    int border = GetSystemMetrics(SM_CXDLGFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(pt.x, 100 + border + 20 + 30);
    EXPECT_EQ(pt.y, 50 + border + caption + 30 + 40);
}

TEST_F(Input, ExtendedKeysCarryTheScanCodesTheViewsUse) {
    ASSERT_EQ(start("key HOME\nkey UP\nkey LEFT\nkey RIGHT\nkey END\nkey DOWN\nkey INS\nkey DEL\n"
                    "key F1\nkey F2\nkey F3\nkey F4\nkey F5\nkey F6\nkey F7\nkey F8\nkey F9\n"),
              0);
    make_windows();
    EXPECT_EQ(loop(), 0);
    std::vector<int> codes;
    for (const std::string& line : g_input) {
        size_t at = line.find(" code ");
        if (line.rfind("keydown", 0) == 0 && at != std::string::npos) codes.push_back(std::stoi(line.substr(at + 6)));
    }
    EXPECT_EQ(codes, (std::vector<int>{327, 328, 331, 333, 335, 336, 338, 339, 315, 316, 317, 318, 319, 320, 321, 322,
                                       323}));
    // The grey keys carry the extended flag (bit 24), the function keys do not.
    EXPECT_NE(g_input[0].find("lparam 1470001"), std::string::npos) << g_input[0];
    EXPECT_NE(g_input[16].find("lparam 3b0001"), std::string::npos) << g_input[16];
}

TEST_F(Input, TypingAndKeysWithModifiers) {
    // F10 is a system key; with focus, Alt and a letter make system keys and WM_SYSCHAR.
    ASSERT_EQ(start("type \"aB!\"\nkey F2 ctrl\nkey f alt\n"), 0);
    make_windows();
    EXPECT_EQ(loop(), 0);
    std::vector<std::string> expected = {
        "keydown 41 code 286 lparam 1e0001", "char a",          "keyup 41 lparam c01e0001",
        "keydown 10 code 298 lparam 2a0001", "keydown 42 code 304 lparam 300001", "char B",
        "keyup 42 lparam c0300001",          "keyup 10 lparam c02a0001",
        "keydown 10 code 298 lparam 2a0001", "keydown 31 code 258 lparam 20001", "char !",
        "keyup 31 lparam c0020001",          "keyup 10 lparam c02a0001",
        "keydown 11 code 285 lparam 1d0001", "keydown 71 code 316 lparam 3c0001", "keyup 71 lparam c03c0001",
        "keyup 11 lparam c01d0001",          "syskeydown 12",   "syskeydown 46",  "syschar f",
        "syskeyup 46",                       "syskeyup 12",
    };
    EXPECT_EQ(g_input, expected);
    EXPECT_FALSE(GetAsyncKeyState(VK_MENU) & 0x8000) << "every key came up again";
}

TEST_F(Input, CaptureTakesTheMouseAnywhere) {
    ASSERT_EQ(start("down 10 10\nmove 500 400\nup 500 400\n"), 0);
    make_windows();
    struct Capturing {
        static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
            if (msg == WM_LBUTTONDOWN) SetCapture(hwnd);
            if (msg == WM_LBUTTONUP) ReleaseCapture();
            if (msg == WM_CAPTURECHANGED) g_input.push_back("capturechanged");
            return view_proc(hwnd, msg, wparam, lparam);
        }
    };
    SetWindowLongPtr(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Capturing::proc));
    EXPECT_EQ(loop(), 0);
    // Outside the view, and with no WM_SETCURSOR while the capture holds.
    std::vector<std::string> expected = {"setcursor hit 1 200", "move 10,10 keys 0",  "setcursor hit 1 201",
                                         "ldown 10,10 keys 1",  "move 500,400 keys 1", "capturechanged",
                                         "lup 500,400"};
    EXPECT_EQ(g_input, expected);
    EXPECT_FALSE(GetCapture());
}

TEST_F(Input, ScreenCoordinatesAndWhereNoWindowIs) {
    // The view's client area starts at 123, 102 on the screen.
    ASSERT_EQ(start("click screen 144 124\nclick screen 1000 900\nclick 5 5\n"), 0);
    make_windows();
    POINT origin{0, 0};
    ClientToScreen(view_, &origin);
    ASSERT_EQ(origin.x, 123);
    ASSERT_EQ(origin.y, 102);
    EXPECT_EQ(loop(), 0);
    // The first lands on the view at 21, 22; the second on no window at all and goes
    // nowhere.
    ASSERT_GE(g_input.size(), 4u);
    EXPECT_EQ(g_input[1], "move 21,22 keys 0");
    EXPECT_EQ(g_input[3], "ldown 21,22 keys 1");
    EXPECT_EQ(g_input.back(), "lup 5,5");
}

// A click on a window of another top-level window activates that one first
// (WM_MOUSEACTIVATE); a click on a window disabled by a modal dialog goes nowhere.
TEST_F(Input, ClickActivationAndDisabledWindows) {
    ASSERT_EQ(start("click screen 905 705\nclick screen 150 110\n"), 0);
    make_windows();
    HWND other = CreateWindow("TestInputView", "", WS_POPUP | WS_VISIBLE, 900, 700, 100, 100, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
    ASSERT_EQ(GetActiveWindow(), other);
    SetActiveWindow(frame_);
    EnableWindow(frame_, FALSE);
    g_input.clear();
    EXPECT_EQ(loop(), 0);
    EXPECT_EQ(GetActiveWindow(), other);
    // The popup heard its click; the disabled frame's view heard only that the pointer
    // over it has nowhere to go (HTERROR).
    EXPECT_EQ(g_input, (std::vector<std::string>{"setcursor hit 1 200", "move 5,5 keys 0", "setcursor hit 1 201",
                                                 "ldown 5,5 keys 1", "setcursor hit 1 202", "lup 5,5",
                                                 "setcursor hit -2 200", "setcursor hit -2 201",
                                                 "setcursor hit -2 202"}));
    DestroyWindow(other);
}

}  // namespace

namespace {

TEST(Keyboard, LayoutQueries) {
    EXPECT_EQ(MapVirtualKey(VK_HOME, MAPVK_VK_TO_VSC), 71u);
    EXPECT_EQ(MapVirtualKey(VK_F10, MAPVK_VK_TO_VSC), 68u);
    EXPECT_EQ(MapVirtualKey(42, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_SHIFT));
    EXPECT_EQ(MapVirtualKey(42, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_LSHIFT));
    EXPECT_EQ(MapVirtualKey('A', MAPVK_VK_TO_CHAR), static_cast<UINT>('A'));
    EXPECT_EQ(MapVirtualKey(0xBF, MAPVK_VK_TO_CHAR), static_cast<UINT>('/'));
    EXPECT_EQ(VkKeyScan('a'), 'A');
    EXPECT_EQ(VkKeyScan('A'), 0x100 | 'A');
    EXPECT_EQ(VkKeyScan('!'), 0x100 | '1');
    EXPECT_EQ(VkKeyScan('\r'), VK_RETURN);
    EXPECT_EQ(VkKeyScan('\x01'), 0x200 | 'A');
    EXPECT_EQ(VkKeyScan('\xe9'), -1) << "no key of the US layout types it";
}

TEST_F(Input, FilesDroppedOnAWindowThatTakesThem) {
    ASSERT_EQ(start(""), 0);
    make_windows();
    static std::vector<std::string> dropped;
    static POINT where;
    dropped.clear();
    struct Frame {
        static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
            if (msg == WM_DROPFILES) {
                HDROP drop(static_cast<uint32_t>(wparam));
                UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
                for (UINT i = 0; i < n; ++i) {
                    char name[MAX_PATH];
                    EXPECT_EQ(DragQueryFile(drop, i, nullptr, 0), DragQueryFile(drop, i, name, sizeof name));
                    dropped.push_back(name);
                }
                DragQueryPoint(drop, &where);
                DragFinish(drop);
                return 0;
            }
            return test_frame_proc(hwnd, msg, wparam, lparam);
        }
    };
    SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Frame::proc));
    POINT on_view{10, 10};
    ClientToScreen(view_, &on_view);
    EXPECT_FALSE(kr::drop_files({"C:\\plans\\a.zrd"}, on_view)) << "nobody takes files yet";
    DragAcceptFiles(frame_, TRUE);
    // Dropped on the view: its frame, which takes files, gets them.
    EXPECT_TRUE(kr::drop_files({"C:\\plans\\a.zrd", "notes.txt"}, on_view));
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_EQ(dropped, (std::vector<std::string>{"C:\\plans\\a.zrd", "notes.txt"}));
    EXPECT_EQ(where.x, 20 + 10) << "in the frame's client area";
    EXPECT_EQ(kr::winhelp_log().size(), 0u);
    WinHelp(frame_, "cad.hlp", HELP_CONTEXT, 400);
    WinHelp(frame_, "cad.hlp", HELP_QUIT, 0);
    ASSERT_EQ(kr::winhelp_log().size(), 2u);
    EXPECT_EQ(kr::winhelp_log()[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(kr::winhelp_log()[0].data, 400u);
}


// The journal hooks: a record hook sees each event as it is taken (the last of a run of
// moves among them); a playback hook supplies the same events to a run without input,
// each when its time has come, and the view reads exactly what it read before.
std::vector<EVENTMSG> g_journal;
size_t g_played = 0;
DWORD g_play_start = 0;
HHOOK g_playback;

LRESULT CALLBACK record_events(int code, WPARAM, LPARAM event) {
    if (code == HC_ACTION) g_journal.push_back(*reinterpret_cast<const EVENTMSG*>(event));
    return 0;
}

LRESULT CALLBACK play_events(int code, WPARAM, LPARAM event) {
    if (code == HC_GETNEXT) {
        EVENTMSG& e = *reinterpret_cast<EVENTMSG*>(event);
        e = g_journal[g_played];
        // Every event 5 ms after the one before it.
        if (g_play_start + 5 * (g_played + 1) > GetTickCount()) return 1;
        return 0;
    }
    if (code == HC_SKIP && ++g_played == g_journal.size()) {
        UnhookWindowsHookEx(g_playback);
        g_playback = HHOOK();
    }
    return 0;
}

TEST_F(Input, JournalHooksRecordTheInputAndPlayItBack) {
    g_journal.clear();
    ASSERT_EQ(start("type ab\nmove 10 20\nclick 30 40\n"), 0);
    make_windows();
    POINT at{30, 40};
    ClientToScreen(view_, &at);
    HHOOK record = SetWindowsHookEx(WH_JOURNALRECORD, record_events, HINSTANCE(), 0);
    ASSERT_TRUE(record);
    EXPECT_FALSE(SetWindowsHookEx(WH_JOURNALRECORD, record_events, HINSTANCE(), 0)) << "one at a time";
    EXPECT_EQ(loop(), 0);
    EXPECT_TRUE(UnhookWindowsHookEx(record));
    const std::vector<std::string> typed = g_input;
    // a and b down and up, two moves, the left button down and up.
    ASSERT_EQ(g_journal.size(), 8u);
    EXPECT_EQ(g_journal[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_journal[0].paramL & 0xFF, 0x41u);
    EXPECT_EQ(g_journal[0].paramL >> 8, 0x1Eu) << "the scan code";
    EXPECT_EQ(g_journal[3].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(g_journal[6].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(g_journal[6].paramL, static_cast<UINT>(at.x));
    EXPECT_EQ(g_journal[6].paramH, static_cast<UINT>(at.y));

    g_played = 0;
    ASSERT_EQ(start(""), 0);
    make_windows();
    SetCursorPos(0, 0);
    g_play_start = GetTickCount();
    g_playback = SetWindowsHookEx(WH_JOURNALPLAYBACK, play_events, HINSTANCE(), 0);
    ASSERT_TRUE(g_playback);
    EXPECT_EQ(loop(), 0);
    EXPECT_EQ(g_played, g_journal.size());
    EXPECT_FALSE(g_playback) << "the hook took itself away after the last event";
    EXPECT_GE(GetTickCount() - g_play_start, 40u) << "each event waited for its time";
    EXPECT_EQ(g_input, typed);
}

}  // namespace
