// The developer interface's view, grid, unit and mode functions.
#include "views/view_api.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/recording.h"
#include "display/grid_draw.h"
#include "display/proj3d.h"
#include "display/redraw.h"
#include "display/view_scroll.h"
#include "macro/macro_windows.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/number_entry.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "win32.h"
#include "macro/recording.h"
#include "strings_lib.h"

namespace {

// Template ids of the kinds' constant names.
int32_t kind_name(int16_t kind) {
    // KroZoom and KroPan return KRO_ERROR for a kind they do not handle before they record
    // anything, so the 0 of the default does not reach a macro through them.
    switch (kind) {
        case KRO_ZOOM_BY: return 245;
        case KRO_ZOOM_WINDOW: return 246;
        case KRO_ZOOM_VOLUME: return 1033;
        case KRO_PAN_SHORT: return 253;
        case KRO_PAN_LONG: return 254;
        case KRO_PAN_UP: return 249;
        case KRO_PAN_DOWN: return 250;
        case KRO_PAN_LEFT: return 251;
        case KRO_PAN_RIGHT: return 252;
        default: return 0;
    }
}

// The verbose comments, the point lines and the call of a zoom (three points) or a pan.
void record_view_call(bool zoom, int16_t kind, double value, const int32_t (*points)[3]) {
    // The number of rows read from points follows the zoom flag: a zoom must pass an array of
    // three, while a pan needs only one.
    if (!view_recording()) return;
    view_record_comment(get_string(12335));
    view_record_comment(get_string(zoom ? 12336 : 12337));
    view_record_points(points, zoom ? 3 : 1, false);
    view_record_call(zoom ? 248 : 255, kind_name(kind), value);
}

// A null point becomes the origin, so callers of KroZoom and KroPan may leave out the points their
// kind does not use.
void point_of(const KRO_DDD_POINT* p, int32_t out[3]) {
    out[0] = p ? p->x : 0;
    out[1] = p ? p->y : 0;
    out[2] = p ? p->z : 0;
}

// The nearest multiple of the step, halves away from zero.
int32_t nearest_multiple(int32_t value, int32_t step) {
    // A step of zero or less gives the value back unchanged, which makes the offset worked out in
    // new_offset 0.
    if (step <= 0) return value;
    const int64_t v = value, s = step;
    // The division truncates towards zero, so rest has the sign of v. With step 5, 7 leaves rest 2
    // and gives 5; 8 leaves rest 3, whose double reaches 5, and gives 10; -8 leaves rest -3 and
    // gives -10. The 64-bit type keeps the doubling from overflowing.
    const int64_t down = v / s * s, rest = v - down;
    if (2 * std::llabs(rest) >= s) return static_cast<int32_t>(down + (v < 0 ? -s : s));
    return static_cast<int32_t>(down);
}

int32_t new_offset(int32_t point, int32_t spacing, int32_t old_offset) {
    // The offset is the signed distance from the nearest grid multiple: with spacing 100, a point
    // at 130 gives 30 and one at 170 gives -30.
    const int32_t offset = static_cast<int32_t>(int64_t{point} - nearest_multiple(point, spacing));
    return old_offset == -(spacing / 2) ? -offset : offset;
}

}  // namespace

extern "C" int16_t KroZoom(int16_t kind, double factor, KRO_DDD_POINT* c1, KRO_DDD_POINT* c2, KRO_DDD_POINT* c3) {
    krv* v = cur_krv;
    if (v == nullptr) return KRO_ERROR;
    int32_t p[3][3];
    point_of(c1, p[0]);
    point_of(c2, p[1]);
    point_of(c3, p[2]);
    switch (kind) {
        case KRO_ZOOM_BY: {
            if (factor == 0) return KRO_ERROR;
            // A larger factor gives a smaller scale: int_scale 100 and factor 2 give 50. The
            // bounds go by direction: a factor above 1 stops at scale_min, one below 1 stops at
            // scale_max, and one very close to 1 is held to both.
            double scale = v->int_scale / factor;
            if (factor > 0.9999 && scale <= v->scale_min) scale = v->scale_min;
            if (factor < 1.0001 && scale >= v->scale_max) scale = v->scale_max;
            p[1][0] = p[1][1] = p[2][0] = p[2][1] = 0;
            // This comes before the new scale and centre are set, so that the view saved is the
            // one being left.
            view_save_last();
            view_set_scale_centre(scale, p[0][0], p[0][1]);
            break;
        }
        case KRO_ZOOM_WINDOW:
            p[0][0] = p[0][1] = 0;
            view_save_last();
            // The corners may come in any order: (50, 10) and (20, 40) give the window from (20,
            // 10) to (50, 40).
            view_set_window(std::min(p[1][0], p[2][0]), std::min(p[1][1], p[2][1]), std::max(p[1][0], p[2][0]),
                            std::max(p[1][1], p[2][1]));
            break;
        case KRO_ZOOM_VOLUME: {
            p[0][0] = p[0][1] = 0;
            const int32_t lo[3] = {std::min(p[1][0], p[2][0]), std::min(p[1][1], p[2][1]), std::min(p[1][2], p[2][2])};
            const int32_t hi[3] = {std::max(p[1][0], p[2][0]), std::max(p[1][1], p[2][1]), std::max(p[1][2], p[2][2])};
            if (app->mode_3d) {
                app->current_command = 0;
                redraw_views(1);
            }
            view_save_last();
            int32_t x1, y1, x2, y2;
            // The four results have no starting values, so they are used only when the projection
            // reports 0.
            if (project_box_3d_extents(lo, hi, &x1, &y1, &x2, &y2) == 0) view_set_window(x1, y1, x2, y2);
            if (app->mode_3d) redraw_views(1);
            break;
        }
        default:
            return KRO_ERROR;
    }
    if (kind != KRO_ZOOM_VOLUME || app->mode_3d) {
        redraw_views(0);
        view_set_scroll(3, -1);
    }
    // Only a kind that was carried out gets here. The factor is recorded as it was passed, not as
    // the bounds changed it, so a replay applies the bounds of its own view.
    record_view_call(true, kind, factor, p);
    return KRO_OK;
}

extern "C" int16_t KroPan(int16_t kind, double amount, KRO_DDD_POINT* c1) {
    krv* v = cur_krv;
    if (v == nullptr) return KRO_ERROR;
    int32_t p[1][3];
    point_of(c1, p[0]);
    // An amount of 0 keeps the current scale and only moves the centre. The recorded call keeps
    // the 0, so a replay uses the scale the view has then.
    const double step = amount == 0 ? v->int_scale : amount;
    switch (kind) {
        case KRO_PAN_SHORT:
        case KRO_PAN_LONG:
            view_save_last();
            // The short pan sets a whole-number scale, so the cast drops a fraction: an amount of
            // 2.7 becomes 2. The long pan passes the fraction on.
            if (kind == KRO_PAN_SHORT)
                view_set_scale_centre_int(static_cast<int32_t>(step), p[0][0], p[0][1]);
            else
                view_set_scale_centre(step, p[0][0], p[0][1]);
            view_set_scroll(3, -1);
            redraw_views(0);
            break;
        case KRO_PAN_UP:
        case KRO_PAN_DOWN:
        case KRO_PAN_LEFT:
        case KRO_PAN_RIGHT:
            p[0][0] = p[0][1] = 0;
            view_save_last();
            pan_view_step(kind == KRO_PAN_LEFT ? 1 : kind == KRO_PAN_UP ? 2 : kind == KRO_PAN_DOWN ? 3 : 4);
            break;
        default:
            return KRO_ERROR;
    }
    record_view_call(false, kind, amount, p);
    return KRO_OK;
}

// The switch records its own "call KroSwitchMode()"; a second line here would make a
// replayed macro switch twice, that is not at all.
extern "C" void KroSwitchMode() { switch_2d_3d_mode(0); }

extern "C" int16_t KroSetGridOrigin(KRO_DDD_POINT* point) {
    krv* v = cur_krv;
    // Unlike the zoom and pan points, a null point is an error here and does not stand for the
    // origin.
    if (v == nullptr || point == nullptr) return KRO_ERROR;
    int32_t p[1][3];
    point_of(point, p[0]);
    if (app->mode_3d) {
        // The grid command records the call itself.
        grid_locate_origin(p[0]);
        return KRO_OK;
    }
    const bool shown = v->grid2d_display != 0;
    // The grid on show is handled with the old offsets before they change, and drawn again with
    // the new ones below.
    if (shown) draw_grid_2d(0);
    v->grid_offset_x = new_offset(p[0][0], v->grid_x, v->grid_offset_x);
    v->grid_offset_y = new_offset(p[0][1], v->grid_y, v->grid_offset_y);
    if (cur_settings != nullptr) {
        cur_settings->grid_offset_x = v->grid_offset_x;
        cur_settings->grid_offset_y = v->grid_offset_y;
    }
    if (shown) draw_grid_2d(1);
    if (view_recording()) {
        // Only x and y take part in a 2D grid origin, so the recorded point gets z 0.
        p[0][2] = 0;
        view_record_points(p, 1, true);
        view_record_template(812);
    }
    return KRO_OK;
}

extern "C" int16_t KroToggleGridDisplay(int16_t on) {
    krv* v = cur_krv;
    if (v == nullptr || (on != KRO_ON && on != KRO_OFF)) return KRO_ERROR;
    v->grid2d_display = on == KRO_ON ? 1 : 0;
    if (cur_settings != nullptr) cur_settings->grid_display = v->grid2d_display;
    // Only switching the grid on can report KRO_TOO_SMALL; a nonzero result while switching it off
    // is ignored.
    if (draw_grid_2d(on == KRO_ON ? 1 : 0) != 0 && on == KRO_ON) return KRO_TOO_SMALL;
    menu_update_state();
    if (view_recording()) {
        char name[16];
        // The name is copied before get_macro_string is called again, so the line does not depend
        // on the first string outliving that call. strncpy adds no terminator to a name that fills
        // the count, hence the explicit one.
        std::strncpy(name, get_macro_string(on == KRO_ON ? 1034 : 1035), sizeof name - 1);
        name[sizeof name - 1] = '\0';
        char line[80];
        if (kr::format_macro_line(line, sizeof line, get_macro_string(811), {static_cast<const char*>(name)}) > 0)
            macro_write_line(line);
    }
    return on;
}

