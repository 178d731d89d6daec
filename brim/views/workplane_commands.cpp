// The interactive work-plane commands: placing the plane at a picked point and moving it
// with the mouse; and the wait for the next input event that dynamic view moves read.
#include "views/workplane_commands.h"

#include <cstdio>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/status.h"
#include "display/view3d_lock.h"
#include "display/workplane.h"
#include "input/input_loop.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "lumerk.h"

namespace {

// Waits for pointer, key and command events and uses them to drag the work plane, and also places
// the plane at a picked point. gr_wait_event turns pointer positions into movements by remembering
// the last position in the variables below, and forgets it whenever a drag ends.
// work_plane_move_dynamic feeds those movements to the plane until a closing key arrives.
bool g_have_pointer = false;
int32_t g_pointer_x = 0, g_pointer_y = 0;

int16_t lock_mode() { return cur_settings != nullptr ? cur_settings->cursor_lock : 0; }

}  // namespace

int16_t gr_wait_event(int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    for (;;) {
        int32_t x = 0, y = 0;
        int16_t button = 0, key = 0, command = 0;
        const int16_t kind = msg_loop_wait(&x, &y, &button, &key, &command);
        if (kind == kEventMove) {
            // Without a remembered position the first movement reports 0, 0, so a new drag does
            // not jump. After that, going from (100, 50) to (104, 47) gives 4 and -3.
            if (g_have_pointer) {
                *dx = x - g_pointer_x;
                *dy = y - g_pointer_y;
            }
            g_have_pointer = true;
            g_pointer_x = x;
            g_pointer_y = y;
            cursor3d_note_pointer(static_cast<int16_t>(x), static_cast<int16_t>(y));
            return 0;
        }
        if (kind == kEventPick) {
            g_have_pointer = false;
            cursor3d_note_pointer(static_cast<int16_t>(x), static_cast<int16_t>(y));
            return button == 1 ? 32 : 27;
        }
        if (kind == kEventKey && key != 0) {
            g_have_pointer = false;
            return key;
        }
        if (kind == kEventCommand) {
            // The command stays pending for the loop that reads commands next.
            g_have_pointer = false;
            app->last_event_kind = kEventCommand;
            app->current_command = command;
            return 32;
        }
    }
}

void work_plane_locate() {
    work_plane_ensure();
    drag_cursor_mark(0);
    // Noted before the pick, because the mode is read again afterwards and may differ by then: the
    // old plane is handled by the old mode, the new one by the new.
    const bool shown = lock_mode() != 0;
    prompt3d prompt{};
    std::snprintf(prompt.text, sizeof prompt.text, "%s", get_string(13930));
    prompt.lock = 0;
    pick3d pick{};
    const int16_t answer = gr_getpoint3d_snapped(&prompt, &pick);
    if (answer == 1 || answer == 27) {
        drag_cursor_mark(1);
        return;
    }
    if (shown) draw_work_plane(0);
    set_work_plane_from_point(pick.point);
    if (lock_mode() != 0) draw_work_plane(1);
    drag_cursor_mark(1);
}

void work_plane_move_dynamic() {
    work_plane_ensure();
    if (cur_krv == nullptr) return;
    const int32_t saved = work_plane_position();
    int32_t position = saved;
    status_msg(get_string(13931));
    if (lock_mode() == 0) draw_work_plane(0);
    view3d_switch_lock(true);
    for (;;) {
        int32_t dx = 0, dy = 0;
        const int16_t key = gr_wait_event(&dx, &dy);
        if (key == 0) {
            if (dx == 0 && dy == 0) continue;
            // This call works on the old position and the one after the step on the new, so the
            // step must stay between them.
            draw_work_plane(0);
            work_plane_step(dx, dy, &position);
            draw_work_plane(0);
            continue;
        }
        if (key != 27 && key != 32) continue;
        draw_work_plane(0);
        // Esc puts back the position from the start; 32, which a pending command also gives, keeps
        // the plane where it was dragged.
        if (key == 27) work_plane_set_position(saved);
        if (lock_mode() == 0) draw_work_plane(0);
        draw_work_plane(1);
        break;
    }
    view3d_switch_lock(false);
    status_msg("");
}
