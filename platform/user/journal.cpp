// Journal hooks: recording the input as it is taken, and playing events back in its place.
#include "user/journal.h"

#include <chrono>
#include <thread>

#include "kr/clock.h"
#include "kr/input.h"
#include "win/journal.h"
#include "win/keys.h"
#include "win32.h"

namespace kr {
namespace {

// Each kind of hook has a single slot, and null means none is installed. The waiting flag counts
// only while playback is set.
struct Hooks {
    HOOKPROC record = nullptr;
    HOOKPROC playback = nullptr;
    bool waiting = false;  // the playback's next event is not due yet
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

constexpr uint32_t kRecordHandle = 1, kPlaybackHandle = 2;

// The event as input: keys by their virtual key, characters alone, the mouse at its
// screen point.
void queue_event(const EVENTMSG& e) {
    switch (e.message) {
        case WM_KEYDOWN:
        // Only the low byte is the virtual key, since note_for_journal puts the scan code above
        // it: 0x1E41 gives 0x41. System and plain keys are queued alike because cook_key decides
        // again from the Alt state.
        case WM_SYSKEYDOWN: input_key(static_cast<int>(e.paramL & 0xFF), true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: input_key(static_cast<int>(e.paramL & 0xFF), false); break;
        case WM_CHAR: input_char(static_cast<unsigned char>(e.paramL)); break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            // Going through int32_t keeps the sign where LONG is wider: 0xFFFFFFFF becomes -1.
            input_mouse(e.message, POINT{static_cast<LONG>(static_cast<int32_t>(e.paramL)),
                                         static_cast<LONG>(static_cast<int32_t>(e.paramH))});
            break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            // Goes back to the button-down message, which input_mouse needs to mark the button
            // held; cook_mouse adds the offset again if the window takes double clicks.
            input_mouse(e.message - (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN),
                        POINT{static_cast<LONG>(static_cast<int32_t>(e.paramL)),
                              static_cast<LONG>(static_cast<int32_t>(e.paramH))},
                        true);
            break;
        default: break;  // not an input event: dropped
    }
}

}  // namespace

// The event lives on this stack frame, so the hook may use the pointer only during the call.
void journal_note(UINT message, UINT param_l, UINT param_h, DWORD time) {
    HOOKPROC record = hooks().record;
    if (record == nullptr) return;
    EVENTMSG e{message, param_l, param_h, time, HWND()};
    record(HC_ACTION, 0, reinterpret_cast<LPARAM>(&e));
}

// Returns true once an event is consumed, even one queue_event drops; false means no playback or
// nothing due yet.
bool journal_feed() {
    Hooks& h = hooks();
    h.waiting = false;
    if (h.playback == nullptr) return false;
    EVENTMSG e{};
    // A positive result is a delay: the event is discarded and the hook is asked again on the next
    // feed.
    if (h.playback(HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&e)) > 0) {
        h.waiting = true;
        return false;
    }
    queue_event(e);
    // The hook may end the playback (and remove itself) on the last skip.
    if (h.playback != nullptr) h.playback(HC_SKIP, 0, 0);
    return true;
}

bool journal_waiting() { return hooks().playback != nullptr && hooks().waiting; }

void journal_wait() {
    if (clock_is_real()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
        // A clock that isn't real is moved on by hand, so that a delayed event can come due.
        clock_advance(1);
    }
}

bool journal_playing() { return hooks().playback != nullptr; }

}  // namespace kr

// A second hook of the same kind is refused with an empty handle until the first is removed.
HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE, DWORD) {
    kr::Hooks& h = kr::hooks();
    if (proc == nullptr) return HHOOK();
    if (id == WH_JOURNALRECORD && h.record == nullptr) {
        h.record = proc;
        return HHOOK(kr::kRecordHandle);
    }
    if (id == WH_JOURNALPLAYBACK && h.playback == nullptr) {
        h.playback = proc;
        h.waiting = false;
        return HHOOK(kr::kPlaybackHandle);
    }
    return HHOOK();
}

// A hook may call this from inside its own procedure, so journal_feed checks the slot again before
// the skip.
BOOL UnhookWindowsHookEx(HHOOK hook) {
    kr::Hooks& h = kr::hooks();
    if (hook.v == kr::kRecordHandle && h.record != nullptr) {
        h.record = nullptr;
        return TRUE;
    }
    if (hook.v == kr::kPlaybackHandle && h.playback != nullptr) {
        h.playback = nullptr;
        h.waiting = false;
        return TRUE;
    }
    return FALSE;
}

// With one slot per kind there is no next hook to call.
LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }
