// Macro recording: while it is on, every recorded call of the developer interface
// appends ZML source lines to a ".zml" file, so that the user's actions can be replayed.
#pragma once
#include <cstdint>

#include "core/app_record.h"

// The recording state (one record for the program).
struct macro_rec_record {
    int16_t recording;     // 1 while calls are recorded; cleared while a call records itself
    int16_t saved;         // recording was switched on by the user (the menu's check mark)
    int16_t verbose;       // comment lines are written before each recorded call
    int16_t relative;      // coordinates are written relative to the starting point
    int16_t recording_on;  // 1 from the start to the end of recording
    int32_t rec_file;      // the open ".zml" file, -1 when none
    int32_t journal_file;  // the open ".zmn" file, -1 when none
    int32_t start_x, start_y, start_z;
    char line_buf[320];
    char last_macro_name[kPathSize];
    char last_macro_folder[kPathSize];
    char rec_path[kPathSize];
};
extern macro_rec_record macro_rec;

// Appends a line to the macro being recorded; nothing while recording is off. A line the
// file does not take ends recording with "Macro recording failure, macro files corrupted".
void macro_write_line(const char* text);
// " ' text" as a comment line, with the same conditions.
void macro_write_comment(const char* text);
// True while points are recorded relative to the recording's starting point, which is
// then written to start.
bool macro_record_relative(int32_t start[3]);
// A text of the user's for a string literal of a recorded line: quotes, control
// characters and the like are written so that the macro gives back exactly the text.
// Returns out (empty when the text does not fit).
const char* macro_record_text(const char* text, char* out, int size);
// Switch recording off around nested recorded work, and back to the state the pause
// saved (off again when the recording has ended since).
void macro_record_pause(int16_t* saved);
void macro_record_resume(int16_t saved);
// 1 when recording has started, 0 when the user cancelled or a file cannot be opened.
int32_t macro_record_start();
void macro_record_end();
void macro_verbose_toggle();
// Command 670: starts recording when it is off, ends it when it is on.
void macro_record_command();
// The other macro menu commands (run, keys, compile, save), which the macro host runs.
void macro_menu_other(int16_t id);
