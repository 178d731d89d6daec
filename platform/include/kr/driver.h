// The driver: where a run's input, time and screen come from. In a headless run the
// script supplies input whenever the program waits with nothing queued; the window
// layer, the raster and the system above plug in here.
#pragma once
#include <string>
#include <vector>

#include "kr/script.h"
#include "win/types.h"

namespace kr {

// Called by GetMessage and WaitMessage when nothing qualifies in the queue: carries on
// a `wait` (the clock moves to the next due timer), or takes the next script commands
// until one gives the program something to handle. At the end of the script the frame
// is sent WM_CLOSE once; waiting again after that ends the run (status 2). Returns only
// when the queue or the clock has changed.
void driver_idle();

// The window driver's part: while it is set, driver_idle hands the waiting to it (real
// events, the real clock, script lines as they become ready).
using DriverWindowIdle = void (*)();
void driver_set_window_idle(DriverWindowIdle idle);

// For a program busy with a long task that looks at the keyboard (a running macro's
// Esc): what has come meanwhile reaches the queue without waiting. The window driver
// takes the display's pending events; a headless run takes the next script line when it
// is a `key` (any other line still waits until the program waits).
void driver_poll();
void driver_set_window_poll(DriverWindowIdle poll);
// A busy program shows what it has just painted (UpdateWindow, RedrawWindow with
// RDW_UPDATENOW): the window driver puts the screen's changes and the cursor on the
// display at once, not when the program next waits. A headless run has nothing to show.
void driver_show();
void driver_set_window_show(DriverWindowIdle show);
// Carries out one script command as the headless driver does (input, answers, checks,
// screenshots, `wait` on the virtual clock); true when the program now has something
// to handle.
bool driver_execute(const ScriptCommand& command);

// The frame window that takes `command` lines and the close at the end of the script.
void driver_set_frame(HWND frame);
HWND driver_frame();

// The window layer's part of a headless run: delivers one input command (move, click,
// dblclick, down, up, key, type) or one line of a dialog block (set, check, select,
// click ID, press) as the messages a user would cause, or checks an `expect dialog`.
// It posts what it delivers rather than calling window procedures, so that the program
// handles it when it next reads the queue. Answers 0, or the exit status the run ends
// with (3 for a failed expectation), with the reason in `error`.
using DriverInputHandler = int (*)(const ScriptCommand& command, std::string* error);
void driver_set_input_handler(DriverInputHandler handler);
// The handler installed now (the window layer's, unless a test put its own).
DriverInputHandler driver_input_handler();

// The raster's part: writes a PNG of the screen, the frame or the current view.
using DriverShotHandler = bool (*)(const char* path, ShotArea area, std::string* error);
void driver_set_shot_handler(DriverShotHandler handler);
// Takes a screenshot through the handler; false with the reason when there is none or
// it failed.
bool driver_shot(const std::string& path, ShotArea area, std::string* error);

// The virtual screen.
void driver_set_screen_size(int width, int height);
int driver_screen_width();
int driver_screen_height();

// MessageBox's driver side: shows the box and answers the button (IDOK .. IDNO). The
// headless driver takes the next `answer` of the script, checks it against the box,
// writes the transcript line, and ends the run when the box cannot be answered.
int driver_message_box(const std::string& caption, const std::string& text, UINT type);

// True while a person is at the window driver: what the script does not answer (a box,
// a menu) is then answered by that person. False in a headless run.
bool driver_person_present();
void driver_set_person_present(bool present);

// The desktop's clipboard, when the window driver shares it: text in and out (UTF-8
// there, Windows-1252 here). Without it the clipboard stays inside the program.
struct DriverClipboard {
    void (*put_text)(const std::string& text) = nullptr;
    bool (*get_text)(std::string* text) = nullptr;  // false when the desktop holds no text
};
void driver_set_clipboard(const DriverClipboard& clipboard);
const DriverClipboard& driver_clipboard();

// Every box shown, in order, with its flags and answer, for tests and the run's end.
struct MessageBoxRecord {
    HWND owner;
    std::string caption;
    std::string text;
    UINT type;    // the MB_ flags as given: buttons, icon, default button, modality
    int result;   // the button, or 0 when the box failed
};
const std::vector<MessageBoxRecord>& message_box_log();
// MessageBeep calls, in order, with their types.
const std::vector<UINT>& beep_log();
void message_box_log_clear();

// Forgets the driver's state: frame, handlers' run state, pending wait (a new run).
void driver_reset();

}  // namespace kr
