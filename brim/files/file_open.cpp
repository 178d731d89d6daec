// Opening a drawing file in a window: the name, the version and the password, the load,
// then the drawing's view, symbols, check and references. Every failure closes the new
// window and its files again, so that no half-open drawing is left.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "files/reference_attach.h"
#include "core/key_poll.h"
#include "core/menus.h"
#include "core/recording.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "input/digitizer.h"
#include "macro/macro_windows.h"
#include "views/view_commands.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "display/line_styles.h"
#include "display/palette.h"
#include "display/view3d_orient.h"
#include "display/view_map.h"
#include "input/select_tools.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/drawing_windows.h"
#include "core/dialog_centre.h"
#include "core/number_entry.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "store/password.h"
#include "store/vertex_layout.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/reference.h"
#include "store/store.h"
#include "strings_lib.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "win32.h"
#include "zrd/zrd.h"

namespace {

// The places of the view state in the settings record that the record names no field
// for (the others are its own fields): head-up vector, centre, scale, eye, focal point
// and projection kind.
constexpr size_t kSettingsUp = 1944;
constexpr size_t kSettingsCentre = 2152;
constexpr size_t kSettingsScale = 2228;
constexpr size_t kSettingsEye = 2252;
constexpr size_t kSettingsFocal = 2264;
constexpr size_t kSettingsProjection = 2606;
constexpr int kActive3dGrid = 10;

uint8_t* settings_at(size_t offset) { return reinterpret_cast<uint8_t*>(cur_settings) + offset; }

bool ends_with(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

// Esc answered Yes: the open is to be abandoned.
bool aborted() { return KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES; }

// Closes the half-made drawing and its window again.
int32_t open_failed() {
    if (cur_krd != nullptr) drawing_close_files(1);
    return -99;
}

int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void record_open(const char* name, int16_t reload_symbols) {
    char quoted[2 * kPathSize], line[3 * kPathSize];
    char flag[16];
    str_copy_n(flag, get_macro_string(reload_symbols ? 10 : 11), sizeof flag);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(862), {flag}) > 0) macro_write_line(line);
    str_copy_n(flag, get_macro_string(11), sizeof flag);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(897), {flag}) > 0) macro_write_line(line);
    char type[32], options[32];
    str_copy_n(type, get_macro_string(849), sizeof type);
    str_copy_n(options, get_macro_string(882), sizeof options);
    if (macro_quote_text(name, quoted, sizeof quoted) >= 0 &&
        kr::format_macro_line(line, sizeof line, get_macro_string(861), {quoted, type, options}) > 0)
        macro_write_line(line);
}

// One more window on a drawing that is open already, showing the view its settings keep.
int32_t open_another_view(const char* name, int16_t reload_symbols) {
    if (!dwg_open_new_view(name)) return -99;
    view_state_from_settings();
    if (cur_krv != nullptr) cur_krv->ready = 1;
    if (app->mode_3d) {
        redraw_views(1);
    } else {
        MSG waiting;
        if (!PeekMessage(&waiting, HWND(), 0, 0, PM_NOREMOVE)) redraw_views(0);
    }
    char listed[kPathSize];
    str_copy_n(listed, name, sizeof listed);
    defdwg_add_used(listed);
    record_open(name, reload_symbols);
    return 0;
}

// The file's base name, at most `size` - 1 characters, into out.
void base_name(const char* path, char* out, int size) {
    char name[kPathSize];
    split_path(path, nullptr, nullptr, name, nullptr);
    str_copy_n(out, name, size);
}

}  // namespace

void drawing_title_of(const char* path, char* out, int size) {
    base_name(path, out, size);
    for (char* c = out; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

void view_state_to_settings() {
    krv* v = cur_krv;
    settings_record* s = cur_settings;
    if (v == nullptr || s == nullptr) return;
    s->grids3d[kActive3dGrid] = v->grid3d;
    std::memcpy(settings_at(kSettingsUp), v->up, sizeof v->up);
    s->grid_x = v->grid_x;
    s->grid_y = v->grid_y;
    s->grid_offset_x = v->grid_offset_x;
    s->grid_offset_y = v->grid_offset_y;
    const int32_t centre[2] = {v->centre_x, v->centre_y};
    std::memcpy(settings_at(kSettingsCentre), centre, sizeof centre);
    std::memcpy(settings_at(kSettingsScale), &v->int_scale, 4);
    std::memcpy(settings_at(kSettingsEye), v->eye, sizeof v->eye);
    std::memcpy(settings_at(kSettingsFocal), v->focal, sizeof v->focal);
    s->grid_display = v->grid2d_display;
    std::memcpy(settings_at(kSettingsProjection), &v->projection, 2);
    s->grid3d_display = v->grid3d_display;
}

void view_state_from_settings() {
    krv* v = cur_krv;
    settings_record* s = cur_settings;
    if (v == nullptr || s == nullptr) return;
    v->grid3d = s->grids3d[kActive3dGrid];
    std::memcpy(v->up, settings_at(kSettingsUp), sizeof v->up);
    v->grid_x = s->grid_x;
    v->grid_y = s->grid_y;
    v->grid_offset_x = s->grid_offset_x;
    v->grid_offset_y = s->grid_offset_y;
    int32_t centre[2];
    std::memcpy(centre, settings_at(kSettingsCentre), sizeof centre);
    int32_t scale;
    std::memcpy(&scale, settings_at(kSettingsScale), 4);
    std::memcpy(v->eye, settings_at(kSettingsEye), sizeof v->eye);
    std::memcpy(v->focal, settings_at(kSettingsFocal), sizeof v->focal);
    v->grid2d_display = s->grid_display;
    std::memcpy(&v->projection, settings_at(kSettingsProjection), 2);
    v->grid3d_display = s->grid3d_display;
    // A scale of 0 (a file that kept none) leaves the view's own.
    if (scale > 0) view_set_scale_centre_int(scale, centre[0], centre[1]);
}

int32_t drawing_open_file(const char* file_name, int16_t reload_symbols, int16_t read_only) {
    if (file_name == nullptr) return -99;
    char name[kPathSize];
    if (std::strlen(file_name) + 4 >= sizeof name) return -99;
    std::strcpy(name, file_name);  // as given: the file layer finds it in any case
    // Kept relative, the name would follow the current folder (which the file dialogs
    // change) at the next save, and the drawing would not be found open by its full name.
    path_make_full(name, sizeof name - 4);
    char own_extension[8];
    std::snprintf(own_extension, sizeof own_extension, ".%s", app->user_id);
    if (!ends_with(name, ".ZRD") && !(app->user_id[0] != '\0' && ends_with(name, own_extension)))
        std::strcat(name, ".ZRD");
    if (!file_exists(name)) {
        char text[kMessageBufferSize + kPathSize];
        std::snprintf(text, sizeof text, "%s %s", get_string(3076), name);
        error_box(text);
        return -99;
    }
    HWND window;
    const int open = dwg_find_open(name, &window);
    if (open == 1) return open_another_view(name, reload_symbols);
    if (open == 2) {
        error_box(get_string(1203));
        return -99;
    }

    if (!dwg_open_window(name)) return -99;
    // The drawing's path is kept without its extension (a reused window keeps the name
    // as it was given).
    const size_t kept_length = std::strlen(cur_krd->file_name);
    if (kept_length >= 4 && cur_krd->file_name[kept_length - 4] == '.') cur_krd->file_name[kept_length - 4] = '\0';
    if (app->autosave_state == 2) {
        obj_mark_modified(nullptr);
        app->autosave_state = 0;
    } else if (cur_krd->attributes_changed && !yes_no_box(get_string(7112), 0)) {
        return open_failed();
    }
    cur_krd->attributes_changed = 0;
    if (aborted()) return open_failed();
    drawing_header_reset();
    cur_krd->symbol_save_enable = 1;
    cur_krd->symbol_reload = 0;

    const int32_t head = drawing_head_read(name);
    if (head < 0) {
        error_box(get_string(7092));
        return open_failed();
    }
    const int32_t version =
        head >= kZrdDirectoryOffset ? le32(app->io_buffer + kZrdVersionOffset) - kZrdVersionBase : -1;
    if (version < 200 || version > kZrdVersion) {
        error_box(get_string(3019));
        return open_failed();
    }
    cur_krd->file_version = static_cast<int16_t>(version);
    if (drawing_password_check(static_cast<int16_t>(version), reload_symbols) != 0) return open_failed();

    if (cur_krv != nullptr) cur_krv->ready = 0;
    cur_krd->symbol_redraw = 1;
    if (read_only) cur_krd->read_only = 1;
    const int loaded = drawing_load(name, 0);
    if (loaded != 0 && loaded != -96) return open_failed();
    if (aborted()) return open_failed();

    drawing_title_of(name, cur_settings->drawing_title, sizeof cur_settings->drawing_title);
    uint8_t base[16][3];
    std::memcpy(base, cur_krd->palette, sizeof base);
    apply_color_table(base);
    seltool_enable(-1);
    if (cur_settings->display_denominator > cur_settings->points_per_unit)
        cur_settings->display_denominator = cur_settings->points_per_unit;
    view_state_from_settings();
    load_line_styles_all();
    if (aborted()) return open_failed();

    int16_t symbol_errors = 0;
    if (cur_settings->symbols_exist && (!cur_settings->symbol_save || cur_krd->symbol_reload)) {
        if (aborted()) return open_failed();
        if (sym_reload_both(&symbol_errors) != 0) return open_failed();
        if (symbol_errors) cur_krd->symbol_save_enable = 0;
    }
    if ((version < 500 || symbol_errors || loaded == -96) && drawing_check_objects() != 0) return open_failed();

    if (cur_krv != nullptr) {
        view_look_at(cur_krv->eye, cur_krv->focal, cur_krv->up, 1);
        view_set_projection_kind(cur_krv->projection, 1);
    }
    set_work_plane_axes();
    if (aborted()) return open_failed();
    if (cur_settings->ref_count > 0) ref_list_load();

    if (cur_krv != nullptr) {
        cur_krv->ready = 1;
        if (app->mode_3d) redraw_views(1);
        view_offscreen_delete(cur_krv);
        // The window shows the drawing now (the window layer has no invalidation to wait
        // for a paint with).
        if (!app->mode_3d) redraw_views(0);
    }

    base_name(name, cur_krd->short_name, sizeof cur_krd->short_name);
    cur_krd->attr_relation_check = 1;
    status_msg("");
    cur_settings->open_time = time_minutes_now();
    cur_settings->open_mark = 1;
    cur_krd->editing_minutes = cur_settings->session_time;
    if (cur_settings->password_flag) {
        str_copy_n(cur_krd->password_hash, cur_settings->password_hash, sizeof cur_krd->password_hash);
        std::memset(cur_settings->password_hash, 0, sizeof cur_settings->password_hash);
    }

    if (aborted()) return open_failed();
    char listed[kPathSize];
    str_copy_n(listed, name, sizeof listed);
    defdwg_add_used(listed);
    if (cur_settings->dtf_file[0] != '\0') digt_load(cur_settings->dtf_file, 0);
    // A drawing opened from its automatic copy takes the copy over (a drawing file of the
    // user's whose extension is the user id is no copy).
    if (autosave_copy_is_own(name)) autosave_copy_made(name);
    // A save of this drawing killed while it copied the file into place (across file
    // systems) left its temporary copy beside it.
    left_over_copies_remove(name);
    record_open(file_name, reload_symbols);
    // The panes still show the drawing that was current before (or the template's at
    // start-up): whoever opened this one, they show its layer, pen and placement now.
    status_refresh_changed();
    return 0;
}
