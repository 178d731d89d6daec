// The dialog manager's keyboard: Tab and Shift+Tab through the tab stops, arrows within
// a group, Enter for the default button, Esc for Cancel, mnemonics; and the functions
// that read and set a dialog's items.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "user/dialog.h"
#include "win/keys.h"

namespace kr {
namespace {

// Turns keyboard messages into dialog actions and gives access to a dialog's items by id.
// IsDialogMessage is the entry: it asks the message's window through WM_GETDLGCODE which keys it
// keeps, then moves the focus, sends a command, tries a mnemonic, or translates and dispatches the
// message as usual. The Tab and arrow searches walk the dialog's child list in order and wrap
// around at its end or at the group's. The item functions look the control up with GetDlgItem and
// send it messages or texts; CheckRadioButton walks the children instead.
DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// Looks at the window's own style bits, not at those of its parents.
bool can_take_focus(HWND hwnd) {
    DWORD s = style_of(hwnd);
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// Points into the window's own child list, null when the handle has no window. Callers copy the
// list before they send messages, since a handler may create or destroy controls and change it.
const std::vector<HWND>* controls_of(HWND dialog) {
    Window* d = window_of(dialog);
    return d ? &d->children : nullptr;
}

// The mnemonic of a text: the character after a single '&', 0 when there is none.
char mnemonic(const std::string& text) {
    // Stops one short of the end, so a trailing '&' with nothing after it names no mnemonic.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            // Skips both characters of "&&", which stands for a literal ampersand: "A&&B&c" passes
            // over the pair and yields 'c'.
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Acts on the control whose mnemonic is `ch`: a button is pressed, a label gives the
// focus to the control after it. False when no control has it.
bool run_mnemonic(HWND dialog, char ch) {
    const std::vector<HWND>* controls = controls_of(dialog);
    // A zero character must be refused here: mnemonic() answers 0 for a text without one, so it
    // would match the first such control.
    if (controls == nullptr || ch == 0) return false;
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::vector<HWND> list = *controls;
    for (size_t i = 0; i < list.size(); ++i) {
        HWND c = list[i];
        Window* w = window_of(c);
        // An earlier handler may have destroyed a control in the copied list; hidden and disabled
        // ones don't answer to their mnemonic either.
        if (w == nullptr || !can_take_focus(c)) continue;
        bool label = window_is_class(c, "STATIC");
        if (label && (w->style & SS_NOPREFIX)) continue;
        if (mnemonic(w->text) != wanted) continue;
        // Labels are passed over in the search for the target, so two labels in a row lead to the
        // same control. The key counts as used even when nothing after the label can take the
        // focus.
        if (label) {
            for (size_t j = i + 1; j < list.size(); ++j) {
                if (can_take_focus(list[j]) && !window_is_class(list[j], "STATIC")) {
                    dialog_focus_control(dialog, list[j]);
                    break;
                }
            }
            return true;
        }
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        // A group box has nothing to press, so the focus goes to the next tab stop after it.
        if (window_is_class(c, "BUTTON") && (w->style & BS_TYPEMASK) == BS_GROUPBOX) {
            if (HWND next = GetNextDlgTabItem(dialog, c, FALSE)) dialog_focus_control(dialog, next);
            return true;
        }
        dialog_focus_control(dialog, c);
        // The focus moves before the click, so the button's handler already finds it there.
        // Controls other than buttons just get the focus.
        if (code & DLGC_BUTTON || window_is_class(c, "BUTTON")) SendMessage(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// A focused button that reports itself as default wins; otherwise the dialog's DM_GETDEFID answer
// decides, with IDOK when it has none. The command goes out even if no control has that id, with a
// null handle in lParam, so a dialog without an OK button still hears Enter.
void press_default(HWND dialog, HWND focus) {
    int id = IDOK;
    HWND button;
    LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
    if (focus && (code & DLGC_DEFPUSHBUTTON)) {
        id = GetDlgCtrlID(focus);
        button = focus;
    } else {
        LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        button = GetDlgItem(dialog, id);
    }
    // A disabled default button blocks Enter with a beep, and the dialog gets no command.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(button.v));
}

}  // namespace
}  // namespace kr

using kr::Window;
using kr::window_of;

// Answers NULL for a dialog without controls, and `control` itself when no other tab stop exists,
// whether or not it is one.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND>* controls = kr::controls_of(dialog);
    if (controls == nullptr || controls->empty()) return HWND();
    std::vector<HWND> list = *controls;
    auto tab_stop = [](HWND c) { return kr::can_take_focus(c) && (kr::style_of(c) & WS_TABSTOP); };
    auto at = std::find(list.begin(), list.end(), control);
    // With a start that isn't a direct child, such as a null focus, the search enters at the end
    // it would come from: the first tab stop forwards, the last one backwards.
    if (at == list.end()) {
        if (previous) {
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (tab_stop(*it)) return *it;
            }
        } else {
            for (HWND c : list) {
                if (tab_stop(c)) return c;
            }
        }
        return HWND();
    }
    size_t n = list.size(), start = static_cast<size_t>(at - list.begin());
    for (size_t step = 1; step < n; ++step) {
        // Adding n before subtracting keeps the unsigned index from going below zero: from 0 of 4
        // backwards, (0 + 4 - 1) % 4 is 3.
        size_t i = previous ? (start + n - step) % n : (start + step) % n;
        if (tab_stop(list[i])) return list[i];
    }
    return control;
}

// Needs no WS_TABSTOP, unlike the Tab search, so arrows reach radio buttons that Tab passes over.
// Answers `control` when nothing else in its group can take the focus.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND>* controls = kr::controls_of(dialog);
    if (controls == nullptr || controls->empty()) return HWND();
    std::vector<HWND> list = *controls;
    auto at = std::find(list.begin(), list.end(), control);
    if (at == list.end()) return kr::can_take_focus(list.front()) ? list.front() : HWND();
    // The group runs from the control with WS_GROUP at or before this one up to the
    // next control with WS_GROUP.
    size_t i = static_cast<size_t>(at - list.begin());
    size_t first = i;
    while (first > 0 && !(kr::style_of(list[first]) & WS_GROUP)) --first;
    size_t last = i;
    while (last + 1 < list.size() && !(kr::style_of(list[last + 1]) & WS_GROUP)) ++last;
    size_t n = last - first + 1;
    for (size_t step = 1; step < n; ++step) {
        // Wraps within the group: with first 2, last 4 and i 2, one step back gives 2 + (0 + 3 -
        // 1) % 3, which is 4.
        size_t k = previous ? first + (i - first + n - step) % n : first + (i - first + step) % n;
        if (kr::can_take_focus(list[k])) return list[k];
    }
    return control;
}

// TRUE means the message is finished with, dispatched here if the dialog had no use for it, so the
// caller must not dispatch it again. FALSE leaves it to the caller: it belongs to a window outside
// this dialog.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (msg == nullptr || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    LRESULT code = IsWindow(msg->hwnd) ? SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    bool wants_all = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND focus = GetFocus();
    switch (msg->message) {
        case WM_KEYDOWN:
            switch (msg->wParam) {
                case VK_TAB:
                    // Leaving the switch here sends the key on to the control, as with the other
                    // keys a control keeps for itself.
                    if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
                    if (HWND next = GetNextDlgTabItem(dialog, focus, shift)) kr::dialog_focus_control(dialog, next);
                    return TRUE;
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN: {
                    if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
                    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(dialog, focus, back);
                    // A group with no other usable control gives the focus back unchanged; the key
                    // is still used up, but the button isn't clicked again.
                    if (next && next != focus) {
                        kr::dialog_focus_control(dialog, next);
                        // Moving onto a radio button chooses it.
                        if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
                    }
                    return TRUE;
                }
                case VK_ESCAPE:
                    if (wants_all) break;
                    // Sent whether or not a Cancel button exists; lParam is null without one.
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                static_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL).v));
                    return TRUE;
                case VK_RETURN:
                    if (wants_all) break;
                    kr::press_default(dialog, focus);
                    return TRUE;
                default:
                    break;
            }
            break;
        case WM_CHAR: {
            char c = static_cast<char>(msg->wParam);
            // The characters of the keys the dialog took above go no further.
            if ((c == '\t' && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) ||
                ((c == '\r' || c == 27) && !wants_all)) {
                return TRUE;
            }
            // A control that takes characters, such as an edit, keeps plain letters as text;
            // elsewhere a letter without Alt works as a mnemonic.
            if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
            if (kr::run_mnemonic(dialog, c)) return TRUE;
            break;
        }
        // With Alt held the mnemonic is tried whatever the focused control wants; an unmatched
        // character is dispatched normally.
        case WM_SYSCHAR:
            if (kr::run_mnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
            break;
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// The buffer is emptied first, so a missing item leaves an empty text rather than old contents.
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    return static_cast<UINT>(GetWindowText(item, buffer, size));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

// Zero is both a valid number and the failure answer; `translated` tells them apart and turns TRUE
// just before a successful return. Blanks around the number are allowed, other trailing text is
// not, and '-' is refused unless is_signed.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    char text[64];
    GetWindowText(item, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (is_signed && *p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    unsigned long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Checked after each digit, so v can't overflow its 64 bits however long the text:
        // "4294967296" fails here.
        if (v > 0xFFFFFFFFull) return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '\0') return 0;
    if (is_signed) {
        long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
        // The signed range is narrower: "-2147483648" passes, "2147483648" fails.
        if (s < INT32_MIN || s > INT32_MAX) return 0;
        if (translated) *translated = TRUE;
        return static_cast<UINT>(static_cast<int32_t>(s));
    }
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

// The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" otherwise.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[16];
    if (is_signed) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof text, "%u", value);
    }
    return SetDlgItemText(dialog, id, text);
}

// A missing item answers 0, which looks the same as a control that answers 0.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, msg, wparam, lparam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

// Goes by id, not by WS_GROUP: with 10, 12 and 11, items 10 and 12 are cleared and 11 is set. A
// `check` outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    Window* d = window_of(dialog);
    if (d == nullptr) return FALSE;
    std::vector<HWND> controls = d->children;
    for (HWND c : controls) {
        int id = GetDlgCtrlID(c);
        if (id < first || id > last) continue;
        SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}
