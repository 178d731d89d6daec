// Where the settings live: the program folder, the INI file and the folders it names;
// loading a settings file later, switching to another INI file, and the copies between
// the current drawing and the templates.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/paths.h"
#include "quillan.h"
#include "lumerk.h"
#include "win32.h"

namespace {

constexpr const char* kIniName = "korvelin.ini";
constexpr const char* kRegistryKey = "Software\\M Q R\\KORVELIN\\10.0";
constexpr const char* kHomeToken = "$KORVELIN_HOME";

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The registry value IniPath: the folder of the user's INI file.
std::string registry_ini_folder() {
    HKEY key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
    char value[kPathSize] = "";
    DWORD size = sizeof value, type = 0;
    const LONG result = RegQueryValueEx(key, "IniPath", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return "";
    value[kPathSize - 1] = '\0';
    return value;
}

std::string join(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return is_separator(folder.back()) ? folder + name : folder + "/" + name;
}

// The folder where the user's INI file is (or is to be made): the registry's IniPath
// when it names a folder, else the per-user folder.
std::string ini_folder(bool make) {
    const std::string named = registry_ini_folder();
    if (!named.empty() && is_directory(named.c_str())) return named;
    return kr::path_from_native(make ? kr::home_dir() : kr::home_path());
}

// The shipped default INI file of the program folder.
std::string shipped_ini() {
    program_dir_init();
    return join(app->program_folder, kIniName);
}


// Replaces the fonts of the current settings that the font folder does not hold by the
// default font.
void fonts_check(settings_record* s) {
    char folder[kPathSize];
    str_copy_n(folder, app->fonts_folder, sizeof folder);
    dir_normalize(folder, 1);
    for (auto& font : s->font_names) {
        std::string path = std::string(folder) + font;
        if (font[0] == '\0' || !file_exists(path.c_str())) str_copy_n(font, get_string(1148), sizeof font);
    }
}

void resolve_one(char* folder) { path_resolve(folder); }

// The active folder of a set of search folders must be switched on: else the first that
// is on becomes active, and with none on the first folder is switched on.
void fix_active(int16_t* active, int16_t* switches, int count) {
    if (*active >= 0 && *active < count && switches[*active] == 1) return;
    for (int i = 0; i < count; ++i) {
        if (switches[i] == 1) {
            *active = static_cast<int16_t>(i);
            return;
        }
    }
    switches[0] = 1;
    *active = 0;
}

}  // namespace

std::string layout_path(const char* ini) {
    std::string path = ini;
    if (path.size() >= 3) path.replace(path.size() - 3, 3, "tbf");
    return path;
}

void program_dir_init() {
    if (app->program_folder[0] != '\0') return;
    str_copy_n(app->program_folder, kr::path_from_native(kr::program_dir()).c_str(), kPathSize);
}

int16_t ini_path_get(char* target) {
    str_copy_n(target, app->ini_path, kPathSize);
    return app->ini_path[0] ? 0 : -99;
}

void path_resolve(char* folder) {
    program_dir_init();
    const std::string program = app->program_folder;
    std::string value = folder;
    std::string result;
    bool own = false;  // a folder of the per-user area, made when missing
    if (value.compare(0, std::strlen(kHomeToken), kHomeToken) == 0 &&
        (value.size() == std::strlen(kHomeToken) || is_separator(value[std::strlen(kHomeToken)]))) {
        const std::string home = kr::path_from_native(kr::home_dir());
        result = home.empty() ? program : kr::path_full(home + value.substr(std::strlen(kHomeToken)));
        own = !home.empty();
    } else if (kr::path_is_absolute(value)) {
        // Absolute folders, network folders and drives stay as they are.
        result = value;
    } else {
        // Relative folders (".", ".\SYM", "..\shared", "SYMBOLS") lie in the program folder.
        result = value.empty() ? program : kr::path_full(program + "/" + value);
    }
    // Folders of the per-user area hold the user's temporary and work files: private to
    // the user (mode 0700, made so or closed again). One that is a link or someone
    // else's is not used at all (the temporary folder then refuses too).
    if (own && result.size() < static_cast<size_t>(kPathSize)) {
        const std::string native = kr::path_native(result);
        if (native.empty() || kr::private_folder(native) != 0) {
            folder[0] = '\0';
            return;
        }
    }
    if (result.size() >= static_cast<size_t>(kPathSize) || !is_directory(result.c_str())) result = program;
    str_copy_n(folder, result.c_str(), kPathSize);
}

bool folder_is_users(const char* folder) {
    if (folder == nullptr || folder[0] == '\0') return false;
    // The program folder and those below it are the installation's, whatever the rights.
    program_dir_init();
    const std::string program = app->program_folder;
    const std::string full = kr::path_full(folder);
    if (full.compare(0, program.size(), program) == 0 && (full.size() == program.size() || is_separator(full[program.size()])))
        return false;
    const std::string native = kr::path_native(full);
    return !native.empty() && is_directory(full.c_str()) && access(native.c_str(), W_OK) == 0;
}

void user_files_folder(const char* preferred, char* folder) {
    auto writable = [](const std::string& f) { return folder_is_users(f.c_str()); };
    if (preferred != nullptr && preferred[0] != '\0' && writable(preferred)) {
        str_copy_n(folder, preferred, kPathSize);
        return;
    }
    if (cur_krd != nullptr) {
        const std::string name = cur_krd->file_name;
        const size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos && slash > 0 && writable(name.substr(0, slash))) {
            str_copy_n(folder, name.substr(0, slash).c_str(), kPathSize);
            return;
        }
    }
    str_copy_n(folder, kr::path_from_native(kr::home_dir()).c_str(), kPathSize);
}

void ini_paths_resolve() {
    app_record& a = *app;
    // The built-in folders: what the program writes goes below the per-user folder, as
    // the program folder may not be writable.
    if (a.fonts_folder[0] == '\0') str_copy_n(a.fonts_folder, "FONTS", kPathSize);
    if (a.temp_folder[0] == '\0') str_copy_n(a.temp_folder, "$KORVELIN_HOME/tmp", kPathSize);
    if (a.work_folder[0] == '\0') str_copy_n(a.work_folder, "$KORVELIN_HOME/work", kPathSize);
    for (char* folder : {a.database_folder, a.drawing_folder, a.fonts_folder, a.temp_folder, a.work_folder,
                         a.screen_bitmap_folder, a.layer_folder, a.scanned_image_folder, a.ref_zrd_folder,
                         a.ref_file_folder})
        resolve_one(folder);
    for (auto& folder : a.symbol_folders) resolve_one(folder);
    for (auto& folder : a.macro_folders) resolve_one(folder);
    for (settings_record* s : {&settings_template, cur_settings}) {
        if (s == nullptr) continue;
        fix_active(&s->symbol_folder, s->symbol_folder_search, 16);
        fix_active(&s->macro_folder, s->macro_folder_search, 8);
    }
}

int16_t settings_locate_load() {
    program_dir_init();
    settings_undo_default();
    if (app->ini_path[0] == '\0') {
        const std::string named = registry_ini_folder();
        const std::string candidates[2] = {named.empty() ? "" : join(named, kIniName),
                                           join(kr::path_from_native(kr::home_path()), kIniName)};
        for (const std::string& path : candidates) {
            if (!path.empty() && file_exists(path.c_str())) {
                str_copy_n(app->ini_path, path.c_str(), kPathSize);
                break;
            }
        }
    }
    if (app->ini_path[0] == '\0') {
        char caption[kMessageBufferSize];
        str_copy_n(caption, get_string(1149), sizeof caption);
        MessageBox(HWND(), get_string(12071), caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        // The shipped default gives the values; the user's own file is made from it once
        // the first drawing exists (ini_create_default).
        const std::string shipped = shipped_ini();
        if (file_exists(shipped.c_str())) {
            ini_read_settings(shipped.c_str(), 1, 0);
            app->ini_path[0] = '\0';
        } else {
            ini_paths_resolve();
            settings_startup_read.send(nullptr);
        }
        return 1;
    }
    char path[kPathSize];
    str_copy_n(path, app->ini_path, sizeof path);
    ini_read_settings(path, 1, 0);
    const std::string layout = layout_path(path);
    if (file_exists(layout.c_str())) CTbrLoadToolbars(layout.c_str());
    return 1;
}

void ini_create_default() {
    if (app->ini_path[0] != '\0') return;
    const std::string target = join(ini_folder(true), kIniName);
    const std::string shipped = shipped_ini();
    // The shipped file brings the sections the settings writer leaves alone (printers,
    // add-on menus, the tool bars).
    const bool made = file_exists(shipped.c_str()) ? CopyFile(shipped.c_str(), target.c_str(), FALSE) != 0
                                                   : kr::rewrite_file(target.c_str(), "", 0) != 0;
    if (!made) {
        error_box(get_string(6523));
        return;
    }
    str_copy_n(app->ini_path, target.c_str(), kPathSize);
    ini_write_settings(target.c_str());
}

notice<> settings_loaded{};
notice<> settings_ini_switched{};

int16_t settings_load_file(const char* path, int16_t apply) {
    if (path == nullptr || !file_exists(path)) {
        char caption[kMessageBufferSize];
        str_copy_n(caption, get_string(3113), sizeof caption);
        MessageBox(HWND(), path ? path : "", caption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return -99;
    }
    char file[kPathSize];
    str_copy_n(file, path, sizeof file);
    ini_read_settings(file, 0, apply);
    menu_update_state();
    if (CTbrToolbarSwitch()) CTbrToolbarDisplay(103);
    else CTbrToolbarHide();
    CTbrUpdateSelectionBarVisible(app->selection_bar_visible);
    if (cur_settings) fonts_check(cur_settings);
    settings_loaded.send();
    const std::string layout = layout_path(file);
    if (file_exists(layout.c_str())) {
        char question[kMessageBufferSize];
        str_copy_n(question, get_string(3632), sizeof question);
        if (yes_no_box(question, 1)) CTbrLoadToolbars(layout.c_str());
    }
    return 0;
}

int16_t ini_switch(const char* name) {
    if (name == nullptr || name[0] == '\0') return -99;
    // Only the file's name counts: INI files are switched within the user's INI folder.
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (is_separator(*p) || *p == ':') base = p + 1;
    std::string folder;
    if (app->ini_path[0] != '\0') {
        folder = app->ini_path;
        size_t cut = folder.find_last_of("/\\");
        folder = cut == std::string::npos ? "" : folder.substr(0, cut);
    } else {
        folder = ini_folder(false);
    }
    const std::string path = join(folder, base);
    if (!file_exists(path.c_str())) return -99;
    char file[kPathSize];
    str_copy_n(file, path.c_str(), sizeof file);
    ini_read_settings(file, 0, 0);
    settings_ini_switched.send();
    CTbrSetCurrentIni(file);
    CTbrToolbarDisplay(102);
    return 0;
}

void settings_to_templates() {
    const settings_record* s = cur_settings;
    const krd* d = cur_krd;
    settings_record& ts = settings_template;
    if (s != nullptr && s != &ts) {
        ts.attribute_display = s->attribute_display;
        ts.char_spacing = s->char_spacing;
        ts.coord_system = s->coord_system;
        ts.coord_units = s->coord_units;
        ts.grid_display = s->grid_display;
        ts.grid_lock = s->grid_lock;
        std::memcpy(ts.symbol_folder_search, s->symbol_folder_search, sizeof ts.symbol_folder_search);
        std::memcpy(ts.macro_folder_search, s->macro_folder_search, sizeof ts.macro_folder_search);
        ts.plot_arc_generation = s->plot_arc_generation;
        ts.screen_arc_generation = s->screen_arc_generation;
        ts.min_pixel_height = s->min_pixel_height;
        ts.symbol_folder = s->symbol_folder;
        ts.macro_folder = s->macro_folder;
        ts.assoc_mode = s->assoc_mode;
        ts.force_assoc_nodes = s->force_assoc_nodes;
        ts.node_type = s->node_type;
        ts.node_size = s->node_size;
        ts.active_grid = s->active_grid;
        ts.grid_color = s->grid_color;
        ts.unit_type = s->unit_type;
        ts.cursor_color = s->cursor_color;
        ts.text_height = s->text_height;
        ts.points_per_unit = s->points_per_unit;
        ts.default_weight = s->default_weight;
        ts.scaled_units = s->scaled_units;
        ts.display_precision = s->display_precision;
        ts.display_denominator = s->display_denominator;
        ts.paper_units = s->paper_units;
        ts.drawing_scale = s->drawing_scale;
        ts.display_format = s->display_format;
        ts.unit_display = s->unit_display;
        ts.grid_x = s->grid_x;
        ts.grid_y = s->grid_y;
        ts.grid_offset_x = s->grid_offset_x;
        ts.grid_offset_y = s->grid_offset_y;
        std::memcpy(ts.grid2d_presets, s->grid2d_presets, sizeof ts.grid2d_presets);
        std::memcpy(ts.grids3d, s->grids3d, sizeof ts.grids3d);
        ts.grid3d_color = s->grid3d_color;
        ts.grid3d_display = s->grid3d_display;
        std::memcpy(ts.font_names, s->font_names, sizeof ts.font_names);
        std::memcpy(ts.line_style_names, s->line_style_names, sizeof ts.line_style_names);
        std::memcpy(ts.dtf_file, s->dtf_file, sizeof ts.dtf_file);
    }
    krd& td = krd_template;
    if (d != nullptr && d != &td) {
        td.nested_snap = d->nested_snap;
        td.scroll_step = d->scroll_step;
        td.scroll_positions = d->scroll_positions;
        td.max_x = d->max_x;
        td.max_y = d->max_y;
        td.min_x = d->min_x;
        td.min_y = d->min_y;
        td.symbol_redraw = d->symbol_redraw;
        td.text_redraw = d->text_redraw;
        td.contour_resolution = d->contour_resolution;
        std::memcpy(td.palette, d->palette, 17 * 3);
        std::memcpy(td.colors, d->colors, 17 * sizeof(COLORREF));
    }
    krv& tv = krv_template;
    const settings_record& from = s ? *s : ts;
    tv.grid3d = from.grids3d[10];
    tv.grid3d_display = from.grid3d_display;
    tv.grid_x = from.grid_x;
    tv.grid_y = from.grid_y;
    tv.grid_offset_x = from.grid_offset_x;
    tv.grid_offset_y = from.grid_offset_y;
    tv.grid2d_display = from.grid_display;
}

// Used by the settings reader at start-up.
void settings_fonts_check_template() { fonts_check(&settings_template); }
