// MDI: the client window that keeps a frame's children, their activation (WM_MDIACTIVATE
// to the child losing it, then to the one gaining it), maximised children, the window
// menu's list, tiling and cascading, and the default procedures of frames and children.
#include <algorithm>
#include <cmath>

#include "kr/dock.h"
#include "user/controls.h"
#include "user/menu.h"
#include "user/window.h"
#include "win/keys.h"

namespace kr {
namespace {

// Manages the document windows inside a frame's MDI client window. The default procedures of the
// frame and the children, and the keyboard shortcuts, turn menu picks, focus changes and system
// commands into messages to the client or calls of activate_child, through which the activation
// moves from child to child. An MdiClient on the client window holds the active child and the
// children by id; each change of it is followed by a rebuild of the window menu's list. Messages
// sent on the way can run application code that destroys windows, so handles and the MdiClient are
// checked again afterwards.
constexpr size_t kWindowMenuLimit = 9;  // children listed in the window menu

// State of one MDI client, attached in WM_NCCREATE. `children` here is in order of ids, whereas
// the `children` of the Window record are in z-order; the two must not be mixed up.
struct MdiClient : WindowData {
    HWND frame;
    HMENU window_menu;
    UINT first_id = 0;
    std::vector<HWND> children;  // by id: first_id + index
    // May name a window that is already gone, so users test it with IsWindow first.
    HWND active;
    bool menu_separator = false;  // the window menu's list has its separator
    bool frame_bar = false;       // the frame shows its bar for a maximised child alone
};

MdiClient* mdi_of(HWND client) { return window_data<MdiClient>(client); }

// True for a direct child made by create_child that is not being destroyed. Leaving out a dying
// child keeps the activation from moving to it.
bool is_mdi_child_of(HWND child, HWND client) {
    Window* w = window_of(child);
    return w != nullptr && w->parent == client && (w->ex_style & WS_EX_MDICHILD) && !w->destroying;
}

// The children in z-order, top first, that can take the activation.
std::vector<HWND> children_in_zorder(HWND client) {
    std::vector<HWND> out;
    Window* c = window_of(client);
    if (c == nullptr) return out;
    for (HWND child : c->children) {
        Window* w = window_of(child);
        if (is_mdi_child_of(child, client) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) out.push_back(child);
    }
    return out;
}

// The offset that leaves the caption of the window behind visible.
int caption_step() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

// Rebuilds the list at the end of the window menu from scratch, so it can be called after whatever
// change of titles, order or activation.
void refresh_window_menu(HWND client) {
    MdiClient* mdi = mdi_of(client);
    if (mdi == nullptr) return;
    Menu* m = menu_of(mdi->window_menu);
    if (m == nullptr) return;
    // Take out the list as it was, then list the children again.
    auto& items = m->items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const MenuEntry& e) {
                                   // Entries of the list are known by their ids, a run of
                                   // kWindowMenuLimit from first_id, so the application's own
                                   // commands in this menu have to stay outside that run. Submenus
                                   // and separators are kept whatever their id.
                                   return !e.submenu && !(e.type & MF_SEPARATOR) && e.id >= mdi->first_id &&
                                          e.id < mdi->first_id + kWindowMenuLimit;
                               }),
                items.end());
    // With the list gone, a separator put in by an earlier call is the last entry. The flag makes
    // sure that a separator of the application's own menu is not taken instead.
    if (mdi->menu_separator && !items.empty() && (items.back().type & MF_SEPARATOR)) items.pop_back();
    mdi->menu_separator = false;
    size_t listed = 0;
    for (size_t i = 0; i < mdi->children.size() && listed < kWindowMenuLimit; ++i) {
        Window* w = window_of(mdi->children[i]);
        if (w == nullptr || !(w->style & WS_VISIBLE)) continue;
        // The separator is added with the first listed child, so a client without visible children
        // leaves the menu without one.
        if (!mdi->menu_separator) {
            AppendMenu(mdi->window_menu, MF_SEPARATOR, 0, nullptr);
            mdi->menu_separator = true;
        }
        // Numbered by place in the list, not by id: with the first child hidden, the second one is
        // shown as 1. The ampersand makes the number the access key.
        std::string text = "&" + std::to_string(listed + 1) + " " + w->text;
        UINT flags = MF_STRING | (mdi->children[i] == mdi->active ? MF_CHECKED : 0);
        // The command id is the child's window id, which DefFrameProc turns back into an index
        // into `children`.
        AppendMenu(mdi->window_menu, flags, static_cast<UINT_PTR>(w->id), text.c_str());
        ++listed;
    }
}

// Moves the activation to `child`, or to none for a null handle. The old child is told first, then
// `active` changes, then the new child is shown, raised and told, and last come the focus, the
// window menu and the frame's bar. A window that is not a live child of this client is ignored.
void activate_child(HWND client, HWND child) {
    MdiClient* mdi = mdi_of(client);
    if (mdi == nullptr) return;
    HWND old = IsWindow(mdi->active) ? mdi->active : HWND();
    if (child && !is_mdi_child_of(child, client)) return;
    if (old == child) {
        // Nothing changes hands, but a focus that has strayed outside the child is brought back
        // while the frame is active.
        if (child && GetActiveWindow() == top_level_of(client) && !window_is_within(GetFocus(), child)) SetFocus(child);
        return;
    }
    // Read before the old child gets its messages, since their handlers may change its state.
    bool carry_maximized = old && IsZoomed(old);
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        // Both children get the same pair, the loser in wparam and the gainer in lparam, and tell
        // by comparing with their own handle which one they are.
        SendMessage(old, WM_MDIACTIVATE, static_cast<WPARAM>(old.v), static_cast<LPARAM>(child.v));
    }
    // The old child's handlers may have destroyed the client.
    if ((mdi = mdi_of(client)) == nullptr) return;
    mdi->active = child;
    if (child && IsWindow(child)) {
        // A maximised child hands its state on: the new one shows maximised, the old
        // one goes back to its own place.
        if (carry_maximized && !IsZoomed(child)) {
            if (IsWindow(old)) show_window_state(old, SW_SHOWNOACTIVATE, true);
            show_window_state(child, SW_SHOWMAXIMIZED, true);
        }
        // After the state changes, so that showing the old child at its own size cannot leave it
        // on top.
        if (Window* w = window_of(child)) zorder_place(w, HWND_TOP);
        SendMessage(child, WM_NCACTIVATE, TRUE, 0);
        SendMessage(child, WM_MDIACTIVATE, static_cast<WPARAM>(old.v), static_cast<LPARAM>(child.v));
        // A handler may have destroyed the child or activated another one meanwhile, and then the
        // focus is not this call's to give. An inactive frame must not pull the focus from another
        // window either.
        if (IsWindow(child) && mdi_of(client) && mdi_of(client)->active == child &&
            GetActiveWindow() == top_level_of(client)) {
            SetFocus(child);
        }
    } else if (window_is_within(GetFocus(), client)) {
        // No child gains the activation, so a focus left inside the client moves to the client
        // itself.
        SetFocus(client);
    }
    refresh_window_menu(client);
    mdi_frame_bar_sync(client);
}

// The next child (below `from` in z-order, round to the top) or the previous one (the
// bottom one); a null handle when no other child can take the activation.
HWND neighbour(HWND client, HWND from, bool previous) {
    std::vector<HWND> order = children_in_zorder(client);
    // `from` is taken out, so a client with a single child answers none and not that same child.
    order.erase(std::remove(order.begin(), order.end(), from), order.end());
    if (order.empty()) return HWND();
    if (previous) return order.back();
    Window* c = window_of(client);
    auto at = std::find(c->children.begin(), c->children.end(), from);
    // Walks the full z-order, because `from` itself may be hidden and missing from `order`. With
    // A, B, C, D from the top and B hidden, the next after A is C, and after D it is A again.
    for (auto it = at == c->children.end() ? c->children.begin() : at + 1; it != c->children.end(); ++it) {
        if (std::find(order.begin(), order.end(), *it) != order.end()) return *it;
    }
    return order.front();
}

RECT client_area(HWND client) {
    RECT r;
    GetClientRect(client, &r);
    return r;
}

// The children that tile and cascade: visible and not minimised (and enabled, when
// asked), bottom of the z-order first so that the active one ends last.
std::vector<HWND> arranged_children(HWND client, UINT how) {
    std::vector<HWND> out;
    Window* c = window_of(client);
    if (c == nullptr) return out;
    for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) {
        Window* w = window_of(*it);
        // Unlike children_in_zorder this keeps disabled children, unless MDITILE_SKIPDISABLED asks
        // to leave them out.
        if (w == nullptr || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || w->destroying) continue;
        if ((how & MDITILE_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
        out.push_back(*it);
    }
    return out;
}

// The area left when minimised children take the bottom row.
RECT area_above_icons(HWND parent, RECT area) {
    Window* p = window_of(parent);
    if (p == nullptr) return area;
    for (HWND child : p->children) {
        Window* w = window_of(child);
        if (w != nullptr && (w->style & WS_VISIBLE) && (w->style & WS_MINIMIZE)) {
            // One row is kept free however many icons there are. The max keeps the area from
            // turning inside out in a very low parent.
            area.bottom = std::max(area.top, area.bottom - GetSystemMetrics(SM_CYMINIMIZED));
            break;
        }
    }
    return area;
}

// Takes windows out of the maximised state before they are arranged, so that none is given a tile
// while it still counts as maximised.
void restore_maximized(const std::vector<HWND>& kids) {
    for (HWND k : kids) {
        if (IsZoomed(k)) show_window_state(k, SW_SHOWNOACTIVATE, true);
    }
}

// Tiling: each column (MDITILE_HORIZONTAL: each row) holds about the square root of the
// count, the last columns one window more when the count does not divide; columns share
// the width evenly and each column's windows its height, the remainder going to the last.
WORD tile(HWND parent, UINT how, RECT area, std::vector<HWND> kids) {
    if (kids.empty()) return 0;
    restore_maximized(kids);
    (void)parent;
    int n = static_cast<int>(kids.size());
    bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
    // For 5 windows this gives 2 per line, 2 lines and 1 extra, so the lines hold 2 and 3; for 7
    // they hold 2, 2 and 3. The extra is less than `per`, and there are at least `per` lines, so
    // one more window in some of the lines is enough.
    int per = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))));
    int lines = n / per;
    int extra = n - lines * per;
    int width = area.right - area.left, height = area.bottom - area.top;
    // `across` is the direction in which the lines follow each other, `along` the one in which the
    // windows of a line do. The rest of the work is then the same for rows and columns.
    int across = horizontal ? height : width;
    int along = horizontal ? width : height;
    int k = 0;
    for (int line = 0; line < lines; ++line) {
        int in_line = per + (line >= lines - extra ? 1 : 0);
        int offset = line * (across / lines);
        // The last line takes what the division left over: 100 pixels in 3 lines give 33, 33 and
        // 34.
        int size = line == lines - 1 ? across - offset : across / lines;
        int step = along / in_line;
        for (int j = 0; j < in_line; ++j, ++k) {
            int start = j * step;
            int length = j == in_line - 1 ? along - start : step;
            RECT r = horizontal ? RECT{area.left + start, area.top + offset, area.left + start + length,
                                       area.top + offset + size}
                                : RECT{area.left + offset, area.top + start, area.left + offset + size,
                                       area.top + start + length};
            SetWindowPos(kids[static_cast<size_t>(k)], HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The number of windows arranged, which TileWindows hands on as its result.
    return static_cast<WORD>(n);
}

// Cascading: each window one caption step further down and right, all of one size that
// lets the last reach the bottom right corner; when that would leave a window smaller
// than half the area, windows take half the area and the steps start again at the top
// left once they run out of room.
WORD cascade(HWND parent, UINT how, RECT area, std::vector<HWND> kids) {
    if (kids.empty()) return 0;
    restore_maximized(kids);
    (void)how;
    (void)parent;
    int n = static_cast<int>(kids.size());
    int d = caption_step();
    int width = area.right - area.left, height = area.bottom - area.top;
    // The size left after n - 1 steps, so that the last window ends exactly at the far corner.
    int w = width - (n - 1) * d, h = height - (n - 1) * d;
    int per_run = n;
    if (w < width / 2 || h < height / 2) {
        w = std::max(width / 2, 1);
        h = std::max(height / 2, 1);
        // The number of steps that fit beside a half-size window. In 400 by 300 with a step of 20,
        // 12 windows would shrink to 180 by 80; they become 200 by 150, and min(10, 7) + 1 = 8 of
        // them go in a run, the last ending at 290 of 300.
        per_run = std::max(1, 1 + std::min((width - w) / d, (height - h) / d));
    }
    for (int i = 0; i < n; ++i) {
        // The step starts again at 0 after per_run windows, so later runs lie over the first.
        int step = (i % per_run) * d;
        SetWindowPos(kids[static_cast<size_t>(i)], HWND(), area.left + step, area.top + step, w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return static_cast<WORD>(n);
}

// Lines up the minimised children along the bottom edge, from the left, with further rows above.
void arrange_icons(HWND client) {
    Window* c = window_of(client);
    if (c == nullptr) return;
    std::vector<HWND> icons;
    for (HWND child : c->children) {
        Window* w = window_of(child);
        if (w != nullptr && (w->style & WS_MINIMIZE) && (w->style & WS_VISIBLE)) icons.push_back(child);
    }
    // Park them away, then give each the first free place again.
    for (HWND icon : icons) {
        // Written straight into the record, without the messages that SetWindowPos would send for
        // a place that is given up at once.
        if (Window* w = window_of(icon)) w->rect = RECT{-32000, -32000, -32000, -32000};
    }
    RECT area = client_area(client);
    int width = GetSystemMetrics(SM_CXMINIMIZED), height = GetSystemMetrics(SM_CYMINIMIZED);
    // At least one column, so that the divisions below work in a client narrower than an icon.
    int per_row = std::max(1, static_cast<int>((area.right - area.left) / width));
    for (size_t i = 0; i < icons.size(); ++i) {
        // With three icons to a row, icon 4 goes to the second column of the second row from the
        // bottom.
        int x = static_cast<int>(i % per_row) * width;
        int y = area.bottom - (static_cast<int>(i / per_row) + 1) * height;
        SetWindowPos(icons[i], HWND(), x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Creates a child hidden, enters it in the list, then shows and activates it. The null handle
// answers a failure, and also a child that its own handlers destroyed on the way.
HWND create_child(HWND client, const MDICREATESTRUCT* mcs) {
    MdiClient* mdi = mdi_of(client);
    Window* cw = window_of(client);
    if (mdi == nullptr || cw == nullptr || mcs == nullptr) return HWND();
    DWORD style = mcs->style;
    // Without MDIS_ALLCHILDSTYLES the caller decides about four bits only, and the rest is the
    // standard document window.
    if (!(cw->style & MDIS_ALLCHILDSTYLES)) {
        style = (style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL)) | WS_CHILD | WS_CLIPSIBLINGS |
                WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
    style |= WS_CHILD | WS_VISIBLE;
    HWND old = mdi->active;
    if (IsWindow(old) && IsZoomed(old)) style |= WS_MAXIMIZE;  // a maximised child hands on its state
    RECT area = client_area(client);
    int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
        // Each new child one caption step further in, round again when it would leave.
        int d = caption_step();
        int k = static_cast<int>(mdi->children.size());
        // The offset stays within a quarter of the client. In 800 by 600 with a step of 25, fit is
        // 150 / 25 + 1 = 7: the seventh child starts at 150 and the eighth at 0 again.
        int fit = std::max(1, std::min(static_cast<int>(area.right) / 4, static_cast<int>(area.bottom) / 4) / d + 1);
        // One default coordinate is enough to have both replaced.
        x = y = (k % fit) * d;
    }
    if (cx == CW_USEDEFAULT) cx = area.right * 3 / 4;
    if (cy == CW_USEDEFAULT) cy = area.bottom * 3 / 4;
    // The id has to be first_id plus the index the child gets in `children` below; DefFrameProc
    // relies on that.
    UINT id = mdi->first_id + static_cast<UINT>(mdi->children.size());
    mdi_creating(true);
    // WS_VISIBLE is held back so that the child first appears in its final state, shown below. The
    // caller's MDICREATESTRUCT goes along as the creation parameter.
    HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style & ~WS_VISIBLE, x, y, cx, cy,
                                client, HMENU(id), HINSTANCE(mcs->hOwner.v),
                                const_cast<MDICREATESTRUCT*>(mcs));
    // Switched off before the result is looked at, so that a failed creation does not leave it on.
    mdi_creating(false);
    // The child's creation handlers may have destroyed the client, so its data is fetched again
    // before the child is listed.
    if (!child || (mdi = mdi_of(client)) == nullptr) return HWND();
    mdi->children.push_back(child);
    // The old child gives up the maximised state before the new one takes it; activate_child then
    // finds nothing left to carry over.
    if (IsWindow(old) && IsZoomed(old) && (style & WS_MAXIMIZE)) show_window_state(old, SW_SHOWNOACTIVATE, true);
    if (style & WS_MINIMIZE) {
        show_window_state(child, SW_SHOWMINNOACTIVE, true);
    } else if (style & WS_MAXIMIZE) {
        show_window_state(child, SW_SHOWMAXIMIZED, true);
    } else {
        ShowWindow(child, SW_SHOW);
    }
    // The child has to be in `children` by now, since the activation rebuilds the window menu from
    // that list.
    if (IsWindow(child)) activate_child(client, child);
    return IsWindow(child) ? child : HWND();
}

// Finds the child that WM_MDINEXT leads to; a null `child` means the active one, and nonzero
// `flags` the previous child.
HWND next_child_to(HWND client, HWND child, UINT flags) {
    HWND from = child ? child : (mdi_of(client) ? mdi_of(client)->active : HWND());
    if (!from) return HWND();
    HWND next = neighbour(client, from, flags != 0);
    if (!next) return HWND();
    if (!flags) {
        // Going forward sends the child being left to the bottom, or two children would just
        // alternate: from A, B, C the next steps give B, C, A and then C, A, B. Going back needs
        // no move, since the bottom child is raised by its activation.
        if (Window* w = window_of(from)) zorder_place(w, HWND_BOTTOM);
    }
    return next;
}

LRESULT CALLBACK mdi_client_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    MdiClient* mdi = mdi_of(hwnd);
    switch (msg) {
        case WM_NCCREATE: {
            // Attached before DefWindowProc runs, so that the messages that follow find it.
            auto data = std::make_unique<MdiClient>();
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
            // A client created without a CLIENTCREATESTRUCT works too, with no window menu and ids
            // from 0.
            if (cs != nullptr && cs->lpCreateParams != nullptr) {
                auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
                data->window_menu = ccs->hWindowMenu;
                data->first_id = ccs->idFirstChild;
            }
            data->frame = w->parent;
            w->data = std::move(data);
            return DefWindowProc(hwnd, msg, wparam, lparam);
        }
        case WM_MDICREATE:
            return static_cast<LRESULT>(create_child(hwnd, reinterpret_cast<const MDICREATESTRUCT*>(lparam)).v);
        case WM_MDIDESTROY: {
            HWND child(static_cast<uint32_t>(wparam));
            // The handle comes from the sender, so a window that is not a child of this client is
            // left alone.
            if (is_mdi_child_of(child, hwnd)) DestroyWindow(child);
            return 0;
        }
        case WM_MDIACTIVATE:
            activate_child(hwnd, HWND(static_cast<uint32_t>(wparam)));
            return 0;
        case WM_MDIGETACTIVE: {
            HWND active = mdi && IsWindow(mdi->active) ? mdi->active : HWND();
            // lparam may be null; otherwise it points to a BOOL that tells whether the active
            // child is maximised.
            if (lparam != 0) *reinterpret_cast<BOOL*>(lparam) = active && IsZoomed(active);
            return static_cast<LRESULT>(active.v);
        }
        case WM_MDINEXT:
            if (HWND next = next_child_to(hwnd, HWND(static_cast<uint32_t>(wparam)), static_cast<UINT>(lparam))) {
                activate_child(hwnd, next);
            }
            return 0;
        case WM_MDIMAXIMIZE:
            ShowWindow(HWND(static_cast<uint32_t>(wparam)), SW_MAXIMIZE);
            return 0;
        case WM_MDIRESTORE:
            ShowWindow(HWND(static_cast<uint32_t>(wparam)), SW_RESTORE);
            return 0;
        case WM_MDITILE:
            return tile(hwnd, static_cast<UINT>(wparam), area_above_icons(hwnd, client_area(hwnd)),
                        arranged_children(hwnd, static_cast<UINT>(wparam)));
        case WM_MDICASCADE:
            return cascade(hwnd, static_cast<UINT>(wparam), area_above_icons(hwnd, client_area(hwnd)),
                           arranged_children(hwnd, static_cast<UINT>(wparam)));
        case WM_MDIICONARRANGE:
            arrange_icons(hwnd);
            return 0;
        case WM_MDISETMENU: {
            HMENU frame_menu(static_cast<uint32_t>(wparam));
            HMENU window_menu(static_cast<uint32_t>(lparam));
            // Read before SetMenu below replaces it, as the message answers the old menu.
            HMENU old = GetMenu(mdi ? mdi->frame : HWND());
            if (mdi != nullptr) {
                if (window_menu) {
                    // The new menu has no list of ours yet. With the flag left on, the refresh
                    // could remove a separator that belongs to the application.
                    mdi->menu_separator = false;
                    mdi->window_menu = window_menu;
                }
                if (frame_menu) SetMenu(mdi->frame, frame_menu);
                refresh_window_menu(hwnd);
            }
            return static_cast<LRESULT>(old.v);
        }
        case WM_MDIREFRESHMENU:
            refresh_window_menu(hwnd);
            return static_cast<LRESULT>(GetMenu(mdi ? mdi->frame : HWND()).v);
        case WM_SETFOCUS:
            // The client does not keep the focus while it has an active child.
            if (mdi != nullptr && IsWindow(mdi->active)) SetFocus(mdi->active);
            return 0;
        case WM_SIZE:
            // A maximised child keeps filling the client area.
            if (mdi != nullptr && IsWindow(mdi->active) && IsZoomed(mdi->active)) {
                Window* a = window_of(mdi->active);
                // Starts from the default maximised place and lets the child change it through
                // WM_GETMINMAXINFO, so its limits hold on a resize as well.
                MINMAXINFO mm = default_minmax(a);
                SendMessage(mdi->active, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
                SetWindowPos(mdi->active, HWND(), mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxSize.x,
                             mm.ptMaxSize.y, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        case WM_PARENTNOTIFY:
            // A click in a control inside a child does not reach the child itself, but it is
            // reported here, and it activates the child under the point.
            if (LOWORD(wparam) == WM_LBUTTONDOWN || LOWORD(wparam) == WM_RBUTTONDOWN ||
                LOWORD(wparam) == WM_MBUTTONDOWN) {
                POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                HWND child = ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE);
                // A click on the background finds the client itself, which is not a child to
                // activate.
                if (child != hwnd && is_mdi_child_of(child, hwnd)) activate_child(hwnd, child);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

// The attached MdiClient is the mark of a client window, so this is false before WM_NCCREATE has
// been handled.
bool is_mdi_client(HWND hwnd) { return mdi_of(hwnd) != nullptr; }

// Refits the frame when the bar that it shows just for a maximised child appears or goes. It
// compares with the state noted last time, so calling it without a change costs no new layout.
void mdi_frame_bar_sync(HWND client) {
    MdiClient* mdi = mdi_of(client);
    Window* frame = mdi ? window_of(mdi->frame) : nullptr;
    if (frame == nullptr) return;
    // A menu band that carries a maximised child's buttons shows them as they now are.
    if (HWND band = dock_menu_band(mdi->frame); band && dock_menu_bar_shown(mdi->frame))
        InvalidateRect(band, nullptr, FALSE);
    // A frame with a menu of its own keeps its bar either way, so just the frame without one
    // counts here.
    const bool bar = !IsMenu(frame->menu) && shows_menu_bar(frame);
    if (bar == mdi->frame_bar) return;
    // Noted before SetWindowPos, so that a call that comes back here while the frame is being
    // refitted sees no change and returns.
    mdi->frame_bar = bar;
    // The frame's client area changes: the MDI client follows it, and a maximised child
    // follows the MDI client.
    SetWindowPos(mdi->frame, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Takes a dying child out of the client: first the activation moves to a neighbour, then the list
// closes the gap and the menu and the bar follow. The child's window still has to exist, since its
// z-order place, state and id are read here.
void mdi_child_destroying(HWND client, HWND child) {
    MdiClient* mdi = mdi_of(client);
    if (mdi == nullptr) return;
    if (mdi->active == child) {
        // Asked before the activation moves, because activate_child restores a maximised child
        // that hands its state on.
        bool maximized = IsZoomed(child);
        HWND next = neighbour(client, child, false);
        activate_child(client, next);
        if (next && maximized && IsWindow(next) && !IsZoomed(next)) show_window_state(next, SW_SHOWMAXIMIZED, true);
        if ((mdi = mdi_of(client)) == nullptr) return;
    }
    auto& kids = mdi->children;
    auto at = std::find(kids.begin(), kids.end(), child);
    // A child destroyed during its own creation is not listed yet and has no place to free.
    if (at == kids.end()) return;
    // The last child takes the freed id, so that the ids stay one run.
    if (at + 1 != kids.end()) {
        // With A, B, C on ids 100 to 102, removing A gives C the id 100 and leaves C, B. Index and
        // id agree again without renumbering the others.
        HWND last = kids.back();
        if (Window* l = window_of(last)) l->id = window_of(child) ? window_of(child)->id : l->id;
        *at = last;
    }
    kids.pop_back();
    if (mdi->active == child) mdi->active = HWND();
    refresh_window_menu(client);
    mdi_frame_bar_sync(client);
}

void register_mdiclient_class() {
    register_system_class("MDICLIENT", mdi_client_proc, 0, 0, IDC_ARROW);
}

}  // namespace kr

using kr::Window;
using kr::window_of;

// The default handling for a frame, which needs the application to pass on the messages it does
// not use itself. WM_COMMAND is the important one: picks from the window menu's list and system
// commands for a maximised child arrive there.
LRESULT DefFrameProc(HWND frame, HWND mdi_client, UINT msg, WPARAM wparam, LPARAM lparam) {
    kr::MdiClient* mdi = kr::mdi_of(mdi_client);
    switch (msg) {
        case WM_COMMAND:
            if (mdi != nullptr) {
                UINT id = LOWORD(wparam);
                // The reverse of the ids given in create_child: with first_id 100 and 3 children,
                // ids 100 to 102 are picks from the list and 103 is not.
                if (id >= mdi->first_id && id < mdi->first_id + mdi->children.size()) {
                    HWND child = mdi->children[id - mdi->first_id];
                    // A minimised child is opened first; activating it alone would leave it an
                    // icon.
                    if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
                    kr::activate_child(mdi_client, child);
                    return 0;
                }
                // System command values start at 0xF000. As a WM_COMMAND of the frame they are
                // meant for the active child, so they go there as WM_SYSCOMMAND.
                if (id >= 0xF000 && IsWindow(mdi->active)) {
                    SendMessage(mdi->active, WM_SYSCOMMAND, wparam, lparam);
                    return 0;
                }
            }
            break;
        case WM_NCACTIVATE:
            if (IsWindow(mdi_client)) SendMessage(mdi_client, WM_NCACTIVATE, wparam, lparam);
            break;
        case WM_SETFOCUS:
            if (IsWindow(mdi_client)) {
                // The client hands the focus on to its active child, so activating the frame leads
                // back to the document.
                SetFocus(mdi_client);
                return 0;
            }
            break;
        case WM_SIZE:
            if (IsWindow(mdi_client)) {
                // Bands docked at the edges take their strips first.
                RECT area = kr::dock_layout(frame, LOWORD(lparam), HIWORD(lparam));
                // The client gets a WM_SIZE from this, with which it fits a maximised child to the
                // new area.
                MoveWindow(mdi_client, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProc(frame, msg, wparam, lparam);
}

// The default handling for a child. It reports to its parent, the client, what concerns the
// children as a group, and leaves the rest to DefWindowProc.
LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    HWND client = w->parent;
    switch (msg) {
        case WM_CHILDACTIVATE:
            kr::activate_child(client, hwnd);
            return 0;
        case WM_SETFOCUS: {
            kr::MdiClient* mdi = kr::mdi_of(client);
            // A focus that arrives by another way than the activation brings the activation along.
            // The test ends the circle, as activate_child sets `active` before it moves the focus.
            if (mdi != nullptr && mdi->active != hwnd) kr::activate_child(client, hwnd);
            break;
        }
        case WM_CLOSE:
            // Closing goes through the client, which destroys the window after checking that it is
            // its child.
            SendMessage(client, WM_MDIDESTROY, static_cast<WPARAM>(hwnd.v), 0);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are used by the system and have to be masked
            // off before comparing.
            switch (wparam & 0xFFF0) {
                case SC_NEXTWINDOW: SendMessage(client, WM_MDINEXT, static_cast<WPARAM>(hwnd.v), 0); return 0;
                case SC_PREVWINDOW: SendMessage(client, WM_MDINEXT, static_cast<WPARAM>(hwnd.v), 1); return 0;
                default: break;
            }
            break;
        case WM_SETTEXT: {
            // The default handling stores the new title first; the menu refresh after it reads the
            // title from the window.
            LRESULT r = DefWindowProc(hwnd, msg, wparam, lparam);
            kr::refresh_window_menu(client);
            return r;
        }
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

// Translates Ctrl+F4, Ctrl+F6 and Ctrl+Tab, the last two backwards with Shift, into system
// commands for the active child. TRUE means that the message has been used up and must not be
// dispatched as well.
BOOL TranslateMDISysAccel(HWND mdi_client, LPMSG msg) {
    kr::MdiClient* mdi = kr::mdi_of(mdi_client);
    if (mdi == nullptr || msg == nullptr) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    HWND active = mdi->active;
    if (!IsWindow(active) || !IsWindowEnabled(active)) return FALSE;
    // With Alt down too it is a different shortcut, so the key is left to others.
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000)) return FALSE;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    UINT command;
    switch (msg->wParam) {
        case VK_F4: command = SC_CLOSE; break;
        case VK_F6:
        case VK_TAB: command = shift ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
        default: return FALSE;
    }
    SendMessage(active, WM_SYSCOMMAND, command, MAKELPARAM(msg->wParam, 0));
    return TRUE;
}

HWND CreateMDIWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height,
                     HWND mdi_client, HINSTANCE instance, LPARAM lparam) {
    // Lives on this stack frame, which is enough because SendMessage returns after the child has
    // been created.
    MDICREATESTRUCT mcs{class_name, window_name, HANDLE(instance.v), x, y, width, height, style, lparam};
    return HWND(static_cast<uint32_t>(SendMessage(mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
}

namespace kr {
namespace {

// Without a list the parent's own children are taken. A given list keeps its order and loses
// windows that are gone, minimised or children of another parent; if nothing remains, nothing is
// arranged, with no fall back to the parent's children.
std::vector<HWND> kids_for(HWND parent, UINT how, UINT count, const HWND* kids) {
    if (kids == nullptr || count == 0) return arranged_children(parent, how);
    std::vector<HWND> out;
    for (UINT i = 0; i < count; ++i) {
        if (IsWindow(kids[i]) && !IsIconic(kids[i]) && GetParent(kids[i]) == parent) out.push_back(kids[i]);
    }
    return out;
}

}  // namespace
}  // namespace kr

WORD TileWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids) {
    if (!IsWindow(parent)) return 0;
    // A given rectangle is used as it is, in the parent's client coordinates; the row for
    // minimised children is kept free in the default area alone.
    RECT area = rect ? *rect : kr::area_above_icons(parent, kr::client_area(parent));
    return kr::tile(parent, how, area, kr::kids_for(parent, how, count, kids));
}

WORD CascadeWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids) {
    if (!IsWindow(parent)) return 0;
    RECT area = rect ? *rect : kr::area_above_icons(parent, kr::client_area(parent));
    // `how` matters here for the choice of the children, as cascading itself has a single form.
    return kr::cascade(parent, how, area, kr::kids_for(parent, how, count, kids));
}
