// Reading the INI file into the application record, the templates and (when asked) the
// current drawing.
//
// A value is taken only when its key is present and not empty; anything else leaves
// the destination as it was.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/scale_text.h"
#include "core/settings_io.h"
#include "core/settings_ini.h"
#include "kr/ini.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"
#include "win32.h"

namespace {

// One byte more than a path field holds; the copies into the fields cut to the size of the field.
constexpr int kValueSize = kPathSize + 1;
constexpr int kFolderLimit = 51;  // a folder of 51 characters or more is ignored

// The records one reading writes: the templates always, the current drawing's records
// too when asked (and when there is a drawing).
struct Targets {
    // Index 0 is the template and index 1 the current drawing, in all three arrays alike. Index 1
    // is null unless count is 2, so loops must stop at count.
    settings_record* settings[2];
    krd* drawings[2];
    krv* views[2];
    int count;
};

// Looks up keys in one INI file and stores the values in the application record or in every target
// record. All lookups share one value buffer.
class Reader {
public:
    // The path is kept as a pointer, so the caller's text must outlive the reader; the targets are
    // copied.
    Reader(const char* path, const Targets& t) : path_(path), t_(t) {}

    // The value of a key when it is present and not empty.
    const char* get(const char* section, const char* key) {
        // The returned pointer leads into value_ and holds only until the next lookup. A caller
        // that needs the text longer copies it first, for instance with upper().
        value_[0] = '\0';
        GetPrivateProfileString(section, key, "", value_, sizeof value_, path_);
        return value_[0] ? value_ : nullptr;
    }

    // Integers: leading digits count, a text without digits reads 0.
    template <typename T>
    void integer(const char* section, const char* key, T* field) {
        // A missing or empty key keeps the old value, while "12abc" stores 12 and "ON" stores 0.
        if (const char* v = get(section, key)) *field = static_cast<T>(std::strtol(v, nullptr, 10));
    }
    // Once the key has a value, anything but ON in either case switches the field off, "1" and
    // "YES" included.
    void swtch(const char* section, const char* key, int16_t* field) {
        if (const char* v = get(section, key)) *field = on(v);
    }

    // The same for each target record.
    template <typename T>
    void settings_integer(const char* key, T settings_record::*field) {
        // The key is looked up once and the same number goes into the template and, when it is a
        // target, the current drawing.
        if (const char* v = get("System", key))
            for (int i = 0; i < t_.count; ++i) t_.settings[i]->*field = static_cast<T>(std::strtol(v, nullptr, 10));
    }
    void settings_switch(const char* key, int16_t settings_record::*field) {
        if (const char* v = get("System", key))
            for (int i = 0; i < t_.count; ++i) t_.settings[i]->*field = on(v);
    }
    template <typename T>
    void drawing_integer(const char* key, T krd::*field, bool skip_negative = false) {
        if (const char* v = get("System", key)) {
            const long n = std::strtol(v, nullptr, 10);
            // With skip_negative a negative number counts like a missing key, and no target is
            // changed.
            if (skip_negative && n < 0) return;
            for (int i = 0; i < t_.count; ++i) t_.drawings[i]->*field = static_cast<T>(n);
        }
    }

    // Stores the folder as it is written in the file. Making it absolute is left to
    // ini_paths_resolve, which runs after all folders are read.
    void folder(const char* key, char* field) {
        if (const char* v = get("Path", key))
            if (std::strlen(v) < static_cast<size_t>(kFolderLimit)) str_copy_n(field, v, kPathSize);
    }
    void file(const char* key, char* field, bool empty_ignored) {
        // The default "\x01" cannot be typed as a normal value, so it tells a missing key from one
        // that is present but empty. An empty value clears the field unless empty_ignored is set.
        value_[0] = '\0';
        const DWORD n = GetPrivateProfileString("Files", key, "\x01", value_, sizeof value_, path_);
        if (n == 1 && value_[0] == '\x01') return;  // missing
        if (value_[0] == '\0' && empty_ignored) return;
        str_copy_n(field, value_, kPathSize);
    }

    static int16_t on(const char* v) { return strcasecmp_ascii(v, "ON") == 0 ? 1 : 0; }
    // Compares without regard to case and returns a negative, zero or positive number like strcmp.
    // The unsigned char casts are needed because toupper is undefined for negative values.
    static int strcasecmp_ascii(const char* a, const char* b) {
        for (; *a && *b; ++a, ++b) {
            const int d = std::toupper(static_cast<unsigned char>(*a)) - std::toupper(static_cast<unsigned char>(*b));
            if (d) return d;
        }
        // At least one text has ended here. The difference is 0 only when both have, so "ON" and
        // "ONE" differ.
        return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    }

    const Targets& targets() const { return t_; }
    const char* path() const { return path_; }

private:
    const char* path_;
    Targets t_;
    char value_[kValueSize];
};

// Returns a copy, which stays valid when the reader's buffer is used for the next key.
std::string upper(const char* text) {
    std::string s = text;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The 3D cursor shapes.
void read_3dcursor(Reader& r) {
    // The cursor shapes belong to the program and not to a drawing, so they go into the
    // application record only.
    r.integer("3Dcursor", "Unlocktype", &app->cursor3d_unlock_type);
    r.integer("3Dcursor", "Locktype", &app->cursor3d_lock_type);
}

// The order of some keys matters: PntScalPerUnit has to come before Weight, and UnitType before
// ScreenUnit, because the later value depends on the earlier one.
void read_system(Reader& r) {
    app_record& a = *app;
    const Targets& t = r.targets();
    r.swtch("System", "AttachedCombined", &a.attached_combined);
    // This first lookup only tests for the key, so that the lower limit of 1 is applied to a value
    // from the file and not to one already in the record.
    if (r.get("System", "ReferenceFileIncrement")) {
        r.integer("System", "ReferenceFileIncrement", &a.reference_file_increment);
        if (a.reference_file_increment < 1) a.reference_file_increment = 1;
    }
    r.swtch("System", "AdjustSymbolScale", &a.adjust_symbol_scale);
    const char* const edit_keys[6] = {"EditPropertiesColor",      "EditPropertiesLayer", "EditPropertiesLineStyle",
                                      "EditPropertiesLineWeight", "EditPropertiesKind",  "EditPropertiesAreaFill"};
    for (int i = 0; i < 6; ++i) r.swtch("System", edit_keys[i], &a.edit_properties[i]);
    r.swtch("System", "NotSnappedMessage", &a.not_snapped_message);
    if (const char* v = r.get("System", "RightMouseMenu")) {
        const std::string u = upper(v);
        // OFF gives 0, ACTIVATE gives 3 and any other text gives 1.
        a.right_mouse_menu = u == "OFF" ? 0 : u == "ACTIVATE" ? 3 : 1;
    }
    // The attribute display belongs to the current drawing, to the template only while
    // no drawing is open.
    if (const char* v = r.get("System", "AttributeDisplay"))
        (cur_settings ? cur_settings : &settings_template)->attribute_display = Reader::on(v);
    if (const char* v = r.get("System", "NestedSnap"))
        for (int i = 0; i < t.count; ++i) t.drawings[i]->nested_snap = Reader::on(v);
    r.swtch("System", "SnapHierarchy", &a.snap_hierarchy);
    r.integer("System", "DefaultLayerColor", &a.default_layer_color);
    r.integer("System", "DefaultLayerLineStyle", &a.default_layer_style);
    r.integer("System", "DefaultLayerLineWeight", &a.default_layer_weight);
    r.settings_integer("CharSpacingFactor", &settings_record::char_spacing);
    if (r.get("System", "Undo")) {
        r.integer("System", "Undo", &a.undo_switch);
        a.redo_switch = a.undo_switch;  // no key of its own: redo follows undo
    }
    if (r.get("System", "SelectionFlash")) {
        r.integer("System", "SelectionFlash", &a.selection_flash);
        // Sent whenever the key has a value, even if the switch did not change, so a receiver has
        // to cope with a repeated value.
        settings_selection_flash.send(a.selection_flash);
    }
    r.integer("System", "ScrollBars", &a.scroll_bars_on);
    // A negative number in the file leaves these two fields alone.
    r.drawing_integer("ScrollBy", &krd::scroll_step, true);
    r.drawing_integer("ScrollPosNum", &krd::scroll_positions, true);
    if (const char* v = r.get("System", "CoordinateSystem")) {
        const std::string u = upper(v);
        // The words are searched anywhere in the text, so their order does not matter. "Polar
        // relative" gives mode 2 with units 1, "POLAR" mode 3 with units 0, "relative" mode 1 with
        // units 1, and any other text mode 0 with units 0.
        const bool relative = u.find("RELATIVE") != std::string::npos;
        const bool polar = u.find("POLAR") != std::string::npos;
        const int16_t mode = polar ? (relative ? 2 : 3) : (relative ? 1 : 0);
        for (int i = 0; i < t.count; ++i) {
            t.settings[i]->coord_system = mode;
            t.settings[i]->coord_units = relative ? 1 : 0;
        }
    }
    if (const char* v = r.get("System", "DisplayOrder")) {
        // The page order is the fallback for a text that matches neither string. The names
        // compared come from the program's string table, so the file has to hold them as that
        // table spells them.
        a.display_order = DISPLAY_ORDER_PAGES;
        if (Reader::strcasecmp_ascii(v, get_string(11553)) == 0) a.display_order = DISPLAY_ORDER_FORWARD;
        else if (Reader::strcasecmp_ascii(v, get_string(11554)) == 0) a.display_order = DISPLAY_ORDER_BACKWARD;
    }
    if (const char* v = r.get("System", "OpenFileType")) {
        const std::string wanted = upper(v);
        // The type is found by its name in strings 1600 to 1634, and the position in that range is
        // the code. A name that is not found leaves -1.
        a.open_file_type = -1;
        for (int code = 0; code <= 34; ++code) {
            if (upper(get_string(1600 + code)) == wanted) {
                a.open_file_type = static_cast<int16_t>(code);
                break;
            }
        }
    }
    r.swtch("System", "OslBar", &a.selection_bar_visible);
    r.swtch("System", "Bitmap", &a.bitmap_redraw);
    if (const char* v = r.get("System", "ToolBar")) CTbrSetToolbarSwitch(Reader::on(v));
    if (const char* v = r.get("System", "XYMaxSize")) {
        int32_t xy[2];
        // Both numbers are needed, or the old limits stay. The area is laid symmetrically around
        // the origin: "1000 800" gives x from -1000 to 1000 and y from -800 to 800.
        if (ini_parse_longs(v, xy, 2) == 2) {
            for (int i = 0; i < t.count; ++i) {
                t.drawings[i]->max_x = xy[0];
                t.drawings[i]->max_y = xy[1];
                t.drawings[i]->min_x = -xy[0];
                t.drawings[i]->min_y = -xy[1];
            }
        }
    }
    r.settings_integer("GridDisplay", &settings_record::grid_display);
    r.settings_integer("GridLock", &settings_record::grid_lock);
    r.drawing_integer("SymRedraw", &krd::symbol_redraw);
    if (const char* v = r.get("System", "SymbolLibs")) {
        int16_t values[16];
        const int n = ini_parse_shorts(v, values, 16);
        // Only the switches given are replaced: "1 0 1" sets the first three and keeps the other
        // thirteen. ini_paths_resolve later makes sure that the active folder is one that is
        // switched on.
        for (int i = 0; i < t.count; ++i) std::memcpy(t.settings[i]->symbol_folder_search, values, n * sizeof *values);
    }
    if (const char* v = r.get("System", "MacroLibs")) {
        int16_t values[8];
        const int n = ini_parse_shorts(v, values, 8);
        // A short list works as for the symbol folders: the switches it does not mention keep
        // their values.
        for (int i = 0; i < t.count; ++i) std::memcpy(t.settings[i]->macro_folder_search, values, n * sizeof *values);
    }
    if (const char* v = r.get("System", "Digitizer")) {
        // The driver is a library of that name in the program folder: letters, digits
        // and '_' only.
        bool plain = std::strlen(v) <= 8;
        for (const char* p = v; *p; ++p)
            if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') plain = false;
        // A name that fails the test leaves both the old driver name and its state. An accepted
        // name resets the state along with it.
        if (plain) {
            str_copy_n(a.digitizer_name, v, sizeof a.digitizer_name);
            a.digitizer_state = 0;
        }
    }
    r.drawing_integer("TxtRedraw", &krd::text_redraw);
    r.settings_integer("PlotArcGen", &settings_record::plot_arc_generation);
    r.settings_integer("ScreenArcGen", &settings_record::screen_arc_generation);
    r.drawing_integer("ContourResolution", &krd::contour_resolution);
    r.integer("System", "SnapPieAngle", &a.snap_pie_angle);
    if (r.get("System", "ScreenArcMin")) {
        r.integer("System", "ScreenArcMin", &a.screen_arc_min);
        // A negative minimum is raised to 0, here and for the plot value below.
        if (a.screen_arc_min < 0) a.screen_arc_min = 0;
    }
    if (r.get("System", "PlotArcMin")) {
        r.integer("System", "PlotArcMin", &a.plot_arc_min);
        if (a.plot_arc_min < 0) a.plot_arc_min = 0;
    }
    r.settings_integer("PixelHeight", &settings_record::min_pixel_height);
    r.settings_integer("ActiveSymLib", &settings_record::symbol_folder);
    r.settings_integer("ActiveMacroLib", &settings_record::macro_folder);
    r.integer("System", "AutoSavePeriod", &a.autosave_period);
    r.integer("System", "SavePreview", &a.save_preview);
    r.settings_switch("AssociativeObjects", &settings_record::assoc_mode);
    if (const char* v = r.get("System", "ForceAssociativeNodes"))
        for (int i = 0; i < t.count; ++i) t.settings[i]->force_assoc_nodes = upper(v) == "YES" ? 1 : 0;
    r.swtch("System", "DrawNodes", &a.draw_nodes);
    if (const char* v = r.get("System", "NodeType")) {
        const std::string u = upper(v);
        // A name that is not one of the three gives type 0.
        const int16_t type = u == "KRO_NODE_X" ? 1 : u == "KRO_NODE_ASTERISK" ? 2 : u == "KRO_NODE_SQUARES" ? 3 : 0;
        for (int i = 0; i < t.count; ++i) t.settings[i]->node_type = type;
    }
    r.settings_integer("NodeSize", &settings_record::node_size);
    r.settings_integer("ActiveGrid", &settings_record::active_grid);
    r.settings_integer("GridColor", &settings_record::grid_color);
    r.settings_integer("UnitType", &settings_record::unit_type);
    r.integer("System", "CursorType", &a.cursor_type);
    r.settings_integer("CursorColor", &settings_record::cursor_color);
    r.integer("System", "HighlightColor", &a.highlight_color);
    r.integer("System", "KeyInputLen", &a.key_input_len);
    // This test also runs when the key is missing, so the length is within 2 to 80 afterwards in
    // any case; a value outside becomes 3, not the nearer limit.
    if (a.key_input_len > 80 || a.key_input_len < 2) a.key_input_len = 3;
    r.settings_integer("TextSize", &settings_record::text_height);
    r.integer("System", "TrapFactor", &a.pick_aperture);
    r.settings_integer("PntScalPerUnit", &settings_record::points_per_unit);
    if (const char* v = r.get("System", "Weight")) {
        const double points = std::strtod(v, nullptr);
        // The file gives the weight in points and the record holds it in drawing units. Each
        // target uses its own factor, which the line before has just read: 0.5 points at 100 units
        // per point are stored as 50.
        for (int i = 0; i < t.count; ++i) t.settings[i]->default_weight = points * t.settings[i]->points_per_unit;
    }
    r.settings_integer("ScreenScale", &settings_record::scaled_units);
    // Runs whether or not the key was present, so that a form already in the record is put into
    // its stored form too.
    for (int i = 0; i < t.count; ++i) settings_display_form_check(t.settings[i]);
    r.settings_integer("DspPrecision", &settings_record::display_precision);
    r.settings_integer("DspDenominator", &settings_record::display_denominator);
    if (const char* v = r.get("System", "PaperUnits"))
        for (int i = 0; i < t.count; ++i) t.settings[i]->paper_units = upper(v) == "INCH" ? 2 : 5;
    if (const char* v = r.get("System", "PaperScale")) {
        char text[kValueSize];
        // The scale text is parsed from a local copy, not from the reader's shared buffer. A text
        // that KroStringtoDwgScale does not accept leaves the scale of all targets unchanged.
        str_copy_n(text, v, sizeof text);
        double scale = 0;
        if (KroStringtoDwgScale(text, &scale) == KRO_OK)
            for (int i = 0; i < t.count; ++i) t.settings[i]->drawing_scale = scale;
    }
    r.integer("System", "TrueTypeAsCadText", &a.truetype_as_cad_text);
    if (const char* v = r.get("System", "ScreenUnit")) {
        // With feet and inches it is the display format, else the unit sign switch.
        const int16_t n = static_cast<int16_t>(std::strtol(v, nullptr, 10));
        // The template is asked because it is a target of every reading and already has the
        // UnitType of this file. The answer is used for the current drawing as well, so both get
        // the number in the same field.
        const bool format = settings_template.unit_type == 1;
        for (int i = 0; i < t.count; ++i) (format ? t.settings[i]->display_format : t.settings[i]->unit_display) = n;
    }
    if (const char* v = r.get("System", "DispTransDialog")) a.disp_trans_dialog = upper(v) == "OFF" ? 0 : 1;
    r.swtch("System", "MaxDwgWinSize", &a.max_dwg_win_size);
}

// Reads the 2D grid, its presets and the 3D grids into the settings, then copies what the views
// need. The copies are made even when no key was found, so that views and settings agree.
void read_grids(Reader& r) {
    const Targets& t = r.targets();
    int32_t xy[2];
    // Spacing and offset are each taken as a pair; a single number changes nothing.
    if (const char* v = r.get("Grid", "ACTGRID"); v && ini_parse_longs(v, xy, 2) == 2) {
        for (int i = 0; i < t.count; ++i) {
            t.settings[i]->grid_x = xy[0];
            t.settings[i]->grid_y = xy[1];
        }
    }
    if (const char* v = r.get("Grid", "GridOffset"); v && ini_parse_longs(v, xy, 2) == 2) {
        for (int i = 0; i < t.count; ++i) {
            t.settings[i]->grid_offset_x = xy[0];
            t.settings[i]->grid_offset_y = xy[1];
        }
    }
    // The views show the active grid; a new drawing starts at the scale of its grid.
    for (int i = 0; i < t.count; ++i) {
        t.views[i]->grid_x = t.settings[i]->grid_x;
        t.views[i]->grid_y = t.settings[i]->grid_y;
        t.views[i]->grid_offset_x = t.settings[i]->grid_offset_x;
        t.views[i]->grid_offset_y = t.settings[i]->grid_offset_y;
    }
    // Called after the loop has given the view template its grid, since the start scale depends on
    // it.
    view_template_start_scale();
    for (int axis = 0; axis < 2; ++axis) {
        if (const char* v = r.get("Grid", axis == 0 ? "2DGridX" : "2DGridY")) {
            int32_t values[10];
            // The x and y values of the presets stand in separate lists. A list of three numbers
            // changes that axis of the first three presets and nothing else.
            const int n = ini_parse_longs(v, values, 10);
            for (int i = 0; i < t.count; ++i)
                for (int k = 0; k < n; ++k) t.settings[i]->grid2d_presets[k][axis] = values[k];
        }
    }
    for (int g = 0; g < 11; ++g) {
        char section[24];
        // Indexes 0 to 9 are the sections 3DGrid1 to 3DGrid10; index 10 is the active grid, in
        // ActGrid3D.
        if (g < 10) std::snprintf(section, sizeof section, "3DGrid%d", g + 1);
        else str_copy_n(section, "ActGrid3D", sizeof section);
        const char* const keys[3] = {"Origin", "Spacing", "Extents"};
        for (int k = 0; k < 3; ++k) {
            int32_t p[3];
            const char* v = r.get(section, keys[k]);
            // A point needs all three coordinates. An incomplete one is skipped and the remaining
            // keys of the section are still read.
            if (v == nullptr || ini_parse_longs(v, p, 3) != 3) continue;
            for (int i = 0; i < t.count; ++i) {
                KRO_3DGRID& grid = t.settings[i]->grids3d[g];
                KRO_DDD_POINT& point = k == 0 ? grid.origin : k == 1 ? grid.spacing : grid.extent;
                point = {p[0], p[1], p[2]};
            }
        }
        if (const char* v = r.get(section, "Axis"))
            for (int i = 0; i < t.count; ++i)
                t.settings[i]->grids3d[g].minor_axis = static_cast<int16_t>(std::strtol(v, nullptr, 10));
    }
    if (const char* v = r.get("ActGrid3D", "Color"))
        for (int i = 0; i < t.count; ++i) t.settings[i]->grid3d_color = static_cast<int16_t>(std::strtol(v, nullptr, 10));
    if (const char* v = r.get("ActGrid3D", "Display"))
        for (int i = 0; i < t.count; ++i)
            t.settings[i]->grid3d_display = static_cast<int16_t>(std::strtol(v, nullptr, 10));
    for (int i = 0; i < t.count; ++i) {
        // This has to follow the loop over the sections, because entry 10 is the active grid that
        // has just been read.
        t.views[i]->grid3d = t.settings[i]->grids3d[10];
        t.views[i]->grid3d_display = t.settings[i]->grid3d_display;
    }
}

// Reads colors 0 to 16, each as three numbers. A color goes into the base table of the application
// first and from there into the targets, in two forms: as bytes in the palette and as a packed
// COLORREF.
void read_colors(Reader& r) {
    const Targets& t = r.targets();
    for (int c = 0; c <= 16; ++c) {
        char key[24];
        std::snprintf(key, sizeof key, "%d", c);
        const char* v = r.get("Colors", key);
        int16_t rgb[3];
        // A color that is missing or has fewer than three numbers keeps its old value everywhere.
        if (v == nullptr || ini_parse_shorts(v, rgb, 3) != 3) continue;
        // The cast keeps the low eight bits, so the components are expected to be 0 to 255.
        for (int k = 0; k < 3; ++k) app->base_colors[c][k] = static_cast<uint8_t>(rgb[k]);
        for (int i = 0; i < t.count; ++i) {
            krd* d = t.drawings[i];
            std::memcpy(d->palette[c], app->base_colors[c], 3);
            d->colors[c] = RGB(app->base_colors[c][0], app->base_colors[c][1], app->base_colors[c][2]);
        }
    }
}

// Fonts go into every target. Line styles go into the template only; for the current drawing a
// notice is sent, because a new name also means that a style must be loaded.
void read_fonts_and_styles(Reader& r, bool apply) {
    const Targets& t = r.targets();
    for (int slot = 0; slot < 5; ++slot) {
        char key[24];
        // The keys count from 1 and the slots from 0: key 1 fills slot 0. Whether the font exists
        // is checked later, by read_startup for the template and by settings_load_file for the
        // current drawing.
        std::snprintf(key, sizeof key, "%d", slot + 1);
        if (const char* v = r.get("Font", key))
            for (int i = 0; i < t.count; ++i) str_copy_n(t.settings[i]->font_names[slot], v, kPathSize);
    }
    for (int slot = 0; slot < 16; ++slot) {
        char key[24];
        std::snprintf(key, sizeof key, "%d", slot + 1);
        const char* v = r.get("Linestype", key);
        if (v == nullptr) continue;
        // The copy takes the name out of the reader's buffer and cuts it to 31 characters, the
        // length a slot can hold. The comparison and the notice then use the same text as the
        // template.
        char name[32];
        str_copy_n(name, v, sizeof name);
        str_copy_n(settings_template.line_style_names[slot], name, sizeof name);
        // A style of the current drawing is loaded when its name changes.
        if (apply && cur_settings && cur_settings != &settings_template &&
            Reader::strcasecmp_ascii(cur_settings->line_style_names[slot], name) != 0)
            settings_line_style_named.send(name, static_cast<int16_t>(slot));
    }
}

// Collects the folders as written; ini_paths_resolve makes them absolute afterwards. The work and
// font folders are missing here because only read_startup takes them from the file.
void read_paths(Reader& r) {
    app_record& a = *app;
    if (const char* v = r.get("Path", "ServerName")) str_copy_n(a.server_name, v, sizeof a.server_name);
    // This one is not among the folders ini_paths_resolve handles, so it stays as the file gives
    // it.
    r.folder("ServerPath", a.server_path);
    r.folder("File", a.drawing_folder);
    r.folder("DataBase", a.database_folder);
    r.folder("TempFile", a.temp_folder);
    r.folder("ScreenBitmap", a.screen_bitmap_folder);
    r.folder("Layer", a.layer_folder);
    r.folder("ScannedImage", a.scanned_image_folder);
    r.folder("RefZrd", a.ref_zrd_folder);
    r.folder("RefFile", a.ref_file_folder);
    for (int i = 0; i < 16; ++i) {
        char key[24];
        // The keys for symbol and macro folders count from 0, unlike those for fonts and line
        // styles: Sym0 to Sym15 and Macro0 to Macro7.
        std::snprintf(key, sizeof key, "Sym%d", i);
        r.folder(key, a.symbol_folders[i]);
    }
    for (int i = 0; i < 8; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "Macro%d", i);
        r.folder(key, a.macro_folders[i]);
    }
}

// Stores the names of the files first and only then sends the notices, so that a receiver finds
// all names of this reading in the application record.
void read_files(Reader& r, bool apply) {
    app_record& a = *app;
    const Targets& t = r.targets();
    r.file("DimensionSetupFile", a.dimension_setup_file, true);
    r.file("LayerFile", a.layer_file, true);
    // The only name here that an empty value may clear; for the others an empty value keeps the
    // old name.
    r.file("ObjectSelectionFile", a.object_selection_file, false);
    r.file("KeyCommandFile", a.key_command_file, true);
    // The "\x01" marks the buffer as untouched. If it is still there after the call, the key was
    // missing or empty, and the targets keep their template file.
    char dtf[kPathSize] = "\x01";
    r.file("DigitizerTemplate", dtf, true);
    if (dtf[0] != '\x01')
        for (int i = 0; i < t.count; ++i) str_copy_n(t.settings[i]->dtf_file, dtf, kPathSize);
    // The areas that own the files read them: the dimension setup, the layer file and the
    // property filter into the current drawing, the key commands always.
    if (apply && cur_krd) settings_files_named.send();
    // Sent on every reading with a file that exists, even if the name is the same as before and
    // even without a drawing.
    if (a.key_command_file[0] && file_exists(a.key_command_file)) settings_key_commands_named.send(a.key_command_file);
}

// The user id names the error log and every temporary file: letters and digits only.
bool plain_user_id(const char* id) {
    // An empty id passes the loop, so it is refused by the return below.
    for (const char* p = id; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
    return id[0] != '\0';
}

// Reads what is fixed for the whole run. It comes after ini_paths_resolve, so the two folders
// taken here have to be resolved here as well.
void read_startup(Reader& r) {
    app_record& a = *app;
    if (const char* v = r.get("System", "MaxDefDwg")) {
        const long n = std::strtol(v, nullptr, 10);
        // A number above 9 is cut to 9, so 12 is stored as 9; a negative one is ignored.
        if (n >= 0) a.max_def_dwg = static_cast<int16_t>(n > 9 ? 9 : n);
    }
    if (const char* v = r.get("System", "UserID")) {
        char id[4];
        // The id is cut to three characters before it is tested, so "ab1-x" is accepted as "ab1",
        // while "a-b" is refused and the old id stays.
        str_copy_n(id, v, sizeof id);
        if (plain_user_id(id)) {
            // The id is stored twice: as the one in use and as the one the file gave.
            str_copy_n(a.user_id, id, sizeof a.user_id);
            str_copy_n(a.ini_user_id, id, sizeof a.ini_user_id);
        }
    }
    // Read directly and not through get(), because a missing key has to count as "On" here. Of the
    // values present, "1" and "On" in either case switch the log on.
    char logging[16] = "";
    GetPrivateProfileString("System", "PlotLogging", "On", logging, sizeof logging, r.path());
    a.plot_logging = std::strcmp(logging, "1") == 0 || Reader::strcasecmp_ascii(logging, "On") == 0 ? 1 : 0;
    r.file("PlotLogPath", a.plot_log_path, false);
    // Without a path there is nowhere to write the log, so the switch is turned off whatever the
    // key says. This is why the path is read first.
    if (a.plot_log_path[0] == '\0') a.plot_logging = 0;
    // The list of drawings used last is the shell's: it reads its own section.
    settings_startup_read.send(r.path());
    if (const char* v = r.get("Path", "WorkFile"); v && std::strlen(v) < static_cast<size_t>(kFolderLimit))
        str_copy_n(a.work_folder, v, kPathSize);
    // ini_paths_resolve has already filled in a default, but path_resolve empties a per-user
    // folder that it may not use. In that case the default is tried once more here.
    if (a.work_folder[0] == '\0') str_copy_n(a.work_folder, "$KORVELIN_HOME/work", kPathSize);
    path_resolve(a.work_folder);
    if (const char* v = r.get("Path", "Font"); v && std::strlen(v) < static_cast<size_t>(kFolderLimit))
        str_copy_n(a.fonts_folder, v, kPathSize);
    if (a.fonts_folder[0] == '\0') str_copy_n(a.fonts_folder, "FONTS", kPathSize);
    path_resolve(a.fonts_folder);
    // Must follow path_resolve, as the check looks for each font file in the resolved font folder.
    settings_fonts_check_template();
}

}  // namespace

namespace {
// Numbers separated by blanks, at most `max` of them.
template <typename T>
int parse_numbers(const char* text, T* out, int max) {
    // strtol skips leading white space itself, so blanks and tabs both separate. Reading stops at
    // the first thing that is no number: "5 10 x" gives 2, and "10, 20" gives 1 because of the
    // comma. Entries of out beyond the count are not written.
    int n = 0;
    const char* p = text;
    while (n < max) {
        char* end;
        const long value = std::strtol(p, &end, 10);
        if (end == p) break;
        // Numbers are narrowed to T without a range test; the callers check the count only.
        out[n++] = static_cast<T>(value);
        p = end;
    }
    return n;
}
}  // namespace

int ini_parse_longs(const char* text, int32_t* out, int max) { return parse_numbers(text, out, max); }
int ini_parse_shorts(const char* text, int16_t* out, int max) { return parse_numbers(text, out, max); }

// The receivers are attached by the areas that own the files or the state, so the reader does not
// need to know them.
notice<const char*, int16_t> settings_line_style_named{};
notice<int16_t> settings_selection_flash{};
notice<> settings_files_named{};
notice<const char*> settings_key_commands_named{};
notice<const char*> settings_startup_read{};

// Runs the section readers in a fixed order: values first, then the folders are resolved, then the
// files are announced, and the start-up keys come last.
void ini_read_settings(const char* path, int16_t startup, int16_t apply) {
    if (path == nullptr) return;
    char file[kPathSize];
    // The reader keeps a pointer to this copy for the whole call. It also lets a caller pass
    // app->ini_path itself, which the next line writes.
    str_copy_n(file, path, sizeof file);
    // Set before anything is read, so receivers of the notices already see the new path.
    // settings_locate_load clears it again after reading the shipped default, which must not
    // become the user's file.
    str_copy_n(app->ini_path, file, kPathSize);

    Targets t{{&settings_template, nullptr}, {&krd_template, nullptr}, {&krv_template, nullptr}, 1};
    // All three records of the current drawing are needed, because the loops write them side by
    // side. If one is missing, only the templates are set, and the later steps act as if apply had
    // not been asked for.
    const bool current = apply && cur_settings && cur_krd && cur_krv;
    if (current) {
        t.settings[1] = cur_settings;
        t.drawings[1] = cur_krd;
        t.views[1] = cur_krv;
        t.count = 2;
    }
    Reader r(file, t);
    kr::profile_look_begin();  // the settings from one state of the file
    read_3dcursor(r);
    read_system(r);
    read_grids(r);
    read_colors(r);
    read_fonts_and_styles(r, current);
    read_paths(r);
    kr::profile_look_end();
    // Has to come after read_paths, which stores the folders as written, and before read_files, so
    // that the areas it notifies find absolute folders.
    ini_paths_resolve();
    read_files(r, current);
    if (startup) read_startup(r);
}
