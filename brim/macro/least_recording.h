// The macro recorder and the macro editor windows as the drawing file commands use them
// (macro_windows.cpp defines the editor's functions).
#pragma once
#include <cstdint>



// Whether the text of a macro editor window was changed since it was saved.
bool macro_window_text_modified(HWND window);
// Saves the active macro editor window: 0 on failure.
int32_t macro_editor_save();
