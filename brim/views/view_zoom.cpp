// The zoom commands: In, Out, By, Window and Dynamic in 2D (through KroZoom, which
// records each change) and their 3D forms (which record one call at the end).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/redraw.h"
#include "views/view_api.h"
#include "display/scan3d.h"
#include "fonts/stroke_font.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "store/osl.h"
#include "views/view_commands.h"
#include "views/view_drag.h"
#include "display/view_map.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "win32.h"
#include "strings_lib.h"

namespace {

// Changes the scale of the current view, by a factor about a picked centre, by a window between
// two corners, or by dragging. A smaller scale number means a closer view, so the factor commands
// divide by their factor and zooming in runs towards scale_min. The 2D factor and window commands
// leave the change to KroZoom, while the dynamic and 3D ones set the view, redraw and write their
// own record. Snapping is switched off during the 2D commands, and the cursor shapes are dropped
// at each exit.
constexpr int16_t kZoomIn = 500, kZoomOut = 501, kZoomBy = 503;
constexpr int16_t kScreenOffset = 301;  // rubber-band element given in pixels about the cursor

// The factor remembered by Zoom By, one for 2D and one for 3D.
double g_by_factor_2d = 2.0;
double g_by_factor_3d = 2.0;

// The factor and the label index of In, Out and By: false when By was cancelled.
bool zoom_factor(int16_t id, double* remembered, double* factor, int* label) {
    if (id == kZoomIn) {
        *factor = 2.0;
        *label = 0;
    } else if (id == kZoomOut) {
        *factor = 0.5;
        *label = 1;
    } else {
        // The remembered value goes in by pointer and is read back afterwards, so the number given
        // last is there for the next By. On a cancel the factor and the label stay unset, and the
        // caller must return without using them.
        if (gr_getdouble(get_string(2013), 0.01, 8.0, remembered) != 0) return false;
        *factor = *remembered;
        *label = 3;
    }
    return true;
}

// False (after the limit's box) when the running scale is at the limit the factor heads for.
bool within_limits(double factor, double s) {
    const krv* v = cur_krv;
    // The two tests overlap between 0.9999 and 1.0001, so a factor of 1 is refused at either
    // limit.
    if (factor > 0.9999 && s <= v->scale_min) {
        error_box(get_string(2010));
        return false;
    }
    if (factor < 1.0001 && s >= v->scale_max) {
        error_box(get_string(2011));
        return false;
    }
    return true;
}

// Takes the scale already divided by the factor and stops it at the limit it heads for. With
// scale_min 20, a scale of 30 zoomed in by 2 would be 15 and is held at 20; the next within_limits
// then shows the box and ends the loop.
double held_scale(double factor, double s) {
    const krv* v = cur_krv;
    if (factor > 0.9999 && s <= v->scale_min) s = v->scale_min;
    if (factor < 1.0001 && s >= v->scale_max) s = v->scale_max;
    return s;
}

// "ZOOM IN. Select view center" from the mode's ZOOM, the label and the request.
void zoom_prompt(int32_t zoom_id, int label, char* out, size_t size) {
    // The message table answers in one buffer: each text is taken before the next.
    char zoom[32], kind[32];
    std::snprintf(zoom, sizeof zoom, "%s", get_string(zoom_id));
    // The label index picks the message: 600 for In, 601 for Out and 603 for By.
    std::snprintf(kind, sizeof kind, "%s", get_string(600 + label));
    // The third text can be used straight from the table's buffer, because no other message is
    // fetched before it is copied.
    std::snprintf(out, size, "%s %s. %s", zoom, kind, get_string(2012));
}

void corner_prompt(int n, char* out, size_t size) { std::snprintf(out, size, "%s %d", get_string(2014), n); }

// Three points go out for either kind: By fills the first with the centre, Window the second and
// third with the corners, and the others are zero. The points are written before the call.
void record_zoom_3d(int16_t kind, double factor, const int32_t (*points)[3]) {
    if (!view_recording()) return;
    view_record_comment(get_string(12335));
    view_record_comment(get_string(12336));
    view_record_points(points, 3, false);
    view_record_call(248, kind == KRO_ZOOM_BY ? 245 : 246, factor);
}

}  // namespace

double zoom_dynamic_scale(int32_t s, int32_t d) {
    // At small scales a proportional change would be lost when the caller drops the fraction, so
    // growth goes in larger steps: scale 5 with d 3 gives 6, 50 with d 25 gives 60, and 200 with d
    // 30 gives 250, its step being capped at 50.
    if (s < 10 && d > 0) return s + 1;
    if (s < 100 && d > 0) return s + std::min(d, 10);
    if (s < 500 && d > 0) return s + std::min(2 * d, 50);
    // Scales from 500 up, and any shrinking, change by 0.2 percent a pixel: 1000 with d 10 gives
    // 1020, and 50 with d -10 gives 49.
    return s * (1 + 0.002 * d);
}

void zoom_command(int16_t id) {
    double factor;
    int label;
    // The factor is asked for before snapping and the cursor are touched, so a cancel has nothing
    // to undo.
    if (!zoom_factor(id, &g_by_factor_2d, &factor, &label)) return;
    const int16_t auto_snap = app->auto_snap;
    app->auto_snap = 0;
    rband_mark();
    rband_add(kScreenOffset, -8, -7, 1, 8, 7, 1);
    rband_add(kScreenOffset, 8, -7, 1, -8, 7, 1);
    // Follows the scale in floating point for the limit tests alone; KroZoom is given the factor,
    // not this value.
    double s = cur_krv->int_scale;
    for (;;) {
        if (!within_limits(factor, s)) break;
        char prompt[160];
        zoom_prompt(203, label, prompt, sizeof prompt);
        int32_t x = 0, y = 0;
        int16_t response = 0;
        if (gr_getpoint(prompt, &x, &y, &response) != 0 || response == 27) break;
        s = held_scale(factor, s / factor);
        view_activate_pending();
        KRO_DDD_POINT c1{x, y, 0}, zero{0, 0, 0};
        KroZoom(KRO_ZOOM_BY, factor, &c1, &zero, &zero);
    }
    view_activate_pending();
    rband_restore();
    app->auto_snap = auto_snap;
}

void zoom_window(int16_t) {
    const int16_t auto_snap = app->auto_snap;
    app->auto_snap = 0;
    rband_mark();
    for (;;) {
        char prompt[160];
        corner_prompt(1, prompt, sizeof prompt);
        int32_t first[2] = {0, 0}, second[2] = {0, 0};
        int16_t size_state = 0, response = 0;
        if (gr_getwindow(prompt, 0.0, first, second, &size_state, &response) != 0 || response == 27) break;
        if (size_state != 2) {
            // A click rather than a window: the second corner is picked on its own.
            corner_prompt(2, prompt, sizeof prompt);
            int32_t x = 0, y = 0;
            if (gr_getpoint(prompt, &x, &y, &response) != 0) break;
            // Esc at the second corner goes back to the first: restoring and marking again drops
            // the cursor shapes of the abandoned window.
            if (response == 27) {
                rband_restore();
                rband_mark();
                continue;
            }
            second[0] = x;
            second[1] = y;
            // The corners may be picked in any order; after the swaps the first is the lower left
            // and the second the upper right.
            if (second[0] < first[0]) std::swap(first[0], second[0]);
            if (second[1] < first[1]) std::swap(first[1], second[1]);
        }
        view_activate_pending();
        KRO_DDD_POINT centre{0, 0, 0}, c2{first[0], first[1], 0}, c3{second[0], second[1], 0};
        KroZoom(KRO_ZOOM_WINDOW, 1.0, &centre, &c2, &c3);
        break;
    }
    view_activate_pending();
    rband_restore();
    app->auto_snap = auto_snap;
}

void zoom_dynamic(int16_t) {
    const int16_t auto_snap = app->auto_snap;
    app->auto_snap = 0;
    rband_mark();
    rband_add(kScreenOffset, -8, -7, 1, 8, 7, 1);
    rband_add(kScreenOffset, 8, -7, 1, -8, 7, 1);
    // Starts as the present scale, so the record has a valid value even when no drag took place.
    double last_scale = cur_krv->int_scale;
    for (;;) {
        drag_mode_arm();
        int32_t x = 0, y = 0;
        int16_t response = 0;
        if (gr_getpoint(get_string(2015), &x, &y, &response) != 0 || response == 27) break;
        int16_t sx = 0, sy = 0;
        if (drag_button_released() || world_to_screen_clamped(x, y, &sx, &sy) != 0) {
            drag_mode_clear();
            continue;
        }
        view_drag drag;
        drag_begin(&drag, x, y, sx, sy);
        int32_t previous_y = sy;
        for (;;) {
            view_save_last();
            int32_t px = 0, py = 0;
            int32_t wx = 0, wy = 0;
            const int16_t event = drag_next_point(&drag, &px, &py, &wx, &wy);
            if (event != kDragMoved) break;
            krv* v = cur_krv;
            // Each event counts just the pixels since the one before: a pointer going from 200 to
            // 210 and then 215 gives 10 and 5. A growing y raises the scale and so zooms out.
            double scale = zoom_dynamic_scale(v->int_scale, py - previous_y);
            scale = std::clamp(scale, v->scale_min, v->scale_max);
            // The fraction is dropped here and not in the call, so the recorded scale equals the
            // one set in the view.
            last_scale = std::trunc(scale);
            view_set_scale_centre_int(static_cast<int32_t>(last_scale), v->centre_x, v->centre_y);
            redraw_views(0);
            previous_y = py;
            cursor_draw(wx, wy);
        }
        const bool stop = drag_end(&drag);
        if (stop) break;
    }
    if (view_recording()) {
        view_record_comment(get_string(2016));
        view_record_comment(get_string(12336));
        const krv* v = cur_krv;
        const int32_t points[3][3] = {{v->centre_x, v->centre_y, 0},
                                      {v->world[kWorldLeft], v->world[kWorldBottom], 0},
                                      {v->world[kWorldRight], v->world[kWorldTop], 0}};
        view_record_points(points, 3, false);
        view_record_call(248, 246, last_scale);
    }
    drag_mode_clear();
    view_activate_pending();
    rband_restore();
    app->auto_snap = auto_snap;
}

void zoom_command_3d(int16_t id) {
    drag_cursor_mark(0);
    drag_cursor_add2d(-1, -8, -7, -1, 8, 7, -1);
    drag_cursor_add2d(-1, 8, -7, -1, -8, 7, -1);
    double factor;
    int label;
    // The cursor was marked before the question, so a cancel has to close that mark before
    // returning.
    if (!zoom_factor(id, &g_by_factor_3d, &factor, &label)) {
        drag_cursor_mark(1);
        return;
    }
    double s = cur_krv->int_scale;
    bool zoomed = false;
    int32_t centre[2] = {0, 0};
    for (;;) {
        if (!within_limits(factor, s)) break;
        prompt3d prompt{};
        zoom_prompt(10091, label, prompt.text, sizeof prompt.text);
        prompt.lock = -1;
        pick3d pick{};
        const int16_t answer = gr_getpoint3d(&prompt, 1, &pick);
        if (answer == 1 || answer == 27) break;
        s = held_scale(factor, s / factor);
        view_activate_pending();
        // Has to come before the new scale is set, or the view to go back to would already be the
        // zoomed one.
        view3d_save_previous();
        view_set_scale_centre(s, pick.view_x, pick.view_y);
        redraw_views(0);
        centre[0] = pick.view_x;
        centre[1] = pick.view_y;
        zoomed = true;
    }
    drag_cursor_mark(1);
    // Nothing is recorded when nothing changed: a replayed call would zoom.
    if (zoomed) {
        const int32_t points[3][3] = {{centre[0], centre[1], 0}, {0, 0, 0}, {0, 0, 0}};
        record_zoom_3d(KRO_ZOOM_BY, factor, points);
    }
}

void zoom_window_3d(int16_t) {
    drag_cursor_mark(0);
    for (;;) {
        prompt3d prompt{};
        prompt.lock = -1;
        corner_prompt(1, prompt.text, sizeof prompt.text);
        pick3d first{}, second{};
        int16_t answer = gr_getpoint3d(&prompt, 1, &first);
        if (answer == 1 || answer == 27) break;
        const int32_t p1[3] = {first.view_x, first.view_y, 0}, none[3] = {0, 0, 0};
        drag_cursor_add3d(2, p1, 0, none, 1);
        corner_prompt(2, prompt.text, sizeof prompt.text);
        answer = gr_getpoint3d(&prompt, 1, &second);
        if (answer == 1) break;
        if (answer == 27) {
            // Closing the mark removes the shape tied to the first corner, and the new mark lets
            // the next round begin afresh.
            drag_cursor_mark(1);
            drag_cursor_mark(0);
            continue;
        }
        // Sorting lets the corners be picked in any order: (900, 100) and (200, 700) give the
        // window 200, 100 to 900, 700.
        const int32_t x1 = std::min(first.view_x, second.view_x), x2 = std::max(first.view_x, second.view_x);
        const int32_t y1 = std::min(first.view_y, second.view_y), y2 = std::max(first.view_y, second.view_y);
        view_activate_pending();
        view3d_save_previous();
        view_set_window(x1, y1, x2, y2);
        redraw_views(0);
        const int32_t points[3][3] = {{0, 0, 0}, {first.view_x, first.view_y, 0}, {second.view_x, second.view_y, 0}};
        record_zoom_3d(KRO_ZOOM_WINDOW, 0.0, points);
        break;
    }
    drag_cursor_mark(1);
}
