#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "core/menus.h"
#include "core/recording.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "shell/dispatch.h"
#include "shell/status_bar.h"
#include "kr/script.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "../settings/ctbr_recorder.inc"  // the recording stand-in for Quillan's exports

namespace {

// Dimension Setup (IDM_DRAW_DIMENSION_SETUP), a drawing command that answers at once:
// this fixture has no dialog templates, so it says that its dialog cannot be shown.
constexpr int16_t kDimensionSetup = 1074;
constexpr const char* kSetupCancelled = "box \"Error\" \"NULL dimension setup dialog handle\" -> ok";

class Dispatch : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        app->playback_active = 0;
        std::string error;
        transcript_ = path("transcript.txt");
        ASSERT_TRUE(kr::transcript_open(transcript_, &error)) << error;
    }
    void TearDown() override {
        kr::transcript_close();
        SettingsTest::TearDown();
    }
    static int32_t run(int16_t id) {
        app->current_command = id;
        return process_command();
    }
    // The answer to the dimension setup's box.
    static void cancel_setup() {
        std::string error;
        ASSERT_EQ(kr::script_open_text("answer ok \"NULL dimension setup dialog handle\"\n", &error), 0) << error;
    }
    // The transcript's lines since the last call.
    std::vector<std::string> events() {
        const std::string text = read(transcript_);
        std::vector<std::string> lines;
        size_t start = seen_;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        seen_ = start;
        return lines;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    void select_something() {
        const object_id id = add_lineset(1, {{0, 0}, {10, 10}});
        KRO_OSL_OBJECT item{};
        item.sid = id;
        ASSERT_EQ(osl_add(cur_krd->selection, &item, 1), 0);
    }
    std::string transcript_;
    size_t seen_ = 0;
};

TEST_F(Dispatch, ModeIdAndOutcome) {
    struct Case {
        int16_t mode_3d, id;
        int32_t result;
        bool refused;  // the "PROCESS" box
    };
    const std::vector<Case> cases = {
        {0, 2000, -99, true},   // a 3D command in 2D
        {1, 1081, -99, true},   // a 2D command in 3D
        {1, 1799, -99, true},
        {0, 2799, -99, true},
        {0, kDimensionSetup, 0, false},  // its box, answered
        {0, 1801, 0, false},    // IDM_FILE_SAVE, in both modes (its dialog, cancelled)
        {1, 1801, 0, false},
        {1, 2061, 0, false},    // placing 3D symbols (its chooser, cancelled)
        {0, 999, -99, false},   // no handler
        {0, 1203, -99, false},  // Exit is the main loop's
        {0, 3004, -99, false},
        {1, 2799, 0, false},    // IDM_APPL_DEBUG does nothing
        {0, 2850, 0, false},    // an add-on id without a record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app->mode_3d = c.mode_3d;
        events();
        const size_t boxes = box_count();
        if (c.refused) answer(IDOK);
        if (c.id == kDimensionSetup) cancel_setup();
        EXPECT_EQ(run(c.id), c.result);
        const std::vector<std::string> lines = events();
        EXPECT_EQ(box_count(), boxes + (c.refused || c.id == kDimensionSetup ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(last_box().caption, "PROCESS");
            EXPECT_EQ(last_box().text, "Invalid IDM value for current mode");
        }
    }
}

TEST_F(Dispatch, ACommandOfAMissingLibrarySaysItCannotBeLoaded) {
    app->mode_3d = 1;
    events();
    const size_t boxes = box_count();
    answer(IDOK);
    EXPECT_EQ(run(2125), 0);  // the 3D tools library's AddVertex
    EXPECT_EQ(box_count(), boxes + 1);
    EXPECT_EQ(last_box().text, "Unable to load,KR_3D.DLL");
}

TEST_F(Dispatch, CommandNameShowsWhileTheCommandRuns) {
    events();
    cancel_setup();
    EXPECT_EQ(run(kDimensionSetup), 0);
    std::vector<std::string> lines = events();
    // The panes are refreshed, the name shown, the handler answers, the name goes.
    auto at = [&](const std::string& line) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        return -1;
    };
    const int name = at("status 9907 \"Dimension\"");
    const int answer_line = at(kSetupCancelled);
    ASSERT_GE(name, 0);
    EXPECT_GT(at("status 9916 \"  1:Layer 1         \""), -1);  // a new drawing is on layer 1
    EXPECT_GT(answer_line, name);
    EXPECT_EQ(lines.back(), "status 9907 \"\"");
    EXPECT_EQ(status_current_command(), 0);

    // A command without a name shows the caller's text (none): Edit Links, its dialog
    // cancelled.
    std::string error;
    ASSERT_EQ(kr::script_open_text("dialog EDITLINKS\npress 2\nend\n", &error), 0) << error;
    run(1255);
    lines = events();
    EXPECT_TRUE(has(lines, "status 9907 \"\""));
}

TEST_F(Dispatch, Flags) {
    // S: no selection, the command does not run and says that nothing is selected.
    events();
    answer(IDOK);
    EXPECT_EQ(run(1208), 0);  // an attribute command
    EXPECT_TRUE(has(events(), "box \"KORVELIN\" \"Nothing selected\" -> ok"));
    // With a selection it runs: a drawing without name cannot open its database.
    select_something();
    answer(IDOK);
    EXPECT_EQ(run(1208), 0);
    EXPECT_TRUE(has(events(), "box \"KORVELIN\" \"Must have drawing loaded to use attributes\" -> ok"));
    EXPECT_EQ(cur_krd->selection->count, 1);

    // C: the selection is emptied before a drawing command.
    cancel_setup();
    EXPECT_EQ(run(kDimensionSetup), 0);
    EXPECT_EQ(cur_krd->selection->count, 0);

    // P: while recorded dialog input plays back a drawing command does not run, and
    // its name stays in pane 9907.
    app->playback_active = 1;
    events();
    EXPECT_EQ(run(kDimensionSetup), 0);
    const std::vector<std::string> lines = events();
    EXPECT_FALSE(has(lines, kSetupCancelled));
    EXPECT_EQ(kr::transcript_pane_text(9907), "Dimension");
    // A command without P runs (File Save of a new drawing asks for a name first).
    EXPECT_EQ(run(1801), 0);
    EXPECT_TRUE(has(events(), "status 9907 \"File Save\""));
    app->playback_active = 0;
}

TEST_F(Dispatch, SelectionCommandsFollowTheSelection) {
    app->view_has_focus = 1;
    app->selection_changed = 1;
    sel_menu_refresh();
    EXPECT_EQ(ctbr_record::enabled(1120), 0);
    EXPECT_EQ(ctbr_record::enabled(2180), 0);
    EXPECT_EQ(ctbr_record::enabled(1217), 0);

    select_something();  // the first object sets the flag and refreshes
    EXPECT_EQ(app->selection_changed, 0);
    EXPECT_EQ(ctbr_record::enabled(1120), 1);
    EXPECT_EQ(ctbr_record::enabled(175), 1);
    EXPECT_EQ(ctbr_record::enabled(1217), 0);  // no attribute database

    std::strcpy(cur_settings->db_name, "parts");
    app->selection_changed = 1;
    sel_menu_refresh();
    EXPECT_EQ(ctbr_record::enabled(1217), 1);
    EXPECT_EQ(ctbr_record::enabled(2161), 1);

    // Without the focus in a view nothing is sent; a change made meanwhile stays pending
    // and is sent once a view has the focus.
    ctbr_record::reset();
    app->view_has_focus = 0;
    menu_enable_selection_cmds(1);
    EXPECT_EQ(ctbr_record::enabled(1120), -1);
    osl_clear(cur_krd->selection);
    app->selection_changed = 1;
    sel_menu_refresh();
    EXPECT_EQ(ctbr_record::enabled(1120), -1);
    EXPECT_EQ(app->selection_changed, 1);
    app->view_has_focus = 1;
    sel_menu_refresh();
    EXPECT_EQ(ctbr_record::enabled(1120), 0);
    EXPECT_EQ(app->selection_changed, 0);
}

class UserItems : public Dispatch {
protected:
    void SetUp() override {
        Dispatch::SetUp();
        // A program folder of our own holding the user library.
        old_program_ = getenv("KR_PROGRAM_DIR") ? getenv("KR_PROGRAM_DIR") : "";
        program_ = path("program");
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        const std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
        const std::string built = self.substr(0, self.find_last_of('/')) + "/dispatch_fixture/libkr_usertool.so";
        ASSERT_EQ(system(("mkdir -p '" + program_ + "/sub' && cp '" + built + "' '" + program_ +
                          "/libusertool.so' && cp '" + built + "' '" + program_ + "/sub/libusertool.so'")
                             .c_str()),
                  0);
        setenv("KR_PROGRAM_DIR", program_.c_str(), 1);
        log_ = path("calls.log");
        setenv("KR_USERTOOL_LOG", log_.c_str(), 1);
        std::strcpy(app->ini_path, path("k.ini").c_str());
    }
    void TearDown() override {
        kept_dlls_free();
        setenv("KR_PROGRAM_DIR", old_program_.c_str(), 1);
        unsetenv("KR_USERTOOL_LOG");
        Dispatch::TearDown();
    }
    void menus(const std::string& addon, const std::string& rc) {
        write(app->ini_path, "[3rd Party (korvelin.ini)]\n" + addon + "[3rd Party (RC File)]\n" + rc);
        ASSERT_EQ(addon_menu_read(), 1);
        ASSERT_EQ(rc_menu_read(), 1);
    }
    static bool loaded() { return static_cast<bool>(GetModuleHandle("usertool")); }
    static int kept_count() {
        int n = 0;
        for (auto* k = static_cast<kept_library*>(app->kept_libraries); k; k = k->next) ++n;
        return n;
    }
    std::string old_program_, program_, log_;
};

TEST_F(UserItems, LibrariesStayOrGo) {
    menus("Keep it = Keep usertool.dll\nLet go = Done USERTOOL.DLL\nNo entry = Nope usertool.dll\n",
          "IDM_3RD_PARTY_7 = Done usertool.dll\n");
    // An entry answering 1 is unloaded after every call.
    EXPECT_EQ(run(2802), 0);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(kept_count(), 0);
    EXPECT_EQ(run(2907), 0);  // IDM_3RD_PARTY_7
    EXPECT_FALSE(loaded());
    EXPECT_EQ(read(log_), "Done\nDone\n");
    EXPECT_EQ(ctbr_record::enabled(2907), 1);  // greyed while it ran, enabled again

    // Another answer keeps the library loaded once.
    EXPECT_EQ(run(2801), 0);
    EXPECT_EQ(run(2801), 0);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(kept_count(), 1);
    EXPECT_EQ(kept_dll_find(path("program/LIBUSERTOOL.SO").c_str()), 0);
    EXPECT_EQ(kept_dll_find("usertool.dll"), 1);
    kept_dlls_free();
    EXPECT_FALSE(loaded());  // the one reference kept was the only one

    // A missing entry point is reported and the library goes.
    answer(IDOK);
    EXPECT_EQ(run(2803), 0);
    EXPECT_EQ(last_box().text, "Unable to load, Nope ");
    EXPECT_FALSE(loaded());
}

TEST_F(UserItems, LibrariesComeOnlyFromWhereTheyAreNamed) {
    const std::string absolute = program_ + "/sub/libusertool.so";
    menus("Missing = Keep nolib.dll\nRelative = Done sub/usertool.dll\nAbsolute = Done " + absolute +
              "\nSurvey = survey 2D\n",
          "");
    // A bare name is looked for in the program folder only.
    answer(IDOK);
    run(2801);
    EXPECT_EQ(last_box().text, "Unable to load, nolib.dll \nError Code: 126");
    // A relative folder is no place to load from.
    answer(IDOK);
    run(2802);
    EXPECT_EQ(last_box().text, "Unable to load, sub/usertool.dll \nError Code: 123");
    // A full path is loaded as given.
    run(2803);
    EXPECT_EQ(read(log_), "Done\n");
    // A macro item whose macro is nowhere to be found.
    answer(IDOK);
    run(2804);
    EXPECT_EQ(last_box().text, "Cannot open macro file-survey");
    EXPECT_EQ(macro_rec.recording, macro_rec.saved);
}

}  // namespace
