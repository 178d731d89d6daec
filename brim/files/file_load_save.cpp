// Load File and Save File: every file type the program reads or writes, by its type
// index, through the open and save dialogs or with a name from the caller; and the files
// dropped on the main frame.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "display/dib_files.h"
#include "files/reference_attach.h"
#include "core/drawing_windows.h"
#include "core/recording.h"
#include "core/wait_cursor.h"
#include "display/palette.h"
#include "display/redraw.h"
#include "dimension/dim_setup.h"
#include "exchange/binder.h"
#include "files/trans_file.h"
#include "core/app_record.h"
#include "input/digitizer.h"
#include "core/drawing_records.h"
#include "files/file_dialogs.h"
#include "core/dialog_centre.h"
#include "core/number_entry.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "attributes/attribute_commands.h"
#include "attributes/propfilter_file.h"
#include "kro_constants.h"
#include "kro_record_types.h"
#include "kr/paths.h"
#include "lumerk.h"
#include "macro/macro_windows.h"
#include "macro/recording.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "settings/font_slots.h"
#include "store/layer_file.h"
#include "store/reference.h"
#include "store/store.h"
#include "store/undo.h"
#include "ole/raster_image_place.h"
#include "strings_lib.h"
#include "win32.h"

namespace {

constexpr int kPath = 260;

// A name without a three-letter extension gets the type's default one. The name keeps
// its spelling: file names are told apart by case here.
void complete_name(char* name, int16_t type) {
    const size_t n = std::strlen(name);
    if (n >= 4 && name[n - 4] == '.') return;
    const char* ext = file_type_extension(type);
    if (ext[0] == '\0' || n + 1 + std::strlen(ext) >= kPath) return;
    std::strcat(name, ".");
    std::strcat(name, ext);
}

// The automatic copy of a drawing: its name with the user id as extension ("" when the
// name is too long to have one).
void autosave_name(const char* name, char* out) {
    if (autosave_copy_path(name, out) != 0) out[0] = '\0';
}

bool is_open_drawing(const char* name) {
    HWND window{};
    return dwg_find_open(name, &window) != 0;
}

// Says what is loaded or saved, and shows it before the work starts: the work does not
// wait for input, so without this the closed file dialog would stay on the screen over
// windows that are not painted again, the status line unchanged, until it ends.
void show_file_status(int message, const char* name) {
    char text[kPath + 64];
    std::snprintf(text, sizeof text, "%s %s", get_string(message), name);
    status_msg(text);
    if (app->frame_window) RedrawWindow(app->frame_window, nullptr, HRGN(), RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// An automatic copy of the drawing is offered instead of it; No deletes it. Only a copy
// the automatic save wrote counts: a file of the user's that happens to bear the name
// (a user id that is also an extension) is neither offered nor deleted.
void offer_autosave_copy(char* name) {
    if (is_open_drawing(name)) return;
    char copy[kPath];
    autosave_name(name, copy);
    // A copy asked for by its own name is opened, not offered in place of itself.
    if (copy[0] == '\0' || strcasecmp(kr::path_full(copy).c_str(), kr::path_full(name).c_str()) == 0 ||
        !autosave_copy_is_own(copy))
        return;
    std::string shown = copy;
    for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char question[kPath + 80];
    std::snprintf(question, sizeof question, "%s\n%s", shown.c_str(), get_string(3266));
    if (yes_no_box(question, 1)) {
        str_copy_n(name, copy, kPath);
        app->autosave_state = 2;
    } else {
        DeleteFile(copy);
    }
}

int32_t load_one(int16_t type, const char* name, int16_t attach, int16_t reload, int16_t settings_option,
                 const void* options) {
    switch (type) {
        case KRO_FILE_ZRD:
            if (attach) return drawing_add_as_reference(name);
            return drawing_open_file(name, reload, 0);
        case KRO_FILE_DWG: return trans_dwg_file(name, 0, options);
        case KRO_FILE_DXF: {
            int16_t saved = 0;
            macro_record_pause(&saved);
            const int32_t result = trans_dxf_file(0, name);
            macro_record_resume(saved);
            return result;
        }
        case KRO_FILE_REF: {
            const int32_t result = ref_list_update(name);
            redraw_views(1);
            return result;
        }
        case KRO_FILE_DIB: return view_image_file(name, 1) == 0 ? 0 : -99;
        case KRO_FILE_RFS: {
            const int32_t result = ref_settings_read(name);
            if (result == 0) ref_attach(1);
            return result;
        }
        case KRO_FILE_LYR: {
            const int32_t result = layer_file_read(name);
            if (result == 0) obj_mark_modified(nullptr);
            status_layer();
            return result;
        }
        case KRO_FILE_INI: {
            const int32_t result = settings_load_file(name, settings_option);
            digt_load(nullptr, 1);
            return result;
        }
        case KRO_FILE_DIM: return dim_setup_read(name);
        case KRO_FILE_DTF: return digt_load(name, 0);
        case KRO_FILE_SEL: return propfilter_load(name);
        case KRO_FILE_HPG: {
            // The import library answers KRO_ERROR for a failed import; when it is
            // missing, its stub has said so and answers the missing value.
            const int32_t result = optlib_ImportHpgl(name);
            return result == KRO_ERROR || result == kOptlibMissing ? -99 : 0;
        }
        case 11: {
            uint8_t table[256][3];
            if (read_color_file(name, table) != 0) return -99;
            uint8_t base[16][3];
            std::memcpy(base, table, sizeof base);
            apply_color_table(base);
            redraw_views(1);
            return 0;
        }
        case KRO_FILE_APPINI: return ini_switch(name);
        case KRO_FILE_RLC: return raster_image_place(type, name);
        default:
            if (type >= KRO_FILE_BMP && type <= KRO_FILE_WPG) return raster_image_place(type, name);
            return -99;  // no file type of this number
    }
}

// The constant a recorded load names its file type by: each type its own, so that a
// replay loads the file the way it was loaded (a screen image shown, not placed as a
// raster image; each raster type placed as itself; another program INI file switched to,
// not read as settings). Null for types whose loaders record nothing here (drawings and
// DWG files record their own lines, DXF runs unrecorded, colour maps have no constant).
const char* load_type_name(int16_t type) {
    static const char* const kRaster[] = {
        "KRO_FILE_BMP", "KRO_FILE_CAL", "KRO_FILE_DCX", "KRO_FILE_EPS", "KRO_FILE_IMG", "KRO_FILE_GIF",
        "KRO_FILE_CUT", "KRO_FILE_ICA", "KRO_FILE_JPG", "KRO_FILE_LV",  "KRO_FILE_MAC", "KRO_FILE_MSP",
        "KRO_FILE_PCX", "KRO_FILE_PSD", "KRO_FILE_PCD", "KRO_FILE_PCT", "KRO_FILE_RAS", "KRO_FILE_TGA",
        "KRO_FILE_TIF", "KRO_FILE_WMF", "KRO_FILE_WPG"};
    static_assert(sizeof kRaster / sizeof kRaster[0] == KRO_FILE_WPG - KRO_FILE_BMP + 1);
    switch (type) {
        case KRO_FILE_REF: return get_macro_string(852);
        case KRO_FILE_DIB: return "KRO_FILE_DIB";
        case KRO_FILE_RFS: return get_macro_string(855);
        case KRO_FILE_LYR: return get_macro_string(856);
        case KRO_FILE_INI: return get_macro_string(857);
        case KRO_FILE_APPINI: return "KRO_FILE_APPINI";
        case KRO_FILE_DIM: return get_macro_string(858);
        case KRO_FILE_DTF: return get_macro_string(859);
        case KRO_FILE_SEL: return get_macro_string(860);
        case KRO_FILE_HPG: return get_macro_string(1105);
        case KRO_FILE_RLC: return get_macro_string(853);
        default: return type >= KRO_FILE_BMP && type <= KRO_FILE_WPG ? kRaster[type - KRO_FILE_BMP] : nullptr;
    }
}

// The line that replays a load: the file, its type and no options.
void record_load(int16_t type, const char* name) {
    const char* word = load_type_name(type);
    if (!macro_rec.recording || word == nullptr) return;
    char quoted[2 * kPath], line[3 * kPath], type_name[32], options[16];
    str_copy_n(type_name, word, sizeof type_name);
    str_copy_n(options, get_macro_string(533), sizeof options);
    if (macro_quote_text(name, quoted, sizeof quoted) >= 0 &&
        kr::format_macro_line(line, sizeof line, get_macro_string(861), {quoted, type_name, options}) > 0)
        macro_write_line(line);
}

int32_t save_one(int16_t type, const char* name, int16_t interactive, void* options) {
    switch (type) {
        case KRO_FILE_ZRD: {
            if (interactive) cur_settings->symbol_save = file_dialogs()->save_symbols;
            char old_copy[kPath];
            autosave_name(cur_krd->file_name, old_copy);
            const int32_t result = drawing_save_file(name, interactive,
                                                     static_cast<const KRO_FILE_ZRD_SAVE_CONFIG*>(options));
            if (result == 0) {
                cur_krd->read_only = 0;
                if (old_copy[0] != '\0' && autosave_copy_is_own(old_copy)) DeleteFile(old_copy);
            }
            return result;
        }
        case KRO_FILE_DWG:
        case KRO_FILE_DXF: {
            const int32_t result = type == KRO_FILE_DXF ? trans_dxf_file(1, name) : trans_dwg_file(name, 1, options);
            if (result == 0) {
                cur_krd->read_only = 0;
                if (type == KRO_FILE_DXF) {
                    char listed[kPath];
                    str_copy_n(listed, name, kPath);
                    defdwg_add_used(listed);
                }
            }
            return result;
        }
        case KRO_FILE_REF: return ref_list_save_as(name);
        case KRO_FILE_DIB:
            // What the closed dialog covered is painted again before the view is taken.
            if (cur_krv != nullptr && cur_krv->window) UpdateWindow(cur_krv->window);
            return view_image_file(name, 0) == 0 ? 0 : -99;
        case KRO_FILE_RFS: return ref_settings_write(name);
        case KRO_FILE_LYR: return layer_file_write(name);
        case KRO_FILE_INI: return ini_write_settings(name);
        case KRO_FILE_DIM: return dim_setup_write(name);
        case KRO_FILE_SEL:
            if (propfilter_write_keys(name) == 0) return 0;
            error_box(get_string(3016));
            return -99;
        case KRO_FILE_DTF: return digt_save_dtf_cmd(name);
        default: return -99;  // a type that is only read (colour maps, images), or none
    }
}

}  // namespace

int32_t file_load_by_type(int16_t interactive, int16_t type, const char* name, void* options) {
    file_dialog_state* state = file_dialogs();
    char file[kPath] = {};
    int16_t attach = 0, reload = 0, settings_option = 0;
    if (interactive) {
        if (app->open_file_type >= 0) state->load_type = app->open_file_type;
        const char* folder = file_load_folder(state->load_type);
        if (state->load_type == 0 && folder[0] == '\0') folder = app->drawing_folder;
        if (!file_open_dialog(file, folder)) return -99;
        type = state->load_type;
        file_load_folder_remember(type, file);
        attach = state->attach_reference;
        reload = state->reload_symbols;
        settings_option = state->settings_option;
    } else {
        if (name == nullptr || name[0] == '\0') {
            if (type != KRO_FILE_DTF) return -99;
        } else {
            str_copy_n(file, name, kPath);
        }
        state->attach_reference = 0;
        if (options != nullptr && type == KRO_FILE_ZRD) {
            const auto* o = static_cast<const KRO_FILE_ZRD_LOAD_CONFIG*>(options);
            reload = o->reload_symbols;
            attach = o->read_only == KRO_TRUE ? 1 : 0;
        } else if (options != nullptr && type == KRO_FILE_INI) {
            settings_option = *static_cast<const int16_t*>(options);
        }
    }
    if (type == KRO_FILE_DTF && file[0] == '\0') return -99;
    if (file[0] != '\0') complete_name(file, type);
    if (type == KRO_FILE_ZRD && !attach) offer_autosave_copy(file);
    cursor_wait_begin();
    show_file_status(3198, file);
    const int16_t undo_was = cur_krd != nullptr && cur_krd->undo != nullptr ? 1 : 0;
    if (undo_was) undo_off();
    const int32_t result = load_one(type, file, attach, reload, settings_option, interactive ? nullptr : options);
    if (result == 0) record_load(type, file);
    if (type == KRO_FILE_APPINI) state->load_type = app->open_file_type >= 0 ? app->open_file_type : 0;
    if (undo_was) undo_on();
    cursor_wait_end();
    app->selection_changed = 1;
    menu_update_state();
    status_refresh_all();
    return result;
}

int32_t file_save_by_type(int16_t interactive, int16_t type, const char* name, void* options,
                          int32_t* written) {
    if (written != nullptr) *written = -99;
    char file[kPath] = {};
    if (interactive) {
        file_dialog_state* state = file_dialogs();
        char folder[kPathSize];
        if (state->save_type == 0) str_copy_n(folder, app->drawing_folder, sizeof folder);
        else user_files_folder(nullptr, folder);
        if (!file_save_dialog(file, folder)) return 0;
        type = state->save_type;
        complete_name(file, type);
    } else {
        if (name == nullptr || name[0] == '\0') return 0;
        str_copy_n(file, name, kPath);
    }
    cursor_wait_begin();
    show_file_status(3199, file);
    const int32_t result = save_one(type, file, interactive, options);
    if (written != nullptr) *written = result;
    cursor_wait_end();
    status_refresh_all();
    return 1;
}

int32_t drawing_open_or_activate(const char* name) {
    HWND window{};
    if (dwg_find_open(name, &window) != 0 && window) {
        SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(window.v), 0);
        return 0;
    }
    return drawing_open_file(name, 0, 0);
}

int32_t frame_drop_files(int16_t id) {
    if (id == IDM_DRAG_N_DROP) {
        const HDROP drop(static_cast<uint32_t>(app->dropped_files));
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[kPath] = {};
            DragQueryFile(drop, i, name, sizeof name);
            const size_t n = std::strlen(name);
            const char* ext = n >= 4 ? name + n - 4 : "";
            if (strcasecmp(ext, ".zrd") == 0) {
                drawing_open_or_activate(name);
            } else if (strcasecmp(ext, ".zml") == 0) {
                macro_editor_open(name, 1);
            } else {
                char text[kPath + 80];
                std::snprintf(text, sizeof text, "%s\n(%s)", get_string(1128), name);
                MessageBox(app->frame_window, text, get_string(1149), MB_OK | MB_ICONEXCLAMATION);
            }
        }
        DragFinish(drop);
        app->dropped_files = 0;
        menu_send_title();
    } else if (app->dropped_files != 0) {
        // A command line handed over by another program: its files are opened.
        const HGLOBAL block(static_cast<uint32_t>(app->dropped_files));
        if (const char* text = static_cast<const char*>(GlobalLock(block))) {
            std::string line(text, strnlen(text, GlobalSize(block)));
            GlobalUnlock(block);
            std::vector<char> copy(line.begin(), line.end());
            copy.push_back('\0');
            cmdline_open_files(copy.data());
        }
        GlobalFree(block);
        app->dropped_files = 0;
    }
    ShowWindow(app->frame_window, SW_SHOW);
    BringWindowToTop(app->frame_window);
    return 0;
}
