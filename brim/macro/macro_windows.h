// Macro editor windows ("KRMacChild"): opening, creating, closing and saving them, the
// data block each one keeps, the macro bar's visibility and the switch between the macro
// and the drawing menus; the small text editor they are built on.
#pragma once
#include <cstdint>

#include "core/app_record.h"
#include "win32.h"

// Flags of a macro window's data.
inline constexpr uint32_t kMacroAbort = 0x1;
inline constexpr uint32_t kMacroStepping = 0x2;
inline constexpr uint32_t kMacroPaused = 0x4;
inline constexpr uint32_t kMacroModified = 0x8;
inline constexpr uint32_t kMacroGlobalsOpen = 0x10;
inline constexpr uint32_t kMacroLocalsOpen = 0x20;

// The block every macro editor window keeps while it is open.
struct macro_wnd_data {
    uint32_t flags;
    HWND locals_window;
    HWND globals_window;
    HWND output_window;
    char source_path[kPathSize];
};

// The windows the macro host keeps track of.
struct macro_windows_state {
    HWND active;   // the macro window last activated
    HWND running;  // the window whose macro runs from the editor, or none
    int16_t count;
    int16_t bar_shown;
    int16_t new_counter;  // the number of the next new macro's name
};
extern macro_windows_state macro_windows;

// The data block of a macro window (null for any other window).
macro_wnd_data* macro_window_data(HWND window);
// The editor control of a macro window.
HWND macro_window_editor(HWND window);
// The active macro window's data, or null.
macro_wnd_data* macro_active_data();

// Opens a macro window for a source file (load 1) or a new empty macro (load 0). 0 when
// no window was made.
int32_t macro_editor_open(const char* name, int16_t load);
int32_t macro_new_command();
int32_t macro_open_command();
// Closes the current macro window: 1 when closed, 0 when the user kept it.
int32_t macro_editor_close();
int32_t macro_editor_save();
int32_t macro_editor_save_as();
// Writes a window's text to `path`; non-zero on success (the modified flag is cleared).
int32_t macro_editor_write(const char* path, HWND window);
void macro_window_opened();
void macro_window_destroyed(HWND window);
void macro_window_modified(HWND window);
bool macro_window_text_modified(HWND window);
// Mode 0: the macro form of the menus; mode 1: the drawing form.
void macro_menu_switch(int mode);
// Brings a drawing or macro window to the front when the focus is on neither: 1 when one
// was activated.
int32_t activate_work_window();
// Makes `window` (an MDI child) the active one and switches the context to it.
void macro_activate_window(HWND window);

// The editor: a multi-line edit control, and its text loaded from and saved to files.
HWND create_edit_window(HWND parent, int id, const RECT* area);
// Loads a text file into the editor: true on success.
bool open_editfile(const char* path, HWND editor);
// Saves the editor's text whole (a temporary file renamed over the old one): true on
// success.
bool save_editfile(const char* path, HWND editor);
// Selects line `line` (from 0) of an editor, with the caret at the line's start, and
// scrolls it into view.
void editor_select_line(HWND editor, int32_t line);
// The macro editor library's control for a macro window: NULL when none can be made.
HWND create_edit_window(HWND parent, int id, const RECT* area);
// A macro window closes: its data is freed and the macro bar follows.
void macro_window_destroyed(HWND window);
// The editor control of a macro window reported a change.
void macro_window_modified(HWND window);
// Opens a macro source file in a macro editor window.
int32_t macro_editor_open(const char* path, int16_t flag);
int32_t macro_editor_close();
int32_t macro_new_command();
int32_t macro_open_command();
// The source file of a macro editor window ("" for a new macro).
const char* macro_window_source(const krv* view);
// Whether the text of a macro editor window was changed since it was saved.
bool macro_window_text_modified(HWND window);
// Saves the active macro editor window: 0 on failure.
int32_t macro_editor_save();
