// The pan commands: Short, Far, the four steps and Dynamic in 2D (through KroPan, which
// records each change) and their 3D forms (which record nothing).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/gdi_layer.h"
#include "display/view_scroll.h"
#include "views/view_api.h"
#include "display/primitives.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "fonts/stroke_font.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "views/view_commands.h"
#include "views/view_drag.h"
#include "display/view_map.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "win32.h"
#include "strings_lib.h"

namespace {

// Moves the view across the drawing at an unchanged scale; Pan Far alone widens it for a while, to
// give an overview to pick in. The 2D commands enter through pan_command and hand a point or a
// direction to KroPan, except the dynamic one, which sets the view itself on each mouse movement
// and writes one record at the end. The 3D forms save the previous view, set the new centre and
// redraw. They all work on the current view in cur_krv, and those that pick a point put their
// cursor shapes between a mark and a matching restore.
constexpr int16_t kPanShort = 510, kPanFar = 511, kPanLeft = 512, kPanUp = 513, kPanDown = 514, kPanRight = 515,
                  kPanDynamic = 516;
constexpr int16_t kScreenOffset = 301;  // rubber-band element in pixels about the cursor
constexpr int16_t kWorldOffset = 302;   // rubber-band box in world units about the cursor
constexpr int16_t kFarWidening = 6;

void plus_cursor() {
    rband_add(kScreenOffset, -8, 0, 1, 8, 0, 1);
    rband_add(kScreenOffset, 0, -8, 1, 0, 8, 1);
}

// Before a change after a pick: the cursor leaves the old view, the pending view becomes
// current.
void activate_pending_erasing_cursor() {
    // The last cursor position is read from the current drawing record, so this has to come before
    // the switch. Without a current drawing the cursor step is skipped, but the pending view is
    // still activated.
    if (cur_krd != nullptr) cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y);
    view_activate_pending();
}

// Both forms of the scale are kept, the integer and the real one, because converting one into the
// other could lose a fraction.
struct saved_window {
    int32_t scale, cx, cy;
    int32_t world[4];
    double real_scale;
};

saved_window keep_window() {
    const krv* v = cur_krv;
    saved_window w{v->int_scale, v->centre_x, v->centre_y, {}, v->scale};
    std::memcpy(w.world, v->world, sizeof w.world);
    return w;
}

// Writes a kept window back exactly: scale, centre and world window.
void put_back(const saved_window& w) {
    view_set_scale_centre_int(w.scale, w.cx, w.cy);
    view_set_window(w.world[kWorldLeft], w.world[kWorldBottom], w.world[kWorldRight], w.world[kWorldTop]);
    krv* v = cur_krv;
    // These direct writes come after the two setters, so the kept values win over anything the
    // setters derive or round.
    v->int_scale = w.scale;
    v->centre_x = w.cx;
    v->centre_y = w.cy;
    v->scale = w.real_scale;
    std::memcpy(v->world, w.world, sizeof v->world);
}

// The widened overview of Pan Far: the old window, the axes and (2D) the stored views.
void draw_far_overview(const saved_window& old, bool with_slots) {
    const krd* d = cur_krd;
    draw_rect_temp_style(old.world[kWorldLeft], old.world[kWorldBottom], old.world[kWorldRight], old.world[kWorldTop],
                         3, 0, 0);
    draw_line_temp_style(0, -d->max_y, 0, d->max_y, 1, 0, 0);
    draw_line_temp_style(-d->max_x, 0, d->max_x, 0, 1, 0, 0);
    if (!with_slots) return;
    const krv* v = cur_krv;
    const int32_t h = v->world[kWorldTop] - v->world[kWorldBottom];
    // The height is that of the window now set, already widened, so a label takes a sixteenth of
    // the view at any scale: a height of 9600 gives a side of 600.
    const int32_t side = h / 16;
    for (int slot = 0; slot < kViewSlots; ++slot) {
        const view_slot2d s = view_slot2d_get(cur_settings, slot);
        if (!view_slot2d_defined(s)) continue;
        draw_rect_temp_style(s.min_x, s.min_y, s.max_x, s.max_y, 2, 0, 0);
        char label[2] = {static_cast<char>('1' + slot), '\0'};
        // Slots 0 to 8 show the digits 1 to 9. For slot 9 the sum gives the character after '9', a
        // colon, so the first character of a message replaces it.
        if (slot == 9) label[0] = get_string(626)[0];
        int32_t x1 = s.min_x + 80, y1 = s.min_y + 80, x2 = x1 + side, y2 = y1 + side;
        text_box_get_set(1, &x1, &y1, &x2, &y2);
        draw_stroke_text(s.min_x + 80, s.min_y + 80, label, side, 100, 45, cur_settings->font_slot, 3, 4, 2, 0,
                         cur_settings->char_spacing);
    }
}

}  // namespace

void pan_view_step(int16_t direction) {
    rband_mark();
    krv* v = cur_krv;
    // The sides are taken in 64 bits, since a window reaching from far negative to far positive
    // coordinates can be wider than 32 bits hold.
    const int64_t w = int64_t{v->world[kWorldRight]} - v->world[kWorldLeft];
    const int64_t h = int64_t{v->world[kWorldTop]} - v->world[kWorldBottom];
    // A step is the side less a tenth, so a strip of the old view stays in sight: a width of 1000
    // moves the centre by 900, and 1001 by 901, because the tenth is cut to 100.
    const int64_t sx = w - 10 * w / 100, sy = h - 10 * h / 100;
    int64_t cx = v->centre_x, cy = v->centre_y;
    if (direction == 1) cx -= sx;
    if (direction == 2) cy += sy;
    if (direction == 3) cy -= sy;
    if (direction == 4) cx += sx;
    // A step past the end of the coordinate range stops at the 32-bit limit instead of wrapping
    // round to the other side.
    cx = std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX);
    cy = std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX);
    view_set_scale_centre_int(v->int_scale, static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    redraw_views(0);
    rband_restore();
}

void pan_command(int16_t id) {
    // Snapping is off for the whole command and put back after the switch, so each case has to
    // leave by break and not by return.
    const int16_t auto_snap = app->auto_snap;
    app->auto_snap = 0;
    KRO_DDD_POINT zero{0, 0, 0};
    switch (id) {
        case kPanShort: pan_short(); break;
        case kPanFar: pan_far(); break;
        case kPanLeft: KroPan(KRO_PAN_LEFT, 0.0, &zero); break;
        case kPanUp: KroPan(KRO_PAN_UP, 0.0, &zero); break;
        case kPanDown: KroPan(KRO_PAN_DOWN, 0.0, &zero); break;
        case kPanRight: KroPan(KRO_PAN_RIGHT, 0.0, &zero); break;
        case kPanDynamic: pan_dynamic(); break;
        default: break;
    }
    app->auto_snap = auto_snap;
}

void pan_short() {
    rband_mark();
    plus_cursor();
    for (;;) {
        int32_t x = 0, y = 0;
        int16_t response = 0;
        if (gr_getpoint(get_string(2020), &x, &y, &response) != 0 || response == 27) break;
        activate_pending_erasing_cursor();
        KRO_DDD_POINT c1{x, y, 0};
        // The scale is read after the pending view was activated, so it belongs to the view that
        // is now current.
        KroPan(KRO_PAN_SHORT, cur_krv->int_scale, &c1);
        view_set_scroll(3, -1);
    }
    // A view may also be pending when the loop ends without a pick, so it is activated here too.
    activate_pending_erasing_cursor();
    rband_restore();
}

void pan_far() {
    rband_mark();
    view_erase();
    const saved_window old = keep_window();
    // A larger scale shows more of the drawing: 100 becomes 600 about the same centre, and the old
    // window then takes a sixth of each side.
    view_set_scale_centre(double{kFarWidening} * old.scale, old.cx, old.cy);
    const int16_t all_views = cur_krd->draw_all_views;
    // Cleared while the overview is up and put back before the last redraw, which so runs with the
    // former setting.
    cur_krd->draw_all_views = 0;
    draw_far_overview(old, true);
    const int32_t w = old.world[kWorldRight] - old.world[kWorldLeft];
    const int32_t h = old.world[kWorldTop] - old.world[kWorldBottom];
    // The box about the cursor has the size of the old window, so it frames what a pick will bring
    // into view: a width of 1000 runs from -500 to 500.
    rband_add(kWorldOffset, -(w >> 1), -(h >> 1), 1, w >> 1, h >> 1, 1);
    int32_t x = 0, y = 0;
    int16_t response = 0;
    if (gr_getpoint(get_string(2021), &x, &y, &response) != 0 || response == 27) {
        put_back(old);
    } else {
        // The old scale and centre come back first, so KroPan starts from the window before the
        // command and not from the overview.
        view_set_scale_centre_int(old.scale, old.cx, old.cy);
        KRO_DDD_POINT c1{x, y, 0};
        KroPan(KRO_PAN_LONG, old.scale, &c1);
    }
    view_set_scroll(3, -1);
    rband_restore();
    cur_krd->draw_all_views = all_views;
    redraw_views(1);
}

void pan_dynamic() {
    // Written back at the end, so a change made to it during the drags does not outlast the
    // command.
    const int16_t saved_arc = cur_settings->screen_arc_generation;
    rband_mark();
    plus_cursor();
    drag_mode_clear();
    bool moved = false;
    int32_t last_centre[2] = {cur_krv->centre_x, cur_krv->centre_y};
    for (;;) {
        drag_mode_arm();
        int32_t ax = 0, ay = 0;
        int16_t response = 0;
        if (gr_getpoint(get_string(2022), &ax, &ay, &response) != 0 || response == 27) break;
        activate_pending_erasing_cursor();
        int16_t sx = 0, sy = 0;
        // If the button is already up, or the point has no place on the screen, no drag begins and
        // the prompt comes again.
        if (drag_button_released() || world_to_screen_clamped(ax, ay, &sx, &sy) != 0) {
            drag_mode_clear();
            continue;
        }
        view_save_last();
        view_drag drag;
        drag_begin(&drag, ax, ay, sx, sy);
        for (;;) {
            int32_t px = 0, py = 0, wx = 0, wy = 0;
            if (drag_next_point(&drag, &px, &py, &wx, &wy) != kDragMoved) break;
            krv* v = cur_krv;
            // The centre moves against the pointer, so the grabbed point follows it: with the
            // centre at 1000, the grab at 300 and the pointer at 350, the new centre is 950.
            const int64_t cx = int64_t{v->centre_x} - wx + ax, cy = int64_t{v->centre_y} - wy + ay;
            last_centre[0] = static_cast<int32_t>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX));
            last_centre[1] = static_cast<int32_t>(std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX));
            view_set_scale_centre_int(v->int_scale, last_centre[0], last_centre[1]);
            redraw_views(0);
            cursor_draw(wx, wy);
            moved = true;
        }
        if (drag_end(&drag)) break;
    }
    // Nothing is recorded when the view never moved: a replayed call would move it.
    if (moved && view_recording()) {
        view_record_comment(get_string(2017));
        view_record_comment(get_string(12337));
        const int32_t points[1][3] = {{last_centre[0], last_centre[1], 0}};
        view_record_points(points, 1, false);
        view_record_call(255, 253, static_cast<double>(cur_krv->int_scale));
    }
    drag_mode_clear();
    cur_settings->screen_arc_generation = saved_arc;
    activate_pending_erasing_cursor();
    rband_restore();
}

void pan_short_3d() {
    drag_cursor_mark(0);
    drag_cursor_add2d(-1, -8, 0, -1, 8, 0, -1);
    drag_cursor_add2d(-1, 0, -8, -1, 0, 8, -1);
    for (;;) {
        prompt3d prompt{};
        // The prompt starts zeroed and its last byte is not written, so a long text is cut but
        // still ends in a null.
        std::strncpy(prompt.text, get_string(2020), sizeof prompt.text - 1);
        prompt.lock = -1;
        pick3d pick{};
        const int16_t answer = gr_getpoint3d(&prompt, 1, &pick);
        if (answer == 1 || answer == 27) break;
        view_activate_pending();
        view3d_save_previous();
        view_set_scale_centre_int(cur_krv->int_scale, pick.view_x, pick.view_y);
        redraw_views(0);
    }
    drag_cursor_mark(1);
}

void pan_far_3d() {
    drag_cursor_mark(0);
    view_erase();
    const saved_window old = keep_window();
    view_set_scale_centre(double{kFarWidening} * old.scale, old.cx, old.cy);
    draw_far_overview(old, false);
    int32_t half_w = 0, half_h = 0;
    // The halves are converted while the widened scale is set, so the box in pixels matches the
    // old window as the overview shows it.
    world_to_pixels_dist((old.world[kWorldRight] - old.world[kWorldLeft]) >> 1, &half_w);
    world_to_pixels_dist((old.world[kWorldTop] - old.world[kWorldBottom]) >> 1, &half_h);
    drag_cursor_add2d(-2, -half_w, -half_h, -2, half_w, half_h, -2);
    prompt3d prompt{};
    std::strncpy(prompt.text, get_string(2021), sizeof prompt.text - 1);
    prompt.lock = -1;
    pick3d pick{};
    const int16_t answer = gr_getpoint3d(&prompt, 1, &pick);
    if (answer == 1 || answer == 27) {
        put_back(old);
    } else {
        // This comes before the save, so the view kept as the previous one is the user's own and
        // not the overview.
        view_set_scale_centre_int(old.scale, old.cx, old.cy);
        view3d_save_previous();
        view_set_scale_centre(old.scale, pick.view_x, pick.view_y);
    }
    redraw_views(0);
    drag_cursor_mark(1);
}

void pan_step_3d(int16_t id) {
    krv* v = cur_krv;
    const double w = static_cast<double>(v->world[kWorldRight]) - v->world[kWorldLeft];
    const double h = static_cast<double>(v->world[kWorldTop]) - v->world[kWorldBottom];
    // Nine tenths of the side as in 2D, but cut after the product: 1001 gives 900 here and 901 in
    // pan_view_step.
    const int64_t dx = static_cast<int64_t>(std::trunc(0.9 * w)), dy = static_cast<int64_t>(std::trunc(0.9 * h));
    int64_t cx = v->centre_x, cy = v->centre_y;
    if (id == kPanLeft) cx -= dx;
    if (id == kPanUp) cy += dy;
    if (id == kPanDown) cy -= dy;
    if (id == kPanRight) cx += dx;
    view3d_save_previous();
    view_set_scale_centre_int(v->int_scale, static_cast<int32_t>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX)),
                              static_cast<int32_t>(std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX)));
    redraw_views(0);
}
