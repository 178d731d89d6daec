// Macro host services that start-up, the command line and the macro windows call (the
// macro host and macro_windows.cpp define them).
#pragma once
#include <cstdint>


// Ends the macro engine at the program's end.
void macro_engine_shutdown();
// The macro editor library's control for a macro window: NULL when none can be made.
HWND create_edit_window(HWND parent, int id, const RECT* area);
// A macro window closes: its data is freed and the macro bar follows.
void macro_window_destroyed(HWND window);
// The editor control of a macro window reported a change.
void macro_window_modified(HWND window);
// Opens a macro source file in a macro editor window.
int32_t macro_editor_open(const char* path, int16_t flag);
