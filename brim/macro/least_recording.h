// The macro recorder and the macro editor windows as the drawing file commands use them,
// in their least forms until the macro host is built (see least_recording.cpp).
#pragma once
#include <cstdint>

#include "win32.h"

// Appends a recorded line to the macro being recorded; nothing while recording is off.
void macro_write_line(const char* text);
// Switch recording off around nested work (the state goes to *saved) and back.
void macro_record_pause(int16_t* saved);
void macro_record_resume(int16_t saved);
// Whether the text of a macro editor window was changed since it was saved.
bool macro_window_text_modified(HWND window);
// Saves the active macro editor window: 0 on failure.
int32_t macro_editor_save();
