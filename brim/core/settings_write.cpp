// Writing the settings of the application record and the current drawing into an INI
// file. The keys are written in one batch, so the file is rewritten once and is never
// left half-written; sections this writer does not know survive.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/scale_text.h"
#include "core/settings_ini.h"
#include "kr/ini.h"
#include "kr/paths.h"
#include "quillan.h"
#include "lumerk.h"
#include "win32.h"

namespace {

// Turns typed settings into INI text for one file. A failed write does not stop the ones after it:
// it clears ok_, which nothing sets again, so the caller need ask ok() only once, after the last
// key.
class Writer {
public:
    explicit Writer(const char* path) : path_(path) {}
    // An empty string writes an empty value. By the Win32 contract a null value would delete the
    // key, so callers pass "" for a setting without one.
    void text(const char* section, const char* key, const char* value) {
        if (!WritePrivateProfileString(section, key, value, path_)) ok_ = false;
    }
    void number(const char* section, const char* key, long value) {
        // The longest 64-bit number takes 20 characters with its sign, and the closing zero makes
        // 21.
        char v[24];
        std::snprintf(v, sizeof v, "%ld", value);
        text(section, key, v);
    }
    // Any non-zero value becomes ON, so a setting with more than two states must not go through
    // here: 3 and 1 would read back alike.
    void swtch(const char* section, const char* key, int on) { text(section, key, on ? "ON" : "OFF"); }
    // Joins the values with single blanks: 10, 20, 30 becomes "10 20 30". A count of zero writes
    // an empty value.
    void longs(const char* section, const char* key, const int32_t* values, int count) {
        std::string v;
        for (int i = 0; i < count; ++i) v += (i ? " " : "") + std::to_string(values[i]);
        text(section, key, v.c_str());
    }
    // The same form as longs, for the fields of the record that are 16 bits wide.
    void shorts(const char* section, const char* key, const int16_t* values, int count) {
        std::string v;
        for (int i = 0; i < count; ++i) v += (i ? " " : "") + std::to_string(values[i]);
        text(section, key, v.c_str());
    }
    bool ok() const { return ok_; }

private:
    // Borrowed, not copied: the caller's buffer must outlive the writer and keep its contents.
    const char* path_;
    bool ok_ = true;
};

// Compares the text of the two full paths, taking both slashes as one and ignoring letter case, so
// "C:\cad\a.ini" and "c:/CAD/A.INI" match. Two names that reach one file through a link count as
// different. The length test comes first because the loop indexes both strings by the size of the
// first.
bool same_file(const char* a, const char* b) {
    const std::string fa = kr::path_full(a), fb = kr::path_full(b);
    if (fa.size() != fb.size()) return false;
    for (size_t i = 0; i < fa.size(); ++i) {
        char x = fa[i], y = fb[i];
        if (x == '\\') x = '/';
        if (y == '\\') y = '/';
        // toupper is undefined for negative values, which a plain char above 127 can be; hence the
        // casts.
        if (std::toupper(static_cast<unsigned char>(x)) != std::toupper(static_cast<unsigned char>(y))) return false;
    }
    return true;
}

// Does more than write: each of the 17 palette entries of the drawing is first copied into the
// application's base colours, and the value is printed from that copy. The application record
// therefore changes even when the file cannot be saved. The keys are the colour numbers "0" to
// "16".
void write_colors(Writer& w, const krd* d) {
    for (int c = 0; c <= 16; ++c) {
        std::memcpy(app->base_colors[c], d->palette[c], 3);
        char key[8], value[32];
        std::snprintf(key, sizeof key, "%d", c);
        std::snprintf(value, sizeof value, "%hd %hd %hd", static_cast<int16_t>(app->base_colors[c][0]),
                      static_cast<int16_t>(app->base_colors[c][1]), static_cast<int16_t>(app->base_colors[c][2]));
        w.text("Colors", key, value);
    }
}

// The keys count from 1 while the arrays count from 0: font_names[0] goes to key "1" of Font, and
// line_style_names[15] to key "16" of Linestype.
void write_fonts_styles(Writer& w, const settings_record* s) {
    w.number("3Dcursor", "Unlocktype", app->cursor3d_unlock_type);
    w.number("3Dcursor", "Locktype", app->cursor3d_lock_type);
    for (int i = 0; i < 5; ++i) w.text("Font", std::to_string(i + 1).c_str(), s->font_names[i]);
    for (int i = 0; i < 16; ++i) {
        // Room for 32 characters of the style name and the closing zero.
        char name[33];
        str_copy_n(name, s->line_style_names[i], sizeof name);
        w.text("Linestype", std::to_string(i + 1).c_str(), name);
    }
}

// Writes the 2D grid in use with its offset, the ten 2D presets and the eleven 3D grids, all from
// the settings record.
void write_grids(Writer& w, const settings_record* s) {
    const int32_t active[2] = {s->grid_x, s->grid_y};
    const int32_t offset[2] = {s->grid_offset_x, s->grid_offset_y};
    w.longs("Grid", "ActGrid", active, 2);
    w.longs("Grid", "GridOffset", offset, 2);
    // The record keeps the presets as pairs and the file as two lists, so preset i is number i of
    // both lists. They must stay the same length and order.
    int32_t xs[10], ys[10];
    for (int i = 0; i < 10; ++i) {
        xs[i] = s->grid2d_presets[i][0];
        ys[i] = s->grid2d_presets[i][1];
    }
    w.longs("Grid", "2DGridx", xs, 10);
    w.longs("Grid", "2DGridy", ys, 10);
    // Entries 0 to 9 go to the sections 3DGrid1 to 3DGrid10 and entry 10 to ActGrid3D. Counting
    // down writes ActGrid3D first.
    for (int g = 10; g >= 0; --g) {
        char section[16];
        if (g < 10) std::snprintf(section, sizeof section, "3DGrid%d", g + 1);
        else str_copy_n(section, "ActGrid3D", sizeof section);
        const KRO_3DGRID& grid = s->grids3d[g];
        const int32_t origin[3] = {grid.origin.x, grid.origin.y, grid.origin.z};
        const int32_t spacing[3] = {grid.spacing.x, grid.spacing.y, grid.spacing.z};
        const int32_t extent[3] = {grid.extent.x, grid.extent.y, grid.extent.z};
        w.longs(section, "Origin", origin, 3);
        w.longs(section, "Spacing", spacing, 3);
        w.longs(section, "Extents", extent, 3);
        w.number(section, "Axis", grid.minor_axis);
        // The record holds one colour and one display switch for all the 3D grids, so they are
        // written once, with entry 10.
        if (g == 10) {
            w.number(section, "Color", s->grid3d_color);
            w.number(section, "Display", s->grid3d_display);
        }
    }
}

// Everything here comes from the application record, none of it from the drawing. The numbered
// keys start at 0, Sym0 to Sym15 and Macro0 to Macro7, unlike the font and line style keys.
void write_paths(Writer& w) {
    const app_record& a = *app;
    w.text("Path", "ServerName", a.server_name);
    w.text("Path", "ServerPath", a.server_path);
    w.text("Path", "File", a.drawing_folder);
    w.text("Path", "DataBase", a.database_folder);
    w.text("Path", "TempFile", a.temp_folder);
    w.text("Path", "WorkFile", a.work_folder);
    w.text("Path", "Font", a.fonts_folder);
    w.text("Path", "ScreenBitmap", a.screen_bitmap_folder);
    w.text("Path", "Layer", a.layer_folder);
    w.text("Path", "ScannedImage", a.scanned_image_folder);
    w.text("Path", "RefZrd", a.ref_zrd_folder);
    w.text("Path", "RefFile", a.ref_file_folder);
    for (int i = 0; i < 16; ++i) w.text("Path", ("Sym" + std::to_string(i)).c_str(), a.symbol_folders[i]);
    for (int i = 0; i < 8; ++i) w.text("Path", ("Macro" + std::to_string(i)).c_str(), a.macro_folders[i]);
}

// One section gathers values from three places: the application record, the settings record and
// the drawing. Values kept as names are looked up in tables, and a number outside its table falls
// back to a fixed name or an empty value.
void write_system(Writer& w, const settings_record* s, const krd* d) {
    const app_record& a = *app;
    const char* S = "System";
    w.swtch(S, "AttachedCombined", a.attached_combined);
    w.number(S, "ReferenceFileIncrement", a.reference_file_increment);
    w.swtch(S, "AdjustSymbolScale", a.adjust_symbol_scale);
    // The position of a key is its index in edit_properties, so the order of this table must
    // follow that array.
    const char* const edit_keys[6] = {"EditPropertiesColor",      "EditPropertiesLayer", "EditPropertiesLineStyle",
                                      "EditPropertiesLineWeight", "EditPropertiesKind",  "EditPropertiesAreaFill"};
    for (int i = 0; i < 6; ++i) w.swtch(S, edit_keys[i], a.edit_properties[i]);
    w.swtch(S, "NotSnappedMessage", a.not_snapped_message);
    // More than two states, so swtch does not serve: 0 is OFF, 3 is ACTIVATE and every other
    // number is ON.
    w.text(S, "RightMouseMenu", a.right_mouse_menu == 0 ? "OFF" : a.right_mouse_menu == 3 ? "ACTIVATE" : "ON");
    w.swtch(S, "AttributeDisplay", s->attribute_display);
    w.swtch(S, "NestedSnap", d->nested_snap);
    w.swtch(S, "SnapHierarchy", a.snap_hierarchy);
    w.number(S, "DefaultLayerColor", a.default_layer_color);
    w.number(S, "DefaultLayerLineStyle", a.default_layer_style);
    w.number(S, "DefaultLayerLineWeight", a.default_layer_weight);
    w.number(S, "CharSpacingFactor", s->char_spacing);
    w.number(S, "Undo", a.undo_switch);
    w.number(S, "SelectionFlash", a.selection_flash);
    w.number(S, "ScrollBars", a.scroll_bars_on);
    w.number(S, "ScrollBy", d->scroll_step);
    w.number(S, "ScrollPosNum", d->scroll_positions);
    static const char* const kCoordinates[4] = {"ABSOLUTE CARTESIAN", "RELATIVE CARTESIAN", "RELATIVE POLAR",
                                                "ABSOLUTE POLAR"};
    // The range test keeps a bad number from indexing outside the table; it is written as ABSOLUTE
    // CARTESIAN.
    w.text(S, "CoordinateSystem", kCoordinates[s->coord_system >= 0 && s->coord_system <= 3 ? s->coord_system : 0]);
    w.text(S, "DisplayOrder", a.display_order == DISPLAY_ORDER_FORWARD    ? "Forward"
                              : a.display_order == DISPLAY_ORDER_BACKWARD ? "Backward"
                                                                          : "None");
    // The name comes from the string table, type 5 from string 1605. A type outside 0 to 34 has no
    // string there and writes an empty value.
    w.text(S, "OpenFileType", a.open_file_type >= 0 && a.open_file_type <= 34 ? get_string(1600 + a.open_file_type) : "");
    w.swtch(S, "OslBar", a.selection_bar_visible);
    w.swtch(S, "Bitmap", a.bitmap_redraw);
    // Asked of the tool bars themselves, not read from a record.
    w.swtch(S, "ToolBar", CTbrToolbarSwitch());
    const int32_t xy[2] = {d->max_x, d->max_y};
    w.longs(S, "XYMaxSize", xy, 2);
    w.number(S, "GridDisplay", s->grid_display);
    w.number(S, "GridLock", s->grid_lock);
    w.number(S, "SymRedraw", d->symbol_redraw);
    // The counts match the 16 Sym and 8 Macro folders that write_paths stores.
    w.shorts(S, "SymbolLibs", s->symbol_folder_search, 16);
    w.shorts(S, "MacroLibs", s->macro_folder_search, 8);
    w.text(S, "Digitizer", a.digitizer_name);
    w.number(S, "TxtRedraw", d->text_redraw);
    w.number(S, "PlotArcGen", s->plot_arc_generation);
    w.number(S, "ScreenArcGen", s->screen_arc_generation);
    w.number(S, "ContourResolution", d->contour_resolution);
    w.number(S, "SnapPieAngle", a.snap_pie_angle);
    w.number(S, "ScreenArcMin", a.screen_arc_min);
    w.number(S, "PlotArcMin", a.plot_arc_min);
    w.number(S, "PixelHeight", s->min_pixel_height);
    w.number(S, "ActiveSymLib", s->symbol_folder);
    w.number(S, "ActiveMacroLib", s->macro_folder);
    w.number(S, "AutoSavePeriod", a.autosave_period);
    w.number(S, "SavePreview", a.save_preview);
    w.swtch(S, "AssociativeObjects", s->assoc_mode);
    w.text(S, "ForceAssociativeNodes", s->force_assoc_nodes ? "YES" : "NO");
    w.swtch(S, "DrawNodes", a.draw_nodes);
    static const char* const kNodes[4] = {"KRO_NODE_PLUS", "KRO_NODE_X", "KRO_NODE_ASTERISK", "KRO_NODE_SQUARES"};
    // The index is the node type, so the table's order matters; a type outside 0 to 3 is written
    // as KRO_NODE_PLUS.
    w.text(S, "NodeType", kNodes[s->node_type >= 0 && s->node_type <= 3 ? s->node_type : 0]);
    w.number(S, "NodeSize", s->node_size);
    w.number(S, "ActiveGrid", s->active_grid);
    w.number(S, "GridColor", s->grid_color);
    w.number(S, "UnitType", s->unit_type);
    w.number(S, "CursorType", a.cursor_type);
    w.number(S, "CursorColor", s->cursor_color);
    w.number(S, "HighlightColor", a.highlight_color);
    w.number(S, "KeyInputLen", a.key_input_len);
    w.number(S, "TextSize", s->text_height);
    w.number(S, "TrapFactor", a.pick_aperture);
    w.number(S, "PntScalPerUnit", s->points_per_unit);
    char weight[48];
    // The weight is stored in points and written in units: 2000 points at 1000 points per unit
    // give "2.0000". With zero points per unit, 0 is written in place of a division by zero.
    std::snprintf(weight, sizeof weight, "%.4f", s->points_per_unit ? s->default_weight / s->points_per_unit : 0.0);
    w.text(S, "Weight", weight);
    w.number(S, "ScreenScale", s->scaled_units);
    w.number(S, "DspPrecision", s->display_precision);
    w.number(S, "DspDenominator", s->display_denominator);
    w.text(S, "PaperUnits", s->paper_units == 2 ? "INCH" : "CMETER");
    // Starts empty, so that a conversion which writes nothing still leaves a terminated string to
    // store.
    char scale[64] = "";
    KroDwgScaletoString(s->drawing_scale, scale);
    w.text(S, "PaperScale", scale);
    w.number(S, "TrueTypeAsCadText", a.truetype_as_cad_text);
    // One key carries either of two settings: display_format when the unit type is 1, otherwise
    // unit_display. The number can only be understood together with UnitType.
    w.number(S, "ScreenUnit", s->unit_type == 1 ? s->display_format : s->unit_display);
    w.swtch(S, "DispTransDialog", a.disp_trans_dialog);
    w.swtch(S, "MaxDwgWinSize", a.max_dwg_win_size);
    w.text(S, "UserID", a.ini_user_id);
    w.text(S, "PlotLogging", a.plot_logging ? "On" : "Off");
    w.number(S, "MaxDefDwg", a.max_def_dwg);
}

// The digitizer template is kept with the settings record; the other five paths belong to the
// application.
void write_files(Writer& w, const settings_record* s) {
    const app_record& a = *app;
    w.text("Files", "PlotLogPath", a.plot_log_path);
    w.text("Files", "DimensionSetupFile", a.dimension_setup_file);
    w.text("Files", "LayerFile", a.layer_file);
    w.text("Files", "ObjectSelectionFile", a.object_selection_file);
    w.text("Files", "KeyCommandFile", a.key_command_file);
    w.text("Files", "DigitizerTemplate", s->dtf_file);
}

}  // namespace

// Answers 0 when the settings were saved and -99 otherwise. A null or empty path fails silently,
// while a failed copy or write also shows message 6523.
int16_t ini_write_settings(const char* path) {
    if (path == nullptr || path[0] == '\0') return -99;
    char target[kPathSize];
    str_copy_n(target, path, sizeof target);
    // Another file first gets the current INI file's contents, so that the sections
    // written here join the printers, add-on menus and tool bars kept there.
    if (app->ini_path[0] != '\0' && !same_file(target, app->ini_path)) {
        // FALSE lets the copy replace a file that is already there, so sections found only in the
        // old target are lost.
        if (!CopyFile(app->ini_path, target, FALSE)) {
            error_box(get_string(6523));
            return -99;
        }
    }
    // Without a current settings record or drawing the template stands in. The two are chosen
    // separately.
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    const krd* d = cur_krd ? cur_krd : &krd_template;
    Writer w(target);
    kr::profile_batch_begin();
    write_colors(w, d);
    write_fonts_styles(w, s);
    write_grids(w, s);
    write_paths(w);
    write_system(w, s, d);
    write_files(w, s);
    const bool saved = kr::profile_batch_end();
    // Two kinds of failure are joined here: a key that was refused, remembered by the writer, and
    // a batch that could not be completed. Returning now leaves the tool bars and the templates
    // untouched, but a file copied above stays.
    if (!saved || !w.ok()) {
        error_box(get_string(6523));
        return -99;
    }
    // Comes after the batch has ended, because it is given the file's path and not the writer.
    CTbrToolbarIniUpdate(target);
    char question[kMessageBufferSize];
    str_copy_n(question, get_string(3631), sizeof question);
    if (yes_no_box(question, 1)) {
        std::string layout = target;
        // The last three characters are taken to be the extension: "brim.ini" becomes "brim.tbf".
        // The length test keeps the position from wrapping below zero.
        if (layout.size() >= 3) layout.replace(layout.size() - 3, 3, "tbf");
        CTbrSaveToolbars(layout.c_str());
    }
    // Reached whether or not the user wanted the tool bar layout saved; only a failed write skips
    // it.
    settings_to_templates();
    return 0;
}
