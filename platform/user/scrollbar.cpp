// Scroll bars: a window's own bars (WS_HSCROLL, WS_VSCROLL) and scroll bar controls
// (class "SCROLLBAR"). A bar keeps a range, a page and a position and tells its window
// what the user asked (SB_ codes in WM_HSCROLL and WM_VSCROLL); the window moves the
// position itself, as in Win32.
#include <algorithm>

#include "user/controls.h"
#include "user/paint.h"
#include "user/window.h"
#include "win/keys.h"

namespace kr {
namespace {

// The data of a "SCROLLBAR" control, hung on its window at WM_NCCREATE. A drag lives here between
// messages: the button press sets `tracking` and `drag_offset`, each mouse move works out
// `state.track` from them, and the release or a lost capture ends it. `state.pos` is not changed
// by the drag; only the parent's answer does that.
struct ScrollControl : WindowData {
    ScrollState state;
    bool tracking = false;  // the thumb is being dragged
    int drag_offset = 0;    // where in the thumb it was taken
};

// Null until WM_NCCREATE has run, which is why the procedure tests the result before using it.
ScrollControl* control_of(HWND hwnd) { return window_data<ScrollControl>(hwnd); }

bool is_vertical_control(const Window* w) { return (w->style & SBS_VERT) != 0; }

// The state of a bar: a control's own, or one of a window's two.
ScrollState* state_of(HWND hwnd, int bar) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return nullptr;
    paint_note_message();  // the bar may change: the frame's look is compared before painting
    switch (bar) {
        case SB_HORZ: return &w->hscroll;
        case SB_VERT: return &w->vscroll;
        case SB_CTL: {
            ScrollControl* c = control_of(hwnd);
            return c ? &c->state : nullptr;
        }
        default: return nullptr;
    }
}

// The last position still shows a full page: with range 0 to 99 and page 10 it is 90. Without a
// page it is `max` itself. The result is never below `min`, which std::clamp in `clamp` relies on.
int largest_pos(const ScrollState& s) {
    int page = s.page > 0 ? static_cast<int>(s.page) - 1 : 0;
    return std::max(s.min, s.max - page);
}

// Restores the rule that the page fits the range and the position lies between `min` and
// `largest_pos`. The page goes first because the position's limit depends on it: with range 0 to
// 99, a page of 250 becomes 100 and the position can only be 0.
void clamp(ScrollState* s) {
    UINT range = static_cast<UINT>(std::max(0, s->max - s->min)) + 1;
    s->page = std::min(s->page, range);
    s->pos = std::clamp(s->pos, s->min, largest_pos(*s));
}

// A window bar with nothing to scroll disappears (or is disabled when asked to stay).
void show_or_hide(HWND hwnd, int bar, const ScrollState& s, bool keep) {
    if (bar == SB_CTL) return;
    // A page that covers the whole range leaves nothing to scroll: for 0 to 99, page 99 still
    // needs the bar and page 100 does not.
    bool needed = s.max > s.min && s.page <= static_cast<UINT>(s.max - s.min);
    if (keep && !needed) {
        ShowScrollBar(hwnd, bar, TRUE);
        EnableScrollBar(hwnd, static_cast<UINT>(bar), ESB_DISABLE_BOTH);
        return;
    }
    ShowScrollBar(hwnd, bar, needed ? TRUE : FALSE);
    if (needed) EnableScrollBar(hwnd, static_cast<UINT>(bar), ESB_ENABLE_BOTH);
}

// The parts of a bar along its length: the arrows at both ends, and the thumb within
// the shaft, sized by the page.
struct BarLayout {
    int length = 0;
    int arrow = 0;
    int thumb_start = 0;
    int thumb_size = 0;
};

// Pixels for a state. With arrows of 16, length 200 leaves a shaft of 168; range 0 to 99 with page
// 10 gives a thumb of 168 * 10 / 100 = 16. That leaves 152 to travel over 90 positions, so
// position 45 puts the thumb at 16 + 76 = 92. `pos_for_thumb` is the inverse and must use the same
// travel and span.
BarLayout layout(const ScrollState& s, int length) {
    BarLayout l;
    l.length = length;
    // On a short bar the arrows share the length and the shaft shrinks to nothing: length 20 gives
    // two arrows of at most 10.
    l.arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), length / 2);
    int shaft = std::max(0, length - 2 * l.arrow);
    int range = std::max(0, s.max - s.min) + 1;
    l.thumb_size = s.page > 0 ? std::max(8, static_cast<int>(static_cast<long long>(shaft) * s.page / range))
                              : GetSystemMetrics(SM_CXHTHUMB);
    // The least thumb of 8 may be longer than a short shaft; the cut keeps the travel from going
    // negative.
    l.thumb_size = std::min(l.thumb_size, shaft);
    int travel = shaft - l.thumb_size;
    int span = largest_pos(s) - s.min;
    l.thumb_start = l.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(travel) * (s.pos - s.min) / span) : 0);
    return l;
}

// The SB_ code of a click at `at` along a bar (SB_THUMBTRACK on the thumb).
int part_at(const BarLayout& l, int at) {
    if (at < l.arrow) return SB_LINEUP;
    if (at >= l.length - l.arrow) return SB_LINEDOWN;
    if (at < l.thumb_start) return SB_PAGEUP;
    if (at >= l.thumb_start + l.thumb_size) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

// The position the thumb stands for when its start lies at `start`.
int pos_for_thumb(const ScrollState& s, const BarLayout& l, int start) {
    int travel = l.length - 2 * l.arrow - l.thumb_size;
    int span = largest_pos(s) - s.min;
    // A thumb that cannot move stands for the start of the range; this also guards the division
    // below.
    if (travel <= 0 || span <= 0) return s.min;
    int along = std::clamp(start - l.arrow, 0, travel);
    // Half the travel is added to round to the nearest position. With travel 152 and span 90, a
    // thumb at 92 gives (76 * 90 + 76) / 152 = 45, the position it was drawn for. The product is
    // formed in 64 bits because a large range would overflow an int.
    return s.min + static_cast<int>((static_cast<long long>(along) * span + travel / 2) / travel);
}

// `control` is the bar control, or a null handle for a window's own bar, which is how the receiver
// tells them apart. The message has 16 bits for `pos`, so 70000 arrives as 4464; during a drag,
// GetScrollInfo with SIF_TRACKPOS gives the full value.
void notify(HWND target, bool vertical, int code, int pos, HWND control) {
    if (!IsWindow(target)) return;
    SendMessage(target, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                static_cast<LPARAM>(control.v));
}

// The shaft on one side follows the arrow on that side: disabling the up or left arrow also stops
// paging that way. Thumb codes are not refused.
int arrows_refusing(const ScrollState& s, int code) {
    if ((code == SB_LINEUP || code == SB_PAGEUP) && (s.disabled_arrows & ESB_DISABLE_LTUP)) return 1;
    if ((code == SB_LINEDOWN || code == SB_PAGEDOWN) && (s.disabled_arrows & ESB_DISABLE_RTDN)) return 1;
    return 0;
}

LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    ScrollControl* c = control_of(hwnd);
    switch (msg) {
        case WM_NCCREATE:
            // The state must exist before any SBM_ message can be kept; those that find none
            // answer without storing anything.
            w->data = std::make_unique<ScrollControl>();
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case SBM_SETPOS: {
            if (c == nullptr) return 0;
            int old = c->state.pos;
            c->state.pos = static_cast<int>(wparam);
            clamp(&c->state);
            return old;
        }
        case SBM_GETPOS:
            return c ? c->state.pos : 0;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW:
            if (c == nullptr) return 0;
            // Both ends are stored before clamping, so the position is judged against the new
            // range and not a mix of old and new.
            c->state.min = static_cast<int>(wparam);
            c->state.max = static_cast<int>(lparam);
            clamp(&c->state);
            return c->state.pos;
        case SBM_GETRANGE:
            if (c != nullptr) {
                if (wparam) *reinterpret_cast<int*>(wparam) = c->state.min;
                if (lparam) *reinterpret_cast<int*>(lparam) = c->state.max;
            }
            return 0;
        case SBM_ENABLE_ARROWS:
            if (c != nullptr) c->state.disabled_arrows = static_cast<UINT>(wparam) & ESB_DISABLE_BOTH;
            return TRUE;
        case SBM_SETSCROLLINFO:
            // Shares the checks and clamping of the public call; for SB_CTL the control is not
            // hidden when there is nothing to scroll.
            return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lparam), static_cast<BOOL>(wparam));
        case SBM_GETSCROLLINFO:
            return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lparam));
        case WM_GETDLGCODE:
            // Keeps a dialog from using the arrow keys to move the focus, so that they reach
            // WM_KEYDOWN below.
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            if (c == nullptr || (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP))) return 0;
            bool vertical = is_vertical_control(w);
            RECT r;
            GetClientRect(hwnd, &r);
            BarLayout l = layout(c->state, vertical ? r.bottom : r.right);
            int at = vertical ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
            int code = part_at(l, at);
            if (code == SB_THUMBTRACK) {
                c->tracking = true;
                // Remembering where the thumb was taken keeps it from jumping under the mouse:
                // taken at 100 with its start at 92, the offset is 8, and a move to 120 asks for a
                // start of 112.
                c->drag_offset = at - l.thumb_start;
                // A release without any move then reports the current position and not one left
                // from an earlier drag.
                c->state.track = c->state.pos;
                // With the capture, moves and the release still arrive when the mouse leaves the
                // narrow bar.
                SetCapture(hwnd);
                return 0;
            }
            if (!arrows_refusing(c->state, code)) notify(w->parent, vertical, code, 0, hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (c != nullptr && c->tracking) {
                bool vertical = is_vertical_control(w);
                RECT r;
                GetClientRect(hwnd, &r);
                BarLayout l = layout(c->state, vertical ? r.bottom : r.right);
                int at = vertical ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
                // Only the tracked position changes; the parent hears it and decides whether to
                // move `pos`. The layout is worked out anew on each move because the parent may
                // have changed range or page meanwhile.
                c->state.track = pos_for_thumb(c->state, l, at - c->drag_offset);
                notify(w->parent, vertical, SB_THUMBTRACK, c->state.track, hwnd);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (c == nullptr) return 0;
            bool vertical = is_vertical_control(w);
            if (c->tracking) {
                // The drag is ended before the capture goes, since releasing it brings
                // WM_CAPTURECHANGED. `state.track` outlives both and is the final position
                // reported.
                c->tracking = false;
                ReleaseCapture();
                notify(w->parent, vertical, SB_THUMBPOSITION, c->state.track, hwnd);
            }
            notify(w->parent, vertical, SB_ENDSCROLL, 0, hwnd);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // When the capture is taken away the drag just stops: the parent gets no
            // SB_THUMBPOSITION for it.
            if (c != nullptr) c->tracking = false;
            return 0;
        case WM_KEYDOWN: {
            if (c == nullptr) return 0;
            bool vertical = is_vertical_control(w);
            int code = -1;
            switch (wparam) {
                // Both arrow pairs work whichever way the bar lies; the direction shows only in
                // the message chosen by `notify`.
                case VK_UP:
                case VK_LEFT: code = SB_LINEUP; break;
                case VK_DOWN:
                case VK_RIGHT: code = SB_LINEDOWN; break;
                case VK_PRIOR: code = SB_PAGEUP; break;
                case VK_NEXT: code = SB_PAGEDOWN; break;
                case VK_HOME: code = SB_TOP; break;
                case VK_END: code = SB_BOTTOM; break;
                default: break;
            }
            if (code >= 0) {
                notify(w->parent, vertical, code, 0, hwnd);
                notify(w->parent, vertical, SB_ENDSCROLL, 0, hwnd);
            }
            return 0;
        }
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

// A click on a window's own bar (WM_SYSCOMMAND SC_HSCROLL or SC_VSCROLL): the window
// hears the part that was clicked, then SB_ENDSCROLL.
void window_bar_click(HWND hwnd, bool vertical, POINT screen) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    ScrollState& s = vertical ? w->vscroll : w->hscroll;
    POINT o = client_origin(w);
    int length = vertical ? w->client.bottom - w->client.top : w->client.right - w->client.left;
    // The bar is taken to run along the client area's side, so the click is measured from the
    // client origin and the length is the client's.
    int at = vertical ? screen.y - o.y : screen.x - o.x;
    int code = part_at(layout(s, length), at);
    if (code == SB_THUMBTRACK || arrows_refusing(s, code)) return;  // the thumb is not dragged from the frame
    notify(hwnd, vertical, code, 0, HWND());
    notify(hwnd, vertical, SB_ENDSCROLL, 0, HWND());
}

void register_scrollbar_class() {
    register_system_class("SCROLLBAR", scrollbar_proc, CS_DBLCLKS, 0, IDC_ARROW);
}

}  // namespace kr

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    kr::ScrollState* s = kr::state_of(hwnd, bar);
    if (s == nullptr) return 0;
    int old = s->pos;
    // The position is cut to the range, so a caller that needs the real one must read it back. No
    // scroll message is sent: this is how a window answers one.
    s->pos = pos;
    kr::clamp(s);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    kr::ScrollState* s = kr::state_of(hwnd, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL) {
    kr::ScrollState* s = kr::state_of(hwnd, bar);
    if (s == nullptr || max - min > 0x7FFFFFFF - 1) return FALSE;
    s->min = min;
    s->max = max;
    kr::clamp(s);
    // Showing a bar can run the window's own code through SetWindowPos, which may change the
    // state; the copy keeps the choice on the values just set.
    kr::ScrollState copy = *s;
    kr::show_or_hide(hwnd, bar, copy, false);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    kr::ScrollState* s = kr::state_of(hwnd, bar);
    if (s == nullptr) return FALSE;
    if (min) *min = s->min;
    if (max) *max = s->max;
    return TRUE;
}

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL) {
    kr::ScrollState* s = kr::state_of(hwnd, bar);
    if (s == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return 0;
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s->page = info->nPage;
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    // Clamping waits until all fields are in. A call that widens 0 to 10 into 0 to 99 and asks for
    // position 50 would otherwise be cut to 10.
    kr::clamp(s);
    // Taken before the bar is shown or hidden, because window code run by that step may move the
    // position.
    int pos = s->pos;
    // Position alone never decides whether a bar is needed, so a plain move leaves its visibility
    // and arrows as they are.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        kr::ScrollState copy = *s;
        kr::show_or_hide(hwnd, bar, copy, (info->fMask & SIF_DISABLENOSCROLL) != 0);
    }
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    kr::ScrollState* s = kr::state_of(hwnd, bar);
    if (s == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = s->page;
    if (info->fMask & SIF_POS) info->nPos = s->pos;
    if (info->fMask & SIF_TRACKPOS) {
        kr::ScrollControl* c = bar == SB_CTL ? kr::control_of(hwnd) : nullptr;
        // Outside a drag there is no tracked position and the plain one is given; a window's own
        // bars are not dragged here, so they get it too.
        info->nTrackPos = c && c->tracking ? s->track : s->pos;
    }
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    kr::Window* w = kr::window_of(hwnd);
    if (w == nullptr) return FALSE;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
    if (bits == 0) return FALSE;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    // Stopping when nothing changes avoids a needless frame calculation, and ends the loop when a
    // window sets its scroll range again in answer to the resize.
    if (style == w->style) return TRUE;
    // The style must be stored before SetWindowPos, which works out the new client area from it.
    w->style = style;
    // The bars take their room from the client area.
    SetWindowPos(hwnd, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (bar == SB_BOTH) {
        // The vertical bar is tried only when the horizontal one succeeded.
        return EnableScrollBar(hwnd, SB_HORZ, arrows) && EnableScrollBar(hwnd, SB_VERT, arrows) ? TRUE : FALSE;
    }
    kr::ScrollState* s = kr::state_of(hwnd, static_cast<int>(bar));
    if (s == nullptr) return FALSE;
    s->disabled_arrows = arrows & ESB_DISABLE_BOTH;
    return TRUE;
}
