// An add-on library run with -X: makes CUBE.S3D (six faces of a cube) in the active
// symbol folder, switches the program to 3D with an isometric view through menu entries,
// and opens the 3D symbol chooser, whose file list the script then selects from. The
// faces the file was made of are removed again; the chosen name goes to the message pane.
#include <array>
#include <cstdio>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "kro_constants.h"
#include "store/store.h"
#include "symbols/symbol_chooser.h"
#include "symbols/symbol_files.h"

extern "C" {
int16_t KroMenuEntry(int16_t command, int16_t* button_hit, int16_t* menu_hit);
void KroPutMsg(const char* text);
}

namespace {

bool make_cube(const char* folder) {
    constexpr int32_t a = 100;
    const std::array<std::array<int32_t, 3>, 8> c = {{{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0},
                                                      {0, 0, a}, {a, 0, a}, {a, a, a}, {0, a, a}}};
    const int sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<object_id> faces;
    for (const auto& f : sides) {
        if (face3d_begin(c[f[0]].data(), c[f[1]].data(), kPenDraw) != 0) return false;
        face3d_add_vertex(kPenDraw, c[f[2]].data());
        face3d_add_vertex(kPenDraw, c[f[3]].data());
        const object_id id = face3d_end(1);
        if (id <= 0) return false;
        faces.push_back(id);
    }
    const int32_t base[3] = {0, 0, 0};
    const bool made = sym3_make_file(faces, base, folder, "CUBE.S3D") == 0;
    for (object_id id : faces) obj_remove(id);
    return made;
}

}  // namespace

extern "C" int PreviewCube3D() {
    int16_t button = 0, menu = 0;
    KroMenuEntry(IDM_3D, &button, &menu);
    KroMenuEntry(866, &button, &menu);  // the first isometric view
    const char* folder = app->symbol_folders[cur_settings->symbol_folder];
    if (!make_cube(folder)) {
        KroPutMsg("CUBE.S3D not made");
        return 0;
    }
    char chosen_folder[260] = {}, chosen_name[260] = {};
    const int chosen = sym_choose_file(chosen_folder, chosen_name, 3);
    char text[300];
    std::snprintf(text, sizeof text, "chosen %d: %s", chosen, chosen_name);
    KroPutMsg(text);
    return 1;
}
