// The input loops and the coordinate timer. The window procedures fill the input event
// block of the application record while these loops dispatch; the loops read it.
#include "input/input_loop.h"

#include "core/key_poll.h"
#include "core/window_ids.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/status.h"
#include "input/coord_entry.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/rubber_band.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "kr/input.h"
#include "win32.h"

namespace {

constexpr int16_t kExit = 1203;  // IDM_EXIT

// key_poll's modifier flags, kept between calls as the keys go down and up.

UINT_PTR g_timer = 0;
int32_t g_shown_x = 0, g_shown_y = 0;
int32_t g_shown3d[3] = {0, 0, 0};
bool g_shown = false, g_shown3d_valid = false;
int16_t g_shown_mode = 0;  // the mode of the reading on the pane

// The script's coordinates are those of the view the user works in: the current view,
// or the one the mouse visit left while another view is visited.
void name_driver_view() {
    const krv* view = app->saved_view != nullptr ? app->saved_view : cur_krv;
    kr::driver_set_view(view != nullptr ? view->window : HWND());
}

// IDM_EDIT_REPEAT becomes the last command given; without one there is no event.
void replace_repeat() {
    if (app->event_kind != kEventCommand || app->event_command != kCmdEditRepeat) return;
    if (app->repeat_command != 0) {
        app->event_command = app->repeat_command;
    } else {
        app->event_kind = kEventNone;
        app->event_command = 0;
    }
}

void make_switch_command() {
    app->event_kind = kEventCommand;
    app->event_command = kCmdContextSwitch;
}

bool translated_by_accelerators(MSG* msg) {
    if (app->mdi_client && TranslateMDISysAccel(app->mdi_client, msg)) return true;
    return app->accelerators && app->frame_window && TranslateAccelerator(app->frame_window, app->accelerators, msg);
}

int16_t finish(int32_t* x, int32_t* y, int16_t* button, int16_t* key, int16_t* command) {
    const int16_t kind = app->event_kind;
    if (kind == kEventCommand) app->repeat_command = app->event_command;
    *x = app->event_x;
    *y = app->event_y;
    *button = app->event_button;
    *key = app->event_key;
    *command = app->event_command;
    app->last_event_kind = kind;
    app->event_kind = kEventNone;
    return kind;
}

}  // namespace

namespace {
int g_waiting;  // nesting depth of msg_loop_wait
struct waiting_scope {
    waiting_scope() { ++g_waiting; }
    ~waiting_scope() { --g_waiting; }
};
}  // namespace

bool input_loop_waiting() { return g_waiting > 0; }

int16_t msg_loop_wait(int32_t* x, int32_t* y, int16_t* button, int16_t* key, int16_t* command) {
    const waiting_scope waiting;
    app->event_x = app->event_y = 0;
    app->event_command = 0;
    app->event_key = 0;
    app->event_button = 0;
    status_pen_sync();  // the user is about to look: the bar shows the pen in force
    MSG msg;
    for (;;) {
        name_driver_view();
        if (GetMessage(&msg, HWND(), 0, 0) <= 0) {
            // The program is ending under this loop: the loops above see it too, and Exit
            // is what this one returns.
            PostQuitMessage(static_cast<int>(msg.wParam));
            app->event_kind = kEventCommand;
            app->event_command = kExit;
            return finish(x, y, button, key, command);
        }
        if (translated_by_accelerators(&msg)) {
            replace_repeat();
            return finish(x, y, button, key, command);
        }
        if (msg.message == kMsgContextSwitch) {
            if (!app->context_switch_pending) continue;
            make_switch_command();
            return finish(x, y, button, key, command);
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (app->event_kind == kEventCommand && app->event_command == kCmdEditRepeat) {
            replace_repeat();
            return finish(x, y, button, key, command);
        }
        if (app->event_kind != kEventNone) return finish(x, y, button, key, command);
        if (app->context_switch_pending) {
            make_switch_command();
            return finish(x, y, button, key, command);
        }
    }
}

int16_t input_next_event(int32_t* x, int32_t* y, int16_t* key, int16_t* converted, int16_t* command) {
    int32_t sx = 0, sy = 0;
    int16_t button = 0;
    *converted = 0;
    const int16_t kind = msg_loop_wait(&sx, &sy, &button, key, command);
    switch (kind) {
        case kEventMove:
        case kEventPick:
            if (app->digitizer_poll_state == 2) {
                // A tablet's position is in drawing units already.
                *x = sx;
                *y = sy;
                if (kind == kEventPick) *key = button == 1 ? 32 : 27;
                break;
            }
            screen_to_world(static_cast<int16_t>(sx), static_cast<int16_t>(sy), x, y);
            *converted = 1;
            if (kind == kEventPick) *key = button == 1 ? 32 : 27;
            break;
        case kEventDigitizer:
            *x = sx;
            *y = sy;
            app->view_tracking = 1;
            if (cur_krv != nullptr && cur_krv->window) {
                const LPARAM at = MAKELPARAM(sx, sy);
                PostMessage(cur_krv->window, WM_LBUTTONDOWN, MK_LBUTTON, at);
                PostMessage(cur_krv->window, WM_LBUTTONUP, 0, at);
            }
            return kEventMove;
        default:
            break;
    }
    return kind;
}

bool paint_pending(const krv* view) {
    if (view == nullptr || !view->window) return false;
    MSG msg;
    return PeekMessage(&msg, view->window, WM_PAINT, WM_PAINT, PM_NOREMOVE) != 0;
}

void coord_timer_set(int16_t on) {
    if (on) {
        if (g_timer == 0) g_timer = SetTimer(HWND(), 0, 500, TimerProc);
        return;
    }
    if (g_timer != 0) KillTimer(HWND(), g_timer);
    g_timer = 0;
    g_shown = g_shown3d_valid = false;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (!app->view_has_focus) return;
    if (!app->view_tracking && app->digitizer_poll_state != 2) return;
    if (app->digitizer_poll_state == 2) app->digitizer_poll_state = 1;
    if (cur_krd == nullptr) return;
    // A reading of the other mode is replaced even where this mode's cursor stood still.
    if (app->mode_3d != g_shown_mode) g_shown = g_shown3d_valid = false;
    g_shown_mode = app->mode_3d;
    if (!app->mode_3d) {
        const int32_t x = cur_krd->last_cursor_x, y = cur_krd->last_cursor_y;
        if (g_shown && x == g_shown_x && y == g_shown_y) return;
        app->recent_picks_reset = 1;
        coord_readout_2d(x, y);
        g_shown_x = x;
        g_shown_y = y;
        g_shown = true;
        return;
    }
    const int32_t* p = app->cursor3d_position;
    if (g_shown3d_valid && p[0] == g_shown3d[0] && p[1] == g_shown3d[1] && p[2] == g_shown3d[2]) return;
    app->recent_picks_reset = 1;
    coord_readout_3d();
    for (int i = 0; i < 3; ++i) g_shown3d[i] = p[i];
    g_shown3d_valid = true;
}
