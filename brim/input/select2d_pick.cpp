// The selections some commands make for themselves: a window of vertices for the
// double-line commands, and one segment of a line set (or a circle or arc) for break,
// fillet, add vertex and their kind.
#include <algorithm>
#include <cstring>

#include "display/drawers.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_record.h"
#include "geometry/data_records.h"
#include "input/idle_select.h"
#include "store/vertex_layout.h"
#include "input/point_input.h"
#include "input/select2d.h"
#include "input/select2d_pick.h"
#include "input/select_record.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

// Temporarily changes the selection mode and the vertex switch, lets the user pick, and asks again
// until the pick yields something usable. The double-line selection returns with the chosen
// vertices still in the caller's list. The segment pick uses the list just to learn which object
// was hit, then turns the pick point into two vertex numbers through nearest_lineset_segment and
// leaves the list empty. Both keep the two global switches in a mode_keep, so each way out
// restores them.
constexpr int16_t kDrawDoubleLine = 1001;
constexpr int16_t kFillet = 1055;
constexpr int16_t kAddVertex = 1143;
constexpr int16_t kBreak = 1146;
constexpr int16_t kNoSelection = -99;

// The selection mode and the vertex-selection switch, put back when a pick ends.
struct mode_keep {
    // The initialisers read the globals when the object is built, so a mode_keep must be declared
    // before the first line that changes either switch. The destructor then covers each early
    // return.
    int16_t tool = app->selection_tool;
    int16_t vertices = sel_state.vertices;
    ~mode_keep() {
        app->selection_tool = tool;
        sel_state.vertices = vertices;
    }
};

// The squared distance is enough for comparing. It is worked in doubles because the square of a
// coordinate difference can exceed 32 bits.
double dist2(double ax, double ay, double bx, double by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

}  // namespace

int16_t select_pick_or_window(osl* list, const char* prompt, int loop, sel_result* result, int32_t corner1[2],
                              int32_t corner2[2]) {
    const mode_keep keep;
    sel_state.vertices = 1;
    sel_request request;
    request.command = kDrawDoubleLine;
    for (;;) {
        // Emptied on each pass, so a count above 0 at the end of the pass can come from this pass
        // alone.
        osl_unhighlight_clear(list, kDrawDoubleLine);
        if (loop) {
            app->selection_tool = 1;
            if (select_objects(list, prompt, "", &request, result) != 0) {
                osl_unhighlight_clear(list, kDrawDoubleLine);
                return kNoSelection;
            }
            // The window may have been dragged in any direction; the caller gets the low corner
            // first. A window (50, 10, 20, 40) gives corner1 (20, 10) and corner2 (50, 40).
            corner1[0] = std::min(sel_last_window[0], sel_last_window[2]);
            corner1[1] = std::min(sel_last_window[1], sel_last_window[3]);
            corner2[0] = std::max(sel_last_window[0], sel_last_window[2]);
            corner2[1] = std::max(sel_last_window[1], sel_last_window[3]);
        } else {
            int32_t x = 0, y = 0;
            int16_t key = 0;
            const int16_t id = gr_getpoint(prompt, &x, &y, &key);
            if (id != 0 || key == kResponseEsc) {
                // On a plain Esc the id is 0, so result->command tells the caller whether a
                // command or Esc ended the pick.
                result->command = id;
                osl_unhighlight_clear(list, kDrawDoubleLine);
                return kNoSelection;
            }
            // A window reaching the double-line separation to each side of the point.
            const int64_t sep = cur_settings != nullptr ? cur_settings->two_line_separation : 0;
            // The sums are made in 64 bits and then limited, so a point near the end of the
            // coordinate range does not wrap to the other side: x 2147483600 with separation 100
            // gives a right edge of 2147483647.
            corner1[0] = static_cast<int32_t>(std::max<int64_t>(int64_t{x} - sep, INT32_MIN));
            corner1[1] = static_cast<int32_t>(std::max<int64_t>(int64_t{y} - sep, INT32_MIN));
            corner2[0] = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + sep, INT32_MAX));
            corner2[1] = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + sep, INT32_MAX));
            select_by_window2d(list, corner1[0], corner1[1], corner2[0], corner2[1], 1, &request, 0);
            result->x = x, result->y = y;
            result->count = static_cast<int16_t>(list->count);
            // A window that caught nothing is not recorded; the loop asks for another point
            // instead.
            if (list->count > 0) {
                char prompt1[kMessageBufferSize];
                str_copy_n(prompt1, get_string(2500), sizeof prompt1);
                sel_record_window(KRO_DD_POINT{corner1[0], corner1[1]}, KRO_DD_POINT{corner2[0], corner2[1]}, prompt1,
                                  get_string(2501), static_cast<int16_t>(request.class_mask), kSelKindVisible, true);
            }
        }
        if (list->count > 0) return 0;
    }
}

int nearest_lineset_segment(const object_header* r, int32_t x, int32_t y, int16_t* v1, int16_t* v2) {
    vertex_layout v;
    if (r == nullptr || r->type != KIND_LINESET || !lineset_layout_of(r, &v)) return 0;
    // Larger than any squared distance between two 32-bit points (about 3.7e19), so the first
    // drawn segment always replaces it.
    double best = 1e21;
    int found = 0;
    int32_t ax, ay, bx, by;
    int16_t pen;
    lineset_get_vertex(r, 1, &ax, &ay, &pen);
    // With v.count 3, vertices 1 to 4 are read and up to three segments tested. The step that
    // copies b to a also runs after a continue, so a skipped vertex still becomes the start of the
    // next segment.
    for (int i = 2; i <= v.count + 1; ++i, ax = bx, ay = by) {
        lineset_get_vertex(r, i, &bx, &by, &pen);
        // Pen 1 means that nothing is drawn from the previous vertex to this one.
        if (pen == 1) continue;
        const double dx = double(bx) - ax, dy = double(by) - ay, len2 = dx * dx + dy * dy;
        // t is the place of the perpendicular's foot along the segment, and -1 for a segment of no
        // length, which sends it to the end-point distance. For (0, 0) to (10, 0), a pick at (4,
        // 3) gives t 0.4 and d 9; a pick at (13, 4) gives t 1.3 and d 25, from the far end.
        const double t = len2 > 0 ? ((double(x) - ax) * dx + (double(y) - ay) * dy) / len2 : -1;
        const double d = t >= 0 && t <= 1 ? dist2(x, y, ax + t * dx, ay + t * dy)
                                          : std::min(dist2(x, y, ax, ay), dist2(x, y, bx, by));
        if (d < best) best = d, found = i;
    }
    if (found == 0) return 0;
    *v1 = static_cast<int16_t>(found - 1);
    *v2 = static_cast<int16_t>(found);
    return 1;
}

int16_t pick_line_segment(osl* list, const char* prompt, int32_t* id, int16_t* v1, int16_t* v2, int32_t* x,
                          int32_t* y) {
    const int16_t command = app->current_command;
    int32_t chosen = 0;
    int16_t a = 0, b = 0;
    sel_result result;
    {
        const mode_keep keep;
        app->selection_tool = 16;
        sel_state.vertices = 0;
        sel_request request;
        request.command = command;
        request.class_mask = -1;
        // Goes round again when the picked object is of a kind the command cannot use, or is a
        // line set without a drawn segment.
        while (chosen == 0) {
            osl_unhighlight_clear(list, command);
            if (select_objects(list, prompt, "", &request, &result) != 0) {
                osl_clear(list);
                return result.command != 0 ? kNoSelection : static_cast<int16_t>(kResponseEsc);
            }
            int32_t first = 0;
            int16_t vcount = 0;
            object_header* r = nullptr;
            osl_scan_reset(list);
            // Just the first item of the list is used, whatever else the selection holds.
            if (osl_scan_next(list, &first, &vcount) != 0 || obj_locate(first, &r) != 0 || r == nullptr) {
                osl_clear(list);
                return kNoSelection;
            }
            if (r->type == KIND_LINESET) {
                if (nearest_lineset_segment(r, result.x, result.y, &a, &b)) chosen = first;
            } else if ((r->type == KIND_CIRCLE || r->type == KIND_ARC) && command == kBreak) {
                a = b = 0;
                chosen = first;
            }
        }
    }
    osl_clear(list);
    object_header* r = nullptr;
    if (obj_locate(chosen, &r) != 0 || r == nullptr) return kNoSelection;
    if (r->type == KIND_LINESET) {
        draw_lineset_segment(r, a, b, app->highlight_color);
        // The order of the two vertices tells the caller which end was meant: for segment 3 to 4
        // picked nearer vertex 4, v1 is 4 and v2 is 3.
        if (command == kFillet) {
            int32_t ax, ay, bx, by;
            int16_t pen;
            lineset_get_vertex(r, a, &ax, &ay, &pen);
            lineset_get_vertex(r, b, &bx, &by, &pen);
            if (dist2(result.x, result.y, bx, by) < dist2(result.x, result.y, ax, ay)) std::swap(a, b);
        }
    } else if (command != kFillet && command != kAddVertex) {
        draw_obj_2d(r, app->highlight_color);
    }
    *id = chosen, *v1 = a, *v2 = b, *x = result.x, *y = result.y;
    return 1;
}

// A command that selected vertices and did not put the switch back would leave the idle
// loop picking vertices only.
void sel_pick_state_clear() { sel_state.vertices = 0; }
