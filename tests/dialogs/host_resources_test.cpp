// Menus, accelerator tables, cursors and icons built from the host's resources, used as
// the frame and the status bar's popups use them.
#include "../script/script_fixture.h"
#include "kr/user_state.h"
#include "kro_constants.h"
#include "win/keys.h"

namespace {

// Loads menus, accelerator tables, cursors and icons from the host module and checks who owns them
// and how a choice reaches the frame. The popup and key tests replace the frame's window procedure
// with command_frame, which records commands in g_commands, then pump messages until the scripted
// input has arrived. Menus are copied on each load, while accelerator tables and named cursors are
// shared.
HINSTANCE host() { return HINSTANCE(GetModuleHandle(nullptr).v); }

std::vector<std::string> g_commands;

LRESULT CALLBACK command_frame(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND) {
        // Written as id/source: the high word is 0 for a menu choice and 1 for an accelerator key.
        g_commands.push_back(std::to_string(LOWORD(wparam)) + "/" + std::to_string(HIWORD(wparam)));
        return 0;
    }
    return test_frame_proc(hwnd, msg, wparam, lparam);
}

TEST(HostMenus, ContextMenusLoadWithTheirPopups) {
    HMENU menu = LoadMenu(host(), "B2MENUS");
    ASSERT_TRUE(IsMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    HMENU geometry = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemID(geometry, 0), static_cast<UINT>(IDM_MOVE));
    EXPECT_EQ(GetMenuItemID(geometry, 5), 0u) << "a separator";
    // Each load is the caller's own copy.
    HMENU again = LoadMenu(host(), "b2menus");
    EXPECT_NE(again, menu);
    CheckMenuItem(geometry, 0, MF_BYPOSITION | MF_CHECKED);
    // The check mark was set on the first copy, so it must not show in the second.
    EXPECT_EQ(GetMenuState(GetSubMenu(again, 0), 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    DestroyMenu(menu);
    DestroyMenu(again);
    // Destroying a menu takes its popups along, so the handle got from GetSubMenu dies too.
    EXPECT_FALSE(IsMenu(geometry));
    EXPECT_FALSE(LoadMenu(host(), "NO_SUCH_MENU"));
}

class HostPopups : public ScriptRun {};

// The status bar's pane popup: the current state marked by position, tracked
// bottom-aligned for the frame, the choice arriving as a frame command.
TEST_F(HostPopups, APanePopupChoosesAFrameCommand) {
    ASSERT_EQ(start("menu \"Grid\"\n"), 0);
    make_frame();
    SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(command_frame));
    g_commands.clear();
    HMENU loaded = LoadMenu(host(), "SNAP");
    ASSERT_TRUE(loaded);
    HMENU popup = GetSubMenu(loaded, 0);
    // The mark only shows the current state; the script chooses by text, whatever is checked.
    CheckMenuItem(popup, 1, MF_BYPOSITION | MF_CHECKED);
    // Without TPM_RETURNCMD the choice comes to the frame as WM_COMMAND, and the result says only
    // that tracking worked. The queue is therefore emptied before g_commands is read.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_CENTERALIGN, 400, 900, 0, frame_, nullptr));
    DestroyMenu(loaded);
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_EQ(g_commands, std::vector<std::string>{"211/0"});
    EXPECT_EQ(transcript(), "menu \"Grid\" -> 211\n");
}

TEST_F(HostPopups, TheModesAcceleratorTables) {
    HACCEL two_d = LoadAccelerators(host(), "Korvelin_2D");
    HACCEL three_d = LoadAccelerators(host(), "Korvelin_3D");
    ASSERT_TRUE(two_d && three_d);
    EXPECT_EQ(LoadAccelerators(host(), "KORVELIN_2D"), two_d) << "one table per resource";
    ASSERT_EQ(start("key z ctrl\nkey r ctrl\n"), 0);
    make_frame();
    SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(command_frame));
    ShowWindow(frame_, SW_SHOW);
    g_commands.clear();
    static HACCEL table;
    table = three_d;
    try {
        MSG m;
        while (GetMessage(&m, HWND(), 0, 0)) {
            // The first key is looked up in the 3D table and gives undo; the switch then makes the
            // second key go through the 2D table and give repeat.
            if (TranslateAccelerator(frame_, table, &m)) {
                table = two_d;  // the mode switch between the two keys
                // A translated key has already become a command and must not be dispatched as a
                // key as well.
                continue;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    } catch (const RunEnded&) {
        FAIL();
    }
    EXPECT_EQ(g_commands, (std::vector<std::string>{std::to_string(IDM_EDIT3_UNDO) + "/1",
                                                    std::to_string(IDM_EDIT_REPEAT) + "/1"}));
}

TEST(HostCursors, CursorsAndIconsByNameAndTheStandardOnes) {
    HCURSOR help = LoadCursor(host(), "HelpCursor");
    ASSERT_TRUE(help);
    EXPECT_EQ(LoadCursor(host(), "helpcursor"), help);
    HCURSOR wait = LoadCursor(HINSTANCE(), IDC_WAIT);
    ASSERT_TRUE(wait);
    EXPECT_FALSE(LoadCursor(host(), "NoSuchCursor"));
    EXPECT_TRUE(LoadIcon(host(), "KORVELIN"));
    EXPECT_TRUE(LoadIcon(HINSTANCE(), IDI_APPLICATION));

    SetCursor(help);
    kr::CursorState s = kr::cursor_state();
    EXPECT_EQ(s.cursor, help);
    EXPECT_EQ(s.name, "HelpCursor");
    ASSERT_NE(s.image, nullptr) << "the driver gets its picture";
    EXPECT_EQ(SetCursor(wait), help);
    EXPECT_EQ(kr::cursor_state().name, "IDC_WAIT");
    // ShowCursor returns a count that starts at 0, so hiding once gives -1, and showing once
    // brings back 0 and the cursor.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(kr::cursor_state().shown);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(kr::cursor_state().shown);
    // A loaded cursor stays when destroyed; a made one goes.
    EXPECT_TRUE(DestroyCursor(help));
    EXPECT_EQ(LoadCursor(host(), "HelpCursor"), help);
    // A row of 16 pixels takes two bytes, so each mask holds two rows. Row 0 has AND 0 and XOR 1;
    // row 1 has AND 1 and XOR 0, which leaves the screen as it is.
    uint8_t and_mask[2 * 2] = {0x00, 0x00, 0xFF, 0xFF}, xor_mask[2 * 2] = {0xFF, 0xFF, 0x00, 0x00};
    HCURSOR made = CreateCursor(HINSTANCE(), 0, 0, 16, 2, and_mask, xor_mask);
    ASSERT_TRUE(made);
    SetCursor(made);
    ASSERT_NE(kr::cursor_state().image, nullptr);
    EXPECT_EQ(kr::cursor_state().image->pixels[0], 0xFFFFFFFFu) << "AND 0 XOR 1: white";
    EXPECT_TRUE(DestroyCursor(made));
    // Destroying the current made cursor leaves none set, and its handle cannot be destroyed
    // twice.
    EXPECT_FALSE(GetCursor());
    EXPECT_FALSE(DestroyCursor(made));
}

}  // namespace
