// The 3D point input and the drag cursor the view commands read through, in their least
// forms. Each is weak, so that the 3D input's own definition takes its place once linked in.
#include "input/least_view_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/proj3d.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/input_loop.h"
#include "frame/not_available.h"
#include "frame/status_bar.h"
#include "input/number_entry.h"
#include "win32.h"

namespace {

constexpr int16_t kTypedKey = ']';

// The last point typed in 3D coordinates, offered again the next time.
int32_t g_typed[3] = {0, 0, 0};

int32_t limit(int which) {
    const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
    return which == 0 ? d->min_x : which == 1 ? d->max_x : which == 2 ? d->min_y : d->max_y;
}

INT_PTR CALLBACK typed_point_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    static constexpr int kItems[3] = {101, 102, 103};
    switch (message) {
        case WM_INITDIALOG:
            for (int i = 0; i < 3; ++i) {
                char text[72];
                format_length(g_typed[i], text);
                SetDlgItemText(dialog, kItems[i], text);
            }
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                int32_t p[3];
                // z is held to the x limits, as the drawing keeps no z limits.
                if (!dlg_get_length(dialog, 101, limit(0), limit(1), &p[0], "X") ||
                    !dlg_get_length(dialog, 102, limit(2), limit(3), &p[1], "Y") ||
                    !dlg_get_length(dialog, 103, limit(0), limit(1), &p[2], "Z"))
                    return TRUE;
                std::memcpy(g_typed, p, sizeof p);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// 0 with the point typed in the absolute 3D coordinate dialog, -99 when cancelled.
int16_t typed_point(int32_t out[3]) {
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    if (DialogBoxParam(app->host_instance, "COORDINATE_ABSXYZ", owner, typed_point_proc, 0) != IDOK) return -99;
    std::memcpy(out, g_typed, sizeof g_typed);
    return 0;
}

// Waits for a pick, Esc or a command. A pick answers 0 with the world point and the
// button (1 left, 2 another); Esc answers 0 with response 27; a command answers its id,
// which stays pending for the loop that reads it next.
int16_t next_pick(int32_t* x, int32_t* y, int16_t* response, int16_t* sx, int16_t* sy) {
    for (;;) {
        int32_t wx = 0, wy = 0;
        int16_t key = 0, converted = 0, command = 0;
        const int16_t kind = input_next_event(&wx, &wy, &key, &converted, &command);
        if (kind == kEventCommand) {
            // The command stays pending: the main loop runs it next.
            app->last_event_kind = kEventCommand;
            app->current_command = command;
            return command;
        }
        if (kind == kEventPick) {
            *x = wx;
            *y = wy;
            *response = key == 32 ? 1 : 2;
            if (sx != nullptr) *sx = static_cast<int16_t>(app->event_x);
            if (sy != nullptr) *sy = static_cast<int16_t>(app->event_y);
            return 0;
        }
        if (kind == kEventKey && (key == 27 || key == 32 || key == kTypedKey)) {
            *response = key;
            return 0;
        }
    }
}

}  // namespace

// least form: 3D snaps, the 3D cursor and the drag cursor come with the 3D point input.
// Until then a pick is placed on the work plane where the viewing ray meets it, and "]"
// takes a point typed in 3D coordinates; both give a valid 3D point.
[[gnu::weak]] int16_t gr_getpoint3d(const prompt3d* prompt, int16_t, pick3d* pick) {
    *pick = pick3d{};
    for (;;) {
        status_msg(prompt->text);
        int16_t response = 0, sx = 0, sy = 0;
        const int16_t result = next_pick(&pick->view_x, &pick->view_y, &response, &sx, &sy);
        if (result != 0) return 1;
        if (response == kTypedKey) {
            if (typed_point(pick->point) != 0) continue;
            pick->valid = 1;
            if (view_project_3d_point(pick->point, &pick->view_x, &pick->view_y) != 0) {
                pick->view_x = pick->view_y = 0;
            }
            return 32;
        }
        if (response == 27) return 27;
        if (work_plane_point_at(sx, sy, pick->point) == 0) pick->valid = 1;
        return 32;
    }
}

// least form: no 3D snap exists yet, so a pick counts once it has a 3D point (typed or
// on the work plane).
[[gnu::weak]] int16_t gr_getpoint3d_snapped(const prompt3d* prompt, pick3d* pick) {
    for (;;) {
        const int16_t answer = gr_getpoint3d(prompt, 0, pick);
        if (answer != 32) return answer;
        if (pick->valid) {
            pick->snapped = 1;
            return 32;
        }
    }
}

// least form: the drag cursor's marks come with the 3D cursor; nothing is kept.
[[gnu::weak]] void drag_cursor_mark(int16_t) {}
// least form: the drag cursor's 2D entries come with the 3D cursor; the entry is taken.
[[gnu::weak]] int drag_cursor_add2d(int16_t, int32_t, int32_t, int16_t, int32_t, int32_t, int16_t) { return 0; }

// least form: picks in another window than the current one come with the point input;
// none is pending.
[[gnu::weak]] krv* view_pending_take() { return nullptr; }
