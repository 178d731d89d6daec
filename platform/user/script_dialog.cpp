// The lines of a `dialog` block, carried out as a user would: the focus moves to the
// control first (so that a field left behind runs its checks), then the control is
// typed into, checked, chosen from or pressed. The real dialog procedure sees every
// message a user's hands would cause.
#include <strings.h>

#include "kr/run.h"
#include "kr/script.h"
#include "kr/user_state.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/window.h"

namespace kr {
namespace {

std::string dialog_label(const ScriptedDialog& d) {
    if (!d.name.empty()) return d.name;
    return d.number ? std::to_string(d.number) : std::string("(from memory)");
}

bool names_match(const std::string& name, int number, const ScriptCommand& c) {
    if (c.by_number) return number == c.number;
    return !name.empty() && strcasecmp(name.c_str(), c.text.c_str()) == 0;
}

// A control of a visible child dialog (a page of a property sheet) counts as one of
// the dialog's own, as a user sees it there.
HWND find_in_child_dialogs(HWND parent, int id) {
    Window* w = window_of(parent);
    if (w == nullptr) return HWND();
    for (HWND child : w->children) {
        Window* c = window_of(child);
        if (c == nullptr || !(c->ex_style & WS_EX_CONTROLPARENT) || !IsWindowVisible(child)) continue;
        if (HWND found = GetDlgItem(child, id)) return found;
        if (HWND found = find_in_child_dialogs(child, id)) return found;
    }
    return HWND();
}

HWND find_control(const ScriptedDialog& d, int id) {
    for (HWND root : d.roots) {
        if (HWND c = GetDlgItem(root, id)) return c;
    }
    for (HWND root : d.roots) {
        if (HWND c = find_in_child_dialogs(root, id)) return c;
    }
    return HWND();
}

// Moves the focus to a control as a click would; false when the dialog would not let
// it go there (a check of the field it left took the focus back).
bool focus_onto(HWND control) {
    HWND dialog = dialog_of(GetParent(control));
    if (dialog) {
        dialog_focus_control(dialog, control);
    } else {
        SetFocus(control);
    }
    return IsWindow(control) && window_is_within(GetFocus(), control);
}

bool is_button_kind(HWND control, std::initializer_list<UINT> kinds) {
    if (!window_is_class(control, "BUTTON")) return false;
    UINT type = static_cast<UINT>(GetWindowLongPtr(control, GWL_STYLE)) & BS_TYPEMASK;
    for (UINT k : kinds) {
        if (k == type) return true;
    }
    return false;
}

int expect_dialog(const ScriptCommand& c, std::string* error) {
    if (script_current_block() != nullptr) {
        const ScriptedDialog* d = scripted_dialog_current();
        if (d != nullptr && names_match(d->name, d->number, c)) return 0;
    } else {
        for (const OpenDialog& d : open_dialogs()) {
            if (names_match(d.name, d.number, c)) return 0;
        }
    }
    *error = "dialog " + c.text + " is not open";
    return kRunExitExpect;
}

}  // namespace

int dialog_script_line(const ScriptCommand& c, std::string* error) {
    if (c.op == ScriptOp::ExpectDialog) return expect_dialog(c, error);
    const ScriptedDialog* d = scripted_dialog_current();
    if (d == nullptr || !IsWindow(d->dialog)) {
        *error = std::string(script_op_name(c.op)) + ": no dialog waits for this line";
        return kRunExitScript;
    }
    std::string label = "dialog " + dialog_label(*d);
    HWND control = find_control(*d, c.control);
    std::string named = "control " + std::to_string(c.control) + " of " + label;
    if (!control) {
        // Enter and Esc stand for OK and Cancel where the dialog has no such button.
        if (c.op == ScriptOp::Press && (c.control == IDOK || c.control == IDCANCEL)) {
            SendMessage(d->dialog, WM_COMMAND, MAKEWPARAM(c.control, BN_CLICKED), 0);
            return 0;
        }
        *error = label + " has no control " + std::to_string(c.control);
        return kRunExitScript;
    }
    // A greyed control still shows its text: reading it is allowed, acting on it is not.
    const bool reading = c.op == ScriptOp::ExpectText;
    if (!IsWindowVisible(control) || (!reading && !IsWindowEnabled(control))) {
        *error = named + (IsWindowVisible(control) ? " is disabled" : " is hidden");
        return kRunExitScript;
    }
    std::string why;
    switch (c.op) {
        case ScriptOp::Set:
            if (!focus_onto(control)) return 0;
            if (!control_type_text(control, c.text, &why)) {
                *error = named + " " + why;
                return kRunExitScript;
            }
            return 0;
        case ScriptOp::Check: {
            if (!is_button_kind(control, {BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE, BS_AUTO3STATE, BS_RADIOBUTTON,
                                          BS_AUTORADIOBUTTON})) {
                *error = named + " is no check box or radio button";
                return kRunExitScript;
            }
            UINT wanted = c.number ? BST_CHECKED : BST_UNCHECKED;
            if (SendMessage(control, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(wanted)) return 0;
            if (!focus_onto(control)) return 0;
            // A click moves a box on by one state; three reach any of them.
            for (int clicks = 0; clicks < 3 && IsWindow(control); ++clicks) {
                if (SendMessage(control, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(wanted)) return 0;
                SendMessage(control, BM_CLICK, 0, 0);
            }
            if (IsWindow(control) && SendMessage(control, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(wanted)) return 0;
            *error = named + " does not take the state " + std::to_string(c.number) + " from a click";
            return kRunExitScript;
        }
        case ScriptOp::Select:
            if (!focus_onto(control)) return 0;
            if (!control_select(control, c.by_number ? c.number : -1, c.by_number ? nullptr : &c.text, &why)) {
                *error = named + " " + why;
                return kRunExitScript;
            }
            return 0;
        case ScriptOp::ControlClick:
        case ScriptOp::Press:
            if (!window_is_class(control, "BUTTON")) {
                *error = named + " is no button";
                return kRunExitScript;
            }
            // The press counts only when the focus could come to the button.
            if (!focus_onto(control)) return 0;
            SendMessage(control, BM_CLICK, 0, 0);
            return 0;
        case ScriptOp::Cell:
        case ScriptOp::CellClick:
        case ScriptOp::CellButton:
        case ScriptOp::CellDrag:
        case ScriptOp::ExpectCell: {
            ScriptCellRequest r;
            r.row = c.x;
            r.col = c.y;
            r.row2 = c.x2;
            r.col2 = c.y2;
            r.action = c.op == ScriptOp::Cell         ? ScriptCellAction::Set
                       : c.op == ScriptOp::CellClick  ? ScriptCellAction::Click
                       : c.op == ScriptOp::CellButton ? ScriptCellAction::Button
                       : c.op == ScriptOp::CellDrag   ? ScriptCellAction::Drag
                                                      : ScriptCellAction::Read;
            if (c.op == ScriptOp::Cell) r.text = c.text;
            // Reading a cell is no user action: the focus stays where it is.
            if (c.op != ScriptOp::ExpectCell && !focus_onto(control)) return 0;
            LRESULT answer = SendMessage(control, kScriptCellMessage, 0, reinterpret_cast<LPARAM>(&r));
            if (answer == 0) {
                *error = named + " is no grid";
                return kRunExitScript;
            }
            if (answer < 0) {
                *error = named + " " + r.why;
                return kRunExitScript;
            }
            if (c.op == ScriptOp::ExpectCell && r.text != c.text) {
                *error = "cell " + std::to_string(c.x) + " " + std::to_string(c.y) + " of " + named + " shows \"" +
                         r.text + "\", not \"" + c.text + "\"";
                return kRunExitExpect;
            }
            return 0;
        }
        case ScriptOp::ExpectText: {
            // Reading a control's text is no user action: the focus stays where it is.
            char text[1024] = {};
            GetWindowText(control, text, sizeof text);
            if (c.text != text) {
                *error = named + " shows \"" + text + "\", not \"" + c.text + "\"";
                return kRunExitExpect;
            }
            return 0;
        }
        default:
            *error = std::string(script_op_name(c.op)) + " is not a line of a dialog block";
            return kRunExitScript;
    }
}

}  // namespace kr
