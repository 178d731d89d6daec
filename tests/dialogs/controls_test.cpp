// The standard controls' main messages and the notifications they send their parent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kr/run.h"
#include "win32.h"
#include "win/keys.h"

namespace {

// Notifications in order of arrival, each as "id:code". It is global because the window procedure
// has no access to the fixture; tests clear it to look only at what follows.
std::vector<std::string> g_heard;

LRESULT CALLBACK parent_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // A nonzero lparam is the handle of the sending control; menus and accelerators send zero. The
    // low word of wparam is the control's id and the high word the code, so control 1 sending 1024
    // is noted as "1:1024".
    if (msg == WM_COMMAND && lparam != 0) {
        g_heard.push_back(std::to_string(LOWORD(wparam)) + ":" + std::to_string(HIWORD(wparam)));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_reset();
        g_heard.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = "TestControlParent";
        RegisterClass(&wc);
        // A popup without a frame at (0, 0) makes client and screen coordinates agree, which the
        // WindowFromPoint lookup in the combo box test relies on.
        parent_ = CreateWindow("TestControlParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND(), HMENU(),
                               HINSTANCE(), nullptr);
    }
    void TearDown() override {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        DestroyWindow(parent_);
        UnregisterClass("TestControlParent", HINSTANCE());
        kr::run_reset();
    }
    // For a child window the menu argument carries the control's id. All controls share one place
    // and size, 100 by 60 at the parent's corner, so row and click positions in the tests follow
    // from that height.
    HWND make(const char* cls, DWORD style, int id, const char* text = "") {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 60, parent_, HMENU(id), HINSTANCE(),
                            nullptr);
    }
    std::string text(HWND w) {
        // Room for 255 characters and the NUL; a longer text comes back cut off.
        char buffer[256];
        GetWindowText(w, buffer, sizeof buffer);
        return buffer;
    }
    void type(HWND w, const char* chars) {
        // The cast keeps a character such as \xe9 at 233; a signed char would be extended to a
        // huge WPARAM. Only WM_CHAR is sent, so keys without a character need WM_KEYDOWN instead.
        for (const char* p = chars; *p; ++p) SendMessage(w, WM_CHAR, static_cast<unsigned char>(*p), 1);
    }
    HWND parent_;
};

TEST_F(Controls, EditSelectionReplacementAndLimit) {
    HWND e = make("EDIT", ES_AUTOHSCROLL, 1);
    SetWindowText(e, "drawing.zrd");
    EXPECT_EQ(g_heard, (std::vector<std::string>{"1:1024", "1:768"})) << "EN_UPDATE then EN_CHANGE";
    g_heard.clear();
    SendMessage(e, EM_SETSEL, 0, 7);
    // Both start at 9, a value the selection does not have, to show that EM_GETSEL writes through
    // the pointers as well as packing both ends into its result.
    DWORD a = 9, b = 9;
    EXPECT_EQ(SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b)), MAKELONG(0, 7));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 7u);
    // TRUE makes the replacement undoable, which the EM_CANUNDO and EM_UNDO checks below depend
    // on. Characters 0 to 6, "drawing", give way to "plan".
    SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("plan"));
    EXPECT_EQ(text(e), "plan.zrd");
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    SendMessage(e, EM_UNDO, 0, 0);
    EXPECT_EQ(text(e), "drawing.zrd");
    // The limit holds what is typed; what does not fit tells EN_MAXTEXT.
    SetWindowText(e, "");
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 3);
    g_heard.clear();
    // The first three characters fill the limit and the fourth is dropped, so the last
    // notification is the refusal and not a change.
    type(e, "abcd");
    EXPECT_EQ(text(e), "abc");
    EXPECT_EQ(g_heard.back(), "1:1281") << "EN_MAXTEXT";
    // Backspace arrives as a character too and must still work when the text is at its limit.
    type(e, "\b");
    EXPECT_EQ(text(e), "ab");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(Controls, EditStylesFilterTyping) {
    struct Case {
        DWORD style;
        const char* typed;
        const char* shown;
    };
    // The accented letters show that case conversion goes beyond ASCII: 0xE9 becomes 0xC9. The t
    // between them also ends the hex escape, which would otherwise run on through any following
    // hex digits.
    const Case cases[] = {
        {ES_NUMBER, "1a2", "12"},
        {ES_UPPERCASE, "mm \xe9t\xe9", "MM \xc9T\xc9"},
        {ES_LOWERCASE, "CAD.FNT", "cad.fnt"},
        {ES_READONLY, "xyz", "fixed"},
    };
    for (const Case& c : cases) {
        // The read-only edit needs its text from the start, since typing cannot put any there; the
        // others start empty.
        HWND e = make("EDIT", c.style, 2, (c.style & ES_READONLY) ? "fixed" : "");
        type(e, c.typed);
        EXPECT_EQ(text(e), c.shown) << std::hex << c.style;
        DestroyWindow(e);
    }
    HWND secret = make("EDIT", ES_PASSWORD, 3);
    EXPECT_EQ(SendMessage(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
    type(secret, "pw");
    EXPECT_EQ(text(secret), "pw") << "the program reads what was typed";
}

TEST_F(Controls, MultiLineEdits) {
    // The lone line feed is stored as a CR LF pair, which the indexes below depend on: "first"
    // takes 0 to 4, its break 5 and 6, "second line" 7 to 17, its break 18 and 19, and "third"
    // starts at 20.
    HWND e = make("EDIT", ES_MULTILINE | ES_WANTRETURN, 4, "first\nsecond line\r\nthird");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    char line[32];
    WORD room = sizeof line;
    // EM_GETLINE reads the size of the buffer from its first word, so it has to be written there
    // before the call. The copy avoids storing a WORD through a char pointer.
    std::memcpy(line, &room, sizeof room);
    LRESULT n = SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "second line") << "no NUL is added";
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 20);
    // The argument is a character index and not a line number: 8 lies in "second line", which has
    // 11 characters.
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 8, 0), 11);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 21, 0), 2);
    // Setting the text of a multi-line control tells no change.
    g_heard.clear();
    SetWindowText(e, "x");
    EXPECT_TRUE(g_heard.empty());
    // Puts the caret behind the "x"; the typed characters would otherwise not be sure to follow
    // it.
    SendMessage(e, EM_SETSEL, 1, 1);
    type(e, "\ry");
    EXPECT_EQ(text(e), "x\r\ny");
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, DLGC_WANTCHARS);
}

TEST_F(Controls, ButtonsOfEveryKind) {
    HWND push = make("BUTTON", BS_PUSHBUTTON, 10, "Apply");
    HWND check = make("BUTTON", BS_AUTOCHECKBOX, 11, "Check");
    HWND three = make("BUTTON", BS_AUTO3STATE, 12, "Three");
    HWND manual = make("BUTTON", BS_CHECKBOX, 13, "Manual");
    // WS_GROUP opens a group that runs up to the next control with that style, so 14, 15 and 16
    // belong together and 17 stands apart.
    HWND r1 = make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 14, "One");
    HWND r2 = make("BUTTON", BS_AUTORADIOBUTTON, 15, "Two");
    HWND r3 = make("BUTTON", BS_AUTORADIOBUTTON, 16, "Three");
    HWND other = make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 17, "Other group");
    // Setting the state by message sends no notification, so 17 does not appear in the list
    // expected below.
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    // Three clicks take the three-state box through its whole cycle, back to clear. The second
    // radio button is clicked before the first, so that the first has a choice to take away.
    for (HWND b : {push, check, three, three, three, manual, r2, r1}) SendMessage(b, BM_CLICK, 0, 0);
    // The code 0 is BN_CLICKED. The plain check box reports its click too, although its state does
    // not change.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"10:0", "11:0", "12:0", "12:0", "12:0", "13:0", "15:0", "14:0"}));
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "checked, indeterminate, clear";
    EXPECT_EQ(SendMessage(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "a plain check box waits for its owner";
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "one choice per group";
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group keeps its own";
    // The tab stop moves with the choice, so that Tab enters the group at the chosen button.
    EXPECT_TRUE(GetWindowLongPtr(r1, GWL_STYLE) & WS_TABSTOP) << "the chosen radio button is the tab stop";
    EXPECT_FALSE(GetWindowLongPtr(r2, GWL_STYLE) & WS_TABSTOP);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    SendMessage(check, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED) << "two states only";
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EnableWindow(push, FALSE);
    g_heard.clear();
    SendMessage(push, BM_CLICK, 0, 0);
    EXPECT_TRUE(g_heard.empty()) << "a disabled button cannot be pressed";
    (void)r3;
}

TEST_F(Controls, ListBoxes) {
    HWND list = make("LISTBOX", LBS_NOTIFY | LBS_SORT, 20);
    for (const char* s : {"gamma", "Alpha", "beta"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    char item[16];
    SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "Alpha") << "sorted without regard to case";
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 2, 0), 5);
    // The order is now Alpha, zeta, beta, gamma, which the indexes of the searches below refer to.
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zeta")), 1) << "inserting keeps no order";
    // A start of -1 searches from the first item. LB_FINDSTRING accepts a beginning of the text in
    // either case, while the exact search on the next line wants the whole text.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BE")), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("be")), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("g")), 3);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_TRUE(g_heard.empty()) << "the program's own choices tell nothing";
    // The value goes to beta at index 2 and the selection is on gamma at 3. Deleting zeta at 1
    // moves them down to 1 and 2.
    SendMessage(list, LB_SETITEMDATA, 2, 4711);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 4711);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1, 0), 3);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 4711) << "the value moves with its item";
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2) << "the selection moves with its item";
    // Clearing the selection returns LB_ERR even when it succeeds, so the result does not tell it
    // from a failure.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), LB_ERR) << "only for several selections";
    // The user's choices tell LBN_SELCHANGE: a click on the second item, a key down.
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 15));
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 15));
    // The first entry, 4, is LBN_SETFOCUS: the click takes the focus before it selects. The click
    // and the key then each report a change, and 2 is LBN_DBLCLK. The double-click message alone
    // leaves the selection at 2, where the key put it, although it points at index 1.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"20:4", "20:1", "20:1", "20:2"}));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Controls, ListBoxesWithSeveralSelections) {
    HWND list = make("LISTBOX", LBS_MULTIPLESEL | LBS_NOTIFY, 21);
    for (const char* s : {"a", "b", "c", "d"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // LB_SETSEL takes the state in wparam and the index in lparam, the other way round from most
    // list messages.
    SendMessage(list, LB_SETSEL, TRUE, 1);
    SendMessage(list, LB_SETSEL, TRUE, 3);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
    int items[4] = {};
    EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    EXPECT_GT(SendMessage(list, LB_GETSEL, 3, 0), 0);
    // LB_SETCURSEL is for lists with a single selection and is refused here.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0, 0), LB_ERR);
    // A click toggles its item.
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 40));
    // y = 40 is row 40 / 13 = 3, which was selected, so the click clears it.
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 3, 0), 0);
    // An index of -1 applies to every item.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
}

// A list longer than its rows scrolls: its bar's requests (a click on the frame's bar
// too), the wheel, and the keys, which keep the item they reach in view.
TEST_F(Controls, ListBoxesScroll) {
    HWND list = make("LISTBOX", LBS_NOTIFY | WS_VSCROLL, 22);
    for (int i = 0; i < 20; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    RECT client;
    GetClientRect(list, &client);
    const int rows = client.bottom / 13;
    // The expected positions below hold for four full rows only: with 20 items the last page then
    // starts at 20 - 4 = 16.
    ASSERT_EQ(rows, 4);
    auto top = [&] { return SendMessage(list, LB_GETTOPINDEX, 0, 0); };
    struct Step {
        int code, thumb;
        LRESULT top;
    };
    // Each step starts where the one before ended. A page moves by one row less than is visible,
    // so 1 becomes 4 and 16 becomes 13. Requests past either end stop there: a thumb at 99 gives
    // 16, and a line up from 0 stays at 0.
    const Step steps[] = {{SB_LINEDOWN, 0, 1},  {SB_PAGEDOWN, 0, 4},      {SB_LINEUP, 0, 3},  {SB_THUMBTRACK, 10, 10},
                          {SB_BOTTOM, 0, 16},   {SB_LINEDOWN, 0, 16},     {SB_PAGEUP, 0, 13}, {SB_THUMBPOSITION, 99, 16},
                          {SB_TOP, 0, 0},       {SB_LINEUP, 0, 0}};
    for (const Step& s : steps) {
        SendMessage(list, WM_VSCROLL, MAKEWPARAM(s.code, s.thumb), 0);
        EXPECT_EQ(top(), s.top) << "SB_ code " << s.code;
    }
    // The frame's bar: its lower arrow.
    RECT r;
    GetWindowRect(list, &r);
    // Messages for the frame carry screen coordinates, hence the window rectangle; 4 pixels in
    // from the lower right corner is on the arrow.
    SendMessage(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(r.right - 4, r.bottom - 4));
    EXPECT_EQ(top(), 1);
    // A notch scrolls three rows and a negative delta scrolls down, so 1 becomes 4. The two
    // notches up that follow would make -2 and stop at 0.
    SendMessage(list, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(top(), 4);
    SendMessage(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0);
    EXPECT_EQ(top(), 0);
    SendMessage(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 19);
    EXPECT_EQ(top(), 16);
    SendMessage(list, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(top(), 0);
    // Page Down moves the selection by three, from 0 to 3 and then to 6. Item 3 is still in view
    // with the top at 0; item 6 needs the top at 3 to be the last of four rows.
    SendMessage(list, WM_KEYDOWN, VK_NEXT, 0);
    SendMessage(list, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 6);
    EXPECT_EQ(top(), 3);
}

TEST_F(Controls, ComboBoxes) {
    HWND list = make("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT, 30);
    for (const char* s : {"Dot", "Dash", "Solid"}) SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), CB_ERR);
    // Sorting gives Dash, Dot, Solid, so index 2 is Solid although it was added last only by
    // chance of the order above.
    EXPECT_EQ(SendMessage(list, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(text(list), "Solid") << "a drop-down list shows its item";
    EXPECT_EQ(SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("dash")), 0);
    EXPECT_EQ(SendMessage(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("do")), 1);
    char item[16];
    EXPECT_EQ(SendMessage(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item)), 3);
    EXPECT_STREQ(item, "Dot");
    SendMessage(list, CB_SETITEMDATA, 1, 7);
    EXPECT_EQ(SendMessage(list, CB_GETITEMDATA, 1, 0), 7);
    // Selections made by message are silent, as with the list box; only the user's count as
    // changes.
    EXPECT_TRUE(g_heard.empty());
    // Keys choose, and tell CBN_SELCHANGE; the list opens and closes with its codes.
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 2);
    SendMessage(list, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(list, CB_GETDROPPEDSTATE, 0, 0));
    SendMessage(list, CB_SHOWDROPDOWN, FALSE, 0);
    // In order: CBN_SELCHANGE from the key, CBN_DROPDOWN and CBN_CLOSEUP.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"30:1", "30:7", "30:8"}));

    // With an edit part: what is typed there is the combo box's text and change.
    HWND combo = make("COMBOBOX", CBS_DROPDOWN, 31);
    // The edit part is a child window of the combo box with the fixed id 1001.
    HWND edit = GetDlgItem(combo, 1001);
    ASSERT_TRUE(edit);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("CAD.FNT"));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(text(edit), "CAD.FNT");
    g_heard.clear();
    // Selects the whole text, so that the first typed letter replaces "CAD.FNT" instead of being
    // inserted into it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    type(edit, "ROMAN");
    EXPECT_EQ(text(combo), "ROMAN");
    // Every typed letter reports both codes, so only the first pair is looked at.
    EXPECT_EQ(g_heard.front(), "31:6") << "CBN_EDITUPDATE";
    EXPECT_EQ(g_heard[1], "31:5") << "CBN_EDITCHANGE";
    SendMessage(combo, CB_LIMITTEXT, 2, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 2);
}

// A drop-down box's open list takes the keys and the wheel from its edit part: they move
// through it and scroll it; Esc closes it without a choice and is no longer wanted then.
TEST_F(Controls, ComboBoxEditPartDrivesItsOpenList) {
    HWND combo = make("COMBOBOX", CBS_DROPDOWN, 32);
    HWND edit = GetDlgItem(combo, 1001);
    for (int i = 0; i < 20; ++i) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i + 10).c_str()));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    // WM_GETDLGCODE passes the message in question in lparam, as a dialog does before it handles a
    // key itself. While the list is closed, Esc has to be left to the dialog.
    MSG esc{edit, WM_KEYDOWN, VK_ESCAPE, 0, 0, POINT{}};
    EXPECT_FALSE(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&esc)) & DLGC_WANTMESSAGE);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&esc)) & DLGC_WANTMESSAGE);
    SendMessage(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    // The wheel scrolls the open list by three rows but does not choose, so the selection is still
    // 0 when the key moves it to 1.
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 3);
    SendMessage(edit, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 1) << "the item reached comes into view";
    EXPECT_EQ(text(combo), "11");
    g_heard.clear();
    // Esc closes the list but does not take back the move made by the key: the selection stays at
    // 1.
    SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"32:10", "32:8"}));  // CBN_SELENDCANCEL, CBN_CLOSEUP
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&esc)) & DLGC_WANTMESSAGE);
    // Items come and go while it is open: the bar comes, follows and goes with them.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // The open list is a window of its own below the edit part, so it is looked up by a screen
    // point inside it.
    HWND list = WindowFromPoint(POINT{40, 40});
    char name[32] = {};
    GetClassName(list, name, sizeof name);
    ASSERT_STREQ(name, "ComboLBox");
    // The list's scroll bar is a child window that exists only while the items do not all fit; one
    // item needs none.
    EXPECT_FALSE(GetWindow(list, GW_CHILD));
    for (int i = 0; i < 5; ++i) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more"));
    HWND bar = GetWindow(list, GW_CHILD);
    ASSERT_TRUE(IsWindow(bar));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &si);
    // Six items give a highest index of 5, and two rows are visible, so the last page starts at 6
    // - 2 = 4.
    EXPECT_EQ(si.nMax, 5);
    EXPECT_EQ(si.nPage, 2u);
    SendMessage(combo, CB_SETTOPINDEX, 5, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 4) << "no further than the last page";
    // One item remains, which fits again: the bar must be destroyed and the top must return from 4
    // to 0.
    for (int i = 0; i < 5; ++i) SendMessage(combo, CB_DELETESTRING, 0, 0);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(Controls, StaticsAndScrollBarControls) {
    HWND label = make("STATIC", SS_LEFT, 40, "Label");
    HWND notify = make("STATIC", SS_NOTIFY, 41, "Sample");
    // HTTRANSPARENT hands the mouse on to the window beneath. SS_NOTIFY makes a static take clicks
    // and report them as 0 and 1, STN_CLICKED and STN_DBLCLK.
    EXPECT_EQ(SendMessage(label, WM_NCHITTEST, 0, 0), HTTRANSPARENT) << "a plain label takes no clicks";
    SendMessage(notify, WM_LBUTTONDOWN, 0, 0);
    SendMessage(notify, WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"41:0", "41:1"}));
    HICON icon = LoadIcon(HINSTANCE(), IDI_APPLICATION);
    SendMessage(notify, STM_SETICON, static_cast<WPARAM>(icon.v), 0);
    EXPECT_EQ(SendMessage(notify, STM_GETICON, 0, 0), static_cast<LRESULT>(icon.v));
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);

    HWND bar = make("SCROLLBAR", SBS_HORZ, 42);
    EXPECT_EQ(SendMessage(bar, SBM_SETRANGE, 10, 20), 10);
    SendMessage(bar, SBM_SETPOS, 25, TRUE);
    // A position outside the range is moved to its nearest end, so 25 becomes 20.
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 20);
    // SIF_PAGE alone makes the call ignore the zero minimum and maximum, so the range stays 10 to
    // 20. The new page size of 5 pulls the position back from 20 to 16.
    SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 5, 0, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 16) << "the last page starts at 20 - 5 + 1";
}

}  // namespace
