// The polygon the user draws for a fence selection.
#include <algorithm>
#include <cstring>

#include "display/primitives.h"
#include "core/recording.h"
#include "display/redraw.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "input/constraints.h"
#include "input/fence.h"
#include "input/idle_select.h"
#include "store/vertex_layout.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/select_record.h"
#include "lumerk.h"

namespace {

constexpr int16_t kUndo = 1139;
constexpr int16_t kGivenUp = -98;
constexpr int16_t kRefused = -97;
// The polygon closes by itself once this many corners follow the first.
constexpr int kMostAfterFirst = 189;

// The polygon being drawn: its corners and count; drawn again after every redraw while
// its private list is registered.
int32_t g_xs[kFenceMaxCorners], g_ys[kFenceMaxCorners];
int g_count = 0;
// The last polygon that was closed, for callers that record or repeat it.
int32_t g_last_xs[kFenceMaxCorners], g_last_ys[kFenceMaxCorners];
int16_t g_last_count = 0;

// Side i joins corners i - 1 and i, so i starts at 1 and n corners have n - 1 sides.
void draw_side(int i, int16_t colour) {
    draw_line_all_views(g_xs[i - 1], g_ys[i - 1], g_xs[i], g_ys[i], colour, 0, 0);
}

void draw_sides(int16_t colour) {
    for (int i = 1; i < g_count; ++i) draw_side(i, colour);
}

int32_t redrawn(int32_t event, osl*, int32_t, int32_t) {
    if (event == OSL_EVENT_REDRAWN) draw_sides(app->highlight_color);
    return 0;
}

// Orientation of c against the line a-b: -1, 0 or 1.
int turn(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    // The coordinates are widened before subtracting, so that large differences and their products
    // do not overflow 32 bits.
    const double v = (double(bx) - ax) * (double(cy) - ay) - (double(by) - ay) * (double(cx) - ax);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

bool within_box(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t x, int32_t y) {
    return x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) && y <= std::max(ay, by);
}

// Whether side a-b meets side c-d (touching counts).
bool sides_meet(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx, int32_t dy) {
    const int t1 = turn(ax, ay, bx, by, cx, cy), t2 = turn(ax, ay, bx, by, dx, dy);
    const int t3 = turn(cx, cy, dx, dy, ax, ay), t4 = turn(cx, cy, dx, dy, bx, by);
    // Each side has the other's ends at different turns, which covers plain crossings. Sides on
    // one line give four zeros and fall through to the box tests: (0,0)-(10,0) and (5,0)-(20,0)
    // meet because x = 5 lies within 0 to 10.
    if (t1 != t2 && t3 != t4) return true;
    if (t1 == 0 && within_box(ax, ay, bx, by, cx, cy)) return true;
    if (t2 == 0 && within_box(ax, ay, bx, by, dx, dy)) return true;
    if (t3 == 0 && within_box(cx, cy, dx, dy, ax, ay)) return true;
    if (t4 == 0 && within_box(cx, cy, dx, dy, bx, by)) return true;
    return false;
}

// The polygon's private list, registered so that a redraw draws the sides again.
struct shown_polygon {
    osl* list = nullptr;
    shown_polygon() {
        list = osl_new(0);
        // If the list cannot be made or registered, drawing goes on without it; the sides are then
        // just not repeated by a redraw.
        if (list != nullptr && osl_register(list, -3, redrawn, OSL_EVENT_REDRAWN) == nullptr) {
            osl_delete(list);
            list = nullptr;
        }
    }
    // Runs when the drawing block is left by any path. The list is unregistered before it is
    // deleted, and the count is zeroed before the redraw so that no side is drawn again.
    ~shown_polygon() {
        if (list != nullptr) {
            osl_unregister(list);
            osl_delete(list);
        }
        // The sides go with a redraw of the view, which draws the selection again.
        g_count = 0;
        redraw_views(0);
    }
};

}  // namespace

// Before any polygon has been closed the count is 0 and nothing is copied.
int16_t fence_last_polygon(int32_t* xs, int32_t* ys) {
    std::copy(g_last_xs, g_last_xs + g_last_count, xs);
    std::copy(g_last_ys, g_last_ys + g_last_count, ys);
    return g_last_count;
}

const char* fence_recorded_kind(int partial) {
    if (sel_state.vertices) return partial ? "KRO_VERTEX_SELECTION or 16" : kSelKindVertex;
    return partial ? "KRO_OBJECT_SELECTION or 16" : kSelKindObject;
}

int16_t select_by_polygon(osl* list, sel_request* request, sel_result* result, int partial, const char* suffix,
                          int loop) {
    // Twice the message size, because the suffix may add up to kMessageBufferSize - 1 characters
    // to the text already there.
    char prompt[2 * kMessageBufferSize];
    str_copy_n(prompt, get_string(2502), kMessageBufferSize);
    std::strncat(prompt, suffix != nullptr ? suffix : "", kMessageBufferSize - 1);
    rband_clear();
    int32_t x = 0, y = 0;
    int16_t key = 0;
    const int16_t first = gr_getpoint(prompt, &x, &y, &key);
    if (first != 0) {
        result->command = first;
        return kGivenUp;
    }
    if (key == kResponseEsc) return kGivenUp;
    // The tool is read again once the point has come in; if it is no longer a fence tool, the
    // point is dropped.
    if (app->selection_tool != 3 && app->selection_tool != 4) return kGivenUp;
    // Must come before sel_begin, which reads the add and remove switches to decide whether the
    // old selection is emptied.
    if (loop) sel_take_modifiers();
    if (!sel_begin(list, request, result)) return kRefused;

    int16_t recording = 0;
    // Paused while the corners are picked. Every way out of the loop below reaches the matching
    // resume, so a return must not be added in between.
    macro_record_pause(&recording);
    bool selected = false;
    {
        shown_polygon shown;
        g_count = 0;
        g_xs[0] = x, g_ys[0] = y, g_count = 1;
        bool closed = false;
        while (!closed) {
            rband_clear();
            rband_add(kBandRubberLine, g_xs[g_count - 1], g_ys[g_count - 1], 0, 0, 0, 1);
            const int16_t id = gr_getpoint(get_string(2503), &x, &y, &key);
            if (id == kUndo) {
                if (g_count <= 1) break;  // nothing left to take back: given up
                // The side is painted over in colour 0 while its end corner still counts; the
                // redraw then shows the remaining sides.
                draw_side(g_count - 1, 0);
                --g_count;
                redraw_views(0);
                continue;
            }
            if (id != 0) {
                result->command = id;
                break;
            }
            if (key == kResponseEsc) {
                closed = true;
                break;
            }
            // Snapping may move the point, so the check for a repeated corner has to follow it.
            angle_snap(g_xs[g_count - 1], g_ys[g_count - 1], &x, &y);
            if (x == g_xs[g_count - 1] && y == g_ys[g_count - 1]) {
                error_box(get_string(1215));
                continue;
            }
            // A side that runs back over the first side closes the polygon without it.
            if (g_count >= 3 && sides_meet(g_xs[g_count - 1], g_ys[g_count - 1], x, y, g_xs[0], g_ys[0], g_xs[1], g_ys[1])) {
                // Tested from three corners on, since with two the new side would start on the
                // first side and always meet it. With (0,0), (10,0), (10,10), a point at (5,-5)
                // crosses the first side and is dropped, leaving a triangle.
                closed = true;
                break;
            }
            g_xs[g_count] = x, g_ys[g_count] = y;
            ++g_count;
            draw_side(g_count - 1, app->highlight_color);
            // 189 corners after the first make 190, and the closing corner fills the 191 places of
            // the arrays.
            if (g_count - 1 >= kMostAfterFirst) closed = true;
        }
        rband_clear();
        if (closed && g_count >= 3) {
            // The tests in fence.cpp need the first corner repeated at the end, so a triangle is
            // passed on with a count of 4.
            if (g_xs[g_count - 1] != g_xs[0] || g_ys[g_count - 1] != g_ys[0]) {
                g_xs[g_count] = g_xs[0], g_ys[g_count] = g_ys[0];
                ++g_count;
                draw_side(g_count - 1, app->highlight_color);
            }
            selected = select_in_polygon(list, 1, request, g_xs, g_ys, g_count, partial) > 0;
            result->count = static_cast<int16_t>(list->count);
            // Kept even when nothing was toggled. The copy is needed because g_count is zeroed as
            // the block ends, before the polygon is recorded.
            g_last_count = static_cast<int16_t>(g_count);
            std::copy(g_xs, g_xs + g_count, g_last_xs);
            std::copy(g_ys, g_ys + g_count, g_last_ys);
        }
    }
    macro_record_resume(recording);
    // A closed polygon that toggled nothing ends here too, as does one with fewer than three
    // corners.
    if (!selected) return kGivenUp;
    if (loop)
        sel_record_polygon(g_last_xs, g_last_ys, g_last_count, get_string(2504),
                           static_cast<int16_t>(request->class_mask), fence_recorded_kind(partial), !sel_state.remove);
    return 0;
}
