/*
 * Checks the order in which messages leave the queue, and what the filters of PeekMessage let
 * through, along with key translation and registered message numbers. Most tests post to windows
 * of one class whose procedure appends a line to g_log, then pump the queue and compare the whole
 * log; the others read each MSG themselves. The log is global because a window procedure cannot
 * reach the fixture. The fixture makes fresh windows and calls run_reset on both sides of each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kr/run.h"
#include "kr/script.h"
#include "user/queue.h"
#include "win32.h"

namespace {

// Carries the end status out as an exception. Nothing here catches it, so a run that ends
// unexpectedly fails its test.
struct RunEnded {
    int status;
};
void throw_end(int status) { throw RunEnded{status}; }

std::vector<std::string> g_log;
HWND g_main;

// For WM_USER, wparam picks the behaviour: 1 posts and sends further messages, 10 runs a nested
// loop, other values are just logged. The log line is written before the reaction, so whatever is
// handled inside appears after its cause.
LRESULT CALLBACK queue_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_USER:
            g_log.push_back("user " + std::to_string(wparam));
            if (wparam == 1) {
                // Posted from inside: read after what was posted before.
                PostMessage(hwnd, WM_USER, 3, 0);
                // Sent from inside: handled at once, nested.
                SendMessage(hwnd, WM_USER, 2, 0);
            }
            if (wparam == 10) {
                // A nested loop, as a modal wait runs one: it handles the posted messages
                // until the one that ends it.
                MSG m;
                while (GetMessage(&m, HWND(), 0, 0)) {
                    // The ending message is taken off the queue but not dispatched, so it leaves
                    // no line of its own in the log.
                    if (m.message == WM_USER + 1) break;
                    DispatchMessage(&m);
                }
                g_log.push_back("nested loop ended");
            }
            return 0;
        case WM_CHAR:
            g_log.push_back(std::string("char ") + static_cast<char>(wparam));
            return 0;
        case WM_KEYDOWN:
            g_log.push_back("keydown " + std::to_string(wparam));
            return 0;
    }
    // Key-up messages end here, which is why the expected logs hold no line for them.
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_set_end_handler(throw_end);
        kr::run_reset();
        g_log.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = queue_proc;
        wc.lpszClassName = "TestQueue";
        RegisterClass(&wc);
        g_main = CreateWindow("TestQueue", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a null
        // window.
        ASSERT_TRUE(g_main);
        // With WS_CHILD the menu argument is the control id, here 7.
        child_ = CreateWindow("TestQueue", "", WS_CHILD, 0, 0, 5, 5, g_main, HMENU(7), HINSTANCE(), nullptr);
        other_ = CreateWindow("TestQueue", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    }
    void TearDown() override {
        // Windows go before their class, because a class with a live window cannot be
        // unregistered. child_ goes with its parent g_main; other_ has no parent and needs its own
        // call.
        DestroyWindow(g_main);
        DestroyWindow(other_);
        UnregisterClass("TestQueue", HINSTANCE());
        kr::run_reset();
        kr::run_set_end_handler(nullptr);
    }
    // Dispatches what is queued without ever waiting.
    void pump() {
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            // Has to run before the next PeekMessage, so that the character is queued ahead of the
            // keys that follow.
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    HWND child_;
    HWND other_;
};

TEST_F(Queue, SentMessagesRunAtOncePostedOnesInOrder) {
    PostMessage(g_main, WM_USER, 1, 0);
    PostMessage(g_main, WM_USER, 4, 0);
    // Logged ahead of every "user" line, which shows that PostMessage returned without calling the
    // procedure.
    g_log.push_back("posted");
    // Handling 1 posts 3 behind the waiting 4 and sends 2, which runs before the handler of 1
    // returns. That gives 1, 2, 4, 3.
    pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"posted", "user 1", "user 2", "user 4", "user 3"}));
}

TEST_F(Queue, NestedLoopsAreRecursion) {
    PostMessage(g_main, WM_USER, 10, 0);
    PostMessage(g_main, WM_USER, 11, 0);
    PostMessage(g_main, WM_USER + 1, 0, 0);
    PostMessage(g_main, WM_USER, 12, 0);
    // The pump dispatches 10, whose nested loop takes 11 and stops at WM_USER + 1. Only then does
    // the pump get control back and find 12.
    pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"user 10", "user 11", "nested loop ended", "user 12"}));
}

TEST_F(Queue, PeekFiltersByRangeAndWindow) {
    PostMessage(g_main, WM_USER, 1, 0);
    PostMessage(child_, WM_TIMER + 0, 0, 0);
    PostMessage(other_, WM_COMMAND, 5, 0);
    PostMessage(HWND(), WM_APP, 6, 0);  // a thread message
    MSG m;
    struct Case {
        HWND filter;
        UINT min, max;
        UINT expected;  // 0: nothing
    };
    const Case cases[] = {
        {HWND(), WM_COMMAND, WM_COMMAND, WM_COMMAND},
        {HWND(), WM_APP, 0xFFFF, WM_APP},
        {HWND(), WM_USER + 1, WM_APP - 1, 0},
        {g_main, WM_COMMAND, WM_COMMAND, 0},        // the command is for another window
        {g_main, WM_TIMER, WM_TIMER, WM_TIMER},     // the child's message passes its parent's filter
        {child_, WM_USER, WM_USER, 0},
        {HWND(0xFFFFFFFFu), 0, 0, WM_APP},          // thread messages only
        {HWND(), WM_APP + 1, WM_USER, WM_USER},     // a reversed range takes what is outside
    };
    for (const Case& c : cases) {
        // PM_NOREMOVE keeps all four messages queued, so each case sees the same queue. In the
        // last case WM_USER, WM_TIMER and WM_COMMAND all lie at or below the maximum, and WM_USER
        // wins as the first posted.
        bool got = PeekMessage(&m, c.filter, c.min, c.max, PM_NOREMOVE);
        EXPECT_EQ(got ? m.message : 0u, c.expected) << "range " << c.min << "-" << c.max;
    }
    // NOREMOVE left everything; REMOVE takes in order.
    std::vector<UINT> order;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) order.push_back(m.message);
    // Removal follows the order of posting, whichever window a message is for.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_TIMER, WM_COMMAND, WM_APP}));
    EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
}

TEST_F(Queue, QuitComesAfterPostedMessages) {
    // Asked for before the WM_USER is posted, yet read after it. The 5 comes back as wParam of
    // WM_QUIT.
    PostQuitMessage(5);
    PostMessage(g_main, WM_USER, 1, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(PeekMessage(&m, g_main, 0, 0, PM_NOREMOVE)) << "a window filter does not see the quit";
    // Only peeked at, so the quit is still there for GetMessage below.
    ASSERT_TRUE(PeekMessage(&m, HWND(), WM_QUIT, WM_QUIT, PM_NOREMOVE));
    // FALSE marks the quit, but the MSG is filled in all the same.
    EXPECT_EQ(GetMessage(&m, HWND(), 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) << "read once";
}

TEST_F(Queue, MessagesOfADeadWindowGoWithIt) {
    PostMessage(other_, WM_USER, 1, 0);
    PostMessage(g_main, WM_USER, 2, 0);
    // Drops the 1 already queued for this window, while the 2 for g_main stays.
    DestroyWindow(other_);
    EXPECT_FALSE(PostMessage(other_, WM_USER, 3, 0));
    pump();
    EXPECT_EQ(g_log, std::vector<std::string>{"user 2"});
    EXPECT_EQ(SendMessage(other_, WM_USER, 4, 0), 0);
}

TEST_F(Queue, TranslateMessageTypesTheCharacterNext) {
    // Shift down, A down, A up: the character comes between the key's down and up.
    PostMessage(g_main, WM_KEYDOWN, VK_SHIFT, 0);
    // Shift is still down when this key is translated, giving "A". The '1' comes after Shift went
    // up, so it gives "1". Shift and F1 make no character.
    PostMessage(g_main, WM_KEYDOWN, 'A', 0);
    PostMessage(g_main, WM_KEYUP, 'A', 0);
    PostMessage(g_main, WM_KEYUP, VK_SHIFT, 0);
    PostMessage(g_main, WM_KEYDOWN, '1', 0);
    PostMessage(g_main, WM_KEYDOWN, VK_F1, 0);
    pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"keydown 16", "keydown 65", "char A", "keydown 49", "char 1",
                                               "keydown 112"}));
    // The high bit tells that a key is down. The state follows the key messages that were read:
    // '1' had no key up, Shift had one.
    EXPECT_TRUE(GetKeyState('1') & 0x8000) << "no key up came";
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST(Keyboard, UsLayoutBothWays) {
    struct Case {
        char ch;
        int vk;
        bool shift;
    };
    const Case cases[] = {{'a', 'A', false}, {'Z', 'Z', true},  {'7', '7', false}, {'&', '7', true},
                          {' ', VK_SPACE, false}, {'/', 0xBF, false}, {'?', 0xBF, true}, {'"', 0xDE, true}};
    for (const Case& c : cases) {
        int vk;
        bool shift;
        // ASSERT rather than EXPECT, because vk and shift would be read uninitialized below if the
        // lookup failed.
        ASSERT_TRUE(kr::keyboard_key_of_char(c.ch, &vk, &shift)) << c.ch;
        EXPECT_EQ(vk, c.vk) << c.ch;
        EXPECT_EQ(shift, c.shift) << c.ch;
        EXPECT_EQ(kr::keyboard_char(vk, shift, false, false), static_cast<unsigned char>(c.ch)) << c.ch;
    }
    // Ctrl with a letter gives its place in the alphabet, so C gives 3.
    EXPECT_EQ(kr::keyboard_char('C', false, true, false), 3) << "Ctrl+C";
    EXPECT_EQ(kr::keyboard_char('C', false, false, true), 'C') << "Caps Lock";
    // -1 stands for a key without a character, distinct from every character code.
    EXPECT_EQ(kr::keyboard_char(VK_F2, false, false, false), -1);
    int vk;
    bool shift;
    EXPECT_FALSE(kr::keyboard_key_of_char('\xE9', &vk, &shift));
}

TEST_F(Queue, RegisteredMessagesAreStable) {
    UINT a = RegisterWindowMessage("Korvelin test message");
    // Registered messages are numbered from 0xC000 up, clear of WM_USER and WM_APP. Names match
    // without regard to case, and an empty name gets 0.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("KORVELIN TEST MESSAGE"), a);
    EXPECT_NE(RegisterWindowMessage("another"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

}  // namespace
