// The message boxes of the frame that the drawing records and the store use.
#pragma once
#include <cstdint>

// The error box: task-modal, error icon, product caption; "Drawing is full" is added
// while the current drawing's full flag is set. Returns the button pressed.
int error_box(const char* text);

// An error box (error icon, OK) owned by the main window; returns the button pressed.
int32_t ctx_main_window_error_box(const char* text, const char* caption);
// The last box shown through it and how many were shown (for tests until boxes exist).
const char* ctx_last_box_text();
int32_t ctx_box_count();
