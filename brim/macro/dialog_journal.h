// Dialog input journals: while a macro is recorded, what the user types and clicks in a
// dialog opened by number is written to the macro's journal (".zmn"), and the recording
// gets the line that plays it back before the line that opens the dialog again. A
// running macro's playback feeds the recorded events to the dialog.
#pragma once
#include <cstdint>

#include "win32.h"
#include "win/journal.h"

// One journal record: 20 bytes, little-endian.
struct journal_event {
    int32_t message;
    int32_t param_l;
    int32_t param_h;
    int32_t time;    // milliseconds since the first event of its dialog
    int32_t window;  // written as 0, never read
};
static_assert(sizeof(journal_event) == 20);
inline constexpr int kJournalRecordBytes = 20;

void journal_event_write(const journal_event& e, uint8_t* p);
journal_event journal_event_read(const uint8_t* p);

// Around a dialog opened by number, only while recording: begin installs the record
// hook (saving whether one was active), end removes it and writes the playback line of
// the dialog's events, if it had any.
void journal_begin(int16_t* saved);
void journal_end(int16_t saved);
// A new recording starts its journal at record 0.
void journal_recording_started();

// The hook procedures.
LRESULT CALLBACK journal_record(int code, WPARAM w, LPARAM event);
LRESULT CALLBACK journal_playback(int code, WPARAM w, LPARAM event);

// Ends a playback whose run frame goes away.
void journal_playback_stop();
