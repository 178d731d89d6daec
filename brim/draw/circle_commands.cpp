// The circle, arc, ellipse and polygon commands. Each loops object after object until Esc
// at its first prompt or another command; every object is made through KroObjCreate in
// its own undo step, so that it is logged, drawn and recorded like a macro's.
#include "draw/circle_commands.h"
#include <string>

#include <cstdio>

#include "api/api_create.h"
#include "api/api_settings.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "draw/circle_inscribed.h"
#include "draw/command_ask.h"
#include "display/primitives.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "geometry/curve_gen.h"
#include "geometry/geo2d.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/undo.h"

namespace {

// Turns point picks into definition records and hands them to create(), reading the current pen
// just before each object. The cmd_draw functions choose a construction by command id, and the
// answer at each prompt steers nested loops: a point goes forward, Undo or Esc goes back to an
// earlier prompt or out, another command leaves. Sizes are checked during the picking, before an
// undo group is opened. Rubber bands are shared screen state, cleared before each new round of
// prompts and when a command leaves.
constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int kCircle = 303, kArc = 304;
// What a stored side count outside its range stands for.

int32_t world_max_x() { return cur_krd != nullptr ? cur_krd->max_x : 0; }

void set_current_point(int32_t x, int32_t y) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
}

void band_line_from(int32_t x, int32_t y) { rband_add(kBandPlainLine, x, y, 0, 0, 0, 1); }

// "Point #n".
cmd_answer ask_numbered(int32_t message, int n, int32_t* x, int32_t* y) {
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "%s #%d", get_string(message), n);
    return cmd_ask(prompt, x, y);
}

int32_t create(int16_t kind, const void* definition) {
    // The group is closed before the id is returned, so a KRO_ERROR result leaves no group open
    // either.
    undo_begin_group();
    const int32_t id = KroObjCreate(kind, definition, kTrue);
    undo_end_group();
    return id;
}

bool make_circle(int32_t cx, int32_t cy, int32_t r) {
    const kro_pen p = kro_pen_current();
    const KRO_CIRCLE_DEFN d{{cx, cy}, p.layer, p.style, p.weight, p.colour, r};
    if (create(KRO_2D_CIRCLE, &d) != KRO_ERROR) return true;
    kro_report_not_created(kLabelCircle);
    return false;
}

// Counter-clockwise from the start to the end point.
bool make_arc(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    const kro_pen p = kro_pen_current();
    const KRO_ARC_DEFN d{{cx, cy}, p.layer, p.style, p.weight, p.colour, r, sx, sy, ex, ey};
    if (create(KRO_2D_ARC, &d) != KRO_ERROR) return true;
    kro_report_not_created(kLabelArc);
    return false;
}

// The result shown for a moment: in the highlight colour, then taken away again.
void flash(int kind, int32_t cx, int32_t cy, int32_t r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int16_t slot = KroGetStyle(), weight = KroGetWeight();
    for (int16_t colour : {app->highlight_color, int16_t{0}}) {
        if (kind == kCircle) draw_circle_all_views(cx, cy, r, colour, slot, weight);
        else draw_arc_all_views(cx, cy, x1, y1, x2, y2, r, colour, slot, weight);
    }
}

}  // namespace

// The outer loop asks for the first point, the inner one for the rest. Undo at the second or third
// prompt asks for the second point again with the first kept, Esc there drops back to the first
// point, and another command gives -99. At the first prompt anything but a point gives -99. The
// outputs are written only on success.
int16_t circle_pick_points(int32_t* cx, int32_t* cy, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                           int32_t* radius, int16_t mode, int16_t kind) {
    for (;;) {
        rband_clear();
        int32_t ax = 0, ay = 0;
        const cmd_answer first = mode == 2 ? cmd_ask_msg(3200, &ax, &ay) : ask_numbered(3202, 1, &ax, &ay);
        if (first != cmd_answer::point) return -99;
        bool restart = false;
        while (!restart) {
            rband_clear();
            band_line_from(ax, ay);
            int32_t bx = 0, by = 0;
            const cmd_answer second = mode == 2 ? cmd_ask_msg(3201, &bx, &by) : ask_numbered(3202, 2, &bx, &by);
            if (second == cmd_answer::undo) continue;
            if (second == cmd_answer::other) return -99;
            if (second == cmd_answer::esc) break;
            if (bx == ax && by == ay) continue;  // no diameter or chord yet
            if (mode == 2) {
                int32_t mx = 0, my = 0, r = 0;
                geo_midpoint(ax, ay, bx, by, &mx, &my);
                geo_distance_int(ax, ay, mx, my, &r);
                // The radius is measured in whole units from the first pick to the midpoint, so
                // two neighbouring points may come out as 0, which is refused. Without a drawing
                // world_max_x() is 0 and any radius is refused.
                if (r > world_max_x() || r <= 0) {
                    error_box(get_string(1100));
                    break;
                }
                *cx = mx;
                *cy = my;
                *radius = r;
                *x1 = ax;
                *y1 = ay;
                *x2 = bx;
                *y2 = by;
                // In mode 2 the ends keep the pick order, and an arc runs counter-clockwise from
                // the first to the second. Picks (0, 0) then (100, 0) give centre (50, 0), radius
                // 50 and the lower half; the reverse order gives the upper half.
                flash(kind, mx, my, r, ax, ay, bx, by);
                return 0;
            }
            band_line_from(bx, by);
            // The chord, shown while the third point is asked for.
            const bool chord = kind == kCircle;
            const int16_t cursor = cur_settings != nullptr ? cur_settings->cursor_color : 7;
            if (chord) draw_line_temp_style(ax, ay, bx, by, cursor, 0, 0);
            int32_t tx = 0, ty = 0;
            const cmd_answer third = ask_numbered(3202, 3, &tx, &ty);
            // Taken away before the answer is looked at, so that Undo, Esc and leaving all find
            // the chord gone.
            if (chord) draw_line_temp_style(ax, ay, bx, by, 0, 0, 0);
            if (third == cmd_answer::undo) continue;
            if (third == cmd_answer::other) return -99;
            if (third == cmd_answer::esc) break;
            int32_t px = ax, py = ay, qx = bx, qy = by, mx = 0, my = 0, r = 0;
            // Three points on one horizontal line are refused before the call, and a nonzero
            // result is refused too; both start again at the first point.
            if ((ay == by && by == ty) || circle_through_points(&px, &py, &qx, &qy, tx, ty, &mx, &my, &r) != 0) {
                error_box(get_string(1100));
                restart = true;
                break;
            }
            *cx = mx;
            *cy = my;
            *radius = r;
            *x1 = px;
            *y1 = py;
            *x2 = qx;
            *y2 = qy;
            flash(kind, mx, my, r, px, py, qx, qy);
            return 0;
        }
    }
}

namespace {

// The second pick only gives a distance: centre (0, 0) and a pick at (30, 40) make radius 50. Undo
// or Esc at that prompt asks for the centre again, and so does a radius that is too large. A
// failed creation is reported by make_circle, and the loop goes on.
int32_t circle_by_radius() {
    for (;;) {
        rband_clear();
        int32_t cx = 0, cy = 0;
        if (cmd_ask_msg(3007, &cx, &cy) != cmd_answer::point) return 0;
        set_current_point(cx, cy);
        for (;;) {
            rband_clear();
            rband_add(kBandCircle, cx, cy, 0, 0, 0, 1);
            int32_t px = 0, py = 0;
            const cmd_answer a = cmd_ask_msg(3010, &px, &py);
            if (a == cmd_answer::other) {
                rband_clear();
                return 0;
            }
            if (a != cmd_answer::point) break;
            int32_t r = 0;
            geo_distance_int(cx, cy, px, py, &r);
            if (r == 0) continue;  // the centre picked again: no circle yet
            if (r > world_max_x()) {
                error_box(get_string(1100));
                break;
            }
            rband_clear();
            make_circle(cx, cy, r);
            break;
        }
    }
}

// Esc at the start-point prompt ends the command, while Undo there goes back to the centre. At the
// end-point prompt Undo asks for the start again and Esc for the centre. A failed creation ends
// the command, unlike in circle_by_radius.
int32_t arc_by_centre() {
    for (;;) {
        rband_clear();
        int32_t cx = 0, cy = 0;
        if (cmd_ask_msg(3007, &cx, &cy) != cmd_answer::point) return 0;
        set_current_point(cx, cy);
        bool next_arc = false;
        while (!next_arc) {
            rband_clear();
            band_line_from(cx, cy);
            int32_t sx = 0, sy = 0;
            const cmd_answer a = cmd_ask_msg(3008, &sx, &sy);
            if (a == cmd_answer::undo) break;
            if (a != cmd_answer::point) {
                rband_clear();
                return 0;
            }
            int32_t r = 0;
            geo_distance_int(cx, cy, sx, sy, &r);
            if (r == 0) continue;
            // Widened to 64 bits so that adding or subtracting the radius cannot overflow near the
            // ends of the 32-bit range.
            const int64_t reach = r;
            // The full circle must lie inside the drawing's extents, even if the arc uses a small
            // part of it. The radius test has to come first: without a drawing world_max_x() is 0,
            // the test is true and cur_krd is not read.
            if (r > world_max_x() || cx - reach < cur_krd->min_x || cx + reach > cur_krd->max_x ||
                cy - reach < cur_krd->min_y || cy + reach > cur_krd->max_y) {
                error_box(get_string(1100));
                continue;
            }
            const double start = seg_angle_deg(cx, cy, sx, sy);
            rband_clear();
            // The band gets whole degrees, so a start of 37.8 is shown from 37; the arc itself is
            // made from the picked start point.
            rband_add(kBandArc, cx, cy, 0, r, static_cast<int32_t>(start), 0);
            int32_t ex = 0, ey = 0;
            const cmd_answer b = cmd_ask_msg(3009, &ex, &ey);
            if (b == cmd_answer::undo) continue;
            if (b == cmd_answer::other) {
                rband_clear();
                return 0;
            }
            if (b == cmd_answer::esc) break;
            const double t = seg_angle_deg(cx, cy, ex, ey);
            // Just the direction of the third pick counts; the end is put on the circle. With
            // centre (0, 0) and radius 100 a pick at (0, 250) gives 90 degrees and the end (0,
            // 100). The casts cut toward zero, so at 45 degrees 70.7 becomes 70.
            const int32_t endx = cx + static_cast<int32_t>(cos_deg(t) * r);
            const int32_t endy = cy + static_cast<int32_t>(sin_deg(t) * r);
            rband_clear();
            if (!make_arc(cx, cy, r, sx, sy, endx, endy)) return 0;
            next_arc = true;
        }
    }
}

int32_t circle_or_arc_by_points(int16_t mode, int16_t kind) {
    for (;;) {
        int32_t cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0;
        if (circle_pick_points(&cx, &cy, &x1, &y1, &x2, &y2, &r, mode, kind) != 0) {
            rband_clear();
            return 0;
        }
        rband_clear();
        set_current_point(cx, cy);
        // A failed circle is reported and the next one asked for, but a failed arc ends the
        // command.
        if (kind == kCircle) make_circle(cx, cy, r);
        else if (!make_arc(cx, cy, r, x1, y1, x2, y2)) return 0;
    }
}

// An out-of-range value is replaced, not clamped: with 6 to 2048 allowed, a stored 5 gives the
// fallback, not 6.
int16_t setting_or(int16_t value, int16_t low, int16_t high, int16_t fallback) {
    return value >= low && value <= high ? value : fallback;
}

}  // namespace

// Construction 1 takes the distance P1 P2 whole, the others take half of it. Setting 72 with
// construction 1, P1 (0, 0), P2 (100, 0) and P3 (50, 10) gives d = 100, m = 10 and e = 10, so 72
// is cut to 20. Construction 2 makes d 50 and the result stays 20.
int16_t ellipse_segment_count(int16_t setting, int16_t construction, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t x3, int32_t y3) {
    int32_t d = 0;
    geo_distance_int(x1, y1, x2, y2, &d);
    if (construction != 1) d /= 2;
    int32_t fx = 0, fy = 0, m = 0;
    if (geo_perpendicular_foot(x1, y1, x2, y2, x3, y3, &fx, &fy) != 0) return -99;
    geo_distance_int(x3, y3, fx, fy, &m);
    const int32_t e = d < m ? d : m;
    // An axis so short that fewer than six sides would remain makes no ellipse.
    if (e < 3) return -99;
    int32_t count = setting;
    if (count > 2 * e) count = 2 * e;
    return static_cast<int16_t>(count);
}

// Goes straight on to the next three lines after a circle; it ends when the user leaves the
// picking or a creation fails.
int32_t circle_inscribed_command() {
    for (;;) {
        int32_t cx = 0, cy = 0, r = 0;
        if (circle_inscribed(&cx, &cy, &r) != 0 || !make_circle(cx, cy, r)) return 0;
    }
}

int32_t cmd_draw_circle(int16_t id) {
    switch (id) {
        case 1005: return circle_by_radius();
        case 1006: return circle_or_arc_by_points(2, kCircle);
        case 1007: return circle_or_arc_by_points(3, kCircle);
        default: return circle_inscribed_command();
    }
}

int32_t cmd_draw_arc(int16_t id) {
    switch (id) {
        case 1010: return arc_by_centre();
        case 1011: return circle_or_arc_by_points(2, kArc);
        default: return circle_or_arc_by_points(3, kArc);
    }
}

// The id must be 1029 to 1031: construction indexes both prompt tables without a check, 1029
// giving 1 and so entry 0.
int32_t cmd_draw_ellipse(int16_t id) {
    const int16_t construction = static_cast<int16_t>(id - 1028);  // 1 centre, 2 axis ends, 3 foci
    static const int32_t first_prompt[] = {3405, 3416, 3418};
    static const int32_t second_prompt[] = {3416, 3417, 3419};
    for (;;) {
        rband_clear();
        int32_t x1 = 0, y1 = 0;
        if (cmd_ask_msg(first_prompt[construction - 1], &x1, &y1) != cmd_answer::point) return 0;
        // When the third prompt breaks out with next still false, the second point is asked for
        // again; with next true this loop ends and a new first point is asked for.
        for (bool next = false; !next;) {
            rband_clear();
            band_line_from(x1, y1);
            int32_t x2 = 0, y2 = 0;
            const cmd_answer a = cmd_ask_msg(second_prompt[construction - 1], &x2, &y2);
            if (a == cmd_answer::other) {
                rband_clear();
                return 0;
            }
            if (a != cmd_answer::point) break;
            if (x2 == x1 && y2 == y1) {
                error_box(get_string(1303));
                continue;
            }
            const int16_t cursor = cur_settings->cursor_color;
            for (;;) {
                rband_clear();
                band_line_from(x1, y1);
                band_line_from(x2, y2);
                draw_line_temp_style(x1, y1, x2, y2, cursor, 0, 0);
                int32_t x3 = 0, y3 = 0;
                const cmd_answer b = cmd_ask_msg(3420, &x3, &y3);
                // Taken away before the answer is handled, so that no way out of this loop leaves
                // the line on the screen.
                draw_line_temp_style(x1, y1, x2, y2, 0, 0, 0);
                if (b == cmd_answer::other) {
                    rband_clear();
                    return 0;
                }
                if (b == cmd_answer::undo) break;  // the second point again
                if (b == cmd_answer::esc) {
                    next = true;
                    break;
                }
                if ((x3 == x1 && y3 == y1) || (x3 == x2 && y3 == y2)) {
                    error_box(get_string(1304));
                    continue;
                }
                const int16_t sides = setting_or(cur_settings->ellipse_points, 6, 2048, kDefaultEllipseSides);
                const int16_t count = ellipse_segment_count(sides, construction, x1, y1, x2, y2, x3, y3);
                if (count < 0) {
                    // Too flat to draw as an ellipse: said so, and the next one is asked for.
                    error_box(get_string(13872));
                    next = true;
                    break;
                }
                status_msg(get_string(3421));
                rband_clear();
                const kro_pen p = kro_pen_current();
                KRO_ELLIPSE_DEFN d{};
                d.point_1 = {x1, y1};
                d.point_2 = {x2, y2};
                d.point_3 = {x3, y3};
                d.build_via = construction;
                // A count of 20 sides goes in as 21, whereas the polygon command passes its
                // setting unchanged.
                d.segment_number = static_cast<int16_t>(count + 1);
                d.layer = p.layer;
                d.style = p.style;
                d.weight = p.weight;
                d.color = p.colour;
                d.start_angle = 0.0;
                d.end_angle = 360.0;
                set_current_point(x1, y1);
                const bool made = create(KRO_2D_ELLIPSE, &d) != KRO_ERROR;
                status_msg("");
                if (!made) kro_report_not_created(kLabelEllipse);
                next = true;
                break;
            }
        }
    }
}

// Ids 1033 to 1036 give constructions 1 to 4, which index the prompt pairs unchecked. Undo or Esc
// at the second prompt drops the first point and starts over.
int32_t cmd_draw_polygon(int16_t id) {
    const int16_t construction = static_cast<int16_t>(id - 1032);  // 1..4
    static const int32_t prompts[4][2] = {{3405, 3406}, {3405, 3407}, {3408, 3409}, {3410, 3411}};
    for (;;) {
        rband_clear();
        int32_t x1 = 0, y1 = 0;
        if (cmd_ask_msg(prompts[construction - 1][0], &x1, &y1) != cmd_answer::point) return 0;
        rband_clear();
        band_line_from(x1, y1);
        int32_t x2 = 0, y2 = 0;
        const cmd_answer a = cmd_ask_msg(prompts[construction - 1][1], &x2, &y2);
        rband_clear();
        if (a == cmd_answer::other) return 0;
        if (a != cmd_answer::point) continue;
        if (x1 == x2 && y1 == y2) {
            error_box(get_string(1303));
            continue;
        }
        const kro_pen p = kro_pen_current();
        KRO_POLYGON_DEFN d{};
        d.point_1 = {x1, y1};
        d.point_2 = {x2, y2};
        d.build_via = construction;
        d.segment_number = setting_or(cur_settings->polygon_sides, 3, 2048, kDefaultPolygonSides);
        d.layer = p.layer;
        d.style = p.style;
        d.weight = p.weight;
        d.color = p.colour;
        set_current_point(x1, y1);
        if (create(KRO_2D_POLYGON, &d) == KRO_ERROR) kro_report_not_created(kLabelLine);  // a polygon is a line set
    }
}
