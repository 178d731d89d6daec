// Stand-ins for the record fields the geometry library and the stroke-font engine read.
// Each holds one value for the whole program, starting from the program's defaults,
// until the application, drawing, settings and view records take the fields over.
#include "frame/least_app_state.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "display/stroke_font.h"
#include "win32.h"

namespace {
int32_t g_world[4] = {-1000000000, -1000000000, 1000000000, 1000000000};
int16_t g_xf_nesting = 0;
int16_t g_grid3d_filter = 0;
int32_t g_grid3d_origin[3] = {0, 0, 0};
int32_t g_grid3d_extent[3] = {0, 0, 0};
char g_font_names[5][260] = {"CAD.FNT", "ROMAN.FNT", "ITALICS.FNT", "SCRIPT.FNT", "SIMPLEX.FNT"};
std::string g_fonts_folder;
int32_t g_view_scale = 1;
double g_view_scale_real = 1.0;
int16_t g_output_mode = 0;
int32_t g_points_per_unit = 1024;
double g_paper_scale = 1.0;
std::string g_last_box;
int32_t g_box_count = 0;
}  // namespace

// least form: the world limits of the one drawing; the drawing record's come later.
void ctx_world_limits(int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y) {
    *min_x = g_world[0];
    *min_y = g_world[1];
    *max_x = g_world[2];
    *max_y = g_world[3];
}

// least form: records the limits; the drawing record's come later.
void ctx_set_world_limits(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y) {
    g_world[0] = min_x;
    g_world[1] = min_y;
    g_world[2] = max_x;
    g_world[3] = max_y;
}

// least form: the application record's xf_nesting field comes later.
int16_t ctx_xf_nesting() { return g_xf_nesting; }
// least form: records the value; the application record comes later.
void ctx_set_xf_nesting(int16_t nesting) { g_xf_nesting = nesting; }

// least form: the settings record's grid filter switch comes later.
int16_t ctx_grid3d_filter() { return g_grid3d_filter; }
// least form: records the value; the settings record comes later.
void ctx_set_grid3d_filter(int16_t on) { g_grid3d_filter = on; }

// least form: the view record's KRO_3DGRID comes later.
void ctx_view_grid3d_box(int32_t origin[3], int32_t extent[3]) {
    std::memcpy(origin, g_grid3d_origin, sizeof g_grid3d_origin);
    std::memcpy(extent, g_grid3d_extent, sizeof g_grid3d_extent);
}

// least form: records the box; the view record comes later.
void ctx_set_view_grid3d_box(const int32_t origin[3], const int32_t extent[3]) {
    std::memcpy(g_grid3d_origin, origin, sizeof g_grid3d_origin);
    std::memcpy(g_grid3d_extent, extent, sizeof g_grid3d_extent);
}

// least form: one state for the one drawing; the drawing record keeps one per drawing.
stroke_font_state* ctx_stroke_fonts() {
    static stroke_font_state* state = stroke_font_state_new();
    return state;
}

// least form: the settings record's five font names come later.
const char* ctx_font_name(int slot) {
    if (slot < 0 || slot > 4) return "";
    return g_font_names[slot];
}

// least form: records the name; the settings record comes later.
void ctx_set_font_name(int slot, const char* name) {
    if (slot < 0 || slot > 4) return;
    std::strncpy(g_font_names[slot], name, sizeof g_font_names[slot] - 1);
    g_font_names[slot][sizeof g_font_names[slot] - 1] = '\0';
}

// least form: the folder "FONTS" beside this library; the program settings' Path Font
// comes later.
const char* ctx_fonts_folder() {
    if (g_fonts_folder.empty()) {
        Dl_info info{};
        std::string folder = ".";
        if (dladdr(reinterpret_cast<void*>(&ctx_fonts_folder), &info) && info.dli_fname) {
            folder = info.dli_fname;
            size_t slash = folder.rfind('/');
            folder = slash == std::string::npos ? "." : folder.substr(0, slash);
        }
        g_fonts_folder = folder + "/FONTS";
    }
    return g_fonts_folder.c_str();
}

// least form: records the folder; the program settings come later.
void ctx_set_fonts_folder(const char* folder) { g_fonts_folder = folder ? folder : ""; }

// least form: the view record's scales and the drawing's output mode come later.
int32_t ctx_view_scale() { return g_view_scale; }
// least form: the view record's real scale comes later.
double ctx_view_scale_real() { return g_view_scale_real; }
// least form: the drawing record's output-mode flag comes later.
int16_t ctx_output_mode() { return g_output_mode; }

// least form: records the values; the view and drawing records come later.
void ctx_set_view_scale(int32_t scale, double real_scale, int16_t output_mode) {
    g_view_scale = scale;
    g_view_scale_real = real_scale;
    g_output_mode = output_mode;
}

// least form: the settings record's PntScalPerUnit comes later.
int32_t ctx_points_per_unit() { return g_points_per_unit; }
// least form: the settings record's PaperScale comes later.
double ctx_paper_scale() { return g_paper_scale; }

// least form: records the values; the settings record comes later.
void ctx_set_units(int32_t points_per_unit, double paper_scale) {
    g_points_per_unit = points_per_unit;
    g_paper_scale = paper_scale;
}

// least form: records the box and answers OK; the message box over the main window
// comes with the window system.
int32_t ctx_main_window_error_box(const char* text, const char* caption) {
    (void)caption;
    g_last_box = text ? text : "";
    ++g_box_count;
    return IDOK;
}

const char* ctx_last_box_text() { return g_last_box.c_str(); }
int32_t ctx_box_count() { return g_box_count; }
