// Start-up and shutdown: the windows the start makes, the user id's rules, the frame's
// saved place, the default font, and an end that runs once.
#include "frame_fixture.h"

#include "core/window_ids.h"
#include "input/input_loop.h"

namespace {

std::string class_of(HWND window) {
    char name[64] = "";
    GetClassName(window, name, sizeof name);
    return name;
}

std::string registry_value(const char* name) {
    char value[260] = "";
    if (!reg_query_string(HKEY_LOCAL_MACHINE, "Software\\M Q R\\KORVELIN\\10.0", name, value)) return "-";
    return value;
}

void registry_set(const char* name, const char* value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\M Q R\\KORVELIN\\10.0", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
}

}  // namespace

TEST_F(FrameRun, StartMakesFrameClientAndFirstDrawingWindow) {
    start();
    const HWND frame = app->frame_window;
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_EQ(class_of(frame), "KornFrame");
    EXPECT_EQ(kr::driver_frame(), frame);
    EXPECT_TRUE(IsWindowVisible(frame));
    ASSERT_TRUE(IsWindow(app->mdi_client));
    EXPECT_EQ(GetParent(app->mdi_client), frame);
    EXPECT_EQ(GetDlgCtrlID(app->mdi_client), kMdiClientId);

    // The first drawing window: a maximised MDI child holding the current view, with its
    // own scroll bars (ScrollBars=1) whose thumbs start in the middle of the range.
    ASSERT_NE(cur_krv, nullptr);
    const HWND view = cur_krv->window;
    EXPECT_EQ(class_of(view), "KornChild");
    EXPECT_EQ(GetParent(view), app->mdi_client);
    EXPECT_TRUE(IsZoomed(view));
    EXPECT_EQ(window_view(view), cur_krv);
    EXPECT_EQ(cur_krv->ready, 1);
    EXPECT_EQ(dwg_list_head, cur_entry);
    const HWND vbar(static_cast<uint32_t>(GetWindowLongPtr(view, kLongVScroll)));
    const HWND hbar(static_cast<uint32_t>(GetWindowLongPtr(view, kLongHScroll)));
    ASSERT_TRUE(IsWindow(vbar));
    ASSERT_TRUE(IsWindow(hbar));
    EXPECT_TRUE(IsWindow(HWND(static_cast<uint32_t>(GetWindowLongPtr(view, kLongSizeBox)))));
    int low = -1, high = -1;
    GetScrollRange(vbar, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, cur_krd->scroll_positions);
    EXPECT_EQ(GetScrollPos(hbar, SB_CTL), cur_krd->scroll_positions / 2);
    // The view's size leaves the bars out.
    RECT area;
    GetClientRect(view, &area);
    EXPECT_EQ(cur_krv->width, area.right - app->vscroll_width);
    EXPECT_EQ(cur_krv->height, area.bottom - app->hscroll_height);

    // The error log is open in the temporary folder; the place is not written back
    // without the installer's registry key.
    EXPECT_TRUE(file_present(home_ + "/tmp/CADERR.tst"));
}

TEST_F(FrameRun, WindowWithDefaultSizeFillsTheClient) {
    start();
    ShowWindow(cur_krv->window, SW_RESTORE);  // else the new child is made maximised too
    RECT client;
    GetWindowRect(app->mdi_client, &client);
    const HWND window = kr_create_window(0, -1, -1, -1, -1, 1, "");
    ASSERT_TRUE(window);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, client.right - client.left);
    EXPECT_EQ(r.bottom - r.top, client.bottom - client.top);
    EXPECT_EQ(dwg_list_head->next, cur_entry);  // a second drawing
}

TEST_F(FrameRun, UserIdFromTheCommandLine) {
    struct Case {
        const char* line;
        const char* user_id;  // "" when the dialog is asked and cancelled
        const char* box;      // the box shown first, or nullptr
    };
    const Case cases[] = {
        {"-Uabc", "abc", nullptr},
        {"-Dplan.zrd -Uabcd", "abc", nullptr},
        {"-Uab", "", "User ID must be 3 characters"},
        {"-Uzrd", "", "User ID is already in use"},
        {"-UZrD", "", "User ID is already in use"},
        // A value ends at its first blank: a blank right after the letter leaves it empty,
        // and the blank before the next option is never part of the id.
        {"-U abc", "", nullptr},
        {"-UQA -D x", "", "User ID must be 3 characters"},
        {"-Uxy1 -D x", "xy1", nullptr},
        {"-Ua/b", "", "User ID must be letters and digits"},
        {"-U", "", nullptr},
    };
    start_frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app->user_id[0] = '\0';
        kr::message_box_log_clear();
        const bool dialog = c.user_id[0] == '\0';
        script(std::string(c.box ? "answer ok\n" : "") + (dialog ? "dialog TITLE\n press 2\nend\n" : ""));
        EXPECT_EQ(TitleScreen(c.line), dialog ? 0 : 1);
        EXPECT_STREQ(app->user_id, c.user_id);
        if (c.box != nullptr) {
            ASSERT_EQ(kr::message_box_log().size(), 1u);
            EXPECT_EQ(last_box().text, c.box);
            EXPECT_EQ(last_box().caption, "KORVELIN");
            EXPECT_EQ(last_box().type & MB_SYSTEMMODAL, static_cast<UINT>(MB_SYSTEMMODAL));
        } else {
            EXPECT_TRUE(kr::message_box_log().empty());
        }
    }
}

// The temporary and work folders of the per-user area are the user's alone: made 0700,
// closed again when opened up, and refused when they are links.
TEST_F(FrameRun, TemporaryAndWorkFoldersArePrivate) {
    ASSERT_EQ(mkdir((home_ + "/work").c_str(), 0755), 0);
    chmod((home_ + "/work").c_str(), 0755);
    start();
    struct stat st;
    for (const char* folder : {"/tmp", "/work"}) {
        ASSERT_EQ(lstat((home_ + folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    stop();

    // A link in place of the temporary folder: nothing is made there, and the user is told.
    ASSERT_EQ(std::system(("rm -rf '" + home_ + "/tmp' && mkdir -m 755 '" + dir_ + "/elsewhere' && ln -s '" + dir_ +
                           "/elsewhere' '" + home_ + "/tmp'")
                              .c_str()),
              0);
    start_frame();
    script("answer ok \"is a link or not the user's own\"\ndialog TITLE\n press 2\nend\n");
    EXPECT_EQ(TitleScreen("-Uabc"), 0);
    EXPECT_EQ(std::system(("[ -z \"$(ls -A '" + dir_ + "/elsewhere')\" ]").c_str()), 0);
    ASSERT_EQ(stat((dir_ + "/elsewhere").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(FrameRun, UserIdDialogAsksUntilTheIdIsGood) {
    start_frame();
    script(
        "dialog TITLE\n"
        " set 113 \"a b\"\n"
        " answer ok \"letters and digits\"\n"
        " press 1\n"
        " set 113 \"x7q\"\n"
        " press 1\n"
        "end\n");
    EXPECT_EQ(TitleScreen(""), 1);
    EXPECT_STREQ(app->user_id, "x7q");
    EXPECT_TRUE(file_present(home_ + "/tmp/CADERR.x7q"));
}

TEST_F(FrameRun, EmbeddedStartIsTheOleUserWithAHiddenFrame) {
    started_ = true;
    ASSERT_EQ(kr_init_frame(GetModuleHandle(nullptr), "Korvelin"), 1);
    ASSERT_EQ(kr_init_applic(0), 1);
    const char* line = "-Embedding";
    ASSERT_EQ(kr_show_frame(SW_SHOW, line, 1), 1);
    EXPECT_EQ(app->embedded, 1);
    EXPECT_FALSE(IsWindowVisible(app->frame_window));
    EXPECT_EQ(TitleScreen(line), 1);
    EXPECT_STREQ(app->user_id, "OLE");
}

TEST_F(FrameRun, SavedFramePlaceIsClampedToTheScreen) {
    struct Case {
        const char* top;
        const char* bottom;
        const char* left;
        const char* right;
        RECT expected;
    };
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const Case cases[] = {
        {"10", "500", "20", "700", {20, 10, 700, 500}},
        {"-5", "500", "20", "5000", {20, 0, w, 500}},        // a negative top is 0; a right past the screen its width
        {"10", "99999", "-1", "700", {0, 10, 700, h}},
        {"600", "100", "20", "700", {0, 0, w, h}},          // not a rectangle: the default place
        {"10", "500", "20", nullptr, {0, 0, w, h}},         // a value missing: the default place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        HKEY key;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\M Q R\\KORVELIN\\10.0", 0, KEY_ALL_ACCESS, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValue(key, "WinLocRight");
            RegCloseKey(key);
        }
        registry_set("WinLocTop", c.top);
        registry_set("WinLocBottom", c.bottom);
        registry_set("WinLocLeft", c.left);
        if (c.right != nullptr) registry_set("WinLocRight", c.right);
        std::memset(static_cast<void*>(app), 0, sizeof *app);
        ASSERT_EQ(kr_init_frame(GetModuleHandle(nullptr), "Korvelin"), 1);
        started_ = true;
        RECT r;
        GetWindowRect(app->frame_window, &r);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        // The end writes the place back.
        kr_end();
        EXPECT_EQ(registry_value("WinLocLeft"), std::to_string(c.expected.left));
        EXPECT_EQ(registry_value("WinLocBottom"), std::to_string(c.expected.bottom));
        for (const char* name : {"KornFrame", "KornChild", "KRMacChild"}) UnregisterClass(name, GetModuleHandle(nullptr));
        started_ = false;
    }
}

TEST_F(FrameRun, MissingDefaultFontStopsTheStart) {
    const std::string empty = dir_ + "/nofonts";
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    ini_set("Font", empty);
    script("answer ok\n");
    started_ = true;
    ASSERT_EQ(kr_init_frame(GetModuleHandle(nullptr), "Korvelin"), 1);
    EXPECT_EQ(kr_init_applic(0), 0);
    ASSERT_FALSE(kr::message_box_log().empty());
    EXPECT_EQ(last_box().text, "Default font file, CAD.FNT, not found. Unable to continue!");
    EXPECT_EQ(last_box().caption, "KORVELIN");
    EXPECT_FALSE(last_box().owner);
    EXPECT_EQ(kr::beep_log().size(), 1u);
}

TEST_F(FrameRun, EndRunsOnceWhicheverWayTheProgramEnds) {
    registry_set("IniPath", home_.c_str());  // the key the installer makes
    start();
    const HWND frame = app->frame_window;
    // Windows ends the session: the exit confirmation, then the end, which keeps the
    // frame (Windows takes it).
    SendMessage(frame, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(app->windows_ending, 1);
    EXPECT_EQ(dwg_list_head, nullptr);
    EXPECT_EQ(app->io_buffer, nullptr);
    EXPECT_EQ(registry_value("WinLocRight"), std::to_string(GetSystemMetrics(SM_CXSCREEN)));
    // A second end (the main loop's) does nothing: the saved place is left as it is.
    registry_set("WinLocRight", "77");
    EXPECT_EQ(kr_end(), 1);
    EXPECT_EQ(registry_value("WinLocRight"), "77");
    EXPECT_TRUE(IsWindow(frame));
    DestroyWindow(frame);
    started_ = false;
}

TEST_F(FrameRun, TitleWindowOverTheFrame) {
    started_ = true;
    EXPECT_FALSE(kr_write_title());  // no frame yet: nothing is made
    ASSERT_EQ(kr_init_frame(GetModuleHandle(nullptr), "Korvelin"), 1);
    const HWND title = kr_write_title();
    ASSERT_TRUE(title);
    EXPECT_EQ(GetParent(title), app->frame_window);
    RECT r;
    GetWindowRect(title, &r);
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 340);
    RECT frame;
    GetWindowRect(app->frame_window, &frame);
    POINT at{(frame.right - frame.left - 600) / 2, (frame.bottom - frame.top - 340) / 5};
    ClientToScreen(app->frame_window, &at);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_TRUE(kr_destroy_title());
    EXPECT_FALSE(IsWindow(title));
}
