// Combo boxes ("COMBOBOX"): a list with an edit part (CBS_SIMPLE, CBS_DROPDOWN; the edit
// is the child 1001) or without one (CBS_DROPDOWNLIST), items in order or sorted, and
// the CBN_ notifications of the user's choices, which a combo box always sends.
#include <algorithm>
#include <cstring>

#include "user/controls.h"
#include "user/dialog.h"
#include "user/list_items.h"
#include "win/keys.h"

namespace kr {
namespace {

constexpr int kEditId = 1001;
constexpr int kField = 20;      // the closed field's height, as tall as its edit part
constexpr int kItemHeight = 13;
constexpr char kListClass[] = "ComboLBox";
constexpr int kBarId = 1;       // the open list's scroll bar, when its items outnumber its rows

struct ComboData : WindowData {
    std::vector<ListItem> items;
    int current = -1;
    bool dropped = false;
    bool extended_ui = false;
    int list_height = 0;  // the height asked for the box, the open list's included
    int top = 0;          // the first item the list shows
    HWND list;            // the open list of a drop-down box, a window above all others
    HWND bar;             // the open list's scroll bar, if it has one
    bool bar_pressed = false;  // a button went down on the bar: its mouse input goes there
};

ComboData* data_of(HWND hwnd) { return window_data<ComboData>(hwnd); }

UINT kind_of(const Window* w) { return w->style & 3; }
bool has_edit(const Window* w) { return kind_of(w) != CBS_DROPDOWNLIST; }

HWND edit_of(HWND combo) { return GetDlgItem(combo, kEditId); }

bool valid(const ComboData* d, WPARAM index) { return static_cast<size_t>(index) < d->items.size(); }

// The edit part shows the chosen item; the text of a drop-down list is its item.
void show_current(HWND combo) {
    ComboData* d = data_of(combo);
    Window* w = window_of(combo);
    if (d == nullptr || w == nullptr) return;
    std::string text = d->current >= 0 ? d->items[static_cast<size_t>(d->current)].text : std::string();
    if (HWND edit = edit_of(combo)) {
        // Setting the edit part's text is no typing: its notifications are not passed on.
        if (Window* e = window_of(edit)) {
            e->text = text;
            SendMessage(edit, EM_SETSEL, 0, -1);
        }
    }
    w->text = text;
}

LRESULT insert(HWND combo, int index, LPCSTR text, bool sort) {
    ComboData* d = data_of(combo);
    if (d == nullptr) return CB_ERR;
    ListItem item;
    item.text = text ? text : "";
    size_t at = sort ? list_sorted_position(d->items, item.text) : index < 0 ? d->items.size() : static_cast<size_t>(index);
    if (at > d->items.size()) return CB_ERR;
    d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    if (d->current >= static_cast<int>(at)) ++d->current;
    return static_cast<LRESULT>(at);
}

int count_of(const ComboData* d) { return static_cast<int>(d->items.size()); }

// How many items the list shows at once: the open list's rows inside its frame, or those
// it would have (a simple box's list, a closed box).
int rows_of(HWND combo, const ComboData* d) {
    int height = d->list_height - kField;
    if (d->list) {
        RECT r;
        GetClientRect(d->list, &r);
        height = r.bottom - r.top;
    } else if (Window* w = window_of(combo); w != nullptr && kind_of(w) == CBS_SIMPLE) {
        height = w->client.bottom - w->client.top - kField;
    }
    return std::max(1, (height - 2) / kItemHeight);
}

// The list shows from item `top` on; its bar's thumb follows (the painters compare what
// the list shows and draw it again).
void scroll_list(HWND combo, ComboData* d, int top) {
    d->top = list_scrolled_top(top, count_of(d), rows_of(combo, d), SB_THUMBPOSITION, top);
    if (d->bar) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, d->top, 0};
        SetScrollInfo(d->bar, SB_CTL, &si, TRUE);
    }
}

// The open list's scroll bar: there, inside its frame along its right side, while its
// items outnumber its rows; its range and thumb follow the items.
void fit_bar(HWND combo, ComboData* d) {
    HWND list = d->list;
    if (!list) return;
    const int rows = rows_of(combo, d);
    d->top = list_scrolled_top(d->top, count_of(d), rows, SB_THUMBPOSITION, d->top);
    if (count_of(d) <= rows) {
        if (HWND bar = d->bar) {
            const bool had_mouse = GetCapture() == bar;
            d->bar = HWND();
            d->bar_pressed = false;
            DestroyWindow(bar);
            if (had_mouse) SetCapture(list);
        }
        return;
    }
    if (!d->bar) {
        RECT c;
        GetClientRect(list, &c);
        const int width = GetSystemMetrics(SM_CXVSCROLL);
        HWND bar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, c.right - 1 - width, 1, width,
                                  std::max<LONG>(0, c.bottom - 2), list, HMENU(kBarId), HINSTANCE(), nullptr);
        if ((d = data_of(combo)) == nullptr || d->list != list || !bar) return;
        d->bar = bar;
    }
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, count_of(d) - 1, static_cast<UINT>(rows),
                  d->top, 0};
    SetScrollInfo(d->bar, SB_CTL, &si, TRUE);
}

// The open list of a drop-down box is a window of its own above every other, under the
// field: so it covers the controls below while open and they show again once it closes.
// The box itself is only as tall as its field. Items past the list's rows are reached
// with its scroll bar (a control of its own), the wheel and the keys; the chosen item is
// in view when it opens. The list has the mouse while open, as a menu does: a click
// anywhere else closes it.
void open_list(HWND combo, ComboData* d) {
    RECT r;
    GetWindowRect(combo, &r);
    const int height = std::max(d->list_height - kField, kItemHeight + 2);
    HWND list = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kListClass, "", WS_POPUP | WS_CLIPCHILDREN, r.left,
                               r.bottom, r.right - r.left, height, combo, HMENU(), HINSTANCE(), nullptr);
    if (!list) return;
    SetWindowLongPtr(list, GWLP_USERDATA, static_cast<LONG_PTR>(combo.v));
    if ((d = data_of(combo)) == nullptr) {
        DestroyWindow(list);
        return;
    }
    d->list = list;
    d->top = list_top_showing(d->top, count_of(d), rows_of(combo, d), d->current);
    fit_bar(combo, d);
    ShowWindow(list, SW_SHOWNA);
    SetCapture(list);
}

void close_list(ComboData* d) {
    HWND list = d->list;
    HWND bar = d->bar;
    d->list = HWND();
    d->bar = HWND();
    d->bar_pressed = false;
    if (!list) return;
    HWND capture = GetCapture();
    if (capture == list || (bar && capture == bar)) ReleaseCapture();
    DestroyWindow(list);
}

void drop(HWND combo, bool down) {
    ComboData* d = data_of(combo);
    if (d == nullptr || kind_of(window_of(combo)) == CBS_SIMPLE || d->dropped == down) return;
    d->dropped = down;
    if (!down) {
        close_list(d);
        notify_parent(combo, CBN_CLOSEUP);
        return;
    }
    // The owner may fill the list when told it opens: it shows what the owner left.
    notify_parent(combo, CBN_DROPDOWN);
    if ((d = data_of(combo)) != nullptr && d->dropped && !d->list) open_list(combo, d);
}

// The list closes without a choice: Esc, a click outside it, the mouse taken away.
void cancel_list(HWND combo) {
    ComboData* d = data_of(combo);
    if (d == nullptr || !d->dropped) return;
    notify_parent(combo, CBN_SELENDCANCEL);
    if (IsWindow(combo)) drop(combo, false);
}

// A user's choice from the list: it opens, the item is chosen, it closes.
void user_choose(HWND combo, int index) {
    ComboData* d = data_of(combo);
    if (d == nullptr) return;
    drop(combo, true);
    if ((d = data_of(combo)) == nullptr) return;
    d->current = index;
    show_current(combo);
    notify_parent(combo, CBN_SELCHANGE);
    if (!IsWindow(combo)) return;
    if (kind_of(window_of(combo)) != CBS_SIMPLE) {
        notify_parent(combo, CBN_SELENDOK);
        if (IsWindow(combo)) drop(combo, false);
    }
}

LRESULT CALLBACK combo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    ComboData* d = data_of(hwnd);
    switch (msg) {
        case WM_NCCREATE: {
            auto data = std::make_unique<ComboData>();
            data->list_height = w->rect.bottom - w->rect.top;
            w->data = std::move(data);
            if (kind_of(w) != CBS_SIMPLE) {
                // A closed drop-down box covers only its field; the height asked for is the
                // open list's, and the list keeps its scroll bar to itself.
                w->style &= ~(WS_VSCROLL | WS_HSCROLL);
                w->rect.bottom = w->rect.top + std::min<LONG>(kField, w->rect.bottom - w->rect.top);
            }
            return DefWindowProc(hwnd, msg, wparam, lparam);
        }
        case WM_WINDOWPOSCHANGING: {
            // A new size for a drop-down box is the open list's; the box keeps its field.
            auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
            if (d != nullptr && kind_of(w) != CBS_SIMPLE && pos != nullptr && !(pos->flags & SWP_NOSIZE) &&
                pos->cy != std::min(kField, d->list_height)) {
                d->list_height = pos->cy;
                pos->cy = std::min(kField, pos->cy);
            }
            return DefWindowProc(hwnd, msg, wparam, lparam);
        }
        case WM_DESTROY:
            if (d != nullptr) close_list(d);
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_CREATE:
            if (has_edit(w)) {
                RECT r;
                GetClientRect(hwnd, &r);
                DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
                if (w->style & CBS_UPPERCASE) style |= ES_UPPERCASE;
                if (w->style & CBS_LOWERCASE) style |= ES_LOWERCASE;
                // Inside the field's sunken edge, left of the drop-down button (a simple
                // combo box has none).
                LONG field = std::min<LONG>(r.bottom, kField);
                LONG button = kind_of(w) == CBS_SIMPLE ? 0 : 16;
                HWND edit = CreateWindowEx(0, "EDIT", w->text.c_str(), style, 2, 2, std::max<LONG>(0, r.right - 4 - button),
                                           std::max<LONG>(0, field - 4), hwnd, HMENU(kEditId), w->instance, nullptr);
                if (!edit) return -1;
            }
            return 0;
        case WM_GETDLGCODE: {
            // An open list takes Esc and Enter (they close it), not the dialog.
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            auto* m = reinterpret_cast<const MSG*>(lparam);
            if (d != nullptr && d->dropped && m != nullptr && m->message == WM_KEYDOWN &&
                (m->wParam == VK_ESCAPE || m->wParam == VK_RETURN)) {
                code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCSTR>(lparam);
            if (HWND edit = edit_of(hwnd)) {
                SetWindowText(edit, text);
                w->text = text ? text : "";
                return TRUE;
            }
            // A drop-down list shows only its items: the text chooses one.
            int found = d ? list_find(d->items, -1, text ? text : "", true) : -1;
            if (found < 0) return CB_ERR;
            d->current = found;
            show_current(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            if (HWND edit = edit_of(hwnd)) return SendMessage(edit, msg, wparam, lparam);
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_COMMAND:
            // The edit part's notifications become the combo box's own.
            if (LOWORD(wparam) == kEditId && HWND(static_cast<uint32_t>(lparam)) == edit_of(hwnd)) {
                switch (HIWORD(wparam)) {
                    case EN_CHANGE:
                        notify_parent(hwnd, CBN_EDITCHANGE);
                        break;
                    case EN_UPDATE: notify_parent(hwnd, CBN_EDITUPDATE); break;
                    case EN_SETFOCUS: notify_parent(hwnd, CBN_SETFOCUS); break;
                    case EN_KILLFOCUS:
                        if (!window_is_within(GetFocus(), hwnd)) {
                            // The focus left the box: its open list closes, as without an edit part.
                            drop(hwnd, false);
                            if (IsWindow(hwnd)) notify_parent(hwnd, CBN_KILLFOCUS);
                        }
                        break;
                    default: break;
                }
            }
            return 0;
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            LRESULT at = msg == CB_ADDSTRING ? insert(hwnd, -1, reinterpret_cast<LPCSTR>(lparam), (w->style & CBS_SORT) != 0)
                                             : insert(hwnd, static_cast<int>(wparam), reinterpret_cast<LPCSTR>(lparam), false);
            if ((d = data_of(hwnd)) != nullptr) fit_bar(hwnd, d);
            return at;
        }
        case CB_DELETESTRING: {
            if (d == nullptr || !valid(d, wparam)) return CB_ERR;
            int index = static_cast<int>(wparam);
            d->items.erase(d->items.begin() + index);
            if (d->current == index) d->current = -1;
            else if (d->current > index) --d->current;
            fit_bar(hwnd, d);
            return static_cast<LRESULT>(d->items.size());
        }
        case CB_RESETCONTENT:
            if (d != nullptr) {
                d->items.clear();
                d->current = -1;
                d->top = 0;
                fit_bar(hwnd, d);
                if (!has_edit(w)) w->text.clear();
            }
            return CB_OKAY;
        case CB_GETCOUNT:
            return d ? static_cast<LRESULT>(d->items.size()) : 0;
        case CB_GETCURSEL:
            return d && d->current >= 0 ? d->current : CB_ERR;
        case CB_SETCURSEL: {
            if (d == nullptr) return CB_ERR;
            int index = static_cast<int>(wparam);
            d->current = valid(d, wparam) ? index : -1;
            show_current(hwnd);
            return d->current >= 0 ? d->current : CB_ERR;
        }
        case CB_GETLBTEXT:
            return d ? list_copy_text(d->items, wparam, lparam) : CB_ERR;
        case CB_GETLBTEXTLEN:
            return d && valid(d, wparam) ? static_cast<LRESULT>(d->items[wparam].text.size()) : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING: {
            if (d == nullptr || lparam == 0) return CB_ERR;
            int found = list_find(d->items, static_cast<int>(wparam), reinterpret_cast<LPCSTR>(lparam),
                                  msg == CB_FINDSTRINGEXACT);
            if (found < 0) return CB_ERR;
            if (msg == CB_SELECTSTRING) {
                d->current = found;
                show_current(hwnd);
            }
            return found;
        }
        case CB_GETTOPINDEX:
            return d ? d->top : 0;
        case CB_SETTOPINDEX:
            if (d == nullptr || !valid(d, wparam)) return CB_ERR;
            scroll_list(hwnd, d, static_cast<int>(wparam));
            return CB_OKAY;
        case CB_GETITEMDATA:
            return d && valid(d, wparam) ? static_cast<LRESULT>(d->items[wparam].data) : CB_ERR;
        case CB_SETITEMDATA:
            if (d == nullptr || !valid(d, wparam)) return CB_ERR;
            d->items[wparam].data = static_cast<ULONG_PTR>(lparam);
            return CB_OKAY;
        case CB_LIMITTEXT:
            if (HWND edit = edit_of(hwnd)) SendMessage(edit, EM_LIMITTEXT, wparam, 0);
            return TRUE;
        case CB_GETEDITSEL:
            if (HWND edit = edit_of(hwnd)) return SendMessage(edit, EM_GETSEL, wparam, lparam);
            return CB_ERR;
        case CB_SETEDITSEL:
            if (HWND edit = edit_of(hwnd)) {
                SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lparam))),
                            static_cast<LPARAM>(static_cast<short>(HIWORD(lparam))));
                return TRUE;
            }
            return CB_ERR;
        case CB_SHOWDROPDOWN:
            drop(hwnd, wparam != 0);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return d && d->dropped;
        case CB_SETEXTENDEDUI:
            if (d != nullptr) d->extended_ui = wparam != 0;
            return CB_OKAY;
        case CB_GETEXTENDEDUI:
            return d && d->extended_ui;
        case CB_GETDROPPEDCONTROLRECT:
            if (lparam) {
                auto* r = reinterpret_cast<RECT*>(lparam);
                GetWindowRect(hwnd, r);
                if (d != nullptr && kind_of(w) != CBS_SIMPLE) r->bottom = r->top + std::max<LONG>(d->list_height, r->bottom - r->top);
            }
            return TRUE;
        case CB_SETITEMHEIGHT:
            return 0;
        case CB_GETITEMHEIGHT:
            return kItemHeight;
        case WM_SETFOCUS:
            if (HWND edit = edit_of(hwnd)) {
                SetFocus(edit);
            } else {
                notify_parent(hwnd, CBN_SETFOCUS);
            }
            return 0;
        case WM_KILLFOCUS:
            if (!edit_of(hwnd)) {
                drop(hwnd, false);
                notify_parent(hwnd, CBN_KILLFOCUS);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // The release of a press that closed the list (hold_until_release).
            if (GetCapture() == hwnd) ReleaseCapture();
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            if ((d = data_of(hwnd)) != nullptr) drop(hwnd, !d->dropped);
            return 0;
        case WM_MOUSEWHEEL:
            // The open list scrolls; a closed box passes the wheel on.
            if (d != nullptr && d->list) {
                scroll_list(hwnd, d, list_wheel_top(d->top, count_of(d), rows_of(hwnd, d), GET_WHEEL_DELTA_WPARAM(wparam)));
                return 0;
            }
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_KEYDOWN: {
            if (d == nullptr) return 0;
            if (d->dropped && (wparam == VK_ESCAPE || wparam == VK_RETURN)) {
                // Esc closes the list without a choice, Enter with the item the keys reached.
                if (wparam == VK_ESCAPE) {
                    cancel_list(hwnd);
                } else {
                    notify_parent(hwnd, CBN_SELENDOK);
                    if (IsWindow(hwnd)) drop(hwnd, false);
                }
                return 0;
            }
            if (d->items.empty()) return 0;
            int n = count_of(d);
            int index = d->current;
            const int page = std::max(rows_of(hwnd, d) - 1, 1);
            switch (wparam) {
                case VK_UP: index = std::max(0, index - 1); break;
                case VK_DOWN: index = std::min(n - 1, index + 1); break;
                case VK_PRIOR: index = std::max(0, index - page); break;
                case VK_NEXT: index = std::min(n - 1, index + page); break;
                case VK_HOME: index = 0; break;
                case VK_END: index = n - 1; break;
                case VK_F4: drop(hwnd, !d->dropped); return 0;
                default: return 0;
            }
            if (index != d->current) {
                d->current = index;
                show_current(hwnd);
                // The item the keys reached comes into view.
                scroll_list(hwnd, d, list_top_showing(d->top, n, rows_of(hwnd, d), index));
                notify_parent(hwnd, CBN_SELCHANGE);
            }
            return 0;
        }
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

// A press that closed the list: its release comes to the box, not to the window that lay
// under the list (a drawing view would take it for a click of its own).
void hold_until_release(HWND combo, UINT down) {
    const int vk = (down == WM_LBUTTONDOWN || down == WM_LBUTTONDBLCLK)   ? VK_LBUTTON
                   : (down == WM_RBUTTONDOWN || down == WM_RBUTTONDBLCLK) ? VK_RBUTTON
                                                                          : VK_MBUTTON;
    if (IsWindow(combo) && (GetKeyState(vk) & 0x8000)) SetCapture(combo);
}

// Passes the list's mouse message at `pt` (the list's client coordinates) to its bar.
void to_bar(HWND bar, UINT msg, WPARAM wparam, POINT pt) {
    MapWindowPoints(GetParent(bar), bar, &pt, 1);
    SendMessage(bar, msg, wparam, MAKELPARAM(pt.x, pt.y));
}

bool on_bar(HWND bar, POINT pt) {
    if (!bar) return false;
    RECT r;
    GetWindowRect(bar, &r);
    MapWindowPoints(HWND(), GetParent(bar), reinterpret_cast<POINT*>(&r), 2);
    return PtInRect(&r, pt) != FALSE;
}

// The open list: painted with the box's items (controls_paint.cpp). It has the mouse
// while open: a click on an item chooses it and closes the list, without taking the
// focus from the box; the bar gets the clicks on it; a click anywhere else closes the
// list without a choice (on the box's field too, which opened it).
LRESULT CALLBACK list_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    HWND combo(static_cast<uint32_t>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
    ComboData* d = data_of(combo);
    const bool open = d != nullptr && d->list == hwnd;
    const POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (msg) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: {
            if (!open) return 0;
            const bool left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
            if (on_bar(d->bar, pt)) {
                if (left) {
                    d->bar_pressed = true;
                    to_bar(d->bar, WM_LBUTTONDOWN, wparam, pt);
                }
                return 0;
            }
            RECT r;
            GetClientRect(hwnd, &r);
            if (!PtInRect(&r, pt)) {
                cancel_list(combo);
                hold_until_release(combo, msg);
                return 0;
            }
            const int index = d->top + (pt.y - 1) / kItemHeight;
            if (left && pt.y >= 1 && index < count_of(d)) {
                user_choose(combo, index);
                hold_until_release(combo, msg);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (open && d->bar_pressed) {
                if (msg == WM_LBUTTONUP) d->bar_pressed = false;
                to_bar(d->bar, msg, wparam, pt);
            }
            return 0;
        case WM_VSCROLL:
            if (!open) return 0;
            if (LOWORD(wparam) == SB_ENDSCROLL) {
                // The bar let the mouse go: the list has it again.
                d->bar_pressed = false;
                if (GetCapture() != hwnd) SetCapture(hwnd);
                return 0;
            }
            scroll_list(combo, d, list_scrolled_top(d->top, count_of(d), rows_of(combo, d), LOWORD(wparam),
                                                    static_cast<int>(HIWORD(wparam))));
            return 0;
        case WM_MOUSEWHEEL:
            if (open) SendMessage(combo, msg, wparam, lparam);
            return 0;
        case WM_CAPTURECHANGED:
            // The mouse taken by another window than the list's bar closes the list.
            if (open && HWND(static_cast<uint32_t>(lparam)) != d->bar) cancel_list(combo);
            return 0;
        case WM_CANCELMODE:
            if (open) cancel_list(combo);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

HWND combobox_of_list(HWND list) {
    if (!window_is_class(list, kListClass)) return HWND();
    HWND combo(static_cast<uint32_t>(GetWindowLongPtr(list, GWLP_USERDATA)));
    return window_is_class(combo, "COMBOBOX") ? combo : HWND();
}

bool combobox_takes_key(HWND edit, WPARAM vk) {
    Window* e = window_of(edit);
    if (e == nullptr || !(e->style & WS_CHILD) || !window_is_class(e->parent, "COMBOBOX") || edit_of(e->parent) != edit) {
        return false;
    }
    const ComboData* d = data_of(e->parent);
    if (d == nullptr || !d->dropped) return false;
    switch (vk) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_ESCAPE:
        case VK_RETURN:
        case VK_F4: return true;
        default: return false;
    }
}

bool control_select(HWND control, int index, const std::string* text, std::string* why) {
    bool list = window_is_class(control, "LISTBOX");
    bool combo = window_is_class(control, "COMBOBOX");
    if (!list && !combo) {
        *why = "is no list or combo box";
        return false;
    }
    int count = static_cast<int>(SendMessage(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    if (text != nullptr) {
        index = static_cast<int>(SendMessage(control, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT,
                                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text->c_str())));
        if (index < 0) {
            *why = "has no item \"" + *text + "\"";
            return false;
        }
    } else if (index < 0 || index >= count) {
        *why = "has no item " + std::to_string(index) + " (it has " + std::to_string(count) + ")";
        return false;
    }
    if (list) return listbox_choose(control, index);
    user_choose(control, index);
    return true;
}

void register_combobox_class() {
    register_system_class("COMBOBOX", combo_proc, CS_DBLCLKS, 0, IDC_ARROW);
    register_system_class(kListClass, list_proc, 0, 0, IDC_ARROW);
}

}  // namespace kr
