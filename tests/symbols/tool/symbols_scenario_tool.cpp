// The symbol scenario's helper:
//
//   symbols_scenario_tool samples DIR   writes the sample symbol library into DIR
//   symbols_scenario_tool plan DIR DIR2 writes the shipped plan symbols (DOOR, WINDOW) into
//                                       DIR and the sample library's plan symbols into DIR2
//   symbols_scenario_tool make FILE     an empty drawing whose view shows one world unit
//                                       a pixel, centred on (400, 300), written to FILE
//   symbols_scenario_tool titled DIR    the sample library in DIR, its TITLE.SYM given three
//                                       text attributes: PART (shown, editable), OWNER
//                                       (shown, asked at placement), NOTE (hidden)
//   symbols_scenario_tool walk FILE     one line per live drawing object: kind, layer and
//                                       reference point; for instances also the master's
//                                       page kind, name and member count (the link held)
//   symbols_scenario_tool boxes FILE    the walk with each object's stored box
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../plan_library.h"
#include "../sample_library.h"
#include "../../objects/tool/scratch_drawing.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/aux_records.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"
#include "files/file_commands.h"
#include "store/store.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_attr_commands.h"
#include "symbols/symbol_attr_defs.h"
#include "symbols/symbol_files.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "symbols_scenario_tool: %s\n", text.c_str());
    return 1;
}

int samples(const char* folder) {
    scratch s("krsymtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    return sample_library::write(folder) == 0 ? 0 : fail("the samples could not be written");
}

int plan(const char* shipped, const char* samples) {
    scratch s("krsymtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    if (plan_library::write_shipped(shipped) != 0) return fail("the shipped plan symbols could not be written");
    return plan_library::write_samples(samples) == 0 ? 0 : fail("the sample plan symbols could not be written");
}

KRO_ATTRIBUTE_DISPLAY definition(const char* name, const char* value, int16_t flags, int32_t x, int32_t y) {
    KRO_ATTRIBUTE_DISPLAY d{};
    d.sCbsize = 160;
    d.sFlags = flags;
    d.wrPosition = KRO_DD_POINT{x, y};
    d.wrSize = 12;
    d.sColor = 2;
    std::snprintf(d.szName, sizeof d.szName, "%s", name);
    std::snprintf(d.szDefaultValue, sizeof d.szDefaultValue, "%s", value);
    return d;
}

int titled(const char* folder) {
    scratch s("krsymtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    if (sample_library::write(folder) != 0) return fail("the samples could not be written");
    const std::vector<KRO_ATTRIBUTE_DISPLAY> defs = {definition("PART", "A-100", 1 | 4, 10, 30),
                                                     definition("OWNER", "nobody", 1 | 2 | 4, 10, 10),
                                                     definition("NOTE", "draft", 4, 10, -10)};
    return symattr_defs_write_file(folder, "TITLE.SYM", defs) == 0 ? 0 : fail("TITLE.SYM was not rewritten");
}

// The definition records of a library file, one a line.
int defs(const char* path) {
    scratch s("krsymtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    std::vector<KRO_ATTRIBUTE_DISPLAY> list;
    if (symattr_defs_read(path, 0, &list) != 0) return fail("the definitions could not be read");
    for (const KRO_ATTRIBUTE_DISPLAY& r : list) {
        const KRO_ATTRIBUTE_DISPLAY d = r;
        std::printf("\"%.32s\" \"%.32s\" default \"%.32s\" type %d flags %d at %d,%d size %d colour %d font %d\n",
                    d.szName, d.szDescription, d.szDefaultValue, d.sFieldType, d.sFlags, d.wrPosition.x,
                    d.wrPosition.y, d.wrSize, d.sColor, d.sFont);
    }
    return 0;
}

int make(const char* path) {
    scratch s("krsymtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->active_layer = 1;
    cur_settings->current_color = 4;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    return zrd_write(path, "PLAN.ZRD") == 0 ? 0 : fail("the writer failed");
}

int walk(const char* path, bool boxes = false) {
    scratch s("krsymtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    if (zrd_read(path, 0) != 0) return fail("the reader failed");
    // As an opened drawing: the aux objects and the attribute values read back.
    aux_broadcast(AUX_EVENT_LOAD);
    symattr_load();
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        std::printf("kind %d layer %d at %d,%d", h->type, h->layer, h->pos_x, h->pos_y);
        if (h->type == KIND_SYMBOL || h->type == KIND_GROUP) {
            object_header* m = nullptr;
            master_view v;
            double scale[2], angle;
            std::memcpy(scale, obj_data(h), sizeof scale);
            std::memcpy(&angle, obj_data(h) + 24, sizeof angle);
            if (obj_get(instance_master(h), &m) == 0 && master_of(m, &v))
                std::printf(" scale %g,%g angle %g master page %d name \"%s\" members %d", scale[0], scale[1], angle,
                            m->page_kind, v.name, v.count);
            else
                std::printf(" master missing");
            // The text attribute values the instance carries.
            std::string text;
            for (int i = 0; symattr_value(h, i, nullptr, &text) == 1; ++i) std::printf("%s\"%s\"", i ? " " : " values ", text.c_str());
        }
        if (boxes) std::printf(" box %d,%d %d,%d", h->x1, h->y1, h->x2, h->y2);
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "samples") == 0) return samples(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "plan") == 0) return plan(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return make(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "walk") == 0) return walk(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "boxes") == 0) return walk(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "defs") == 0) return defs(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "titled") == 0) return titled(argv[2]);
    return fail("usage: samples DIR | titled DIR | make FILE | walk FILE | boxes FILE | defs FILE");
}
