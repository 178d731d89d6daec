// Dialogs: made from templates in dialog units, run modally (the owner disabled, a loop
// of their own) or modelessly, and DefDlgProc, which runs the dialog procedure and the
// dialog manager's defaults. In a headless run the script's `dialog` block takes the
// user's place while a modal dialog waits.
#include <algorithm>

#include "kr/driver.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "kr/user_state.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/journal.h"
#include "user/queue.h"

namespace kr {
namespace {

constexpr WPARAM kMsgfDialogBox = 0;  // WM_ENTERIDLE's code for a dialog

// A stack, as modal dialogs nest: dialog_box pushes on entry and pops on exit, and the last entry
// is the dialog the script is answering.
std::vector<ScriptedDialog>& scripted() {
    static std::vector<ScriptedDialog> list;
    return list;
}

// Dialogs in order of creation. dialog_create adds a window once its state is attached, and
// DefDlgProc removes it on WM_NCDESTROY.
std::vector<HWND>& open_list() {
    static std::vector<HWND> list;
    return list;
}

DLGPROC dialog_proc_of(HWND hwnd) {
    return reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
}

// Multiplies in 64 bits, so the product cannot overflow, and rounds halves away from zero: 5 * 7 /
// 4 = 8.75 gives 9 and -5 * 7 / 4 gives -9. `c` must be positive.
int mul_div(int a, int b, int c) {
    long long v = static_cast<long long>(a) * b;
    return static_cast<int>(v >= 0 ? (v + c / 2) / c : (v - c / 2) / c);
}

// Converts the far edges rather than the width and height, so that neighbours meet without gaps.
// With a base width of 7, a control at 1 with width 1 ends at pixel 4, exactly where one placed at
// 2 begins.
RECT to_pixels(SIZE base, int x, int y, int cx, int cy) {
    return RECT{mul_div(x, base.cx, 4), mul_div(y, base.cy, 8), mul_div(x + cx, base.cx, 4), mul_div(y + cy, base.cy, 8)};
}

// Messages whose answer is the dialog procedure's own return value, not DWLP_MSGRESULT.
bool answers_directly(UINT msg) {
    switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

// Other kinds of BUTTON, such as check boxes and group boxes, must be excluded: setting a push
// button style on them would turn them into push buttons.
bool is_push_button(HWND hwnd) {
    if (!window_is_class(hwnd, "BUTTON")) return false;
    DWORD type = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The default push button changes its look: BS_DEFPUSHBUTTON on one, BS_PUSHBUTTON on
// the one before.
void set_default_button(HWND dialog, int id) {
    DialogState* s = dialog_state(dialog);
    if (s == nullptr) return;
    // An id of 0 stands for no default button.
    HWND old = s->default_id ? GetDlgItem(dialog, s->default_id) : HWND();
    HWND now = GetDlgItem(dialog, id);
    if (old && old != now && is_push_button(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (now && is_push_button(now)) SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The id is kept even when no push button has it at the moment, so DM_GETDEFID still reports
    // it.
    s->default_id = id;
}

// Remembers the focus only while it lies inside the dialog. Otherwise the earlier saved control
// stays, so a late call cannot overwrite it with a foreign window.
void save_focus(HWND dialog) {
    DialogState* s = dialog_state(dialog);
    HWND focus = GetFocus();
    if (s != nullptr && focus && IsChild(dialog, focus)) s->saved_focus = focus;
}

void restore_focus(HWND dialog) {
    DialogState* s = dialog_state(dialog);
    if (s == nullptr || IsIconic(dialog)) return;
    // The saved control may have been destroyed since, or moved out of the dialog; then the first
    // tab stop takes its place.
    HWND target = IsWindow(s->saved_focus) && IsChild(dialog, s->saved_focus) ? s->saved_focus
                                                                                : GetNextDlgTabItem(dialog, HWND(), FALSE);
    if (target) {
        dialog_focus_control(dialog, target);
    } else if (GetFocus() != dialog) {
        // Focusing the dialog sends WM_SETFOCUS, whose default leads back here, so the check above
        // avoids focusing it again.
        SetFocus(dialog);
    }
}

// Reached for messages that the dialog procedure did not handle, or when there is no procedure.
// What is not a dialog matter goes on to DefWindowProc.
LRESULT default_dialog_handling(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    DialogState* s = dialog_state(hwnd);
    switch (msg) {
        case WM_INITDIALOG:
            // Applies to a dialog without a procedure, since DefDlgProc returns a procedure's own
            // answer directly. TRUE lets the first tab stop take the focus.
            return TRUE;
        case WM_CLOSE: {
            // Closing is the Cancel button, when it can be pressed.
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            // A dialog without a Cancel button still gets IDCANCEL, with a zero handle, while a
            // disabled Cancel button blocks closing.
            if (!cancel || IsWindowEnabled(cancel)) {
                PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel.v));
            }
            return 0;
        }
        case WM_ACTIVATE:
            // Save and restore form a pair: the control that had the focus when the dialog was
            // left gets it back on return.
            if (LOWORD(wparam) == WA_INACTIVE) {
                save_focus(hwnd);
            } else {
                restore_focus(hwnd);
            }
            return 0;
        case WM_SETFOCUS:
            restore_focus(hwnd);
            return 0;
        case WM_SHOWWINDOW:
            if (!wparam) save_focus(hwnd);
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_NEXTDLGCTL: {
            HWND target;
            // The low word of lparam tells how to read wparam: nonzero makes it the handle of the
            // control to focus, zero makes it a direction, where nonzero means the previous tab
            // stop.
            if (LOWORD(lparam)) {
                target = HWND(static_cast<uint32_t>(wparam));
            } else {
                target = GetNextDlgTabItem(hwnd, GetFocus(), wparam != 0);
            }
            if (target && IsChild(hwnd, target)) dialog_focus_control(hwnd, target);
            return 0;
        }
        case DM_GETDEFID:
            // The id is in the low word and DC_HASDEFID in the high word, so the caller can tell
            // an answer from the plain 0 for no default.
            if (s != nullptr && s->default_id) return MAKELONG(s->default_id, DC_HASDEFID);
            return 0;
        case DM_SETDEFID:
            set_default_button(hwnd, static_cast<int>(wparam));
            return TRUE;
        case DM_REPOSITION: {
            RECT r;
            GetWindowRect(hwnd, &r);
            // Moves the dialog back onto the screen: 200 pixels wide at 500 on a 640-pixel screen,
            // it goes to 440. The inner max matters for a dialog larger than the screen, where the
            // upper limit would fall below 0; it then goes to 0.
            int x = std::clamp<int>(r.left, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)));
            int y = std::clamp<int>(r.top, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)));
            SetWindowPos(hwnd, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
            // Tells the list box to carry out its own default action for the key.
            return -1;
        case WM_GETFONT:
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

// The window the dialog is made for: a child passed as owner lends its top-level window.
HWND owner_window(HWND owner) {
    if (!IsWindow(owner)) return HWND();
    return top_level_of(owner);
}

}  // namespace

// Null for a window that is gone or is no dialog. The state belongs to the window, so a pointer
// from here must be fetched again after any call that may destroy the dialog, as sending a message
// can.
DialogState* dialog_state(HWND hwnd) {
    Window* w = window_of(hwnd);
    return w ? dynamic_cast<DialogState*>(w->dialog.get()) : nullptr;
}

bool is_dialog(HWND hwnd) { return dialog_state(hwnd) != nullptr; }

// Climbs from the window itself to the nearest one with dialog state. It stops at the first window
// without WS_CHILD, so a popup is not counted as part of its owner's dialog.
HWND dialog_of(HWND hwnd) {
    for (Window* w = window_of(hwnd); w != nullptr; w = window_of(w->parent)) {
        if (w->dialog) return w->handle;
        if (!(w->style & WS_CHILD)) break;
    }
    return HWND();
}

// Moves the focus together with the default button's look. `default_id` is not changed here: with
// OK as the default, focusing a Help button makes OK plain and Help the default, and focusing an
// edit field afterwards reverses both.
void dialog_focus_control(HWND dialog, HWND control) {
    if (!IsWindow(control)) return;
    // The control is asked for its kind before the focus moves, because its answer decides how the
    // buttons are redrawn.
    LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    // The focused push button is the default one while it has the focus; leaving the
    // buttons gives the default back to the dialog's own.
    DialogState* s = dialog_state(dialog);
    if (s != nullptr) {
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            HWND old = s->default_id ? GetDlgItem(dialog, s->default_id) : HWND();
            if (old && old != control && is_push_button(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            SendMessage(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        } else if (s->default_id) {
            Window* d = window_of(dialog);
            // The conditional expression yields a copy of the child list, so a handler that adds
            // or removes children while styles are set does not disturb the loop.
            for (HWND child : d ? d->children : std::vector<HWND>()) {
                if (is_push_button(child) && GetDlgCtrlID(child) != s->default_id &&
                    (GetWindowLongPtr(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                    SendMessage(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
                }
            }
            if (HWND def = GetDlgItem(dialog, s->default_id); def && is_push_button(def)) {
                SendMessage(def, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            }
        }
    }
    SetFocus(control);
    // A focus handler may have passed the focus on, so the text is selected only if the control
    // really kept it.
    if (GetFocus() == control && (code & DLGC_HASSETSEL)) SendMessage(control, EM_SETSEL, 0, -1);
}

// Builds the window hidden, attaches the state, creates the controls, sends WM_INITDIALOG, and
// only then sets the focus and shows the dialog. Program code can run at several of these steps
// and destroy the dialog, hence the repeated IsWindow checks; a null handle is returned in that
// case.
HWND dialog_create(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param, bool modal,
                   const std::string& name, int number) {
    SIZE base = dialog_base_units(layout);
    DWORD style = layout.style;
    DWORD ex_style = layout.ex_style;
    // The extended styles must be complete before AdjustWindowRectEx, which works out the frame's
    // size from them.
    if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) ex_style |= WS_EX_CONTROLPARENT;
    bool child = (style & WS_CHILD) != 0;
    // For a child dialog this window is the parent and must stay exactly the one given, not its
    // top-level window.
    if (!child) owner = owner_window(owner);
    // The template gives the size of the client area, and the frame is added around it. With a
    // base of 8 by 16, 200 by 100 units become 400 by 200 pixels before the frame.
    RECT client = to_pixels(base, 0, 0, layout.cx, layout.cy);
    bool has_menu = layout.menu_id != 0 || !layout.menu_name.empty();
    AdjustWindowRectEx(&client, style, has_menu, ex_style);
    int width = client.right - client.left, height = client.bottom - client.top;
    RECT pos = to_pixels(base, layout.x, layout.y, 0, 0);
    int x = pos.left, y = pos.top;
    if (style & DS_CENTER) {
        // Centring on the screen replaces the template's position altogether.
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    } else if (!child && !(style & DS_ABSALIGN) && IsWindow(owner)) {
        // Popups are placed from the owner's client area.
        POINT o{x, y};
        ClientToScreen(owner, &o);
        x = o.x;
        y = o.y;
    }
    HMENU menu;
    if (has_menu) menu = LoadMenu(instance, layout.menu_id ? KR_INT_NAME(layout.menu_id) : layout.menu_name.c_str());
    const char* class_name = layout.class_name.empty() ? "#32770" : layout.class_name.c_str();
    // WS_VISIBLE is held back so that the user does not see the dialog fill up with controls; the
    // original style decides about showing at the end.
    HWND hwnd = CreateWindowEx(ex_style, class_name, layout.caption.c_str(), style & ~WS_VISIBLE, x, y, width, height,
                               owner, child ? HMENU() : menu, instance, nullptr);
    if (!hwnd) {
        // No window took over the menu, so it has to be destroyed here.
        if (menu) DestroyMenu(menu);
        return HWND();
    }
    Window* w = window_of(hwnd);
    if (w->window_class->window_extra < DLGWINDOWEXTRA) {
        // A dialog class must keep the dialog's extra bytes.
        DestroyWindow(hwnd);
        return HWND();
    }
    auto state = std::make_unique<DialogState>();
    state->base = base;
    state->modal = modal;
    state->name = name;
    state->number = number;
    // Until the state and the procedure are set, DefDlgProc treats the window as an ordinary one.
    // The messages sent during CreateWindowEx therefore get DefWindowProc's handling and do not
    // reach the dialog procedure.
    w->dialog = std::move(state);
    SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    open_list().push_back(hwnd);
    int default_id = 0;
    for (const ControlLayout& c : layout.controls) {
        RECT r = to_pixels(base, c.x, c.y, c.cx, c.cy);
        LPCSTR text = c.text_id ? KR_INT_NAME(c.text_id) : c.text.c_str();
        const void* data = c.data.empty() ? nullptr : c.data.data();
        HWND control = CreateWindowEx(c.ex_style | WS_EX_NOPARENTNOTIFY, c.class_name.c_str(), text,
                                      c.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd,
                                      HMENU(c.id), instance, const_cast<void*>(data));
        // Checked before the control itself: if creating it brought the dialog down, there is
        // nothing left to destroy.
        if (!IsWindow(hwnd)) return HWND();
        // One failed control fails the whole dialog, unless DS_NOFAILCREATE lets it open without
        // that control.
        if (!control && !(style & DS_NOFAILCREATE)) {
            DestroyWindow(hwnd);
            return HWND();
        }
        // The first BS_DEFPUSHBUTTON in template order wins; later ones do not replace it.
        if (control && default_id == 0 && window_is_class(control, "BUTTON") &&
            (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            default_id = static_cast<int>(c.id);
        }
    }
    if (DialogState* s = dialog_state(hwnd)) s->default_id = default_id;
    HWND first = GetNextDlgTabItem(hwnd, HWND(), FALSE);
    LRESULT focus_first = SendMessage(hwnd, WM_INITDIALOG, static_cast<WPARAM>(first.v), param);
    if (!IsWindow(hwnd)) return HWND();
    // A nonzero answer to WM_INITDIALOG asks for the focus to be set here; zero means the
    // procedure has placed it. An embedded DS_CONTROL dialog that is not visible must not pull the
    // focus away from the dialog around it.
    if (focus_first && (!(style & DS_CONTROL) || (style & WS_VISIBLE))) {
        // The first tab stop as it is now: the procedure may have changed the controls.
        if (HWND target = GetNextDlgTabItem(hwnd, HWND(), FALSE)) dialog_focus_control(hwnd, target);
    }
    if (!IsWindow(hwnd)) return HWND();
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOWNORMAL);
    return IsWindow(hwnd) ? hwnd : HWND();
}

// Runs a modal dialog from creation to destruction and returns EndDialog's result, or -1 when it
// could not be created or was destroyed before its result was read.
INT_PTR dialog_box(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param,
                   LPCSTR script_name) {
    bool by_number = reinterpret_cast<ULONG_PTR>(script_name) < 0x10000;
    std::string name = by_number ? std::string() : std::string(script_name);
    int number = by_number ? static_cast<int>(reinterpret_cast<ULONG_PTR>(script_name)) : 0;
    // The script's answer is taken before the dialog exists, so that what its
    // WM_INITDIALOG raises is answered from inside its block.
    // A person at the window answers what the script does not.
    bool person = driver_person_present() && script_peek_answer() == nullptr;
    // A journal playback answers the dialog with the input recorded for it.
    if (journal_playing()) person = true;
    // Entering the block must be matched by script_leave_block on each way out, both after a
    // failed creation and after the loop.
    if (!person) script_enter_block(script_take_dialog_answer(script_name));
    HWND dialog = dialog_create(instance, layout, owner, proc, param, true, name, number);
    if (!dialog) {
        if (!person) script_leave_block();
        return -1;
    }
    DialogState* s = dialog_state(dialog);
    Window* w = window_of(dialog);
    HWND disabled;
    // An owner that was disabled beforehand is not recorded, so the end of this dialog does not
    // enable it by mistake. A dialog already ended in WM_INITDIALOG leaves its owner alone.
    if (s != nullptr && !s->ended && IsWindow(w->owner) && IsWindowEnabled(w->owner)) {
        EnableWindow(w->owner, FALSE);
        disabled = w->owner;
        s->owner_disabled = disabled;
    }
    scripted_dialog_push(ScriptedDialog{dialog, {dialog}, name, number});
    // A modal dialog is shown even if its template lacks WS_VISIBLE; the owner is disabled, and a
    // hidden dialog would leave the user stuck.
    if (s != nullptr && !s->ended && IsWindow(dialog) && !(GetWindowLongPtr(dialog, GWL_STYLE) & WS_VISIBLE)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
    bool quit = false;
    int quit_code = 0;
    for (;;) {
        // Fetched anew on each pass, as any message handled in the last one may have ended or
        // destroyed the dialog.
        s = dialog_state(dialog);
        if (s == nullptr || s->ended) break;
        MSG m;
        // With nothing queued, the owner hears that the dialog is idle before GetMessage waits.
        // PM_NOREMOVE leaves a waiting message in place for GetMessage. The idle handler may end
        // the dialog, so the state is tested again before waiting.
        if (!PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE) && IsWindow(w->owner) &&
            !(GetWindowLongPtr(dialog, GWL_STYLE) & DS_NOIDLEMSG)) {
            SendMessage(w->owner, WM_ENTERIDLE, kMsgfDialogBox, static_cast<LPARAM>(dialog.v));
            if ((s = dialog_state(dialog)) == nullptr || s->ended) break;
        }
        if (!GetMessage(&m, HWND(), 0, 0)) {
            // The program is quitting: the dialog ends and the quit goes on to the outer loop.
            quit = true;
            quit_code = static_cast<int>(m.wParam);
            break;
        }
        // Messages for other windows are dispatched as well, so they keep repainting and running
        // timers while the dialog is open.
        if (!IsWindow(dialog) || !IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    s = dialog_state(dialog);
    INT_PTR result = s ? s->result : -1;
    scripted_dialog_pop();
    if (!person) script_leave_block();
    // EndDialog has already done this and cleared the field in the usual case; this covers a loop
    // left because the program is quitting. It comes before DestroyWindow so that an enabled owner
    // can take the activation.
    if (s != nullptr && IsWindow(s->owner_disabled)) EnableWindow(s->owner_disabled, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    transcript_dialog(script_name, result);
    // GetMessage has consumed the quit message, so it is posted again with its code, once the
    // dialog is cleaned up.
    if (quit) PostQuitMessage(quit_code);
    return result;
}

void scripted_dialog_push(ScriptedDialog d) { scripted().push_back(std::move(d)); }

void scripted_dialog_pop() {
    // The list may already be empty, since dialogs_reset can clear it.
    if (!scripted().empty()) scripted().pop_back();
}

// Points into the list, so it holds only until the next push, pop or reset.
const ScriptedDialog* scripted_dialog_current() { return scripted().empty() ? nullptr : &scripted().back(); }

std::vector<OpenDialog> open_dialogs() {
    std::vector<OpenDialog> out;
    for (HWND hwnd : open_list()) {
        DialogState* s = dialog_state(hwnd);
        if (s == nullptr) continue;
        out.push_back(OpenDialog{hwnd, s->name, s->number, s->modal});
    }
    return out;
}

// Forgets the dialogs without destroying their windows.
void dialogs_reset() {
    scripted().clear();
    open_list().clear();
}

// The class used for templates that name none. Its extra bytes hold the dialog procedure and the
// message result; dialog_create rejects a class with fewer.
void register_dialog_class() {
    register_system_class("#32770", DefDlgProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW);
}

}  // namespace kr

using kr::DialogLayout;

// Gives the dialog procedure the first look at each message and falls back to the defaults when it
// answers zero.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (!IsWindow(dialog)) return 0;
    // Done before the procedure is called, so the list is right even if the procedure claims the
    // message.
    if (msg == WM_NCDESTROY) {
        auto& list = kr::open_list();
        list.erase(std::remove(list.begin(), list.end(), dialog), list.end());
    }
    if (DLGPROC proc = kr::dialog_proc_of(dialog)) {
        INT_PTR handled = proc(dialog, msg, wparam, lparam);
        // If the procedure destroyed the dialog, its extra bytes can no longer be read, and its
        // plain return value has to do.
        if (!IsWindow(dialog)) return handled;
        // WM_INITDIALOG's answer is the focus rule, FALSE included.
        if (msg == WM_INITDIALOG) return handled;
        // For most messages nonzero just means "handled" and the real result is in DWLP_MSGRESULT:
        // TRUE with 5 stored there returns 5. For a colour message the returned brush is itself
        // the answer.
        if (handled) return kr::answers_directly(msg) ? handled : GetWindowLongPtr(dialog, DWLP_MSGRESULT);
    }
    // A window of this class made directly with CreateWindowEx has no dialog state and behaves
    // like an ordinary window.
    if (!kr::is_dialog(dialog)) return DefWindowProc(dialog, msg, wparam, lparam);
    return kr::default_dialog_handling(dialog, msg, wparam, lparam);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM param) {
    const kr::ResourceTable* table = kr::module_resources(HMODULE(instance.v));
    const kr::DialogTemplate* t = table && template_name ? kr::find_dialog(table, template_name) : nullptr;
    // A template that is not found gives the same -1 as a dialog that could not be created.
    if (t == nullptr) return -1;
    return kr::dialog_box(instance, kr::dialog_layout_from_resource(*t), owner, proc, param, template_name);
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, template_name, owner, proc, 0);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog_template, HWND owner, DLGPROC proc,
                               LPARAM param) {
    DialogLayout layout;
    if (!kr::dialog_layout_from_memory(dialog_template, &layout)) return -1;
    // A template from memory has no name: the script names it by its caption.
    std::string name = layout.caption;
    // `name` lives until the modal loop returns, so the pointer stays valid for the transcript
    // written at the end.
    return kr::dialog_box(instance, layout, owner, proc, param, name.c_str());
}

INT_PTR DialogBoxIndirect(HINSTANCE instance, LPCDLGTEMPLATE dialog_template, HWND owner, DLGPROC proc) {
    return DialogBoxIndirectParam(instance, dialog_template, owner, proc, 0);
}

// Returns as soon as the dialog is built and does not disable the owner. The program's own message
// loop has to call IsDialogMessage if Tab and Enter are to work.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM param) {
    const kr::ResourceTable* table = kr::module_resources(HMODULE(instance.v));
    const kr::DialogTemplate* t = table && template_name ? kr::find_dialog(table, template_name) : nullptr;
    if (t == nullptr) return HWND();
    bool by_number = reinterpret_cast<ULONG_PTR>(template_name) < 0x10000;
    return kr::dialog_create(instance, kr::dialog_layout_from_resource(*t), owner, proc, param, false,
                             by_number ? std::string() : std::string(template_name),
                             by_number ? static_cast<int>(reinterpret_cast<ULONG_PTR>(template_name)) : 0);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, template_name, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog_template, HWND owner, DLGPROC proc,
                               LPARAM param) {
    DialogLayout layout;
    if (!kr::dialog_layout_from_memory(dialog_template, &layout)) return HWND();
    // The caption stands in as the name, as for a modal dialog from memory.
    return kr::dialog_create(instance, layout, owner, proc, param, false, layout.caption, 0);
}

// Marks the dialog as ended and hides it, but does not destroy it. For a modal dialog the loop in
// dialog_box sees the mark and does the rest, so the procedure can finish its current message; a
// modeless one stays hidden until the program destroys it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    kr::DialogState* s = kr::dialog_state(dialog);
    if (s == nullptr) return FALSE;
    s->ended = true;
    s->result = result;
    if (s->modal) {
        // The owner comes back before the dialog hides, so that it takes the activation.
        if (IsWindow(s->owner_disabled)) {
            HWND owner = s->owner_disabled;
            // Cleared first, so that dialog_box does not enable the owner a second time if the
            // program has disabled it again meanwhile.
            s->owner_disabled = HWND();
            EnableWindow(owner, TRUE);
        }
        // Wakes the dialog's loop, which may be waiting for input.
        PostMessage(dialog, WM_NULL, 0, 0);
    }
    if (IsWindow(dialog)) {
        SetWindowPos(dialog, HWND(), 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

// Converts in place, each edge on its own. For a window that is no dialog it still converts, using
// the base of 8 by 16, but returns FALSE.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (rect == nullptr) return FALSE;
    kr::DialogState* s = kr::dialog_state(dialog);
    SIZE base = s ? s->base : SIZE{8, 16};
    rect->left = kr::mul_div(rect->left, base.cx, 4);
    rect->right = kr::mul_div(rect->right, base.cx, 4);
    rect->top = kr::mul_div(rect->top, base.cy, 8);
    rect->bottom = kr::mul_div(rect->bottom, base.cy, 8);
    return s != nullptr ? TRUE : FALSE;
}

// Width in the low word, height in the high word. With these, one horizontal unit is 8 / 4 = 2
// pixels and one vertical unit 16 / 8 = 2 pixels.
LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }
