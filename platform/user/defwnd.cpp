// What a window does with the messages its procedure passes on: the frame and the client
// area, the window text, activation, cursors, the system commands and the keyboard
// interface of the menu bar.
#include <algorithm>
#include <cstring>

#include "kr/dock.h"
#include "user/paint.h"
#include "user/queue.h"
#include "user/window.h"
#include "win/keys.h"

namespace kr {
namespace {

// WM_NCCREATE needs this test, since a window name may be an integer id that must not be read as
// text.
bool is_int_resource(LPCSTR p) { return reinterpret_cast<ULONG_PTR>(p) < 0x10000; }

// Where the last left press on a frame went (window and hit-test code).
HWND g_pressed_window;
// HTNOWHERE means no press is pending. WM_NCLBUTTONDOWN sets the pair and WM_NCLBUTTONUP compares
// and clears it.
WPARAM g_pressed_hit = HTNOWHERE;

LRESULT system_command(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    // The low four bits can carry a hit-test code and must be masked off before comparing: a click
    // on the vertical scroll bar arrives as 0xF070 | 7 = 0xF077 and is matched as SC_VSCROLL,
    // 0xF070.
    switch (wparam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_CLOSE:
            // Sends WM_CLOSE instead of destroying the window, so its procedure can still ask the
            // user or refuse.
            if (!(w->window_class->style & CS_NOCLOSE)) SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_KEYMENU:
            // Without a menu bar the keys go to the bands that hold the menus.
            if (HWND band = dock_menu_band(hwnd); band && !IsMenu(GetMenu(hwnd))) {
                // Command and character go on unchanged, so a mnemonic typed with Alt reaches the
                // band's menus.
                SendMessage(band, WM_SYSCOMMAND, wparam, lparam);
                return 0;
            }
            menu_bar_track(hwnd, wparam, lparam);
            return 0;
        case SC_MOUSEMENU: menu_bar_track(hwnd, wparam, lparam); return 0;
        case SC_VSCROLL:
        case SC_HSCROLL:
            window_bar_click(hwnd, (wparam & 0xFFF0) == SC_VSCROLL, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            return 0;
        default: return 0;  // moving and sizing by hand have no meaning without a pointer
    }
}

// The cursor of a frame part: arrows along the sizing borders, else the arrow.
LPCSTR frame_cursor(int hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT: return IDC_SIZEWE;
        case HTTOP:
        case HTBOTTOM: return IDC_SIZENS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: return IDC_SIZENWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: return IDC_SIZENESW;
        default: return IDC_ARROW;
    }
}

// Works from the outside in: a child first offers the message to its parent, and a nonzero answer
// there settles the cursor. After that the hit code chooses between the class cursor and a frame
// cursor.
LRESULT set_cursor(Window* w, WPARAM wparam, LPARAM lparam) {
    HWND hwnd = w->handle;
    if ((w->style & WS_CHILD) && IsWindow(w->parent)) {
        if (SendMessage(w->parent, WM_SETCURSOR, wparam, lparam)) return TRUE;
        // The parent's handler may have destroyed this window, so the pointer is fetched again
        // from the saved handle.
        if ((w = window_of(hwnd)) == nullptr) return FALSE;
    }
    // Hit codes can be negative. HTERROR is -2 and arrives as 0xFFFE in the low word; without the
    // cast to short it would read as 65534 and miss the test below.
    int hit = static_cast<short>(LOWORD(lparam));
    UINT mouse = HIWORD(lparam);
    if (hit == HTERROR) {
        bool down = mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN;
        if (down) MessageBeep(0);
        return FALSE;
    }
    if (hit == HTCLIENT) {
        // A class without a cursor leaves the choice to the program, and FALSE lets a child asking
        // its parent go on with its own handling.
        if (w->window_class->cursor) {
            SetCursor(w->window_class->cursor);
            return TRUE;
        }
        return FALSE;
    }
    SetCursor(standard_cursor(frame_cursor(hit)));
    return TRUE;
}

// Turns one WM_WINDOWPOSCHANGED into WM_MOVE and then WM_SIZE, each left out when the flags say
// that part is unchanged. The window is looked up anew for each, because the WM_MOVE handler may
// destroy it.
void send_size_and_move(HWND hwnd, const WINDOWPOS* wp) {
    if (!(wp->flags & kSwpNoClientMove)) {
        Window* w = window_of(hwnd);
        if (w == nullptr) return;
        // `client` is relative to the window's rectangle, so the two are added: a window at 100
        // with its client area at 4 reports 104.
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
    }
    // A change of state sends WM_SIZE even when the client size stayed the same, since the message
    // also carries the new state.
    if (!(wp->flags & kSwpNoClientSize) || (wp->flags & kSwpStateChanged)) {
        Window* w = window_of(hwnd);
        if (w == nullptr) return;
        SendMessage(hwnd, WM_SIZE, size_kind(w),
                    MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    }
}

}  // namespace
}  // namespace kr

using kr::Window;
using kr::window_of;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    // Painting and frame drawing get the first look. When paint_default reports the message as
    // handled, its answer is final and the switch is not reached.
    if (LRESULT painted; kr::paint_default(hwnd, msg, wparam, lparam, &painted)) return painted;
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
            if (cs != nullptr && cs->lpszName != nullptr && !kr::is_int_resource(cs->lpszName)) {
                w->text = cs->lpszName;
            }
            return TRUE;
        }
        case WM_NCCALCSIZE: {
            // The message has two forms: a nonzero wparam brings NCCALCSIZE_PARAMS, whose first
            // rectangle is the one to shrink, and zero brings a bare RECT. Either way the window
            // rectangle is replaced in place by the client rectangle.
            RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
            if (r == nullptr) return 0;
            if (w->style & WS_MINIMIZE) {
                // A minimized window has an empty client area at its top left corner.
                r->right = r->left;
                r->bottom = r->top;
                return 0;
            }
            bool child = (w->style & WS_CHILD) != 0;
            RECT in = kr::frame_insets(w->style, w->ex_style, kr::shows_menu_bar(w), child,
                                       (w->style & WS_HSCROLL) != 0, (w->style & WS_VSCROLL) != 0);
            r->left += in.left;
            r->top += in.top;
            // Keeps a window smaller than its frame from getting a negative client size: with left
            // 10, right 15 and insets of 4, left becomes 14 and right would be 11, so right is set
            // to 14.
            r->right = std::max(r->left, r->right - in.right);
            r->bottom = std::max(r->top, r->bottom - in.bottom);
            return 0;
        }
        case WM_NCHITTEST:
            return kr::default_hit_test(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        case WM_WINDOWPOSCHANGED:
            if (lparam != 0) kr::send_size_and_move(hwnd, reinterpret_cast<const WINDOWPOS*>(lparam));
            return 0;
        case WM_CLOSE:
            // `w` must not be used after this call, as the window may be gone.
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCSTR>(lparam);
            w->text = text ? text : "";
            return TRUE;
        }
        case WM_GETTEXT: {
            auto buffer = reinterpret_cast<LPSTR>(lparam);
            if (buffer == nullptr || wparam == 0) return 0;
            // One place is kept for the terminator: a buffer of 5 receives "Unti" from "Untitled".
            // The returned 4 does not count the terminator.
            size_t n = std::min(w->text.size(), static_cast<size_t>(wparam) - 1);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ACTIVATE:
            // An activated window takes the focus itself unless it is minimized and has nothing to
            // type into.
            if (LOWORD(wparam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            if ((w->style & WS_CHILD) && IsWindow(w->parent)) {
                // The parent may decide for its child; zero from it means no decision, and the
                // child answers MA_ACTIVATE.
                LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wparam, lparam);
                if (r != 0) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR:
            return kr::set_cursor(w, wparam, lparam);
        case WM_SYSCOMMAND:
            return kr::system_command(hwnd, wparam, lparam);
        case WM_SYSKEYDOWN:
            if (wparam == VK_F4 && (HIWORD(lparam) & KF_ALTDOWN)) {
                // The key arrives at the focused window, often a child, but Alt+F4 is meant for
                // the top-level window around it.
                SendMessage(kr::top_level_of(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
        case WM_KEYUP:
            // Alt pressed and released alone, or F10, opens the menu bar from the keyboard.
            if ((wparam == VK_MENU && kr::keyboard_alt_alone()) || wparam == VK_F10) {
                // The zero lparam says that no character was typed, unlike the WM_SYSCHAR case
                // below, which passes one.
                SendMessage(kr::top_level_of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR:
            if (HIWORD(lparam) & KF_ALTDOWN) {
                // These keys are no menu mnemonics, so they are dropped without opening the menu.
                if (wparam == VK_RETURN || wparam == VK_ESCAPE || wparam == VK_TAB) return 0;
                SendMessage(kr::top_level_of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam));
            } else {
                MessageBeep(0);
            }
            return 0;
        case WM_RBUTTONUP: {
            POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            // The button message carries client coordinates, while WM_CONTEXTMENU is defined in
            // screen coordinates.
            ClientToScreen(hwnd, &pt);
            SendMessage(hwnd, WM_CONTEXTMENU, static_cast<WPARAM>(hwnd.v), MAKELPARAM(pt.x, pt.y));
            return 0;
        }
        case WM_CONTEXTMENU:
        case WM_HELP:
        case WM_MOUSEWHEEL:
            // Climbs one level per call: a parent that passes the message on to DefWindowProc
            // hands it to its own parent, until a window without WS_CHILD ends the chain with 0.
            if ((w->style & WS_CHILD) && IsWindow(w->parent)) return SendMessage(w->parent, msg, wparam, lparam);
            return 0;
        case WM_NCLBUTTONDOWN:
            // Stored before the calls below, which can run window procedures and tracking code.
            kr::g_pressed_window = hwnd;
            kr::g_pressed_hit = wparam;
            if (wparam == HTSYSMENU) {
                kr::system_menu_track(hwnd);
            } else if (wparam == HTVSCROLL || wparam == HTHSCROLL) {
                // The hit code travels in the low four bits of the command, which system_command
                // masks off again.
                SendMessage(hwnd, WM_SYSCOMMAND, (wparam == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | wparam, lparam);
            } else if (wparam == HTMENU) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lparam);
            } else if (wparam == HTCAPTION && (w->style & WS_CHILD)) {
                BringWindowToTop(hwnd);  // a child's caption activates it (WM_CHILDACTIVATE)
            }
            // The sizing borders and corners have consecutive hit codes from HTLEFT to
            // HTBOTTOMRIGHT, so a range test covers them. HTGROWBOX lies outside that range and is
            // named separately.
            if ((wparam == HTCAPTION || (wparam >= HTLEFT && wparam <= HTBOTTOMRIGHT) || wparam == HTGROWBOX)) {
                kr::track_move_size(hwnd, static_cast<int>(wparam), POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            }
            return 0;
        case WM_NCLBUTTONUP: {
            // A caption button acts when it was pressed and is released: a release alone
            // (the press went to a button that moved away meanwhile) does nothing.
            const bool pressed_here = kr::g_pressed_window == hwnd && kr::g_pressed_hit == wparam;
            // Cleared whatever the outcome, so one press serves for one release at most, and
            // before the command is sent, which may destroy the window.
            kr::g_pressed_window = HWND();
            kr::g_pressed_hit = HTNOWHERE;
            // A press on the close button released over the minimize button gives 0, as the hit
            // codes differ. Pressed and released on the maximize button, a maximized window is
            // restored.
            UINT command = !pressed_here           ? 0
                           : wparam == HTCLOSE     ? SC_CLOSE
                           : wparam == HTMINBUTTON ? SC_MINIMIZE
                           : wparam == HTMAXBUTTON ? ((w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE)
                                                   : 0;
            if (command != 0) SendMessage(hwnd, WM_SYSCOMMAND, command, lparam);
            return 0;
        }
        case WM_NCLBUTTONDBLCLK:
            if (wparam == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
                // Double-clicking the caption toggles between maximized and restored, but just for
                // windows that have a maximize box.
                SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lparam);
            } else if (wparam == HTSYSMENU) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lparam);
            }
            return 0;
        case WM_CANCELMODE:
            // The capture may belong to another window, which must keep it.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_GETICON:
            // Zero asks for the small icon. A class without one answers with its normal icon, as
            // does any other value of wparam.
            return static_cast<LRESULT>(wparam == 0 && w->window_class->icon_small ? w->window_class->icon_small.v
                                                                                   : w->window_class->icon.v);
        default:
            return 0;
    }
}
