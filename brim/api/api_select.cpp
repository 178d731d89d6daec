// The developer interface's 2D selection by point and window.
#include "api/api_select.h"

#include <string>

#include "core/api_address.h"
#include "input/prompted.h"
#include "core/drawing_records.h"
#include "core/app_record.h"
#include "input/fence.h"
#include "input/idle_select.h"
#include "input/select_tools.h"
#include "store/vertex_layout.h"
#include "input/select2d.h"
#include "input/select_record.h"
#include "kro_constants.h"

namespace {

// Include KRO_FALSE removes what is found; anything else adds it. The switches stay.
void set_include(int16_t include) {
    // The two flags are written as opposites, so exactly one of them is set when the engine runs.
    sel_state.remove = include == KRO_FALSE ? 1 : 0;
    sel_state.add = include == KRO_FALSE ? 0 : 1;
}

// A null list stands for the current drawing's own selection. With no drawing open the result is
// null as well, which the callers must check.
osl* list_or_own(osl* list) { return list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr); }

// Asks for a point: 0 with button 1, KRO_ABORT with button 2, KRO_ERROR on Esc.
int16_t ask_point(const char* prompt, KRO_DD_POINT* p) {
    // Starts at 0 so that a request which ends without reporting a button falls through to
    // KRO_ERROR.
    int16_t button = 0, menu = 0;
    // Paired with the call after the point request and before the button is looked at, so every
    // way out leaves it at 1.
    seltool_enable(0);
    KroGetPoint(prompt, p, &button, &menu);
    seltool_enable(1);
    if (button == 1) return 0;
    return button == 2 ? static_cast<int16_t>(KRO_ABORT) : static_cast<int16_t>(KRO_ERROR);
}

}  // namespace

int16_t select_polygon_from_user(osl* list, int16_t partial, int32_t class_mask, int32_t* xs, int32_t* ys,
                                 int16_t* count) {
    *count = 0;
    // The polygon selection works in the fence modes; the caller's mode comes back after.
    const int16_t tool = app->selection_tool;
    app->selection_tool = static_cast<int16_t>(partial ? 4 : 3);
    sel_request request;
    request.mode = 4;
    request.class_mask = class_mask;
    sel_result result;
    const int16_t got = select_by_polygon(list, &request, &result, partial, "", 0);
    // Put back before the result is tested, so a selection that fails leaves the caller's mode in
    // place too.
    app->selection_tool = tool;
    if (got != 0) return static_cast<int16_t>(KRO_ERROR);
    // What is recorded is the polygon the user actually drew.
    *count = fence_last_polygon(xs, ys);
    return static_cast<int16_t>(KRO_OK);
}

int32_t select_engine_mask(int16_t class_mask) {
    // These two are negative and must skip the masking, which would turn -1 into 255 and -97 into
    // 159.
    if (class_mask == -1 || class_mask == -97) return class_mask;
    // Keeps the low eight bits: 300 becomes 44.
    return class_mask & (1 | 2 | 4 | 8 | 16 | 32 | 64 | 128);
}

// With usage KRO_TRUE the given point is used; otherwise the user is asked and the answer is
// written back through point. KRO_WARNING means that the list did not change in size, and only a
// successful call is recorded.
extern "C" int16_t KroSelectbyPoint(osl* list, const char* prompt, int16_t mode, int16_t usage, int16_t include,
                                    KRO_DD_POINT* point, int16_t class_mask) {
    list = list_or_own(list);
    if (list == nullptr || point == nullptr) return static_cast<int16_t>(KRO_ERROR);
    if (usage != KRO_TRUE) {
        const int16_t r = ask_point(prompt, point);
        if (r != 0) return r;
    }
    set_include(include);
    // The vertex switch is borrowed for this call: saved here, set from mode, and restored as soon
    // as the engine returns.
    const int16_t vertices = sel_state.vertices;
    sel_state.vertices = mode == KRO_VERTEX_SELECTION ? 1 : 0;
    sel_request request;
    // Vertex selection hits line-set vertices only, so that the item names the vertex.
    request.mode = mode == KRO_VERTEX_SELECTION ? 1 : 16;
    request.class_mask = select_engine_mask(class_mask);
    int16_t vertex = 0;
    int stop = 0;
    // Success is judged by a change of the count, so taking an object out counts as much as adding
    // one.
    const int before = list->count;
    select_by_point2d(list, point->x, point->y, 1, &request, &vertex, &stop);
    sel_state.vertices = vertices;
    if (list->count == before) return static_cast<int16_t>(KRO_WARNING);
    sel_record_point(*point, prompt, class_mask, mode == KRO_VERTEX_SELECTION ? kSelKindVertex : kSelKindObject,
                     include != KRO_FALSE);
    return static_cast<int16_t>(KRO_OK);
}

// Works like the point call with two corners, but a selection that toggles nothing answers
// KRO_ERROR here, not KRO_WARNING. Asked corners are written back through c1 and c2.
extern "C" int16_t KroSelectbyWindow(osl* list, const char* prompt1, const char* prompt2, int16_t mode, int16_t usage,
                                     int16_t include, KRO_DD_POINT* c1, KRO_DD_POINT* c2, int16_t class_mask) {
    list = list_or_own(list);
    if (list == nullptr || c1 == nullptr || c2 == nullptr) return static_cast<int16_t>(KRO_ERROR);
    // A missing second prompt repeats the first, both when asking and in the recorded line.
    if (prompt2 == nullptr) prompt2 = prompt1;
    if (usage != KRO_TRUE) {
        // Button 2 at the second corner goes back to the first.
        for (;;) {
            int16_t r = ask_point(prompt1, c1);
            if (r != 0) return r == static_cast<int16_t>(KRO_ERROR) ? static_cast<int16_t>(KRO_ERROR)
                                                                     : static_cast<int16_t>(KRO_ABORT);
            r = ask_point(prompt2, c2);
            if (r == 0) break;
            if (r == static_cast<int16_t>(KRO_ERROR)) return r;
        }
    }
    set_include(include);
    const int16_t vertices = sel_state.vertices;
    // Both vertex modes turn the switch on; they differ in the request's mode, 4 for
    // KRO_VERTEX_VISIBLE and 0 for the others.
    sel_state.vertices = mode == KRO_VERTEX_SELECTION || mode == KRO_VERTEX_VISIBLE ? 1 : 0;
    sel_request request;
    request.mode = mode == KRO_VERTEX_VISIBLE ? 4 : 0;
    request.class_mask = select_engine_mask(class_mask);
    const int toggled = select_by_window2d(list, c1->x, c1->y, c2->x, c2->y, 1, &request, 0);
    sel_state.vertices = vertices;
    if (toggled == 0) return static_cast<int16_t>(KRO_ERROR);
    const char* kind = mode == KRO_VERTEX_SELECTION ? kSelKindVertex
                       : mode == KRO_VERTEX_VISIBLE ? kSelKindVisible
                                                    : kSelKindObject;
    sel_record_window(*c1, *c2, prompt1, prompt2, class_mask, kind, include != KRO_FALSE);
    return static_cast<int16_t>(KRO_OK);
}

extern "C" int16_t KroSelectbyPolygon(osl* list, const char* prompt, int16_t mode, int16_t usage, int16_t include,
                                      int32_t* xs, int32_t* ys, int16_t count, int16_t class_mask) {
    list = list_or_own(list);
    if (list == nullptr) return static_cast<int16_t>(KRO_ERROR);
    set_include(include);
    const int16_t vertices = sel_state.vertices;
    // Here mode is tested by bits. Bit 4 turns the vertex switch on and bit 2 turns it off,
    // winning when both are set; with neither, the switch keeps its value. Bit 16 makes the
    // polygon a crossing one.
    if (mode & 4) sel_state.vertices = 1;
    if (mode & 2) sel_state.vertices = 0;
    const int partial = (mode & 16) != 0 ? 1 : 0;
    sel_request request;
    request.mode = static_cast<int16_t>(partial ? 4 : 3);
    request.class_mask = select_engine_mask(class_mask);
    // The corners actually used: given ones, closed, or those the user drew; these are
    // what a recording replays.
    int32_t px[kFenceMaxCorners + 1], py[kFenceMaxCorners + 1];
    int16_t n = 0;
    int toggled = 0;
    if (usage == KRO_TRUE) {
        // The limit of kFenceMaxCorners - 1 leaves room for the closing corner added below. An
        // empty polygon may come with null arrays.
        if (count < 0 || count > kFenceMaxCorners - 1 || (count > 0 && (xs == nullptr || ys == nullptr)) ||
            !api_array_fits(xs, count, sizeof *xs) || !api_array_fits(ys, count, sizeof *ys)) {
            // This early return does not reach the common restore below, so the switch is put back
            // here.
            sel_state.vertices = vertices;
            return static_cast<int16_t>(KRO_ERROR);
        }
        for (; n < count; ++n) px[n] = xs[n], py[n] = ys[n];
        // An open outline gets its first corner again at the end: three corners become n = 4,
        // while four corners whose last equals the first stay at 4.
        if (n > 0 && (px[n - 1] != px[0] || py[n - 1] != py[0])) px[n] = px[0], py[n] = py[0], ++n;
        seltool_enable(0);
        toggled = select_in_polygon(list, 1, &request, px, py, n, partial);
    } else {
        seltool_enable(0);
        // The mask passed on has already been through select_engine_mask, since the callee uses it
        // as it comes. It answers only success or failure, so toggled becomes a plain flag.
        if (select_polygon_from_user(list, static_cast<int16_t>(partial), request.class_mask, px, py, &n) ==
            static_cast<int16_t>(KRO_OK))
            toggled = 1;
    }
    sel_state.vertices = vertices;
    if (toggled == 0) return static_cast<int16_t>(KRO_ERROR);
    std::string kind = mode == 1 ? kSelKindVertex : mode == 4 ? kSelKindVisible : kSelKindObject;
    // A crossing polygon keeps its crossing bit, so that the replay selects as much.
    if (partial) kind += " or 16";
    sel_record_polygon(px, py, n, prompt, class_mask, kind.c_str(), include != KRO_FALSE);
    return static_cast<int16_t>(KRO_OK);
}
