// What DefWindowProc does about painting: the frame (WM_NCPAINT), the background from
// the class brush (WM_ERASEBKGND), validating what a window does not paint itself
// (WM_PAINT, where the layer's own controls draw), the frame's activation look and the
// default colours of controls.
#include "user/paint.h"
#include "user/theme.h"

namespace kr {

namespace {

HBRUSH class_brush(const Window* w) {
    HBRUSH b = w->window_class->background;
    // A colour index plus one stands for that system colour's brush.
    if (b.v >= 1 && b.v <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(b.v) - 1);
    return b;
}

LRESULT erase_background(HWND hwnd, HDC dc) {
    Window* w = window_of(hwnd);
    if (w == nullptr || !dc) return 0;
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (is_dialog(hwnd) || window_is_class(hwnd, "#32770")) {
        FillRect(dc, &r, control_colours(hwnd, dc, WM_CTLCOLORDLG));
        return 1;
    }
    HBRUSH b = class_brush(w);
    if (!b) return 0;
    FillRect(dc, &r, b);
    return 1;
}

}  // namespace

// Answers true with the result when the message is one of painting's.
bool paint_default(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    switch (msg) {
        case WM_NCPAINT:
            nc_paint(hwnd);
            *result = 0;
            return true;
        case WM_ERASEBKGND:
            *result = erase_background(hwnd, HDC(static_cast<uint32_t>(wparam)));
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc) control_paint(hwnd, dc);
            EndPaint(hwnd, &ps);
            *result = 0;
            return true;
        }
        case WM_NCACTIVATE:
            paint_set_active_look(hwnd, wparam != 0);
            *result = TRUE;
            return true;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            bool window_colours = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            HDC dc = HDC(static_cast<uint32_t>(wparam));
            SetTextColor(dc, GetSysColor(window_colours ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
            SetBkColor(dc, GetSysColor(window_colours ? COLOR_WINDOW : COLOR_BTNFACE));
            *result = static_cast<LRESULT>(GetSysColorBrush(window_colours ? COLOR_WINDOW : COLOR_BTNFACE).v);
            (void)lparam;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kr
