// The drawing of the line-command scenario and a listing of what a drawing file holds:
//
//   objects_scenario_tool make FILE   an empty drawing whose view shows one world unit a
//                                     pixel, centred on (400, 300), written to FILE
//   objects_scenario_tool shapes FILE the same drawing holding a circle and two line
//                                     sets to draw tangents, parallels and
//                                     perpendiculars to
//   objects_scenario_tool walls FILE  the empty drawing with a double-line separation of
//                                     200, centred
//   objects_scenario_tool locked FILE the empty drawing with a line (100,500)-(300,500)
//                                     on layer 3, which is locked
//   objects_scenario_tool metric FILE the empty drawing in millimetres shown as whole
//                                     numbers, one unit a millimetre, its view ten
//                                     units a pixel centred on (4000, 3000)
//   objects_scenario_tool unset FILE  the empty drawing saved with layer 0 current and no
//                                     text or TrueType settings
//   objects_scenario_tool walk FILE   one line per live object: kind, layer, colour,
//                                     style, weight and, for line sets and nodes, the
//                                     vertices (with a move marked "m")
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_drawing.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/transform.h"
#include "store/vertex_layout.h"
#include "files/file_commands.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "objects_scenario_tool: %s\n", text.c_str());
    return 1;
}

// A stored object in the drawing's pen (layer 2, colour 4, style 2).
bool add(int kind, int32_t x, int32_t y, const std::vector<int32_t>& words, int16_t count = -1, int layer = 2) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, layer, 0);
    if (t == kStoreOff) return false;
    std::vector<uint8_t> body;
    if (count >= 0) {  // a line set: the count, no pen flags, then the offsets
        body.push_back(static_cast<uint8_t>(count));
        body.push_back(0);
        body.push_back(0);
        body.push_back(0);
    }
    for (const int32_t w : words)
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    if (!body.empty() && obj_add_data(t, body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size()))
        return false;
    const object_id id = obj_end(t, 1, 0, 0);
    return id > 0 && obj_recalc_extents(id) == 0;
}

int make(const char* path, bool shapes, bool walls = false, bool locked = false, bool metric = false,
         bool unset = false) {
    scratch s("krobjtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->current_style = 2;
    cur_settings->node_type = 2;  // nodes show as small crosses
    cur_settings->node_size = 6;
    if (walls) {
        cur_settings->two_line_separation = 200;
        cur_settings->two_line_justification = 3;  // centred on the picked path
    }
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    if (metric) {
        cur_settings->unit_type = 6;
        cur_settings->scaled_units = 2;  // decimals
        cur_settings->display_precision = 0;
        cur_settings->points_per_unit = 1;
        cur_settings->unit_display = 0;
        cur_krv->centre_x = 4000;
        cur_krv->centre_y = 3000;
        cur_krv->int_scale = 10;
        cur_krv->scale = 10.0;
    }
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    if (unset) {
        // As new drawings were saved before they got a pen and text settings: layer 0
        // (which takes no objects) current, no text justification, no TrueType font.
        cur_settings->active_layer = 0;
        cur_settings->text_hjust = cur_settings->text_vjust = 0;
        std::memset(cur_settings, 0, 60);
    }
    // A circle about (200, 200) of radius 60, a vertical line (500,100)-(500,300), a
    // horizontal one (100,450)-(300,450) and a slanted one (600,400)-(700,500).
    if (shapes && !(add(KIND_CIRCLE, 200, 200, {60}) && add(KIND_LINESET, 500, 100, {0, 200, 0}, 1) &&
                    add(KIND_LINESET, 100, 450, {200, 0, 0}, 1) && add(KIND_LINESET, 600, 400, {100, 100, 0}, 1)))
        return fail("the shapes could not be stored");
    if (locked) {
        if (!add(KIND_LINESET, 100, 500, {200, 0, 0}, 1, 3)) return fail("the line could not be stored");
        cur_krd->layers[3].locked = 1;
    }
    const int result = zrd_write(path, "LINES.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

// Reads the drawing and calls `each` for every object in store order.
template <typename F>
int each_object(const char* path, F each) {
    scratch s("krobjtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) each(h);
    return 0;
}

int walk(const char* path) {
    return each_object(path, [](const object_header* h) {
        std::printf("kind %d layer %d colour %d style %d weight %d", h->type, h->layer, h->color, h->style, h->weight);
        int32_t x, y;
        int16_t pen;
        if (h->type == KIND_LINESET) {
            for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i)
                std::printf(" %s%d,%d", i > 1 && pen == 1 ? "m" : "", x, y);
        } else if (h->type == KIND_CIRCLE && h->bytecn >= kObjHeaderBytes + 4) {
            int32_t r;
            std::memcpy(&r, obj_data(h), 4);
            std::printf(" %d,%d r%d", h->pos_x, h->pos_y, r);
        } else {
            std::printf(" %d,%d", h->pos_x, h->pos_y);
        }
        std::printf("\n");
    });
}

// Each object's kind, layer and stored extents, one a line: what a reader checks sizes by.
int boxes(const char* path) {
    return each_object(path, [](const object_header* h) {
        std::printf("kind %d layer %d box %d %d %d %d\n", h->type, h->layer, h->x1, h->y1, h->x2, h->y2);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return make(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "shapes") == 0) return make(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "walls") == 0) return make(argv[2], false, true);
    if (argc == 3 && std::strcmp(argv[1], "locked") == 0) return make(argv[2], false, false, true);
    if (argc == 3 && std::strcmp(argv[1], "metric") == 0) return make(argv[2], false, false, false, true);
    if (argc == 3 && std::strcmp(argv[1], "unset") == 0) return make(argv[2], false, false, false, false, true);
    if (argc == 3 && std::strcmp(argv[1], "walk") == 0) return walk(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "boxes") == 0) return boxes(argv[2]);
    return fail("usage: make FILE | shapes FILE | walls FILE | locked FILE | metric FILE | unset FILE | walk FILE | boxes FILE");
}
