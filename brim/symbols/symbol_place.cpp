// Placing symbols: the chooser, the name made a library file name, the master loaded and
// instances placed at the points the user gives, with a box of the symbol's extents
// following the cursor.
#include "symbols/symbol_place.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/drawers.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "symbols/symbol_chooser.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_interface.h"
#include "win32.h"

// Runs the 2D and 3D place commands: the user picks a library file, its master is loaded, and an
// instance goes in at each point picked until the user stops. Both commands share one loop,
// place_cmd, which stores the chosen name in cur_settings; the preview functions find the master
// again through that name, so it has to be stored before they are called. Each request for a point
// answers with a locate value that decides between another point, the chooser and the end. An
// attribute database named by the drawing stays open for the whole command.
question<int32_t> sym_place_db_open{};
notice<int32_t> sym_place_db_close{};
question<int, int32_t, int32_t, int> sym_place_db_assign{};

// Takes the part after the last slash or backslash, cuts its base to 8 characters and puts back at
// most 4 characters of extension, dot included: "lib\transistor.symbol" goes to sym_plain_name as
// "transist.sym". A dot with nothing after it counts as no extension. out is emptied first, so a
// null name leaves it empty too.
bool sym_place_name(const char* chosen, const char* extension, char out[kSymNameMax + 1]) {
    out[0] = '\0';
    if (chosen == nullptr) return false;
    const char* base = chosen;
    for (const char* p = chosen; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    const char* dot = std::strrchr(base, '.');
    const size_t base_len = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    std::string name(base, base_len < 8 ? base_len : 8);
    if (dot != nullptr && dot[1] != '\0') name += std::string(dot, std::strlen(dot) < 4 ? std::strlen(dot) : 4);
    return sym_plain_name(name.c_str(), extension, out);
}

namespace {

// The instance record an instance of `master` at the origin would be, with the
// placement of the settings: for measuring, never committed.
std::vector<uint8_t> trial_instance(object_id master_id, int16_t kind, const double values[6]) {
    std::vector<uint8_t> r(kObjHeaderBytes + kSymInstanceBytes, 0);
    auto* h = reinterpret_cast<object_header*>(r.data());
    h->type = kind;
    h->bytecn = static_cast<int16_t>(r.size());
    h->layer = 1;
    std::memcpy(r.data() + kObjHeaderBytes, values, 6 * sizeof(double));
    // The master id follows the six doubles, at 6 * 8 = 48, the offset link_instance uses when it
    // relinks.
    std::memcpy(r.data() + kObjHeaderBytes + 48, &master_id, 4);
    return r;
}

// Looks up the master by the symbol name held in the settings. Missing settings also give
// kNoMasterId, so a caller that gets a real id may read cur_settings without testing it again.
object_id current_master(int dims) {
    if (cur_settings == nullptr) return kNoMasterId;
    object_header* m = nullptr;
    const char* name = dims == 3 ? cur_settings->symbol_name_3d : cur_settings->symbol_name_2d;
    const int found = dims == 3 ? sym3_find_master(PAGE_SYMBOLS_3D, 0, name, &m) : sym_find_master(PAGE_SYMBOLS, 0, name, &m);
    return found == 0 && m != nullptr ? m->segid : kNoMasterId;
}

}  // namespace

int sym_place_preview() {
    const object_id master = current_master(2);
    object_header* m = nullptr;
    if (master == kNoMasterId || obj_get(master, &m) != 0) return -99;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    double k = 1.0;
    const int32_t unit = m->z1;
    // With adjust_symbol_scale on, the scale is multiplied by the drawing's points per unit over
    // the master's z1: 2400 over 1200 gives k = 2. A zero z1 cannot be divided by and leaves k at
    // 1.
    if (app->adjust_symbol_scale && unit != 0 && cur_krd != nullptr && unit != cur_krd->max_x &&
        cur_settings->points_per_unit > 0)
        k = static_cast<double>(cur_settings->points_per_unit) / unit;
    const double values[6] = {cur_settings->symbol_scale_2d[0] * k, cur_settings->symbol_scale_2d[0] * k, 1.0,
                              cur_settings->symbol_rotation_2d, 0.0, 0.0};
    const std::vector<uint8_t> r = trial_instance(master, KIND_SYMBOL, values);
    int32_t acc[4];
    extents_start(&acc[0], &acc[1], &acc[2], &acc[3]);
    const int rc = obj_walk_extents_2d(reinterpret_cast<const object_header*>(r.data()), acc);
    rband_clear();
    // A minimum above the maximum means nothing was measured; no band is added then, although the
    // answer is still 0.
    if (rc == 0 && acc[0] <= acc[2]) rband_add(kBandRect, acc[0], acc[1], 1, acc[2], acc[3], 1);
    SetCursor(old);
    return rc == 0 ? 0 : -99;
}

int sym3_place_preview() {
    const object_id master = current_master(3);
    if (master == kNoMasterId) return -99;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const double values[6] = {cur_settings->symbol_scale_3d[0], cur_settings->symbol_scale_3d[1],
                              cur_settings->symbol_scale_3d[2], cur_settings->symbol_rotation_3d[0],
                              cur_settings->symbol_rotation_3d[1], cur_settings->symbol_rotation_3d[2]};
    std::vector<uint8_t> r = trial_instance(master, KIND_SYMBOL_3D, values);
    reinterpret_cast<object_header*>(r.data())->page_kind = PAGE_LAYER_3D;
    int32_t acc[6];
    extents_start_3d(acc);
    const int rc = obj_walk_extents_3d(reinterpret_cast<const object_header*>(r.data()), acc);
    drag_cursor_clear();
    if (rc == 0 && acc[0] <= acc[3]) {
        const int32_t a[3] = {acc[0], acc[1], acc[2]};
        const int32_t b[3] = {acc[3], acc[4], acc[5]};
        drag_cursor_add3d(3, a, 1, b, 1);
    }
    SetCursor(old);
    return rc == 0 ? 0 : -99;
}

namespace {

enum class locate { placed, chooser, end };

// One point of the place loop, and the instance placed there.
locate place_one_2d(object_id master, const char* name, int32_t db) {
    const std::string prompt = std::string(get_string(3045)) + " " + name;
    int32_t x = 0, y = 0;
    int16_t response = 0;
    if (gr_getpoint(prompt.c_str(), &x, &y, &response) != 0) return locate::end;
    // Esc goes back to the chooser only when the placement values ask for it; a response that is
    // neither Esc nor a pick ends the command.
    if (response == kResponseEsc) return sym_placement_values()->return_to_chooser ? locate::chooser : locate::end;
    if (response != kResponsePick) return locate::end;
    const KRO_DDD_POINT p{x, y, 0};
    const double s = cur_settings->symbol_scale_2d[0];
    // With a database open and the assign switch on, the instance is put in undrawn, because the
    // assign step below draws it.
    const int16_t draw = db != 0 && cur_settings->assign_attributes ? KRO_FALSE : KRO_TRUE;
    const int32_t id = KroPutInstance(master, &p, s, s, 0, cur_settings->symbol_rotation_2d, 0, 0, draw);
    if (id == KRO_ERROR) {
        error_box(get_string(3042));
        return locate::chooser;
    }
    if (draw == KRO_FALSE) sym_place_db_assign.ask(0, db, id, 2);
    return locate::placed;
}

// Same outcomes as place_one_2d, but the point comes from the snapping 3D input and the instance
// takes three scales and three angles.
locate place_one_3d(object_id master, const char* name, int32_t db) {
    pick3d_prompt prompt;
    std::snprintf(prompt.text, sizeof prompt.text, "%s %s", get_string(3045), name);
    pick3d_result result;
    const int16_t response = gr_getpoint3d_snapped(&prompt, &result);
    if (response == kPick3dEsc) return sym_placement_values()->return_to_chooser ? locate::chooser : locate::end;
    if (response != kPick3dPick) return locate::end;
    const KRO_DDD_POINT p{result.point[0], result.point[1], result.point[2]};
    const double* s = cur_settings->symbol_scale_3d;
    const double* a = cur_settings->symbol_rotation_3d;
    const int16_t draw = db != 0 && cur_settings->assign_attributes ? KRO_FALSE : KRO_TRUE;
    const int32_t id = KroPutInstance(master, &p, s[0], s[1], s[2], a[0], a[1], a[2], draw);
    if (id == KRO_ERROR) {
        error_box(get_string(3042));
        return locate::chooser;
    }
    if (draw == KRO_FALSE) sym_place_db_assign.ask(0, db, id, 3);
    return locate::placed;
}

// The outer loop shows the chooser once per round, the inner one places instances of the chosen
// symbol. chooser is cleared at the top of each round, so a path that wants another round has to
// set it again. Once the settings are there the answer is 0, even when the user cancels or a load
// fails.
int32_t place_cmd(int dims) {
    if (cur_settings == nullptr) return -99;
    const int32_t db = cur_settings->db_name[0] != '\0' ? sym_place_db_open.ask(0) : 0;
    for (bool chooser = true; chooser;) {
        chooser = false;
        char folder[kPathSize] = {}, chosen[kPathSize] = {};
        // Leaving by break and not by return keeps the clean-up after the loop, which closes the
        // database.
        if (sym_choose_file(folder, chosen, dims) == 0) break;
        char name[kSymNameMax + 1];
        if (!sym_place_name(chosen, dims == 3 ? "S3D" : "SYM", name)) {
            error_box((std::string(get_string(3162)) + " " + chosen).c_str());
            chooser = true;
            continue;
        }
        const int32_t master = KroLoadSymFile(dims == 3 ? KRO_3D_SYMBOL : KRO_2D_SYMBOL, folder, name, KRO_TRUE);
        if (master == KRO_ERROR) {
            // After a failed load the 2D command offers the chooser again, while the 3D command
            // ends.
            chooser = dims == 2;
            continue;
        }
        char* current = dims == 3 ? cur_settings->symbol_name_3d : cur_settings->symbol_name_2d;
        std::snprintf(current, sizeof cur_settings->symbol_name_2d, "%s", name);
        if (dims == 3)
            sym3_place_preview();
        else
            sym_place_preview();
        for (;;) {
            const locate next = dims == 3 ? place_one_3d(master, name, db) : place_one_2d(master, name, db);
            if (next == locate::placed) continue;
            chooser = next == locate::chooser;
            break;
        }
    }
    if (dims == 3)
        drag_cursor_clear();
    else
        rband_clear();
    if (db != 0) sym_place_db_close.send(db);
    return 0;
}

}  // namespace

int32_t sym_place_cmd(int16_t) { return place_cmd(2); }

int32_t sym3_place_cmd(int16_t) { return place_cmd(3); }
