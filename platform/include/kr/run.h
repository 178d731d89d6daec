// A run of the program: the platform options of the command line, the start and the
// end, and the exit status.
//
// Exit status: 0 the run ended through Exit; 1 any other failure (to start, a missing
// frame or driver function, a screenshot that failed); 2 a malformed script, or a box,
// dialog, menu or file dialog the script did not answer (or answered with the wrong
// kind), or answers or lines the run never used; 3 a failed expectation.
#pragma once
#include <string>
#include <vector>

namespace kr {

inline constexpr int kRunExitOk = 0;
inline constexpr int kRunExitFailure = 1;
inline constexpr int kRunExitScript = 2;
inline constexpr int kRunExitExpect = 3;

struct PlatformOptions {
    bool headless = false;
    std::string script;      // "" none, "-" standard input
    std::string transcript;  // "" none, "-" standard output
    int screen_width = 1280;
    int screen_height = 1024;
    std::string shot;        // a PNG of the whole screen when the script ends or the run fails
    bool help = false;       // --help: the usage is shown and the program ends
    bool version = false;    // --version: the version is shown and the program ends
    std::vector<std::string> rest;  // the system's own command line, word by word
};

// Takes the platform options (--headless, --script FILE, --transcript FILE,
// --screen WxH, --shot FILE.png; also written --name=value; --help and --version) out of
// argv[1..]; every other word goes to `rest` in order. False with the reason on a bad or
// unknown option. --help or --version ends the parsing: what follows is not looked at.
bool parse_platform_options(int argc, const char* const* argv, PlatformOptions* out, std::string* error);
// The lines of the usage that tell the platform options, one line each, in the form
// "  --name VALUE   what it does".
const char* platform_options_usage();
// The words as one command line: blanks between them, a word holding a blank in double
// quotes, as the system's own command-line parsing expects.
std::string join_command_line(const std::vector<std::string>& words);

// Starts a run: opens the transcript and the script and sets the screen. Answers 0, or
// the exit status when the run cannot start (the error has been written).
int run_start(const PlatformOptions& options);
// The program came back through Exit: answers still queued or script lines never read
// fail the run (2); the --shot screenshot is written. Answers the exit status, having
// closed the transcript.
int run_finish();
// The script has ended: the --shot screenshot is taken now, while the program still
// shows what the script made of it (the frame is closed next); run_finish reports a
// failure of it.
void run_script_ended();
// Ends the run now with `status`: writes the error line (transcript and standard
// error) and calls the end handler.
[[noreturn]] void run_fail(int status, const std::string& text);

// What ending the run does. The default flushes the output and ends the process with
// the status; tests install one that throws.
using RunEndHandler = void (*)(int status);
void run_set_end_handler(RunEndHandler handler);

// Forgets the run: script, answers, transcript, driver state (for a new run in the
// same process).
void run_reset();

}  // namespace kr
