// The headless driver: when the program waits with nothing queued, the script supplies
// what comes next. Time moves only through `wait` (and `clock`), so a run is the same
// on every machine.
#include <cstdlib>
#include <sys/stat.h>

#include "kr/clock.h"
#include "kr/driver.h"
#include "kr/process.h"
#include "kr/run.h"
#include "kr/transcript.h"
#include "user/queue.h"
#include "win/styles.h"
#include "win/user.h"

namespace kr {
namespace {

struct Driver {
    HWND frame;
    DriverInputHandler input = nullptr;
    DriverShotHandler shot = nullptr;
    int screen_width = 1280;
    int screen_height = 1024;
    bool waiting = false;       // a `wait` is under way
    uint64_t wait_until = 0;    // clock time at which it ends
    bool close_sent = false;    // the script is over and the frame was told to close
    bool person = false;        // the window driver shows the screen to a person
    DriverWindowIdle window_idle = nullptr;
    DriverWindowIdle window_poll = nullptr;
    DriverWindowIdle window_show = nullptr;
    DriverClipboard clipboard;  // the desktop's, under the window driver
};

Driver& driver() {
    static Driver d;
    return d;
}

std::string at_line(const ScriptCommand& c) { return "line " + std::to_string(c.line) + ": "; }

// Moves the clock to the next timer due within the wait, or to the wait's end. True
// when a timer became due (the program reads its WM_TIMER next); false when the wait
// is over. Timers due already are ones the waiting loop does not take (its filter
// excludes them), so only later ones count.
bool continue_wait() {
    Driver& d = driver();
    uint64_t now = clock_ms();
    uint64_t due;
    if (timers_next_due_after(now, &due) && due <= d.wait_until) {
        clock_advance(due - now);
        return true;
    }
    if (d.wait_until > now) clock_advance(d.wait_until - now);
    d.waiting = false;
    return false;
}

bool file_exists_now(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

// Carries out one command. True when the program now has something to handle.
bool driver_execute(const ScriptCommand& c) {
    Driver& d = driver();
    switch (c.op) {
        case ScriptOp::Wait:
            d.waiting = true;
            d.wait_until = clock_ms() + static_cast<uint64_t>(c.number);
            return continue_wait();
        case ScriptOp::Clock:
            clock_set_local(c.when);
            return false;
        case ScriptOp::Person:
            // From here on a menu the script has no answer for is worked by the keys
            // and the pointer of the lines that follow, as a person at the screen does.
            d.person = c.number != 0;
            return false;
        case ScriptOp::ExpectFile:
            if (!file_exists_now(c.text)) {
                run_fail(kRunExitExpect, at_line(c) + "the file " + transcript_quote(c.text) + " does not exist");
            }
            return false;
        case ScriptOp::ExpectStatus: {
            std::string shown = transcript_pane_text(c.number);
            if (shown != c.text) {
                run_fail(kRunExitExpect, at_line(c) + "status pane " + std::to_string(c.number) + " shows " +
                                             transcript_quote(shown) + ", not " + transcript_quote(c.text));
            }
            return false;
        }
        case ScriptOp::Command:
            if (!IsWindow(d.frame)) run_fail(kRunExitFailure, at_line(c) + "there is no frame window to take commands");
            // As a menu choice sends it: the id in the low word, no control.
            PostMessage(d.frame, WM_COMMAND, MAKEWPARAM(c.number, 0), 0);
            return true;
        case ScriptOp::Answer:
        case ScriptOp::Menu:
        case ScriptOp::File:
        case ScriptOp::Dialog:
            script_queue_answer(c);
            // Inside a dialog block the dialog may be waiting for just this answer (a
            // file dialog for its `file` line): it gets to look before the next line.
            return script_current_block() != nullptr;
        case ScriptOp::Shot: {
            std::string error;
            if (!driver_shot(c.text, c.area, &error)) run_fail(kRunExitFailure, at_line(c) + error);
            return false;
        }
        default: {
            // Input for the windows, the lines of a dialog block, and `expect dialog`.
            if (d.input == nullptr) {
                run_fail(kRunExitFailure, at_line(c) + script_op_name(c.op) + " is not available yet");
            }
            std::string error;
            int status = d.input(c, &error);
            if (status != 0) run_fail(status, at_line(c) + error);
            return c.op != ScriptOp::ExpectDialog;
        }
    }
}

namespace {

// The script is over: the frame is closed as the user would close it, once. The run
// goes on while the program handles that (its questions take answers like any others);
// if it waits for input again, nothing can come and the run ends.
void script_over() {
    Driver& d = driver();
    if (!d.close_sent) {
        d.close_sent = true;
        run_script_ended();
        if (IsWindow(d.frame)) {
            PostMessage(d.frame, WM_CLOSE, 0, 0);
            return;
        }
        run_fail(kRunExitScript, "the script ended and there is no frame window to close");
    }
    run_fail(kRunExitScript, "the script ended and the program still waits for input");
}

const char* button_word(int id) {
    switch (id) {
        case IDOK: return "ok";
        case IDCANCEL: return "cancel";
        case IDABORT: return "abort";
        case IDRETRY: return "retry";
        case IDIGNORE: return "ignore";
        case IDYES: return "yes";
        case IDNO: return "no";
    }
    return "?";
}

// The buttons of a box, by its MB_ type, as the words the script uses.
std::vector<int> box_buttons(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

}  // namespace

void driver_idle() {
    Driver& d = driver();
    if (d.window_idle != nullptr) {
        d.window_idle();
        return;
    }
    for (;;) {
        if (d.waiting && continue_wait()) return;
        ScriptCommand c;
        if (!script_next(&c)) {
            if (const ScriptCommand* block = script_current_block()) {
                run_fail(kRunExitScript, at_line(*block) + "dialog " + block->text +
                                             " still waits after the last line of its block");
            }
            script_over();
            return;
        }
        if (driver_execute(c)) return;
    }
}

void driver_poll() {
    Driver& d = driver();
    if (d.window_poll != nullptr) {
        d.window_poll();
        return;
    }
    // Only a key: any other line waits until the program waits, as the script promises.
    if (d.waiting || script_current_block() != nullptr) return;
    const ScriptCommand* next = script_peek();
    if (next == nullptr || next->op != ScriptOp::Key) return;
    ScriptCommand c;
    if (script_next(&c)) driver_execute(c);
}

void driver_set_window_poll(DriverWindowIdle poll) { driver().window_poll = poll; }

void driver_show() {
    if (driver().window_show != nullptr) driver().window_show();
}

void driver_set_window_show(DriverWindowIdle show) { driver().window_show = show; }

void driver_set_frame(HWND frame) { driver().frame = frame; }
bool driver_person_present() { return driver().person; }
bool driver_has_desktop() {
    return driver().window_idle != nullptr && (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr);
}
void driver_set_window_idle(DriverWindowIdle idle) { driver().window_idle = idle; }
void driver_set_clipboard(const DriverClipboard& clipboard) { driver().clipboard = clipboard; }
const DriverClipboard& driver_clipboard() { return driver().clipboard; }
void driver_set_person_present(bool present) { driver().person = present; }
HWND driver_frame() { return driver().frame; }
void driver_set_input_handler(DriverInputHandler handler) { driver().input = handler; }
DriverInputHandler driver_input_handler() { return driver().input; }
void driver_set_shot_handler(DriverShotHandler handler) { driver().shot = handler; }

bool driver_shot(const std::string& path, ShotArea area, std::string* error) {
    DriverShotHandler shot = driver().shot;
    if (shot == nullptr) {
        *error = "screenshots are not available yet";
        return false;
    }
    return shot(path.c_str(), area, error);
}

void driver_set_screen_size(int width, int height) {
    driver().screen_width = width;
    driver().screen_height = height;
}
int driver_screen_width() { return driver().screen_width; }
int driver_screen_height() { return driver().screen_height; }

int driver_message_box(const std::string& caption, const std::string& text, UINT type) {
    std::string what = "box " + transcript_quote(caption) + " " + transcript_quote(text);
    ScriptCommand answer = script_take_answer(AnswerKind::Box, what);
    std::vector<int> buttons = box_buttons(type);
    bool fits = false;
    std::string names;
    for (int b : buttons) {
        fits = fits || b == answer.number;
        names += std::string(names.empty() ? "" : ", ") + button_word(b);
    }
    if (!fits) {
        run_fail(kRunExitScript, at_line(answer) + "answer " + button_word(answer.number) + " does not fit " + what +
                                     " (its buttons: " + names + ")");
    }
    if (answer.has_text && text.find(answer.text) == std::string::npos) {
        run_fail(kRunExitExpect, at_line(answer) + what + " does not contain " + transcript_quote(answer.text));
    }
    transcript_box(caption.c_str(), text.c_str(), button_word(answer.number));
    return answer.number;
}

void driver_reset() {
    Driver& d = driver();
    DriverInputHandler input = d.input;
    DriverShotHandler shot = d.shot;
    d = Driver();
    // The handlers belong to the layers that installed them, not to one run.
    d.input = input;
    d.shot = shot;
}

}  // namespace kr
