// The vertex commands (see edit_vertex_commands.h). Add vertex and move segment pick a
// segment of a line set; delete vertex and move vertex select vertices through the
// selection loop in vertex mode, and a move takes every selected vertex along.
#include "edit/edit_vertex_commands.h"

#include <algorithm>
#include <limits>

#include "api/api_list_ops.h"
#include "draw/bubble_grid.h"
#include "display/draw_interface.h"
#include "display/draw_lists.h"
#include "query/properties.h"
#include "store/osl_interface.h"
#include "api/api_select.h"
#include "api/api_vertex.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/assoc_records.h"
#include "store/object_queries.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "draw/circle_commands.h"
#include "draw/cline_commands.h"
#include "draw/contour_command.h"
#include "draw/curve_commands.h"
#include "edit/edit_arcs.h"
#include "edit/edit_commands.h"
#include "edit/edit_extrude.h"
#include "edit/break_commands.h"
#include "edit/corner_commands.h"
#include "draw/divide_command.h"
#include "draw/dline_command.h"
#include "draw/draw3d_commands.h"
#include "draw/line_commands.h"
#include "edit/offset_commands.h"
#include "edit/trim_commands.h"
#include "edit/segment_alter.h"
#include "draw/segment_objects.h"
#include "draw/segment_pick.h"
#include "core/message_boxes.h"
#include "core/wait_cursor.h"
#include "geometry/geo2d.h"
#include "core/app_record.h"
#include "core/memory.h"
#include "input/idle_select.h"
#include "store/osl.h"
#include "input/osl_ops.h"
#include "input/select2d.h"
#include "input/select2d_pick.h"
#include "input/select_tools.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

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
constexpr int16_t kPicked = 1;           // pick_line_segment found a segment
constexpr int16_t kEndedByPoint = -97;   // the vertex selection was ended by a point
constexpr int16_t kDragMove = 1120;      // drag image of moved vertices with their neighbours
constexpr int kVertexTools = 63;
constexpr int16_t kSinglePicks = 16;

// The selection in its own colours while a vertex command runs, its re-highlight off,
// and a private list for the command's own picks; undone by `end`.
struct vertex_frame {
    osl* list = nullptr;
    vertex_frame() {
        list = KroCreateLocalOsl(-2, nullptr, 512);
        if (list == nullptr) return;
        KroObjDraw(nullptr, kOwn);
        KroOslRedraw(nullptr, static_cast<int16_t>(KRO_FALSE));
    }
    vertex_frame(const vertex_frame&) = delete;
    vertex_frame& operator=(const vertex_frame&) = delete;
    ~vertex_frame() {
        if (list == nullptr) return;
        rband_clear();
        osl_unhighlight_clear(list, 0);
        KroOslRedraw(nullptr, static_cast<int16_t>(KRO_TRUE));
        KroObjDraw(nullptr, kHighlight);
        KroFreeLocalOsl(list);
    }
};

// The vertices to move for the given ones: on a closed line set (last vertex on the
// first) the first and the last go together, so that the outline stays closed.
std::vector<int16_t> with_closing_twin(const seg_object& obj, std::vector<int16_t> which) {
    const size_t last = obj.verts.size() - 1;
    if (last < 2 || !(obj.verts[0].p == obj.verts[last].p)) return which;
    const size_t n = which.size();
    for (size_t i = 0; i < n; ++i) {
        if (which[i] == 0) which.push_back(static_cast<int16_t>(last));
        if (static_cast<size_t>(which[i]) == last) which.push_back(0);
    }
    return which;
}

// Moves the listed vertices (whole listed line sets with all theirs) by (dx, dy), each
// line set rebuilt once, all in one undo group: the number of line sets refused.
int move_listed_vertices(osl* list, int32_t dx, int32_t dy) {
    struct entry {
        int32_t id;
        std::vector<int16_t> which;
    };
    std::vector<entry> entries;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        entry e{id, {}};
        if (vcount > 0) {
            osl_vertex_reset(list);
            for (int v = osl_vertex_next(list); v != -99; v = osl_vertex_next(list))
                if (v > 0) e.which.push_back(static_cast<int16_t>(v - 1));
        }
        entries.push_back(std::move(e));
    }
    int refused = 0;
    undo_begin_group();
    for (entry& e : entries) {
        seg_object obj;
        if (!seg_object_read(e.id, &obj) || obj.kind != KIND_LINESET || obj.verts.size() < 2) {
            ++refused;
            continue;
        }
        if (e.which.empty())
            for (size_t i = 0; i < obj.verts.size(); ++i) e.which.push_back(static_cast<int16_t>(i));
        int32_t made = 0;
        if (lineset_move_vertices(e.id, with_closing_twin(obj, e.which), dx, dy, kOwn, &made) != kOk) ++refused;
    }
    undo_end_group();
    return refused;
}

// Asks for the To point with the listed vertices following the cursor from `from` and
// moves them there: true when the command goes on picking, false when it ends.
bool drag_listed_vertices(osl* list, seg_point from) {
    osl_draw_vertex_marks(list, 0, kDragMove);  // erased while they are dragged
    osl_move_vertices(list, kDragMove, from.x, from.y);
    seg_point to = from;
    const seg_answer got = seg_ask_point(get_string(3031), &to);
    rband_clear();
    if (got != seg_answer::point) {
        osl_draw_vertex_marks(list, -1, kDragMove);
        return false;
    }
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    cursor_wait_begin();
    const bool fits = dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX;
    const int refused = fits ? move_listed_vertices(list, static_cast<int32_t>(dx), static_cast<int32_t>(dy)) : 1;
    cursor_wait_end();
    if (refused != 0) error_box(get_string(1233));
    osl_clear(list);
    return true;
}

// One segment picked for a command: the line set read, its two vertices from 0.
struct picked_segment {
    seg_object obj;
    int16_t a = 0, b = 0;
    seg_point at{};
};

// 1 with a segment of a line set, 0 to pick again, -1 to end (Esc or a command).
int pick_segment(osl* list, int32_t prompt, picked_segment* out) {
    int32_t id = 0, x = 0, y = 0;
    int16_t v1 = 0, v2 = 0;
    const int16_t got = pick_line_segment(list, get_string(prompt), &id, &v1, &v2, &x, &y);
    if (got != kPicked) return -1;
    if (!seg_object_read(id, &out->obj) || out->obj.kind != KIND_LINESET || v1 < 1 || v2 < 1 ||
        static_cast<size_t>(std::max(v1, v2)) > out->obj.verts.size()) {
        KroEditDraw(id, kOwn);
        return 0;
    }
    out->a = static_cast<int16_t>(v1 - 1);
    out->b = static_cast<int16_t>(v2 - 1);
    out->at = {x, y};
    return 1;
}

}  // namespace

int32_t cmd_add_vertex(int16_t) {
    vertex_frame f;
    if (f.list == nullptr) return 0;
    for (;;) {
        picked_segment s;
        const int got = pick_segment(f.list, 3422, &s);
        if (got < 0) break;
        if (got == 0) continue;
        const seg_point a = s.obj.verts[static_cast<size_t>(s.a)].p, b = s.obj.verts[static_cast<size_t>(s.b)].p;
        rband_add(kRubberLine, a.x, a.y, 0, 0, 0, 1);
        rband_add(kRubberLine, b.x, b.y, 0, 0, 0, 1);
        seg_point to = s.at;
        const seg_answer answer = seg_ask_point(get_string(3423), &to);
        rband_clear();
        if (answer != seg_answer::point) {
            KroEditDraw(s.obj.id, kOwn);
            if (answer == seg_answer::esc) continue;
            break;
        }
        const KRO_DD_POINT point{to.x, to.y};
        int32_t made = 0;
        if (KroVertexAdd(s.obj.id, std::min(s.a, s.b), &point, kPenDraw, static_cast<int16_t>(KRO_ABS_UNITS), kOwn,
                         &made) != kOk) {
            error_box(get_string(1233));
            KroEditDraw(s.obj.id, kOwn);
        }
    }
    return 0;
}

int32_t cmd_delete_vertex(int16_t) {
    vertex_frame f;
    if (f.list == nullptr) return 0;
    const int16_t saved_vertices = sel_state.vertices, saved_tool = app->selection_tool;
    sel_state.vertices = 1;
    app->selection_tool = kSinglePicks;
    for (;;) {
        osl_unhighlight_clear(f.list, 1145);
        sel_request request;
        request.command = 1145;
        sel_result result;
        if (select_objects(f.list, get_string(3400), "", &request, &result) != 0) break;
        if (f.list->count == 0) continue;
        int32_t id = 0;
        int16_t vcount = 0;
        osl_scan_reset(f.list);
        if (osl_scan_next(f.list, &id, &vcount) != 0 || vcount <= 0) break;
        osl_vertex_reset(f.list);
        const int vertex = osl_vertex_next(f.list);
        if (vertex < 1) break;
        seg_object obj;
        if (!seg_object_read(id, &obj) || obj.kind != KIND_LINESET) continue;
        osl_clear(f.list);
        // A line set of one segment goes whole.
        if (obj.verts.size() <= 2) {
            KroEditDelete(id);
            continue;
        }
        int32_t made = 0;
        if (KroVertexDelete(id, static_cast<int16_t>(vertex - 1), kOwn, &made) != kOk) {
            error_box(get_string(1300));
            KroEditDraw(id, kOwn);
        }
    }
    app->selection_tool = saved_tool;
    sel_state.vertices = saved_vertices;
    return 0;
}

int32_t cmd_move_vertex(int16_t) {
    vertex_frame f;
    if (f.list == nullptr) return 0;
    char second[81];
    str_copy_n(second, get_string(3497), sizeof second);
    const int16_t saved_vertices = sel_state.vertices;
    sel_state.vertices = 1;
    seltool_enable(kVertexTools);
    for (;;) {
        osl_unhighlight_clear(f.list, 1144);
        rband_clear();
        // Vertices are picked (Shift adds) until a point outside the selection ends the
        // picking: that point is where the move starts from.
        sel_request request;
        request.command = 1144;
        sel_result result;
        const char* suffix = "";
        int16_t got;
        while ((got = select_objects(f.list, get_string(3401), suffix, &request, &result)) == 0) suffix = second;
        if (got != kEndedByPoint) break;
        if (f.list->count == 0) continue;
        if (!drag_listed_vertices(f.list, {result.x, result.y})) break;
        // Associative objects over the moved vertices follow them.
        assoc_update_modified();
    }
    seltool_enable(-1);
    sel_state.vertices = saved_vertices;
    return 0;
}

int32_t cmd_move_segment() {
    vertex_frame f;
    if (f.list == nullptr) return 0;
    for (;;) {
        picked_segment s;
        const int got = pick_segment(f.list, 1132, &s);
        if (got < 0) break;
        if (got == 0) continue;
        osl_clear(f.list);
        const KRO_OSL_OBJECT ends[2] = {{s.obj.id, static_cast<int16_t>(s.a + 1), 0},
                                        {s.obj.id, static_cast<int16_t>(s.b + 1), 0}};
        for (const KRO_OSL_OBJECT& e : ends) osl_pick_toggle(f.list, 0, &e);
        seg_point from = s.at;
        const seg_answer answer = seg_ask_point(get_string(2403), &from);
        if (answer == seg_answer::esc) {
            osl_unhighlight_clear(f.list, 1188);
            KroEditDraw(s.obj.id, kOwn);
            continue;
        }
        if (answer != seg_answer::point) break;
        // Both ends move; the neighbouring segments stretch with them.
        if (!drag_listed_vertices(f.list, from)) break;
    }
    return 0;
}
