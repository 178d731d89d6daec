/*
 * Checks the menu code through a recorder that stands in for the menu library and notes the
 * entries, marks and enabled states it is given. The add-on and RC menu tests write a small INI
 * file, let the reader fill the tables in app, and compare those tables and the message box. The
 * switch, state and mail tests set up fields or settings, call the update routine, and ask the
 * recorder what it was told. The recorder keeps its notes between calls until it is reset. The
 * last tests cover help paths, message texts and the context menu's choices.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "core/recording.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "shell/addon_menus.h"
#include "shell/menus.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "../settings/ctbr_recorder.inc"  // the recording stand-in for Quillan's exports

namespace {

class Menus : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        std::strcpy(app->ini_path, path("k.ini").c_str());
    }
    // Copies the table out of app, whose pointer is untyped and whose count gives its length. The
    // copy stays usable when the next read replaces the table, and a count of 0 gives an empty
    // vector.
    static std::vector<addon_menu_item> addon_items() {
        const auto* items = static_cast<const addon_menu_item*>(app->addon_menu_items);
        return std::vector<addon_menu_item>(items, items + app->addon_menu_count);
    }
    static std::vector<rc_menu_item> rc_items() {
        const auto* items = static_cast<const rc_menu_item*>(app->rc_menu_items);
        return std::vector<rc_menu_item>(items, items + app->rc_menu_count);
    }
};

struct AddonCase {
    const char* name;
    std::string section;  // the lines after the header
    int16_t result;
    // Modes are compared as text: 0 stands for the 2D menus, 1 for the 3D menus and -1 for both,
    // which is what a line without 2D or 3D gets.
    std::vector<std::vector<std::string>> items;  // text, name, library, mode
    const char* offending;                       // the line reported, or nullptr
};

TEST_F(Menus, AddonParser) {
    const std::string long_library = "/opt/korvelin/add-ons/surveying/tools/library-with-a-long-name/report.dll";
    const std::vector<AddonCase> cases = {
        {"a macro item of the 2D menus", "Survey = survey 2D\n", 1, {{"Survey", "survey", "", "0"}}, nullptr},
        {"a library item of both modes", "Report = MakeReport report.dll\n", 1,
         {{"Report", "MakeReport", "report.dll", "-1"}}, nullptr},
        {"a library item of the 3D menus", "  Solid tools   =  Start tools.dll 3D\n", 1,
         {{"Solid tools", "Start", "tools.dll", "1"}}, nullptr},
        {"structure lines are skipped",
         "BEGIN\n\nPOPUP \"Extras\"\n  BEGIN\nA = a\n  END\nB = b x.dll\nEND\n[Next]\nC = c\n", 1,
         {{"A", "a", "", "-1"}, {"B", "b", "x.dll", "-1"}}, nullptr},
        {"a long line is read whole", "Long = Entry " + long_library + " 2D\n", 1,
         {{"Long", "Entry", long_library, "0"}}, nullptr},
        {"a line without '='", "Good = good\nbroken line\n", 0, {}, "broken line"},
        {"nothing before '='", "= orphan\n", 0, {}, "= orphan"},
        {"nothing after '='", "Empty =   \n", 0, {}, "Empty =   "},
        {"an empty section", "", 1, {}, nullptr},
    };
    for (const AddonCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(app->ini_path, "[System]\nUndo=1\n[3rd Party (korvelin.ini)]\n" + c.section);
        const size_t boxes = box_count();
        // The answer is queued before the read because the message box opens during it; good cases
        // queue none, so an unexpected box is not quietly answered.
        if (c.offending) answer(IDOK);
        EXPECT_EQ(addon_menu_read(), c.result);
        const std::vector<addon_menu_item> items = addon_items();
        // A bad line costs the whole table: the case with Good = good ahead of the broken line
        // expects no items.
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, c.items[i][0]);
            EXPECT_EQ(items[i].name, c.items[i][1]);
            EXPECT_EQ(items[i].library, c.items[i][2]);
            EXPECT_EQ(std::to_string(items[i].mode), c.items[i][3]);
            // Command numbers follow the items and not the lines: A gets 2801 and B 2802, though
            // POPUP and BEGIN lines stand around them.
            EXPECT_EQ(items[i].id, static_cast<int16_t>(2801 + i));
        }
        if (c.offending) {
            ASSERT_EQ(box_count(), boxes + 1);
            EXPECT_EQ(last_box().text,
                      std::string("[3rd Party (korvelin.ini)]  menu modifications failed offending line:\n") +
                          c.offending);
        } else {
            EXPECT_EQ(box_count(), boxes);
        }
    }
    // No section, no file, no INI path: an empty table and no message.
    write(app->ini_path, "[System]\n");
    // A missing section returns 0, as a bad line does, but without a box; a section that is there
    // and empty returns 1, as in the cases above.
    EXPECT_EQ(addon_menu_read(), 0);
    std::strcpy(app->ini_path, path("none.ini").c_str());
    EXPECT_EQ(addon_menu_read(), 0);
    app->ini_path[0] = '\0';
    EXPECT_EQ(addon_menu_read(), 0);
    EXPECT_EQ(app->addon_menu_count, 0);
}

TEST_F(Menus, RcFileParser) {
    write(app->ini_path,
          "[3rd Party (RC File)]\nIDM_3RD_PARTY_7 = Start tools.dll\nMY_KEY_12=Macro\nPLAIN=x y\nIDM_3RD_PARTY_9=late\n");
    // Returns 1 although reading stopped at PLAIN, so the good IDM_3RD_PARTY_9 line after it is
    // not taken up.
    EXPECT_EQ(rc_menu_read(), 1);
    const std::vector<rc_menu_item> items = rc_items();
    ASSERT_EQ(items.size(), 2u);  // a key without '_' ends the reading, silently
    // The number after the last underscore is added to 2900: 7 gives 2907, and MY_KEY_12 gives
    // 2912 though its prefix is a different one.
    EXPECT_EQ(items[0].id, 2907);
    EXPECT_STREQ(items[0].name, "Start");
    EXPECT_STREQ(items[0].library, "tools.dll");
    EXPECT_EQ(items[1].id, 2912);
    EXPECT_STREQ(items[1].library, "");
    EXPECT_EQ(rc_menu_find(2907), &static_cast<const rc_menu_item*>(app->rc_menu_items)[0]);
    EXPECT_EQ(rc_menu_find(2908), nullptr);

    // Only IDM_3RD_PARTY_0 to _99 exist: a number beyond is reported like a bad line.
    write(app->ini_path, "[3rd Party (RC File)]\nIDM_3RD_PARTY_100 = x\n");
    answer(IDOK);
    EXPECT_EQ(rc_menu_read(), 0);
    EXPECT_EQ(last_box().text,
              "[3rd Party (RC File)]  menu modifications failed offending line:\nIDM_3RD_PARTY_100 = x");
    EXPECT_EQ(app->rc_menu_count, 0);
}

TEST_F(Menus, SwitchBetween2dAnd3d) {
    write(app->ini_path, "[3rd Party (korvelin.ini)]\nSurvey = survey 2D\nModel = model 3D\nBoth = both\n");
    ASSERT_EQ(addon_menu_read(), 1);
    app->max_def_dwg = 4;
    defdwg_alloc();
    char name[] = "/plans/a.zrd";
    defdwg_add(name, 1);
    // The switch builds the menus from the tables filled above, so the add-on items and the
    // drawing given to defdwg_add() must be in place first.
    menu_switch_2d3d(1);
    EXPECT_EQ(ctbr_record::menu_3d(), 1);
    const auto addon = ctbr_record::popup_entries(kAddonPopup);
    // Three entries although the mode is 3D: the 2D-only one is added too, and its in_2d and in_3d
    // flags say where it belongs.
    ASSERT_EQ(addon.size(), 3u);
    EXPECT_TRUE(addon[0].in_2d && !addon[0].in_3d);
    EXPECT_TRUE(!addon[1].in_2d && addon[1].in_3d);
    EXPECT_TRUE(addon[2].in_2d && addon[2].in_3d);
    EXPECT_EQ(app->defdwg_menu_on, 1);
    ASSERT_EQ(ctbr_record::popup_entries(kDefDwgMenu).size(), 1u);
    // Switching again rebuilds the entries rather than adding them twice.
    menu_switch_2d3d(0);
    EXPECT_EQ(ctbr_record::menu_3d(), 0);
    EXPECT_EQ(ctbr_record::popup_entries(kAddonPopup).size(), 3u);
    EXPECT_EQ(ctbr_record::popup_entries(kDefDwgMenu).size(), 1u);
}

TEST_F(Menus, CheckedStates) {
    ASSERT_NE(open_new_drawing(), nullptr);
    struct Case {
        int16_t mode;
        std::vector<int> checked;  // 640-643
    };
    // Mode 4 marks two commands, 642 and 643. Mode 7 marks none and clears none either: after the
    // reset the recorder still answers -1.
    const std::vector<Case> cases = {
        {0, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {2, {0, 0, 1, 0}}, {3, {0, 0, 0, 1}}, {4, {0, 0, 1, 1}},
        {7, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ctbr_record::reset();
        cur_krd->symbol_redraw = c.mode;
        menu_update_state();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ctbr_record::checked(static_cast<int16_t>(640 + i)), c.checked[i]);
    }
    // References off, on or visible, and the view's 3D grid off, on or axes only: each
    // checks the one item of its three that holds.
    struct Mode {
        int16_t mode;
        std::vector<int> refs;    // 660 on, 661 off, 662 visible
        std::vector<int> grid3d;  // 721 on, 722 off, 723 axis
    };
    // The items do not stand in the order of the modes: mode 0 is off, yet off is the second item,
    // so it expects {0, 1, 0}.
    const std::vector<Mode> modes = {{0, {0, 1, 0}, {0, 1, 0}}, {1, {1, 0, 0}, {1, 0, 0}}, {2, {0, 0, 1}, {0, 0, 1}}};
    for (int16_t three_d : {0, 1}) {
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::to_string(three_d) + "/" + std::to_string(m.mode));
            ctbr_record::reset();
            app->mode_3d = three_d;
            cur_settings->ref_mode = m.mode;
            cur_krv->grid3d_display = m.mode;
            menu_update_state();
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(ctbr_record::checked(static_cast<int16_t>(660 + i)), m.refs[i]);
                EXPECT_EQ(ctbr_record::checked(static_cast<int16_t>(721 + i)), m.grid3d[i]);
            }
        }
    }
    app->mode_3d = 0;
    cur_krd->draw_all_views = 1;
    cur_krd->text_redraw = 1;
    app->selection_flash = -3;
    cur_krv->grid2d_display = 1;
    macro_rec.saved = 1;
    menu_update_state();
    EXPECT_EQ(ctbr_record::checked(404), 1);
    EXPECT_EQ(ctbr_record::checked(650), 0);
    EXPECT_EQ(ctbr_record::checked(576), 0);
    EXPECT_EQ(ctbr_record::checked(521), 1);
    EXPECT_EQ(ctbr_record::checked(670), 1);
    EXPECT_EQ(ctbr_record::enabled(677), 0);  // the macro file commands are greyed while recording
    macro_rec.saved = 0;
    // The digitizer commands in 2D.
    std::strcpy(app->digitizer_name, "TABLET");
    // A digitizer is named but its poll state is 0: 1842 is greyed while 1841 and 2203 stay live.
    app->digitizer_poll_state = 0;
    menu_update_state();
    EXPECT_EQ(ctbr_record::enabled(1842), 0);
    EXPECT_EQ(ctbr_record::enabled(1841), 1);
    EXPECT_EQ(ctbr_record::enabled(2203), 1);
    EXPECT_EQ(ctbr_record::enabled(1850), 0);  // no attribute database
    app->digitizer_name[0] = '\0';
}

// Send and its two commands are live exactly where a send can go (the registry key of
// old plays no part): an outbox folder the settings name, or a mail program to start.
TEST_F(Menus, MailIsLiveWhereASendCanGo) {
    const char* kept = std::getenv("KORVELIN_HOME");
    // The text is copied at once because setenv may overwrite what getenv pointed to; later, kept
    // only tells whether the variable was set at all.
    const std::string kept_home = kept != nullptr ? kept : "";
    const std::string home = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/menus_mail";
    std::filesystem::create_directories(home + "/outbox");
    setenv("KORVELIN_HOME", home.c_str(), 1);
    const struct {
        std::string settings;
        int16_t live;
    } rows[] = {
        {"MailOutbox=" + home + "/outbox", 1},
        {"MailOutbox=" + home + "/missing\nMailCommand=/nonexistent/mailer", 0},
        {"MailCommand=/bin/sh", 1},
    };
    for (const auto& r : rows) {
        // The stream is a temporary that is closed at the end of this statement, so the settings
        // are written out before mapi_menu_state() runs. Opening the file again drops the row
        // before.
        std::ofstream(home + "/korvelin.ini") << "[Mail]\n" << r.settings << "\n";
        mapi_menu_state();
        for (int16_t id : {172, 1814, 1815}) EXPECT_EQ(ctbr_record::enabled(id), r.live) << r.settings << " " << id;
    }
    if (kept != nullptr) setenv("KORVELIN_HOME", kept_home.c_str(), 1);
    else unsetenv("KORVELIN_HOME");
    std::filesystem::remove_all(home);
}

TEST_F(Menus, HelpPathsAndTexts) {
    char help[kPathSize];
    help_paths_init(help);
    char module[kPathSize];
    GetModuleFileName(app->host_instance, module, sizeof module);
    std::string folder = module;
    // The + 1 keeps the slash: /a/b/kr has its last slash at 4 and is cut to the 5 characters
    // /a/b/.
    folder.resize(folder.find_last_of('/') + 1);
    EXPECT_EQ(std::string(help), folder + "cad.hlp");
    EXPECT_STREQ(app->help_file, help);
    EXPECT_EQ(std::string(help_zml_path()), folder + "zml.hlp");

    EXPECT_STREQ(msg_append(3198, " plan.zrd"), "Loading file: plan.zrd");

    ASSERT_NE(open_new_drawing(), nullptr);
    std::strcpy(cur_krd->file_name, "C:\\plans\\house");
    menu_send_title();
    ASSERT_EQ(ctbr_record::popup_entries(172).size(), 0u);  // the item is changed, not added
}

}  // namespace

namespace {

TEST(ContextMenus, KindsAndCommands) {
    struct Case {
        int16_t kind;
        int submenu;
    };
    // A submenu of -1 means the kind has no context menu. Kinds above 100 are not simply the small
    // ones plus 100: 2 has none while 102 has submenu 1.
    for (const Case& c : std::vector<Case>{{1, 0}, {8, 0}, {15, 0}, {101, 0}, {108, 0}, {5, 1}, {102, 1}, {6, 2},
                                           {7, 2}, {106, 2}, {107, 2}, {12, 3}, {14, 3}, {112, 3}, {2, -1},
                                           {9, -1}, {103, -1}, {0, -1}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(context_menu_submenu(c.kind), c.submenu);
    }
    // On a group instance the symbol expand commands become the group expand commands.
    EXPECT_EQ(context_menu_command(7, 1110), 1114);
    // Kinds 7 and 107 move the expand commands up by 4, 1110 to 1114 and 2065 to 2069; kind 6
    // keeps 1110 as it is, and 1120 is not such a command.
    EXPECT_EQ(context_menu_command(7, 1111), 1115);
    EXPECT_EQ(context_menu_command(6, 1110), 1110);
    EXPECT_EQ(context_menu_command(107, 2065), 2069);
    EXPECT_EQ(context_menu_command(107, 2066), 2070);
    EXPECT_EQ(context_menu_command(7, 1120), 1120);
}

}  // namespace
