// The drawing of the construction-edit scenario and a listing of what a drawing holds:
//
//   segments_scenario_tool make FILE   a drawing whose view shows one world unit a pixel,
//                                      centred on (400, 300), fillet radius 50, holding
//                                      a circle and an outline of lines and arcs
//   segments_scenario_tool walk FILE   one line per live object: kind, layer, colour
//                                      and its points (line sets: vertices; circles:
//                                      centre and radius; arcs: centre, radius, start
//                                      and end)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../objects/tool/scratch_drawing.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "store/vertex_layout.h"
#include "files/file_commands.h"
#include "store/store.h"
#include "store/undo.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "segments_scenario_tool: %s\n", text.c_str());
    return 1;
}

bool commit(int kind, int32_t x, int32_t y, const void* data, int size) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, cur_settings->active_layer, 0);
    if (t == kStoreOff || obj_add_data(t, data, size) != size) return false;
    object_id id = 0;
    return obj_end_and_draw(t, &id, 1, 0) == 0 && id != 0;
}

bool circle(int32_t cx, int32_t cy, int32_t r) {
    uint8_t d[sizeof(circle_data)];
    circle_data_write({r}, d);
    return commit(KIND_CIRCLE, cx, cy, d, sizeof d);
}

bool arc(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    uint8_t d[sizeof(arc_data)];
    arc_data_write({r, sx, sy, ex, ey}, d);
    return commit(KIND_ARC, cx, cy, d, sizeof d);
}

bool line(std::initializer_list<std::pair<int32_t, int32_t>> points) {
    auto it = points.begin();
    if (lineset_begin(it->first, it->second, cur_settings->active_layer, cur_settings->current_style,
                      cur_settings->current_weight, "") != 0)
        return false;
    for (++it; it != points.end(); ++it)
        if (lineset_add_vertex(kPenDraw, it->first, it->second) == kBuildNone) return false;
    return objid_is_stored(lineset_end(1, 0));
}

int make(const char* path) {
    scratch s("krsegtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->current_style = 0;
    cur_settings->fillet_radius = 50;
    cur_settings->unit_type = 7;  // plain units, one a drawing unit
    cur_settings->points_per_unit = 1;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    undo_off();
    // The circle to break, and the outline of lines and arcs to chain-offset: a line
    // along the bottom, a half circle up at the right end, a line back along the top.
    const bool made = circle(900, 300, 60) && line({{60, 20}, {260, 20}}) &&
                      arc(260, 70, 50, 260, 20, 260, 120) && line({{260, 120}, {60, 120}});
    undo_on();
    if (!made) return fail("the objects were not made");
    const int result = zrd_write(path, "EDITS.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

int walk(const char* path) {
    scratch s("krsegtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        std::printf("kind %d layer %d colour %d", h->type, h->layer, h->color);
        if (h->type == KIND_LINESET) {
            int32_t x, y;
            int16_t pen;
            for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i)
                std::printf(" %s%d,%d", i > 1 && pen == 1 ? "m" : "", x, y);
        } else if (h->type == KIND_CIRCLE) {
            std::printf(" %d,%d r %d", h->pos_x, h->pos_y, circle_data_read(obj_data(h)).radius);
        } else if (h->type == KIND_ARC) {
            const arc_data a = arc_data_read(obj_data(h));
            std::printf(" %d,%d r %d %d,%d to %d,%d", h->pos_x, h->pos_y, a.radius, a.start_x, a.start_y, a.end_x,
                        a.end_y);
        } else {
            std::printf(" %d,%d", h->pos_x, h->pos_y);
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return make(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "walk") == 0) return walk(argv[2]);
    return fail("usage: make FILE | walk FILE");
}
