// The drawings of the transfer scenario:
//
//   transfer_scenario_tool make FILE UNIT [shapes]
//       an empty drawing in UNIT (inch or mm, both 1 point a unit) whose view shows one
//       world unit a pixel, centred on (400, 300); with `shapes` a 10 x 5 rectangle from
//       (2, 2) and a circle of radius 2 about (15, 5) on layer 300, which a new drawing's
//       layer table does not have.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../objects/tool/scratch_drawing.h"
#include "geometry/transform.h"
#include "store/layer_file.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "transfer_scenario_tool: %s\n", text.c_str());
    return 1;
}

bool add(int kind, int layer, int32_t x, int32_t y, const std::vector<int32_t>& words, int16_t count = -1) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, layer, 0);
    if (t == kStoreOff) return false;
    std::vector<uint8_t> body;
    if (count >= 0) body = {static_cast<uint8_t>(count), 0, 0, 0};
    for (const int32_t w : words)
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    if (obj_add_data(t, body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size())) return false;
    const object_id id = obj_end(t, 1, 0, 0);
    return id > 0 && obj_recalc_extents(id) == 0;
}

int make(const char* path, const char* unit, bool shapes) {
    scratch s("krxfertool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->points_per_unit = 1;
    cur_settings->unit_type = std::strcmp(unit, "mm") == 0 ? 6 : 2;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    if (shapes) {
        if (!layer_tables_grow(cur_krd, 301, cur_krd->layer_names.stride)) return fail("no layer 300");
        cur_krd->layers[300].visible = cur_krd->layers[300].selectable = 1;
        cur_krd->layers[300].color = 2;
        if (!(add(KIND_LINESET, 2, 2, 2, {10, 0, 0, 10, 5, 0, 0, 5, 0, 0, 0, 0}, 4) &&
              add(KIND_CIRCLE, 300, 15, 5, {2})))
            return fail("the shapes could not be stored");
    }
    const int result = zrd_write(path, "DRAWING.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "make") == 0)
        return make(argv[2], argv[3], argc == 5 && std::strcmp(argv[4], "shapes") == 0);
    return fail("usage: make FILE inch|mm [shapes]");
}
