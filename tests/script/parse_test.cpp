/*
 * Checks the script parser from both sides: scripts it accepts are turned back into a short
 * canonical string, and scripts it refuses must give an exact message. parse_one parses a text and
 * hands its single command to describe, which walks into a dialog block's steps by calling itself,
 * so one string comparison covers a whole nested block. The refusal table calls the parser
 * directly, since it checks the returned false as well as the message. Each call uses its own
 * command list and error string, so the cases don't depend on their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kr/script.h"
#include "win32.h"

namespace {

// A command in a canonical short form, so that a table can say what a line means.
std::string describe(const kr::ScriptCommand& c) {
    // The command's name comes first and add puts one space before each further part, so the
    // result has no trailing space to allow for in the tables.
    std::string s = kr::script_op_name(c.op);
    auto add = [&](const std::string& part) { s += " " + part; };
    switch (c.op) {
        case kr::ScriptOp::Move:
        case kr::ScriptOp::Click:
        case kr::ScriptOp::DblClick:
        case kr::ScriptOp::Down:
        case kr::ScriptOp::Up:
            // The parts come out in a fixed order whatever order the line used: "click screen 1 2
            // CTRL middle" becomes "click screen 1,2 middle ctrl". A left button prints nothing,
            // so "down 5 6" and an explicit left would look the same here.
            if (c.screen) add("screen");
            add(std::to_string(c.x) + "," + std::to_string(c.y));
            if (c.button == kr::ScriptButton::Right) add("right");
            if (c.button == kr::ScriptButton::Middle) add("middle");
            break;
        case kr::ScriptOp::Key:
            add("vk=" + std::to_string(c.vk));
            // A named key has no character, so "key ESC" gives only "vk=27", while "key a ctrl"
            // gives "vk=65 ch=a ctrl".
            if (c.ch) add(std::string("ch=") + c.ch);
            break;
        case kr::ScriptOp::Clock: {
            char text[64];
            // The weekday is printed although a clock line never states one, which checks that the
            // parser worked it out: 2024-02-29 must give wd4, a Thursday, as SYSTEMTIME counts
            // from Sunday as 0.
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wd%d", c.when.wYear, c.when.wMonth,
                          c.when.wDay, c.when.wHour, c.when.wMinute, c.when.wSecond, c.when.wDayOfWeek);
            add(text);
            break;
        }
        case kr::ScriptOp::Shot:
            add(c.text);
            // A shot line without an area word ends up as "screen", so the default is visible in
            // the expected text.
            add(c.area == kr::ShotArea::Frame ? "frame" : c.area == kr::ShotArea::View ? "view" : "screen");
            break;
        case kr::ScriptOp::Set:
        case kr::ScriptOp::Check:
        case kr::ScriptOp::Select:
        case kr::ScriptOp::ControlClick:
        case kr::ScriptOp::Press:
            add("#" + std::to_string(c.control));
            // A check line prints its state even when by_number is not set. For select the flag
            // tells an index from an item's text: "select 103 2" gives "#103 2" and "select 104
            // \"Metres\"" gives "#104 [Metres]".
            if (c.op == kr::ScriptOp::Check || c.by_number) add(std::to_string(c.number));
            if (c.op == kr::ScriptOp::Set || (c.op == kr::ScriptOp::Select && !c.by_number)) add("[" + c.text + "]");
            break;
        default:
            // The "-" form of menu and file stands alone: when cancel is set, neither a number nor
            // a text is printed, whatever those fields hold.
            if (c.cancel) add("-");
            else if (c.op == kr::ScriptOp::Answer || c.op == kr::ScriptOp::Command || c.op == kr::ScriptOp::Wait ||
                     c.op == kr::ScriptOp::ExpectStatus || c.by_number)
                add(std::to_string(c.number));
            // Brackets mark a text, so "menu 1203" and "menu \"1203\"" stay different: "menu 1203"
            // against "menu [1203]". Type and ExpectStatus print their brackets even around an
            // empty text, because there an empty text is a real argument and "type \"\"" must give
            // "type []".
            if (!c.cancel && (c.has_text || (!c.text.empty() && !c.by_number) || c.op == kr::ScriptOp::ExpectStatus ||
                              c.op == kr::ScriptOp::Type))
                add("[" + c.text + "]");
    }
    // Modifiers are printed for whichever operation carries them, in the order shift, ctrl, alt,
    // so a flag set by mistake on another command would show up as a mismatch.
    if (c.shift) add("shift");
    if (c.ctrl) add("ctrl");
    if (c.alt) add("alt");
    // Each step of a block gets its own braces, and an inner dialog nests them: "dialog 200
    // {dialog [INNER] {press #2}} {press #1}".
    for (const kr::ScriptCommand& step : c.steps) s += " {" + describe(step) + "}";
    return s;
}

// Folds three outcomes into one string: the description of a single command, "error: " with the
// parser's message, or "commands: " with the count when the text held none or several. A wrong
// count therefore fails a comparison instead of reading past the list. A dialog block counts as
// one command, since its lines are held in its steps.
std::string parse_one(const std::string& text) {
    std::vector<kr::ScriptCommand> commands;
    std::string error;
    if (!kr::script_parse(text, &commands, &error)) return "error: " + error;
    if (commands.size() != 1) return "commands: " + std::to_string(commands.size());
    return describe(commands[0]);
}

// Besides the plain forms, the table pins down the edges of the word rules. A # starts a comment
// only at the start of a word, so "type a#b" keeps it and "key \"#\"" needs the quotes. Command
// names and options are matched without regard to case. Quoted digits are a text, not an id.
TEST(ScriptParse, EveryCommand) {
    struct Case {
        const char* line;
        const char* meaning;
    };
    // Keys are given as Windows virtual-key codes and answers as message box results: ESC is 27,
    // yes is IDYES, 6. "key \"#\"" expects 51, the code of the 3 key, with the character kept
    // beside it and no shift flag.
    const Case cases[] = {
        {"move 10 20", "move 10,20"},
        {"move screen -5 1023", "move screen -5,1023"},
        {"click 1 2", "click 1,2"},
        {"click 1 2 right shift ctrl", "click 1,2 right shift ctrl"},
        {"click screen 1 2 CTRL middle", "click screen 1,2 middle ctrl"},
        {"dblclick 3 4", "dblclick 3,4"},
        {"down 5 6 right", "down 5,6 right"},
        {"up 5 6", "up 5,6"},
        {"key ESC", "key vk=27"},
        {"key enter shift ctrl alt", "key vk=13 shift ctrl alt"},
        {"key F12", "key vk=123"},
        {"key PGDN", "key vk=34"},
        {"key a ctrl", "key vk=65 ch=a ctrl"},
        {"key \"#\"", "key vk=51 ch=#"},
        {"key \" \"", "key vk=32 ch= "},
        {"key /", "key vk=191 ch=/"},
        {"type hello", "type [hello]"},
        {"type \"two words \\\"quoted\\\" \\\\ end\"", "type [two words \"quoted\" \\ end]"},
        {"type \"\"", "type []"},
        {"command 1000", "command 1000"},
        {"command IDM_EXIT", "command 1203"},
        {"command idm_draw_line_single", "command 1000"},
        {"wait 500", "wait 500"},
        {"wait 0", "wait 0"},
        {"answer yes", "answer 6"},
        {"answer Cancel \"Save changes\"", "answer 2 [Save changes]"},
        {"answer retry", "answer 4"},
        {"menu 1203", "menu 1203"},
        {"menu IDM_EXIT", "menu 1203"},
        {"menu \"Copy\"", "menu [Copy]"},
        {"menu \"1203\"", "menu [1203]"},
        {"menu -", "menu -"},
        {"file \"C:\\temp\\plan.zrd\"", "file [C:\\temp\\plan.zrd]"},
        {"file /tmp/plan.zrd", "file [/tmp/plan.zrd]"},
        {"file -", "file -"},
        {"clock 2024-02-29 23:59:58", "clock 2024-02-29 23:59:58 wd4"},
        {"shot out.png", "shot out.png screen"},
        {"shot \"a b.PNG\" view", "shot a b.PNG view"},
        {"shot f.png frame", "shot f.png frame"},
        {"expect status 9901 \"Start point\"", "expect status 9901 [Start point]"},
        {"expect status 9907 \"\"", "expect status 9907 []"},
        {"expect file plan.zrd", "expect file [plan.zrd]"},
        {"expect dialog OPENABORT", "expect dialog [OPENABORT]"},
        {"expect dialog 105", "expect dialog 105"},
        {"   click 1 2   # a comment", "click 1,2"},
        {"type a#b", "type [a#b]"},
        {"dialog TITLE\n set 101 abc\n check 102 1\n select 103 2\n select 104 \"Metres\"\n click 105\n"
         " wait 500\n expect dialog TITLE\n answer ok\n file -\n menu 7\n press 1\nend",
         "dialog [TITLE] {set #101 [abc]} {check #102 1} {select #103 2} {select #104 [Metres]} {click #105}"
         " {wait 500} {expect dialog [TITLE]} {answer 1} {file -} {menu 7} {press #1}"},
        {"dialog 200\n dialog INNER\n  press 2\n end\n press 1\nend",
         "dialog 200 {dialog [INNER] {press #2}} {press #1}"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_one(c.line), c.meaning) << c.line;
}

TEST(ScriptParse, BlankLinesCommentsAndLineEnds) {
    std::vector<kr::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(kr::script_parse("# a script\r\n\r\n  \t\nwait 5\r\n# end\nwait 6", &commands, &error)) << error;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[1].line, 6);
    EXPECT_EQ(commands[1].number, 6);
}

TEST(ScriptParse, TextsBecomeWindows1252) {
    // The scripts are UTF-8 and the parsed texts Windows-1252, so several bytes shrink to one: C2
    // B0, the degree sign, becomes B0, and E2 82 AC, the euro sign, becomes 80.
    EXPECT_EQ(parse_one("type \"45\xC2\xB0 \xE2\x82\xAC\""), "type [45\xB0 \x80]");
    EXPECT_EQ(parse_one("type \"\xE4\xB8\xAD\""),
              "error: line 1: not UTF-8, or a character that Windows-1252 lacks");
    // C3 opens a two-byte sequence, but the closing quote follows it. Broken UTF-8 gives the same
    // message as a valid character without a Windows-1252 code, such as the one in the check
    // above.
    EXPECT_EQ(parse_one("type \"\xC3\""), "error: line 1: not UTF-8, or a character that Windows-1252 lacks");
}

TEST(ScriptParse, BadLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"jump 1 2", "line 1: jump: unknown command"},
        {"wait 1\nmove 1", "line 2: move: needs Y"},
        {"move 1 2 3", "line 1: move: unexpected \"3\""},
        {"move 1 40000", "line 1: move: Y must be a number from -32768 to 32767, not \"40000\""},
        {"click 1 2 left right", "line 1: click: more than one button"},
        {"click 1 2 shift shift", "line 1: click: \"shift\" given twice"},
        {"click 1 2 alt", "line 1: click: unknown option \"alt\""},
        {"dblclick 1 2 right", "line 1: dblclick: unexpected \"right\""},
        {"down 1 2 shift", "line 1: down: unknown option \"shift\""},
        {"key", "line 1: key: needs a key"},
        {"key ESCAPE", "line 1: key: unknown key \"ESCAPE\" (a printable character or a key name)"},
        {"key F13", "line 1: key: unknown key \"F13\" (a printable character or a key name)"},
        {"type a b", "line 1: type: unexpected \"b\""},
        {"type", "line 1: type: needs a text"},
        {"command", "line 1: command: needs an id"},
        {"command IDM_NO_SUCH_THING", "line 1: command: unknown command name IDM_NO_SUCH_THING"},
        {"command 70000", "line 1: command: a command id is from 0 to 65535, not 70000"},
        {"command draw", "line 1: command: \"draw\" is neither a number nor an IDM_ name"},
        {"wait -1", "line 1: wait: milliseconds must be a number from 0 to 2147483647, not \"-1\""},
        {"wait 1s", "line 1: wait: milliseconds must be a number from 0 to 2147483647, not \"1s\""},
        {"wait \"5\"", "line 1: wait: milliseconds must be a number from 0 to 2147483647, not \"5\""},
        {"answer maybe", "line 1: answer: unknown button \"maybe\" (ok, cancel, yes, no, retry, abort, ignore)"},
        {"answer ok a b", "line 1: answer: unexpected \"b\""},
        {"menu", "line 1: menu: needs an id, a text or -"},
        {"file", "line 1: file: needs a path or -"},
        {"clock 2026-02-29 10:00:00", "line 1: clock: 2026-02-29 10:00:00 is no date and time"},
        {"clock 2026-1-5 10:00:00", "line 1: clock: the date and time are written YYYY-MM-DD HH:MM:SS"},
        {"clock 2026-01-05 24:00:00", "line 1: clock: 2026-01-05 24:00:00 is no date and time"},
        {"click 1 2\nclock 2026-01-05 10:00:00", "line 2: clock must come before the first input command"},
        {"shot picture.bmp", "line 1: shot: the file must end in .png"},
        {"shot a.png window", "line 1: shot: unknown area \"window\" (frame or view)"},
        {"expect", "line 1: expect: needs status, file or dialog"},
        {"expect colour 5", "line 1: expect: unknown check \"colour\" (status, file or dialog)"},
        {"expect status x y", "line 1: expect status: a pane must be a number from 0 to 65535, not \"x\""},
        {"expect status 9901", "line 1: expect status: needs a text"},
        {"type \"open", "line 1: a quoted word has no closing quote"},
        {"type \"a\"b", "line 1: a closing quote must end its word"},
        {"type a\"b\"", "line 1: a quote inside a word (quote the whole word)"},
        {"\"wait\" 5", "line 1: a command is not quoted"},
        {"end", "line 1: end without a dialog"},
        {"dialog A\n press 1", "line 1: dialog A has no end"},
        {"dialog A\n dialog B\n end", "line 1: dialog A has no end"},
        {"dialog A\n move 1 2\nend", "line 2: move: not a line of a dialog block (set, check, select, click, "
                                     "press, cell, cellclick, cellbutton, celldrag, key, type, wait, expect dialog, "
                                     "expect cell, expect text, shot, answer, menu, file, dialog, end)"},
        {"dialog A\n cell 1001 2\nend", "line 2: cell: needs a column"},
        {"dialog A\n shot open.bmp\nend", "line 2: shot: the file must end in .png"},
        {"dialog A\n cell 1001 2 x\nend", "line 2: cell: a column must be a number from 0 to 65535, not \"x\""},
        {"dialog A\n celldrag 1001 2 1 3\nend", "line 2: celldrag: needs a column"},
        {"dialog A\n expect cell 1001 2 1\nend", "line 2: expect cell: needs a text"},
        {"dialog A\n expect text 2000\nend", "line 2: expect text: needs a text"},
        {"dialog A\n check 5 2\nend", "line 2: check: the state must be a number from 0 to 1, not \"2\""},
        {"dialog A\n expect status 1 x\nend",
         "line 2: expect: inside a dialog only expect dialog, expect cell or expect text"},
        {"dialog A\nend x", "line 2: end: unexpected \"x\""},
        {"dialog", "line 1: dialog: needs a dialog name or number"},
    };
    for (const Case& c : cases) {
        // New outputs for each case keep a message left by the previous one from satisfying the
        // comparison.
        std::vector<kr::ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(kr::script_parse(c.text, &commands, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
