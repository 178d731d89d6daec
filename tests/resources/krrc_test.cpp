// The resource compiler: each statement kind, named and numbered resources, id and style
// expressions, the preprocessor, files named by statements, and errors with their lines.
#include <gtest/gtest.h>

#include <cstring>

#include "kr/resources.h"
#include "kro_constants.h"
#include "rc_helpers.h"
#include "win32.h"

using rc_test::compile;
using rc_test::compile_error;

namespace {

// Returns a reference into the script, so the caller must keep the Script in a variable that
// outlives it; a temporary would leave the reference dangling. If there is no resource, at(0)
// throws and ends the test instead of reading past the end.
const krrc::Resource& only(const krrc::Script& s) {
    EXPECT_EQ(s.resources.size(), 1u);
    return s.resources.at(0);
}

}  // namespace

TEST(Krrc, ControlStatementsAndTheirDefaultStyles) {
    // The control ids run from 1 to 19 in the order of the statements, which lets the loop below
    // check order and id together. A statement added here needs the next id and a row at the same
    // place in the table.
    krrc::Script s = compile(R"(
D DIALOG 0, 0, 100, 100
BEGIN
    LTEXT "l", 1, 0, 0, 1, 1
    RTEXT "r", 2, 0, 0, 1, 1
    CTEXT "c", 3, 0, 0, 1, 1
    PUSHBUTTON "p", 4, 0, 0, 1, 1
    DEFPUSHBUTTON "d", 5, 0, 0, 1, 1
    CHECKBOX "c", 6, 0, 0, 1, 1
    AUTOCHECKBOX "a", 7, 0, 0, 1, 1
    RADIOBUTTON "r", 8, 0, 0, 1, 1
    AUTORADIOBUTTON "a", 9, 0, 0, 1, 1
    STATE3 "s", 10, 0, 0, 1, 1
    AUTO3STATE "a", 11, 0, 0, 1, 1
    GROUPBOX "g", 12, 0, 0, 1, 1
    EDITTEXT 13, 0, 0, 1, 1
    LISTBOX 14, 0, 0, 1, 1
    COMBOBOX 15, 0, 0, 1, 1
    SCROLLBAR 16, 0, 0, 1, 1
    ICON "i", 17, 0, 0
    CONTROL "x", 18, "button", BS_AUTOCHECKBOX, 0, 0, 1, 1
    CONTROL "x", 19, "My Class", 0, 0, 0, 1, 1
END
)");
    const krrc::Dialog& d = only(s).dialog;
    const uint32_t C = WS_CHILD | WS_VISIBLE;
    // The short statements bring a class and default styles, while CONTROL adds only WS_CHILD and
    // WS_VISIBLE to what it is given. So AUTOCHECKBOX has WS_TABSTOP, and the CONTROL with
    // BS_AUTOCHECKBOX has not. A known class is stored in upper case ("button" becomes "BUTTON");
    // another name, such as "My Class", keeps its spelling.
    struct Case {
        const char* cls;
        uint32_t style;
    } cases[] = {
        {"STATIC", C | SS_LEFT | WS_GROUP},
        {"STATIC", C | SS_RIGHT | WS_GROUP},
        {"STATIC", C | SS_CENTER | WS_GROUP},
        {"BUTTON", C | BS_PUSHBUTTON | WS_TABSTOP},
        {"BUTTON", C | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", C | BS_CHECKBOX | WS_TABSTOP},
        {"BUTTON", C | BS_AUTOCHECKBOX | WS_TABSTOP},
        {"BUTTON", C | BS_RADIOBUTTON | WS_TABSTOP},
        {"BUTTON", C | BS_AUTORADIOBUTTON | WS_TABSTOP},
        {"BUTTON", C | BS_3STATE | WS_TABSTOP},
        {"BUTTON", C | BS_AUTO3STATE | WS_TABSTOP},
        {"BUTTON", C | BS_GROUPBOX},
        {"EDIT", C | ES_LEFT | WS_BORDER | WS_TABSTOP},
        {"LISTBOX", C | LBS_NOTIFY | WS_BORDER},
        {"COMBOBOX", C | CBS_SIMPLE | WS_TABSTOP},
        {"SCROLLBAR", C | SBS_HORZ},
        {"STATIC", C | SS_ICON},
        {"BUTTON", C | BS_AUTOCHECKBOX},
        {"My Class", C},
    };
    // The loop indexes the table by control number, so the counts must agree before it starts.
    ASSERT_EQ(d.controls.size(), std::size(cases));
    for (size_t i = 0; i < d.controls.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(d.controls[i].class_name, cases[i].cls);
        EXPECT_EQ(d.controls[i].style, cases[i].style);
        EXPECT_EQ(d.controls[i].id, i + 1);
    }
    // Without STYLE, a dialog is a bordered popup with a system menu.
    EXPECT_EQ(d.style, static_cast<uint32_t>(WS_POPUP | WS_BORDER | WS_SYSMENU));
}

TEST(Krrc, ACombosKindIsGivenNotAdded) {
    // The kinds are values of a small field, not separate bits: simple is 1, drop-down 2,
    // drop-down list 3. If the default CBS_SIMPLE were merely added to CBS_DROPDOWN, 1 | 2 would
    // give 3 and turn the box into a drop-down list.
    krrc::Script s = compile(R"(
D DIALOG 0, 0, 10, 10
BEGIN
    COMBOBOX 1, 0, 0, 1, 1, CBS_DROPDOWN | WS_VSCROLL
    COMBOBOX 2, 0, 0, 1, 1, CBS_DROPDOWNLIST
    COMBOBOX 3, 0, 0, 1, 1, CBS_SORT
    COMBOBOX 4, 0, 0, 1, 1, CBS_DROPDOWN | NOT WS_TABSTOP
END
)");
    const krrc::Dialog& d = only(s).dialog;
    const uint32_t C = WS_CHILD | WS_VISIBLE;
    ASSERT_EQ(d.controls.size(), 4u);
    EXPECT_EQ(d.controls[0].style, C | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP);
    EXPECT_EQ(d.controls[1].style, C | CBS_DROPDOWNLIST | WS_TABSTOP);
    EXPECT_EQ(d.controls[2].style, C | CBS_SIMPLE | CBS_SORT | WS_TABSTOP);  // no kind named: simple
    // NOT removes the default WS_TABSTOP and leaves the chosen kind alone.
    EXPECT_EQ(d.controls[3].style, C | CBS_DROPDOWN);
}

TEST(Krrc, DialogStatements) {
    // The two dialogs set the old form beside the extended one. DIALOGEX adds a help id after the
    // size, weight, italic and charset after the font name, and a help id at the end of a control.
    krrc::Script s = compile(R"(
A DIALOG 1, 2, 3, 4
STYLE DS_MODALFRAME | WS_POPUP
CAPTION "Title"
FONT 8, "MS Sans Serif"
CLASS "Cls"
MENU TheMenu
BEGIN
    EDITTEXT -1, -5, 6, 7, 8, ES_NUMBER | NOT WS_BORDER, WS_EX_CLIENTEDGE
END
B DIALOGEX 0, 0, 10, 10, 99
EXSTYLE WS_EX_TOOLWINDOW
FONT 9, "Tahoma", 700, 1, 2
MENU 12
BEGIN
    CONTROL 5, 100000, STATIC, SS_ICON, 0, 0, 0, 0, 0, 7
    LTEXT "x", -1, 0, 0, 1, 1
END
)");
    ASSERT_EQ(s.resources.size(), 2u);
    const krrc::Dialog& a = s.resources[0].dialog;
    EXPECT_FALSE(a.extended);
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.cy, 4);
    // A caption brings its title bar, a font DS_SETFONT.
    EXPECT_EQ(a.style, static_cast<uint32_t>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(a.caption, "Title");
    EXPECT_EQ(a.font_face, "MS Sans Serif");
    EXPECT_EQ(a.font_size, 8);
    EXPECT_EQ(a.class_name, "Cls");
    // The menu fields mean something only when has_menu is set. A name goes to text; a number, as
    // in the second dialog, sets is_id and goes to id.
    ASSERT_TRUE(a.has_menu);
    EXPECT_EQ(a.menu.text, "TheMenu");
    const krrc::Control& e = a.controls.at(0);
    EXPECT_EQ(e.id, 0xFFFFu);  // -1 in a DIALOG is a 16-bit id
    EXPECT_EQ(e.x, -5);
    // WS_BORDER is among the defaults of EDITTEXT and is gone here because the statement says NOT
    // WS_BORDER. The default ES_LEFT is 0 and so leaves no trace.
    EXPECT_EQ(e.style, static_cast<uint32_t>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER));
    EXPECT_EQ(e.ex_style, static_cast<uint32_t>(WS_EX_CLIENTEDGE));

    const krrc::Dialog& b = s.resources[1].dialog;
    EXPECT_TRUE(b.extended);
    // The fifth number after DIALOGEX, following the four for position and size.
    EXPECT_EQ(b.help_id, 99u);
    EXPECT_EQ(b.ex_style, static_cast<uint32_t>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(b.font_weight, 700);
    EXPECT_EQ(b.font_italic, 1);
    EXPECT_EQ(b.font_charset, 2);
    EXPECT_TRUE(b.menu.is_id);
    EXPECT_EQ(b.menu.id, 12);
    // A number in place of the control's text refers to a resource and is kept in text_id, here
    // the icon 5 of a static control.
    EXPECT_EQ(b.controls.at(0).text_id, 5);
    // 100000 is more than 16 bits can hold, so it would be cut if DIALOGEX ids were stored like
    // those of a DIALOG.
    EXPECT_EQ(b.controls.at(0).id, 100000u);
    // The numbers after SS_ICON are x, y, width, height and extended style, all 0, and then the
    // help id 7.
    EXPECT_EQ(b.controls.at(0).help_id, 7u);
    EXPECT_EQ(b.controls.at(1).id, 0xFFFFFFFFu);  // and a 32-bit one in a DIALOGEX
}

TEST(Krrc, MenusKeepOrderAndOptions) {
    // The script mixes the accepted spellings: options with and without commas between them, and
    // braces in place of BEGIN and END.
    krrc::Script s = compile(R"(#include "kro_constants.h"
M MENU
BEGIN
    POPUP "&File", GRAYED
    BEGIN
        MENUITEM "&New", IDM_FILE_NEW
        MENUITEM SEPARATOR
        MENUITEM "Two", 2, CHECKED, INACTIVE
        MENUITEM "Three", 3 MENUBARBREAK MENUBREAK
        POPUP "Sub" { MENUITEM "Deep", 4 }
    END
    MENUITEM "Help", 5, HELP
END
)");
    const auto& m = only(s).menu;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].flags, static_cast<uint32_t>(MF_POPUP | MF_GRAYED));
    ASSERT_EQ(m[0].items.size(), 5u);
    // The script and this test take IDM_FILE_NEW from the same header, so the name must resolve to
    // the same number in both.
    EXPECT_EQ(m[0].items[0].id, IDM_FILE_NEW);
    // A separator is told by its flag; it takes a place in the list like any other item, so the
    // items after it keep their index.
    EXPECT_EQ(m[0].items[1].flags, static_cast<uint32_t>(MF_SEPARATOR));
    // INACTIVE becomes MF_DISABLED, while GRAYED on the popup above becomes MF_GRAYED; the two are
    // kept apart.
    EXPECT_EQ(m[0].items[2].flags, static_cast<uint32_t>(MF_CHECKED | MF_DISABLED));
    EXPECT_EQ(m[0].items[3].flags, static_cast<uint32_t>(MF_MENUBARBREAK | MF_MENUBREAK));
    EXPECT_EQ(m[0].items[4].items.at(0).text, "Deep");
    EXPECT_EQ(m[1].flags, static_cast<uint32_t>(MF_HELP));
}

TEST(Krrc, Accelerators) {
    krrc::Script s = compile(R"(
K ACCELERATORS
BEGIN
    "^z", 1
    "a", 2, ALT
    "Z", 3, VIRTKEY, CONTROL, SHIFT, NOINVERT
    VK_F12, 4, VIRTKEY
    65, 5, ASCII
END
)");
    const auto& a = only(s).accel;
    // "^z" is stored as the control character 26, as z is the 26th letter, and needs no flag. "a"
    // keeps its lower case as a character, whereas "Z" with VIRTKEY is a key code, which for
    // letters equals the upper-case character. The plain number 65 with ASCII also leaves the
    // flags at 0.
    struct Case {
        uint8_t flags;
        uint16_t key;
    } cases[] = {{0, 26}, {FALT, 'a'}, {FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT, 'Z'}, {FVIRTKEY, VK_F12}, {0, 65}};
    ASSERT_EQ(a.size(), std::size(cases));
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].flags, cases[i].flags) << i;
        EXPECT_EQ(a[i].key, cases[i].key) << i;
        // Command ids in the script count up from 1, so this checks the order as well.
        EXPECT_EQ(a[i].cmd, i + 1);
    }
}

TEST(Krrc, StringsAndTheirText) {
    // Ordinary literals are used here so that the UTF-8 bytes can be spelled out. The C++ compiler
    // removes one level of backslashes first: the script itself holds \t, \n, \\, \x41 and \101.
    krrc::Script s = compile("STRINGTABLE\nBEGIN\n"
                             "  1, \"a \"\"q\"\" \\t\\n\\\\ \\x41\\101\"\n"
                             "  2 \"joined \" \"text\"\n"
                             "  3, \"caf\xC3\xA9 \xE2\x82\xAC\"\n"  // UTF-8 in the script becomes Windows-1252
                             "END\n");
    // A doubled quote inside a string stands for one quote. \x41 is hexadecimal and \101 octal,
    // and both are 65, the letter A.
    EXPECT_EQ(s.strings.at(1).text, "a \"q\" \t\n\\ AA");
    // The comma after the id may be left out, and strings that stand side by side are joined.
    EXPECT_EQ(s.strings.at(2).text, "joined text");
    // The two bytes C3 A9 become the single byte E9, and the three bytes E2 82 AC become 80, the
    // euro sign in Windows-1252.
    EXPECT_EQ(s.strings.at(3).text, "caf\xE9 \x80");
}

TEST(Krrc, NamedAndNumberedResources) {
    // A name that is a macro is expanded first, so IDR_X becomes the number 40, while the
    // undefined Named stays text. An expression may serve as a name when it is in parentheses. The
    // last three share the name N but differ in type, so they are not duplicates.
    krrc::Script s = compile(R"(
#define IDR_X 40
Named RCDATA BEGIN 1 END
"Quoted name" RCDATA BEGIN 1 END
IDR_X RCDATA BEGIN 1 END
41 RCDATA BEGIN 1 END
(IDR_X + 2) RCDATA BEGIN 1 END
N GXLAYOUT BEGIN 1 END
N 300 BEGIN 1 END
N "Quoted Type" BEGIN 1 END
)");
    ASSERT_EQ(s.resources.size(), 8u);
    // str() puts quotes around a text name and prints a number bare, so the comparisons below also
    // show which kind was stored.
    auto name = [&](size_t i) { return s.resources[i].name.str(); };
    EXPECT_EQ(name(0), "\"Named\"");
    EXPECT_EQ(name(1), "\"Quoted name\"");
    EXPECT_EQ(name(2), "40");
    EXPECT_EQ(name(3), "41");
    EXPECT_EQ(name(4), "42");
    EXPECT_EQ(s.resources[5].type.str(), "\"GXLAYOUT\"");
    EXPECT_EQ(s.resources[6].type.str(), "300");
    EXPECT_EQ(s.resources[7].type.str(), "\"Quoted Type\"");
    EXPECT_EQ(s.resources[0].type.str(), "10");  // RT_RCDATA
}

TEST(Krrc, IdExpressions) {
    // Several rows would give another value under a different grouping. 10 - 2 - 3 is 5 from the
    // left but 11 from the right; 6 / 4 * 4 is 1 * 4 = 4 in whole numbers; NOT 0 & 0xFF is 255
    // because NOT applies to the 0 before the & is done. 077 is octal, 7 * 8 + 7 = 63.
    struct Case {
        const char* expr;
        int value;
    } cases[] = {
        {"1 + 2 | 4", 7},      {"(1 + 2) | 4", 7}, {"10 - 2 - 3", 5},     {"NOT 0 & 0xFF", 255},
        {"0x10 | 0x01", 17},   {"X + 1", 6},       {"Y", 10},             {"'A'", 65},
        {"077", 63},           {"1 << 4", 16},     {"-(2 - 5)", 3},       {"~0 & 0xFFFF", 65535},
        {"7L", 7},             {"6 / 4 * 4", 4},   {"(Y) % 3", 1},        {"IDM_EDIT_REPEAT", 1848},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        // The expression is placed where a string id belongs, so its value can be read back as the
        // key of the only string. This keeps the usable values within 16 bits.
        krrc::Script s = compile(std::string("#define X 5\n#define Y (X * 2)\n#include \"kro_constants.h\"\n") +
                                 "STRINGTABLE BEGIN " + c.expr + ", \"x\" END\n");
        ASSERT_EQ(s.strings.size(), 1u);
        EXPECT_EQ(s.strings.begin()->first, c.value);
    }
}

TEST(Krrc, NotTakesStylesOut) {
    // Styles are worked out from left to right, starting from the defaults. NOT WS_VISIBLE |
    // WS_VISIBLE therefore ends up visible, since the later term puts the bit back. NOT before
    // parentheses removes the whole group, which leaves WS_POPUP alone in the third case.
    struct Case {
        const char* statement;
        uint32_t style;
    } cases[] = {
        {"CONTROL \"\", 1, \"x\", NOT WS_VISIBLE, 0, 0, 1, 1", WS_CHILD},
        {"CONTROL \"\", 1, \"x\", WS_BORDER | NOT WS_VISIBLE | WS_VISIBLE, 0, 0, 1, 1", WS_CHILD | WS_VISIBLE | WS_BORDER},
        {"CONTROL \"\", 1, \"x\", NOT (WS_VISIBLE | WS_CHILD) | WS_POPUP, 0, 0, 1, 1", WS_POPUP},
        {"PUSHBUTTON \"\", 1, 0, 0, 1, 1, NOT WS_TABSTOP", WS_CHILD | WS_VISIBLE},
        {"LTEXT \"\", 1, 0, 0, 1, 1, SS_NOPREFIX | NOT WS_GROUP", WS_CHILD | WS_VISIBLE | SS_NOPREFIX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        krrc::Script s = compile(std::string("D DIALOG 0, 0, 1, 1 BEGIN ") + c.statement + " END");
        EXPECT_EQ(only(s).dialog.controls.at(0).style, c.style);
    }
}

TEST(Krrc, RawData) {
    // The comma after the last item is deliberate: a trailing one is accepted.
    krrc::Script s = compile(R"(Blob RCDATA BEGIN 1, 0x1234, 0x12345678L, -1, "ab", 2 + 3, END)");
    // A plain number takes two bytes, low byte first, and one with an L suffix takes four: 0x1234
    // gives 34 12, and 0x12345678L gives 78 56 34 12. -1 fills its two bytes with FF. A string
    // adds its characters with no zero at the end, and 2 + 3 is worked out before it is stored.
    EXPECT_EQ(only(s).data, (std::vector<uint8_t>{1, 0, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 'a', 'b', 5, 0}));
}

TEST(Krrc, Preprocessor) {
    rc_test::TempDir dir;
    // A header shared with C++ code. The integer constexpr variables can be used in the script as
    // if they were macros, while the struct and the constexpr function are passed over. SHIFTED is
    // 1 << 3 = 8, and LONG_ONE, continued over three lines, is 12 + 1 = 13.
    dir.file("ids.h",
             "#pragma once\n#include <cstdint>\n#ifndef IDS_H\n#define IDS_H\n"
             "struct S { int a; /* \"quoted\" */ };\n"
             "inline constexpr int32_t FROM_CPP = 12;\n"
             "constexpr unsigned long long SHIFTED = 1 << 3;\n"
             "constexpr int f(int x) { return x; }\n"
             "#define LONG_ONE \\\n   (FROM_CPP + \\\n    1)\n#endif\n");
    // The header is included twice and must count once. FROM_CPP is 12, so the first branch is
    // taken and the true #elif after it must be skipped; reading both would define PICK twice with
    // different values, which is an error. The skipped parts hold an #error and an open quote,
    // neither of which may be noticed. #undef then allows PICK to be set to 4.
    std::string script = "#include \"" + dir.path() + "/ids.h\"\n#include \"" + dir.path() +
                         "/ids.h\"\n"
                         "#if defined(FROM_CPP) && FROM_CPP > 10\n#define PICK 1\n#elif 1\n#define PICK 2\n#else\n#define PICK 3\n#endif\n"
                         "#ifdef NOT_THERE\n#error not read\n#endif\n"
                         "#if 0\n unparsed 'text \" here\n#endif\n"
                         "#undef PICK\n#define PICK 4\n"
                         "STRINGTABLE BEGIN FROM_CPP, \"a\" SHIFTED, \"b\" LONG_ONE, \"c\" PICK, \"d\" END\n";
    krrc::Script s = compile(script);
    std::vector<int> ids;
    // The ids come out in ascending order, not in the order of the script, which is 12, 8, 13, 4.
    for (const auto& [id, def] : s.strings) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{4, 8, 12, 13}));
}

TEST(Krrc, FilesNamedByStatements) {
    rc_test::TempDir dir;
    auto ico = rc_test::ico_file(1, {rc_test::solid(2, 2, 0xFF000000)});
    auto bmp = rc_test::bmp_file();
    dir.file("a.ico", ico);
    dir.file("a.bmp", bmp);
    dir.file("raw.bin", std::vector<uint8_t>{9, 8, 7});
    // Files are looked for beside the script that names them, then in the include folders.
    krrc::Options o = rc_test::script_options();
    // The script is given as text under the name t.rc and the three files lie in the temporary
    // folder, so this entry is what lets the statements find them.
    o.include_dirs.push_back(dir.path());
    krrc::Script s = krrc::compile_text("I ICON \"a.ico\"\nB BITMAP \"a.bmp\"\nR RCDATA \"raw.bin\"\n", "t.rc", o);
    ASSERT_EQ(s.resources.size(), 3u);
    // The whole icon file is kept as data, with its directory.
    EXPECT_EQ(s.resources[0].data, ico);
    // The first 14 bytes are the BMP file header, which is dropped; the resource starts with the
    // bitmap header.
    EXPECT_EQ(s.resources[1].data, std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));  // a packed DIB
    EXPECT_EQ(s.resources[2].data, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(Krrc, ErrorsNameFileAndLine) {
    rc_test::TempDir dir;
    // The fault is on the second line of the header, so the message must name the header and its
    // own line, not the line of the #include.
    std::string bad_h = dir.file("bad.h", "#define A 1\n#if\n#endif\n");
    // A valid cursor file, so ICON must refuse it for its kind and not for damage.
    std::string cur = dir.file("a.cur", rc_test::ico_file(2, {rc_test::solid(2, 2, 0xFF000000)}));
    std::string junk = dir.file("junk.ico", std::string("not an icon"));
    // Starts with the right two letters but is far too short to hold a header.
    std::string bmp = dir.file("junk.bmp", std::string("BMxx"));
    std::string deep_menu;
    // The popups are left open on purpose. The nesting limit must stop the compiler before it gets
    // to the missing ENDs, or the message would be a different one.
    for (int i = 0; i < 40; ++i) deep_menu += " POPUP \"p\" BEGIN";
    struct Case {
        std::string script;
        std::string where;
        std::string message;
    } cases[] = {
        {"1 MENU\nBEGIN\n MENUITEM \"x\", NO_SUCH\nEND\n", "t.rc:3", "'NO_SUCH' is not defined"},
        {"STRINGTABLE\nBEGIN\n 5, \"a\"\n 5, \"b\"\nEND\n", "t.rc:4", "string 5 is defined twice (first at t.rc:3)"},
        {"abc RCDATA BEGIN END\n\nABC RCDATA BEGIN END\n", "t.rc:3", "defined twice (first at t.rc:1)"},
        {"M MENU\nBEGIN\n MENUITEM \"x\", 1\n", "t.rc:3", "the menu is not closed by END"},
        {"D DIALOG 0, 0, 1, 1\nBEGIN\n BUTTON \"x\", 1\nEND\n", "t.rc:3", "expected a control statement or END"},
        {"M MENU\nBEGIN\n MENUITEM \"x\", 70000\nEND\n", "t.rc:3", "command id 70000 is out of range"},
        {"D DIALOG 0, 0, 40000, 1\nBEGIN\nEND\n", "t.rc:1", "width 40000 is out of range"},
        {"K ACCELERATORS\nBEGIN\n \"a\", 1, VIRTKEY\nEND\n", "t.rc:3", "a VIRTKEY letter is written in upper case"},
        {"K ACCELERATORS\nBEGIN\n \"^A\", 1, VIRTKEY\nEND\n", "t.rc:3", "use CONTROL with VIRTKEY"},
        {"K ACCELERATORS\nBEGIN\n \"A\", 1, SHIFT\nEND\n", "t.rc:3", "SHIFT and CONTROL apply only to VIRTKEY"},
        {"K ACCELERATORS\nBEGIN\n \"AB\", 1\nEND\n", "t.rc:3", "one character"},
        {"STRINGTABLE\nBEGIN\n 1, \"open\nEND\n", "t.rc:3", "string is not closed"},
        {"\n/* never\nclosed\n", "t.rc:2", "comment is not closed"},
        {"#foo\n", "t.rc:1", "unknown directive #foo"},
        {"\n#if 1\n", "t.rc:2", "#if without #endif"},
        {"#else\n", "t.rc:1", "#else without #if"},
        {"#include \"nowhere.h\"\n", "t.rc:1", "cannot find include file \"nowhere.h\""},
        {"#include <windows.h>\n", "t.rc:1", "cannot find include file"},
        {"#define A 1\n#define A 2\n", "t.rc:2", "A is defined again differently (first at t.rc:1)"},
        {"#define F(x) x\nSTRINGTABLE BEGIN F, \"x\" END\n", "t.rc:2", "F takes arguments"},
        {"#error stop here\n", "t.rc:1", "#error stop here"},
        {"#include \"" + bad_h + "\"\n", bad_h + ":2", "#if needs an expression"},
        {"V VERSIONINFO\n", "t.rc:1", "VERSIONINFO resources are not supported"},
        {"N 5 BEGIN END\n", "t.rc:1", "numbered custom types run from 256"},
        {"STRINGTABLE BEGIN 1, \"\xE4\xB8\x80\" END\n", "t.rc:1", "has no Windows-1252 form"},
        {"STRINGTABLE BEGIN 1, \"\xFF\" END\n", "t.rc:1", "not valid UTF-8"},
        {"STRINGTABLE BEGIN 1, L\"wide\" END\n", "t.rc:1", "wide strings"},
        {"R RCDATA BEGIN 70000 END\n", "t.rc:1", "does not fit in 16 bits"},
        {"STRINGTABLE BEGIN 99999999999, \"x\" END\n", "t.rc:1", "does not fit in 32 bits"},
        {"STRINGTABLE BEGIN 1 / 0, \"x\" END\n", "t.rc:1", "division by zero"},
        {"D DIALOG 0, 0, 1, 1\nBEGIN\n LTEXT \"\", 1, 0, 0, 1, 1, 0, 0, 5\nEND\n", "t.rc:3", "a help id needs DIALOGEX"},
        {"I ICON \"" + cur + "\"\n", "t.rc:1", "is a cursor, not an icon"},
        {"I ICON \"" + junk + "\"\n", "t.rc:1", "not an icon or cursor file"},
        {"I ICON \"missing.ico\"\n", "t.rc:1", "cannot find file \"missing.ico\""},
        {"B BITMAP \"" + bmp + "\"\n", "t.rc:1", "is not a BMP file"},
        {"I ICON missing.ico\n", "t.rc:1", "expected the file name in quotes"},
        {"\n\n#define BAD )\nSTRINGTABLE BEGIN BAD, \"x\" END\n", "t.rc:4", "expected string id, found ')'"},
        {"STRINGTABLE BEGIN " + std::string(300, '(') + "1" + std::string(300, ')') + ", \"x\" END", "t.rc:1",
         "expression nests too deeply"},
        {"M MENU BEGIN" + deep_menu + " END", "t.rc:1", "popups nest too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string e = compile_error(c.script);
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the place and ": error: ".
        EXPECT_EQ(e.rfind(c.where + ": error: ", 0), 0u) << e;
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
    }
}

namespace {

// Null matches only null. An absent text and an empty one are therefore different here, and a
// table that wrote "" for a missing caption would fail.
void expect_same_strings(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        EXPECT_EQ(a == nullptr, b == nullptr);
        return;
    }
    EXPECT_STREQ(a, b);
}

// Walks two menu trees in step. The one count is used for both arrays, so the caller must have
// found the counts equal first; the function does the same before it goes down into a popup. With
// a count of 0 the arrays are not touched, so they may be null. A failed ASSERT leaves only this
// call, and the levels above carry on.
void expect_same_items(const kr::MenuItem* a, const kr::MenuItem* b, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        expect_same_strings(a[i].text, b[i].text);
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].flags, b[i].flags);
        ASSERT_EQ(a[i].item_count, b[i].item_count);
        expect_same_items(a[i].items, b[i].items, a[i].item_count);
    }
}

}  // namespace

// The table the build compiled into this program equals the table built in process from
// the same script: the emitted C++ says what the compiler read.
TEST(Krrc, EmittedTableMatchesTheScript) {
    // The table linked into the program is looked up under its module name; without it there is
    // nothing to compare, so the test stops here.
    const kr::ResourceTable* linked = kr::module_resources_by_name("KRRC_FIXTURE");
    ASSERT_NE(linked, nullptr);
    krrc::Options o = rc_test::script_options();
    // Files named by the fixture are also looked for in this folder.
    o.include_dirs.push_back(KR_HOST_ICONS_DIR);
    auto built = krrc::build_table(krrc::compile_file(std::string(KR_SOURCE_DIR) + "/tests/resources/fixture.rc", o, nullptr));
    // The table is reached through built, which is kept in a variable until the end of the test
    // because mine is read throughout.
    const kr::ResourceTable* mine = built->table();

    // The loop runs to the count of one table and indexes both, so a difference must end the test
    // here.
    ASSERT_EQ(linked->string_count, mine->string_count);
    for (uint32_t i = 0; i < mine->string_count; ++i) {
        EXPECT_EQ(linked->strings[i].id, mine->strings[i].id);
        EXPECT_STREQ(linked->strings[i].text, mine->strings[i].text);
    }
    ASSERT_EQ(linked->entry_count, mine->entry_count);
    // Entries are compared by position, so both tables must also list them in the same order.
    for (uint32_t i = 0; i < mine->entry_count; ++i) {
        const kr::ResourceEntry& a = linked->entries[i];
        const kr::ResourceEntry& b = mine->entries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.type_id, b.type_id);
        expect_same_strings(a.type_name, b.type_name);
        EXPECT_EQ(a.name_id, b.name_id);
        expect_same_strings(a.name, b.name);
        ASSERT_EQ(a.size, b.size);
        // The sizes are known to be equal at this point. An entry without data may have a null
        // pointer, and memcmp must not be given one even for a length of 0.
        if (a.size) {
            EXPECT_EQ(std::memcmp(a.data, b.data, a.size), 0);
        }
        // Either both entries have a record or neither has; only after this can the two be
        // followed together.
        ASSERT_EQ(a.record == nullptr, b.record == nullptr);
        // The type number alone decides what record points to, since the cast checks nothing: 5 is
        // a dialog, 4 a menu and 9 an accelerator table, the standard Windows numbers. Entries of
        // other types are compared by their data and names only.
        if (a.type_id == 5) {
            auto& x = *static_cast<const kr::DialogTemplate*>(a.record);
            auto& y = *static_cast<const kr::DialogTemplate*>(b.record);
            EXPECT_EQ(x.extended, y.extended);
            EXPECT_EQ(x.style, y.style);
            EXPECT_EQ(x.ex_style, y.ex_style);
            EXPECT_EQ(x.x, y.x);
            EXPECT_EQ(x.y, y.y);
            EXPECT_EQ(x.cx, y.cx);
            EXPECT_EQ(x.cy, y.cy);
            EXPECT_EQ(x.help_id, y.help_id);
            expect_same_strings(x.caption, y.caption);
            expect_same_strings(x.menu_name, y.menu_name);
            EXPECT_EQ(x.menu_id, y.menu_id);
            expect_same_strings(x.class_name, y.class_name);
            expect_same_strings(x.font_face, y.font_face);
            EXPECT_EQ(x.font_size, y.font_size);
            EXPECT_EQ(x.font_weight, y.font_weight);
            EXPECT_EQ(x.font_italic, y.font_italic);
            EXPECT_EQ(x.font_charset, y.font_charset);
            // Checked before the loop, which uses the count of x to index the controls of y.
            ASSERT_EQ(x.control_count, y.control_count);
            for (uint16_t k = 0; k < x.control_count; ++k) {
                const kr::DialogControl& p = x.controls[k];
                const kr::DialogControl& q = y.controls[k];
                SCOPED_TRACE(k);
                expect_same_strings(p.class_name, q.class_name);
                expect_same_strings(p.text, q.text);
                EXPECT_EQ(p.text_id, q.text_id);
                EXPECT_EQ(p.id, q.id);
                EXPECT_EQ(p.x, q.x);
                EXPECT_EQ(p.y, q.y);
                EXPECT_EQ(p.cx, q.cx);
                EXPECT_EQ(p.cy, q.cy);
                EXPECT_EQ(p.style, q.style);
                EXPECT_EQ(p.ex_style, q.ex_style);
                EXPECT_EQ(p.help_id, q.help_id);
            }
        } else if (a.type_id == 4) {
            auto& x = *static_cast<const kr::MenuTemplate*>(a.record);
            auto& y = *static_cast<const kr::MenuTemplate*>(b.record);
            ASSERT_EQ(x.item_count, y.item_count);
            // The top-level counts were just found equal, as the helper requires; it checks those
            // of the nested popups itself.
            expect_same_items(x.items, y.items, x.item_count);
        } else if (a.type_id == 9) {
            auto& x = *static_cast<const kr::AccelTable*>(a.record);
            auto& y = *static_cast<const kr::AccelTable*>(b.record);
            ASSERT_EQ(x.count, y.count);
            for (uint16_t k = 0; k < x.count; ++k) {
                EXPECT_EQ(x.entries[k].flags, y.entries[k].flags);
                EXPECT_EQ(x.entries[k].key, y.entries[k].key);
                EXPECT_EQ(x.entries[k].cmd, y.entries[k].cmd);
            }
        }
    }
    // A few values read back by hand, so that both sides are not wrong alike.
    EXPECT_STREQ(kr::find_string(linked, 65535), "caf\xE9 \x80 \xA9");
    // A dialog found by number. Its control id 70000 does not fit in 16 bits, so this shows that
    // the emitted table keeps the full 32 bits.
    const kr::DialogTemplate* numbered = kr::find_dialog(linked, MAKEINTRESOURCE(300));
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->controls[0].id, 70000u);
    EXPECT_EQ(numbered->controls[0].help_id, 42u);
    const kr::DialogTemplate* named = kr::find_dialog(linked, "named");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->controls[3].id, 101u);
    EXPECT_EQ(named->controls[4].id, 102u);
    // Must come before the next line, which reads index 18, the last of 19 controls.
    ASSERT_EQ(named->control_count, 19);
    // WS_VISIBLE, a default for every control, is absent, so a style that was taken out stays out
    // in the emitted table.
    EXPECT_EQ(named->controls[18].style, static_cast<uint32_t>(WS_CHILD | BS_OWNERDRAW));
    // Together with the next line this covers an icon found by name and a cursor found by number.
    EXPECT_NE(kr::find_icon(linked, "KORVELIN"), nullptr);
    EXPECT_NE(kr::find_cursor(linked, MAKEINTRESOURCE(7)), nullptr);
    // A custom type is looked up by its text while the resource itself has a number, so the two
    // kinds of key are mixed in one search.
    const kr::ResourceEntry* typed = kr::find_resource(linked, "Layout", MAKEINTRESOURCE(1000));
    ASSERT_NE(typed, nullptr);
    // The exact size shows that raw data is not padded.
    EXPECT_EQ(typed->size, 1u);
}
