// The one message queue of the user-interface thread: posted messages, input, the quit
// request and timers; sent messages call the procedure at once.
#include <deque>

#include "kr/clock.h"
#include "kr/driver.h"
#include "user/paint.h"
#include "user/queue.h"
#include "user/journal.h"
#include "user/window.h"
#include "win/keys.h"

namespace kr {
namespace {

// WM_QUIT is kept as a flag rather than a posted entry, so it can be handed out after posted
// messages and input, however early it was requested.
struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int quit_code = 0;
    DWORD last_pos = 0;   // GetMessagePos
    DWORD last_time = 0;  // GetMessageTime
};

Queue& queue() {
    static Queue q;
    return q;
}

// The cast keeps the low 32 bits, so the count wraps to zero after about 49.7 days; compare times
// by unsigned difference.
DWORD tick_now() { return static_cast<DWORD>(clock_ms()); }

POINT cursor_now() {
    POINT pt{0, 0};
    GetCursorPos(&pt);
    return pt;
}

}  // namespace

bool message_passes(HWND hwnd, UINT message, HWND filter, UINT filter_min, UINT filter_max) {
    if (filter) {
        // The all-ones handle selects messages that belong to no window; a real handle also takes
        // messages of windows within it, and a null one does not restrict the window.
        if (filter == HWND(0xFFFFFFFFu)) {
            if (hwnd) return false;
        } else if (!hwnd || !window_is_within(hwnd, filter)) {
            return false;
        }
    }
    // Only both bounds at zero switch the range off: 0 to 0x100 is still a range and refuses
    // 0x101.
    if (filter_min == 0 && filter_max == 0) return true;
    // A reversed range takes what lies outside the gap between the two, as in Win32.
    if (filter_min > filter_max) return message >= filter_min || message <= filter_max;
    return message >= filter_min && message <= filter_max;
}

bool queue_take(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove) {
    Queue& q = queue();
    // The oldest match wins; entries the filter refuses keep their place for a later call.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!message_passes(it->hwnd, it->message, filter, filter_min, filter_max)) continue;
        *out = *it;
        // Key state moves only when a message is really removed, so peeking at the same key
        // repeatedly does not count it again.
        if (remove) {
            q.posted.erase(it);
            keyboard_note_message(*out);
        }
        return true;
    }
    // Input comes after what was posted, as in Win32, each event cooked for its window.
    // A journal playback supplies it while it runs.
    if (!input_waiting()) journal_feed();
    if (input_take(out, filter, filter_min, filter_max, remove)) return true;
    if (q.quit) {
        // The message is built on demand with no window, so a filter naming a window, or a range
        // without WM_QUIT, leaves the flag up for a later call.
        MSG quit{HWND(), WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, tick_now(), POINT{0, 0}};
        if (message_passes(HWND(), WM_QUIT, filter, filter_min, filter_max)) {
            *out = quit;
            if (remove) q.quit = false;
            return true;
        }
    }
    // Painting comes when nothing else but timers waits, as in Win32.
    if (paint_take(out, filter, filter_min, filter_max, remove)) return true;
    return timers_take_due(out, filter, filter_min, filter_max, remove);
}

// Although nothing is removed, this runs the whole of queue_take, so it can also feed the journal.
bool queue_has_messages() {
    MSG m;
    return queue_take(&m, HWND(), 0, 0, false);
}

void queue_reset() {
    queue() = Queue();
    keyboard_reset();
}

void queue_note_read(const MSG& msg) {
    Queue& q = queue();
    // x goes in the low word and y in the high one: (300, 200) gives 0x00C8012C. Each is cut to 16
    // bits, so -1 is stored as 0xFFFF.
    q.last_pos = static_cast<DWORD>(MAKELONG(msg.pt.x, msg.pt.y));
    q.last_time = msg.time;
}

void queue_forget_window(HWND hwnd) {
    auto& posted = queue().posted;
    for (auto it = posted.begin(); it != posted.end();) {
        // Erasing invalidates deque iterators, so the walk goes on from the one erase returns.
        it = it->hwnd == hwnd ? posted.erase(it) : it + 1;
    }
}

}  // namespace kr

// Bad arguments give -1, which is nonzero: a loop that tests only for zero would keep running.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
    if (msg == nullptr) return -1;
    if (hwnd && hwnd != HWND(0xFFFFFFFFu) && !IsWindow(hwnd)) return -1;
    // A wait may end without a suitable message, so the queue is asked again after each one.
    while (!kr::queue_take(msg, hwnd, filter_min, filter_max, true)) {
        if (kr::journal_waiting()) kr::journal_wait();
        else kr::driver_idle();
    }
    kr::queue_note_read(*msg);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Never waits, and answers TRUE for WM_QUIT as well, so the caller must check the message number
// itself.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    if (msg == nullptr) return FALSE;
    if (hwnd && hwnd != HWND(0xFFFFFFFFu) && !IsWindow(hwnd)) return FALSE;
    if (!kr::queue_take(msg, hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0)) return FALSE;
    if (remove & PM_REMOVE) kr::queue_note_read(*msg);
    return TRUE;
}

BOOL WaitMessage() {
    while (!kr::queue_has_messages()) {
        if (kr::journal_waiting()) kr::journal_wait();
        else kr::driver_idle();
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    bool sys = msg->message == WM_SYSKEYDOWN;
    // Key releases answer TRUE but produce no character.
    if (msg->message != WM_KEYDOWN && !sys) return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int ch = kr::keyboard_char(static_cast<int>(msg->wParam), shift, ctrl, caps);
    if (ch >= 0) {
        // The character is read before anything posted after the key.
        MSG m{msg->hwnd, static_cast<UINT>(sys ? WM_SYSCHAR : WM_CHAR), static_cast<WPARAM>(ch & 0xFF),
              msg->lParam, msg->time, msg->pt};
        kr::queue().posted.push_front(m);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only the procedure of a live timer runs: a posted WM_TIMER cannot name any
        // address it likes.
        TIMERPROC proc = kr::timer_proc_checked(msg->hwnd, msg->wParam, reinterpret_cast<TIMERPROC>(msg->lParam));
        if (proc != nullptr) proc(msg->hwnd, WM_TIMER, msg->wParam, kr::tick_now());
        return 0;
    }
    kr::Window* w = kr::window_of(msg->hwnd);
    if (w == nullptr) return 0;
    kr::paint_note_message();
    LRESULT result = CallWindowProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // The procedure may have destroyed the window, so only the handle is used here, not `w`.
    if (msg->message == WM_PAINT) kr::paint_after_dispatch(msg->hwnd);
    return result;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    // Time and cursor position are those of posting, not of reading.
    kr::queue().posted.push_back(MSG{hwnd, msg, wparam, lparam, kr::tick_now(), kr::cursor_now()});
    return TRUE;
}

// The procedure runs before this returns, ahead of anything queued, and GetMessagePos and
// GetMessageTime keep their values.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    kr::Window* w = kr::window_of(hwnd);
    if (w == nullptr) return 0;
    kr::paint_note_message();
    return CallWindowProc(w->proc, hwnd, msg, wparam, lparam);
}

void PostQuitMessage(int exit_code) {
    kr::Queue& q = kr::queue();
    // A repeated call before WM_QUIT is taken replaces the exit code; only one WM_QUIT results.
    q.quit = true;
    q.quit_code = exit_code;
}

DWORD GetMessagePos() { return kr::queue().last_pos; }
LONG GetMessageTime() { return static_cast<LONG>(kr::queue().last_time); }
