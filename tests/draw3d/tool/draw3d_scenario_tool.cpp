// Writes out what a drawing file holds in 3D:
//
//   draw3d_scenario_tool make FILE   an empty drawing in plain units (one unit a drawing
//                                    unit), solid lines on layer 2 in colour 4
//   draw3d_scenario_tool walk FILE   one line per live object: kind, layer, colour and,
//                                    for 3D line sets and faces, the vertices x,y,z; for
//                                    other objects the reference point
#include <cstdio>
#include <cstring>
#include <string>

#include "../../objects/tool/scratch_drawing.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "files/file_commands.h"
#include "store/store.h"
#include "store/vertex_layout.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "draw3d_scenario_tool: %s\n", text.c_str());
    return 1;
}

int make(const char* path) {
    scratch s("krdraw3dtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->current_style = 0;
    cur_settings->unit_type = 7;
    cur_settings->points_per_unit = 1;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    const int result = zrd_write(path, "BOX.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

int walk(const char* path) {
    scratch s("krdraw3dtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        std::printf("kind %d layer %d colour %d %d,%d,%d", h->type, h->layer, h->color, h->pos_x, h->pos_y, h->pos_z);
        vertex_layout v;
        const bool has = h->type == KIND_FACE_3D ? face3d_layout_of(h, &v)
                         : h->type == KIND_LINESET_3D ? lineset_layout_of(h, &v)
                                                       : false;
        for (int i = 0; has && i < v.count; ++i) {
            int32_t d[3];
            vertex_offsets(v, i, &d[0], &d[1], &d[2]);
            std::printf(" %d,%d,%d", h->pos_x + d[0], h->pos_y + d[1], h->pos_z + d[2]);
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
