// Buttons ("BUTTON"): push buttons, the default push button, check boxes (two and three
// states, automatic or not), radio buttons (automatic ones keep their group to one
// choice) and group boxes. A click tells the parent BN_CLICKED.
#include <algorithm>

#include "user/controls.h"
#include "user/dialog.h"
#include "win/keys.h"

namespace kr {
namespace {

// Turns mouse, keyboard and BM_ messages sent to a button into check-state changes and
// notifications to its parent. button_proc creates the per-window data on WM_NCCREATE and keeps
// press, focus and check in one state word. A mouse release, a Space release and BM_CLICK all end
// in click, which updates the check through set_check, clears the rest of a radio group, and then
// calls notify_parent. Notifications and focus changes run other code that may destroy the window,
// so handlers test it again before going on.
struct ButtonData : WindowData {
    // The low two bits hold the check as a number from 0 to 2; BST_PUSHED (4) and BST_FOCUS (8)
    // lie above them, so a mask of 3 separates the two parts.
    UINT state = 0;  // BST_CHECKED or BST_INDETERMINATE, BST_PUSHED, BST_FOCUS
    LPARAM image = 0;
    // True from a press until release or loss of the capture; only then can a button-up count as a
    // click.
    bool captured = false;
};

ButtonData* data_of(HWND hwnd) { return window_data<ButtonData>(hwnd); }

UINT type_of(const Window* w) { return w->style & BS_TYPEMASK; }

bool is_radio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool is_check(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool is_push(UINT type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON; }

void set_check(HWND hwnd, UINT check) {
    Window* w = window_of(hwnd);
    ButtonData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr) return;
    UINT type = type_of(w);
    if (!is_radio(type) && !is_check(type)) return;
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
    // Replaces the check and keeps the other bits: state 13 (focus, pushed, checked) with check 2
    // becomes 12 | 2 = 14.
    d->state = (d->state & ~3u) | (check & 3u);
    // A radio button is a tab stop while it is the chosen one.
    if (is_radio(type)) {
        if (check == BST_CHECKED) w->style |= WS_TABSTOP;
        else w->style &= ~WS_TABSTOP;
    }
}

// The other automatic radio buttons of the group lose their check.
void uncheck_group(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    Window* p = window_of(parent);
    if (p == nullptr) return;
    std::vector<HWND> siblings = p->children;
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    if (at == siblings.end()) return;
    size_t i = static_cast<size_t>(at - siblings.begin());
    // Walks back to the nearest sibling with WS_GROUP, or to the first child. With children A
    // (WS_GROUP), B, C, D (WS_GROUP) and a click on C, first goes from 2 to 0 and the loop below
    // stops at D.
    size_t first = i;
    while (first > 0 && !(GetWindowLongPtr(siblings[first], GWL_STYLE) & WS_GROUP)) --first;
    for (size_t k = first; k < siblings.size(); ++k) {
        // The group's first button carries WS_GROUP itself, so only a later one ends the group.
        if (k > first && (GetWindowLongPtr(siblings[k], GWL_STYLE) & WS_GROUP)) break;
        Window* s = window_of(siblings[k]);
        if (siblings[k] != hwnd && s != nullptr && window_is_class(siblings[k], "BUTTON") &&
            type_of(s) == BS_AUTORADIOBUTTON) {
            set_check(siblings[k], BST_UNCHECKED);
        }
    }
}

void click(HWND hwnd) {
    Window* w = window_of(hwnd);
    ButtonData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr || (w->style & WS_DISABLED)) return;
    switch (type_of(w)) {
        case BS_AUTOCHECKBOX: set_check(hwnd, (d->state & BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED); break;
        // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, 2 back to 0.
        case BS_AUTO3STATE: set_check(hwnd, ((d->state & 3) + 1) % 3); break;
        case BS_AUTORADIOBUTTON:
            set_check(hwnd, BST_CHECKED);
            uncheck_group(hwnd);
            break;
        // Types that are not automatic keep their check; the parent decides on it when notified.
        default: break;
    }
    // Comes last so that a parent asking for the check in its handler gets the new one.
    if (IsWindow(hwnd)) notify_parent(hwnd, BN_CLICKED);
}

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    ButtonData* d = data_of(hwnd);
    UINT type = type_of(w);
    bool notify_focus = (w->style & BS_NOTIFY) != 0;
    switch (msg) {
        case WM_NCCREATE:
            w->data = std::make_unique<ButtonData>();
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_NCHITTEST:
            if (type == BS_GROUPBOX) return HTTRANSPARENT;  // a frame around others takes no clicks
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (is_radio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (is_push(type)) return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
            return DLGC_BUTTON;
        case BM_GETCHECK:
            return (d && (is_radio(type) || is_check(type))) ? (d->state & 3) : 0;
        case BM_SETCHECK:
            set_check(hwnd, static_cast<UINT>(wparam));
            return 0;
        case BM_GETSTATE:
            return d ? d->state : 0;
        case BM_SETSTATE:
            if (d != nullptr) d->state = wparam ? (d->state | BST_PUSHED) : (d->state & ~BST_PUSHED);
            return 0;
        case BM_SETSTYLE:
            // Only the low word, the button's own styles, is replaced; WS_ bits such as
            // WS_DISABLED and WS_TABSTOP stay.
            w->style = (w->style & 0xFFFF0000u) | (static_cast<DWORD>(wparam) & 0xFFFFu);
            return 0;
        case BM_CLICK:
            // click refuses a disabled button too, but testing here also keeps the focus from
            // moving.
            if (w->style & WS_DISABLED) return 0;
            if (HWND dialog = dialog_of(GetParent(hwnd)); dialog && dialog == GetParent(hwnd)) {
                dialog_focus_control(dialog, hwnd);
            } else {
                SetFocus(hwnd);
            }
            if (IsWindow(hwnd)) click(hwnd);
            return 0;
        case BM_GETIMAGE:
            return d ? d->image : 0;
        case BM_SETIMAGE: {
            LPARAM old = d ? d->image : 0;
            if (d != nullptr) d->image = lparam;
            return old;
        }
        case WM_LBUTTONDBLCLK:
            // These types report the double click and start no press, so the release after it
            // brings no second BN_CLICKED. For others the second press counts as an ordinary one,
            // and an automatic check box toggles twice.
            if (is_radio(type) || (w->style & BS_NOTIFY) || type == BS_OWNERDRAW) {
                notify_parent(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (type == BS_GROUPBOX) return 0;
            SetFocus(hwnd);
            // The data is fetched again because the focus change may have destroyed the button.
            if (IsWindow(hwnd) && (d = data_of(hwnd)) != nullptr) {
                SetCapture(hwnd);
                d->captured = true;
                d->state |= BST_PUSHED;
            }
            return 0;
        case WM_MOUSEMOVE:
            if (d != nullptr && d->captured) {
                RECT r;
                GetClientRect(hwnd, &r);
                // With the mouse captured, the pointer may be left of or above the button, so the
                // coordinates must be read as signed.
                POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                d->state = PtInRect(&r, pt) ? (d->state | BST_PUSHED) : (d->state & ~BST_PUSHED);
            }
            return 0;
        case WM_LBUTTONUP:
            if (d != nullptr && d->captured) {
                // The press is settled before ReleaseCapture, which brings WM_CAPTURECHANGED, and
                // the capture is gone before the parent hears of the click.
                d->captured = false;
                d->state &= ~BST_PUSHED;
                ReleaseCapture();
                RECT r;
                GetClientRect(hwnd, &r);
                POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                if (PtInRect(&r, pt)) click(hwnd);
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (d != nullptr) {
                // Losing the capture abandons the press: a later button-up finds captured false
                // and does nothing.
                d->captured = false;
                d->state &= ~BST_PUSHED;
            }
            return 0;
        case WM_KEYDOWN:
            if (wparam == VK_SPACE && d != nullptr) d->state |= BST_PUSHED;
            return 0;
        case WM_KEYUP:
            // A Space release counts only if the press is still pending; losing the focus in
            // between clears BST_PUSHED.
            if (wparam == VK_SPACE && d != nullptr && (d->state & BST_PUSHED)) {
                d->state &= ~BST_PUSHED;
                click(hwnd);
            }
            return 0;
        case WM_SETFOCUS:
            if (d != nullptr) d->state |= BST_FOCUS;
            if (notify_focus) notify_parent(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (d != nullptr) {
                d->state &= ~(BST_FOCUS | BST_PUSHED);
                if (d->captured) ReleaseCapture();
            }
            if (notify_focus && IsWindow(hwnd)) notify_parent(hwnd, BN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

void notify_parent(HWND control, UINT code) {
    Window* w = window_of(control);
    if (w == nullptr || !IsWindow(w->parent)) return;
    // The code goes in the high word and the id in the low one: id 7 with BN_SETFOCUS (6) gives
    // 0x00060007. SendMessage returns after the parent has handled it, so the control may be gone
    // by then.
    SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), static_cast<LPARAM>(control.v));
}

// Without CS_DBLCLKS, a double click would arrive as two plain presses and BN_DOUBLECLICKED would
// not be sent.
void register_button_class() { register_system_class("BUTTON", button_proc, CS_DBLCLKS, 0, IDC_ARROW); }

}  // namespace kr
