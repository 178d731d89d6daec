// The frames of windows: borders, captions with their buttons, the menu bar (with a
// maximised MDI child's buttons), a window's own scroll bars and the client edges. The
// sizes are those of metrics.cpp, so what is drawn is where hit testing finds it.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "kr/dock.h"
#include "user/menu.h"
#include "user/menu_paint.h"
#include "user/paint.h"
#include "user/theme.h"

namespace kr {
namespace {

constexpr int kCaptionButtonWidth = 16;
constexpr int kCaptionButtonHeight = 14;
constexpr int kMenuItemPadding = 6;  // each side of a menu bar item's text

bool has_caption(const Window* w) { return (w->style & WS_CAPTION) == WS_CAPTION; }

int caption_height(const Window* w) {
    return (w->ex_style & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}

// The maximised child of an MDI client inside a frame, if any: its buttons go on the
// frame's menu bar.
HWND maximized_mdi_child(const Window* frame) {
    for (HWND child : frame->children) {
        if (!is_mdi_client(child)) continue;
        HWND active = HWND(static_cast<uint32_t>(SendMessage(child, WM_MDIGETACTIVE, 0, 0)));
        Window* a = window_of(active);
        if (a != nullptr && (a->style & WS_MAXIMIZE) && (a->style & WS_VISIBLE)) return active;
    }
    return HWND();
}

}  // namespace

bool shows_menu_bar(const Window* w) {
    if (w->style & WS_CHILD) return false;
    if (IsMenu(w->menu)) return true;
    // A menu band of the frame's own carries the buttons.
    if (dock_menu_bar_shown(w->handle)) return false;
    // A frame without a menu still shows the bar while an MDI child is maximised, so that
    // the child's minimise, restore and close buttons (and its window menu) stay reachable.
    Window* c = window_of(maximized_mdi_child(w));
    return c != nullptr && (c->style & WS_SYSMENU);
}

namespace {

// The small icon a window shows in its caption, when its class has one.
HICON caption_icon(const Window* w) {
    if (w->window_class->icon_small) return w->window_class->icon_small;
    return w->window_class->icon;
}

void draw_small_icon(HDC dc, int x, int y, HICON icon) {
    int standard = 0;
    if (const IconImage* image = icon_image(icon, 16, 16, &standard)) {
        if (image->width <= 16 && image->height <= 16) {
            theme_icon_image(dc, x, y, *image);
            return;
        }
    }
    // A standard icon or a large picture: the plain small window.
    theme_fill(dc, RECT{x + 1, y + 2, x + 15, y + 14}, RGB(0, 0, 0));
    theme_fill(dc, RECT{x + 2, y + 3, x + 14, y + 13}, RGB(255, 255, 255));
    theme_fill(dc, RECT{x + 2, y + 3, x + 14, y + 6}, GetSysColor(COLOR_ACTIVECAPTION));
}

// The caption's buttons, right to left: close, then maximise (or restore) and minimise.
void draw_caption_buttons(HDC dc, const Window* w, const RECT& bar) {
    if (!(w->style & WS_SYSMENU)) return;
    bool tool = (w->ex_style & WS_EX_TOOLWINDOW) != 0;
    int bw = tool ? 12 : kCaptionButtonWidth, bh = tool ? 10 : kCaptionButtonHeight;
    int top = bar.top + (bar.bottom - bar.top - bh) / 2;
    RECT close{bar.right - 2 - bw, top, bar.right - 2, top + bh};
    theme_button(dc, close, Glyph::Close, false, !(w->window_class->style & CS_NOCLOSE));
    if (tool || !(w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) return;
    RECT max{close.left - 2 - bw, top, close.left - 2, top + bh};
    RECT min{max.left - bw, top, max.left, top + bh};
    bool maximized = (w->style & WS_MAXIMIZE) != 0, minimized = (w->style & WS_MINIMIZE) != 0;
    theme_button(dc, max, maximized ? Glyph::Restore : Glyph::Maximize, false, (w->style & WS_MAXIMIZEBOX) != 0);
    theme_button(dc, min, minimized ? Glyph::Restore : Glyph::Minimize, false, (w->style & WS_MINIMIZEBOX) != 0);
}

void draw_caption(HDC dc, const Window* w, RECT bar, bool active) {
    theme_fill_sys(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    int text_left = bar.left + 3;
    if ((w->style & WS_SYSMENU) && !(w->ex_style & WS_EX_TOOLWINDOW)) {
        if (HICON icon = caption_icon(w)) {
            draw_small_icon(dc, bar.left + 1, bar.top + (bar.bottom - bar.top - 16) / 2, icon);
            text_left = bar.left + 20;
        }
    }
    int buttons = 0;
    if (w->style & WS_SYSMENU) {
        buttons = 2 + kCaptionButtonWidth;
        if (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) buttons += 2 + 2 * kCaptionButtonWidth;
    }
    RECT text{text_left, bar.top, bar.right - buttons - 2, bar.bottom};
    COLORREF colour = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    theme_text(dc, w->text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, colour, false,
               theme_bold_font());
    draw_caption_buttons(dc, w, bar);
}

// The text of a menu bar item up to its accelerator text.
std::string bar_text(const MenuEntry& e) { return e.text.substr(0, e.text.find('\t')); }

int text_width(HDC dc, const std::string& text) {
    RECT r{0, 0, 0, 0};
    HGDIOBJ old = SelectObject(dc, theme_font());
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    return r.right - r.left;
}

// A maximised MDI child's buttons at the right end of the frame's menu bar.
struct ChildButtons {
    RECT min, restore, close;
};

ChildButtons child_buttons(const RECT& bar) {
    int top = bar.top + (bar.bottom - bar.top - kCaptionButtonHeight) / 2;
    RECT close{bar.right - 2 - kCaptionButtonWidth, top, bar.right - 2, top + kCaptionButtonHeight};
    RECT restore{close.left - 2 - kCaptionButtonWidth, top, close.left - 2, top + kCaptionButtonHeight};
    RECT min{restore.left - kCaptionButtonWidth, top, restore.left, top + kCaptionButtonHeight};
    return ChildButtons{min, restore, close};
}

// Where each item of a menu bar lies in `bar` (window coordinates); empty rectangles for
// separators and for items that do not fit the one line.
std::vector<RECT> bar_layout(HDC dc, const Window* w, const RECT& bar) {
    std::vector<RECT> out;
    Menu* m = menu_of(w->menu);
    if (m == nullptr) return out;
    Window* c = window_of(maximized_mdi_child(w));
    bool child_buttons = c != nullptr && (c->style & WS_SYSMENU);
    int x = bar.left + (child_buttons ? 20 : 0);
    int right = bar.right - (child_buttons ? 4 + 3 * kCaptionButtonWidth + 2 : 0);
    for (const MenuEntry& e : m->items) {
        int width = (e.type & MFT_SEPARATOR) ? 0 : text_width(dc, bar_text(e)) + 2 * kMenuItemPadding;
        if (width == 0 || x + width > right) {
            out.push_back(RECT{0, 0, 0, 0});
            if (width != 0) x = right;  // one line only: what does not fit is not shown
            continue;
        }
        out.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    return out;
}

// The menu bar's rectangle in window coordinates, or an empty one.
RECT bar_rect(const Window* w) {
    if (!shows_menu_bar(w) || (w->style & WS_MINIMIZE)) return RECT{0, 0, 0, 0};
    RECT whole = window_screen_rect(w);
    RECT r{0, 0, whole.right - whole.left, whole.bottom - whole.top};
    int border = (w->style & WS_THICKFRAME)                                                ? GetSystemMetrics(SM_CXFRAME)
                 : ((w->style & WS_DLGFRAME) || (w->ex_style & WS_EX_DLGMODALFRAME)) ? GetSystemMetrics(SM_CXDLGFRAME)
                 : (w->style & WS_BORDER)                                              ? GetSystemMetrics(SM_CXBORDER)
                                                                                       : 0;
    InflateRect(&r, -border, -border);
    if (has_caption(w)) r.top += caption_height(w);
    return RECT{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)};
}

void draw_menu_bar(HDC dc, const Window* w, RECT bar) {
    theme_fill_sys(dc, bar, COLOR_MENU);
    Menu* m = menu_of(w->menu);
    HWND child = maximized_mdi_child(w);
    Window* c = window_of(child);
    if (c != nullptr && (c->style & WS_SYSMENU)) {
        draw_small_icon(dc, bar.left + 2, bar.top + (bar.bottom - bar.top - 16) / 2, caption_icon(c));
    }
    if (c != nullptr && (c->style & WS_SYSMENU)) {
        ChildButtons b = child_buttons(bar);
        theme_button(dc, b.close, Glyph::Close, false, true);
        theme_button(dc, b.restore, Glyph::Restore, false, true);
        theme_button(dc, b.min, Glyph::Minimize, false, (c->style & WS_MINIMIZEBOX) != 0);
    }
    if (m == nullptr) return;
    std::vector<RECT> places = bar_layout(dc, w, bar);
    for (size_t i = 0; i < m->items.size() && i < places.size(); ++i) {
        const MenuEntry& e = m->items[i];
        RECT item = places[i];
        if (IsRectEmpty(&item)) continue;
        std::string text = bar_text(e);
        bool hilite = (e.state & MFS_HILITE) != 0;
        if (hilite) theme_fill_sys(dc, item, COLOR_HIGHLIGHT);
        bool grey = (e.state & (MF_GRAYED | MF_DISABLED)) != 0;
        COLORREF colour = GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        theme_text(dc, text, item, DT_CENTER | DT_VCENTER | DT_SINGLELINE, colour, grey && !hilite);
    }
}

void draw_border(HDC dc, const Window* w, RECT& r, bool active) {
    if (w->style & WS_THICKFRAME) {
        theme_raised(dc, r, true);
        COLORREF ring = GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        theme_frame(dc, r, ring);
        InflateRect(&r, -1, -1);
        theme_frame(dc, r, ring);
        InflateRect(&r, -1, -1);
    } else if ((w->style & WS_DLGFRAME) || (w->ex_style & WS_EX_DLGMODALFRAME)) {
        theme_raised(dc, r, true);
        theme_frame(dc, r, GetSysColor(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    } else if (w->style & WS_BORDER) {
        theme_frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
}

// A minimised window: a short bar with its caption.
void draw_minimized(HDC dc, const Window* w, RECT r, bool active) {
    theme_raised(dc, r, true);
    theme_fill_sys(dc, r, COLOR_BTNFACE);
    InflateRect(&r, -1, -1);
    draw_caption(dc, w, RECT{r.left, r.top, r.right, r.top + caption_height(w) - 1}, active);
}

}  // namespace

void nc_paint(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    RECT whole = window_screen_rect(w);
    RECT client = client_screen_rect(w);
    HRGN exclude = CreateRectRgnIndirect(&client);
    HDC dc = GetDCEx(hwnd, exclude, DCX_WINDOW | DCX_EXCLUDERGN);
    DeleteObject(exclude);
    if (!dc) return;
    bool active = paint_active_look(hwnd);
    RECT r{0, 0, whole.right - whole.left, whole.bottom - whole.top};
    if (w->style & WS_MINIMIZE) {
        draw_minimized(dc, w, r, active);
        ReleaseDC(hwnd, dc);
        return;
    }
    draw_border(dc, w, r, active);
    if (has_caption(w)) {
        int h = caption_height(w);
        draw_caption(dc, w, RECT{r.left, r.top, r.right, r.top + h - 1}, active);
        theme_fill_sys(dc, RECT{r.left, r.top + h - 1, r.right, r.top + h}, COLOR_BTNFACE);
        r.top += h;
    }
    if (shows_menu_bar(w)) {
        int h = GetSystemMetrics(SM_CYMENU);
        draw_menu_bar(dc, w, RECT{r.left, r.top, r.right, r.top + h});
        r.top += h;
    }
    // What lies between the frame drawn so far and the client area: edges and bars.
    RECT c = w->client;
    RECT area = c;
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_VSCROLL) area.right += bar;
    if (w->style & WS_HSCROLL) area.bottom += bar;
    RECT edge = area;
    if (w->ex_style & WS_EX_CLIENTEDGE) InflateRect(&edge, 2, 2);
    if (w->ex_style & WS_EX_STATICEDGE) InflateRect(&edge, 1, 1);
    // Whatever is left of the frame (a procedure may have made its client area smaller).
    theme_fill_sys(dc, RECT{r.left, r.top, r.right, edge.top}, COLOR_BTNFACE);
    theme_fill_sys(dc, RECT{r.left, edge.bottom, r.right, r.bottom}, COLOR_BTNFACE);
    theme_fill_sys(dc, RECT{r.left, edge.top, edge.left, edge.bottom}, COLOR_BTNFACE);
    theme_fill_sys(dc, RECT{edge.right, edge.top, r.right, edge.bottom}, COLOR_BTNFACE);
    if (w->ex_style & WS_EX_STATICEDGE) theme_edge(dc, edge, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (w->ex_style & WS_EX_CLIENTEDGE) theme_sunken(dc, edge);
    bool enabled = !(w->style & WS_DISABLED);
    if (w->style & WS_VSCROLL) theme_scroll_bar(dc, RECT{c.right, c.top, c.right + bar, c.bottom}, true, w->vscroll, enabled);
    if (w->style & WS_HSCROLL) theme_scroll_bar(dc, RECT{c.left, c.bottom, c.right, c.bottom + bar}, false, w->hscroll, enabled);
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        theme_fill_sys(dc, RECT{c.right, c.bottom, c.right + bar, c.bottom + bar}, COLOR_BTNFACE);
    }
    ReleaseDC(hwnd, dc);
}

RECT menu_bar_item_rect(HWND hwnd, size_t index) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return RECT{0, 0, 0, 0};
    RECT bar = bar_rect(w);
    if (IsRectEmpty(&bar)) return bar;
    HDC dc = GetDC(HWND());
    std::vector<RECT> places = bar_layout(dc, w, bar);
    ReleaseDC(HWND(), dc);
    if (index >= places.size() || IsRectEmpty(&places[index])) return RECT{0, 0, 0, 0};
    RECT r = places[index];
    RECT whole = window_screen_rect(w);
    OffsetRect(&r, whole.left, whole.top);
    return r;
}

int menu_bar_item_at(HWND hwnd, POINT screen) {
    Menu* m = menu_of(GetMenu(hwnd));
    for (size_t i = 0; m != nullptr && i < m->items.size(); ++i) {
        RECT r = menu_bar_item_rect(hwnd, i);
        if (PtInRect(&r, screen)) return static_cast<int>(i);
    }
    return -1;
}

UINT menu_bar_child_command(HWND hwnd, POINT screen, HWND* child) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    *child = maximized_mdi_child(w);
    Window* c = window_of(*child);
    RECT bar = bar_rect(w);
    if (c == nullptr || !(c->style & WS_SYSMENU) || IsRectEmpty(&bar)) return 0;
    RECT whole = window_screen_rect(w);
    POINT p{screen.x - whole.left, screen.y - whole.top};
    ChildButtons b = child_buttons(bar);
    if (PtInRect(&b.close, p)) return SC_CLOSE;
    if (PtInRect(&b.restore, p)) return SC_RESTORE;
    if (PtInRect(&b.min, p) && (c->style & WS_MINIMIZEBOX)) return SC_MINIMIZE;
    RECT icon{bar.left, bar.top, bar.left + 20, bar.bottom};
    if (PtInRect(&icon, p)) return SC_KEYMENU;  // the child's window menu
    return 0;
}

std::string nc_look(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return std::string();
    std::string look;
    look.reserve(256);
    auto add = [&look](long long v) { look_add(look, v); };
    add(w->style & ~(WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_GROUP));
    add(w->ex_style);  // the activation's look is WM_NCACTIVATE's to tell
    if (has_caption(w)) {
        look += w->text;
        look.push_back('|');
        add(caption_icon(w).v);
    }
    for (const ScrollState* s : {&w->hscroll, &w->vscroll}) {
        add(s->min);
        add(s->max);
        add(s->page);
        add(s->pos);
        add(s->disabled_arrows);
    }
    if (!(w->style & WS_CHILD)) {
        if (Menu* m = menu_of(w->menu)) {
            for (const MenuEntry& e : m->items) {
                add(e.type);
                add(e.state);
                look += e.text;
                look.push_back('|');
            }
        }
        add(maximized_mdi_child(w).v);
    }
    return look;
}

}  // namespace kr
