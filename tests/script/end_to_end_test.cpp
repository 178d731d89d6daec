// A small program run from start to end by a script file, in a child process, as the
// host runs the system: its exit status and its transcript are what a scenario sees.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

// Runs a small window program in a child process under a script and compares its exit status and
// transcript with exact expected values, then starts the built host program through the shell to
// check how it answers its options. In the child, the options are parsed, the run is started, the
// frame is created and messages are handled until the window is destroyed or the run ends the
// process. The parent reads the transcript only after the child has ended. A completed script
// gives 0, a refused option 1, a bad script or unanswered box 2, and a failed expectation 3.
struct DemoState {
    int ticks = 0;
};

LRESULT CALLBACK demo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // The pointer lives in the window's extra bytes, which start as zero. It is null for messages
    // that arrive before WM_CREATE, and those must not touch it.
    auto* state = reinterpret_cast<DemoState*>(GetWindowLongPtr(hwnd, 0));
    switch (msg) {
        case WM_CREATE:
            SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new DemoState));
            // The period of 500 milliseconds is what the scripts count on: a wait of 1000 brings
            // exactly two ticks.
            SetTimer(hwnd, 1, 500, nullptr);
            return 0;
        case WM_TIMER:
            kr::transcript_status(9906, ("tick " + std::to_string(++state->ticks)).c_str());
            return 0;
        case WM_COMMAND:
            if (LOWORD(wparam) == 1801) {
                int answer = MessageBox(hwnd, "Save changes?", "Demo", MB_YESNOCANCEL | MB_ICONQUESTION);
                // Every answer other than yes or no counts as cancelled.
                kr::transcript_status(9901, answer == IDYES ? "saved" : answer == IDNO ? "not saved" : "cancelled");
            }
            return 0;
        case WM_CLOSE:
            // Only OK destroys the window. For any other answer the message still counts as
            // handled, so DefWindowProc does not get to destroy it and the program goes on.
            if (MessageBox(hwnd, "Quit the demo?", "Demo", MB_OKCANCEL) == IDOK) DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            // The timer stops before its state is deleted, because a tick handled afterwards would
            // count in freed memory.
            KillTimer(hwnd, 1);
            delete state;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

// The program: what a host's main does around its own start-up and main loop.
int demo_main(int argc, const char* const* argv) {
    kr::PlatformOptions options;
    std::string error;
    if (!kr::parse_platform_options(argc, argv, &options, &error)) return 1;
    // A nonzero status means the run must not begin: it becomes the exit status before any window
    // exists.
    if (int status = kr::run_start(options); status != 0) return status;
    WNDCLASS wc{};
    wc.lpfnWndProc = demo_proc;
    // Room for one pointer in every window; without it the state could not be stored at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = "DemoFrame";
    RegisterClass(&wc);
    HWND frame = CreateWindow("DemoFrame", "Demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, HWND(),
                              HMENU(), HINSTANCE(), nullptr);
    // The frame is handed over before the first message is fetched, so the driver knows its window
    // when the script's steps begin.
    kr::driver_set_frame(frame);
    MSG m;
    // GetMessage answers 0 for the quit message that WM_DESTROY posts, and that ends the loop.
    while (GetMessage(&m, HWND(), 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return kr::run_finish();
}

// Adds a runner to the script fixture. The demo needs a process of its own because a run can end
// by exiting, which would otherwise take the test program with it.
class EndToEnd : public ScriptRun {
protected:
    // Runs the demo on `script` in a child process; answers its exit status. With
    // `from_stdin` the script comes through a pipe on standard input.
    int run_demo(const std::string& script, bool from_stdin = false) {
        write("demo.script", script);
        std::string script_path = from_stdin ? "-" : path("demo.script");
        std::string transcript_path = path("transcript.txt");
        const char* argv[] = {"demo", "--headless", "--script", script_path.c_str(), "--transcript",
                              transcript_path.c_str()};
        int pipe_ends[2];
        // The pipe is made for a script file too. The child's standard input is then an empty
        // pipe, not the input of the test program.
        if (pipe(pipe_ends) != 0) return -1;
        // Output still in the buffers would be copied by the fork and could be written twice, so
        // it is flushed first.
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            dup2(pipe_ends[0], 0);
            close(pipe_ends[0]);
            // The child must give up its own copy of the writing end, or its standard input would
            // never come to an end.
            close(pipe_ends[1]);
            kr::run_set_end_handler(nullptr);  // the real end: the process exits
            // Leaves at once, without the exit handlers and static destructors that the child
            // inherited from the test program. It also keeps the child from returning into the
            // remaining tests.
            std::_Exit(demo_main(6, argv));
        }
        close(pipe_ends[0]);
        // The whole script goes in before the parent waits, so it has to fit in the pipe or be
        // read by the child meanwhile. The leading colons choose the system call over the
        // fixture's own write.
        if (from_stdin && ::write(pipe_ends[1], script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
            ADD_FAILURE() << "could not feed the script";
        }
        // Closing the writing end is what tells the child that the script is over. It has to come
        // before waitpid, or both processes could wait for each other.
        close(pipe_ends[1]);
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal has no exit status and gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The answer stands before the command that opens the box, so it is ready when the box asks. The
// timer fires at 500 and 1000 milliseconds, which makes "tick 2" the text after the wait.
const char kTwoTicksAndASave[] =
    "# two ticks of the timer, then a save\n"
    "wait 1000\n"
    "expect status 9906 \"tick 2\"\n"
    "answer yes Save\n"
    "command IDM_FILE_SAVE\n"
    "expect status 9901 saved\n";

// Waits, commands and expectations that hold leave no line of their own: only status texts and
// answered boxes are recorded.
const char kTranscriptOfTheSave[] =
    "status 9906 \"tick 1\"\n"
    "status 9906 \"tick 2\"\n"
    "box \"Demo\" \"Save changes?\" -> yes\n"
    "status 9901 \"saved\"\n";

// No step closes the window. The quit box appears because the frame is closed once the script is
// over, and the last answer is there for it.
TEST_F(EndToEnd, ExitAfterTheScriptAnswersEverything) {
    EXPECT_EQ(run_demo(std::string(kTwoTicksAndASave) + "answer ok \"Quit\"\n"), 0);
    EXPECT_EQ(transcript(), std::string(kTranscriptOfTheSave) + "box \"Demo\" \"Quit the demo?\" -> ok\n");
}

TEST_F(EndToEnd, TheCloseAtTheEndNeedsItsAnswer) {
    // The same script without the final answer: the box at the close finds none, and the run ends
    // with 2 instead of waiting.
    EXPECT_EQ(run_demo(kTwoTicksAndASave), 2);
    EXPECT_EQ(transcript(), std::string(kTranscriptOfTheSave) +
                                "error \"unanswered box \\\"Demo\\\" \\\"Quit the demo?\\\"\"\n");
    // Refusing to quit leaves the program waiting with nothing more to come.
    EXPECT_EQ(run_demo(std::string(kTwoTicksAndASave) + "answer cancel\n"), 2);
    EXPECT_EQ(transcript(), std::string(kTranscriptOfTheSave) +
                                "box \"Demo\" \"Quit the demo?\" -> cancel\n"
                                "error \"the script ended and the program still waits for input\"\n");
}

TEST_F(EndToEnd, AFailedExpectationEndsTheRunWithThree) {
    EXPECT_EQ(run_demo("wait 1000\nexpect status 9906 \"tick 3\"\nanswer ok\n"), 3);
    EXPECT_EQ(transcript(), "status 9906 \"tick 1\"\n"
                            "status 9906 \"tick 2\"\n"
                            "error \"line 2: status pane 9906 shows \\\"tick 2\\\", not \\\"tick 3\\\"\"\n");
}

TEST_F(EndToEnd, AMalformedScriptRunsNothing) {
    EXPECT_EQ(run_demo("wait 1000\nanswer perhaps\n"), 2);
    EXPECT_EQ(transcript(), "error \"line 2: answer: unknown button \\\"perhaps\\\" (ok, cancel, yes, no, retry, "
                            "abort, ignore)\"\n");
}

TEST_F(EndToEnd, StandardInputIsReadLineByLine) {
    EXPECT_EQ(run_demo(std::string(kTwoTicksAndASave) + "answer ok\n", true), 0);
    EXPECT_EQ(transcript(), std::string(kTranscriptOfTheSave) + "box \"Demo\" \"Quit the demo?\" -> ok\n");
    // A bad line is found when it is read: what came before it has run.
    EXPECT_EQ(run_demo("wait 500\nexpect status 9906 \"tick 1\"\nwait soon\n", true), 2);
    EXPECT_EQ(transcript(), "status 9906 \"tick 1\"\n"
                            "error \"line 3: wait: milliseconds must be a number from 0 to 2147483647, not "
                            "\\\"soon\\\"\"\n");
}

// The host program takes the platform options first.
TEST(Host, RefusesBadOptionsAndScripts) {
    std::string program = std::string(KR_PROGRAM_DIR) + "/korvelin";
    char dir[] = "/tmp/kr-host-XXXXXX";
    // mkdtemp writes the name it has chosen over the X characters, so the template must be a
    // writable array.
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string script = std::string(dir) + "/bad.script";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the host is started.
    std::ofstream(script) << "command IDM_NOT_A_COMMAND\n";
    auto status = [&](const std::string& args) {
        int raw = std::system((program + " " + args + " 2>/dev/null").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("--headless --screen 12"), 1);
    EXPECT_EQ(status("--headless --frobnicate"), 1);
    // A script that names an unknown command gives 2, like any malformed script, whereas a script
    // file that does not exist gives 1, like a bad option.
    EXPECT_EQ(status("--headless --script " + script), 2);
    EXPECT_EQ(status("--headless --script " + std::string(dir) + "/missing.script"), 1);
    EXPECT_EQ(std::system(("rm -rf " + std::string(dir)).c_str()), 0);
}

// --help and --version answer on standard output and end the program with 0, before a
// run starts (no home folder is made). The usage names every option the command-line
// table of docs/script.md names, each on a line of its own, and the system's own.
TEST(Host, HelpAndVersion) {
    const std::string program = std::string(KR_PROGRAM_DIR) + "/korvelin";
    char dir[] = "/tmp/kr-host-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string home = std::string(dir) + "/home";
    // Runs the host with a home folder that does not exist yet, so that the last check can tell
    // whether one was made. Error output is merged into the returned text, and a program that
    // could not be started or was killed gives the status -1.
    auto run = [&](const std::string& args, int* status) {
        std::string out;
        FILE* p = popen(("KORVELIN_HOME=" + home + " " + program + " " + args + " 2>&1").c_str(), "r");
        char buffer[4096];
        for (size_t n; p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        const int raw = p ? pclose(p) : -1;
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return out;
    };
    int status = -1;
    const std::string usage = run("--help", &status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = usage.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(usage.substr(at, end - at));
    // Counts the usage lines that begin with two blanks and the option. An option merely mentioned
    // inside another line's description does not count.
    auto lines_naming = [&](const std::string& option) {
        int n = 0;
        for (const std::string& l : lines) n += l.rfind("  " + option, 0) == 0 ? 1 : 0;
        return n;
    };
    std::ifstream doc(std::string(KR_SOURCE_DIR) + "/docs/script.md");
    std::string line;
    int documented = 0;
    while (std::getline(doc, line)) {
        if (line.rfind("| `--", 0) != 0) continue;
        // The name starts after the bar, blank and backquote, at position 3, and ends at the next
        // blank or backquote. In a row that starts with --script and an argument, the blank is at
        // 11, so eight characters are taken.
        const std::string option = line.substr(3, line.find_first_of(" `", 3) - 3);
        ++documented;
        EXPECT_EQ(lines_naming(option), 1) << option << " in\n" << usage;
    }
    // Without this floor the loop would prove nothing if the document could not be opened or its
    // table changed its form, since no row would then be compared.
    EXPECT_GE(documented, 7);
    for (const char* option : {"-D", "-P", "-M", "-X", "-U", "-Embedding"})
        EXPECT_EQ(lines_naming(option), 1) << option << " in\n" << usage;

    const std::string version = run("--version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(version, "Korvelin Build 10.22\n");
    // The version is printed and the program ends with 0 even though an unknown option follows.
    EXPECT_EQ(run("--headless --version --no-such-option", &status), version);
    EXPECT_EQ(status, 0);
    // A wrong option still fails, and says where the options are listed.
    EXPECT_NE(run("--frobnicate", &status).find("--help"), std::string::npos);
    EXPECT_EQ(status, 1);
    struct stat st;
    // The stat call must fail. This covers all the runs above, including the one with the wrong
    // option.
    EXPECT_NE(stat(home.c_str(), &st), 0);  // nothing was started
    EXPECT_EQ(std::system(("rm -rf " + std::string(dir)).c_str()), 0);
}

}  // namespace
