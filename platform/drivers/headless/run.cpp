// A run from start to end, and how it ends: the exit status, the error line, the
// screenshot asked for on the command line.
#include <cstdio>
#include <cstdlib>

#include "drivers/sdl/sdl_driver.h"
#include "kr/clock.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "user/queue.h"

namespace kr {
namespace {

struct Run {
    RunEndHandler end_handler = nullptr;
    std::string shot;
    bool shot_taken = false;  // the --shot screenshot was taken when the script ended
    std::string shot_error;   // and why it failed then
    bool ending = false;      // run_fail is under way
};

Run& run() {
    static Run r;
    return r;
}

[[noreturn]] void default_end(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void report(const std::string& text) {
    std::fprintf(stderr, "korvelin: %s\n", text.c_str());
    transcript_error(text.c_str());
}

bool display_present() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The screenshot of --shot. Returns false with the reason when it could not be taken.
bool take_final_shot(std::string* error) {
    Run& r = run();
    if (r.shot_taken) {
        *error = r.shot_error;
        return r.shot_error.empty();
    }
    if (r.shot.empty()) return true;
    r.shot_taken = true;
    if (driver_shot(r.shot, ShotArea::Screen, error)) return true;
    r.shot_error = *error;
    return false;
}

}  // namespace

int run_start(const PlatformOptions& options) {
    run_reset();
    driver_set_screen_size(options.screen_width, options.screen_height);
    std::string error;
    if (!options.transcript.empty() && !transcript_open(options.transcript, &error)) {
        report(error);
        return kRunExitFailure;
    }
    int status = options.script.empty() ? script_open_text("", &error) : script_open(options.script, &error);
    if (status != 0) {
        report(error);
        transcript_close();
        return status;
    }
    run().shot = options.shot;
    // A person reads the dates of a run (a drawing's, a log's): they start at the real
    // ones unless the script sets the clock; the clock stays virtual either way.
    clock_start_at_real_date();
    SYSTEMTIME when{};
    if (script_leading_clock(&when)) clock_set_local(when);
    // With a display, and unless asked otherwise, the screen shows in a window.
    if (!options.headless && display_present() && !sdl_start(options, &error)) {
        report(error);
        transcript_close();
        return kRunExitFailure;
    }
    return kRunExitOk;
}

int run_finish() {
    int status = kRunExitOk;
    std::string error;
    if (const ScriptCommand* left = script_first_answer()) {
        report("line " + std::to_string(left->line) + ": " + script_op_name(left->op) + " was never used");
        status = kRunExitScript;
    } else if (const ScriptCommand* unread = script_peek_read()) {
        report("line " + std::to_string(unread->line) + ": the program ended before this line");
        status = kRunExitScript;
    }
    if (!take_final_shot(&error)) {
        report(error);
        if (status == kRunExitOk) status = kRunExitFailure;
    }
    transcript_close();
    sdl_stop();
    return status;
}

void run_fail(int status, const std::string& text) {
    Run& r = run();
    if (!r.ending) {
        r.ending = true;
        report(text);
        // The picture of how the run ended helps most when it failed.
        std::string error;
        if (!take_final_shot(&error)) std::fprintf(stderr, "korvelin: %s\n", error.c_str());
        transcript_close();
    }
    RunEndHandler handler = r.end_handler ? r.end_handler : default_end;
    handler(status);
    default_end(status);  // a handler that returns does not keep the run going
}

void run_script_ended() {
    std::string error;
    take_final_shot(&error);
}

void run_set_end_handler(RunEndHandler handler) { run().end_handler = handler; }

void run_reset() {
    RunEndHandler handler = run().end_handler;
    run() = Run();
    run().end_handler = handler;
    script_reset();
    transcript_reset();
    driver_reset();
    queue_reset();
    user_reset();
    timers_reset();
    message_box_log_clear();
}

}  // namespace kr
