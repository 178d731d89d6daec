// The drawing of the drawer scenario and the check of its picture:
//
//   drawers_scenario_tool make FILE [UNITS [LINES]]
//                                           builds a drawing of most 2D kinds on layers
//                                           with their own colours, styles and weights,
//                                           with a nested symbol, through the builders and
//                                           the store, and writes it to FILE with the
//                                           program's drawing-file writer; UNITS sets
//                                           its drawing units per inch (a plan of feet
//                                           and inches for a print at 1:50, say; 0 keeps
//                                           the default); LINES more short lines fill
//                                           the plan's lower half (a drawing that takes
//                                           its time to save)
//   drawers_scenario_tool compare PNG REF   PNG is pixel for pixel the reference picture
//                                           REF (KORVELIN_UPDATE_REFS=1 rewrites REF)
//   drawers_scenario_tool differs PNG OTHER PNG and OTHER are both readable and not
//                                           the same picture; writes nothing (a check
//                                           that a step changed the view must neither
//                                           leave a picture beside a reference nor
//                                           rewrite it when references are updated)
//
// The drawing keeps a view of one world unit a pixel centred on it, which the window
// takes when the drawing is opened.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "geometry/data_records.h"
#include "kr/png.h"
#include "scene.h"
#include "shell/drawing_context.h"
#include "files/file_commands.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

using scene::pen;

int fail(const std::string& text) {
    std::fprintf(stderr, "drawers_scenario_tool: %s\n", text.c_str());
    return 1;
}

void build_plan() {
    layer_entry* l = cur_krd->layers;
    l[2] = layer_entry{0, 0, 0, 4, -1, -1, 0, 1, 1, 0};  // blue, the objects' styles
    l[3] = layer_entry{0, 0, 0, 0, 3, 2, 0, 1, 1, 0};    // CENTER, weight 2
    l[4] = layer_entry{0, 0, 0, 0, -1, -1, 0, 0, 1, 0};  // hidden
    cur_settings->node_type = 2;
    cur_settings->node_size = 6;

    scene::lineset(pen{1, 2, 0, 0}, {{0, 0}, {800, 0}, {800, 600}, {0, 600}, {0, 0}});
    scene::lineset(pen{3, 13, 0, 0}, {{0, 300}, {800, 300}});
    scene::lineset(pen{1, 3, 2, 0}, {{400, 20}, {400, 280}});
    scene::lineset(pen{1, 6, 0, 0}, {{600, 60}, {760, 60}, {680, 220}}, true);
    scene::circle(pen{2, 5, 0, 0}, 180, 450, 110);
    scene::circle(pen{1, 9, 0, 0}, 180, 450, 30, true);
    scene::arc(pen{1, 10, 0, 0}, 520, 440, 100, {620, 440}, {420, 440});
    scene::ellipse(pen{1, 14, 0, 0}, 680, 440, {760, 480}, {660, 480}, {0, 0}, {0, 0});
    scene::text(pen{1, 7, 0, 0}, 30, 40, "PLAN 1", 60);
    scene::node(pen{1, 11, 0, 0}, 250, 200);
    scene::lineset(pen{4, 2, 0, 0}, {{0, 0}, {800, 600}});  // on the hidden layer

    const object_id sq = scene::member_lineset(pen{1, 3, 0, 0}, {{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}});
    const object_id dot = scene::circle(pen{1, 2, 0, 0}, 30, 30, 15, true, 2000);
    const object_id mark = scene::master(2000, "MARK", {sq, dot});
    const object_id inner = scene::instance(pen{1, 0, 0, 0}, KIND_SYMBOL, mark, 0, 0, 0.5, 0.5, 0, 2000);
    const object_id frame = scene::member_lineset(pen{1, 12, 0, 0}, {{-10, -10}, {110, -10}, {110, 50}, {-10, 50}, {-10, -10}});
    const object_id pair = scene::master(2000, "PAIR", {frame, inner});
    scene::instance(pen{1, 0, 0, 0}, KIND_SYMBOL, pair, 440, 60, 1, 1, 0);
    scene::instance(pen{1, 0, 0, 0}, KIND_SYMBOL, pair, 450, 150, 1, 1, 20);
}

int make(const char* path, int units_per_inch, int lines) {
    char folder[] = "/tmp/krdrawtoolXXXXXX";
    if (mkdtemp(folder) == nullptr) return fail("no scratch folder");
    app_alloc_buffers();
    records_templates_reset();
    std::strcpy(app->temp_folder, folder);
    std::strcpy(app->user_id, "TST");
    app->new_drawing = 1;
    app->pending_drawing_path[0] = '\0';
    if (dwg_create(HWND(0x100)) != 1) return fail("no drawing");
    build_plan();
    for (int i = 0; i < lines; ++i) {
        const int32_t x = 10 + (i % 390) * 2, y = 10 + (i / 390) % 280;
        scene::lineset(pen{1, 2, 0, 0}, {{x, y}, {x + 1, y + 1}});
    }
    drawing_recalc_extents();
    cur_settings->open_mark = 1;
    cur_settings->symbol_save = 1;  // the masters go with the drawing
    cur_settings->symbols_exist = 1;
    cur_settings->active_layer = 1;
    if (units_per_inch > 0) cur_settings->points_per_unit = units_per_inch;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    const int result = zrd_write(path, "PLAN.ZRD");
    while (dwg_list_head != nullptr) dwg_remove(dwg_list_head);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

int compare(const char* png, const char* ref) {
    kr::Image shot;
    std::string error;
    if (!kr::png_read(png, shot, &error)) return fail(error);
    const kr::Surface surface{shot.pixels.data(), shot.width, shot.height, shot.width};
    std::string message;
    if (!kr::matches_reference(surface, ref, &message)) return fail(message);
    return 0;
}

int differs(const char* png, const char* other) {
    kr::Image a, b;
    std::string error;
    if (!kr::png_read(png, a, &error) || !kr::png_read(other, b, &error)) return fail(error);
    if (a.width == b.width && a.height == b.height && a.pixels == b.pixels)
        return fail(std::string(png) + " is the same picture as " + other);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "make") == 0)
        return make(argv[2], argc >= 4 ? std::atoi(argv[3]) : 0, argc == 5 ? std::atoi(argv[4]) : 0);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "differs") == 0) return differs(argv[2], argv[3]);
    return fail("make FILE [UNITS [LINES]] | compare PNG REF | differs PNG OTHER");
}
