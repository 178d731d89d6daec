// The message loop of the dynamic zoom and pan.
#include "views/view_drag.h"

#include <algorithm>

#include "display/redraw.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "display/view_scroll.h"
#include "input/input_loop.h"
#include "win32.h"

namespace {

// The bits combine: a held button with the drag armed is 9, and a noted release makes it 13, which
// counts as released although the left-down bit is still set.
constexpr int16_t kLeftDown = 1, kReleaseNoted = 4, kDragArmed = 8;  // mouse-state bits
constexpr int16_t kDragArcResolution = 10;

}  // namespace

void drag_mode_arm() { app->button_state |= kDragArmed; }

// The noted release goes too, or the next drag would end at once.
void drag_mode_clear() { app->button_state &= ~(kReleaseNoted | kDragArmed); }

bool drag_button_released() {
    return (app->button_state & kLeftDown) == 0 || (app->button_state & kReleaseNoted) != 0;
}

void drag_begin(view_drag* drag, int32_t, int32_t, int16_t sx, int16_t sy) {
    // The coarse value stays in the settings until drag_end puts this one back, so each drag_begin
    // needs its drag_end.
    drag->saved_arc = cur_settings->screen_arc_generation;
    cur_settings->screen_arc_generation = kDragArcResolution;
    drag->last_sx = sx;
    drag->last_sy = sy;
    drag->stopped = false;
}

int16_t drag_next_point(view_drag* drag, int32_t* sx, int32_t* sy, int32_t* x, int32_t* y) {
    for (;;) {
        // Tested before waiting, since GetMessage would block if the release had already been
        // noted.
        if (drag_button_released()) return kDragReleased;
        app->event_kind = kEventNone;
        MSG msg;
        if (GetMessage(&msg, HWND(), 0, 0) <= 0) {
            // GetMessage has taken the quit message off the queue, so it is posted again for the
            // outer loop to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            drag->stopped = true;
            return kDragStopped;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // The kind was cleared before the dispatch, so what is read here comes from handling this
        // message.
        const int16_t kind = app->event_kind;
        app->event_kind = kEventNone;
        if (kind == kEventCommand) {
            // The command ends the drag and the command that runs it; it runs next.
            app->last_event_kind = kEventCommand;
            app->current_command = app->event_command;
            drag->stopped = true;
            return kDragStopped;
        }
        if (kind == kEventKey && app->event_key == 27) {
            drag->stopped = true;
            return kDragStopped;
        }
        // The message just dispatched may itself have been the release.
        if (drag_button_released()) return kDragReleased;
        if (kind != kEventMove) continue;
        const krv* v = cur_krv;
        const krd* d = cur_krd;
        int32_t wx = 0, wy = 0;
        screen_to_world(static_cast<int16_t>(app->event_x), static_cast<int16_t>(app->event_y), &wx, &wy);
        if (wx < d->min_x || wx > d->max_x || wy < d->min_y || wy > d->max_y) {
            // Outside the drawing: the pointer goes back to the last accepted place.
            POINT back{drag->last_sx, drag->last_sy};
            ClientToScreen(v->window, &back);
            SetCursorPos(back.x, back.y);
            continue;
        }
        // The point may be inside the drawing but outside the window: with a right edge of 1000,
        // 1040 becomes 1000.
        wx = std::clamp(wx, v->world[kWorldLeft], v->world[kWorldRight]);
        wy = std::clamp(wy, v->world[kWorldBottom], v->world[kWorldTop]);
        cur_krd->last_cursor_x = wx;
        cur_krd->last_cursor_y = wy;
        drag->last_sx = static_cast<int16_t>(app->event_x);
        drag->last_sy = static_cast<int16_t>(app->event_y);
        *sx = app->event_x;
        *sy = app->event_y;
        *x = wx;
        *y = wy;
        return kDragMoved;
    }
}

bool drag_end(view_drag* drag) {
    // The resolution is restored before the redraw, so the final picture uses it.
    cur_settings->screen_arc_generation = drag->saved_arc;
    redraw_views(0);
    drag_mode_clear();
    view_set_scroll(3, -1);
    return drag->stopped;
}
