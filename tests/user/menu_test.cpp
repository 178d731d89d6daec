// Menus built in memory, popup menus answered by the script's `menu` lines, the menu
// bar from the keyboard, and accelerator tables.
#include "../script/script_fixture.h"
#include "win/keys.h"

namespace {

// Filled by owner_proc and compared entry by entry, so a message added, dropped or moved fails a
// test. SetUp empties it, and a test empties it again before each step it checks alone.
std::vector<std::string> g_menu_log;
// The menu owner_proc calls "top"; a popup with another handle is logged as "sub". Command 5 opens
// it too, so a test has to build it before the script's command arrives.
HMENU g_popup;

// The flags say whether item is an id or a position. The result keeps the ampersand and the tab
// part, and GetMenuString cuts a text longer than 63 characters to fit the buffer.
std::string text_of(HMENU menu, UINT item, UINT flags) {
    char buffer[64];
    GetMenuString(menu, item, buffer, sizeof buffer, flags);
    return buffer;
}

// Edit (popup: Move 1120, Copy 1130, greyed Delete 1140, More (popup: Scale 1142)).
HMENU make_context_menu() {
    // The inner popup comes first because its handle is needed to append it. By position the
    // finished menu is 0 Move, 1 Copy, 2 separator, 3 Delete, 4 More; the separator counts.
    HMENU more = CreatePopupMenu();
    AppendMenu(more, MF_STRING, 1142, "&Scale\tCtrl+K");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, 1120, "&Move");
    AppendMenu(edit, MF_STRING, 1130, "&Copy");
    AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenu(edit, MF_STRING | MF_GRAYED, 1140, "&Delete");
    // With MF_POPUP the id argument carries the popup's handle. From here on the popup belongs to
    // edit and goes with it in DestroyMenu.
    AppendMenu(edit, MF_POPUP, more.v, "Mo&re");
    return edit;
}

// Logs the menu messages in the order they arrive and answers them itself; anything else goes on
// to test_frame_proc.
LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_INITMENU: g_menu_log.push_back("initmenu"); return 0;
        case WM_INITMENUPOPUP:
            // The low word of lparam is the position, in the parent menu, of the item that opens
            // the popup: 4 for More, 0 for a popup that is tracked directly.
            g_menu_log.push_back("initmenupopup " + std::to_string(LOWORD(lparam)) +
                                 (HMENU(static_cast<uint32_t>(wparam)) == g_popup ? " top" : " sub"));
            return 0;
        case WM_MENUSELECT:
            // Flags of 0xFFFF with no menu handle mean the menu has closed. Otherwise the low word
            // is an item's id, or its position if the item opens a popup, so More logs as 4.
            if (HIWORD(wparam) == 0xFFFF && lparam == 0) {
                g_menu_log.push_back("menuselect closed");
            } else {
                g_menu_log.push_back("menuselect " + std::to_string(LOWORD(wparam)));
            }
            return 0;
        case WM_ENTERMENULOOP: g_menu_log.push_back("entermenuloop"); return 0;
        case WM_EXITMENULOOP: g_menu_log.push_back("exitmenuloop"); return 0;
        case WM_ENTERIDLE: g_menu_log.push_back("enteridle"); return 0;
        case WM_COMMAND:
            // The high word tells the source: 0 for a menu, 1 for an accelerator.
            g_menu_log.push_back("command " + std::to_string(LOWORD(wparam)) + " from " + std::to_string(HIWORD(wparam)));
            if (LOWORD(wparam) == 5) {
                // A context menu as the idle selection loop shows it.
                TrackPopupMenu(g_popup, TPM_LEFTALIGN, 10, 10, 0, hwnd, nullptr);
            }
            return 0;
    }
    return test_frame_proc(hwnd, msg, wparam, lparam);
}

class Menus : public ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        g_menu_log.clear();
    }
    // The procedure is swapped after make_frame, so messages sent while the frame is created never
    // reach the log.
    void owned_frame() {
        make_frame();
        SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(owner_proc));
    }
};

// A plain TEST, since menus in memory need neither a script nor a frame.
TEST(MenuItems, BuildChangeAndAsk) {
    HMENU menu = make_context_menu();
    // Kept so that the popup can still be asked about once it has left the menu.
    HMENU more = GetSubMenu(menu, 4);
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 1), 1130u);
    EXPECT_EQ(GetMenuItemID(menu, 2), 0u) << "a separator";
    EXPECT_EQ(GetMenuItemID(menu, 4), 0xFFFFFFFFu) << "a popup";
    EXPECT_EQ(GetMenuState(menu, 1140, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    // For a popup the second byte holds the number of its items. More has one, hence 1 << 8 beside
    // MF_POPUP.
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (1 << 8)));
    EXPECT_EQ(text_of(menu, 1142, MF_BYCOMMAND), "&Scale\tCtrl+K") << "found inside the popup";
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), 0xFFFFFFFFu);

    // Checks by position, as the status bar's popups mark their state.
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    // CheckMenuItem returns the state before the call, so this result also proves that the
    // previous call set the check.
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    // Position 9 is past the five items, which gives -1 as a DWORD.
    EXPECT_EQ(CheckMenuItem(menu, 9, MF_BYPOSITION | MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(menu, 1140, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    // Positions 0 to 1 form the group and 1 gets the mark, so Copy carries both the check and the
    // radio flag.
    EXPECT_TRUE(CheckMenuRadioItem(menu, 0, 1, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(menu, 1130, MF_BYCOMMAND) & (MF_CHECKED | MFT_RADIOCHECK),
              static_cast<UINT>(MF_CHECKED | MFT_RADIOCHECK));

    // Inserted before Copy, Stretch takes position 1 and pushes the later items down by one. More
    // moves from 4 to 5, the position used for removing it below.
    EXPECT_TRUE(InsertMenu(menu, 1130, MF_BYCOMMAND | MF_STRING, 1125, "&Stretch"));
    EXPECT_EQ(GetMenuItemID(menu, 1), 1125u);
    EXPECT_TRUE(ModifyMenu(menu, 1125, MF_BYCOMMAND | MF_STRING, 1126, "S&tretch more"));
    EXPECT_EQ(text_of(menu, 1, MF_BYPOSITION), "S&tretch more");
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfo(menu, 0, TRUE, &info));
    EXPECT_EQ(info.wID, 1120u);
    // RemoveMenu leaves the popup to the caller; DeleteMenu destroys it.
    EXPECT_TRUE(RemoveMenu(menu, 5, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(more));
    // Five items are left after the removal, so More lands at position 5 again and DeleteMenu can
    // be tried on the same popup.
    EXPECT_TRUE(AppendMenu(menu, MF_POPUP, more.v, "Mo&re"));
    EXPECT_TRUE(DeleteMenu(menu, 5, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(more));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(Menus, PopupMenusTakeTheScriptsChoice) {
    // Each TrackPopupMenu call below uses up one of these lines, in order, so the calls cannot be
    // rearranged without the script.
    ASSERT_EQ(start("menu 1130\nmenu \"copy\"\nmenu -\nmenu \"Scale\"\nmenu 1140\n"), 0);
    owned_frame();
    g_popup = make_context_menu();
    // By id, with TPM_RETURNCMD: the owner hears the menu's messages in the Win32 order.
    EXPECT_EQ(TrackPopupMenu(g_popup, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_CENTERALIGN, 10, 10, 0, frame_, nullptr),
              1130);
    EXPECT_EQ(g_menu_log, (std::vector<std::string>{"entermenuloop", "initmenu", "initmenupopup 0 top", "enteridle",
                                                    "menuselect 1130", "menuselect closed", "exitmenuloop"}));
    // By its shown text, without regard to case: the owner is posted the command.
    g_menu_log.clear();
    // Without TPM_RETURNCMD the result only says that the call succeeded. The id comes in a posted
    // WM_COMMAND, which PeekMessage takes out before owner_proc can log it.
    EXPECT_TRUE(TrackPopupMenu(g_popup, TPM_LEFTALIGN, 10, 10, 0, frame_, nullptr));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, frame_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1130u);
    // Dismissed.
    EXPECT_EQ(TrackPopupMenu(g_popup, TPM_RETURNCMD, 10, 10, 0, frame_, nullptr), 0);
    // Inside a popup of the popup: it is opened first.
    g_menu_log.clear();
    EXPECT_EQ(TrackPopupMenu(g_popup, TPM_RETURNCMD, 10, 10, 0, frame_, nullptr), 1142);
    EXPECT_EQ(g_menu_log, (std::vector<std::string>{"entermenuloop", "initmenu", "initmenupopup 0 top", "enteridle",
                                                    "menuselect 4", "initmenupopup 4 sub", "menuselect 1142",
                                                    "menuselect closed", "exitmenuloop"}));
    // The transcript shows the item's text without ampersand and shortcut, however the script
    // named it: both 1130 and "copy" give "Copy".
    EXPECT_EQ(transcript(), "menu \"Copy\" -> 1130\nmenu \"Copy\" -> 1130\nmenu - -> 0\nmenu \"Scale\" -> 1142\n");
    // A greyed item cannot be chosen.
    try {
        // The refusal leaves the call as a RunEnded exception, so FAIL is reached only if the
        // greyed item was accepted.
        TrackPopupMenu(g_popup, TPM_RETURNCMD, 10, 10, 0, frame_, nullptr);
        FAIL() << "the run should have ended";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_NE(transcript().find("error \"line 5: menu item \\\"Delete\\\" (1140) is greyed and cannot be chosen\""),
              std::string::npos);
    DestroyMenu(g_popup);
}

TEST_F(Menus, AnOwnerGreysItemsWhenTheMenuOpens) {
    struct Greying {
        static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
            // Greyed before owner_proc logs the message. Move is built enabled, so the refusal
            // below shows that the item's state is read after WM_INITMENUPOPUP, not before.
            if (msg == WM_INITMENUPOPUP) EnableMenuItem(HMENU(static_cast<uint32_t>(wparam)), 1120, MF_GRAYED);
            return owner_proc(hwnd, msg, wparam, lparam);
        }
    };
    ASSERT_EQ(start("menu \"&Move\"\n"), 0);
    make_frame();
    // Set by hand because owned_frame would install owner_proc without the greying.
    SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Greying::proc));
    g_popup = make_context_menu();
    try {
        TrackPopupMenu(g_popup, TPM_RETURNCMD, 0, 0, 0, frame_, nullptr);
        FAIL() << "the run should have ended";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(transcript(), "error \"line 1: menu item \\\"Move\\\" (1120) is greyed and cannot be chosen\"\n");
    DestroyMenu(g_popup);
}

TEST_F(Menus, AMenuTheScriptDoesNotAnswerEndsTheRun) {
    ASSERT_EQ(start("command 5\n"), 0);
    owned_frame();
    g_popup = make_context_menu();
    // Command 5 reaches owner_proc, which opens g_popup with no menu line to answer it. Here the
    // end of the run comes back as the loop's status.
    EXPECT_EQ(loop(), 2);
    // The message names the first three items, passing over the separator, and shortens the rest
    // to dots.
    EXPECT_EQ(transcript(), "error \"unanswered menu \\\"Move\\\" \\\"Copy\\\" \\\"Delete\\\" ...\"\n");
    DestroyMenu(g_popup);
    // An item that is not there.
    ASSERT_EQ(start("menu 4711\ncommand 5\n"), 0);
    owned_frame();
    g_popup = make_context_menu();
    EXPECT_EQ(loop(), 2);
    EXPECT_NE(transcript().find("has no item 4711"), std::string::npos) << transcript();
    DestroyMenu(g_popup);
}

TEST_F(Menus, TheMenuBarFromTheKeyboard) {
    // Alt+E opens the Edit popup of the bar, whose item the script chooses.
    ASSERT_EQ(start("menu 1130\nkey e alt\n"), 0);
    owned_frame();
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1801, "&Save");
    AppendMenu(bar, MF_POPUP, file.v, "&File");
    g_popup = make_context_menu();
    // The bar's Edit popup is g_popup itself, so the log says "top" although it hangs at position
    // 1 of the bar.
    AppendMenu(bar, MF_POPUP, g_popup.v, "&Edit");
    RECT before, after;
    GetClientRect(frame_, &before);
    SetMenu(frame_, bar);
    GetClientRect(frame_, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(GetMenu(frame_), bar);
    ShowWindow(frame_, SW_SHOW);
    g_menu_log.clear();
    EXPECT_EQ(loop(), 0);
    std::vector<std::string> expected = {"entermenuloop",  "initmenu",        "menuselect 1",
                                         "initmenupopup 1 top", "enteridle", "menuselect 1130",
                                         "menuselect closed",   "exitmenuloop", "command 1130 from 0"};
    // Checked first because the next line takes that many entries from the log; later entries are
    // left out of the comparison.
    ASSERT_GE(g_menu_log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(g_menu_log.begin(), g_menu_log.begin() + expected.size()), expected);
}

TEST_F(Menus, AcceleratorsOfTwoTables) {
    // The 2D and the 3D table; command 1 switches between them, as the mode switch does.
    ACCEL two_d[] = {{FVIRTKEY | FCONTROL, 'Z', 1139}, {FVIRTKEY, VK_F11, 1246}, {0, 'q', 1203}};
    // Ctrl+Z is in both tables with different commands, 1139 and 2081, so the log shows which
    // table was in use. F11 is only in the first, and its second press logs nothing.
    ACCEL three_d[] = {{FVIRTKEY | FCONTROL, 'Z', 2081}};
    static HACCEL tables[2];
    static int current;
    tables[0] = CreateAcceleratorTable(two_d, 3);
    tables[1] = CreateAcceleratorTable(three_d, 1);
    current = 0;
    ASSERT_TRUE(tables[0] && tables[1]);
    EXPECT_EQ(CopyAcceleratorTable(tables[0], nullptr, 0), 3);
    ASSERT_EQ(start("key z ctrl\nkey F11\nkey z\nkey q\ncommand 1\nkey z ctrl\nkey F11\n"), 0);
    owned_frame();
    ShowWindow(frame_, SW_SHOW);
    SetFocus(frame_);
    int status;
    try {
        MSG m;
        while (GetMessage(&m, HWND(), 0, 0)) {
            // Switched as the message is read, so the next key already meets the 3D table. The
            // command itself is still dispatched and logged.
            if (m.message == WM_COMMAND && LOWORD(m.wParam) == 1) current = 1;
            // A message the table took must go no further. The q key is not taken as WM_KEYDOWN;
            // TranslateMessage turns it into the WM_CHAR that matches on a later round.
            if (TranslateAccelerator(frame_, tables[current], &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        status = kr::run_finish();
    } catch (const RunEnded& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    // HIWORD 1: from an accelerator; plain z is no accelerator; a character entry
    // matches WM_CHAR.
    EXPECT_EQ(g_menu_log, (std::vector<std::string>{"command 1139 from 1", "command 1246 from 1",
                                                    "command 1203 from 1", "command 1 from 0",
                                                    "command 2081 from 1"}));
    DestroyAcceleratorTable(tables[0]);
    DestroyAcceleratorTable(tables[1]);
}

TEST_F(Menus, AGreyedMenuItemsAcceleratorDoesNothing) {
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'S', 1801}};
    HACCEL table = CreateAcceleratorTable(keys, 1);
    ASSERT_EQ(start(""), 0);
    owned_frame();
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING | MF_GRAYED, 1801, "&Save");
    AppendMenu(bar, MF_POPUP, file.v, "&File");
    SetMenu(frame_, bar);
    // Ctrl went down through the queue, then S comes.
    PostMessage(frame_, WM_KEYDOWN, VK_CONTROL, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
    // Built by hand and never queued, so the same key press can be tried with the item greyed and
    // then enabled.
    MSG s{frame_, WM_KEYDOWN, 'S', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(frame_, table, &s), 1) << "taken, yet nothing sent";
    // The owner gets the chance to update the items before the state is looked at. File is at
    // position 0 and is not g_popup, hence "0 sub".
    EXPECT_EQ(g_menu_log, (std::vector<std::string>{"initmenu", "initmenupopup 0 sub"}));
    EnableMenuItem(bar, 1801, MF_ENABLED);
    g_menu_log.clear();
    // The return value is 1 in both cases; only the logged command tells them apart.
    EXPECT_EQ(TranslateAccelerator(frame_, table, &s), 1);
    EXPECT_EQ(g_menu_log.back(), "command 1801 from 1");
    DestroyAcceleratorTable(table);
}

}  // namespace
