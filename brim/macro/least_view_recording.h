// What the view commands need of the macro recorder beyond writing lines, in its least
// forms until the recorder is built (see least_view_recording.cpp).
#pragma once
#include <cstdint>

// A comment line of verbose recording.
void macro_write_comment(const char* text);
// True while points are recorded relative to the recording's starting point, which is
// then written to start.
bool macro_record_relative(int32_t start[3]);
