// The curve commands: up to ten picked points become one cubic, B-spline or Bezier curve
// through the interface's curve function.
#include "draw/curve_commands.h"

#include "api/api_create.h"
#include "api/api_curves.h"
#include "api/api_settings.h"
#include "draw/command_ask.h"
#include "display/primitives.h"
#include "core/app_record.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "geometry/curve_gen.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/undo.h"

#include <cstdio>

namespace {

// Points are asked for one at a time, kept in a local array with a mark drawn at each, and handed
// together to curve_generate when Esc is answered or the array is full. The count is both the
// number of kept points and the index of the next free slot, so stepping back is a decrement.
// After a curve or a refused set the loop asks for a first point again; an answer there that is
// not a point ends the command.
struct picked {
    int32_t x[kCurveMaxPoints], y[kCurveMaxPoints];
    int count = 0;
};

void mark(int32_t x, int32_t y, bool show) { draw_node_mark(x, y, show ? app->highlight_color : int16_t{0}, 1); }

void unmark_all(const picked& p) {
    for (int i = 0; i < p.count; ++i) mark(p.x[i], p.y[i], false);
}

cmd_answer ask_point_number(int n, int32_t* x, int32_t* y) {
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "%s %d", get_string(3202), n);
    return cmd_ask(prompt, x, y);
}

}  // namespace

int16_t curve_type_of_command(int16_t id) {
    switch (id) {
        case 1014: return 1;  // cubic spline
        case 1015: return 2;  // B-spline
        case 1016: return 3;  // Bezier
        default: return 0;
    }
}

int32_t cmd_draw_curve(int16_t id) {
    const int16_t type = curve_type_of_command(id);
    if (type == 0) return 0;
    for (;;) {
        rband_clear();
        picked p;
        int32_t x = 0, y = 0;
        if (ask_point_number(1, &x, &y) != cmd_answer::point) return 0;
        p.x[0] = x;
        p.y[0] = y;
        p.count = 1;
        mark(x, y, true);
        bool leave = false;
        while (p.count < kCurveMaxPoints) {
            const cmd_answer a = ask_point_number(p.count + 1, &x, &y);
            if (a == cmd_answer::esc) break;
            // Any other answer drops the picked points: their marks are taken off and no curve is
            // made.
            if (a == cmd_answer::other) {
                leave = true;
                break;
            }
            if (a == cmd_answer::undo) {
                // Lowering the count first makes it the index of the point being dropped: with 3
                // points it becomes 2, and x[2], y[2] are unmarked.
                --p.count;
                mark(p.x[p.count], p.y[p.count], false);
                if (p.count == 0) break;  // point 1 is asked for again
                continue;
            }
            // Only the point just before is compared, so a curve may still return to an earlier
            // point and close on its start.
            if (x == p.x[p.count - 1] && y == p.y[p.count - 1]) {
                error_box(get_string(3053));
                continue;
            }
            p.x[p.count] = x;
            p.y[p.count] = y;
            ++p.count;
            mark(x, y, true);
        }
        if (leave) {
            unmark_all(p);
            return 0;
        }
        if (p.count == 0) continue;
        unmark_all(p);
        if (p.count <= 2) {
            error_box(get_string(3054));
            continue;
        }
        status_msg(get_string(3108));
        const kro_pen pen = kro_pen_current();
        undo_begin_group();
        bool off_world = false;
        const int32_t made = curve_generate(type, static_cast<int16_t>(p.count), p.x, p.y, pen.layer, pen.style,
                                            pen.weight, pen.colour, static_cast<int16_t>(KRO_TRUE), &off_world);
        undo_end_group();
        status_msg("");
        // A B-spline whose points are all one point is no curve: said like too few points.
        if (made == KRO_ERROR && !off_world) error_box(get_string(3054));
    }
}
