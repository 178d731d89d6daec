// Splitting a line set into the part before a first point and the part after a second,
// for the break, chamfer and fillet commands.
#include <vector>

#include "edit/lineset_split.h"
#include "display/drawers.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "store/vertex_layout.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"

namespace {

struct split_vertex {
    int32_t x, y;
    int16_t pen;
};

// Builds one part from its start point through the given vertices; a vertex equal to
// the one before it is left out by the builder. The committed id, kBuildNone when the
// part holds no segment (nothing is committed) or could not be committed; `empty` tells
// the two apart.
object_id build_part(const split_vertex& start, const std::vector<split_vertex>& rest, int16_t layer, int16_t style,
                     int16_t weight, int16_t cursor_colour, bool* empty) {
    *empty = true;
    if (lineset_begin(start.x, start.y, layer, style, weight, nullptr) != 0) {
        *empty = false;
        return kBuildNone;
    }
    split_vertex last = start;
    for (const split_vertex& v : rest) {
        if (v.x != last.x || v.y != last.y) *empty = false;
        last = v;
        lineset_add_vertex(v.pen, v.x, v.y);
    }
    draw_cursor_obj_2d(cursor_colour);
    return lineset_end(1, 0);
}

}  // namespace

int lineset_split(object_id id, int16_t layer, int vertex_n, const int32_t first[2], const int32_t second[2],
                  int16_t keep, int16_t cursor_colour, int second_vertex) {
    object_header* r = nullptr;
    if (cur_settings == nullptr || obj_get(id, &r) != 0 || r->type != KIND_LINESET) return -99;
    // The vertices are copied out: the record may move while the parts are committed.
    std::vector<split_vertex> v;
    split_vertex p;
    for (int n = 1; lineset_get_vertex(r, n, &p.x, &p.y, &p.pen) == 0; ++n) v.push_back(p);
    const int total = static_cast<int>(v.size());
    const int m = second_vertex > 0 ? second_vertex : vertex_n;
    if (vertex_n < 2 || vertex_n > total || m < vertex_n || m > total) return -99;
    const int16_t colour = r->color, style = r->style, weight = r->weight;

    // The first piece: vertex 1 to vertex n - 1, then the first point.
    std::vector<split_vertex> rest(v.begin() + 1, v.begin() + (vertex_n - 1));
    rest.push_back({first[0], first[1], kPenDraw});
    const int16_t saved_colour = cur_settings->current_color;
    cur_settings->current_color = colour;
    bool empty = true;
    undo_begin_group();
    const object_id part1 = build_part(v[0], rest, layer, style, weight, cursor_colour, &empty);
    if (part1 == kBuildNone && !empty) {
        undo_end_group();
        cur_settings->current_color = saved_colour;
        return -99;
    }

    // The second piece: the second point, vertex m (with keep), then the vertices after it.
    rest.assign(v.begin() + (keep == 1 ? m - 1 : m), v.end());
    const object_id part2 = build_part({second[0], second[1], kPenMove}, rest, layer, style, weight, cursor_colour,
                                       &empty);
    const bool done = part2 != kBuildNone || empty;
    if (done) {
        obj_set_flag(id, OBJ_DELETED, 1);
    } else if (part1 != kBuildNone) {
        // The line set stays whole: its first part goes again.
        obj_set_flag(part1, OBJ_DELETED, 1);
    }
    undo_end_group();
    cur_settings->current_color = saved_colour;
    return done ? 0 : -99;
}
