// The drawing of the line-command scenario and a listing of what a drawing file holds:
//
//   objects_scenario_tool make FILE   an empty drawing whose view shows one world unit a
//                                     pixel, centred on (400, 300), written to FILE
//   objects_scenario_tool walk FILE   one line per live object: kind, layer, colour,
//                                     style, weight and, for line sets and nodes, the
//                                     vertices (with a move marked "m")
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "input/least_input_services.h"
#include "store/file_commands.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "objects_scenario_tool: %s\n", text.c_str());
    return 1;
}

struct scratch {
    char folder[32] = "/tmp/krobjtoolXXXXXX";
    bool ok = mkdtemp(folder) != nullptr;
    ~scratch() {
        while (dwg_list_head != nullptr) dwg_remove(dwg_list_head);
        std::error_code ec;
        if (ok) std::filesystem::remove_all(folder, ec);
    }
};

bool new_drawing(const scratch& s) {
    app_alloc_buffers();
    records_templates_reset();
    std::strcpy(app->temp_folder, s.folder);
    std::strcpy(app->user_id, "TST");
    app->new_drawing = 1;
    app->pending_drawing_path[0] = '\0';
    return dwg_create(HWND(0x100)) == 1;
}

int make(const char* path) {
    scratch s;
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->current_style = 2;
    cur_settings->node_type = 2;  // nodes show as small crosses
    cur_settings->node_size = 6;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    const int result = zrd_write(path, "LINES.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

int walk(const char* path) {
    scratch s;
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        std::printf("kind %d layer %d colour %d style %d weight %d", h->type, h->layer, h->color, h->style, h->weight);
        int32_t x, y;
        int16_t pen;
        if (h->type == KIND_LINESET) {
            for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i)
                std::printf(" %s%d,%d", i > 1 && pen == 1 ? "m" : "", x, y);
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
