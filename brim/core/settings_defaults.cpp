// The built-in values of the program settings: what the application record and the
// templates hold where the INI file says nothing.
#include <cstring>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_ini.h"

namespace {

constexpr uint8_t kBaseColors[17][3] = {
    {255, 255, 255}, {0, 255, 0},   {255, 0, 0},   {255, 255, 0}, {0, 0, 255},     {0, 255, 255},
    {255, 0, 255},   {0, 0, 0},     {128, 128, 128}, {0, 128, 0}, {128, 0, 0},     {128, 128, 0},
    {0, 0, 128},     {0, 128, 128}, {128, 0, 128}, {192, 192, 192}, {0, 0, 0},
};

constexpr int32_t kGrid2dPresets[10] = {1024, 3072, 6144, 8192, 12288, 24576, 49152, 98304, 122880, 147456};
constexpr int32_t kGrid3dSpacing[10] = {12288, 24576, 49152, 61440, 98304, 122880, 147456, 196608, 245760, 294912};
constexpr int32_t kActiveGrid3dSpacing = 61440;

constexpr const char* kFonts[5] = {"CAD.FNT", "ROMAN.FNT", "ITALICS.FNT", "SCRIPT.FNT", "SIMPLEX.FNT"};
constexpr const char* kLineStyles[8] = {"SOLID", "DOT", "DASH", "CENTER", "DASHDOT", "PHANTOM", "DIVIDE", "BORDER"};

KRO_3DGRID grid3d_default(int32_t spacing) {
    KRO_3DGRID g{};
    g.spacing = {spacing, spacing, spacing};
    g.extent = {20 * spacing, 20 * spacing, 15 * spacing};
    g.minor_axis = 5;
    return g;
}

// The TrueType text settings at the head of the record, in the layout the interface
// reads and writes them (text/text_settings.cpp): rotation and line width (doubles),
// then size, style, justifications, line spacing and line justification, then the face
// name at byte 28. A new drawing offers 12-point plain Arial, left and bottom justified:
// the rich text is laid out on a page 21" wide at its size in points, so a size that
// made a text as high as a plan's lettering would break it inside its first word; the
// dialog shows the height a size makes on the drawing instead.
void truetype_defaults(settings_record* s) {
    constexpr int kFace = 28;
    constexpr int16_t kSize = 12, kStyle = 0, kLeft = 0, kBottom = 3, kSpacing = 0, kLineJustify = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(s);
    std::memset(bytes, 0, kFace + 32);  // rotation and line width 0
    const int16_t words[6] = {kSize, kStyle, kLeft, kBottom, kSpacing, kLineJustify};
    std::memcpy(bytes + 16, words, sizeof words);
    std::memcpy(bytes + kFace, "Arial", 6);
}

void app_defaults() {
    app_record& a = *app;
    a.cursor3d_unlock_type = 0;
    a.cursor3d_lock_type = 0;
    a.attached_combined = 0;
    a.reference_file_increment = 1;
    a.adjust_symbol_scale = 1;
    for (int16_t& flag : a.edit_properties) flag = 0;
    a.not_snapped_message = 1;
    a.right_mouse_menu = 1;
    a.snap_hierarchy = 0;
    a.default_layer_color = a.default_layer_style = a.default_layer_weight = -1;
    a.selection_flash = 0;
    a.scroll_bars_on = 1;
    a.display_order = DISPLAY_ORDER_PAGES;
    a.open_file_type = -1;
    a.selection_bar_visible = 0;
    a.bitmap_redraw = 1;
    a.digitizer_name[0] = '\0';
    a.snap_pie_angle = 4;
    a.screen_arc_min = 2;
    a.plot_arc_min = 0;
    a.autosave_period = 0;
    a.save_preview = 1;
    a.draw_nodes = 0;
    a.cursor_type = 0;
    a.highlight_color = 3;
    a.key_input_len = 3;
    a.pick_aperture = 10;
    a.truetype_as_cad_text = 0;
    a.disp_trans_dialog = 0;
    a.max_dwg_win_size = 0;
    std::memcpy(a.base_colors, kBaseColors, sizeof kBaseColors);
    str_copy_n(a.server_name, "SVRNAME", sizeof a.server_name);
    str_copy_n(a.server_path, "SYS:CAD", kPathSize);
    str_copy_n(a.drawing_folder, "SAMPLES", kPathSize);
    for (char* folder : {a.database_folder, a.screen_bitmap_folder, a.layer_folder, a.scanned_image_folder,
                         a.ref_zrd_folder, a.ref_file_folder})
        str_copy_n(folder, ".", kPathSize);
    // The temporary, work and font folders stay empty until the settings resolve them
    // (ini_paths_resolve): code that runs before uses the platform's folders.
    a.temp_folder[0] = '\0';
    a.work_folder[0] = '\0';
    a.fonts_folder[0] = '\0';
    for (auto& folder : a.symbol_folders) str_copy_n(folder, ".", kPathSize);
    for (auto& folder : a.macro_folders) str_copy_n(folder, ".", kPathSize);
    for (char* file : {a.dimension_setup_file, a.layer_file, a.object_selection_file, a.key_command_file,
                       a.plot_log_path})
        file[0] = '\0';
    a.plot_logging = 0;
    a.ini_user_id[0] = '\0';
    a.max_def_dwg = 4;
}

}  // namespace

void settings_template_defaults() {
    settings_record& s = settings_template;
    s.attribute_display = 0;
    s.char_spacing = 0;
    s.coord_system = 0;
    s.coord_units = 0;
    s.grid_display = 1;
    s.grid_lock = 1;
    s.symbol_folder_search[0] = 1;
    for (int i = 1; i < 16; ++i) s.symbol_folder_search[i] = 0;
    s.macro_folder_search[0] = 1;
    for (int i = 1; i < 8; ++i) s.macro_folder_search[i] = 0;
    s.plot_arc_generation = 0;
    s.screen_arc_generation = 0;
    s.min_pixel_height = 5;
    s.symbol_folder = 0;
    s.macro_folder = 0;
    s.assoc_mode = 0;
    s.force_assoc_nodes = 0;
    s.node_type = 0;
    s.node_size = 0;
    s.active_grid = 0;
    s.grid_color = 2;
    s.unit_type = 1;
    s.cursor_color = 3;
    s.text_height = 12288;
    // A new drawing draws at once: on the first drawing layer (layer 0 holds no objects,
    // so every creation there is refused), and with text settings every text command
    // takes as they are.
    s.active_layer = 1;
    s.text_hjust = 4;  // left
    s.text_vjust = 2;  // bottom
    truetype_defaults(&s);
    s.points_per_unit = 1024;
    s.default_weight = 0.0;
    s.scaled_units = 1;
    s.display_precision = 2;
    s.display_denominator = 16;
    s.paper_units = 2;
    s.drawing_scale = 1.0;
    s.symbol_scale_2d[0] = s.symbol_scale_2d[1] = 1.0;
    s.symbol_rotation_2d = 0.0;
    for (int i = 0; i < 3; ++i) {
        s.symbol_scale_3d[i] = 1.0;
        s.symbol_rotation_3d[i] = 0.0;
    }
    s.display_format = 1;
    s.grid_x = s.grid_y = 24576;
    s.grid_offset_x = s.grid_offset_y = 0;
    for (int i = 0; i < 10; ++i) s.grid2d_presets[i][0] = s.grid2d_presets[i][1] = kGrid2dPresets[i];
    for (int i = 0; i < 10; ++i) s.grids3d[i] = grid3d_default(kGrid3dSpacing[i]);
    s.grids3d[10] = grid3d_default(kActiveGrid3dSpacing);
    s.grid3d_color = 4;
    s.grid3d_display = 1;
    for (int i = 0; i < 5; ++i) str_copy_n(s.font_names[i], kFonts[i], sizeof s.font_names[i]);
    for (int i = 0; i < 16; ++i)
        str_copy_n(s.line_style_names[i], i < 8 ? kLineStyles[i] : "SOLID", sizeof s.line_style_names[i]);
    s.dtf_file[0] = '\0';

    krd& d = krd_template;
    d.nested_snap = 0;
    d.scroll_step = 5;
    d.scroll_positions = 100;
    d.max_x = d.max_y = 1000000000;
    d.min_x = d.min_y = -1000000000;
    d.symbol_redraw = 0;
    d.text_redraw = 0;
    d.contour_resolution = 10;
    for (int i = 0; i < 17; ++i) {
        std::memcpy(d.palette[i], kBaseColors[i], 3);
        d.colors[i] = RGB(kBaseColors[i][0], kBaseColors[i][1], kBaseColors[i][2]);
    }

    krv& v = krv_template;
    v.grid_x = v.grid_y = 24576;
    v.grid_offset_x = v.grid_offset_y = 0;
    v.grid2d_display = 1;
    v.grid3d = s.grids3d[10];
    v.grid3d_display = 1;
}

void settings_undo_default() {
    app->undo_switch = 1;
    app->redo_switch = 1;  // redo follows the undo switch
}

void settings_defaults_reset() {
    app_defaults();
    settings_undo_default();
    records_templates_reset();  // which puts the per-drawing built-in values back too
}

namespace {
// The application record starts with the built-in settings; the templates get theirs
// whenever they are reset. Undo logging stays off until the program's start-up reads
// the settings, so that code run before (or without) them opens no logs.
struct AtLoad {
    AtLoad() { app_defaults(); }
} at_load;
}  // namespace
