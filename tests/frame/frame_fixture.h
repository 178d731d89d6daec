// The program started as the host starts it, in a scratch KORVELIN_HOME, with a script
// given as text. Boxes and dialogs take the script's answers; a run that would end
// throws instead of ending the test program.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../store/drawing_fixture.h"
#include "clipboard/clip_commands.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "ole/ole_clipboard.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "files/file_commands.h"
#include "win32.h"

struct RunEnded {
    int status;
};
inline void throw_run_end(int status) { throw RunEnded{status}; }

class FrameRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kr-frame-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        home_ = dir_ + "/home";
        ASSERT_EQ(mkdir(home_.c_str(), 0700), 0);
        setenv("KORVELIN_HOME", home_.c_str(), 1);
        // The user's INI file, as the host makes it on the first start.
        const std::string shipped = std::string(KR_PROGRAM_DIR) + "/korvelin.ini";
        std::ifstream in(shipped, std::ios::binary);
        std::ofstream(home_ + "/korvelin.ini", std::ios::binary) << in.rdbuf();
        kr::run_reset();
        kr::run_set_end_handler(throw_run_end);
        std::memset(static_cast<void*>(app), 0, sizeof *app);
        records_templates_reset();
    }

    void TearDown() override {
        stop();
        kr::run_set_end_handler(nullptr);
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Ends a start as the program ends, and forgets the run, so that the next start is a
    // new one.
    void stop() {
        if (started_) {
            exit_confirm();
            kr_end();
        }
        started_ = false;
        close_all_drawings();
        // A frame that outlived the run (an end of the Windows session keeps it for the
        // system to take) goes now, so that the next test registers the classes anew.
        if (app->frame_window && IsWindow(app->frame_window)) DestroyWindow(app->frame_window);
        for (const char* name : {"KornFrame", "KornChild", "KRMacChild", "title_class"})
            UnregisterClass(name, GetModuleHandle(nullptr));
        kr::run_reset();
        std::memset(static_cast<void*>(app), 0, sizeof *app);
        records_templates_reset();
    }

    // The script the run reads (boxes, dialogs and input), as text.
    static void script(const std::string& text) {
        std::string error;
        ASSERT_EQ(kr::script_open_text(text, &error), 0) << error;
    }

    // The start-up of the host up to the loop: frame, settings, user id, the first
    // drawing window, the tool bars and the frame shown.
    void start(const std::string& command_line = "-Utst") {
        started_ = true;
        ASSERT_EQ(kr_init_frame(GetModuleHandle(nullptr), "Korvelin"), 1);
        ASSERT_EQ(kr_init_applic(0), 1);
        ASSERT_EQ(TitleScreen(command_line.c_str()), 1);
        ASSERT_TRUE(kr_create_window(WS_MAXIMIZE, -1, -1, -1, -1, 1, ""));
        kr_create_toolbar();
        ASSERT_EQ(kr_show_frame(SW_SHOW, command_line.c_str(), 1), 1);
    }
    // Only the frame and the settings: enough for the user id.
    void start_frame() {
        started_ = true;
        ASSERT_EQ(kr_init_frame(GetModuleHandle(nullptr), "Korvelin"), 1);
        ASSERT_EQ(kr_init_applic(0), 1);
    }

    // Replaces a key's line in the user's INI file.
    void ini_set(const std::string& key, const std::string& value) const {
        std::ifstream in(home_ + "/korvelin.ini", std::ios::binary);
        std::stringstream out;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(key + "=", 0) == 0) line = key + "=" + value;
            out << line << "\n";
        }
        in.close();
        std::ofstream(home_ + "/korvelin.ini", std::ios::binary) << out.str();
    }

    static void answer(int button) {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = button;
        kr::script_queue_answer(a);
    }
    static const kr::MessageBoxRecord& last_box() { return kr::message_box_log().back(); }
    static bool file_present(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }

    std::string dir_, home_;
    bool started_ = false;
};
