// The main loop: the start-up of the working state in its fixed order, then the turns
// of the loop, each taking the next command from the idle selection and running it
// through the dispatcher.
#include "display/view_state.h"
#include "api/api_flash.h"
#include "attributes/propfilter_dialog.h"
#include "attributes/propfilter_file.h"
#include "clipboard/clip_commands.h"
#include "core/drawing_windows.h"
#include "core/window_ids.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/select_tools.h"
#include "ole/ole_clipboard.h"
#include "shell/dde.h"
#include "shell/main_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "dimension/dim_setup.h"
#include "dimension/dim_commands.h"
#include "display/palette.h"
#include "render/render_commands.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/workplane.h"
#include "display/line_styles.h"
#include "display/view_map.h"
#include "fonts/stroke_font.h"
#include "core/app_record.h"
#include "shell/cmdline.h"
#include "shell/dispatch.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "shell/menus.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/status.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "input/cursor_step.h"
#include "input/coord_entry.h"
#include "input/rubber_band.h"
#include "input/snap.h"
#include "store/vertex_layout.h"
#include "input/point3d_drag.h"
#include "kr/clock.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"
#include "files/file_commands.h"
#include "win32.h"

namespace {

constexpr int16_t kExit = 1203;        // IDM_EXIT
constexpr int16_t kFilePrint = 1812;   // IDM_FILE_PRINT
constexpr int16_t kCmdlineRun = 1847;  // IDM_COMMAND_LINE_EXECUTE

char g_caption[kMessageBufferSize];  // the product name, the caption of the system's boxes

void send_paint(HWND window) {
    if (IsWindow(window)) view_paint_whole(window);
}

// Reads the dimension setup "CAD.DIM": from the current folder, else the program folder.
void read_dimension_setup() {
    char path[2 * kPathSize] = "CAD.DIM";
    if (!file_exists(path)) std::snprintf(path, sizeof path, "%s\\%s", app->program_folder, "CAD.DIM");
    if (file_exists(path)) dim_setup_read(path);
}

// False when the active font cannot load: the box says the program cannot continue,
// and it does not.
bool load_active_font() {
    if (cur_settings != nullptr && stroke_font_load(cur_settings->font_slot) == 0) return true;
    MessageBeep(0);
    MessageBox(HWND(), get_string(12072), g_caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    return false;
}

// -P: opens the drawing and makes printing the first command. The drawing's name may
// stand after a blank; printing is asked for only once the named drawing is open, so
// that no other drawing is printed in its place.
void print_on_start(const char* line) {
    char value[kCmdlineSize];
    if (!cmdline_option(line, 'P', value)) return;
    const char* name = value;
    while (*name == ' ' || *name == '\t') ++name;
    char path[kCmdlineSize];
    cmdline_word(name, path, sizeof path);  // a quoted name keeps its blanks
    if (path[0] == '\0' || drawing_open_file(path, 0, 0) != 0) return;
    app->last_event_kind = 4;
    app->event_command = kFilePrint;
    app->current_command = kFilePrint;
}

// The add-on product: its library is started when the registry names the product.
void start_addon_product() {
    char name[kPathSize];
    if (!reg_query_string(HKEY_LOCAL_MACHINE, "Software\\M Q R\\BQ Tools\\2000", "ProductName", name)) return;
    // A bare name: loaded from the program folder only.
    HMODULE module = LoadLibrary("BQTools.dll");
    if (!module) return;
    using entry_point = int (*)();
    auto start = reinterpret_cast<entry_point>(GetProcAddress(module, "BqInitialize"));
    if (start == nullptr) return;
    if (start() == 0) FreeLibrary(module);
}

void start_selection_flash() {
    char ini[2 * kPathSize];
    std::snprintf(ini, sizeof ini, "%s\\%s", app->program_folder, "KORVELIN.INI");
    char value[32] = "";
    GetPrivateProfileString("System", "SelectionFlash", "", value, sizeof value, ini);
    if (value[0] == '\0') return;
    app->selection_flash = static_cast<int16_t>(std::strtol(value, nullptr, 10));
    if (app->selection_flash > 0) {
        menu_update_state();
        KroObjFlash(KRO_ON, nullptr, app->selection_flash, -2);
    } else {
        KroObjFlash(KRO_OFF, nullptr, 0, -2);
    }
}

}  // namespace

int16_t next_command() {
    if (cur_krv != nullptr && cur_krv->window && GetFocus() == cur_krv->window) {
        sel_pick_state_clear();
        seltool_enable(-1);
    }
    app->right_menu_armed = app->right_mouse_menu > 0 ? 1 : 0;
    app->double_click_ends = 1;
    const int16_t id = app->mode_3d ? idle_select3d() : idle_select2d();
    app->right_menu_armed = 0;
    app->double_click_ends = 0;
    return id;
}

int32_t app_run(const char* command_line) {
    // Started by a container, the program acts on nothing else of its command line.
    if (app->embedded) command_line = "";
    str_copy_n(g_caption, get_string(1149), sizeof g_caption);
    status_init();
    if (cur_krv != nullptr) {
        send_paint(cur_krv->window);
        for (int index : {kLongVScroll, kLongHScroll, kLongSizeBox})
            send_paint(HWND(static_cast<uint32_t>(GetWindowLongPtr(cur_krv->window, index))));
    }
    read_dimension_setup();
    if (cur_settings != nullptr) view_slots_clear(cur_settings);
    update_device_density();
    cursor_steps_from_settings();
    load_line_styles_all();
    // Nothing is open yet that could be lost: the run ends here, in order.
    if (!load_active_font()) return 0;
    set_pick_aperture_pixels(app->pick_aperture);
    if (cur_settings != nullptr) settings_to_template(cur_settings);
    if (cur_krd != nullptr) dwg_to_template(cur_krd);
    if (cur_krv != nullptr) view_to_template(cur_krv);
    ini_create_default();

    const int64_t now = kr::clock_unix_seconds();
    app->autosave_time = static_cast<int32_t>(now);
    if (cur_settings != nullptr) cur_settings->open_time = static_cast<int32_t>(now / 60);
    if (app->autosave_period < 0) app->autosave_period = 0;

    app->current_command = 0;
    CTbrUpdateSelectionBarVisible(app->selection_bar_visible);
    if (cur_krv != nullptr && cur_krv->window) SetFocus(cur_krv->window);
    app->selection_tool = 0;
    seltool_enable(-1);

    if (app->pending_drawing_path[0] != '\0') {
        char path[kPathSize];
        str_copy_n(path, app->pending_drawing_path, sizeof path);
        drawing_open_file(path, 0, 0);
    } else {
        char line[kCmdlineSize];
        str_copy_n(line, command_line ? command_line : "", sizeof line);
        cmdline_open_files(line);
    }
    print_on_start(command_line);
    char value[kCmdlineSize];
    if (cmdline_option(command_line, 'M', value) || cmdline_option(command_line, 'X', value)) {
        str_copy_n(app->command_line, command_line, sizeof app->command_line);
        PostMessage(app->frame_window, WM_COMMAND, kCmdlineRun, 0);
    }
    menu_update_state();
    start_addon_product();
    start_selection_flash();

    for (;;) {
        if (app->last_event_kind != 4) app->current_command = next_command();
        if (app->current_command == kExit) {
            const int32_t result = exit_confirm();
            if (result != 0) return result;
            app->current_command = 0;
            app->last_event_kind = 0;
            continue;
        }
        seltool_enable(0);
        process_command();
        rband_clear();
        drag_cursor_clear();
        if (cur_krd != nullptr && cur_krd->drawing_full) dwg_full_warn();
        // A command that ended because another arrived leaves that one pending.
        if (app->last_event_kind != 4) app->current_command = 0;
        status_justify_follow();
    }
}
