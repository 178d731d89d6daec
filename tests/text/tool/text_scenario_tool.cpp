// The texts of a scenario's drawing:
//
//   text_scenario_tool make FILE [SCALE]
//       an empty drawing of 800 units an inch whose view shows eight units a pixel,
//       centred on (3200, 2400); with SCALE, at that drawing scale, lengths shown as
//       decimals with two places
//   text_scenario_tool texts FILE
//       one line per live text: stroke-font texts with position, height, rotation and
//       string; TrueType texts with position, scales, rotation, justification, stored
//       size, first font and plain text (paragraphs joined by '|').
//   text_scenario_tool rtf FILE
//       the stored RTF of each live TrueType text, one a line
//   text_scenario_tool units FILE
//       the drawing's display-form word as read, and a length of 923.5 units as the
//       drawing shows it
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../../objects/tool/scratch_drawing.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "store/object_queries.h"
#include "text/truetype.h"
#include "store/transform.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "text_scenario_tool: %s\n", text.c_str());
    return 1;
}

int texts(const char* path, bool rtf_only = false) {
    scratch s("krtexttool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        const int32_t id = h->segid;
        int16_t kind = 0, layer = 0;
        if (KroObjType(id, &kind, &layer) != KRO_OK) continue;
        if (kind == KRO_TEXT) {
            KRO_TEXT_BUFFER b{};
            if (KroObjInfo(id, &b) != KRO_OK) continue;
            std::printf("text layer %d at %d,%d height %d rotation %.1f \"%s\"\n", b.layer, b.position.x, b.position.y,
                        b.height, b.rotation, b.string);
        } else if (kind == KRO_TRUETYPE) {
            auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
            if (KroObjInfo(id, b.get()) != KRO_OK) continue;
            std::string rtf(b->string, strnlen(b->string, sizeof b->string));
            if (rtf_only) {
                std::printf("%s\n", rtf.c_str());
                if (b->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(b->strhdl)));
                continue;
            }
            KRO_TRUETYPE_INFO info{};
            ttext_info_from_rtf(rtf, &info);
            std::string plain = ttext_plain_of_rtf(rtf);
            std::string joined;
            for (size_t i = 0; i < plain.size(); ++i) {
                if (plain[i] == '\r') continue;
                joined += plain[i] == '\n' ? '|' : plain[i];
            }
            std::printf("truetype layer %d at %d,%d scales %g,%g rotation %.1f jus %d,%d box %d,%d font \"%s\" %d "
                        "style %d \"%s\"\n",
                        b->layer, b->position.x, b->position.y, b->scale_x, b->scale_y, b->rotation, b->hjus, b->vjus,
                        b->extents.right - b->extents.left, b->extents.top - b->extents.bottom,
                        info.fontname, info.fontsize, info.fontstyle, joined.c_str());
            if (b->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(b->strhdl)));
        }
    }
    return 0;
}

int units(const char* path) {
    scratch s("krtexttool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    char shown[80];
    const int32_t unit = cur_settings->points_per_unit;
    format_length(923 * unit + unit / 2, shown);
    std::printf("form %d length %s\n", cur_settings->scaled_units, shown);
    return 0;
}

int make(const char* path, double scale, bool decimal) {
    scratch s("krtexttool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->points_per_unit = 800;
    cur_settings->drawing_scale = scale;
    if (decimal) {
        cur_settings->scaled_units = 2;
        cur_settings->display_precision = 2;
    }
    cur_settings->unit_type = 2;
    cur_krv->centre_x = 3200;
    cur_krv->centre_y = 2400;
    cur_krv->int_scale = 8;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    const int result = zrd_write(path, "DRAWING.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "texts") == 0) return texts(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "rtf") == 0) return texts(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "units") == 0) return units(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return make(argv[2], 1.0, false);
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) return make(argv[2], std::atof(argv[3]), true);
    return fail("usage: make FILE [SCALE] | texts FILE");
}
