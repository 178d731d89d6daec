// A scratch folder with its own KORVELIN_HOME, the built-in settings, no drawing, and
// message boxes answered from queued answers (an unanswered box throws instead of
// ending the test program). Shared by the settings, dispatcher, status and menu tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../store/drawing_fixture.h"
#include "shell/addon_menus.h"
#include "core/app_record.h"
#include "shell/defdwg.h"
#include "core/memory.h"
#include "core/settings_ini.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "ctbr_recorder.h"
#include "win32.h"

// Gives a settings test a scratch folder and a known application state, and turns the end of the
// program into a C++ exception carrying the exit status. SetUp points KORVELIN_HOME into the
// scratch folder, installs the throwing handler, then clears fields of the global app record, the
// templates and the recorder; TearDown releases the same state and deletes the folder. Tests queue
// replies with answer() before the call that opens a box, and look at the box afterwards through
// last_box().
struct RunEnded {
    int status;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kr-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Only the name is set here; the folder is not created. Tests that put files below home_
        // themselves run mkdir -p first.
        home_ = dir_ + "/home";
        setenv("KORVELIN_HOME", home_.c_str(), 1);
        kr::run_set_end_handler([](int status) { throw RunEnded{status}; });
        kr::message_box_log_clear();
        kr::transcript_reset();
        close_all_drawings();
        addon_menus_free();
        mem_release(app->defdwg_list);
        app->defdwg_count = 0;
        app->defdwg_menu_on = 0;
        app->user_id[0] = '\0';
        app->ini_path[0] = '\0';
        app->mode_3d = 0;
        app->view_has_focus = 0;
        app->selection_tool = 0;
        app->auto_snap = 0;
        settings_defaults_reset();
        ctbr_record::reset();
    }
    void TearDown() override {
        close_all_drawings();
        addon_menus_free();
        mem_release(app->defdwg_list);
        app->defdwg_count = 0;
        app->ini_path[0] = '\0';
        kr::run_reset();
        kr::run_set_end_handler(nullptr);
        // An answer still queued means an expected box did not open, so queuing too many fails the
        // test just as queuing too few does.
        EXPECT_EQ(kr::script_answers_queued(), 0u);
        const std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::string& file) {
        std::ifstream f(file, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& file) { return std::ifstream(file).good(); }
    static void answer(int button) {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = button;
        kr::script_queue_answer(a);
    }
    // Needs at least one box logged since SetUp cleared the log.
    static const kr::MessageBoxRecord& last_box() { return kr::message_box_log().back(); }
    static size_t box_count() { return kr::message_box_log().size(); }

    // A drawing made current from the templates.
    static krv* open_new_drawing(uint32_t window = 0x100) { return open_drawing(window); }

    std::string dir_, home_;
};
