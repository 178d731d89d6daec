// Popup menus on the screen: the window a tracked popup shows in, its items (checks,
// greyed and default items, separators, accelerator texts, arrows of popups) and the
// places of items, which a person's pointer and the painter share.
#include <algorithm>

#include "user/menu.h"
#include "user/menu_paint.h"
#include "user/paint.h"
#include "user/theme.h"

namespace kr {
namespace {

// The popup window stores nothing but its menu's handle, in GWLP_USERDATA. Painting, item
// rectangles and hit testing each look the menu up from it again, so they follow state changes
// made during tracking. The window's size, by contrast, is worked out once, before the window is
// created.
constexpr char kPopupClass[] = "#32768";
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 18;   // checks, left of the text
constexpr int kArrowColumn = 18;   // the arrow of an item that opens a popup
constexpr int kAccelGap = 16;      // between an item's text and its accelerator text
constexpr int kEdge = 3;           // the raised edge and a pixel of face

// Without a tab, find gives npos and substr returns the whole text. "Open\tCtrl+O" splits into
// "Open" here and "Ctrl+O" in accel_text.
std::string left_text(const MenuEntry& e) { return e.text.substr(0, e.text.find('\t')); }
std::string accel_text(const MenuEntry& e) {
    size_t tab = e.text.find('\t');
    return tab == std::string::npos ? std::string() : e.text.substr(tab + 1);
}

// DT_CALCRECT draws nothing and only grows the rectangle to fit. The font matters because a
// default item is painted bold and so needs more room.
int measure(HDC dc, const std::string& text, bool bold) {
    RECT r{0, 0, 0, 0};
    HGDIOBJ old = SelectObject(dc, bold ? theme_bold_font() : theme_font());
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    return r.right - r.left;
}

Menu* menu_of_popup(HWND hwnd) {
    return menu_of(HMENU(static_cast<uint32_t>(GetWindowLongPtr(hwnd, GWLP_USERDATA))));
}

void paint_popup(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    theme_raised(dc, r, true);
    theme_fill_sys(dc, r, COLOR_MENU);
    // The face is already filled by now, so a popup whose menu is gone shows empty rather than
    // unpainted.
    Menu* m = menu_of_popup(hwnd);
    if (m == nullptr) return;
    int accel_x = 0;
    HDC screen = GetDC(HWND());
    int text_w = 0;
    // Accelerators line up behind the widest left text, measured as popup_size does it so that
    // they fit the window. With a widest text of 60 they start at 3 + 18 + 60 + 16 = 97.
    for (const MenuEntry& e : m->items) {
        if (e.type & MFT_SEPARATOR) continue;
        text_w = std::max(text_w, measure(screen, left_text(e), (e.state & MFS_DEFAULT) != 0));
    }
    ReleaseDC(HWND(), screen);
    accel_x = kEdge + kCheckColumn + text_w + kAccelGap;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        RECT item = menu_popup_item_rect(hwnd, i);
        if (e.type & MFT_SEPARATOR) {
            // A groove of two one-pixel lines in the middle of the 8 pixels: shadow at top + 3,
            // highlight at top + 4.
            int y = item.top + kSeparatorHeight / 2 - 1;
            theme_fill_sys(dc, RECT{item.left + 1, y, item.right - 1, y + 1}, COLOR_BTNSHADOW);
            theme_fill_sys(dc, RECT{item.left + 1, y + 1, item.right - 1, y + 2}, COLOR_BTNHIGHLIGHT);
            continue;
        }
        bool hilite = (e.state & MFS_HILITE) != 0;
        bool grey = (e.state & (MF_GRAYED | MF_DISABLED)) != 0;
        if (hilite) theme_fill_sys(dc, item, COLOR_HIGHLIGHT);
        COLORREF colour = GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        // A grey item is embossed only on the plain menu face; under the highlight it is drawn
        // flat in the grey text colour.
        if (grey && hilite) colour = GetSysColor(COLOR_GRAYTEXT);
        bool emboss = grey && !hilite;
        if (e.state & MFS_CHECKED) {
            RECT check{item.left, item.top, item.left + kCheckColumn, item.bottom};
            theme_glyph(dc, check, (e.type & MFT_RADIOCHECK) ? Glyph::Bullet : Glyph::Check, colour, emboss);
        }
        HFONT font = (e.state & MFS_DEFAULT) ? theme_bold_font() : theme_font();
        RECT text{item.left + kCheckColumn, item.top, item.right - kArrowColumn, item.bottom};
        theme_text(dc, left_text(e), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, colour, emboss, font);
        std::string accel = accel_text(e);
        if (!accel.empty()) {
            RECT at{accel_x, item.top, item.right - kArrowColumn, item.bottom};
            theme_text(dc, accel, at, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, colour, emboss);
        }
        if (e.submenu) {
            RECT arrow{item.right - kArrowColumn, item.top, item.right, item.bottom};
            theme_glyph(dc, arrow, Glyph::SubMenu, colour, emboss);
        }
    }
}

LRESULT CALLBACK popup_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc) paint_popup(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // A click on the popup must not take activation from the owner's window.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        // Claims the background as erased, since paint_popup fills the client area itself.
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

void register_popup_class() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = popup_proc;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    // Set only on success, so a failed registration is tried again for the next popup.
    done = RegisterClass(&wc) != 0;
}

// The heights added here must match those menu_popup_item_rect steps through, or the last items
// fall outside the window. Three items and a separator give 3 * 18 + 8 + 6 = 68; an empty menu
// still gets one item's height, 24 in all.
SIZE popup_size(HMENU menu) {
    Menu* m = menu_of(menu);
    int text_w = 0, accel_w = 0, h = 0;
    HDC dc = GetDC(HWND());
    for (size_t i = 0; m != nullptr && i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        if (e.type & MFT_SEPARATOR) {
            h += kSeparatorHeight;
            continue;
        }
        h += kItemHeight;
        text_w = std::max(text_w, measure(dc, left_text(e), (e.state & MFS_DEFAULT) != 0));
        std::string accel = accel_text(e);
        if (!accel.empty()) accel_w = std::max(accel_w, measure(dc, accel, false));
    }
    ReleaseDC(HWND(), dc);
    // The gap counts only when some item has an accelerator; the arrow column is reserved even
    // when no item opens a popup. Texts of 60 and 40 give 152, or 158 with the edges.
    int w = kCheckColumn + text_w + (accel_w > 0 ? kAccelGap + accel_w : 0) + kArrowColumn;
    return SIZE{w + 2 * kEdge, std::max(h, kItemHeight) + 2 * kEdge};
}

}  // namespace

HWND menu_popup_show(HMENU menu, POINT at, HWND owner) {
    if (!IsMenu(menu)) return HWND();
    register_popup_class();
    SIZE size = popup_size(menu);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Kept on the screen: flipped to the other side of the point when it would leave it.
    int x = at.x + size.cx > sw ? std::max(0, static_cast<int>(at.x - size.cx)) : at.x;
    // On a screen 600 high, a popup 68 high asked for at 550 would end at 618, so it moves to 482
    // and ends at the point. One too tall to fit above starts at 0.
    int y = at.y + size.cy > sh ? std::max(0, static_cast<int>(at.y - size.cy)) : at.y;
    HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, x, y, size.cx, size.cy,
                                owner, HMENU(), HINSTANCE(), nullptr);
    if (!popup) return popup;
    // Must come before the window is shown and painted, because the painter finds the menu through
    // this value.
    SetWindowLongPtr(popup, GWLP_USERDATA, static_cast<LONG_PTR>(menu.v));
    // Shows the popup without activating it, so the owner's window stays active.
    ShowWindow(popup, SW_SHOWNA);
    paint_all_now();
    return popup;
}

// Adds up the heights of the items before it: after one item and one separator, index 2 spans 3 +
// 18 + 8 = 29 to 47. An index past the end gives an empty rectangle, which no point hits.
RECT menu_popup_item_rect(HWND popup, size_t index) {
    Menu* m = menu_of_popup(popup);
    RECT c{0, 0, 0, 0};
    GetClientRect(popup, &c);
    int y = kEdge;
    for (size_t i = 0; m != nullptr && i < m->items.size(); ++i) {
        int h = (m->items[i].type & MFT_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        if (i == index) return RECT{kEdge, y, c.right - kEdge, y + h};
        y += h;
    }
    return RECT{0, 0, 0, 0};
}

// Tests the same rectangles the painter uses. The edge belongs to no item, but a separator does
// answer with its index, so callers must refuse to choose it themselves.
int menu_popup_item_at(HWND popup, POINT screen) {
    Menu* m = menu_of_popup(popup);
    if (m == nullptr) return -1;
    POINT p = screen;
    ScreenToClient(popup, &p);
    for (size_t i = 0; i < m->items.size(); ++i) {
        RECT r = menu_popup_item_rect(popup, i);
        if (PtInRect(&r, p)) return static_cast<int>(i);
    }
    return -1;
}

// Only marks the window for repainting; the WM_PAINT arrives through the tracking loop, which
// dispatches it. No erase is asked for, as the painter covers everything.
void menu_popup_refresh(HWND popup) { InvalidateRect(popup, nullptr, FALSE); }

}  // namespace kr
