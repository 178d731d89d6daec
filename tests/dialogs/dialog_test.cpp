// Modal dialogs from templates, driven by the script's `dialog` blocks as a user would:
// the real dialog procedure runs its checks when a field is left and when OK is pressed.
#include <cstring>

#include "../script/script_fixture.h"
#include "kr/user_state.h"
#include "win/keys.h"

namespace {

// The raw value of the module handle is rewrapped as an HINSTANCE, so templates named in the tests
// are looked up in the running module itself.
HINSTANCE host() { return HINSTANCE(GetModuleHandle(nullptr).v); }

// What RANGE starts from and what it hands back. Apart from `applied`, which counts at once,
// range_proc writes these fields on an accepted OK, so after Cancel they still hold what the test
// put there.
struct RangeValues {
    int count = 5;
    std::string name;
    bool all_views = false;
    // Holds the control id of the chosen radio button, 104 or 105, not an index.
    int mode = 104;
    std::string listed;
    int dropped = -1;
    std::string typed;
    int applied = 0;
    bool confirm_on_apply = false;
};
RangeValues g_range;
std::vector<std::string> g_notes;

// Reads the field as signed but keeps the result in a UINT, so one upper bound also rejects
// negatives: -1 becomes 4294967295 and fails `v <= 10`. An empty or non-numeric field leaves `ok`
// FALSE and is refused too.
bool count_ok(HWND dlg) {
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dlg, 101, &ok, TRUE);
    return ok && v >= 1 && v <= 10;
}

// The procedure of RANGE, written as the system's dialog procedures are: the count is
// checked when its field is left (unless for OK or Cancel) and again on OK.
INT_PTR CALLBACK range_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: {
            // Setting the text sends EN_CHANGE back into this procedure while it is still
            // initialising, which is why the notes of a run start with "101:768".
            SetDlgItemInt(dlg, 101, static_cast<UINT>(g_range.count), TRUE);
            SendDlgItemMessage(dlg, 102, EM_LIMITTEXT, 8, 0);
            CheckRadioButton(dlg, 104, 105, g_range.mode);
            for (const char* s : {"Gamma", "Alpha", "Beta"}) SendDlgItemMessage(dlg, 106, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            for (const char* s : {"Solid", "Dot", "Dash"}) SendDlgItemMessage(dlg, 107, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            SendDlgItemMessage(dlg, 107, CB_SETCURSEL, 0, 0);
            SendDlgItemMessage(dlg, 108, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("CAD.FNT"));
            // TRUE leaves the initial focus to the dialog manager, which puts it on the first tab
            // stop.
            return TRUE;
        }
        case WM_COMMAND: {
            int id = LOWORD(wparam), code = HIWORD(wparam);
            // Notes are "id:code", for example "101:512" for leaving the count field. BN_CLICKED
            // is 0, so a click on 110 reads "110:0". OK and Cancel are left out here and show up
            // through the dialog's result instead.
            if (code == EN_KILLFOCUS || code == EN_CHANGE || code == LBN_SELCHANGE || code == CBN_SELCHANGE ||
                (code == BN_CLICKED && id != IDOK && id != IDCANCEL)) {
                g_notes.push_back(std::to_string(id) + ":" + std::to_string(code));
            }
            if (id == 101 && code == EN_KILLFOCUS) {
                // By the time EN_KILLFOCUS arrives the focus has already moved, so GetFocus names
                // the control the user is going to. OK makes its own check, and Cancel has to work
                // even when the count is bad.
                HWND to = GetFocus();
                if (to == GetDlgItem(dlg, IDOK) || to == GetDlgItem(dlg, IDCANCEL)) return TRUE;
                if (!count_ok(dlg)) {
                    MessageBox(dlg, "Out of range (1 - 10)", "Range", MB_OK | MB_ICONEXCLAMATION);
                    // Done after the box closes, so the focus ends on the field to be corrected
                    // and not on the control the user was moving to.
                    SetFocus(GetDlgItem(dlg, 101));
                }
                return TRUE;
            }
            if (id == 110 && code == BN_CLICKED) {
                ++g_range.applied;
                if (g_range.confirm_on_apply) {
                    // Runs a second modal loop inside this WM_COMMAND: RANGE waits here until
                    // CONFIRM ends. The lambda captures nothing, so it converts to a plain dialog
                    // procedure, and the button's id comes back as `r`.
                    INT_PTR r = DialogBox(host(), "CONFIRM", dlg, [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                        if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) EndDialog(d, LOWORD(w));
                        return m == WM_INITDIALOG;
                    });
                    g_notes.push_back("confirm " + std::to_string(r));
                }
                return TRUE;
            }
            if (id == IDOK) {
                // Returning without EndDialog is what keeps the dialog open; nothing has been
                // copied to g_range at this point.
                if (!count_ok(dlg)) {
                    MessageBox(dlg, "Out of range (1 - 10)", "Range", MB_OK | MB_ICONEXCLAMATION);
                    SetFocus(GetDlgItem(dlg, 101));
                    // The range 0 to -1 selects the whole text, so the next typing replaces the
                    // bad number.
                    SendDlgItemMessage(dlg, 101, EM_SETSEL, 0, -1);
                    return TRUE;
                }
                // count_ok has just accepted this text, so the success flag is not asked for
                // again.
                g_range.count = static_cast<int>(GetDlgItemInt(dlg, 101, nullptr, TRUE));
                char text[64];
                GetDlgItemText(dlg, 102, text, sizeof text);
                g_range.name = text;
                g_range.all_views = IsDlgButtonChecked(dlg, 103) == BST_CHECKED;
                // The two buttons form one group, so testing 105 is enough: whenever it is not
                // checked the mode reads 104.
                g_range.mode = IsDlgButtonChecked(dlg, 105) ? 105 : 104;
                LRESULT sel = SendDlgItemMessage(dlg, 106, LB_GETCURSEL, 0, 0);
                // Without a selection LB_GETCURSEL gives LB_ERR, which is -1, and `listed` keeps
                // its earlier value.
                if (sel >= 0) {
                    // LB_GETTEXT takes no buffer size, so the buffer must hold the longest item.
                    // The items added above have at most five characters, well within 64.
                    SendDlgItemMessage(dlg, 106, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
                    g_range.listed = text;
                }
                g_range.dropped = static_cast<int>(SendDlgItemMessage(dlg, 107, CB_GETCURSEL, 0, 0));
                GetDlgItemText(dlg, 108, text, sizeof text);
                g_range.typed = text;
                // EndDialog marks the dialog as finished; DialogBox returns IDOK once this
                // procedure has returned to the modal loop.
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// The frame runs RANGE on command 1, as a command of the system would.
LRESULT CALLBACK dialog_frame(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND && LOWORD(wparam) == 1) {
        // DialogBox does not return until the dialog has ended, so the "result" note follows all
        // notes that RANGE made while it was open.
        INT_PTR r = DialogBox(host(), "RANGE", hwnd, range_proc);
        g_notes.push_back("result " + std::to_string(r));
        return 0;
    }
    return test_frame_proc(hwnd, msg, wparam, lparam);
}

class Dialogs : public ScriptRun {
protected:
    // g_range and g_notes are globals that outlive a test's fixture object, so they are reset
    // here. A test that wants other starting values has to set them after this, in its own body.
    void SetUp() override {
        ScriptRun::SetUp();
        g_range = RangeValues();
        g_notes.clear();
    }
    // Loads the script, builds the frame and plays the script to its end, returning the status of
    // the run. A script that does not load gives -1, which differs from the statuses 0, 2 and 3
    // the tests expect.
    int run(const std::string& script) {
        if (start(script) != 0) return -1;
        make_frame();
        // The frame gets its new procedure before the loop starts; otherwise `command 1` would go
        // to the frame's former procedure and RANGE would not open.
        SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialog_frame));
        ShowWindow(frame_, SW_SHOW);
        return loop();
    }
};

TEST_F(Dialogs, ABlockFillsEveryKindOfControlAndPressesOk) {
    EXPECT_EQ(run("dialog RANGE\n"
                  " set 101 7\n"
                  " set 102 \"plan b\"\n"
                  " check 103 1\n"
                  " check 105 1\n"
                  " select 106 \"beta\"\n"
                  " select 107 2\n"
                  " set 108 \"ROMAN.FNT\"\n"
                  " click 110\n"
                  " press 1\n"
                  "end\n"
                  "command 1\n"),
              0);
    EXPECT_EQ(g_range.count, 7);
    EXPECT_EQ(g_range.name, "PLAN B") << "typed into an upper-case field";
    EXPECT_TRUE(g_range.all_views);
    EXPECT_EQ(g_range.mode, 105);
    // The script asked for "beta", so items are found without regard to case, while the value read
    // back is the list's own spelling.
    EXPECT_EQ(g_range.listed, "Beta");
    // `select 107 2` counts from zero: of the three items, 2 is the last.
    EXPECT_EQ(g_range.dropped, 2);
    EXPECT_EQ(g_range.typed, "ROMAN.FNT");
    EXPECT_EQ(g_range.applied, 1);
    // Each field tells its change, and is left (EN_KILLFOCUS, 512) when the next line
    // acts elsewhere.
    // (The first change is WM_INITDIALOG's own SetDlgItemInt.)
    std::vector<std::string> expected = {"101:768", "101:768", "101:512", "102:768", "102:512", "103:0", "105:0",
                                         "106:1",   "107:1",   "110:0",   "result 1"};
    std::vector<std::string> notes;
    for (const std::string& n : g_notes) {
        if (n != "108:768") notes.push_back(n);  // the combo box's edit speaks through CBN codes
    }
    // The order matters as much as the content. "101:512" stands before "102:768" because the old
    // field is left before the new one is typed into, and "result 1" is IDOK, noted by the frame
    // after the dialog closed.
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(transcript(), "dialog RANGE -> 1\n");
}

// Pressing OK moves the focus to OK, so the check on leaving 101 is skipped and the one in the
// IDOK branch refuses the 12. That is why the transcript has a single box. The script also writes
// the name as `range`, which still matches RANGE.
TEST_F(Dialogs, TheProcedureRefusesOkWhileAFieldIsInvalid) {
    EXPECT_EQ(run("dialog range\n"
                  " set 101 12\n"
                  " press 1\n"
                  " answer ok \"Out of range\"\n"
                  " expect dialog RANGE\n"
                  " set 101 9\n"
                  " press 1\n"
                  "end\n"
                  "command 1\n"),
              0);
    EXPECT_EQ(g_range.count, 9);
    EXPECT_EQ(transcript(), "box \"Range\" \"Out of range (1 - 10)\" -> ok\n"
                            "dialog RANGE -> 1\n");
}

// Going from 101 to 102 with 0 in the field raises the box before anything is typed. The script
// answers it, corrects the count to 3, and the same move then passes.
TEST_F(Dialogs, LeavingAFieldRunsItsCheck) {
    // The check refuses: the focus goes back, and the next line's typing does not happen.
    EXPECT_EQ(run("dialog RANGE\n"
                  " set 101 0\n"
                  " set 102 lost\n"
                  " answer ok\n"
                  " set 101 3\n"
                  " set 102 kept\n"
                  " press 1\n"
                  "end\n"
                  "command 1\n"),
              0);
    EXPECT_EQ(g_range.count, 3);
    EXPECT_EQ(g_range.name, "KEPT");
    EXPECT_EQ(std::count(g_notes.begin(), g_notes.end(), "102:768"), 1) << "only the second typing reached 102";
    EXPECT_EQ(transcript(), "box \"Range\" \"Out of range (1 - 10)\" -> ok\ndialog RANGE -> 1\n");
}

TEST_F(Dialogs, NestedBlocksAndCancel) {
    // Must come after SetUp, which resets g_range, and before run, since range_proc reads it when
    // 110 is clicked.
    g_range.confirm_on_apply = true;
    EXPECT_EQ(run("dialog RANGE\n"
                  " click 110\n"
                  " dialog CONFIRM\n"
                  "  expect dialog CONFIRM\n"
                  "  press 2\n"
                  " end\n"
                  " press 2\n"
                  "end\n"
                  "command 1\n"),
              0);
    // The count is still 5 when the focus goes to 110, so "101:512" brings no box. The inner
    // dialog's result is noted first because RANGE is still waiting for it, and the transcript has
    // the same order.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"101:768", "101:512", "110:0", "confirm 2", "result 2"}));
    EXPECT_EQ(transcript(), "dialog CONFIRM -> 2\ndialog RANGE -> 2\n");
}

TEST_F(Dialogs, WhatABlockCannotDoEndsTheRun) {
    struct Case {
        const char* block;
        int status;
        const char* error;
    };
    // Status 2 stands for a line that cannot be carried out and 3 for an `expect` that does not
    // hold. The doubled escapes match the transcript, which writes quotes inside a message with a
    // backslash.
    const Case cases[] = {
        {" set 999 x\n", 2, "dialog RANGE has no control 999"},
        {" select 106 Delta\n", 2, "control 106 of dialog RANGE has no item \\\"Delta\\\""},
        {" select 107 7\n", 2, "control 107 of dialog RANGE has no item 7 (it has 3)"},
        {" set 106 x\n", 2, "control 106 of dialog RANGE is no edit control"},
        {" check 101 1\n", 2, "control 101 of dialog RANGE is no check box or radio button"},
        {" check 104 0\n", 2, "control 104 of dialog RANGE does not take the state 0 from a click"},
        {" expect dialog CONFIRM\n", 3, "dialog CONFIRM is not open"},
    };
    for (const Case& c : cases) {
        // The faulty line comes before `press 2`, so the expected status shows that the run
        // stopped there and did not go on to a normal Cancel.
        EXPECT_EQ(run(std::string("dialog RANGE\n") + c.block + " press 2\nend\ncommand 1\n"), c.status) << c.block;
        EXPECT_NE(transcript().find(c.error), std::string::npos) << transcript();
    }
    // A dialog the script does not answer, or answers as another, ends the run naming it.
    EXPECT_EQ(run("command 1\n"), 2);
    // Comparing the whole transcript, not searching in it, also shows that the runs of the loop
    // above left nothing behind in it.
    EXPECT_EQ(transcript(), "error \"unanswered dialog RANGE\"\n");
    EXPECT_EQ(run("dialog CONFIRM\nend\ncommand 1\n"), 2);
    EXPECT_EQ(transcript(), "error \"line 1: dialog CONFIRM is not dialog RANGE\"\n");
}

// The modal loop: the owner is disabled while the dialog runs and active again after.
TEST_F(Dialogs, AModalDialogDisablesItsOwner) {
    // Records the owner's state and then passes every message on to range_proc, so its notes for a
    // click on 110 come before range_proc's own "110:0".
    struct Watch {
        static INT_PTR CALLBACK proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
            if (msg == WM_INITDIALOG) {
                HWND owner = GetWindow(dlg, GW_OWNER);
                g_notes.push_back(std::string("owner enabled ") + (IsWindowEnabled(owner) ? "yes" : "no"));
            }
            if (msg == WM_COMMAND && LOWORD(wparam) == 110) {
                g_notes.push_back(std::string("owner enabled ") + (IsWindowEnabled(GetWindow(dlg, GW_OWNER)) ? "yes" : "no"));
                g_notes.push_back(std::string("active is dialog ") + (GetActiveWindow() == dlg ? "yes" : "no"));
            }
            return range_proc(dlg, msg, wparam, lparam);
        }
    };
    // There is no `command` line here: the test calls DialogBox itself, and the block answers the
    // dialog when it opens.
    ASSERT_EQ(start("dialog RANGE\n click 110\n press 2\nend\n"), 0);
    make_frame();
    ShowWindow(frame_, SW_SHOW);
    // A value no button of the dialog would give, so that a result which was not assigned stands
    // out.
    INT_PTR r = -9;
    // The script is played inside DialogBox here, and a run that ends early leaves it as a
    // RunEnded exception; catching it turns that into a test failure with its status.
    try {
        r = DialogBox(host(), "RANGE", frame_, Watch::proc);
    } catch (const RunEnded& e) {
        FAIL() << "run ended " << e.status;
    }
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(GetActiveWindow(), frame_);
    // The owner is still enabled during WM_INITDIALOG and disabled by the time 110 is clicked, so
    // a procedure cannot count on a disabled owner while it initialises.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"owner enabled yes", "101:768", "101:512", "owner enabled no",
                                                 "active is dialog yes", "110:0"}));
    EXPECT_TRUE(kr::open_dialogs().empty());
}

TEST_F(Dialogs, DialogUnitsComeFromTheTemplatesFont) {
    ASSERT_EQ(start("dialog RANGE\n press 2\nend\ndialog 300\n press 1\nend\n"), 0);
    make_frame();
    struct Measure {
        static INT_PTR CALLBACK proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
            if (msg == WM_INITDIALOG) {
                // Four units across and eight down are one base unit each way, so the mapped
                // rectangle is the character size itself: with a 6 x 13 font, 4 * 6 / 4 = 6 and 8
                // * 13 / 8 = 13.
                RECT r{0, 0, 4, 8};
                MapDialogRect(dlg, &r);
                RECT client;
                GetClientRect(dlg, &client);
                RECT edit;
                GetWindowRect(GetDlgItem(dlg, 101), &edit);
                // The edit's size is added only if the dialog has a control 101, so `edit` is not
                // read for a template without one.
                g_notes.push_back(std::to_string(r.right) + "x" + std::to_string(r.bottom) + " client " +
                                  std::to_string(client.right) + "x" + std::to_string(client.bottom) +
                                  (IsWindow(GetDlgItem(dlg, 101)) ? " edit " + std::to_string(edit.right - edit.left) +
                                                                        "x" + std::to_string(edit.bottom - edit.top)
                                                                  : ""));
            }
            if (msg == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
                EndDialog(dlg, LOWORD(wparam));
                return TRUE;
            }
            (void)lparam;
            return msg == WM_INITDIALOG;
        }
    };
    // "MS Sans Serif" 8 gives 6 x 13; no font, the system's 8 x 16.
    EXPECT_EQ(DialogBox(host(), "RANGE", frame_, Measure::proc), IDCANCEL);
    EXPECT_EQ(DialogBox(host(), MAKEINTRESOURCE(300), frame_, Measure::proc), IDOK);
    // Widths can be checked by hand: 360 pixels at 6 per four units are 240 units, and 200 pixels
    // at 8 per four units are 100.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"6x13 client 360x244 edit 60x19", "8x16 client 200x80"}));
    // The base units belong to the system font, width in the low word and height in the high word,
    // and do not change with the dialogs just shown.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    EXPECT_EQ(transcript(), "dialog RANGE -> 2\ndialog 300 -> 1\n");
}

TEST_F(Dialogs, TheFocusRuleOfWmInitDialogAndTheDialogKeys) {
    // The script is empty because this dialog is modeless: the test sends each key and message
    // itself.
    ASSERT_EQ(start(""), 0);
    make_frame();
    // Static because the member functions of a local class cannot use the automatic variables of
    // the function around it.
    static bool keep_own;
    struct Proc {
        static INT_PTR CALLBACK proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
            if (msg == WM_INITDIALOG && keep_own) {
                SetFocus(GetDlgItem(dlg, 102));
                return FALSE;  // the procedure put the focus itself
            }
            // Notes the command without closing the dialog, so that one window can take the whole
            // series of keys.
            if (msg == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == 110)) {
                g_notes.push_back("command " + std::to_string(LOWORD(wparam)));
                return TRUE;
            }
            (void)lparam;
            return msg == WM_INITDIALOG;
        }
    };
    keep_own = false;
    HWND dlg = CreateDialog(host(), "RANGE", frame_, Proc::proc);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101)) << "TRUE: the first tab stop";
    // Starts at 9 so that the 0 checked below must have been written by EM_GETSEL.
    DWORD sel_start = 9, sel_end = 9;
    SendDlgItemMessage(dlg, 101, EM_GETSEL, reinterpret_cast<WPARAM>(&sel_start), reinterpret_cast<LPARAM>(&sel_end));
    EXPECT_EQ(sel_end, 0u) << "the field is empty";
    // Tab order goes through the tab stops; arrows stay in a group.
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 101), FALSE), GetDlgItem(dlg, 102));
    // Going backwards from the first tab stop wraps round to the last one, Cancel. The group below
    // wraps in the same way, from 105 to 104.
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 101), TRUE), GetDlgItem(dlg, IDCANCEL));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 104), FALSE), GetDlgItem(dlg, 105));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 105), FALSE), GetDlgItem(dlg, 104));
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    // Addresses the key to whatever has the focus at the time of the call, as a message loop
    // would, and returns whether IsDialogMessage consumed it. Each call therefore depends on where
    // the one before left the focus.
    auto key = [&](int vk) {
        MSG m{GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0, 0, {0, 0}};
        return IsDialogMessage(dlg, &m);
    };
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 102));
    EXPECT_TRUE(key(VK_RETURN));
    EXPECT_TRUE(key(VK_ESCAPE));
    // With TRUE as the last argument, WM_NEXTDLGCTL takes its first as the window to focus; with
    // FALSE it would mean next or previous.
    SendMessage(dlg, WM_NEXTDLGCTL, static_cast<WPARAM>(GetDlgItem(dlg, 110).v), TRUE);
    EXPECT_TRUE(key(VK_RETURN)) << "a focused push button is the default while it has the focus";
    SendMessage(dlg, DM_SETDEFID, 110, 0);
    // Naming a new default has to change both buttons: 110 gains the default style and OK loses
    // it.
    EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dlg, 110), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // Bit 29 of lParam is the flag for Alt being held down.
    MSG alt_a{GetFocus(), WM_SYSCHAR, 'a', 1 << 29, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessage(dlg, &alt_a)) << "a mnemonic presses its button";
    // In order: Enter in the edit presses the default OK, Escape gives Cancel, Enter on the
    // focused 110 presses 110, and Alt+A presses it again.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 1", "command 2", "command 110", "command 110"}));
    DestroyWindow(dlg);

    keep_own = true;
    dlg = CreateDialog(host(), "RANGE", frame_, Proc::proc);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 102)) << "FALSE: where the procedure put it";
    // Exactly one, since the first dialog was destroyed before this one was created.
    EXPECT_EQ(kr::open_dialogs().size(), 1u);
    EXPECT_EQ(kr::open_dialogs()[0].name, "RANGE");
    DestroyWindow(dlg);
}

// A template built in memory in the Win32 layout; the script names it by its caption.
TEST_F(Dialogs, ATemplateFromMemory) {
    std::vector<uint8_t> t;
    // Stores the low byte first, so 0x0081 becomes 81 00; dword builds on it with the low word
    // first.
    auto word = [&](uint16_t v) { t.push_back(static_cast<uint8_t>(v)); t.push_back(static_cast<uint8_t>(v >> 8)); };
    auto dword = [&](uint32_t v) { word(static_cast<uint16_t>(v)); word(static_cast<uint16_t>(v >> 16)); };
    // Strings in a template are 16-bit with a zero word at the end. Widening byte by byte is
    // enough for the ASCII texts used here.
    auto text = [&](const char* s) { for (; *s; ++s) word(static_cast<uint8_t>(*s)); word(0); };
    // Each item must start on a four-byte boundary, and the strings before it can end off one, so
    // this runs before every item.
    auto align = [&] { while (t.size() % 4) t.push_back(0); };
    // DS_SETFONT announces the point size and face name that follow the caption; without it they
    // would be read as the start of the first item.
    dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
    dword(0);
    word(3);  // three items
    word(0); word(0); word(120); word(60);
    word(0);  // no menu
    word(0);  // the dialog class
    text("Memory Dialog");
    word(8);
    text("MS Sans Serif");
    align();
    dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    dword(0);
    // Position, size and control id, the position and size in dialog units.
    word(6); word(6); word(100); word(12); word(201);
    // 0xFFFF says that a predefined class number follows in place of a class name string.
    word(0xFFFF); word(0x0081);  // EDIT
    text("start");
    word(0);
    align();
    dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    dword(0);
    word(6); word(30); word(50); word(14); word(IDOK);
    word(0xFFFF); word(0x0080);  // BUTTON
    text("OK");
    word(0);
    // A control of a class the program registered, with creation data.
    align();
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    word(60); word(30); word(50); word(14); word(202);
    text("TestCustomControl");
    text("grid");
    word(6);  // the size word and four bytes
    dword(0x0A0B0C0D);
    struct Custom {
        static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
            if (msg == WM_CREATE) {
                auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
                uint32_t data = 0;
                // The data follows a 16-bit size word and need not be aligned for a 32-bit read,
                // hence memcpy. An item without creation data would leave `data` at 0.
                if (cs->lpCreateParams != nullptr) std::memcpy(&data, cs->lpCreateParams, sizeof data);
                g_notes.push_back("custom " + std::string(cs->lpszName) + " " + std::to_string(data));
            }
            return DefWindowProc(hwnd, msg, wparam, lparam);
        }
    };
    WNDCLASS wc{};
    wc.lpfnWndProc = Custom::proc;
    wc.lpszClassName = "TestCustomControl";
    // The class must be registered before the dialog is created, because the template refers to it
    // by name.
    RegisterClass(&wc);
    ASSERT_EQ(start("dialog \"Memory Dialog\"\n set 201 \"typed here\"\n press 1\nend\n"), 0);
    make_frame();
    static std::string read_back;
    INT_PTR r = DialogBoxIndirectParam(
        HINSTANCE(), reinterpret_cast<LPCDLGTEMPLATE>(t.data()), frame_,
        [](HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) -> INT_PTR {
            if (msg == WM_INITDIALOG) {
                char start_text[32];
                GetDlgItemText(dlg, 201, start_text, sizeof start_text);
                g_notes.push_back(std::string(start_text) + " " + std::to_string(lparam));
                return TRUE;
            }
            if (msg == WM_COMMAND && LOWORD(wparam) == IDOK) {
                char text_now[32];
                GetDlgItemText(dlg, 201, text_now, sizeof text_now);
                read_back = text_now;
                // 42 is not a button id, so the result shows that what EndDialog was given comes
                // back, whichever button was pressed.
                EndDialog(dlg, 42);
                return TRUE;
            }
            return FALSE;
        },
        77);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(read_back, "typed here");
    // Controls are created before WM_INITDIALOG is sent, so the custom control's note comes first.
    // The 77 is the last argument of the call, delivered as lParam.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"custom grid " + std::to_string(0x0A0B0C0D), "start 77"}));
    EXPECT_EQ(transcript(), "dialog \"Memory Dialog\" -> 42\n");
    UnregisterClass("TestCustomControl", HINSTANCE());
}

// OPENABORT's way: a timer in a modal dialog blinks a text and retries until it works.
TEST_F(Dialogs, ATimerInAModalDialog) {
    // 1500 ms of waiting covers the three ticks of 500 ms that the dialog needs to end itself; the
    // block presses no button.
    ASSERT_EQ(start("dialog OPENABORT\n wait 1500\nend\n"), 0);
    make_frame();
    static int tries;
    tries = 0;
    INT_PTR r = DialogBox(host(), "OPENABORT", frame_, [](HWND dlg, UINT msg, WPARAM wparam, LPARAM) -> INT_PTR {
        switch (msg) {
            case WM_INITDIALOG:
                SetDlgItemText(dlg, 408, "Waiting for file:");
                SetTimer(dlg, 1, 500, nullptr);
                return TRUE;
            case WM_TIMER: {
                char text[32];
                GetDlgItemText(dlg, 408, text, sizeof text);
                // "Waiting for file" has 16 characters, so index 16 is the colon. Each tick swaps
                // it with a space, which gives space, colon, space over three ticks.
                text[16] = text[16] == ':' ? ' ' : ':';
                SetDlgItemText(dlg, 408, text);
                g_notes.push_back(text);
                if (++tries == 3) {
                    // The timer is stopped before the dialog ends, so no fourth tick can add a
                    // note.
                    KillTimer(dlg, 1);
                    EndDialog(dlg, 1);
                }
                return TRUE;
            }
            case WM_COMMAND:
                if (LOWORD(wparam) == IDCANCEL) {
                    KillTimer(dlg, 1);
                    EndDialog(dlg, 0);
                }
                return TRUE;
            default:
                return FALSE;
        }
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"Waiting for file ", "Waiting for file:", "Waiting for file "}));
    EXPECT_EQ(transcript(), "dialog OPENABORT -> 1\n");
}

}  // namespace

namespace {

// GET_INTEGER as number entry runs it: the prompt, a limited field, centred over the
// frame, OK copying the field.
TEST_F(Dialogs, ANumberEntryCentredOverTheFrame) {
    ASSERT_EQ(start("dialog GET_INTEGER\n set 401 1234567\n press 1\nend\nexpect dialog RANGE\nexpect dialog TITLE\n"),
              0);
    make_frame();
    // Left edge 100 with width 600 and top 100 with height 400 put the frame's centre at (400,
    // 300), the point checked below.
    SetWindowPos(frame_, HWND(), 100, 100, 600, 400, SWP_NOZORDER);
    static std::string typed;
    static RECT placed;
    INT_PTR r = DialogBoxParam(host(), "GET_INTEGER", frame_, [](HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            SetDlgItemText(dlg, 420, reinterpret_cast<LPCSTR>(lparam));
            // The limit applies to what a user types, not to text set by the program, so the "12"
            // below would go in under any limit.
            SendDlgItemMessage(dlg, 401, EM_LIMITTEXT, 6, 0);
            SetDlgItemText(dlg, 401, "12");
            // Centred over the frame, as every dialog of the system centres itself.
            RECT frame, own;
            GetWindowRect(GetWindow(dlg, GW_OWNER), &frame);
            GetWindowRect(dlg, &own);
            // Half of the spare width is added to the frame's left edge: a dialog 200 wide would
            // go to 100 + (600 - 200) / 2 = 300. The height works alike.
            int x = frame.left + ((frame.right - frame.left) - (own.right - own.left)) / 2;
            int y = frame.top + ((frame.bottom - frame.top) - (own.bottom - own.top)) / 2;
            SetWindowPos(dlg, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            GetWindowRect(dlg, &placed);
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wparam) == IDOK) {
            char text[16];
            GetDlgItemText(dlg, 401, text, sizeof text);
            typed = text;
            EndDialog(dlg, 0);
            return TRUE;
        }
        return FALSE;
    }, reinterpret_cast<LPARAM>("Number of copies:"));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(typed, "123456") << "the field's limit holds what is typed";
    // One pixel of slack, since halving an odd size rounds down.
    EXPECT_LE(std::abs((placed.left + placed.right) / 2 - 400), 1);
    EXPECT_LE(std::abs((placed.top + placed.bottom) / 2 - 300), 1);
    // A modeless dialog is open for `expect dialog` outside a block.
    HWND modeless = CreateDialog(host(), "RANGE", frame_, range_proc);
    ASSERT_TRUE(modeless);
    EXPECT_EQ(loop(), 3);
    EXPECT_EQ(transcript(), "dialog GET_INTEGER -> 0\nerror \"line 6: dialog TITLE is not open\"\n");
}

}  // namespace
