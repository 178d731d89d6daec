// The window layer's part of a headless run: the script's input commands become the
// raw input a user would cause (queued, not sent, so that the program reads them in its
// own loop), and the lines of a dialog block act on the dialog that waits for them.
#include <strings.h>

#include "kr/driver.h"
#include "kr/input.h"
#include "kr/run.h"
#include "kr/user_state.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/queue.h"
#include "win/keys.h"

namespace kr {
namespace {

// Where a command's X Y lie on the screen: in the current drawing view's client area,
// or on the screen with `screen`.
bool resolve_point(const ScriptCommand& c, POINT* pt, std::string* error) {
    *pt = POINT{c.x, c.y};
    if (c.screen) return true;
    HWND view = driver_view();
    if (!view) {
        *error = std::string(script_op_name(c.op)) + ": there is no drawing view for X Y (write screen X Y)";
        return false;
    }
    ClientToScreen(view, pt);
    return true;
}

UINT down_message(ScriptButton b) {
    return b == ScriptButton::Right ? WM_RBUTTONDOWN : b == ScriptButton::Middle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}

void move_to(POINT pt) {
    POINT now;
    GetCursorPos(&now);
    if (now.x != pt.x || now.y != pt.y) input_mouse(WM_MOUSEMOVE, pt);
}

void press_key(int vk) {
    input_key(vk, true);
    input_key(vk, false);
}

// A key with modifiers: they go down first and come up last, in reverse order.
void press_with(int vk, bool shift, bool ctrl, bool alt) {
    if (ctrl) input_key(VK_CONTROL, true);
    if (alt) input_key(VK_MENU, true);
    if (shift) input_key(VK_SHIFT, true);
    press_key(vk);
    if (shift) input_key(VK_SHIFT, false);
    if (alt) input_key(VK_MENU, false);
    if (ctrl) input_key(VK_CONTROL, false);
}

void type_text(const std::string& text) {
    for (char ch : text) {
        int vk = 0;
        bool shift = false;
        if (ch == '\t') {
            press_key(VK_TAB);
        } else if (keyboard_key_of_char(ch, &vk, &shift)) {
            press_with(vk, shift, false, false);
        } else {
            input_char(static_cast<unsigned char>(ch));  // no key of the layout types it
        }
    }
}

int pointer(const ScriptCommand& c, std::string* error) {
    POINT pt;
    if (!resolve_point(c, &pt, error)) return kRunExitFailure;
    UINT down = down_message(c.button);
    UINT up = down + 1;
    switch (c.op) {
        case ScriptOp::Move: input_mouse(WM_MOUSEMOVE, pt); break;
        case ScriptOp::Click:
            if (c.ctrl) input_key(VK_CONTROL, true);
            if (c.shift) input_key(VK_SHIFT, true);
            move_to(pt);
            input_mouse(down, pt);
            input_mouse(up, pt);
            if (c.shift) input_key(VK_SHIFT, false);
            if (c.ctrl) input_key(VK_CONTROL, false);
            break;
        case ScriptOp::DblClick:
            move_to(pt);
            input_mouse(WM_LBUTTONDOWN, pt);
            input_mouse(WM_LBUTTONUP, pt);
            input_mouse(WM_LBUTTONDOWN, pt, true);
            input_mouse(WM_LBUTTONUP, pt);
            break;
        case ScriptOp::Down:
            move_to(pt);
            input_mouse(down, pt);
            break;
        case ScriptOp::Up:
            move_to(pt);
            input_mouse(up, pt);
            break;
        default: break;
    }
    return 0;
}

int handle(const ScriptCommand& c, std::string* error) {
    switch (c.op) {
        case ScriptOp::Move:
        case ScriptOp::Click:
        case ScriptOp::DblClick:
        case ScriptOp::Down:
        case ScriptOp::Up:
            return pointer(c, error);
        case ScriptOp::Key: {
            int vk = c.vk;
            bool shift = c.shift;
            if (c.ch != 0) {
                bool needs_shift = false;
                keyboard_key_of_char(c.ch, &vk, &needs_shift);
                shift = shift || needs_shift;
            }
            press_with(vk, shift, c.ctrl, c.alt);
            return 0;
        }
        case ScriptOp::Type:
            type_text(c.text);
            return 0;
        default:
            return dialog_script_line(c, error);
    }
}

const bool g_installed = (driver_set_input_handler(handle), true);

}  // namespace
}  // namespace kr
