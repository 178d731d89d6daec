// With a person at the window driver, what the script does not answer is the person's
// to answer: popup menus follow the pointer and the keys, message boxes their buttons.
// The person's hands here are the script's input lines.
#include <gtest/gtest.h>

#include <string>

#include "kr/driver.h"
#include "kr/paint.h"
#include "kr/run.h"
#include "kr/screen.h"
#include "kr/script.h"
#include "win32.h"

namespace {

// Drives popup menus, message boxes and window dragging with script lines that stand for a
// person's mouse and keys. SetUp builds an owner window and a menu and declares a person present.
// A test loads its lines with script before the action, since TrackPopupMenu and MessageBox wait
// inside the call and use the lines up there. Moving and sizing have no such call, so
// run_script_lines pumps messages and idles the driver instead.
LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class Person : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_reset();
        kr::screen_init(640, 480);
        kr::driver_set_screen_size(640, 480);
        kr::paint_expose_all();
        // If the program ends its run, the status is thrown as an int out of the code under test.
        kr::run_set_end_handler([](int status) { throw status; });
        WNDCLASS wc{};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = "PersonOwner";
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        RegisterClass(&wc);
        owner_ = CreateWindowEx(0, "PersonOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, HWND(),
                                HMENU(), HINSTANCE(), nullptr);
        menu_ = CreatePopupMenu();
        AppendMenu(menu_, MF_STRING, 101, "&Line");
        AppendMenu(menu_, MF_STRING | MF_GRAYED, 102, "&Arc");
        AppendMenu(menu_, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu_, MF_STRING, 103, "&Text");
        kr::driver_set_person_present(true);
    }
    void TearDown() override {
        kr::driver_set_person_present(false);
        DestroyMenu(menu_);
        if (IsWindow(owner_)) DestroyWindow(owner_);
    }
    // The assertion returns from this helper alone; a calling test is marked as failed but carries
    // on.
    void script(const std::string& text) {
        std::string error;
        ASSERT_EQ(kr::script_open_text(text, &error), 0) << error;
    }
    HWND owner_;
    HMENU menu_;
};

TEST_F(Person, APopupMenuAnswersThePointerAndTheKeys) {
    // The popup opens at (100, 60); its items are 18 pixels high below a 3-pixel edge.
    struct Case {
        const char* what;
        const char* lines;
        UINT id;
    };
    // The first item covers rows 63 to 80 and the greyed one 81 to 98, so y 70 hits Line, 88 hits
    // Arc and 111 hits Text. Three DOWN keys stop at Line, Arc and Text: the greyed item is a
    // stop, the separator is not.
    const Case cases[] = {
        {"a click on an item", "move screen 120 70\nclick screen 120 70\n", 101},
        {"a click on a greyed item does nothing", "click screen 120 88\nclick screen 120 111\n", 103},
        {"the arrows skip the separator", "key DOWN\nkey DOWN\nkey DOWN\nkey ENTER\n", 103},
        {"a mnemonic", "key T\n", 103},
        {"Esc dismisses", "key ESC\n", 0},
        {"a click elsewhere dismisses", "click screen 500 400\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script(c.lines);
        // With TPM_RETURNCMD the chosen id is the return value, and 0 means the menu was
        // dismissed.
        UINT id = static_cast<UINT>(TrackPopupMenu(menu_, TPM_RETURNCMD, 100, 60, 0, owner_, nullptr));
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(GetMenuState(menu_, 0, MF_BYPOSITION) & MF_HILITE, 0u) << "no highlight is left behind";
    }
}

TEST_F(Person, AMessageBoxAnswersItsButtons) {
    // The box is centred on the 640 x 480 screen; Tab moves to No, Enter presses it.
    script("key TAB\nkey ENTER\n");
    EXPECT_EQ(MessageBox(owner_, "Save changes?", "Korvelin", MB_YESNO), IDNO);
    script("key ESC\n");
    // The box has no Cancel button, so Esc answers with its single OK.
    EXPECT_EQ(MessageBox(owner_, "Saved.", "Korvelin", MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner_)) << "the owner has its input back";
}

// Carries out the script's lines as the program waits, until they run out.
void run_script_lines() {
    MSG msg;
    // Waiting messages go first; a script line is carried out once the queue is empty, so its
    // effects are handled before the next line. The guard bounds the loop if neither source runs
    // dry.
    for (int guard = 0; guard < 1000; ++guard) {
        if (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (kr::script_peek_read() != nullptr) {
            kr::driver_idle();
        } else {
            return;
        }
    }
}

TEST_F(Person, WindowsMoveAndSizeUnderThePointer) {
    struct Case {
        const char* what;
        const char* lines;
        RECT after;
    };
    // The first drag goes 30 right and 20 down, and so does the window. The second moves the
    // border 50, from 400 to 450. The third would leave a width of 12 and stops at 112. After Esc,
    // the button's release must not move the window again.
    const Case cases[] = {
        {"the caption moves the window", "down screen 100 10\nmove screen 130 30\nup screen 130 30\n", {30, 20, 430, 320}},
        {"the right border sizes it", "down screen 398 150\nmove screen 448 150\nup screen 448 150\n", {0, 0, 450, 300}},
        {"not below the smallest size", "down screen 398 150\nmove screen 10 150\nup screen 10 150\n", {0, 0, 112, 300}},
        {"Esc puts it back", "down screen 100 10\nmove screen 130 30\nkey ESC\nup screen 130 30\n", {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave the window moved or resized, so each starts again from 0,0 at 400 by
        // 300.
        SetWindowPos(owner_, HWND(), 0, 0, 400, 300, SWP_NOZORDER);
        script(c.lines);
        run_script_lines();
        RECT r;
        GetWindowRect(owner_, &r);
        EXPECT_EQ(r.left, c.after.left);
        EXPECT_EQ(r.top, c.after.top);
        EXPECT_EQ(r.right, c.after.right);
        EXPECT_EQ(r.bottom, c.after.bottom);
        // The mouse must be released after the drag, also when Esc ended it.
        EXPECT_FALSE(GetCapture());
    }
}

}  // namespace
