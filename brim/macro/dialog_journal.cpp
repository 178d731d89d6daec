// Dialog input journals (see dialog_journal.h).
#include "macro/dialog_journal.h"

#include "core/recording.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_records.h"
#include "core/app_record.h"
#include "core/file_layer.h"
#include "macro/macro_run.h"
#include "macro/recording.h"
#include "lumerk.h"
#include "strings_lib.h"

namespace {

constexpr int16_t kRecordingBeginEnd = 670;  // the menu command that ends recording
constexpr UINT kPlaybackDone = 3003;         // posted to the frame after the last event

struct journal_state {
    HHOOK record_hook;
    int16_t record_active = 0;
    int16_t dialog_events = 0;   // events of the current dialog
    int16_t total_events = 0;    // records written so far in this recording
    uint32_t time_base = 0;      // the time of the current dialog's first event, 0 before it
    EVENTMSG pending_move{};     // message 0: none
    HHOOK playback_hook;
};
journal_state js;

// Low byte first whatever the machine's byte order: 670 is stored as 9E 02 00 00.
void put32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t get32(const uint8_t* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Writes one event of the current dialog: false (recording ends, the user is told) when
// the journal did not take all of it.
bool write_event(const EVENTMSG& e) {
    ++js.dialog_events;
    // The first event fixes the base, so times are stored relative to it: ticks 5000 and 5120
    // become 0 and 120.
    if (js.time_base == 0) js.time_base = e.time;
    uint8_t bytes[kJournalRecordBytes];
    journal_event_write({static_cast<int32_t>(e.message), static_cast<int32_t>(e.paramL),
                         static_cast<int32_t>(e.paramH), static_cast<int32_t>(e.time - js.time_base), 0},
                        bytes);
    // A short write counts as a failure too, since a partial record would shift the ones after it.
    if (macro_rec.journal_file != kNoFile &&
        file_write(macro_rec.journal_file, bytes, kJournalRecordBytes) == kJournalRecordBytes)
        return true;
    KroPutErrorMsg(get_string(2120));
    PostMessage(app->frame_window, WM_COMMAND, MAKEWPARAM(kRecordingBeginEnd, 0), 0);
    return false;
}

void end_playback() {
    // Clearing the handle lets KroPlaybackMessages install a new hook, and a second call here
    // finds nothing to remove.
    if (js.playback_hook) UnhookWindowsHookEx(js.playback_hook);
    js.playback_hook = HHOOK();
    app->playback_active = 0;
}

}  // namespace

// Five fields of four bytes in a fixed order; journal_event_read must keep the same offsets.
void journal_event_write(const journal_event& e, uint8_t* p) {
    put32(p, e.message);
    put32(p + 4, e.param_l);
    put32(p + 8, e.param_h);
    put32(p + 12, e.time);
    put32(p + 16, e.window);
}

journal_event journal_event_read(const uint8_t* p) {
    return {get32(p), get32(p + 4), get32(p + 8), get32(p + 12), get32(p + 16)};
}

void journal_recording_started() {
    js.total_events = 0;
    js.dialog_events = 0;
    js.pending_move = EVENTMSG{};
}

void journal_begin(int16_t* saved) {
    // Without a recording, saved stays unwritten; journal_end does not read it while record_active
    // is 0.
    if (!macro_rec.recording) return;
    *saved = js.record_active;
    if (js.record_active) return;
    js.record_hook = SetWindowsHookEx(WH_JOURNALRECORD, journal_record, app->host_instance, 0);
    // Each dialog's times count from its own first event. total_events is kept, because it places
    // the dialog in the journal.
    js.dialog_events = 0;
    js.time_base = 0;
    js.pending_move = EVENTMSG{};
    js.record_active = 1;
}

void journal_end(int16_t saved) {
    if (!macro_rec.recording || !js.record_active) return;
    UnhookWindowsHookEx(js.record_hook);
    js.record_hook = HHOOK();
    js.record_active = saved;
    // A move after the last other event is not replayed: nothing follows it.
    js.pending_move = EVENTMSG{};
    if (js.dialog_events == 0) return;
    // The line carries the index of the dialog's first record and its event count. Dialogs of 12
    // and 5 events give 0, 12 and then 12, 5; total_events is therefore advanced only after the
    // line is formatted.
    char line[128];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(618),
                              {"KRO_DIALOG_BOX", js.total_events, js.dialog_events}) > 0)
        macro_write_line(line);
    js.total_events = static_cast<int16_t>(js.total_events + js.dialog_events);
    js.dialog_events = 0;
}

// Mouse moves are held back and other events written at once, preceded by the held move. Three
// moves and a click make two records: the last move, then the click.
LRESULT CALLBACK journal_record(int code, WPARAM w, LPARAM event) {
    if (code != HC_ACTION || event == 0) return CallNextHookEx(js.record_hook, code, w, event);
    const EVENTMSG& e = *reinterpret_cast<const EVENTMSG*>(event);
    if (e.message == WM_MOUSEMOVE) {
        // Only the last move before another event is kept.
        js.pending_move = e;
        return CallNextHookEx(js.record_hook, code, w, event);
    }
    if (js.pending_move.message != 0) {
        const EVENTMSG move = js.pending_move;
        js.pending_move = EVENTMSG{};
        if (!write_event(move)) return 0;
    }
    write_event(e);
    return 0;
}

extern "C" void KroPlaybackMessages(int16_t, int16_t first, int16_t count) {
    macro_run_frame* f = macro_run_top();
    if (f == nullptr || f->journal == nullptr) return;
    // Only records inside the journal are played, whatever the macro asks for.
    int32_t start, n;
    if (!macro_playback_range(static_cast<int32_t>(f->journal_size / kJournalRecordBytes), first, count, &start, &n))
        return;
    f->events_played = 0;
    f->current_event = f->journal + static_cast<size_t>(start) * kJournalRecordBytes;
    f->events_to_play = static_cast<int16_t>(n);
    // No input taken before the dialog is mistaken for the dialog's.
    app->last_event_kind = 0;
    app->event_kind = 0;
    app->event_command = 0;
    // The frame must point at its records before the hook runs, because journal_playback ends the
    // playback when current_event is null. A hook already in place is kept and plays the new
    // range.
    if (!js.playback_hook) js.playback_hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, journal_playback, app->host_instance, 0);
    f->playback_start = GetTickCount();
    app->playback_active = 1;
}

// Windows may ask for the same event several times with HC_GETNEXT; only HC_SKIP moves on to the
// next record. With no record left the hook is removed, which gives the keyboard and mouse back to
// the user.
LRESULT CALLBACK journal_playback(int code, WPARAM w, LPARAM event) {
    macro_run_frame* f = macro_run_top();
    if (f == nullptr || f->current_event == nullptr) {
        end_playback();
        return 0;
    }
    if (code == HC_GETNEXT && event != 0) {
        EVENTMSG& e = *reinterpret_cast<EVENTMSG*>(event);
        const journal_event r = journal_event_read(f->current_event);
        e.message = static_cast<UINT>(r.message);
        e.paramL = static_cast<UINT>(r.param_l);
        e.paramH = static_cast<UINT>(r.param_h);
        e.hwnd = HWND();
        const DWORD now = GetTickCount();
        // The event is due once its offset from the playback start has passed; 1 asks Windows to
        // wait a tick and ask again. With a start of 10000 and an offset of 120, it is delivered
        // from tick 10121 on.
        if (static_cast<DWORD>(r.time) + f->playback_start >= now) return 1;
        e.time = now;
        return 0;
    }
    if (code == HC_SKIP) {
        ++f->events_played;
        f->current_event += kJournalRecordBytes;
        if (f->events_played >= f->events_to_play) {
            f->current_event = nullptr;
            end_playback();
            PostMessage(app->frame_window, kPlaybackDone, 0, 0);
        }
        return 0;
    }
    CallNextHookEx(js.playback_hook, code, w, event);
    return 1;
}

// Cuts playback short without the message that journal_playback posts after the last record.
void journal_playback_stop() {
    if (js.playback_hook) end_playback();
}
