/*
 * Checks when timers fire, to the exact millisecond of kr::clock_ms, while a script's wait lines
 * let time pass. A test opens its script, sets timers and runs loop(); the handlers log a letter
 * with the time since g_start. At the script's end the frame given to the driver is closed, its
 * WM_DESTROY posts the quit, and loop() returns. Some tests instead read or dispatch single
 * messages by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kr/clock.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "win32.h"

namespace {

// Lets the end of a run unwind into the test that waits for it; the last test catches it and
// checks the status.
struct RunEnded {
    int status;
};
void throw_end(int status) { throw RunEnded{status}; }

std::vector<std::string> g_log;
uint64_t g_start;
int g_thread_calls;

// Stamps an entry with the time since the end of SetUp: "A" logged 300 ms later becomes "A@300".
std::string at(const char* what) { return std::string(what) + "@" + std::to_string(kr::clock_ms() - g_start); }

LRESULT CALLBACK timer_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_TIMER:
            // Pushed before the size is tested, so a size of 1 means this entry opened the log.
            // The post below therefore happens at most once in a test.
            g_log.push_back(at(wparam == 1 ? "A" : "B"));
            // What a timer's handler posts is handled before the next timer fires.
            if (wparam == 1 && g_log.size() == 1) PostMessage(hwnd, WM_USER, 0, 0);
            return 0;
        case WM_USER:
            g_log.push_back(at("posted"));
            return 0;
        // Applies to each window of this class, so destroying a second one also posts a quit.
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

// Procedure for timers set without a window, hence the null hwnd. The tick is compared after a
// cast because the clock has 64 bits and a DWORD has 32.
void CALLBACK thread_timer(HWND hwnd, UINT msg, UINT_PTR, DWORD tick) {
    EXPECT_FALSE(hwnd);
    EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(tick, static_cast<DWORD>(kr::clock_ms()));
    g_log.push_back(at("P"));
    ++g_thread_calls;
}

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_set_end_handler(throw_end);
        kr::run_reset();
        g_log.clear();
        g_thread_calls = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = timer_window_proc;
        wc.lpszClassName = "TestTimers";
        RegisterClass(&wc);
        frame_ = CreateWindow("TestTimers", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
        kr::driver_set_frame(frame_);
        // Read last, so that nothing done in SetUp counts towards the logged times.
        g_start = kr::clock_ms();
    }
    void TearDown() override {
        // After loop() the frame is already gone, and this call then merely fails.
        DestroyWindow(frame_);
        UnregisterClass("TestTimers", HINSTANCE());
        kr::run_reset();
        kr::run_set_end_handler(nullptr);
    }
    void script(const char* text) {
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(kr::script_open_text(text, &error), 0) << error;
    }
    // The program's loop: runs until the script's end closes the frame.
    void loop() {
        MSG m;
        while (GetMessage(&m, HWND(), 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    HWND frame_;
};

TEST_F(Timers, WaitFiresDueTimersInTimeOrder) {
    script("wait 1000\n");
    ASSERT_EQ(SetTimer(frame_, 1, 300, nullptr), 1u);
    ASSERT_EQ(SetTimer(frame_, 2, 500, nullptr), 2u);
    // Without a window the id passed in is not used; the returned one is needed to kill the timer.
    UINT_PTR thread_id = SetTimer(HWND(), 0, 400, thread_timer);
    ASSERT_NE(thread_id, 0u);
    loop();
    // Periods of 300, 500 and 400 ms interleave within the 1000 ms wait. B falls due exactly at
    // its end and still fires.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A@300", "posted@300", "P@400", "B@500", "A@600", "P@800",
                                               "A@900", "B@1000"}));
    EXPECT_EQ(kr::clock_ms() - g_start, 1000u) << "the wait ends at its time";
    // The thread timer belongs to no window, so it outlived the frame. The second call finds
    // nothing left to kill.
    EXPECT_TRUE(KillTimer(HWND(), thread_id));
    EXPECT_FALSE(KillTimer(HWND(), thread_id));
}

TEST_F(Timers, ResettingKillingAndTheShortestPeriod) {
    script("wait 250\nwait 250\n");
    SetTimer(frame_, 1, 100, nullptr);
    SetTimer(frame_, 2, 1, nullptr);
    // Set again before it fired: the period starts afresh, at the new length.
    SetTimer(frame_, 1, 200, nullptr);
    KillTimer(frame_, 2);
    loop();
    // The waits add up to 500 ms, so the new period of 200 fires at 200 and 400 but not at 600.
    // Nothing remains of the old 100, and timer 2 was killed before it could log a B.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A@200", "posted@200", "A@400"}));
}

TEST_F(Timers, PeriodsBelowTheMinimumAreTenMilliseconds) {
    script("wait 30\n");
    SetTimer(frame_, 2, 1, nullptr);
    loop();
    // The period of 1 is raised to 10, so the 30 ms hold three firings.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B@10", "B@20", "B@30"}));
}

TEST_F(Timers, WaitMessageReturnsWhenATimerFalls) {
    script("wait 100\n");
    SetTimer(frame_, 1, 40, nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE)) << "nothing yet, and peeking never waits";
    EXPECT_TRUE(WaitMessage());
    // The wait broke off at the timer's 40 ms, not at the script's 100. WaitMessage takes nothing
    // from the queue, so the WM_TIMER is there for the next peek.
    EXPECT_EQ(kr::clock_ms() - g_start, 40u);
    ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.hwnd, frame_);
    EXPECT_EQ(m.wParam, 1u);
    KillTimer(frame_, 1);
}

TEST_F(Timers, TimersOfADeadWindowStop) {
    HWND other = CreateWindow("TestTimers", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    SetTimer(other, 1, 100, nullptr);
    DestroyWindow(other);
    // The timer went with its window, so there is none to kill, and a dead window gets no new one.
    EXPECT_FALSE(KillTimer(other, 1));
    EXPECT_EQ(SetTimer(other, 1, 100, nullptr), 0u);
}

TEST_F(Timers, DispatchCallsOnlyTheProcedureOfALiveTimer) {
    UINT_PTR id = SetTimer(HWND(), 0, 100, thread_timer);
    // A WM_TIMER posted with a procedure that no timer has does nothing.
    MSG forged{HWND(), WM_TIMER, id, reinterpret_cast<LPARAM>(&throw_end), 0, {0, 0}};
    DispatchMessage(&forged);
    // The procedure is right here but the id is not; both have to match the same timer.
    MSG forged_id{HWND(), WM_TIMER, id + 1, reinterpret_cast<LPARAM>(thread_timer), 0, {0, 0}};
    DispatchMessage(&forged_id);
    EXPECT_EQ(g_thread_calls, 0);
    MSG real{HWND(), WM_TIMER, id, reinterpret_cast<LPARAM>(thread_timer), 0, {0, 0}};
    // Called although the 100 ms have not passed: dispatching looks for a live timer, not for a
    // due one.
    DispatchMessage(&real);
    EXPECT_EQ(g_thread_calls, 1);
    KillTimer(HWND(), id);
}

TEST_F(Timers, TheProgramWaitingAfterTheScriptEndsTheRun) {
    // No frame takes the close: the run ends rather than wait for ever.
    kr::driver_set_frame(HWND());
    script("wait 10\n");
    MSG m;
    try {
        GetMessage(&m, HWND(), 0, 0);
        FAIL() << "the run should have ended";
    } catch (const RunEnded& e) {
        // The exception came out through GetMessage, which had neither a message nor a timer left
        // to wait for.
        EXPECT_EQ(e.status, 2);
    }
}

}  // namespace
