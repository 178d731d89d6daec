// The simulated keyboard: the messages each 10 ms step posts to the window with the
// focus, one string at a time, and the end of a playback when the focus goes elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../display/display_fixture.h"
#include "core/app_record.h"
#include "input/sim_keyboard.h"
#include "win32.h"

namespace {

// Fixture and tests for playing a string as keystrokes. Each test hands a text block to
// simkbd_start, which posts the first key itself, then calls simkbd_timer_proc directly, so no
// real time has to pass. The posted messages stay in the thread's queue until taken() removes
// them, which lets a test look at one step at a time. A playback needs the focus on the test
// window and the digitizer fields of app as SetUp leaves them.
struct Posted {
    UINT message;
    WPARAM key;
    // Bits 24 to 31 of lParam: 0x80 marks a release, 0x40 a key that was down before, 0x20 Alt
    // held. A plain release thus carries 0xC0.
    unsigned flags;  // the high byte of the parameter's high word
};

class SimKeyboardTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "SimKbdTarget";
        RegisterClass(&wc);
        frame_ = CreateWindow("SimKbdTarget", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, HWND(), HMENU(), HINSTANCE(),
                              nullptr);
        other_ = CreateWindow("SimKbdTarget", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, HWND(), HMENU(), HINSTANCE(),
                              nullptr);
        ASSERT_TRUE(frame_);
        saved_frame_ = app->frame_window;
        app->frame_window = frame_;
        app->digitizer_state = 2;
        app->digitizer_poll_state = 1;
        SetFocus(frame_);
    }
    void TearDown() override {
        // Ends a playback that a failed test left running, while its window still exists.
        simkbd_stop();
        app->digitizer_state = 0;
        app->digitizer_poll_state = 0;
        app->frame_window = saved_frame_;
        DestroyWindow(frame_);
        DestroyWindow(other_);
        // A window class can be unregistered only once its windows are gone, hence after both
        // DestroyWindow calls.
        UnregisterClass("SimKbdTarget", HINSTANCE());
        DisplayTest::TearDown();
    }
    static HGLOBAL block(const char* text) {
        HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
        // A movable block has no fixed address, so it is written through GlobalLock; its size
        // counts the terminating zero.
        std::strcpy(static_cast<char*>(GlobalLock(b)), text);
        GlobalUnlock(b);
        return b;
    }
    // The messages posted since the last call.
    std::vector<Posted> taken() {
        std::vector<Posted> out;
        MSG msg;
        // The message range spans both the plain and the system key messages; PM_REMOVE keeps a
        // later call from seeing them again.
        while (PeekMessage(&msg, frame_, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE))
            out.push_back({msg.message, msg.wParam, static_cast<unsigned>((msg.lParam >> 24) & 0xFF)});
        return out;
    }
    // Steps until the playback ends: the messages of each step.
    std::vector<std::vector<Posted>> play(const char* text) {
        std::vector<std::vector<Posted>> steps;
        EXPECT_EQ(simkbd_start(block(text), 0), 0);
        steps.push_back(taken());
        // The cap of 100 keeps a playback that never ends from hanging the test.
        for (int i = 0; i < 100 && simkbd_playing(); ++i) {
            simkbd_timer_proc(HWND(), 0, 0, 0);
            std::vector<Posted> step = taken();
            // Timer calls that post nothing are dropped, so an index into the result counts
            // posting steps, not timer calls.
            if (!step.empty()) steps.push_back(step);
        }
        return steps;
    }
    HWND frame_, other_, saved_frame_;
};

TEST_F(SimKeyboardTest, AltCombinationThenAKeyWhoseReleaseFollowsIt) {
    const auto steps = play("/fo");
    ASSERT_EQ(steps.size(), 4u);
    ASSERT_EQ(steps[0].size(), 2u);
    EXPECT_EQ(steps[0][0].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(steps[0][0].key, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(steps[0][0].flags, 0x20u);
    EXPECT_EQ(steps[0][1].key, static_cast<WPARAM>('F'));
    // The first release comes while Alt is still down, so it is a system message with 0x20 set;
    // Alt itself then goes up as a plain WM_KEYUP.
    ASSERT_EQ(steps[1].size(), 2u);
    EXPECT_EQ(steps[1][0].message, static_cast<UINT>(WM_SYSKEYUP));
    EXPECT_EQ(steps[1][0].flags, 0xF0u);
    EXPECT_EQ(steps[1][1].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(steps[1][1].key, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(steps[1][1].flags, 0xD0u);
    EXPECT_EQ(steps[2][0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(steps[2][0].key, static_cast<WPARAM>('O'));
    EXPECT_EQ(steps[3][0].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(steps[3][0].flags, 0xD0u);
    EXPECT_FALSE(simkbd_playing());
    EXPECT_EQ(app->digitizer_poll_state, 1);
}

TEST_F(SimKeyboardTest, ThreeLettersAndEnterInEightSteps) {
    const auto steps = play("abc^M");
    ASSERT_EQ(steps.size(), 8u);
    const WPARAM keys[] = {'A', 'B', 'C', VK_RETURN};
    // Key i goes down in step 2i and up in step 2i + 1: Enter, i = 3, takes steps 6 and 7.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(steps[2 * i].size(), 1u);
        EXPECT_EQ(steps[2 * i][0].message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(steps[2 * i][0].key, keys[i]);
        EXPECT_EQ(steps[2 * i + 1][0].message, static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(steps[2 * i + 1][0].flags, 0xC0u);
    }
}

TEST_F(SimKeyboardTest, ASecondStringWhileOnePlaysIsDiscarded) {
    ASSERT_EQ(simkbd_start(block("ab"), 0), 0);
    EXPECT_EQ(app->digitizer_poll_state, 4);
    EXPECT_EQ(simkbd_start(block("xyz"), 0), 0);  // freed, nothing changes
    // Discards the press of "a" posted by the start, so that the loop counts only later ones.
    taken();
    int downs = 0;
    for (int i = 0; i < 10 && simkbd_playing(); ++i) {
        simkbd_timer_proc(HWND(), 0, 0, 0);
        for (const Posted& p : taken()) {
            EXPECT_NE(p.key, static_cast<WPARAM>('X'));
            downs += p.message == WM_KEYDOWN;
        }
    }
    EXPECT_EQ(downs, 1);  // "b"; "a" went down with the start
}

TEST_F(SimKeyboardTest, EndsWhenTheFocusLeavesOrTheDigitizerStops) {
    ASSERT_EQ(simkbd_start(block("abcdef"), 0), 0);
    SetFocus(HWND());
    simkbd_timer_proc(HWND(), 0, 0, 0);
    EXPECT_FALSE(simkbd_playing());
    SetFocus(frame_);
    ASSERT_EQ(simkbd_start(block("abcdef"), 0), 0);
    // During playback this field holds 4; another value makes the next timer call end it, even
    // with the focus in place.
    app->digitizer_poll_state = 1;  // the digitizer took over again
    simkbd_timer_proc(HWND(), 0, 0, 0);
    EXPECT_FALSE(simkbd_playing());
    app->digitizer_state = 0;  // no digitizer: nothing starts
    EXPECT_EQ(simkbd_start(block("a"), 0), -99);
    EXPECT_FALSE(simkbd_playing());
}

}  // namespace
