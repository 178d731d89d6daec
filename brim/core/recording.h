// Macro recording as the whole program sees it: while it is on, every recorded call of
// the developer interface appends ZML source lines to a ".zml" file, so that the user's
// actions can be replayed. Starting and ending a recording are the macro area's
// (macro/recording.h).
#pragma once
#include <cstdint>

#include "core/app_record.h"
#include "core/notice.h"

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
    // The symbol file the last symbol load read, as its caller named it (folder and
    // file), and the master it gave: a recorded call that uses that master loads it again
    // from the same file.
    int32_t last_sym_master;
    int16_t last_sym_kind;
    char last_sym_folder[kPathSize];
    char last_sym_file[kPathSize];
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
// A coordinate as an offset from the recording's starting point, wrapped to 32 bits as
// the replay's long wraps it back: the coordinate may be any a macro gave.
inline int32_t macro_offset(int32_t value, int32_t start) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(start));
}
// A text of the user's for a string literal of a recorded line: quotes, control
// characters and the like are written so that the macro gives back exactly the text.
// Returns out (empty when the text does not fit).
const char* macro_record_text(const char* text, char* out, int size);
// Switch recording off around nested recorded work, and back to the state the pause
// saved (off again when the recording has ended since).
void macro_record_pause(int16_t* saved);
void macro_record_resume(int16_t saved);
// Closes the recording's files and leaves recording, writing nothing more.
void macro_record_stop();

// Runs a compiled macro file (a key command naming a ".ZMX"); filled by the macro area.
extern question<int32_t, const char*> macro_file_run;
