// Mouse and keyboard input. A driver queues raw input as it happens; when the program
// reads it, each event finds its window as Win32 input does: mouse input goes to the
// capture window, or to the window under the pointer after WM_NCHITTEST, WM_MOUSEACTIVATE
// (a click on a window that is not active) and WM_SETCURSOR; keys go to the focus window.
#include <algorithm>
#include <deque>

#include "kr/clock.h"
#include "kr/input.h"
#include "user/journal.h"
#include "user/queue.h"
#include "user/window.h"
#include "win/keys.h"

namespace kr {
namespace {

enum class RawKind : uint8_t { Mouse, Key, Char };

struct RawInput {
    RawKind kind = RawKind::Mouse;
    UINT message = 0;          // mouse: the client-area message; key: WM_KEYDOWN or WM_KEYUP
    POINT pt{};                // the pointer, in screen coordinates
    bool double_click = false;
    WPARAM mouse_keys = 0;     // MK_ flags when it happened
    int vk = 0;
    bool alt = false;          // Alt held when it happened
    bool ctrl = false;
    bool was_down = false;     // the key's state before (a repeat)
    unsigned char ch = 0;
    DWORD time = 0;
};

struct InputEntry {
    uint64_t id = 0;
    bool cooked = false;
    RawInput raw;
    MSG msg{};
};

struct InputState {
    std::deque<InputEntry> queue;
    HWND capture;
    POINT cursor{0, 0};
    BYTE async[256] = {};
    HWND view;
    uint64_t next_id = 1;
};

InputState& input() {
    static InputState s;
    return s;
}

bool async_down(int vk) { return (input().async[vk & 0xFF] & 0x80) != 0; }

WPARAM mouse_keys_now() {
    WPARAM keys = 0;
    if (async_down(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (async_down(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (async_down(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (async_down(VK_SHIFT)) keys |= MK_SHIFT;
    if (async_down(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

bool is_button_down(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// The deepest window at a screen point and its hit code, as WindowFromPoint finds it.
HWND window_and_hit_at(POINT pt, LRESULT* hit) {
    HWND hwnd = WindowFromPoint(pt);
    *hit = hwnd ? SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) : HTNOWHERE;
    return IsWindow(hwnd) ? hwnd : HWND();
}

// Turns raw mouse input into the message its window gets; false when it goes nowhere.
bool cook_mouse(const RawInput& raw, MSG* out) {
    UINT message = raw.message;
    HWND target = GetCapture();
    LRESULT hit = HTCLIENT;
    if (!target) {
        target = window_and_hit_at(raw.pt, &hit);
        if (!target) return false;
        HWND top = top_level_of(target);
        Window* t = window_of(top);
        if (t != nullptr && (t->style & WS_DISABLED)) {
            // A window a modal dialog disabled: the click beeps and brings the dialog up.
            SendMessage(target, WM_SETCURSOR, static_cast<WPARAM>(target.v), MAKELPARAM(HTERROR, message));
            if (is_button_down(message)) {
                if (HWND popup = GetWindow(top, GW_ENABLEDPOPUP)) activate_window(popup, WA_ACTIVE);
            }
            return false;
        }
        bool eat = false;
        if (is_button_down(message) && top != GetActiveWindow()) {
            LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, static_cast<WPARAM>(top.v), MAKELPARAM(hit, message));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) activate_window(top, WA_CLICKACTIVE);
            eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
            if (!IsWindow(target)) return false;
        }
        SendMessage(target, WM_SETCURSOR, static_cast<WPARAM>(target.v), MAKELPARAM(hit, message));
        if (eat || !IsWindow(target)) return false;
        if (is_button_down(message) && hit == HTCLIENT) {
            send_parent_notify(target, message, 0, &raw.pt);
            if (!IsWindow(target)) return false;
        }
    }
    Window* w = window_of(target);
    if (w == nullptr) return false;
    if (raw.double_click && is_button_down(message)) {
        // Client-area double clicks need CS_DBLCLKS; the frame's always come.
        if (hit != HTCLIENT || (w->window_class->style & CS_DBLCLKS)) message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    *out = MSG{target, message, raw.mouse_keys, 0, raw.time, raw.pt};
    if (hit == HTCLIENT) {
        POINT pt = raw.pt;
        ScreenToClient(target, &pt);
        out->lParam = MAKELPARAM(pt.x, pt.y);
    } else {
        out->message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        out->wParam = static_cast<WPARAM>(hit);
        out->lParam = MAKELPARAM(raw.pt.x, raw.pt.y);
    }
    return true;
}

bool cook_key(const RawInput& raw, MSG* out) {
    HWND focus = GetFocus();
    HWND target = focus ? focus : GetActiveWindow();
    if (!target) return false;
    bool down = raw.message == WM_KEYDOWN;
    if (raw.kind == RawKind::Char) {
        *out = MSG{target, WM_CHAR, raw.ch, 1, raw.time, raw.pt};
        return true;
    }
    // Alt without Ctrl, F10, the Alt key itself, or no focus at all make system keys.
    bool sys = (raw.alt && !raw.ctrl) || raw.vk == VK_F10 || raw.vk == VK_MENU || !focus;
    if (raw.vk == VK_MENU && raw.ctrl) sys = false;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lparam = 1 | (static_cast<LPARAM>(keyboard_scan_code(raw.vk)) << 16);
    if (keyboard_is_extended(raw.vk)) lparam |= 1L << 24;
    bool context = raw.alt && raw.vk != VK_MENU ? true : (raw.vk == VK_MENU && down);
    if (context) lparam |= 1L << 29;
    if (raw.was_down || !down) lparam |= 1L << 30;
    if (!down) lparam |= 1L << 31;
    *out = MSG{target, message, static_cast<WPARAM>(raw.vk), static_cast<LPARAM>(static_cast<uint32_t>(lparam)),
               raw.time, raw.pt};
    return true;
}

bool cook(const RawInput& raw, MSG* out) { return raw.kind == RawKind::Mouse ? cook_mouse(raw, out) : cook_key(raw, out); }

// The event as a journal record hook sees it when the input takes it.
void note_for_journal(const RawInput& raw) {
    switch (raw.kind) {
        case RawKind::Mouse: {
            UINT message = raw.message;
            if (raw.double_click && is_button_down(message)) message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            journal_note(message, static_cast<UINT>(raw.pt.x), static_cast<UINT>(raw.pt.y), raw.time);
            break;
        }
        case RawKind::Key: {
            const UINT param_l = static_cast<UINT>(raw.vk) | (static_cast<UINT>(keyboard_scan_code(raw.vk)) << 8);
            journal_note(raw.message, param_l, 1u | (keyboard_is_extended(raw.vk) ? 0x8000u : 0u), raw.time);
            break;
        }
        case RawKind::Char: journal_note(WM_CHAR, raw.ch, 1, raw.time); break;
    }
}

void queue_raw(RawInput raw) {
    raw.time = static_cast<DWORD>(clock_ms());
    raw.pt = input().cursor;
    InputState& s = input();
    s.queue.push_back(InputEntry{s.next_id++, false, raw, MSG{}});
}

}  // namespace

bool input_take(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove) {
    auto& q = input().queue;
    for (size_t i = 0; i < q.size(); ++i) {
        if (!q[i].cooked) {
            // Cooking calls window procedures, which may add or drop input: the entry is
            // found again by its id afterwards.
            RawInput raw = q[i].raw;
            uint64_t id = q[i].id;
            q[i].cooked = true;
            note_for_journal(raw);
            MSG m{};
            bool kept = cook(raw, &m);
            auto at = std::find_if(q.begin(), q.end(), [id](const InputEntry& e) { return e.id == id; });
            if (at == q.end()) return input_take(out, filter, filter_min, filter_max, remove);
            i = static_cast<size_t>(at - q.begin());
            if (!kept) {
                q.erase(at);
                return input_take(out, filter, filter_min, filter_max, remove);
            }
            q[i].msg = m;
        }
        const MSG& m = q[i].msg;
        if (!message_passes(m.hwnd, m.message, filter, filter_min, filter_max)) continue;
        *out = m;
        if (remove) {
            q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
            keyboard_note_message(*out);
        }
        return true;
    }
    return false;
}

bool input_waiting() { return !input().queue.empty(); }

void input_forget_window(HWND hwnd) {
    InputState& s = input();
    if (s.capture == hwnd) s.capture = HWND();
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        it = (it->cooked && it->msg.hwnd == hwnd) ? s.queue.erase(it) : it + 1;
    }
    if (s.view == hwnd) s.view = HWND();
}

void input_reset() { input() = InputState(); }

void input_mouse(UINT message, POINT screen, bool double_click) {
    InputState& s = input();
    s.cursor = screen;
    switch (message) {
        case WM_LBUTTONDOWN: s.async[VK_LBUTTON] |= 0x80; break;
        case WM_LBUTTONUP: s.async[VK_LBUTTON] &= 0x7F; break;
        case WM_RBUTTONDOWN: s.async[VK_RBUTTON] |= 0x80; break;
        case WM_RBUTTONUP: s.async[VK_RBUTTON] &= 0x7F; break;
        case WM_MBUTTONDOWN: s.async[VK_MBUTTON] |= 0x80; break;
        case WM_MBUTTONUP: s.async[VK_MBUTTON] &= 0x7F; break;
        default: break;
    }
    RawInput raw;
    raw.kind = RawKind::Mouse;
    raw.message = message;
    raw.double_click = double_click;
    raw.mouse_keys = mouse_keys_now();
    queue_raw(raw);
}

void input_key(int vk, bool down) {
    InputState& s = input();
    vk &= 0xFF;
    RawInput raw;
    raw.kind = RawKind::Key;
    raw.message = down ? WM_KEYDOWN : WM_KEYUP;
    raw.vk = vk;
    raw.was_down = async_down(vk);
    auto set = [&](int key, bool on) {
        if (on) s.async[key] |= 0x80;
        else s.async[key] &= 0x7F;
    };
    set(vk, down);
    // The generic modifier keys follow their left and right keys.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT, down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL, down);
    if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU, down);
    raw.alt = async_down(VK_MENU) || (vk == VK_MENU && !down);
    raw.ctrl = async_down(VK_CONTROL);
    queue_raw(raw);
}

void input_char(unsigned char ch) {
    RawInput raw;
    raw.kind = RawKind::Char;
    raw.ch = ch;
    queue_raw(raw);
}

void driver_set_view(HWND view) { input().view = view; }
HWND driver_view() { return IsWindow(input().view) ? input().view : HWND(); }

}  // namespace kr

HWND SetCapture(HWND hwnd) {
    kr::InputState& s = kr::input();
    HWND old = IsWindow(s.capture) ? s.capture : HWND();
    if (!IsWindow(hwnd)) return old;
    s.capture = hwnd;
    if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd.v));
    return old;
}

BOOL ReleaseCapture() {
    kr::InputState& s = kr::input();
    HWND old = s.capture;
    s.capture = HWND();
    if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    HWND c = kr::input().capture;
    return IsWindow(c) ? c : HWND();
}

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) return FALSE;
    *point = kr::input().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    kr::input_mouse(WM_MOUSEMOVE, POINT{x, y});
    return TRUE;
}

SHORT GetAsyncKeyState(int vk) { return kr::async_down(vk) ? static_cast<SHORT>(0x8000) : 0; }
