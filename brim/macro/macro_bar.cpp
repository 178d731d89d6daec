/*
 * Runs the macro bar: it decides which buttons are usable, and turns a button press into
 * compiling, running, stepping, stopping or breakpoint work on a macro window. A press enters
 * through macro_bar_command, which compares macro_windows.running with macro_windows.active to
 * choose between the editing and the running meaning of a button. Starting a run sets
 * macro_windows.running for as long as the run call lasts. During that time, stepping, continuing
 * and aborting change flags in the window's data, and the first two also reinstall the engine
 * callback. Breakpoints belong to one macro window at a time.
 */
#include "macro/macro_bar.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/drawing_windows.h"
#include "core/number_entry.h"
#include "kr/paths.h"
#include "lumerk.h"
#include "macro/breakpoints.h"
#include "macro/macro_host.h"
#include "macro/macro_run.h"
#include "macro/macro_variables.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "quillan.h"
#include "zml/zml.h"

// Set to 1 before a run when the macro window being run is the one that owns the breakpoints.
int16_t macro_breakpoint_reapply_pending = 0;

question<int32_t, int16_t> macro_bar_print{};

namespace {

// Operation 102 sets it from the active window; operation 103, and 101 once no line is left, empty
// it.
HWND g_breakpoint_window;  // the macro window whose source the breakpoints belong to
// Zero outside that call, which makes operation 101 take the caret's line instead.
int16_t g_line_to_clear;   // the line operation 104 hands to operation 101

// Returns a copy, so several texts can be held for one message whatever later get_string calls do.
std::string msg(int32_t id) { return get_string(id); }

// Builds two parallel lists, ids and flags, ended by id -1. The arrays hold 10 entries, so a call
// may pass at most 9 ids; the longest call here passes 8.
void set_enabled(std::initializer_list<int16_t> ids, int16_t flag) {
    int16_t list[10], flags[10];
    int n = 0;
    for (int16_t id : ids) {
        list[n] = id;
        flags[n++] = flag;
    }
    list[n] = -1;
    flags[n] = 0;
    CTbrUpdateMacroBarEnabled(list, flags);
}

// Without an owner the box belongs to the frame window.
int box(const char* text, const char* caption, UINT type, HWND owner = HWND()) {
    return MessageBox(owner ? owner : app->frame_window, text, caption, type | MB_TASKMODAL);
}

// Modification time in nanoseconds, or 0 when the path is empty, missing or not a regular file;
// the run code reads 0 as "no such file". A time of 5 s and 20 ns gives 5000000020, so two saves
// within one second can still be told apart.
int64_t file_time(const char* path) {
    const std::string native = kr::path_native(path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The windows of the drawings other than the one the macro runs against are minimised
// and disabled for the run (on 1), and given back afterwards (on 0).
void other_drawings(bool on) {
    // The target is found as a list entry, not a window, so further views with the same entry as
    // the macro's drawing are left alone too.
    const krdlist* target = nullptr;
    for (const view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view->window == app->macro_drawing_window) target = n->entry;
    for (const view_node* n = view_list_head; n != nullptr; n = n->next) {
        // Macro windows stay usable during the run, and a view whose window is already gone is
        // skipped.
        if (n->view->macro_window || n->entry == target || !IsWindow(n->view->window)) continue;
        ShowWindow(n->view->window, on ? SW_MINIMIZE : SW_RESTORE);
        EnableWindow(n->view->window, on ? FALSE : TRUE);
    }
}

// Compares just the first 12 characters with string 8888, so whatever follows them in the path
// does not matter.
bool untitled(const macro_wnd_data* data) {
    return std::strncmp(data->source_path, get_string(8888), 12) == 0;
}

// The engine's module and whether a macro runs now (inside a callback).
bool running_module(uint32_t* module) {
    // Both engine calls return 0 on success. On false, module is left unwritten, so callers must
    // test the result first.
    uint32_t context = 0;
    ZML_POSITION position{};
    if (ZmlCurrentContext(&context) != 0 || ZmlPosition(context, &position, sizeof position) != 0) return false;
    *module = position.module;
    return true;
}

// Installs the callback for the running macro with `frequency`; false after a message.
bool install_callback(int32_t frequency) {
    // On failure the callers return before touching their flags, so the macro keeps its present
    // stepping or paused state.
    const int32_t r = ZmlSetCallback(macro_engine_handle(), &ZMLcallback, frequency);
    if (r == 0) return true;
    char text[200];
    std::snprintf(text, sizeof text, "%s %d", msg(8935).c_str(), r);
    box(text, msg(8862).c_str(), MB_OK | MB_ICONHAND);
    return false;
}

}  // namespace

void macro_bar_update(HWND window) {
    // Drawing windows becoming current leave the macro windows' bar as it is.
    char name[32] = "";
    // A null window skips this test and goes on to switch the buttons off.
    if (window && (GetClassName(window, name, sizeof name) == 0 || std::strcmp(name, "KRMacChild") != 0)) return;
    // No macro window, or another macro window than the running one: the whole bar is off.
    if (!window || (macro_windows.running && macro_windows.running != window)) {
        set_enabled({9930, 9931, 9932, 9933, 9934, 9935, 9936, 9937}, 0);
        return;
    }
    // After the test above, a difference here means that no macro runs, so the window becomes the
    // active one and gets the editing buttons. Button 9933 also needs a drawing window to run
    // against.
    if (macro_windows.running != window) {
        macro_windows.active = window;
        set_enabled({9930, 9931, 9932}, 1);
        set_enabled({9933}, IsWindow(app->macro_drawing_window) ? 1 : 0);
        return;
    }
    // The running macro's own window: everything but compiling (9932) is available.
    set_enabled({9930, 9931, 9933, 9934, 9935, 9936, 9937}, 1);
    set_enabled({9932}, 0);
}

// Returns 1 when compiled and 0 when refused, cancelled or failed. The checks go in order: the
// macro needs a file name, its changes must be saved, and the file must exist.
int32_t macro_compile_from_editor(macro_wnd_data* data) {
    if (data == nullptr) return 0;
    const std::string caption = msg(8857);
    if (untitled(data)) {
        box(get_string(8934), caption.c_str(), MB_OK | MB_ICONEXCLAMATION, macro_windows.active);
        return 0;
    }
    char text[kPathSize + 400];
    // macro_compile is given a path, not the editor's text, so unsaved changes have to be written
    // first or the old text would be compiled.
    if (data->flags & kMacroModified) {
        std::snprintf(text, sizeof text, "%s %s?", msg(8887).c_str(), data->source_path);
        if (box(text, caption.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return 0;
        if (macro_editor_write(data->source_path, macro_windows.active) == 0) return 0;
    }
    if (GetFileAttributes(data->source_path) == INVALID_FILE_ATTRIBUTES) {
        std::snprintf(text, sizeof text, "%s: %s", msg(3925).c_str(), data->source_path);
        box(text, caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // macro_compile returns 0 on success; this function turns that round.
    return macro_compile(data->source_path, macro_windows.active, 1) == 0 ? 1 : 0;
}

// Expects macro_windows.running to be set already, since saving and compiling use it as their
// window. Returns 0 if the run is not started, otherwise what KroRunMacro returns.
int32_t macro_run_from_editor(macro_wnd_data* data) {
    macro_engine_start();
    char compiled[kPathSize];
    macro_compiled_name(data->source_path, compiled);
    const std::string caption = msg(8859);
    char text[2 * kPathSize + 400];
    if (untitled(data)) {
        box(get_string(8889), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (file_time(compiled) == 0) {
        std::snprintf(text, sizeof text, "%s: %s", msg(3925).c_str(), compiled);
        box(text, caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Saves and recompiles, once confirmed, when the text has changed or the compiled file is
    // older. Compiled at 10 s with a source saved at 12 s asks; equal times run as they are.
    if ((data->flags & kMacroModified) || file_time(compiled) < file_time(data->source_path)) {
        std::snprintf(text, sizeof text, "%s  %s %s %s", msg(8882).c_str(), msg(8883).c_str(), data->source_path,
                      msg(8884).c_str());
        if (box(text, caption.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return 0;
        if (macro_editor_write(data->source_path, macro_windows.running) == 0) return 0;
        if (macro_compile(data->source_path, macro_windows.running, 0) != 0) {
            box(macro_compile_failure(8861).c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    }
    // An abort left from an earlier run must be cleared first. The run then begins stepping and
    // paused; button 9933 or 9934 clears the pause.
    data->flags &= ~kMacroAbort;
    data->flags |= kMacroStepping | kMacroPaused;
    if (macro_windows.running == g_breakpoint_window && g_breakpoint_window) macro_breakpoint_reapply_pending = 1;
    return KroRunMacro(compiled);
}

void macro_run_button() {
    HWND window = macro_windows.active;
    macro_wnd_data* data = macro_window_data(window);
    if (data == nullptr) return;
    if (!IsWindow(app->macro_drawing_window)) {
        error_box(get_string(8844));
        return;
    }
    // Buttons 9931 and 9933 do something else during a run, so their texts change here and are put
    // back at the end.
    CTbrUpdateMacroBarText(9931, get_string(2701));
    CTbrUpdateMacroBarText(9933, get_string(9064));
    set_enabled({9932}, 0);
    set_enabled({9934, 9935, 9936, 9937}, 1);
    // If a macro window is current, the drawing is activated and its context switched in before
    // the run, so the macro starts with its drawing current.
    if (cur_krv != nullptr && cur_krv->macro_window) {
        SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(app->macro_drawing_window.v), 0);
        kr_contextswitch();
    }
    // Must come before macro_run_from_editor, which works with this window.
    macro_windows.running = window;
    other_drawings(true);
    macro_menu_switch(0);
    // The result is not looked at: the steps below undo the preparations whether the macro ran,
    // failed or was cancelled.
    macro_run_from_editor(data);
    macro_menu_switch(1);
    other_drawings(false);
    macro_windows.running = HWND();
    // The macro window may have been closed during the run, so it is tested before being activated
    // again.
    if (IsWindow(window)) {
        macro_windows.active = window;
        SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(window.v), 0);
        if (app->context_switch_pending) kr_contextswitch();
    }
    CTbrUpdateMacroBarText(9931, get_string(8893));
    CTbrUpdateMacroBarText(9933, get_string(8977));
    set_enabled({9932}, 1);
    set_enabled({9934, 9935, 9936, 9937}, 0);
}

// Callback frequency 1, against 100 in macro_continue. Clearing the pause while keeping the
// stepping flag lets the macro go on in stepping mode.
void macro_step(macro_wnd_data* data) {
    if (data == nullptr || !install_callback(1)) return;
    data->flags &= ~kMacroPaused;
    data->flags |= kMacroStepping;
}

void macro_continue(macro_wnd_data* data) {
    if (data == nullptr || !install_callback(100)) return;
    data->flags &= ~(kMacroStepping | kMacroPaused);
}

// The pause is cleared along with setting the abort flag, so that the macro is not left marked as
// paused. The next run from the editor clears the abort flag.
void macro_abort(macro_wnd_data* data) {
    if (data == nullptr) return;
    data->flags |= kMacroAbort;
    data->flags &= ~kMacroPaused;
    // A prompt the macro waits in ends as if Esc had been pressed.
    app->event_kind = 3;
    app->event_key = 27;
}

// EM_LINEFROMCHAR with -1 gives the caret's line counted from 0; breakpoints count from 1, so a
// caret in the first line returns 1. Returns -1 after an error box.
int32_t macro_caret_line() {
    HWND editor = macro_window_editor(macro_windows.active);
    if (!editor) {
        error_box(get_string(2089));
        return -1;
    }
    const LRESULT line = SendMessage(editor, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
    if (line < 0) {
        error_box(get_string(2089));
        return -1;
    }
    return static_cast<int32_t>(line) + 1;
}

// Operation 0 asks whether the active window may use the breakpoints; 101 clears one, 102 sets one
// at the caret, 103 clears the whole set and 104 shows them in turn. The numbers 101 to 104 are
// also the radio button ids of the BREAK dialog.
int32_t macro_breakpoint_op(macro_wnd_data*, int16_t operation) {
    int16_t lines[kBreakpointSlots];
    const int32_t used = macro_breakpoint_lines(lines);
    uint32_t module = 0;
    const bool running = running_module(&module);
    switch (operation) {
        case 0:
            // Returns 0 when breakpoints exist but belong to another window than the active one.
            return used > 0 && g_breakpoint_window != macro_windows.active ? 0 : 1;
        case 101: {
            int32_t line = g_line_to_clear;
            if (line == 0) line = macro_caret_line();
            if (line < 0) return 0;
            const int32_t done = macro_breakpoint_clear(static_cast<int16_t>(line));
            if (macro_breakpoint_lines(lines) == 0) g_breakpoint_window = HWND();
            return done;
        }
        case 102: {
            const int32_t line = macro_caret_line();
            if (line < 0 || !macro_breakpoint_set(static_cast<int16_t>(line))) return 0;
            // During a run the engine's module must be given the changed breakpoints as well.
            if (running && macro_breakpoints_reapply(module) != 0) return 0;
            g_breakpoint_window = macro_windows.active;
            return 1;
        }
        case 103:
            macro_breakpoint_clear_all();
            g_breakpoint_window = HWND();
            return 1;
        case 104: {
            HWND editor = macro_window_editor(g_breakpoint_window);
            if (!editor) {
                MessageBeep(0);
                return 0;
            }
            for (int32_t k = 0; k < used; ++k) {
                editor_select_line(editor, lines[k] - 1);
                char text[120];
                std::snprintf(text, sizeof text, "%s %d", msg(2092).c_str(), lines[k]);
                const INT_PTR answer = DialogBoxParam(app->host_instance, "SHOW_BREAK", g_breakpoint_window,
                                                      macroshow_break, reinterpret_cast<LPARAM>(text));
                // 101 clears this breakpoint and goes on, 1 just goes on, and another answer, such
                // as 0 for cancel, ends the walk.
                if (answer == 101) {
                    g_line_to_clear = lines[k];
                    macro_breakpoint_op(nullptr, 101);
                    // Back to 0, or a later operation 101 would clear this line instead of the
                    // caret's.
                    g_line_to_clear = 0;
                } else if (answer != 1) {
                    break;
                }
            }
            return 1;
        }
    }
    return 0;
}

void macro_goto_line() {
    HWND editor = macro_window_editor(macro_windows.active);
    if (!editor) return;
    char buffer[32];
    const int32_t caret = macro_caret_line();
    std::snprintf(buffer, sizeof buffer, "%d", caret > 0 ? caret : 1);
    if (gr_getnum_dialog(get_string(8923), 10, buffer) != 0) return;
    int line = 0;
    std::sscanf(buffer, "%d", &line);
    const int count = static_cast<int>(SendMessage(editor, EM_GETLINECOUNT, 0, 0));
    // Text that is no number leaves line at 0 and is caught here too. After the message the
    // nearest valid line is used: with 40 lines, 55 goes to 40 and 0 goes to 1.
    if (line < 1 || line > count) {
        char text[200];
        std::snprintf(text, sizeof text, "%s %s 1 to %d.", msg(8924).c_str(), msg(8925).c_str(), count);
        box(text, msg(8893).c_str(), MB_OK | MB_ICONEXCLAMATION);
        line = line < 1 ? 1 : count;
    }
    editor_select_line(editor, line - 1);
}

// Returns 0 for an id of the bar, even when the press had no effect, and -99 for an unknown id.
int32_t macro_bar_command(int16_t id) {
    macro_wnd_data* data = macro_active_data();
    // True only when the active macro window is itself the one running; with another one running,
    // the run-time buttons do nothing.
    const bool running = macro_windows.running && macro_windows.running == macro_windows.active;
    switch (id) {
        case 9930: {
            if (!running && (cur_krv == nullptr || !cur_krv->macro_window)) {
                MessageBeep(0);
                break;
            }
            // Breakpoints of another window must be given up before this one can have its own, so
            // the user is asked first.
            if (macro_breakpoint_op(data, 0) == 0) {
                char text[400];
                std::snprintf(text, sizeof text, "%s\n\n\t%s", msg(2093).c_str(), msg(2094).c_str());
                if (yes_no_cancel_box(text, IDYES) != IDYES) break;
                macro_breakpoint_op(data, 103);
            }
            const INT_PTR answer = DialogBox(app->host_instance, "BREAK", macro_windows.active, macrobreak_proc);
            // The dialog's answer is the operation number itself; 0 (cancelled) and -1 (dialog not
            // shown) fall outside the range.
            if (answer >= 101 && answer <= 104) macro_breakpoint_op(data, static_cast<int16_t>(answer));
            break;
        }
        case 9931:
            if (running) {
                // Off while the question is open, so that the button cannot start a second one.
                set_enabled({9931}, 0);
                macro_bar_print.ask(0, 1812);
                set_enabled({9931}, 1);
            } else {
                macro_goto_line();
            }
            break;
        case 9932:
            if (running) break;
            // Running is held off during compiling, then allowed again only if the macro's drawing
            // window still exists.
            set_enabled({9933}, 0);
            macro_compile_from_editor(data);
            set_enabled({9933}, IsWindow(app->macro_drawing_window) ? 1 : 0);
            break;
        case 9933:
            // Steps the running macro, or starts a run if none is going on.
            if (running) macro_step(data);
            else if (!macro_windows.running) macro_run_button();
            break;
        case 9934:
            if (running) macro_continue(data);
            break;
        case 9935:
        case 9936:
            if (!running) break;
            // The button stays off once its variables window is open and comes back here only if
            // opening failed.
            set_enabled({id}, 0);
            if (!macro_variables_window_open(data, id == 9936 ? 1 : 0)) set_enabled({id}, 1);
            break;
        case 9937:
            if (running) macro_abort(data);
            break;
        default:
            return -99;
    }
    return 0;
}

extern "C" INT_PTR CALLBACK macrobreak_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // Setting a breakpoint (102) is preselected, as it is the one choice left enabled when
            // there are no breakpoints.
            CheckRadioButton(dialog, 101, 104, 102);
            int16_t lines[kBreakpointSlots];
            if (macro_breakpoint_lines(lines) == 0)
                for (int id : {101, 103, 104}) EnableWindow(GetDlgItem(dialog, id), FALSE);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                for (int id = 101; id <= 104; ++id)
                    if (IsDlgButtonChecked(dialog, id)) {
                        EndDialog(dialog, id);
                        return TRUE;
                    }
                EndDialog(dialog, 0);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

// Ends with 1 for OK, 0 for cancel and 101 for button 106, the values operation 104 acts on.
// lparam points to the caller's local text, which stays valid because DialogBoxParam returns only
// after the dialog has closed.
extern "C" INT_PTR CALLBACK macroshow_break(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, 105, reinterpret_cast<const char*>(lparam));
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK:
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
                case 106:
                    EndDialog(dialog, 101);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}
