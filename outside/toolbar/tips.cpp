// Tool tips: the description of the tool the pointer rests on, shown in a small window
// below the pointer. A timer on the strip watches the pointer, so a pointer that leaves
// the strip altogether (where the strip hears no more moves) takes the tip away too.
#include <algorithm>
#include <string>

#include "toolbar.h"

namespace tbar {
namespace {

constexpr char kTipClass[] = "KrvToolTip";
constexpr UINT_PTR kTipTimer = 0x7469;  // on the strip whose tool the pointer is over
constexpr UINT kTipTickMs = 100;
constexpr int kTipDelayTicks = 5;       // half a second at rest before the tip shows
constexpr int kTipPadX = 4, kTipPadY = 2;
constexpr int kPointerHeight = 20;      // the tip starts below the arrow

HFONT tip_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

LRESULT CALLBACK tip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
            FrameRect(dc, &r, GetSysColorBrush(COLOR_INFOTEXT));
            char text[256] = "";
            GetWindowText(hwnd, text, sizeof text);
            HGDIOBJ old = SelectObject(dc, tip_font());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
            InflateRect(&r, -(kTipPadX + 1), 0);
            DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
            SelectObject(dc, old);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_NCHITTEST: return HTTRANSPARENT;  // the pointer reaches what lies beneath
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: break;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

void register_tip_class() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = tip_proc;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = kTipClass;
    RegisterClass(&wc);
    done = true;
}

}  // namespace

void Control::tip_follow(HWND strip, int bi, int index) {
    if (strip == tip_strip_ && bi == tip_band_ && index == tip_index_) return;
    tip_hide();
    const Band* b = band(bi);
    if (b == nullptr || b->kind == Kind::MenuBar || index < 0 || index >= static_cast<int>(b->tools.size())) return;
    const Tool& t = b->tools[static_cast<size_t>(index)];
    if (t.style == kSeparator || t.description.empty()) return;
    tip_strip_ = strip;
    tip_band_ = bi;
    tip_index_ = index;
    SetTimer(strip, kTipTimer, kTipTickMs, nullptr);
}

void Control::tip_tick(HWND strip) {
    if (strip != tip_strip_ || tip_band_ < 0) {
        KillTimer(strip, kTipTimer);
        return;
    }
    POINT pointer;
    GetCursorPos(&pointer);
    const RECT r = tool_rect(tip_band_, tip_index_);
    // Gone from the tool, or the tool covered by another window (a menu, a dialog).
    if (!PtInRect(&r, pointer) || WindowFromPoint(pointer) != strip) {
        tip_hide();
        return;
    }
    if (tip_ || tip_pressed_ || ++tip_ticks_ < kTipDelayTicks) return;
    tip_show(pointer);
}

void Control::tip_show(POINT pointer) {
    const Band* b = band(tip_band_);
    if (b == nullptr || tip_index_ >= static_cast<int>(b->tools.size())) return;
    const std::string text = b->tools[static_cast<size_t>(tip_index_)].description;
    register_tip_class();
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectObject(dc, tip_font());
    RECT measured{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    const int w = measured.right - measured.left + 2 * (kTipPadX + 1);
    const int h = measured.bottom - measured.top + 2 * (kTipPadY + 1);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = std::max(0, std::min(static_cast<int>(pointer.x), sw - w));
    int y = pointer.y + kPointerHeight;
    // A tool near the bottom (a status pane) has its tip above it.
    if (y + h > sh) y = std::max(0, static_cast<int>(tool_rect(tip_band_, tip_index_).top) - h - 2);
    tip_ = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTipClass, text.c_str(), WS_POPUP, x, y, w, h, parent_,
                          HMENU(), HINSTANCE(), nullptr);
    if (tip_) ShowWindow(tip_, SW_SHOWNA);
}

void Control::tip_hide() {
    if (IsWindow(tip_strip_)) KillTimer(tip_strip_, kTipTimer);
    if (IsWindow(tip_)) DestroyWindow(tip_);
    tip_ = HWND();
    tip_strip_ = HWND();
    tip_band_ = tip_index_ = -1;
    tip_ticks_ = 0;
    tip_pressed_ = false;
}

}  // namespace tbar
