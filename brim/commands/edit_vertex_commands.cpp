// The vertex commands (see edit_vertex_commands.h). A line set is picked by point; the
// segment or vertex nearest the pick is the one worked on, and the pick point is where a
// move starts from.
#include "commands/edit_vertex_commands.h"

#include <limits>

#include "api/api_list_ops.h"
#include "api/api_osl.h"
#include "api/api_select.h"
#include "api/api_vertex.h"
#include "api/least_edit.h"
#include "commands/least_commands.h"
#include "commands/segment_objects.h"
#include "commands/segment_pick.h"
#include "frame/message_boxes.h"
#include "frame/windows.h"
#include "geometry/geo2d.h"
#include "input/osl.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

// Gives -1 for an empty list. On equal distances the lower index wins, so at the shared corner of
// a closed outline vertex 0 is found, not the last one.
int lineset_nearest_vertex(const std::vector<trim_vertex>& v, seg_point p) {
    int best = -1;
    double best_d = std::numeric_limits<double>::max();
    for (size_t i = 0; i < v.size(); ++i) {
        const double d = geo_distance(p.x, p.y, v[i].p.x, v[i].p.y);
        if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

namespace {

constexpr int16_t kOwn = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int16_t kHighlight = static_cast<int16_t>(KRO_HIGHLIGHT);
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kRubberLine = 1;
constexpr int16_t kPenDraw = 2;

// What one pick found: the line set, the pick point, and the answer of the pick.
enum class pick { lineset, again, end };

// Separates a pick that missed, after which the user may try again, from one that ends the
// command. With pick::lineset, obj has at least two vertices, so a first segment exists.
pick pick_lineset(osl* list, int32_t prompt, seg_object* obj, seg_point* at) {
    osl_clear(list);
    KRO_DD_POINT point{};
    const int16_t got = KroSelectbyPoint(list, get_string(prompt), 2, static_cast<int16_t>(KRO_FALSE),
                                         static_cast<int16_t>(KRO_TRUE), &point,
                                         static_cast<int16_t>(KRO_SEL2D_LINESETS));
    if (got == static_cast<int16_t>(KRO_WARNING)) return pick::again;
    if (got != kOk) return pick::end;
    int32_t id = 0;
    int16_t vertices = 0;
    // The pick's result is read back from the list, and an object that cannot be read or is no
    // line set just leads to another pick.
    osl_scan_reset(list);
    if (osl_scan_next(list, &id, &vertices) != 0) return pick::again;
    if (!seg_object_read(id, obj) || obj->kind != KIND_LINESET || obj->verts.size() < 2) return pick::again;
    *at = {point.x, point.y};
    return pick::lineset;
}

// The frame every vertex command shares: a private list for the picks, the selection in
// its own colours meanwhile with its re-highlight off, single picks by point. `one`
// handles one pick: true to pick again.
template <class F>
int32_t vertex_command(int32_t prompt, F one) {
    // Without a private list nothing has been changed on the screen yet, so the command can simply
    // return.
    osl* list = KroCreateLocalOsl(-2, nullptr, 512);
    if (list == nullptr) return 0;
    KroObjDraw(nullptr, kOwn);
    KroOslRedraw(nullptr, static_cast<int16_t>(KRO_FALSE));
    // Every way out is a break, so the clean-up below runs in all cases: the highlight and the
    // list redraw switched off above are restored there. `one` must therefore report through its
    // result, not end the command itself.
    for (;;) {
        seg_object obj;
        seg_point at{};
        const pick got = pick_lineset(list, prompt, &obj, &at);
        if (got == pick::end) break;
        if (got == pick::again) continue;
        osl_clear(list);
        if (!one(obj, at)) break;
    }
    rband_clear();
    osl_clear(list);
    KroObjDraw(nullptr, kHighlight);
    KroFreeLocalOsl(list);
    KroOslRedraw(nullptr, static_cast<int16_t>(KRO_TRUE));
    return 0;
}

// The vertices to move for the given ones: on a closed line set (last vertex on the
// first) the first and the last go together, so that the outline stays closed.
std::vector<int16_t> with_closing_twin(const seg_object& obj, std::vector<int16_t> which) {
    // A closed square has five vertices, so last is 4: {0} becomes {0, 4} and {3, 4} becomes {3,
    // 4, 0}. Open sets and those with fewer than three vertices come back unchanged.
    const size_t last = obj.verts.size() - 1;
    if (last < 2 || !(obj.verts[0].p == obj.verts[last].p)) return which;
    // The count is fixed before the loop. Were the added twins examined too, 0 would add the last
    // vertex, that would add 0 again, and the loop would not end.
    const size_t n = which.size();
    for (size_t i = 0; i < n; ++i) {
        if (which[i] == 0) which.push_back(static_cast<int16_t>(last));
        if (static_cast<size_t>(which[i]) == last) which.push_back(0);
    }
    return which;
}

}  // namespace

int32_t cmd_add_vertex(int16_t) {
    return vertex_command(3422, [](const seg_object& obj, seg_point at) {
        const int k = seg_nearest_segment(obj.verts, at);
        if (k < 0) return true;
        const seg_point a = obj.verts[static_cast<size_t>(k)].p, b = obj.verts[static_cast<size_t>(k) + 1].p;
        KroEditDraw(obj.id, kHighlight);
        // Two rubber lines, one from each end of the segment, preview the halves it will be split
        // into.
        rband_add(kRubberLine, a.x, a.y, 0, 0, 0, 1);
        rband_add(kRubberLine, b.x, b.y, 0, 0, 0, 1);
        seg_point to = at;
        const seg_answer got = seg_ask_point(get_string(3423), &to);
        rband_clear();
        if (got != seg_answer::point) {
            KroEditDraw(obj.id, kOwn);
            // Esc drops this segment and returns to picking; any other answer without a point ends
            // the command.
            return got == seg_answer::esc;
        }
        const KRO_DD_POINT point{to.x, to.y};
        int32_t made = 0;
        // k is the index of the segment's first vertex, which tells the call where in the line set
        // the new one goes. The point is given in absolute coordinates.
        if (KroVertexAdd(obj.id, static_cast<int16_t>(k), &point, kPenDraw,
                         static_cast<int16_t>(KRO_ABS_UNITS), kOwn, &made) != kOk) {
            error_box(get_string(1233));
            // The object was highlighted above, so a failure has to return it to its own colours
            // here.
            KroEditDraw(obj.id, kOwn);
        }
        return true;
    });
}

int32_t cmd_delete_vertex(int16_t) {
    return vertex_command(3400, [](const seg_object& obj, seg_point at) {
        const int v = lineset_nearest_vertex(obj.verts, at);
        if (v < 0) return true;
        // A line set of one segment goes whole.
        if (obj.verts.size() <= 2) {
            // pick_lineset lets through no fewer than two vertices, so this is exactly two;
            // removing one would leave a lone point.
            KroEditDelete(obj.id);
            return true;
        }
        int32_t made = 0;
        if (KroVertexDelete(obj.id, static_cast<int16_t>(v), kOwn, &made) != kOk) {
            error_box(get_string(1300));
            KroEditDraw(obj.id, kOwn);
        }
        return true;
    });
}

int32_t cmd_move_vertex(int16_t) {
    return vertex_command(3401, [](const seg_object& obj, seg_point at) {
        const int v = lineset_nearest_vertex(obj.verts, at);
        if (v < 0) return true;
        const seg_point p = obj.verts[static_cast<size_t>(v)].p;
        KroEditDraw(obj.id, kHighlight);
        rband_add(kRubberLine, p.x, p.y, 0, 0, 0, 1);
        seg_point to = at;
        const seg_answer got = seg_ask_point(get_string(3031), &to);
        rband_clear();
        if (got != seg_answer::point) {
            KroEditDraw(obj.id, kOwn);
            // Here each answer without a point, Esc included, ends the command, unlike in
            // cmd_add_vertex.
            return false;
        }
        int32_t made = 0;
        // The shift is measured from the pick point, not from the vertex: vertex (100, 100), pick
        // (103, 98) and target (203, 98) move it by (100, 0) to (200, 100). On a closed outline
        // the twin vertex gets the same shift.
        if (lineset_move_vertices(obj.id, with_closing_twin(obj, {static_cast<int16_t>(v)}), to.x - at.x, to.y - at.y, kOwn, &made) != kOk) {
            error_box(get_string(1233));
            KroEditDraw(obj.id, kOwn);
        }
        return true;
    });
}

// Asks for two points after the pick, and only the difference between them counts, so the base
// point need not lie on the segment.
int32_t cmd_move_segment() {
    return vertex_command(1132, [](const seg_object& obj, seg_point at) {
        const int k = seg_nearest_segment(obj.verts, at);
        if (k < 0) return true;
        const seg_point a = obj.verts[static_cast<size_t>(k)].p, b = obj.verts[static_cast<size_t>(k) + 1].p;
        KroEditDraw(obj.id, kHighlight);
        seg_point from = at;
        seg_answer got = seg_ask_point(get_string(2403), &from);
        if (got != seg_answer::point) {
            KroEditDraw(obj.id, kOwn);
            // Esc at the base point returns to picking, while at the target point below it ends
            // the command.
            return got == seg_answer::esc;
        }
        // Added only once the base point is known, so the preview accompanies just the second
        // question.
        rband_add(kRubberLine, a.x, a.y, 0, 0, 0, 1);
        rband_add(kRubberLine, b.x, b.y, 0, 0, 0, 1);
        seg_point to = from;
        got = seg_ask_point(get_string(3031), &to);
        rband_clear();
        if (got != seg_answer::point) {
            KroEditDraw(obj.id, kOwn);
            return false;
        }
        // Both ends move; the neighbouring segments stretch with them.
        int32_t made = 0;
        // The first segment of a closed triangle, with four vertices, gives {0, 1} and then the
        // twin 3, so the outline does not open at its start.
        const std::vector<int16_t> ends =
            with_closing_twin(obj, {static_cast<int16_t>(k), static_cast<int16_t>(k + 1)});
        cursor_wait_begin();
        const int16_t moved = lineset_move_vertices(obj.id, ends, to.x - from.x, to.y - from.y, kOwn, &made);
        cursor_wait_end();
        // Checked after the wait cursor has ended, so the message box does not appear under it.
        if (moved != kOk) {
            error_box(get_string(1233));
            KroEditDraw(obj.id, kOwn);
        }
        return true;
    });
}
