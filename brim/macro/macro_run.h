// Running and compiling macros: KroRunMacro and its run frames, KroCompileMacro, the
// command line's macros, and the dialog input journal a run plays back.
#pragma once
#include <cstdint>

// One frame per running macro: the journal of recorded dialog input it plays back.
struct macro_run_frame {
    macro_run_frame* previous;
    uint32_t playback_start;  // tick count when the current playback began
    const uint8_t* current_event;
    uint8_t* journal;          // the whole .zmn file, or null
    int16_t events_to_play;
    int16_t events_played;
    uint32_t journal_size;     // bytes of the journal
};

// The innermost running macro's frame, or null.
macro_run_frame* macro_run_top();

extern "C" {
int32_t KroRunMacro(const char* path);
int32_t KroCompileMacro(const char* path);
void KroPlaybackMessages(int16_t kind, int16_t first, int16_t count);
}

// The records a playback of (first, count) plays from a journal of `records`
// records: the first record and the number, clamped to the journal; false for none.
bool macro_playback_range(int32_t records, int32_t first, int32_t count, int32_t* start, int32_t* n);

// -M on the command line: a source (.zml) newer than its compiled file, or without
// one, is compiled first; then the macro runs. KRO_OK, KRO_ERROR when the macro could
// not be run, or KRO_ABORT when its compile failed (the compiler's error was shown).
int32_t macro_run_from_command_line(const char* path);
