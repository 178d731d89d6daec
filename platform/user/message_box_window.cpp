// The message box as a window: its icon, text and buttons laid out in the classic way.
// In a scripted run the window shows (so that pictures see it) while the script
// answers; with a person at the window driver it is a modal dialog of its own.
#include <algorithm>
#include <string>
#include <vector>

#include "kr/driver.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "user/message_box.h"
#include "user/paint.h"
#include "user/theme.h"
#include "win/keys.h"

namespace kr {
namespace {

// Builds a message box as a real window and gets one button id out of it. message_box_run first
// decides who answers, has message_box_window lay out and show the box, then either runs a modal
// loop for a person or asks the driver, and destroys the window at the end. During the modal loop,
// box_proc and run_for_person share one BoxState, reached through the window's GWLP_USERDATA; the
// loop goes on while its result is 0. The button list for a type drives layout, default button,
// keyboard order and escape answer alike.
constexpr char kClassName[] = "KrMessageBox";
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMinTextWidth = 120;

struct BoxButton {
    int id;
    const char* text;
};

// The order is both the left-to-right order on screen and the index that MB_DEFMASK selects. The
// list is never empty, which callers rely on when they take element 0.
std::vector<BoxButton> buttons_of(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default: return {{IDOK, "OK"}};
    }
}

LPCSTR icon_of(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return IDI_HAND;
        case MB_ICONQUESTION: return IDI_QUESTION;
        case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
        case MB_ICONASTERISK: return IDI_ASTERISK;
        default: return nullptr;
    }
}

// The answer of a box whose window a person closes or escapes: Cancel when it has
// one, OK for a box with OK alone; otherwise the box cannot be escaped.
int escape_answer(UINT type) {
    for (const BoxButton& b : buttons_of(type)) {
        if (b.id == IDCANCEL) return IDCANCEL;
    }
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

// A result of 0 means no answer yet, so an id of 0 can never end the loop.
struct BoxState {
    UINT type = 0;
    int result = 0;
};

// The state pointer is null while the box is being created and throughout a scripted run; clicks
// and closes are then swallowed. WM_CLOSE only records an answer and does not reach DefWindowProc,
// which would destroy the window before message_box_run is done with it.
LRESULT CALLBACK box_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* s = reinterpret_cast<BoxState*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_COMMAND:
            if (s != nullptr && HIWORD(wparam) == BN_CLICKED) {
                int id = LOWORD(wparam);
                // An IDCANCEL command counts as an escape: it becomes OK in a box with OK alone,
                // and 0, which is ignored, in a Yes/No box.
                if (id == IDCANCEL) id = escape_answer(s->type);
                if (id != 0) s->result = id;
            }
            return 0;
        case WM_CLOSE:
            if (s != nullptr) s->result = escape_answer(s->type);
            return 0;
        default: return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

void register_box_class() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = box_proc;
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = kClassName;
    // Set only on success, so a failed registration is tried again for the next box.
    done = RegisterClass(&wc) != 0;
}

SIZE text_size(const std::string& text, int max_width) {
    HDC dc = GetDC(HWND());
    // Measured in the theme font, since a fresh DC has another font selected and the sizes would
    // not fit the drawn text.
    HGDIOBJ old = SelectObject(dc, theme_font());
    // The lines as they stand; only a line wider than the limit is broken into words.
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
    if (r.right - r.left > max_width) {
        r = RECT{0, 0, max_width, 0};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Runs the box for a person: the owner is disabled, the buttons, Enter and Esc answer.
int run_for_person(HWND box, HWND owner, BoxState& state) {
    // The owner waits for the answer; a task-modal box, or one without an owner, holds
    // up every window of the program.
    std::vector<HWND> disabled;
    if (owner && !(state.type & MB_TASKMODAL)) {
        // Only windows that are enabled now are listed, so one the program had disabled itself is
        // not enabled when the box ends.
        if (IsWindowEnabled(owner)) disabled.push_back(owner);
    } else {
        for (HWND top = GetTopWindow(HWND()); top; top = GetWindow(top, GW_HWNDNEXT)) {
            if (top != box && IsWindowVisible(top) && IsWindowEnabled(top)) disabled.push_back(top);
        }
    }
    for (HWND h : disabled) EnableWindow(h, FALSE);
    SetActiveWindow(box);
    HWND first = GetDlgItem(box, buttons_of(state.type)[0].id);
    // The default button's index sits in bits 8 and up: MB_DEFBUTTON2 is 0x100, which gives 1. An
    // index past the last button leaves the first one chosen.
    UINT def = (state.type & MB_DEFMASK) >> 8;
    std::vector<BoxButton> buttons = buttons_of(state.type);
    if (def < buttons.size()) first = GetDlgItem(box, buttons[def].id);
    SetFocus(first);
    MSG msg;
    while (state.result == 0 && IsWindow(box)) {
        if (!GetMessage(&msg, HWND(), 0, 0)) {
            // GetMessage has consumed the WM_QUIT; it is posted again so that the program's outer
            // loop ends too. The result stays 0.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN && window_is_within(msg.hwnd, box)) {
            if (msg.wParam == VK_RETURN) {
                HWND focus = GetFocus();
                // Enter presses the button with the focus; when the focus is on the box itself or
                // outside it, the first button answers.
                state.result = window_is_within(focus, box) && focus != box ? GetDlgCtrlID(focus) : buttons[0].id;
                continue;
            }
            if (msg.wParam == VK_ESCAPE) {
                state.result = escape_answer(state.type);
                continue;
            }
            if (msg.wParam == VK_TAB || msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT) {
                // Round the buttons.
                HWND focus = GetFocus();
                size_t at = 0;
                for (size_t i = 0; i < buttons.size(); ++i)
                    if (GetDlgItem(box, buttons[i].id) == focus) at = i;
                bool back = msg.wParam == VK_LEFT || (msg.wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
                // Stepping back adds size - 1 because the index is unsigned: with three buttons,
                // back from 0 gives (0 + 2) % 3 = 2.
                at = (at + (back ? buttons.size() - 1 : 1)) % buttons.size();
                SetFocus(GetDlgItem(box, buttons[at].id));
                continue;
            }
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Done before the caller destroys the box, so that activation can go back to the owner; a
    // disabled window cannot take it. Dispatched messages may have destroyed some of these
    // windows.
    for (HWND h : disabled) {
        if (IsWindow(h)) EnableWindow(h, TRUE);
    }
    return state.result;
}

}  // namespace

// Sizes run from the inside out: text and icon, then the button row, then the client area, then
// the frame. The box is created hidden and shown only once its children exist. Returns a null
// handle when the window cannot be created.
HWND message_box_window(HWND owner, const std::string& text, const std::string& caption, UINT type, bool activate) {
    register_box_class();
    std::vector<BoxButton> buttons = buttons_of(type);
    LPCSTR icon_name = icon_of(type);
    int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    // This limits the text, not the box: a screen 800 wide wraps at 500, and one narrower than 192
    // still gets 120.
    SIZE ts = text_size(text, std::max(kMinTextWidth, screen_w * 5 / 8));
    int text_left = kMargin + (icon_name ? kIconSize + kMargin : 0);
    int top_h = std::max<int>(ts.cy, icon_name ? kIconSize : 0);
    // Three buttons take 3 * 75 + 2 * 6 = 237, so their client area is at least 261 wide with the
    // margins.
    int buttons_w = static_cast<int>(buttons.size()) * kButtonWidth + (static_cast<int>(buttons.size()) - 1) * kButtonGap;
    int client_w = std::max<int>(text_left + ts.cx + kMargin, buttons_w + 2 * kMargin);
    int client_h = kMargin + top_h + kMargin + kButtonHeight + kMargin;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT r{0, 0, client_w, client_h};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
    int w = r.right - r.left, h = r.bottom - r.top;
    // A box larger than the screen starts at 0, which keeps its caption and top left corner in
    // view.
    int x = std::max(0, (screen_w - w) / 2), y = std::max(0, (screen_h - h) / 2);
    HWND box = CreateWindowEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kClassName, caption.c_str(), style, x, y, w, h, owner,
                              HMENU(), HINSTANCE(), nullptr);
    if (!box) return box;
    if (icon_name) {
        HWND ic = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin, kIconSize, kIconSize,
                                 box, HMENU(), HINSTANCE(), nullptr);
        SendMessage(ic, STM_SETICON, static_cast<WPARAM>(LoadIcon(HINSTANCE(), icon_name).v), 0);
    }
    // Centres a text shorter than the icon: 13 high beside 32 gives an offset of 9. A taller text
    // sets top_h itself and gets 0.
    int text_top = kMargin + (top_h - ts.cy) / 2;
    // SS_NOPREFIX matches the DT_NOPREFIX used in measuring, so an ampersand is shown as typed.
    // The id 0xFFFF keeps the label apart from the button ids that GetDlgItem looks up.
    CreateWindowEx(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text_left, text_top, ts.cx,
                   ts.cy, box, HMENU(0xFFFF), HINSTANCE(), nullptr);
    UINT def = (type & MB_DEFMASK) >> 8;
    if (def >= buttons.size()) def = 0;
    int bx = (client_w - buttons_w) / 2, by = client_h - kMargin - kButtonHeight;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        CreateWindowEx(0, "BUTTON", buttons[i].text, bs, bx, by, kButtonWidth, kButtonHeight, box,
                       HMENU(static_cast<uint32_t>(buttons[i].id)), HINSTANCE(), nullptr);
        bx += kButtonWidth + kButtonGap;
    }
    ShowWindow(box, activate ? SW_SHOW : SW_SHOWNA);
    // Painted at once, as the scripted path runs no message loop here that would deliver the paint
    // messages.
    paint_all_now();
    return box;
}

int message_box_run(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    // The script answers when it has an answer waiting, or when no person is there.
    bool person = driver_person_present() && script_peek_answer() == nullptr;
    HWND box = message_box_window(owner, text, caption, type, person);
    int result;
    // If the window could not be created, the driver answers even with a person present.
    if (person && box) {
        BoxState state;
        state.type = type;
        SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
        result = run_for_person(box, owner, state);
        // The state ends with this block but the box lives until DestroyWindow below; messages
        // sent in between must not reach a dead pointer.
        if (IsWindow(box)) SetWindowLongPtr(box, GWLP_USERDATA, 0);
        // Stays when the loop ended without an answer, by WM_QUIT or because the box was
        // destroyed.
        const char* word = "?";
        switch (result) {
            case IDOK: word = "ok"; break;
            case IDCANCEL: word = "cancel"; break;
            case IDABORT: word = "abort"; break;
            case IDRETRY: word = "retry"; break;
            case IDIGNORE: word = "ignore"; break;
            case IDYES: word = "yes"; break;
            case IDNO: word = "no"; break;
        }
        transcript_box(caption.c_str(), text.c_str(), word);
    } else {
        result = driver_message_box(caption, text, type);
    }
    if (IsWindow(box)) DestroyWindow(box);
    return result;
}

}  // namespace kr
