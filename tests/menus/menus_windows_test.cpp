// The menus that show windows, with the host's own resources (compiled into this
// program): pane popups, context menus, accelerators, help and the about box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "core/dialog_centre.h"
#include "input/nested.h"
#include "shell/menus.h"
#include "shell/status_bar.h"
#include "shell/status_popups.h"
#include "kr/user_state.h"
#include "kro_constants.h"

namespace {

// Drives menus, help and dialogs against a real top-level frame window and checks what comes out.
// The fixture creates the frame, stores it in the shared app record and has its window procedure
// collect command ids here. A test queues its scripted answer first and then makes the call that
// opens the menu or box. Where a choice travels as a message, the test pumps the queue before
// comparing the collected ids. Help calls are read back from the WinHelp and message box logs
// instead.
std::vector<int> g_commands;

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND) {
        // The low word of wparam holds the command id; the high word only tells a menu from an
        // accelerator or carries a control's notification.
        g_commands.push_back(LOWORD(wparam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class MenuWindows : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_proc;
        wc.lpszClassName = "TestMenuFrame";
        RegisterClass(&wc);
        frame_ = CreateWindow("TestMenuFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 800, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
        ASSERT_TRUE(frame_);
        app->frame_window = frame_;
        // The resources are linked into this program, so its own module handle stands for the
        // host's.
        app->host_instance = HINSTANCE(GetModuleHandle(nullptr).v);
        // The list is global, so ids left by an earlier test would otherwise count in this one.
        g_commands.clear();
    }
    void TearDown() override {
        // The window goes first: a class with a living window cannot be unregistered, and the next
        // SetUp registers the same name again.
        DestroyWindow(frame_);
        UnregisterClass("TestMenuFrame", HINSTANCE());
        app->frame_window = HWND();
        app->host_instance = HINSTANCE();
        SettingsTest::TearDown();
    }
    // Must run before the call that opens the menu, which takes its answer from the queue.
    static void choose(int id) {
        kr::ScriptCommand m;
        m.op = kr::ScriptOp::Menu;
        m.by_number = true;
        m.number = id;
        kr::script_queue_answer(m);
    }
    static void dismiss() {
        kr::ScriptCommand m;
        m.op = kr::ScriptOp::Menu;
        m.cancel = true;
        kr::script_queue_answer(m);
    }
    // A null window takes messages for every window of this thread, and the loop ends once the
    // queue is empty.
    static void pump() {
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    HWND frame_;
};

TEST_F(MenuWindows, PanePopupsSendTheChoiceToTheFrame) {
    ASSERT_NE(open_new_drawing(), nullptr);
    for (int16_t& on : app->selection_tools_enabled) on = 1;
    struct Case {
        int16_t tool, mode_3d;
        int chosen;
    };
    // The same tool offers different commands by mode: 9913 yields 226 with mode_3d 0 and 217 with
    // mode_3d 1.
    for (const Case& c : std::vector<Case>{{9913, 0, 226}, {9913, 1, 217}, {9902, 0, 165}, {9914, 0, 203},
                                           {9911, 1, 205}}) {
        SCOPED_TRACE(c.tool);
        app->mode_3d = c.mode_3d;
        g_commands.clear();
        choose(c.chosen);
        EXPECT_EQ(KroProcessStatusMacroCommand(c.tool), KRO_OK);
        pump();
        EXPECT_EQ(g_commands, std::vector<int>{c.chosen});
    }
    // Greyed items cannot be chosen (a script that tries fails the run).
    app->mode_3d = 0;
    cur_settings->snap_mode = -1;
    choose(213);
    EXPECT_THROW(KroProcessStatusMacroCommand(9913), RunEnded);
    // Switch 10 governs item 165: the loop above chose it in the same mode with every switch on.
    app->selection_tools_enabled[10] = 0;
    choose(165);
    EXPECT_THROW(KroProcessStatusMacroCommand(9902), RunEnded);
    // The pump below would also deliver anything the two refused choices had posted, so the empty
    // list covers them as well as the dismissal.
    g_commands.clear();
    dismiss();
    KroProcessStatusMacroCommand(9913);
    pump();
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(MenuWindows, ContextMenuOfAnObjectKind) {
    ASSERT_NE(open_new_drawing(), nullptr);
    // The same item is chosen for both kinds; kind 7 turns it into the group command, while kind 6
    // returns it unchanged.
    choose(IDM_SYMBOL_EXPAND_TOP);
    EXPECT_EQ(context_menu(7), IDM_SYMBOL_EXPANDG_TOP);  // on a group instance
    choose(IDM_SYMBOL_EXPAND_TOP);
    EXPECT_EQ(context_menu(6), IDM_SYMBOL_EXPAND_TOP);
    choose(IDM_SYMBOL3_EXPAND_ALL);
    EXPECT_EQ(context_menu(107), IDM_SYMBOL3_EXPANDG_ALL);
    dismiss();
    EXPECT_EQ(context_menu(1), 0);
    EXPECT_EQ(context_menu(2), 0);  // a kind without a menu shows none
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(MenuWindows, AcceleratorsOfTheMode) {
    menu_accelerators_load(1);
    const HACCEL three_d = app->accelerators;
    EXPECT_TRUE(three_d);
    menu_accelerators_load(0);
    EXPECT_TRUE(app->accelerators);
    EXPECT_NE(app->accelerators, three_d);
    // Without the host's tables the keys stay as they were.
    const HACCEL before = app->accelerators;
    app->host_instance = HINSTANCE();
    // Mode 0's table is loaded at this point, so asking for mode 1 would show a swap.
    menu_accelerators_load(1);
    EXPECT_EQ(app->accelerators, before);
}

TEST_F(MenuWindows, HelpCommands) {
    ASSERT_NE(open_new_drawing(), nullptr);
    help_paths_init(nullptr);
    // The log may already hold calls, so entries are counted from here.
    const size_t calls = kr::winhelp_log().size();
    // Without a desktop no browser starts: each page is named in a box with its folder.
    const struct {
        int16_t id;
        const char* page;
    } pages[] = {{960, "index.html"}, {961, "keyboard.html"}, {966, "using-help.html"}, {968, "macros.html"}};
    for (const auto& p : pages) {
        answer(IDOK);
        EXPECT_EQ(help_command(p.id), 0);
        ASSERT_FALSE(kr::message_box_log().empty());
        EXPECT_NE(last_box().text.find(p.page), std::string::npos) << p.id;
        EXPECT_NE(last_box().text.find("/guide/"), std::string::npos) << last_box().text;
    }
    const auto& log = kr::winhelp_log();
    ASSERT_EQ(log.size(), calls + 4);
    EXPECT_EQ(log[calls].file, app->help_file);
    EXPECT_EQ(log[calls].command, static_cast<UINT>(HELP_FINDER));
    EXPECT_EQ(log[calls + 1].command, static_cast<UINT>(HELP_CONTEXT));
    // The context number passed to the help is the command id itself.
    EXPECT_EQ(log[calls + 1].data, 961u);
    EXPECT_EQ(log[calls + 2].command, static_cast<UINT>(HELP_HELPONHELP));
    EXPECT_EQ(log[calls + 3].file, help_zml_path());
}

// The Help menu's choices reach the help commands the way a menu choice travels: as a
// nested command.
TEST_F(MenuWindows, HelpMenuChoicesReachTheHelp) {
    ASSERT_NE(open_new_drawing(), nullptr);
    help_paths_init(nullptr);
    struct row {
        int16_t id;
        UINT command;
    };
    const row rows[] = {{960, HELP_FINDER}, {961, HELP_CONTEXT}, {966, HELP_HELPONHELP}, {968, HELP_FINDER}};
    for (const row& r : rows) {
        const size_t calls = kr::winhelp_log().size();
        answer(IDOK);  // the box that names the guide's folder
        nested_command(r.id);
        // Fatal on purpose: back() below needs an entry, and it must be the one this command
        // added.
        ASSERT_EQ(kr::winhelp_log().size(), calls + 1) << r.id;
        EXPECT_EQ(kr::winhelp_log().back().command, r.command) << r.id;
    }
    // 960 and 968 both send HELP_FINDER, so only the file tells them apart; 968 is the last row.
    EXPECT_EQ(kr::winhelp_log().back().file, help_zml_path());
}

TEST_F(MenuWindows, AboutBox) {
    HWND box = CreateDialog(app->host_instance, "ABOUTBOX", frame_, hlp_about_proc);
    ASSERT_TRUE(box);
    char text[128];
    GetDlgItemText(box, 1088, text, sizeof text);
    EXPECT_STREQ(text, "Korvelin Workstation Build 10.22");
    GetDlgItemText(box, 1089, text, sizeof text);
    EXPECT_STREQ(text, "KRV-10-0001");
    GetDlgItemText(box, 1091, text, sizeof text);
    EXPECT_STREQ(text, "Copyright \xA9 2026 The Korvelin developers");
    // Centred over the frame.
    RECT frame{}, r{};
    GetWindowRect(frame_, &frame);
    GetWindowRect(box, &r);
    // The sum of two edges is twice the centre, which avoids halving. One unit of slack covers odd
    // differences in size: a box 301 wide in a frame from 0 to 1000 lands at 349 to 650, sum 999
    // against 1000.
    EXPECT_LE(std::abs((r.left + r.right) - (frame.left + frame.right)), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) - (frame.top + frame.bottom)), 1);
    DestroyWindow(box);
}

TEST_F(MenuWindows, CentringHooks) {
    HWND box = CreateDialog(app->host_instance, "ABOUTBOX", frame_, hlp_about_proc);
    ASSERT_TRUE(box);
    // Starting from the corner makes a positive left edge proof that the hook moved the box.
    SetWindowPos(box, HWND(), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(CenterOnlyHook(box, WM_INITDIALOG, 0, 0), 0u);
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_GT(r.left, 0);
    // The parent's hook moves the parent, not the hooked child.
    SetWindowPos(box, HWND(), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND child = GetDlgItem(box, 1088);
    EXPECT_EQ(CenterParentHook(child, WM_INITDIALOG, 0, 0), 0u);
    GetWindowRect(box, &r);
    EXPECT_GT(r.left, 0);
    DestroyWindow(box);
}

}  // namespace
