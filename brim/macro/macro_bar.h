// The macro bar and the debugger of macro editor windows: the eight buttons, running and
// compiling from the editor, Step, Continue and Abort, the breakpoint dialogs and Go To
// Line.
#pragma once
#include "core/notice.h"
#include <cstdint>

#include "win32.h"

struct macro_wnd_data;

// Carries out the macro bar button `id` (9930-9937) for the active macro window.
int32_t macro_bar_command(int16_t id);
// Sets the buttons' states for a macro window being activated.
void macro_bar_update(HWND window);
// The Run button when no macro runs from the editor: runs the active window's macro,
// stopped at its first statement.
void macro_run_button();
// The run and compile commands of an editor window.
int32_t macro_run_from_editor(macro_wnd_data* data);
int32_t macro_compile_from_editor(macro_wnd_data* data);
void macro_step(macro_wnd_data* data);
void macro_continue(macro_wnd_data* data);
void macro_abort(macro_wnd_data* data);
// Breakpoint operations: 0 ownership test, 101 clear one, 102 set at the caret line, 103
// clear all, 104 show all. 1 for done, 0 for refused.
int32_t macro_breakpoint_op(macro_wnd_data* data, int16_t operation);
// The caret's line (from 1) in the active macro window's editor, or -1 (with a message).
int32_t macro_caret_line();
void macro_goto_line();
// Set when the breakpoints belong to the window about to run: the first callback of the
// run hands them to the engine.
extern int16_t macro_breakpoint_reapply_pending;

extern "C" {
INT_PTR CALLBACK macrobreak_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK macroshow_break(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}

// The macro bar's print tool prints the editor's text (filled by the plot area with its
// print command).
extern question<int32_t, int16_t> macro_bar_print;
int32_t macro_bar_command(int16_t tool);
