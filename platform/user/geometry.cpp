// Window geometry: positions, sizes and z-order, the frame that decides the client area,
// minimised and maximised windows, coordinate mapping and hit testing.
#include <algorithm>

#include "kr/driver.h"
#include "user/paint.h"
#include "user/window.h"

namespace kr {
namespace {

// Keeps where windows lie and answers questions about it. A window stores its outer rectangle in
// its parent's client coordinates and its client area relative to its own top left corner; screen
// positions are worked out by walking up the parents. Moves, resizes, z-order changes and show
// commands meet in SetWindowPos, which updates the rectangles, has recalc_client ask the window
// procedure for the client area, and then reports the result and passes on activation. Messages
// sent on the way may destroy the window, so its pointer is looked up again from the handle before
// further use. Hit testing reads the same rectangles and sibling order.
constexpr int kParkedMinimized = -32000;  // where a minimised top-level window lies

POINT screen_origin() { return POINT{0, 0}; }

// The origin of a window's client area in screen coordinates; the desktop's is 0, 0.
POINT origin_of(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr || hwnd == desktop_window()) return screen_origin();
    return client_origin(w);
}

// The rectangle a minimised child takes: the first free place along the bottom of its
// parent's client area, left to right, rows upwards.
RECT minimized_child_rect(Window* w) {
    int width = GetSystemMetrics(SM_CXMINIMIZED);
    int height = GetSystemMetrics(SM_CYMINIMIZED);
    Window* parent = window_of(w->parent);
    int cw = parent ? parent->client.right - parent->client.left : 0;
    int ch = parent ? parent->client.bottom - parent->client.top : 0;
    // At least one per row, so a parent narrower than one icon does not cause a division by zero
    // below. With icons 160 by 30 and a client area 500 by 300, three fit in a row, and slot 4
    // lies at x = 160, y = 300 - 2 * 30 = 240.
    int per_row = std::max(1, cw / width);
    // Ends because each taken slot needs a minimised sibling at exactly that corner, and siblings
    // are finite. When the rows reach the top of the parent, further ones go on above it at
    // negative y.
    for (int slot = 0;; ++slot) {
        int x = (slot % per_row) * width;
        int y = ch - (slot / per_row + 1) * height;
        bool taken = false;
        for (HWND sibling : sibling_list(w)) {
            Window* s = window_of(sibling);
            // The window itself is skipped: its minimised bit is already set when
            // show_window_state asks for the place, and its old position must not block a slot.
            if (s != nullptr && s != w && (s->style & WS_MINIMIZE) && s->rect.left == x && s->rect.top == y) {
                taken = true;
            }
        }
        if (!taken) return RECT{x, y, x + width, y + height};
    }
}

RECT minimized_rect(Window* w) {
    if (w->style & WS_CHILD) return minimized_child_rect(w);
    int x = kParkedMinimized;
    return RECT{x, x, x + GetSystemMetrics(SM_CXMINIMIZED), x + GetSystemMetrics(SM_CYMINIMIZED)};
}

// A window counts as shown only if its ancestors are shown too; its own WS_VISIBLE bit is not
// enough.
bool visible_chain(const Window* w) {
    for (; w != nullptr; w = window_of(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return false;
    }
    return true;
}

// The deepest window at a screen point inside `hwnd` (already known to hold it), or a
// null handle when `hwnd` is transparent there.
HWND deepest_at(HWND hwnd, POINT pt) {
    LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (hit == HTTRANSPARENT) return HWND();
    Window* w = window_of(hwnd);
    if (w == nullptr) return HWND();
    if (hit != HTCLIENT || (w->style & WS_MINIMIZE)) return hwnd;
    // A copy, because the hit-test messages sent in the loop can run code that changes the child
    // list. A child destroyed meanwhile is caught by the null check.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        Window* c = window_of(child);
        if (c == nullptr || !(c->style & WS_VISIBLE)) continue;
        RECT r = window_screen_rect(c);
        if (!PtInRect(&r, pt)) continue;
        // A disabled control takes no input: its parent gets it.
        if (c->style & WS_DISABLED) return hwnd;
        if (HWND found = deepest_at(child, pt)) return found;
    }
    return hwnd;
}

}  // namespace

// Works with window_screen_rect, each calling the other one level up until a window has no parent.
// With a top-level window at 100, 50 and its client area starting at 4, 23, the client origin is
// 104, 73, and a child at 10, 10 lies at 114, 83 on the screen.
POINT client_origin(const Window* w) {
    RECT r = window_screen_rect(w);
    return POINT{r.left + w->client.left, r.top + w->client.top};
}

RECT window_screen_rect(const Window* w) {
    RECT r = w->rect;
    if (Window* parent = window_of(w->parent)) {
        POINT o = client_origin(parent);
        OffsetRect(&r, o.x, o.y);
    }
    return r;
}

// The procedure gets the window rectangle and shrinks it to the client area, both in the parent's
// coordinates; the result is stored relative to the window. For a window 100, 50, 300, 200 the
// answer 104, 73, 296, 196 becomes 4, 23, 196, 146. True means that the stored area changed.
bool recalc_client(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return false;
    RECT r = w->rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    w = window_of(hwnd);
    if (w == nullptr) return false;
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    RECT c{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    // Whatever the procedure answered, the client area stays inside the window and never has right
    // before left or bottom before top. The inner max calls keep each upper bound at or above its
    // lower one, which std::clamp requires.
    c.left = std::clamp<LONG>(c.left, 0, std::max(width, 0));
    c.top = std::clamp<LONG>(c.top, 0, std::max(height, 0));
    c.right = std::clamp<LONG>(c.right, c.left, std::max<LONG>(width, c.left));
    c.bottom = std::clamp<LONG>(c.bottom, c.top, std::max<LONG>(height, c.top));
    bool changed = !EqualRect(&c, &w->client);
    w->client = c;
    return changed;
}

// The minimised bit is tested first and wins should both bits be set.
WPARAM size_kind(const Window* w) {
    if (w->style & WS_MINIMIZE) return SIZE_MINIMIZED;
    if (w->style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

MINMAXINFO default_minmax(const Window* w) {
    MINMAXINFO mm{};
    if (w->style & WS_CHILD) {
        Window* parent = window_of(w->parent);
        RECT area{0, 0, 0, 0};
        if (parent != nullptr) {
            area = RECT{0, 0, parent->client.right - parent->client.left, parent->client.bottom - parent->client.top};
        }
        // Growing the parent's client area by the insets puts the child's frame outside it, so the
        // maximised child's own client area fills the space.
        RECT in = frame_insets(w->style, w->ex_style, false, true, false, false);
        mm.ptMaxPosition = POINT{area.left - in.left, area.top - in.top};
        mm.ptMaxSize = POINT{area.right - area.left + in.left + in.right, area.bottom - area.top + in.top + in.bottom};
    } else {
        // The caption bits are masked out so that the caption stays on the screen and only the
        // remaining frame hangs over. With insets of 4 on a 1024 by 768 screen, the position is
        // -4, -4 and the size 1032 by 776.
        RECT in = frame_insets(w->style & ~WS_CAPTION, w->ex_style, false, false, false, false);
        mm.ptMaxPosition = POINT{-in.left, -in.top};
        mm.ptMaxSize = POINT{driver_screen_width() + in.left + in.right, driver_screen_height() + in.top + in.bottom};
    }
    mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    return mm;
}

// The front of the sibling list is the top of the z-order. The window is taken out before it is
// put back, so it cannot appear twice, and before any iterator is kept, since erasing would
// invalidate it.
void zorder_place(Window* w, HWND after) {
    paint_layout_changed();
    std::vector<HWND>& list = sibling_list(w);
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
    // The topmost bit has to be settled before the search below, which uses it to choose the group
    // the window joins.
    if (after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
    if (after == HWND_BOTTOM) {
        list.push_back(w->handle);
        return;
    }
    auto first_free = list.begin();
    if (!(w->ex_style & WS_EX_TOPMOST)) {
        // Topmost windows stay above the others.
        while (first_free != list.end()) {
            Window* s = window_of(*first_free);
            if (s == nullptr || !(s->ex_style & WS_EX_TOPMOST)) break;
            ++first_free;
        }
    }
    if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto found = std::find(list.begin(), list.end(), after);
        // Goes directly behind the named sibling. If that window is not in the list, the place at
        // the top of the window's own group is used instead.
        if (found != list.end()) {
            list.insert(found + 1, w->handle);
            return;
        }
    }
    list.insert(first_free, w->handle);
}

// Works from the outside in: frame, then caption, menu bar and scroll bars, with the client area
// answered early. Each later test relies on the earlier ones having returned, so the order cannot
// be changed freely. A minimised window counts as caption throughout.
LRESULT default_hit_test(HWND hwnd, POINT pt) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return HTNOWHERE;
    RECT r = window_screen_rect(w);
    if (!PtInRect(&r, pt)) return HTNOWHERE;
    if (w->style & WS_MINIMIZE) return HTCAPTION;
    POINT o = client_origin(w);
    RECT client{o.x, o.y, o.x + w->client.right - w->client.left, o.y + w->client.bottom - w->client.top};
    if (PtInRect(&client, pt)) return HTCLIENT;

    bool child = (w->style & WS_CHILD) != 0;
    // The frame alone: a caption's WS_DLGFRAME bit still gives its frame, so only the
    // caption's height is taken off again (it is the same on every side but the top).
    RECT border = frame_insets(w->style, w->ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, child, false,
                               false);
    border.top = border.left;
    RECT inner{r.left + border.left, r.top + border.top, r.right - border.right, r.bottom - border.bottom};
    if (!PtInRect(&inner, pt)) {
        if (!(w->style & WS_THICKFRAME)) return HTBORDER;
        // Corners reach a caption button's width along each edge.
        int corner = GetSystemMetrics(SM_CXSIZE);
        bool left = pt.x < inner.left, right = pt.x >= inner.right;
        bool top = pt.y < inner.top, bottom = pt.y >= inner.bottom;
        bool near_left = pt.x < r.left + corner, near_right = pt.x >= r.right - corner;
        bool near_top = pt.y < r.top + corner, near_bottom = pt.y >= r.bottom - corner;
        // Corners are tested before plain sides, and each counts from either edge. With a corner
        // reach of 18, a point on the top border 10 pixels from the left gives HTTOPLEFT, while
        // one 30 pixels in gives HTTOP on a wide window.
        if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
        if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
        if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
        if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        return HTBOTTOM;
    }
    int y = inner.top;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int caption = (w->ex_style & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
        if (pt.y < y + caption) {
            int button = GetSystemMetrics(SM_CXSIZE);
            int x = inner.right;
            if (w->style & WS_SYSMENU) {
                // Buttons are measured from the right edge inwards. With a button width of 18 and
                // the inner edge at 300, close starts at 282, maximise at 264 and minimise at 246.
                // Either box style reserves both of the inner slots.
                if (pt.x >= x - button) return HTCLOSE;
                x -= button;
                if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                    if (pt.x >= x - button) return HTMAXBUTTON;
                    x -= button;
                    if (pt.x >= x - button) return HTMINBUTTON;
                }
                if (pt.x < inner.left + button) return HTSYSMENU;
            }
            return HTCAPTION;
        }
        // From here on y is the bottom of the caption, which is where the menu bar starts.
        y += caption;
    }
    if (!child && shows_menu_bar(w) && pt.y < y + GetSystemMetrics(SM_CYMENU)) return HTMENU;
    bool hbar = (w->style & WS_HSCROLL) && pt.y >= client.bottom;
    bool vbar = (w->style & WS_VSCROLL) && pt.x >= client.right;
    // Below and to the right of the client area at once is the corner where the two scroll bars
    // meet. It is a size grip only on a window that can be resized.
    if (hbar && vbar) return (w->style & WS_THICKFRAME) ? HTGROWBOX : HTBORDER;
    if (vbar) return HTVSCROLL;
    if (hbar) return HTHSCROLL;
    return HTBORDER;
}

}  // namespace kr

using kr::Window;
using kr::window_of;

// ---- Rectangles ----------------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT to, const RECT* from) {
    if (to == nullptr || from == nullptr) return FALSE;
    *to = *from;
    return TRUE;
}

// A null pointer counts as empty, and so does a rectangle whose edges are reversed.
BOOL IsRectEmpty(const RECT* rect) { return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top; }

// Left and top edges are inside, right and bottom are not, so rectangles that share an edge share
// no point: 0, 0, 10, 10 holds 9, 9 but not 10, 10.
BOOL PtInRect(const RECT* rect, POINT pt) {
    return rect != nullptr && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Built in a local, so `out` may be the same rectangle as `a` or `b`. Rectangles that merely
    // touch give no area: 0, 0, 10, 10 and 10, 0, 20, 10 meet at left = right = 10, and the result
    // is zeroed.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
    // An empty rectangle adds nothing, so its coordinates must not stretch the result; the other
    // one is taken as it is.
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}

// Compares coordinates, not area: two empty rectangles at different places are unequal.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

// ---- Positions -------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) {
    Window* w = window_of(hwnd);
    if (w == nullptr || hwnd == kr::desktop_window()) return FALSE;
    WINDOWPOS wp{hwnd, insert_after, x, y, width, height, flags};
    // For a part that is not to change, the current values are filled in, so the message carries
    // real numbers and the new rectangle can be built without a special case.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        w = window_of(hwnd);
        if (w == nullptr) return FALSE;
    }
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    // Read after the message, whose handler may itself have moved the window; the comparisons
    // below need the state just before this change.
    RECT old_rect = w->rect;
    RECT old_client = w->client;
    RECT new_rect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // These flags go into the copy sent with WM_WINDOWPOSCHANGED: a request that gives the same
    // position or size is reported as no move or no resize.
    if (new_rect.left == old_rect.left && new_rect.top == old_rect.top) wp.flags |= SWP_NOMOVE;
    if (new_rect.right - new_rect.left == old_rect.right - old_rect.left &&
        new_rect.bottom - new_rect.top == old_rect.bottom - old_rect.top) {
        wp.flags |= SWP_NOSIZE;
    }
    w->rect = new_rect;
    // The client area is relative to the window, so a plain move leaves it valid. A frame or state
    // change can alter it even when the size stays the same.
    if (!(wp.flags & SWP_NOSIZE) || (wp.flags & (SWP_FRAMECHANGED | kr::kSwpStateChanged))) {
        kr::recalc_client(hwnd);
        w = window_of(hwnd);
        if (w == nullptr) return FALSE;
    }
    if (w->client.right - w->client.left == old_client.right - old_client.left &&
        w->client.bottom - w->client.top == old_client.bottom - old_client.top) {
        wp.flags |= kr::kSwpNoClientSize;
    }
    // Compares the client origin in the parent's coordinates, so a changed frame counts as a
    // client move even if the window's corner stayed put.
    if (w->rect.left + w->client.left == old_rect.left + old_client.left &&
        w->rect.top + w->client.top == old_rect.top + old_client.top) {
        wp.flags |= kr::kSwpNoClientMove;
    }
    if (!(flags & SWP_NOZORDER)) kr::zorder_place(w, insert_after);
    bool hidden_now = false;
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) w->style |= WS_VISIBLE;
    if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        hidden_now = true;
    }
    kr::paint_layout_changed();
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    w = window_of(hwnd);
    if (w == nullptr) return TRUE;
    // A window that has just been hidden gives up the mouse capture, and the activation or focus
    // passes on. Its visible bit is already clear, so it cannot be chosen again.
    if (hidden_now) kr::window_lost_eligibility(hwnd);
    if (!(flags & SWP_NOACTIVATE) && !hidden_now) {
        if (w->style & WS_CHILD) {
            SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
        } else if (w->style & WS_VISIBLE) {
            // activate_window calls back into SetWindowPos to raise the window, with
            // SWP_NOACTIVATE set; without that flag the two would keep calling each other.
            kr::activate_window(hwnd, WA_ACTIVE);
        }
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, HWND(), x, y, width, height, flags);
}

// SWP_NOACTIVATE is left out, so a visible top-level window is also activated.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace kr {

// ShowWindow's work; with `make_visible` false only the state changes (a window created
// hidden with WS_MAXIMIZE or WS_MINIMIZE).
BOOL show_window_state(HWND hwnd, int command, bool make_visible) {
    Window* w = window_of(hwnd);
    if (w == nullptr || hwnd == desktop_window()) return FALSE;
    BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    enum class State { Keep, Minimize, Maximize, Restore } target = State::Keep;
    bool activate = false;
    switch (command) {
        case SW_HIDE:
            if (!was_visible) return FALSE;
            SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
            SetWindowPos(hwnd, HWND(), 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        case SW_SHOWMINIMIZED: target = State::Minimize; activate = true; break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: target = State::Minimize; break;
        case SW_SHOWMAXIMIZED: target = State::Maximize; activate = true; break;
        case SW_SHOWNOACTIVATE: target = State::Restore; break;
        case SW_SHOW: activate = true; break;
        case SW_SHOWNA: break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT: target = State::Restore; activate = true; break;
        default: return was_visible;
    }
    if (!was_visible && make_visible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        w = window_of(hwnd);
        if (w == nullptr) return was_visible;
    }
    bool minimized = (w->style & WS_MINIMIZE) != 0;
    bool maximized = (w->style & WS_MAXIMIZE) != 0;
    // A window minimised from the maximised state goes back to maximised first. Starting at 100,
    // 100, 500, 400, then maximised, then minimised, one SW_RESTORE maximises it and a second
    // brings back 100, 100, 500, 400.
    if (target == State::Restore && minimized && w->restore_maximized) target = State::Maximize;
    RECT to = w->rect;
    UINT flags = (make_visible ? SWP_SHOWWINDOW : 0) | SWP_NOACTIVATE | SWP_NOZORDER;
    switch (target) {
        case State::Keep:
            flags |= SWP_NOSIZE | SWP_NOMOVE;
            break;
        case State::Minimize:
            if (minimized) {
                flags |= SWP_NOSIZE | SWP_NOMOVE;
                break;
            }
            // `normal` must hold the last plain rectangle. Saving it while maximised would
            // overwrite that with the maximised one, and restoring would lead nowhere.
            if (!maximized) {
                w->normal = w->rect;
                w->normal_valid = true;
            }
            w->restore_maximized = maximized;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            to = minimized_rect(w);
            flags |= kSwpStateChanged;
            break;
        case State::Maximize: {
            if (maximized) {
                flags |= SWP_NOSIZE | SWP_NOMOVE;
                break;
            }
            // Coming from the minimised state, the current rectangle is the icon's place, so the
            // earlier saved one is kept.
            if (!minimized) {
                w->normal = w->rect;
                w->normal_valid = true;
            }
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            w->restore_maximized = false;
            MINMAXINFO mm = default_minmax(w);
            // The program may change the proposed position and size here, so the rectangle is read
            // from the structure after the message.
            SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
            w = window_of(hwnd);
            if (w == nullptr) return was_visible;
            to = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
                      mm.ptMaxPosition.y + mm.ptMaxSize.y};
            // Marks a change of state, so SetWindowPos recomputes the client area even if the size
            // happens to match.
            flags |= kSwpStateChanged;
            break;
        }
        case State::Restore:
            if (!minimized && !maximized) {
                flags |= SWP_NOSIZE | SWP_NOMOVE;
                break;
            }
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            w->restore_maximized = false;
            // Without a saved rectangle the window keeps its present one and only the state bits
            // change.
            if (w->normal_valid) to = w->normal;
            flags |= kSwpStateChanged;
            break;
    }
    // Taken before SetWindowPos, because the messages it sends can move the activation.
    bool was_active = GetActiveWindow() == hwnd;
    SetWindowPos(hwnd, HWND(), to.left, to.top, to.right - to.left, to.bottom - to.top, flags);
    w = window_of(hwnd);
    if (w == nullptr) return was_visible;
    if ((flags & kSwpStateChanged) && (w->ex_style & WS_EX_MDICHILD)) {
        mdi_frame_bar_sync(w->parent);
        if ((w = window_of(hwnd)) == nullptr) return was_visible;
    }
    if (!make_visible) return was_visible;
    if (activate) {
        if (w->style & WS_CHILD) {
            // Of the child windows only MDI children take the activation this way.
            if (w->ex_style & WS_EX_MDICHILD) SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
        } else {
            activate_window(hwnd, WA_ACTIVE);
        }
    } else if (command == SW_MINIMIZE && was_active) {
        // Minimising the active window hands the activation on.
        window_lost_eligibility(hwnd);
    }
    return was_visible;
}

}  // namespace kr

BOOL ShowWindow(HWND hwnd, int command) { return kr::show_window_state(hwnd, command, true); }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = window_of(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = kr::window_screen_rect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = window_of(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    if (!IsWindow(hwnd) || point == nullptr) return FALSE;
    POINT o = kr::origin_of(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!IsWindow(hwnd) || point == nullptr) return FALSE;
    POINT o = kr::origin_of(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// Shifts points by the difference of the two client origins and answers that shift, x in the low
// word and y in the high word. From a window with client origin 104, 73 to the screen, each point
// moves by 104, 73. A null array still gives the shift.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    if ((from && !IsWindow(from)) || (to && !IsWindow(to))) return 0;
    POINT a = kr::origin_of(from);
    POINT b = kr::origin_of(to);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

// Goes through the top-level windows in list order; when a window is transparent at the point, the
// search goes on to the next one.
HWND WindowFromPoint(POINT point) {
    std::vector<HWND> tops = kr::top_level_windows();
    for (HWND top : tops) {
        Window* w = window_of(top);
        if (w == nullptr || !(w->style & WS_VISIBLE)) continue;
        RECT r = kr::window_screen_rect(w);
        if (!PtInRect(&r, point)) continue;
        if (HWND found = kr::deepest_at(top, point)) return found;
    }
    return HWND();
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
    Window* p = window_of(parent);
    if (p == nullptr) return HWND();
    // The whole window in its own client coordinates, frame included: a client area starting at 4,
    // 23 makes the top left corner -4, -23. A point on the frame therefore still answers the
    // parent.
    RECT whole{-p->client.left, -p->client.top, p->rect.right - p->rect.left - p->client.left,
               p->rect.bottom - p->rect.top - p->client.top};
    if (!PtInRect(&whole, point)) return HWND();
    for (HWND child : p->children) {
        Window* c = window_of(child);
        if (c == nullptr) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->ex_style & WS_EX_TRANSPARENT)) continue;
        // The point and the child's rectangle are both in the parent's client coordinates, so no
        // mapping is needed. Only direct children are searched, and the first match in z-order
        // wins.
        if (PtInRect(&c->rect, point)) return child;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    Window* w = window_of(hwnd);
    if (w == nullptr || placement == nullptr) return FALSE;
    placement->flags = w->restore_maximized ? 2 : 0;  // WPF_RESTORETOMAXIMIZED
    placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                         : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                         : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                    : SW_HIDE;
    // The saved rectangle counts only while the window is minimised or maximised; otherwise the
    // current one is the normal position.
    placement->rcNormalPosition = ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->normal_valid) ? w->normal : w->rect;
    placement->ptMinPosition = (w->style & WS_MINIMIZE) ? POINT{w->rect.left, w->rect.top} : POINT{-1, -1};
    placement->ptMaxPosition = (w->style & WS_MAXIMIZE) ? POINT{w->rect.left, w->rect.top} : POINT{-1, -1};
    return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = window_of(hwnd);
    return w != nullptr && kr::visible_chain(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = window_of(hwnd);
    return w != nullptr && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = window_of(hwnd);
    return w != nullptr && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Goes from a wanted client rectangle to the window rectangle by adding the frame on each side.
// Insets of 4 at the sides and bottom and 23 at the top turn 0, 0, 200, 100 into -4, -23, 204,
// 104.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
    if (rect == nullptr) return FALSE;
    bool child = (style & WS_CHILD) != 0;
    RECT in = kr::frame_insets(style, ex_style, menu != FALSE, child, false, false);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
