// Record fields for the geometry library and the stroke-font engine.
#include "core/context_fields.h"

#include <cstring>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_ini.h"

namespace {

// The drawing, settings and view accessors below reach their records through these three helpers,
// and each helper falls back to its template by itself when its current pointer is null. A value
// set while no drawing is current therefore lands in the template, and dwg_init copies
// krd_template into every drawing it makes later.
krd* drawing() { return cur_krd ? cur_krd : &krd_template; }
settings_record* settings() { return cur_settings ? cur_settings : &settings_template; }
krv* view() { return cur_krv ? cur_krv : &krv_template; }

}  // namespace

void ctx_world_limits(int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y) {
    const krd* d = drawing();
    *min_x = d->min_x;
    *min_y = d->min_y;
    *max_x = d->max_x;
    *max_y = d->max_y;
}

void ctx_set_world_limits(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y) {
    krd* d = drawing();
    d->min_x = min_x;
    d->min_y = min_y;
    d->max_x = max_x;
    d->max_y = max_y;
}

int16_t ctx_xf_nesting() { return app->xf_nesting; }
void ctx_set_xf_nesting(int16_t nesting) { app->xf_nesting = nesting; }

int16_t ctx_grid3d_filter() { return settings()->grid3d_filter; }
void ctx_set_grid3d_filter(int16_t on) { settings()->grid3d_filter = on; }

void ctx_view_grid3d_box(int32_t origin[3], int32_t extent[3]) {
    const KRO_3DGRID& g = view()->grid3d;
    origin[0] = g.origin.x;
    origin[1] = g.origin.y;
    origin[2] = g.origin.z;
    extent[0] = g.extent.x;
    extent[1] = g.extent.y;
    extent[2] = g.extent.z;
}

void ctx_set_view_grid3d_box(const int32_t origin[3], const int32_t extent[3]) {
    KRO_3DGRID& g = view()->grid3d;
    g.origin = KRO_DDD_POINT{origin[0], origin[1], origin[2]};
    g.extent = KRO_DDD_POINT{extent[0], extent[1], extent[2]};
}

const char* ctx_font_name(int slot) {
    if (slot < 0 || slot > 4) return "";
    // The pointer leads into the settings record itself, so a later ctx_set_font_name on the same
    // slot changes the text behind it.
    return settings()->font_names[slot];
}

void ctx_set_font_name(int slot, const char* name) {
    if (slot < 0 || slot > 4) return;
    str_copy_n(settings()->font_names[slot], name, kPathSize);
}

const char* ctx_fonts_folder() {
    // An empty field means not yet known. The default is built once and kept in the record, so
    // later calls return it unchanged until another folder is set.
    if (app->fonts_folder[0] == '\0') {
        // Before the program settings name the font folder (INI Path Font): the folder
        // FONTS of the program folder, the settings' own default.
        program_dir_init();
        // Six bytes are held back for "/FONTS", which strcat appends without a length check: 260 -
        // 6 leaves 254 for the program folder.
        str_copy_n(app->fonts_folder, app->program_folder, kPathSize - 6);
        std::strcat(app->fonts_folder, "/FONTS");
    }
    return app->fonts_folder;
}

// A null folder is stored as the empty text, which makes the next ctx_fonts_folder build the
// default again.
void ctx_set_fonts_folder(const char* folder) { str_copy_n(app->fonts_folder, folder ? folder : "", kPathSize); }

int32_t ctx_view_scale() { return view()->int_scale; }
double ctx_view_scale_real() { return view()->scale; }
int16_t ctx_output_mode() { return drawing()->output_mode; }

// The two scales go to the view and the output mode to the drawing, so one call may touch two
// records.
void ctx_set_view_scale(int32_t scale, double real_scale, int16_t output_mode) {
    view()->int_scale = scale;
    view()->scale = real_scale;
    drawing()->output_mode = output_mode;
}

int32_t ctx_points_per_unit() { return settings()->points_per_unit; }
double ctx_paper_scale() { return settings()->drawing_scale; }

void ctx_set_units(int32_t points_per_unit, double paper_scale) {
    settings()->points_per_unit = points_per_unit;
    settings()->drawing_scale = paper_scale;
}
