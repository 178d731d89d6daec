/*
 * Plays small scripts headlessly and compares the status each run ends with, what the test windows
 * received and the exact transcript. A test calls start, then either calls the box, dialog and
 * transcript functions directly or makes a frame and pumps messages with loop, which lets the
 * script feed its commands in. A run that ends early throws RunEnded, which box and loop turn back
 * into a status. The driver's input handler outlives a single run, so tests that replace it put
 * the old one back. The last test needs no run and covers the command line options.
 */
#include <chrono>
#include <cstdlib>

#include "kr/clock.h"
#include "kr/png.h"
#include "script_fixture.h"

namespace {

// Shows a box inside a run; answers its result or the status the run ended with.
int box(const char* text, UINT type, int* result) {
    // A box the script can't answer ends the run from inside MessageBox. The exception then skips
    // the assignment, so *result keeps the caller's value, and a return of 0 means that the box
    // was really answered.
    try {
        *result = MessageBox(HWND(), text, "Korvelin", type);
        return 0;
    } catch (const RunEnded& e) {
        return e.status;
    }
}

// The text after the answer must occur somewhere in the box's message, here "changes" in "Save
// changes to". The box takes the script's no, not a default of its own.
TEST_F(ScriptRun, AQueuedAnswerMeetsItsBox) {
    ASSERT_EQ(start("answer no \"changes\"\n"), 0);
    int result = 0;
    UINT type = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL;
    ASSERT_EQ(box("Save changes to \"plan\"?\nC:\\work", type, &result), 0);
    EXPECT_EQ(result, IDNO);
    MessageBeep(MB_ICONHAND);
    // The log holds the one explicit beep and nothing else, so showing a box with an icon must not
    // add an entry.
    EXPECT_EQ(kr::beep_log(), std::vector<UINT>{MB_ICONHAND});
    // Quotes, backslashes and the line break of the message are escaped, which keeps each box on a
    // single transcript line.
    EXPECT_EQ(transcript(), "box \"Korvelin\" \"Save changes to \\\"plan\\\"?\\nC:\\\\work\" -> no\n");
    ASSERT_EQ(kr::message_box_log().size(), 1u);
    const kr::MessageBoxRecord& shown = kr::message_box_log()[0];
    EXPECT_EQ(shown.type, type) << "buttons, icon, default button and modality are kept";
    EXPECT_EQ(shown.caption, "Korvelin");
    EXPECT_EQ(shown.result, IDNO);
    EXPECT_EQ(kr::run_finish(), 0);
}

TEST_F(ScriptRun, BoxesTheScriptCannotAnswerEndTheRunAtOnce) {
    struct Case {
        const char* script;
        UINT type;
        int status;
        const char* error;
    };
    // An answer that is missing, of the wrong kind or for a button the box lacks gives status 2. A
    // text that doesn't match the box gives 3, the status of a failed expectation. In the second
    // case yes is refused because an MB_OK box has only ok.
    const Case cases[] = {
        {"", MB_OK, 2, "error \"unanswered box \\\"Korvelin\\\" \\\"Drawing is full\\\"\"\n"},
        {"answer yes\n", MB_OK | MB_ICONHAND, 2,
         "error \"line 1: answer yes does not fit box \\\"Korvelin\\\" \\\"Drawing is full\\\" (its buttons: ok)\"\n"},
        {"answer ok \"Drawing is empty\"\n", MB_OK, 3,
         "error \"line 1: box \\\"Korvelin\\\" \\\"Drawing is full\\\" does not contain \\\"Drawing is empty\\\"\"\n"},
        {"menu 5\n", MB_OK, 2,
         "error \"line 1: menu answers a menu, not box \\\"Korvelin\\\" \\\"Drawing is full\\\"\"\n"},
        {"dialog OPENABORT\nend\n", MB_YESNOCANCEL, 2,
         "error \"line 1: dialog answers a dialog, not box \\\"Korvelin\\\" \\\"Drawing is full\\\"\"\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(start(c.script), 0);
        // No button has the id -1, so the value shows whether MessageBox ever returned.
        int result = -1;
        EXPECT_EQ(box("Drawing is full", c.type, &result), c.status) << c.script;
        EXPECT_EQ(result, -1) << "the box never returned";
        EXPECT_EQ(transcript(), c.error) << c.script;
    }
}

TEST_F(ScriptRun, AnswersAreReadAheadUpToTheNextInputCommand) {
    // Boxes at start-up, before the program first waits, take the answers that stand
    // before the first input command; that command stays where it is.
    ASSERT_EQ(start("answer ok\n# two\nanswer yes\ncommand 5\nanswer no\n"), 0);
    // The first two boxes take "answer ok" and "answer yes", and the comment between them is
    // passed over. The third box finds "command 5" next and fails with status 2, although an
    // "answer no" stands behind it: reading ahead must not jump over input, or later answers would
    // go to earlier boxes.
    int first = 0, second = 0, third = 0;
    EXPECT_EQ(box("one", MB_OKCANCEL, &first), 0);
    EXPECT_EQ(box("two", MB_YESNO, &second), 0);
    EXPECT_EQ(first, IDOK);
    EXPECT_EQ(second, IDYES);
    ASSERT_NE(kr::script_peek(), nullptr);
    EXPECT_EQ(kr::script_peek()->op, kr::ScriptOp::Command);
    EXPECT_EQ(box("three", MB_YESNO, &third), 2);
    EXPECT_EQ(kr::script_peek()->op, kr::ScriptOp::Command) << "still pending";
}

TEST_F(ScriptRun, DialogAnswersMustNameTheirTemplate) {
    // Names are matched without regard to case, so the block "password" serves the template
    // "PASSWORD", and a number in the script matches a template given by MAKEINTATOM. The closing
    // end is not a step, which leaves two steps in the first block.
    ASSERT_EQ(start("dialog password\n set 101 secret\n press 1\nend\ndialog 105\nend\ndialog TITLE\nend\n"), 0);
    kr::ScriptCommand a = kr::script_take_dialog_answer("PASSWORD");
    EXPECT_EQ(a.steps.size(), 2u);
    EXPECT_EQ(kr::script_take_dialog_answer(MAKEINTATOM(105)).line, 5);
    try {
        kr::script_take_dialog_answer("OPENABORT");
        FAIL() << "the run should have ended";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(transcript(), "error \"line 7: dialog TITLE is not dialog OPENABORT\"\n");
}

// A modal dialog as the window layer runs one: its `dialog` block drives its loop, and a
// `press` line ends it with the button's id.
constexpr UINT kEndDialog = WM_APP + 1;
// Sent to the frame by a click line, so that the box opens while the dialog's loop dispatches
// messages and not inside the input handler.
constexpr UINT kRaiseBox = WM_APP + 2;
// Filled by both the input handler and the dialog's timer, so its order shows how script lines and
// passing time interleave. The test clears it before the run.
std::vector<std::string> g_dialog_log;

// Takes the block for this template and makes it the current one, after which GetMessage draws the
// script's lines from it. The block must be entered before the loop starts and left after it.
// Leaving comes before the transcript line, so a block with unused lines ends the run without a
// "dialog SETUP -> 2" entry.
INT_PTR CALLBACK run_fake_dialog(LPCSTR name) {
    kr::ScriptCommand answer = kr::script_take_dialog_answer(name);
    kr::script_enter_block(answer);
    // With a period of 500 ms the block's "wait 600" passes exactly one tick, which proves that
    // script time also drives timers inside a modal loop.
    UINT_PTR timer = SetTimer(HWND(), 0, 500, [](HWND, UINT, UINT_PTR, DWORD) { g_dialog_log.push_back("tick"); });
    INT_PTR result = -1;
    MSG m;
    while (GetMessage(&m, HWND(), 0, 0)) {
        // kEndDialog is posted without a window, so DispatchMessage has no procedure to give it
        // to. It has to be caught here, with the button's id in wParam as the dialog's result.
        if (m.message == kEndDialog) {
            result = static_cast<INT_PTR>(m.wParam);
            break;
        }
        DispatchMessage(&m);
    }
    KillTimer(HWND(), timer);
    kr::script_leave_block();
    kr::transcript_dialog(name, result);
    return result;
}

// Stands in for the window layer's input handler. A return of 0 means that the line was carried
// out; any other value becomes the run's status, with *error as its message. Lines such as answer
// and wait are dealt with before they get here, so the default case marks a line that should not
// arrive.
int dialog_lines(const kr::ScriptCommand& c, std::string* error) {
    switch (c.op) {
        case kr::ScriptOp::Set:
            g_dialog_log.push_back("set " + std::to_string(c.control) + " " + c.text);
            return 0;
        case kr::ScriptOp::ControlClick:
            // Posting lets the handler return first, so the box appears later from the dialog's
            // own loop and takes the "answer ok inside" queued in the block.
            PostMessage(kr::driver_frame(), kRaiseBox, 0, 0);
            return 0;
        case kr::ScriptOp::Press:
            PostMessage(HWND(), kEndDialog, static_cast<WPARAM>(c.control), 0);
            return 0;
        case kr::ScriptOp::ExpectDialog:
            // The current block may be null when no dialog is running. The comparison is exact and
            // uses the name as the script wrote it, so "expect dialog setup" fits the block
            // "dialog setup" although the template is SETUP.
            if (kr::script_current_block() && kr::script_current_block()->text == c.text) return 0;
            *error = "dialog " + c.text + " is not open";
            return 3;
        default:
            *error = "unexpected";
            return 1;
    }
}

// One command opens the dialog and then a box, so the second box shows that answers after the
// block are used again once the dialog has closed. Other messages go on to test_frame_proc, which
// still has to handle closing and quitting.
LRESULT CALLBACK dialog_frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND) {
        run_fake_dialog("SETUP");
        MessageBox(hwnd, "after the dialog", "Test", MB_YESNO);
        return 0;
    }
    if (msg == kRaiseBox) {
        MessageBox(hwnd, "inside the dialog", "Test", MB_OK);
        return 0;
    }
    return test_frame_proc(hwnd, msg, wparam, lparam);
}

TEST_F(ScriptRun, ADialogBlockDrivesItsDialog) {
    // Kept so that the end of the test can put it back, since a handler stays set from one start
    // to the next.
    kr::DriverInputHandler window_layer = kr::driver_input_handler();
    kr::driver_set_input_handler(dialog_lines);
    const std::string block =
        "dialog setup\n"
        " set 101 \"12.5\"\n"
        " answer ok inside\n"  // the dialog's own answers go first
        " click 7\n"
        " wait 600\n"
        " expect dialog setup\n"
        " press 1\n"
        "end\n"
        "answer yes after\n"
        "command 1\n";
    ASSERT_EQ(start(block), 0);
    make_frame();
    // make_frame always creates a window with test_frame_proc, so the procedure has to be swapped
    // after each make_frame and before loop delivers the first command.
    SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialog_frame_proc));
    g_dialog_log.clear();
    EXPECT_EQ(loop(), 0);
    EXPECT_EQ(g_dialog_log, (std::vector<std::string>{"set 101 12.5", "tick"}));
    // The inner box is recorded before its dialog because the dialog's line is written only when
    // it ends. The name comes from the template, SETUP, not from the script's lower-case spelling.
    EXPECT_EQ(transcript(), "box \"Test\" \"inside the dialog\" -> ok\n"
                            "dialog SETUP -> 1\n"
                            "box \"Test\" \"after the dialog\" -> yes\n");

    // Lines that run out while the dialog waits, or that are left when it ended.
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"dialog SETUP\n set 1 a\nend\ncommand 1\n",
         "error \"line 1: dialog SETUP still waits after the last line of its block\"\n"},
        {"dialog SETUP\n press 2\n set 1 a\nend\ncommand 1\n",
         "error \"line 3: dialog SETUP ended before this line was used\"\n"},
        {"dialog SETUP\n expect dialog OTHER\nend\ncommand 1\n",
         "error \"line 2: dialog OTHER is not open\"\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(start(c.script), 0);
        make_frame();
        SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialog_frame_proc));
        EXPECT_NE(loop(), 0) << c.script;
        EXPECT_EQ(transcript(), c.error) << c.script;
    }
    kr::driver_set_input_handler(window_layer);
}

TEST_F(ScriptRun, CommandsGoToTheFrameAndTheEndClosesIt) {
    // The test frame only logs IDM_EXIT and does not act on it, so the run goes on through the
    // wait. The "close" in the log therefore comes from the script's end, and the closed frame
    // then quits the loop.
    ASSERT_EQ(start("command 1000\ncommand IDM_EXIT\nwait 100\n"), 0);
    make_frame();
    EXPECT_EQ(loop(), 0);
    EXPECT_EQ(g_frame_log, (std::vector<std::string>{"command 1000", "command 1203", "close"}));
    EXPECT_FALSE(IsWindow(frame_));
    EXPECT_EQ(transcript(), "");
}

TEST_F(ScriptRun, ChecksAgainstPanesAndFiles) {
    write("exists.zrd", "x");
    std::string script = "expect status 9907 \"Draw Single Line\"\nexpect status 9901 \"\"\nexpect file \"" +
                         path("exists.zrd") + "\"\n";
    ASSERT_EQ(start(script + "expect file \"" + path("missing.zrd") + "\"\n"), 0);
    make_frame();
    // Besides writing a transcript line, this stores the pane's text, which the expect status
    // lines are compared with.
    kr::transcript_status(9907, "Draw Single Line");
    EXPECT_EQ(loop(), 3);
    EXPECT_EQ(transcript(), "status 9907 \"Draw Single Line\"\nerror \"line 4: the file \\\"" + path("missing.zrd") +
                                "\\\" does not exist\"\n");

    ASSERT_EQ(start("expect status 9901 \"Start point\"\n"), 0);
    make_frame();
    kr::transcript_status(9901, "Next point");
    EXPECT_EQ(loop(), 3);
    EXPECT_EQ(transcript(), "status 9901 \"Next point\"\n"
                            "error \"line 1: status pane 9901 shows \\\"Next point\\\", not \\\"Start point\\\"\"\n");
}

TEST_F(ScriptRun, WhatTheRunNeverUsedFailsIt) {
    // An answer queued and never asked for.
    ASSERT_EQ(start("answer ok\ncommand 1\n"), 0);
    make_frame();
    // The command itself runs well. The status comes from the leftover answer, since a box that
    // the script expected never appeared.
    EXPECT_EQ(loop(), 2);
    EXPECT_EQ(transcript(), "error \"line 1: answer was never used\"\n");
    // Lines after the program's own Exit.
    ASSERT_EQ(start("command 1\nwait 10\n"), 0);
    make_frame();
    MSG m;
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    DestroyWindow(frame_);  // the program exits on the command
    EXPECT_EQ(kr::run_finish(), 2);
    EXPECT_EQ(transcript(), "error \"line 2: the program ended before this line\"\n");
}

TEST_F(ScriptRun, InputForWindowsGoesThroughTheLayersHandler) {
    // The window layer's own handler needs a drawing view for view coordinates.
    ASSERT_EQ(start("click 10 10\n"), 0);
    make_frame();
    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(transcript(), "error \"line 1: click: there is no drawing view for X Y (write screen X Y)\"\n");

    // Without a layer the input commands are refused; with another, its answer decides.
    kr::DriverInputHandler window_layer = kr::driver_input_handler();
    // A null handler stands for a program without a window layer: the run ends with status 1
    // instead of passing over the click.
    kr::driver_set_input_handler(nullptr);
    ASSERT_EQ(start("click 10 10\n"), 0);
    make_frame();
    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(transcript(), "error \"line 1: click is not available yet\"\n");
    kr::driver_set_input_handler([](const kr::ScriptCommand& c, std::string* error) {
        if (c.op == kr::ScriptOp::ExpectDialog) {
            *error = "no dialog " + c.text + " is open";
            return 3;
        }
        // The click's X serves as the command id, so "click 7 7" must show up as "command 7" in
        // the frame's log. This proves that the parsed coordinates reach the handler.
        PostMessage(kr::driver_frame(), WM_COMMAND, c.x, 0);
        return 0;
    });
    ASSERT_EQ(start("click 7 7\nexpect dialog TITLE\n"), 0);
    make_frame();
    EXPECT_EQ(loop(), 3);
    kr::driver_set_input_handler(window_layer);
    EXPECT_EQ(g_frame_log, std::vector<std::string>{"command 7"});
    EXPECT_EQ(transcript(), "error \"line 2: no dialog TITLE is open\"\n");
}

TEST_F(ScriptRun, ScreenshotsOfTheScreenAndClearFailuresForViews) {
    ASSERT_EQ(start("shot " + path("a.png") + "\n"), 0);
    make_frame();
    EXPECT_EQ(loop(), 0);
    kr::Image img;
    EXPECT_TRUE(kr::png_read(path("a.png").c_str(), img));
    EXPECT_GT(img.width, 0);
    // A picture of the screen needs no view, but the view area does, so the same frame now gives
    // status 1 and a message.
    ASSERT_EQ(start("shot " + path("b.png") + " view\n"), 0);
    make_frame();
    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(transcript(), "error \"line 1: there is no current view to take a picture of\"\n");
}

TEST_F(ScriptRun, TheTranscriptRecordsWhatTheSystemReports) {
    ASSERT_EQ(start(""), 0);
    kr::transcript_status(9907, "");
    kr::transcript_dialog("PASSWORD", 1);
    // A template given by number is written in decimal, and a negative result is kept as it is.
    kr::transcript_dialog(MAKEINTATOM(105), -1);
    // A dialog name is quoted only when it needs it, here for its space, unlike menu and file
    // texts. A null menu text or path is written as "-", the same sign that cancels in a script.
    kr::transcript_dialog("TWO WORDS", 2);
    kr::transcript_menu("&Copy", 1130);
    kr::transcript_menu(nullptr, 0);
    kr::transcript_file("C:\\plans\\a.zrd");
    kr::transcript_file(nullptr);
    // The pane keeps the Windows-1252 byte B0, while the transcript is UTF-8 and shows it as C2
    // B0.
    kr::transcript_status(9901, "45\xB0");
    EXPECT_EQ(kr::transcript_pane_text(9901), "45\xB0");
    EXPECT_EQ(kr::transcript_pane_text(9999), "");
    EXPECT_EQ(transcript(),
              "status 9907 \"\"\n"
              "dialog PASSWORD -> 1\n"
              "dialog 105 -> -1\n"
              "dialog \"TWO WORDS\" -> 2\n"
              "menu \"&Copy\" -> 1130\n"
              "menu - -> 0\n"
              "file \"C:\\\\plans\\\\a.zrd\"\n"
              "file -\n"
              "status 9901 \"45\xC2\xB0\"\n");
}

// What a person reads of a run's time (a drawing's date, a log) starts at the real date
// and time (to the minute) unless the script sets the clock; the clock moves only as the
// script lets time pass either way.
TEST_F(ScriptRun, DatesAreRealUnlessTheScriptSetsTheClock) {
    const auto real_seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    ASSERT_EQ(start("wait 600000\n"), 0);
    make_frame();
    const DWORD ticks = GetTickCount();
    const int64_t started = kr::clock_unix_seconds();
    // The start time is cut down to a whole minute, so it can lie up to 59 seconds behind the real
    // time. The limit of 65 leaves a few seconds for the test itself to run.
    EXPECT_EQ(started % 60, 0) << "a whole minute";
    EXPECT_LE(real_seconds() - started, 65);
    EXPECT_GE(real_seconds() - started, 0);
    EXPECT_EQ(GetTickCount(), ticks) << "time moves only when told";
    EXPECT_EQ(kr::clock_unix_seconds(), started);
    EXPECT_EQ(loop(), 0);
    // The wait of 600000 ms must move both clocks by the same amount: the tick count by 600000 and
    // the date by 600 seconds. Time that really passes during the test must not be added.
    EXPECT_EQ(GetTickCount() - ticks, 600000u);
    EXPECT_EQ(kr::clock_unix_seconds(), started + 600) << "the wait passed, and nothing else";

    // A set clock tells its time from the run's start, before its line is reached; the
    // next run is real again.
    ASSERT_EQ(start("clock 2030-06-01 12:00:00\nwait 1000\n"), 0);
    make_frame();
    SYSTEMTIME t{};
    // Read before loop has processed a single script line, so the date can only come from the
    // clock line being applied at the start.
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2030);
    EXPECT_EQ(t.wMonth, 6);
    EXPECT_EQ(t.wHour, 12);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(loop(), 0);
    ASSERT_EQ(start("wait 10\n"), 0);
    // The absolute difference also catches a clock left in 2030 by the previous run, which would
    // be ahead of the real time.
    EXPECT_LE(std::llabs(kr::clock_unix_seconds() - real_seconds()), 65);
}

TEST_F(ScriptRun, StartRefusesABadScriptBeforeAnythingRuns) {
    // The first line is valid, yet nothing of it runs: the whole script is parsed first, and a bad
    // line gives status 2 with its message in the transcript.
    EXPECT_EQ(start("wait 10\nwait ten\n"), 2);
    EXPECT_EQ(transcript(), "error \"line 2: wait: milliseconds must be a number from 0 to 2147483647, not "
                            "\\\"ten\\\"\"\n");
    kr::PlatformOptions options;
    options.headless = true;
    options.script = path("no-such.script");
    // A script that can't be read gives 1, which keeps it apart from the 2 of a script that is
    // wrong.
    EXPECT_EQ(kr::run_start(options), 1);
}

TEST(PlatformOptions, TakenOffTheCommandLine) {
    const char* argv[] = {"korvelin", "-Dplan.zrd", "--headless", "--script", "run.script", "--screen=800x600",
                          "--transcript", "-", "--shot", "end.PNG", "-Uabc", "two words"};
    kr::PlatformOptions o;
    std::string error;
    // Values may follow as the next word or after "=", as --script and --screen show. Words
    // without a double dash, "-Dplan.zrd" among them, are left for the program in their order, and
    // the program's own name is dropped.
    ASSERT_TRUE(kr::parse_platform_options(12, argv, &o, &error)) << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "run.script");
    EXPECT_EQ(o.transcript, "-");
    EXPECT_EQ(o.screen_width, 800);
    EXPECT_EQ(o.screen_height, 600);
    EXPECT_EQ(o.shot, "end.PNG");
    EXPECT_EQ(o.rest, (std::vector<std::string>{"-Dplan.zrd", "-Uabc", "two words"}));
    // Only the word with a space gets quotes, so that joining doesn't split it into two.
    EXPECT_EQ(kr::join_command_line(o.rest), "-Dplan.zrd -Uabc \"two words\"");

    struct Bad {
        std::vector<const char*> args;
        const char* error;
    };
    // Both sides of the screen size are checked, so 0 and 99999 fail against the range of 1 to
    // 16384. An empty value after "=" counts as missing, and a flag such as --headless refuses a
    // value instead of ignoring it.
    const Bad bad[] = {
        {{"k", "--script"}, "--script needs a value"},
        {{"k", "--screen", "800"}, "--screen takes WIDTHxHEIGHT (1 to 16384 each), not 800"},
        {{"k", "--screen", "0x600"}, "--screen takes WIDTHxHEIGHT (1 to 16384 each), not 0x600"},
        {{"k", "--screen", "99999x5"}, "--screen takes WIDTHxHEIGHT (1 to 16384 each), not 99999x5"},
        {{"k", "--shot", "end.bmp"}, "--shot takes a file ending in .png, not end.bmp"},
        {{"k", "--headless=yes"}, "--headless takes no value"},
        {{"k", "--transcript="}, "--transcript needs a value"},
        {{"k", "--verbose"}, "unknown option --verbose"},
        {{"k", "--help=all"}, "--help takes no value"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(kr::parse_platform_options(static_cast<int>(b.args.size()), b.args.data(), &o, &error));
        EXPECT_EQ(error, b.error);
    }

    // --help and --version end the parsing: what follows them is not looked at.
    const char* help[] = {"k", "-Dplan.zrd", "--help", "--frobnicate"};
    ASSERT_TRUE(kr::parse_platform_options(4, help, &o, &error)) << error;
    EXPECT_TRUE(o.help);
    EXPECT_FALSE(o.version);
    const char* version[] = {"k", "--headless", "--version", "--screen", "0x0"};
    ASSERT_TRUE(kr::parse_platform_options(5, version, &o, &error)) << error;
    EXPECT_TRUE(o.version);
    // The same options object was used for --help just before, so this also checks that each parse
    // starts from cleared flags.
    EXPECT_FALSE(o.help);
}

}  // namespace
