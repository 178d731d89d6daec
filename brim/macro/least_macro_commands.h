// The macro editor and macro bar commands as the frame calls them (macro_windows.cpp and
// macro_bar.cpp define them).
#pragma once
#include <cstdint>

int32_t macro_editor_close();
int32_t macro_new_command();
int32_t macro_open_command();
int32_t macro_bar_command(int16_t tool);

// The macro recorder, whose flags the menus and the user menu items use.

struct krv;
// The source file of a macro editor window ("" for a new macro).
const char* macro_window_source(const krv* view);
