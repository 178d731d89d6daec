// Moving and sizing windows by hand: a person at the window driver drags a caption or a
// sizing border. The window follows the pointer until the button comes up (Esc puts it
// back); the sizes the window allows (WM_GETMINMAXINFO) hold.
#include <algorithm>

#include "kr/driver.h"
#include "user/paint.h"
#include "win/keys.h"

namespace kr {
namespace {

// Which edges a hit-test code moves: left, top, right, bottom.
struct Edges {
    bool left = false, top = false, right = false, bottom = false;
};

Edges edges_of(int hit) {
    Edges e;
    e.left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    e.right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    e.top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    e.bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    if (hit == HTCAPTION) e.left = e.top = e.right = e.bottom = true;  // the whole window moves
    return e;
}

}  // namespace

bool track_move_size(HWND hwnd, int hit, POINT start) {
    Window* w = window_of(hwnd);
    if (w == nullptr || !driver_person_present() || (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) return false;
    bool moving = hit == HTCAPTION;
    if (!moving && !(w->style & WS_THICKFRAME)) return false;
    Edges e = edges_of(hit);
    if (!e.left && !e.right && !e.top && !e.bottom) return false;
    RECT original = w->rect;  // in the parent's client coordinates (screen for a top level)
    MINMAXINFO mm = default_minmax(w);
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(hwnd);
    MSG m;
    bool done = false;
    while (!done && IsWindow(hwnd) && GetCapture() == hwnd) {
        if (!GetMessage(&m, HWND(), 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        RECT r = original;
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
            if (e.left) r.left += dx;
            if (e.right) r.right += dx;
            if (e.top) r.top += dy;
            if (e.bottom) r.bottom += dy;
            if (!moving) {
                // The size stays within what the window allows, the far edge held.
                LONG width = std::clamp<LONG>(r.right - r.left, mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
                LONG height = std::clamp<LONG>(r.bottom - r.top, mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
                if (e.left) r.left = r.right - width;
                else r.right = r.left + width;
                if (e.top) r.top = r.bottom - height;
                else r.bottom = r.top + height;
            }
            done = m.message == WM_LBUTTONUP;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            done = true;
        } else if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR ||
                   (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)) {
            continue;  // the drag has the mouse and the keys
        } else {
            DispatchMessage(&m);
            continue;
        }
        SetWindowPos(hwnd, HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
    return true;
}

}  // namespace kr
