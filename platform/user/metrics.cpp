// The metrics of the one window style we draw: a plain, classic style with fixed sizes.
// Every frame, caption, menu bar and scroll bar size of the window layer comes from
// here, so that client rectangles (which decide hit testing and what the system
// computes with) are the same on every machine.
#include "kr/driver.h"
#include "user/window.h"

namespace kr {
namespace {

constexpr int kBorder = 1;         // WS_BORDER
constexpr int kFixedFrame = 3;     // WS_DLGFRAME, WS_CAPTION, a modal dialog frame
constexpr int kSizingFrame = 4;    // WS_THICKFRAME
constexpr int kClientEdge = 2;     // WS_EX_CLIENTEDGE
constexpr int kStaticEdge = 1;     // WS_EX_STATICEDGE
constexpr int kCaption = 19;       // the caption bar, its bottom line included
constexpr int kToolCaption = 15;   // a tool window's caption
constexpr int kMenuBar = 19;       // one line of menu bar
constexpr int kScrollBar = 16;     // a vertical bar's width, a horizontal bar's height
constexpr int kCaptionButton = 18; // the caption's buttons and window-menu box
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 24;

}  // namespace

RECT frame_insets(DWORD style, DWORD ex_style, bool has_menu, bool child, bool hscroll, bool vscroll) {
    int border = 0;
    if (style & WS_THICKFRAME) {
        border = kSizingFrame;
    } else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) {
        border = kFixedFrame;
    } else if (style & WS_BORDER) {
        border = kBorder;
    }
    if (ex_style & WS_EX_CLIENTEDGE) border += kClientEdge;
    if (ex_style & WS_EX_STATICEDGE) border += kStaticEdge;
    RECT in{border, border, border, border};
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += (ex_style & WS_EX_TOOLWINDOW) ? kToolCaption : kCaption;
    if (has_menu && !child) in.top += kMenuBar;
    if (vscroll) in.right += kScrollBar;
    if (hscroll) in.bottom += kScrollBar;
    return in;
}

}  // namespace kr

int GetSystemMetrics(int index) {
    using namespace kr;
    int sw = driver_screen_width();
    int sh = driver_screen_height();
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN: return sw;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN: return sh;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return kScrollBar;
        case SM_CYCAPTION: return kCaption;
        case SM_CXBORDER:
        case SM_CYBORDER: return kBorder;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return kFixedFrame;
        case SM_CXFRAME:
        case SM_CYFRAME: return kSizingFrame;
        case SM_CXEDGE:
        case SM_CYEDGE: return kClientEdge;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYMENU: return kMenuBar;
        case SM_CXFULLSCREEN: return sw;
        case SM_CYFULLSCREEN: return sh - kCaption;
        case SM_MOUSEPRESENT:
        case SM_MOUSEWHEELPRESENT:
        case SM_CMONITORS: return 1;
        case SM_CMOUSEBUTTONS: return 3;
        case SM_SWAPBUTTON:
        case SM_MENUDROPALIGNMENT: return 0;
        case SM_CXMIN:
        case SM_CXMINTRACK: return 112;
        case SM_CYMIN:
        case SM_CYMINTRACK: return kCaption + 2 * kSizingFrame;
        case SM_CXSIZE:
        case SM_CYSIZE:
        case SM_CXMENUSIZE:
        case SM_CYMENUSIZE: return kCaptionButton;
        case SM_CYSMCAPTION: return kToolCaption;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        case SM_CXICONSPACING:
        case SM_CYICONSPACING: return 75;
        case SM_CXMINIMIZED: return kMinimizedWidth;
        case SM_CYMINIMIZED: return kMinimizedHeight;
        case SM_CXMAXTRACK: return sw + 2 * kSizingFrame;
        case SM_CYMAXTRACK: return sh + 2 * kSizingFrame;
        case SM_CXMAXIMIZED: return sw + 2 * kSizingFrame;
        case SM_CYMAXIMIZED: return sh + 2 * kSizingFrame;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK: return 13;
        default: return 0;
    }
}

UINT GetDoubleClickTime() { return 500; }
