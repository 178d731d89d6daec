// The 3D point input and the drag cursor the view commands read through, in their least
// forms. Each is weak, so that the 3D input's own definition takes its place once linked in.
#include "input/least_view_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/view_map.h"
#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/input_loop.h"
#include "frame/not_available.h"
#include "frame/status_bar.h"

namespace {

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
        if (kind == kEventKey && (key == 27 || key == 32)) {
            *response = key;
            return 0;
        }
    }
}

}  // namespace

// least form: 3D snaps, the work plane and the drag cursor come with the 3D point input;
// a pick gives its view-plane point only (no valid 3D point).
[[gnu::weak]] int16_t gr_getpoint3d(const prompt3d* prompt, int16_t, pick3d* pick) {
    status_msg(prompt->text);
    int16_t response = 0;
    *pick = pick3d{};
    const int16_t result = next_pick(&pick->view_x, &pick->view_y, &response, nullptr, nullptr);
    if (result != 0) return 1;
    return response == 27 ? 27 : 32;
}

// least form: no pick snaps without the 3D point input, so the input ends as Esc.
[[gnu::weak]] int16_t gr_getpoint3d_snapped(const prompt3d*, pick3d* pick) {
    *pick = pick3d{};
    return static_cast<int16_t>(not_available_yet(27));
}

// least form: the drag cursor's marks come with the 3D cursor; nothing is kept.
[[gnu::weak]] void drag_cursor_mark(int16_t) {}
// least form: the drag cursor's 2D entries come with the 3D cursor; the entry is taken.
[[gnu::weak]] int drag_cursor_add2d(int16_t, int32_t, int32_t, int16_t, int32_t, int32_t, int16_t) { return 0; }

// least form: picks in another window than the current one come with the point input;
// none is pending.
[[gnu::weak]] krv* view_pending_take() { return nullptr; }
