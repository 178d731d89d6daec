// A main window that records the commands it is sent, a program folder with a menu
// file, an INI file with a toolbar definition, and message boxes answered from queued
// answers (an unanswered box throws instead of ending the test program).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "quillan.h"
#include "tbr_state.h"
#include "win32.h"

struct QuillanRunEnded {
    int status;
};

// What the core library's services were asked by Quillan (defined in quillan_test.cpp).
extern std::vector<int> g_commands;        // WM_COMMAND ids the main window got
extern std::vector<int> g_status_clicks;   // KroProcessStatusMacroCommand
extern std::vector<std::string> g_macros;  // KroRunMacro

// A small menu file: a 2D bar (File with Exit and a nested pop-up, View) and a 3D bar.
inline const char* kTestMenu = R"(ENTRIES 40
MENUSTYLE 2
MENU 2D "two"
BEGIN
  POPUP "&File" IDM_FILE_MENU
  BEGIN
    MENUITEM "&New" IDM_FILE_NEW
    MENUITEM "&Open" IDM_FILE_LOAD
    MENUITEM Separator
    POPUP "Sen&d" IDM_FILESEND_MENU
    BEGIN
      MENUITEM "&Active, drawing=1" IDM_FILE_SEND_ACTIVE
    END
    MENUITEM "E&xit" idm_exit
    MENUITEM "After" IDM_FILE_SAVE
  END
  POPUP "&View" IDM_VIEW_MENU
  BEGIN
    MENUITEM "Zoom &In" IDM_ZOOM_IN
  END
END
MENU 3D "three"
BEGIN
  POPUP "&File" IDM_FILE_MENU
  BEGIN
    MENUITEM "E&xit" IDM_EXIT
  END
END
)";

inline const char* kTestBars = R"([Tool Bar]
BoxCount=4
BarCount=3
Modification=0
Bar1="Draw" 2D 1 2 g 3
Bar2="Solid" 3D 3 4
Bar3="selection" 1 g 2
1="Line" IDM_DRAW_LINE_SINGLE
2="Rect" IDM_DRAW_RECTANGLE
3="Fit" IDM_VIEW_FIT
4="Run" run.zmx
)";

class QuillanTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kr-quillan-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("KORVELIN_HOME", dir_.c_str(), 1);
        kr::run_set_end_handler([](int status) { throw QuillanRunEnded{status}; });
        kr::message_box_log_clear();
        kr::transcript_reset();
        CTbrToolbarClose();
        g_commands.clear();
        g_status_clicks.clear();
        g_macros.clear();
        frame_ = make_frame();
        saved_frame_ = app->frame_window;
        app->frame_window = frame_;
        app->mode_3d = 0;
        std::strcpy(saved_program_, app->program_folder);
        std::strcpy(app->program_folder, dir_.c_str());
        std::strcpy(app->screen_bitmap_folder, dir_.c_str());
        write("KORVELIN.MNU", kTestMenu);
        write("k.ini", kTestBars);
        CTbrSetCurrentIni(path("k.ini").c_str());
        CTbrSetToolbarSwitch(1);
    }
    void TearDown() override {
        CTbrToolbarClose();
        tbr.menu_style = 0;
        tbr.modification = 0;
        if (IsWindow(frame_)) DestroyWindow(frame_);
        app->frame_window = saved_frame_;
        std::strcpy(app->program_folder, saved_program_);
        kr::run_reset();
        kr::run_set_end_handler(nullptr);
        EXPECT_EQ(kr::script_answers_queued(), 0u);
        const std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    static HWND make_frame();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    static void answer(int button) {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = button;
        kr::script_queue_answer(a);
    }
    static size_t box_count() { return kr::message_box_log().size(); }
    static std::string last_box_text() { return kr::message_box_log().back().text; }

    static tbar::Control& control() { return tbr_control(); }
    static tbar::Band& band(const std::string& name) {
        tbar::Band* b = control().band(control().find_band(name));
        EXPECT_NE(b, nullptr) << name;
        static tbar::Band none;
        return b ? *b : none;
    }
    // The first tool of a band with a caption.
    static tbar::Tool* tool(const std::string& band_name, const std::string& caption) {
        for (tbar::Tool& t : band(band_name).tools)
            if (t.caption == caption) return &t;
        return nullptr;
    }
    // The band of the pop-up record with a command id (the first of them).
    static std::string popup_band(int16_t id) {
        for (int16_t i = 0; i < tbr.menu_count; ++i)
            if (tbr.menus[i].type == 3 && tbr.menus[i].id == id) return control().band(tbr.menus[i].band)->name;
        return "";
    }

    std::string dir_;
    HWND frame_{}, saved_frame_{};
    char saved_program_[kPathSize] = "";
};
