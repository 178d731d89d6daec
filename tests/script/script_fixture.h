// A headless run inside the test program: a script file, a transcript file, a frame
// window, and an end handler that throws instead of ending the process.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "win32.h"

// Carries the run's status from the end handler out through the message and box calls to the test
// code that catches it.
struct RunEnded {
    int status;
};
inline void throw_run_end(int status) { throw RunEnded{status}; }

// Being inline, this is one variable for all source files that include the header. SetUp and start
// both clear it.
inline std::vector<std::string> g_frame_log;

inline LRESULT CALLBACK test_frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_COMMAND:
            g_frame_log.push_back("command " + std::to_string(LOWORD(wparam)));
            return 0;
        case WM_CLOSE:
            g_frame_log.push_back("close");
            // Leaving the switch hands WM_CLOSE to DefWindowProc, which destroys the window. That
            // brings WM_DESTROY and the quit message that ends loop; a return of 0 here would keep
            // the loop waiting.
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/kr-script-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        kr::run_set_end_handler(throw_run_end);
        g_frame_log.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = test_frame_proc;
        wc.lpszClassName = "TestScriptFrame";
        RegisterClass(&wc);
    }
    void TearDown() override {
        // The window has to go before its class, as a class can't be unregistered while one of its
        // windows exists.
        if (IsWindow(frame_)) DestroyWindow(frame_);
        UnregisterClass("TestScriptFrame", HINSTANCE());
        kr::run_reset();
        kr::run_set_end_handler(nullptr);
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // Starts a run of `script` with a transcript; answers run_start's status.
    int start(const std::string& script) {
        // One test may start several runs, so the frame and log of the previous run are removed
        // first. A new run that needs a frame must call make_frame again.
        if (IsWindow(frame_)) DestroyWindow(frame_);
        g_frame_log.clear();
        write("test.script", script);
        kr::PlatformOptions options;
        options.headless = true;
        options.script = path("test.script");
        options.transcript = path("transcript.txt");
        return kr::run_start(options);
    }
    void make_frame() {
        frame_ = CreateWindow("TestScriptFrame", "", 0, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(), nullptr);
        ASSERT_TRUE(frame_);
        // The driver sends the script's commands to this window, so it has to be set before loop
        // runs.
        kr::driver_set_frame(frame_);
    }
    // The program's main loop until Exit, then the run's end; or the status it ended with.
    int loop() {
        // The end handler can throw from inside GetMessage or a window procedure, which leaves the
        // pump at once and skips run_finish.
        try {
            MSG m;
            while (GetMessage(&m, HWND(), 0, 0)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            return kr::run_finish();
        } catch (const RunEnded& e) {
            return e.status;
        }
    }
    std::string transcript() const {
        // Binary mode keeps bytes and line ends as written. A file that can't be opened gives an
        // empty string.
        std::ifstream in(path("transcript.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string dir_;
    HWND frame_;
};
