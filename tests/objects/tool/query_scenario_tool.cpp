// The drawing of the query scenario:
//
//   query_scenario_tool make FILE   a drawing in plain units (one unit a unit, two
//                                   decimals, unit names on) whose view shows ten units a
//                                   pixel centred on (2500, 1800): a 4000 x 3000 rectangle
//                                   from the origin, a circle of radius 500 at (2000, 1500),
//                                   two instances of the symbol DOOR and 200 texts, one of
//                                   them "A-3"; the symbol file DOOR.SYM is written to the
//                                   current folder
//   query_scenario_tool walk FILE   one line per live object: kind, layer, colour and
//                                   reference point, and a text's string
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "scratch_drawing.h"
#include "api/api_create.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "store/osl.h"
#include "symbols/symbol_interface.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "query_scenario_tool: %s\n", text.c_str());
    return 1;
}

bool rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    KRO_RECTANGLE_DEFN d{};
    d.corner_1 = {x1, y1};
    d.corner_2 = {x2, y2};
    d.layer = 2;
    d.color = 4;
    return KroObjCreate(static_cast<int16_t>(KRO_2D_RECTANGLE), &d, static_cast<int16_t>(KRO_FALSE)) > 0;
}

int32_t circle(int32_t x, int32_t y, int32_t r) {
    KRO_CIRCLE_DEFN d{};
    d.position = {x, y};
    d.layer = 2;
    d.color = 4;
    d.radius = r;
    return KroObjCreate(static_cast<int16_t>(KRO_2D_CIRCLE), &d, static_cast<int16_t>(KRO_FALSE));
}

bool text(int32_t x, int32_t y, const char* s) {
    KRO_TEXT_DEFN d{};
    d.position = {x, y};
    d.layer = 3;
    d.color = 2;
    d.height = 50;
    d.char_sp = 10000;
    d.width_factor = 1.0;
    d.hjus = 0;
    d.vjus = 3;
    d.length = static_cast<int16_t>(std::strlen(s));
    std::snprintf(d.string, sizeof d.string, "%s", s);
    return KroObjCreate(static_cast<int16_t>(KRO_2D_TEXT), &d, static_cast<int16_t>(KRO_FALSE)) > 0;
}

int make(const char* path) {
    scratch s("krquerytool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->unit_type = 7;
    cur_settings->points_per_unit = 1;
    cur_settings->scaled_units = 2;
    cur_settings->display_precision = 2;
    cur_settings->unit_display = 1;
    cur_settings->bubble_size = 300;
    cur_settings->text_height = 150;  // the bubble labels
    cur_settings->symbol_folder_search[0] = 1;  // the symbol folder (Sym0) is searched
    cur_krv->centre_x = 2500;
    cur_krv->centre_y = 1800;
    cur_krv->int_scale = 10;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    if (!rectangle(0, 0, 4000, 3000) || circle(2000, 1500, 500) <= 0) return fail("the shapes could not be made");
    // The symbol DOOR: a small circle and a line, written to a file, loaded and placed twice.
    const int32_t c = circle(0, 0, 100);
    osl* list = osl_new(0);
    const KRO_OSL_OBJECT item{c, 0, 0};
    osl_add(list, &item, 0);
    const KRO_DDD_POINT base{0, 0, 0};
    // The file lies beside the drawing, where the program finds it when the drawing opens.
    const std::string here = std::filesystem::current_path().string();
    if (KroMakeSym(list, static_cast<int16_t>(KRO_2D_SYMBOL), &base, here.c_str(), "DOOR.SYM") != KRO_OK)
        return fail("the symbol could not be made");
    osl_delete(list);
    const int32_t master = KroLoadSymFile(static_cast<int16_t>(KRO_2D_SYMBOL), here.c_str(), "DOOR.SYM", 0);
    if (master <= 0) return fail("the symbol could not be loaded");
    for (int32_t x : {1000, 3000}) {
        const KRO_DDD_POINT at{x, 2500, 0};
        if (KroPutInstance(master, &at, 1, 1, 1, 0, 0, 0, static_cast<int16_t>(KRO_FALSE)) <= 0)
            return fail("the symbol could not be placed");
    }
    // 200 texts to the right of the rectangle, ten to a row; one of them is "A-3".
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, i == 137 ? "A-3" : "R%d", 101 + i);
        if (!text(4400 + 400 * (i % 10), 3000 - 150 * (i / 10), name)) return fail("a text could not be made");
    }
    const int result = zrd_write(path, "QUERY.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

int walk(const char* path) {
    scratch s("krquerytool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        std::printf("kind %d layer %d colour %d at %d,%d", h->type, h->layer, h->color, h->pos_x, h->pos_y);
        // A text's string follows its 18 bytes of settings.
        if (h->type == KIND_TEXT && h->bytecn > kObjHeaderBytes + 18) {
            const char* t = reinterpret_cast<const char*>(obj_data(h) + 18);
            std::printf(" %.*s", static_cast<int>(strnlen(t, static_cast<size_t>(h->bytecn - kObjHeaderBytes - 18))), t);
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
