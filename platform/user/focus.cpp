// Activation and the keyboard focus, in the order Win32 keeps: the window losing the
// activation hears it first, the program hears WM_ACTIVATEAPP when it gains or loses its
// last active window, and the focus moves with WM_KILLFOCUS before WM_SETFOCUS.
#include "user/window.h"

namespace kr {
namespace {

struct FocusState {
    HWND active;
    HWND focus;
    bool app_active = false;
};

FocusState& state() {
    static FocusState s;
    return s;
}

bool can_take_activation(const Window* w, HWND leaving) {
    return w != nullptr && w->handle != leaving && !w->destroying && (w->style & WS_VISIBLE) &&
           !(w->style & WS_DISABLED) && w->handle != desktop_window();
}

void send_activate_app(bool active) {
    std::vector<HWND> tops = top_level_windows();
    for (HWND top : tops) {
        if (IsWindow(top)) SendMessage(top, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

// The window that takes the activation from `leaving`: its owner when it can, else the
// first window in z-order that can and is not owned by it.
HWND next_to_activate(HWND leaving) {
    Window* l = window_of(leaving);
    if (l != nullptr && can_take_activation(window_of(l->owner), leaving)) return l->owner;
    for (HWND top : top_level_windows()) {
        Window* t = window_of(top);
        if (can_take_activation(t, leaving) && t->owner != leaving) return top;
    }
    return HWND();
}

void deactivate_all(HWND leaving) {
    FocusState& s = state();
    s.active = HWND();
    if (IsWindow(leaving)) {
        SendMessage(leaving, WM_NCACTIVATE, FALSE, 0);
        SendMessage(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(leaving)), 0);
    }
    if (window_is_within(s.focus, leaving) || !IsWindow(s.focus)) SetFocus(HWND());
    if (s.app_active && !s.active) {
        s.app_active = false;
        send_activate_app(false);
    }
}

}  // namespace

void activate_window(HWND hwnd, int how) {
    hwnd = top_level_of(hwnd);
    Window* w = window_of(hwnd);
    if (w == nullptr || w->destroying || hwnd == desktop_window()) return;
    FocusState& s = state();
    HWND old = s.active;
    if (old == hwnd) return;
    if (Window* o = window_of(old)) {
        if (window_is_within(s.focus, old)) o->last_focus = s.focus;
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), static_cast<LPARAM>(hwnd.v));
    }
    if (!IsWindow(hwnd) || s.active != old) return;  // the old window's answer moved it elsewhere
    s.active = hwnd;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!s.app_active) {
        s.app_active = true;
        send_activate_app(true);
    }
    if (!IsWindow(hwnd) || s.active != hwnd) return;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), static_cast<LPARAM>(old.v));
    // A procedure that took no focus leaves none: the old window's focus cannot stay.
    if (s.active == hwnd && IsWindow(s.focus) && !window_is_within(s.focus, hwnd)) SetFocus(HWND());
}

void window_lost_eligibility(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    HWND capture = GetCapture();
    if (capture && window_is_within(capture, hwnd)) ReleaseCapture();
    FocusState& s = state();
    if (!(w->style & WS_CHILD)) {
        if (s.active == hwnd) {
            HWND next = next_to_activate(hwnd);
            if (next) {
                activate_window(next, WA_ACTIVE);
            } else {
                deactivate_all(hwnd);
            }
        }
        return;
    }
    focus_forget_within(hwnd);
}

void focus_forget_within(HWND hwnd) {
    FocusState& s = state();
    if (!window_is_within(s.focus, hwnd)) return;
    // The focus goes to the parent, unless the parent is on its way out too.
    Window* w = window_of(hwnd);
    HWND parent = w ? w->parent : HWND();
    Window* p = window_of(parent);
    while (p != nullptr && p->destroying) p = window_of(p->parent);
    SetFocus(p ? p->handle : HWND());
}

void focus_reset() { state() = FocusState(); }

}  // namespace kr

using kr::Window;
using kr::window_of;

HWND SetActiveWindow(HWND hwnd) {
    HWND old = kr::state().active;
    if (!hwnd) {
        if (old) kr::deactivate_all(old);
        return old;
    }
    Window* w = window_of(hwnd);
    if (w == nullptr || (w->style & WS_CHILD)) return HWND();
    kr::activate_window(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    HWND a = kr::state().active;
    return IsWindow(a) ? a : HWND();
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    kr::activate_window(kr::top_level_of(hwnd), WA_ACTIVE);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetFocus(HWND hwnd) {
    kr::FocusState& s = kr::state();
    HWND old = IsWindow(s.focus) ? s.focus : HWND();
    if (!hwnd) {
        s.focus = HWND();
        if (old) SendMessage(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = window_of(hwnd);
    if (w == nullptr || hwnd == kr::desktop_window() || w->destroying) return HWND();
    HWND top = kr::top_level_of(hwnd);
    if (s.active != top) {
        kr::activate_window(top, WA_ACTIVE);
        if (!IsWindow(hwnd)) return HWND();
        old = IsWindow(s.focus) ? s.focus : HWND();
    }
    if (old == hwnd) return old;
    // GetFocus already answers the new window while the old one hears WM_KILLFOCUS.
    s.focus = hwnd;
    if (old) SendMessage(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd.v), 0);
    if (s.focus == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old.v), 0);
    return old;
}

HWND GetFocus() {
    HWND f = kr::state().focus;
    return IsWindow(f) ? f : HWND();
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        w->style |= WS_DISABLED;
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
        HWND capture = GetCapture();
        if (capture && kr::window_is_within(capture, hwnd)) ReleaseCapture();
        if (kr::window_is_within(GetFocus(), hwnd)) SetFocus(HWND());
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = window_of(hwnd);
    return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
