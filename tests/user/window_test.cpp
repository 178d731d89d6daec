/*
 * Checks the life of windows: class registration, the messages of creation and destruction, the
 * values stored with a window, subclassing and enumeration. The fixture registers a class whose
 * procedure logs selected messages as "name:index", and make() creates windows of it. Indexes are
 * handed out when a window is first heard, so they follow the order of creation, and the expected
 * lists rely on that. Tests clear g_heard before the step they look at but keep g_windows, so that
 * the numbers stay valid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kr/handles.h"
#include "win32.h"

namespace {

// Every message a test procedure hears, as "name:window" lines.
std::vector<std::string> g_heard;
std::vector<HWND> g_windows;  // index of a window in the log

// Returns the window's index and gives an unknown window the next one. A window gets its number
// with its first logged message, WM_NCCREATE, so a creation that fails uses up a number too.
std::string label(HWND hwnd) {
    for (size_t i = 0; i < g_windows.size(); ++i) {
        if (g_windows[i] == hwnd) return std::to_string(i);
    }
    g_windows.push_back(hwnd);
    return std::to_string(g_windows.size() - 1);
}

// A null name keeps the message out of the log.
const char* message_name(UINT msg) {
    switch (msg) {
        case WM_NCCREATE: return "nccreate";
        case WM_CREATE: return "create";
        case WM_SIZE: return "size";
        case WM_MOVE: return "move";
        case WM_DESTROY: return "destroy";
        case WM_NCDESTROY: return "ncdestroy";
        case WM_CLOSE: return "close";
        default: return nullptr;
    }
}

LRESULT CALLBACK logging_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Logged before the failure cases below, so a refused creation still shows the message that
    // refused it.
    if (const char* name = message_name(msg)) g_heard.push_back(std::string(name) + ":" + label(hwnd));
    if (msg == WM_CREATE) {
        // For the two creation messages alone lparam points to a CREATESTRUCT, so it is cast only
        // inside these branches.
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
        // A create parameter of -1 makes the creation fail.
        if (cs->lpCreateParams == reinterpret_cast<void*>(-1)) return -1;
    }
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
        // Refusing here stops the creation before WM_CREATE is sent, unlike the -1 above.
        if (cs->lpCreateParams == reinterpret_cast<void*>(-2)) return FALSE;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        g_heard.clear();
        g_windows.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = logging_proc;
        wc.cbWndExtra = 26;  // the drawing window's layout: longs at 0, 6, 10, 14, 18, 22
        wc.lpszClassName = "TestLogging";
        atom_ = RegisterClass(&wc);
        ASSERT_NE(atom_, 0);
    }
    void TearDown() override {
        // Windows a test already destroyed just make the call fail. Destruction runs logging_proc
        // and thus label(), which must not add to g_windows during this loop; it does not, as each
        // window was numbered at its creation.
        for (HWND w : g_windows) DestroyWindow(w);
        // Succeeds only when no window of the class is left, so it also catches one that escaped
        // the list.
        EXPECT_TRUE(UnregisterClass("TestLogging", HINSTANCE()));
    }
    // A parent makes the window a child unless WS_POPUP is given, in which case the parent becomes
    // its owner. The lower-case class name relies on lookup ignoring case. A param of -1 or -2
    // makes logging_proc refuse the creation, and the result is null.
    HWND make(HWND parent = HWND(), int id = 0, DWORD style = 0, LPVOID param = nullptr) {
        if (parent && !(style & WS_POPUP)) style |= WS_CHILD;
        HWND w = CreateWindowEx(0, "testlogging", "title", style, 10, 20, 300, 200, parent, HMENU(id), HINSTANCE(),
                                param);
        if (w) label(w);
        return w;
    }
    ATOM atom_ = 0;
};

TEST_F(Windows, ClassesAreFoundWithoutRegardToCaseAndRegisteredOnce) {
    WNDCLASS again{};
    again.lpfnWndProc = logging_proc;
    again.lpszClassName = "TESTLOGGING";
    // The name differs from the fixture's class only in case, so it counts as taken.
    EXPECT_EQ(RegisterClass(&again), 0);
    WNDCLASSEX ex{};
    ex.lpfnWndProc = logging_proc;
    ex.lpszClassName = "TestEx";
    EXPECT_EQ(RegisterClassEx(&ex), 0) << "cbSize must be set";
    ex.cbSize = sizeof ex;
    ATOM a = RegisterClassEx(&ex);
    ASSERT_NE(a, 0);
    // A window may name its class by atom.
    HWND w = CreateWindow(MAKEINTATOM(a), "", 0, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(w);
    EXPECT_FALSE(UnregisterClass("testex", HINSTANCE())) << "a window of the class lives";
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("testex", HINSTANCE()));
    // The name is free again, so no window can be made from it.
    EXPECT_FALSE(CreateWindow("TestEx", "", 0, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(), nullptr));
    // Classes and registered messages share one atom table.
    EXPECT_EQ(RegisterWindowMessage("testlogging"), atom_);
}

TEST_F(Windows, CreationSendsItsMessagesAndKeepsWhatItWasGiven) {
    HWND parent = make();
    HWND child = make(parent, 42, WS_VISIBLE);
    ASSERT_TRUE(parent && child);
    std::vector<std::string> expected = {"nccreate:0", "create:0", "size:0", "move:0",
                                         "nccreate:1", "create:1", "size:1", "move:1"};
    // Each window hears its four messages before make() returns, and creating the child adds no
    // line for the parent.
    EXPECT_EQ(g_heard, expected);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(parent), HWND());
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetDlgItem(parent, 42), child);
    EXPECT_EQ(GetDlgItem(parent, 43), HWND());
    // WS_CHILD was added by make(); the caller asked only for WS_VISIBLE.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
    char text[16];
    EXPECT_EQ(GetWindowText(child, text, sizeof text), 5);
    EXPECT_STREQ(text, "title");
    // A size of 3 leaves room for two characters and the terminating zero, which is not counted in
    // the result.
    EXPECT_EQ(GetWindowText(child, text, 3), 2) << "cut to the buffer";
    EXPECT_STREQ(text, "ti");
    EXPECT_TRUE(SetWindowText(child, "a longer title"));
    EXPECT_EQ(GetWindowTextLength(child), 14);
}

TEST_F(Windows, FailedCreationDestroysTheWindow) {
    HWND parent = make();
    g_heard.clear();
    // Counted with the parent alive, so that an equal count later shows both failed windows gave
    // their handles back.
    uint32_t windows_before = kr::handle_count(HandleKind::Window);
    EXPECT_FALSE(make(parent, 1, 0, reinterpret_cast<LPVOID>(-1)));  // WM_CREATE answers -1
    // By WM_CREATE the window is far enough along to be torn down with both messages. A refusal at
    // WM_NCCREATE, below, brings only ncdestroy.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"nccreate:1", "create:1", "destroy:1", "ncdestroy:1"}));
    g_heard.clear();
    EXPECT_FALSE(make(parent, 2, 0, reinterpret_cast<LPVOID>(-2)));  // WM_NCCREATE answers FALSE
    EXPECT_EQ(g_heard, (std::vector<std::string>{"nccreate:2", "ncdestroy:2"}));
    EXPECT_EQ(kr::handle_count(HandleKind::Window), windows_before);
    // Index 1 is the first failed window. Its dead handle serves below as a parent that no longer
    // exists.
    EXPECT_FALSE(IsWindow(g_windows[1]));
    EXPECT_EQ(GetDlgItem(parent, 1), HWND());
    // A child without a live parent is refused.
    EXPECT_FALSE(make(g_windows[1], 3));
}

TEST_F(Windows, DestroyGoesDownWithDestroyAndUpWithNcdestroy) {
    HWND owner = make();                 // 0
    HWND child = make(owner, 1);         // 1
    HWND grandchild = make(child, 2);    // 2
    HWND second = make(owner, 3);        // 3
    // WS_POPUP keeps make() from adding WS_CHILD.
    HWND owned = make(child, 0, WS_POPUP);  // 4: owned by the top-level window of `child`
    ASSERT_TRUE(owned);
    ASSERT_TRUE(grandchild && second);
    // Changes nothing while the windows were numbered as they were created, giving the 0 to 4 used
    // below.
    for (HWND w : {owner, child, grandchild, second, owned}) label(w);
    EXPECT_EQ(GetParent(owned), owner) << "a child passed as owner lends its top-level window";
    g_heard.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    // The owned window goes first and completely. Then destroy runs from parent to child (0, 1, 2,
    // 3), and ncdestroy from the innermost outwards (2, 1, 3, 0), so a parent hears its last
    // message after its children have heard theirs.
    std::vector<std::string> expected = {"destroy:4", "ncdestroy:4", "destroy:0", "destroy:1", "destroy:2",
                                         "destroy:3", "ncdestroy:2", "ncdestroy:1", "ncdestroy:3", "ncdestroy:0"};
    EXPECT_EQ(g_heard, expected);
    for (HWND w : {owner, child, grandchild, second, owned}) EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(owner));
    // A dead window's values read as 0.
    EXPECT_EQ(GetWindowLongPtr(owner, GWLP_USERDATA), 0);
}

TEST_F(Windows, DefaultCloseDestroys) {
    HWND w = make();
    // logging_proc passes WM_CLOSE on to DefWindowProc, which does the destroying.
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, ExtraBytesHoldPointersByOffset) {
    HWND w = make();
    int a = 0, b = 0, c = 0;
    // The drawing window's longs lie 4 bytes apart and still each keep a whole pointer.
    for (int offset : {0, 6, 10, 14, 18, 22}) {
        // Returns the previous value, 0 in a new window. Adding the offset makes each stored value
        // different; none is used as an address.
        EXPECT_EQ(SetWindowLongPtr(w, offset, reinterpret_cast<LONG_PTR>(&a) + offset), 0);
    }
    // Read back only after all six are written, so a value that spilled into its neighbour would
    // show.
    for (int offset : {0, 6, 10, 14, 18, 22}) {
        EXPECT_EQ(GetWindowLongPtr(w, offset), reinterpret_cast<LONG_PTR>(&a) + offset);
    }
    EXPECT_EQ(SetWindowLongPtr(w, 6, reinterpret_cast<LONG_PTR>(&b)), reinterpret_cast<LONG_PTR>(&a) + 6);
    EXPECT_EQ(GetWindowLongPtr(w, 6), reinterpret_cast<LONG_PTR>(&b));
    // Outside the 26 bytes: refused, nothing kept.
    EXPECT_EQ(SetWindowLongPtr(w, 23, reinterpret_cast<LONG_PTR>(&c)), 0);
    // A long counts as 4 bytes here: 22 + 4 = 26 just fits, 23 + 4 = 27 does not.
    EXPECT_EQ(GetWindowLongPtr(w, 23), 0);
    EXPECT_EQ(GetWindowLongPtr(w, -100), 0);
    // The 32-bit forms keep a LONG sign extended.
    SetWindowLong(w, 14, -5);
    // Read in full width it is still -5, not 4294967291.
    EXPECT_EQ(GetWindowLongPtr(w, 14), -5);
    EXPECT_EQ(GetWindowLong(w, 14), -5);
    SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(w, GWLP_USERDATA)), &c);
    SetWindowLong(w, GWL_ID, 77);
    EXPECT_EQ(GetWindowLong(w, GWL_ID), 77);
}

// Answers WM_USER itself and passes the rest to the procedure kept in GWLP_USERDATA. That value
// must be set before any other message reaches the window.
LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_USER) return 1000 + static_cast<LRESULT>(wparam);
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    return CallWindowProc(old, hwnd, msg, wparam, lparam);
}

TEST_F(Windows, SubclassingThroughEitherForm) {
    HWND w = make();
    LONG_PTR old = SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(old), logging_proc);
    // Gives subclass_proc its way back. It stays set to the end, since TearDown destroys the
    // window through subclass_proc.
    SetWindowLongPtr(w, GWLP_USERDATA, old);
    EXPECT_EQ(SendMessage(w, WM_USER, 5, 0), 1005);
    g_heard.clear();
    SendMessage(w, WM_MOVE, 0, 0);  // passed on to the old procedure
    EXPECT_EQ(g_heard, std::vector<std::string>{"move:0"});

    // In 32 bits the procedure travels as a token that SetWindowLong and
    // CallWindowProc understand; a truncated pointer is refused.
    LONG token = GetWindowLong(w, GWL_WNDPROC);
    EXPECT_NE(token, 0);
    // The token leads to subclass_proc, which answers 1000 + 1.
    EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(token)), w, WM_USER, 1, 0), 1001);
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(logging_proc))), 0);
    // The refused call above returned 0 and left the procedure as it was.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_WNDPROC)), subclass_proc);
    LONG logging_token = SetWindowLong(w, GWL_WNDPROC, token);
    EXPECT_EQ(logging_token, token) << "setting the same procedure gives its own token back";
}

// Records control ids in the order visited. Returning FALSE at the tenth ends the enumeration, a
// limit the five windows here do not reach.
BOOL CALLBACK collect(HWND hwnd, LPARAM lparam) {
    auto* seen = reinterpret_cast<std::vector<int>*>(lparam);
    seen->push_back(GetDlgCtrlID(hwnd));
    return seen->size() < 10;
}

// On reaching id 1 it destroys that window's sibling with id 3, which is still to be visited.
BOOL CALLBACK destroy_next_sibling(HWND hwnd, LPARAM lparam) {
    auto* seen = reinterpret_cast<std::vector<int>*>(lparam);
    seen->push_back(GetDlgCtrlID(hwnd));
    if (GetDlgCtrlID(hwnd) == 1) DestroyWindow(GetDlgItem(GetParent(hwnd), 3));
    return TRUE;
}

TEST_F(Windows, EnumChildWindowsVisitsDescendantsDepthFirst) {
    HWND root = make();
    HWND one = make(root, 1);
    make(one, 11);
    make(one, 12);
    make(root, 2);
    make(root, 3);
    std::vector<int> seen;
    EnumChildWindows(root, collect, reinterpret_cast<LPARAM>(&seen));
    // The children 11 and 12 come right after their parent 1 and before its sibling 2.
    EXPECT_EQ(seen, (std::vector<int>{1, 11, 12, 2, 3}));
    // A window destroyed by the callback is skipped.
    seen.clear();
    EnumChildWindows(root, destroy_next_sibling, reinterpret_cast<LPARAM>(&seen));
    // 3 was destroyed during the visit to 1, so the callback is not called for it, and the walk
    // still goes on through 11, 12 and 2.
    EXPECT_EQ(seen, (std::vector<int>{1, 11, 12, 2}));
}

}  // namespace
