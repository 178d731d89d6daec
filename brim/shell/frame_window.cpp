// The main frame window ("KornFrame"): its MDI client, closing and ending, cursors,
// dropped files, and the frame's own commands (selection-bar tools, coordinate and snap
// modes, window commands and toggles, help mode, toolbar macros).
#include <cstring>

#include "api/api_edit.h"
#include "api/api_flash.h"
#include "attributes/propfilter_dialog.h"
#include "attributes/propfilter_file.h"
#include "clipboard/clip_paste_special.h"
#include "core/window_ids.h"
#include "display/draw_interface.h"
#include "input/digitizer.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "ole/ole_clipboard.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "api/api_list_ops.h"
#include "core/wait_cursor.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "display/workplane.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "shell/drawing_context.h"
#include "shell/cmdline.h"
#include "core/dialog_centre.h"
#include "core/number_entry.h"
#include "input/digitizer.h"
#include "shell/dde.h"
#include "core/memory.h"
#include "shell/menus.h"
#include "core/settings_record.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "input/coord_entry.h"
#include "input/rubber_band.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "clipboard/clip_commands.h"
#include "win32.h"

namespace {

// Receives the messages of the main frame and turns them into actions or pending commands.
// WM_COMMAND goes to frame_command, which first tries the frame's own commands and then chooses
// between help, toolbar macros, the MDI default handling and command_make_pending. Closing the
// frame and dropping files take the pending route too, so their work is not done inside the window
// procedure. Messages that are not finished here fall through to DefFrameProc, which the MDI
// client depends on. Help mode, the selection tool and the digitizer state are shared through app.
constexpr int16_t kExit = 1203;  // IDM_EXIT
constexpr int16_t kSelectionRestart = 3002;
constexpr int16_t kHelpIndex = 960;
constexpr int16_t kHelpUsing = 966;
constexpr WPARAM kMsgfMenu = 2;  // WM_ENTERIDLE's code for an open menu

// Statics of the frame module.
int g_frame_width = 0;
// Set when the frame is minimised and cleared by the next restore or maximise, so that only a
// return from the minimised state is treated specially.
bool g_frame_minimising = false;
// A one-time mark that frame_skip_next_size reads and clears in one call.
bool g_skip_next_size = false;
int16_t g_last_command = 0;  // the last command given to the frame (for help)

// The 2D and 3D snap modes of the snap commands 211-225.
struct snap_pair {
    int16_t mode2d, mode3d;
};
// Indexed by id minus 211, so command 217 takes entry 6 and sets mode 8 in 2D and 6 in 3D. A 0 in
// the second place leaves 3D snap off, the same value snap_off stores.
constexpr snap_pair kSnapPairs[15] = {{1, 1}, {2, 2},  {3, 3},  {5, 0},  {4, 4},  {6, 0},  {8, 6}, {7, 5},
                                      {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}};

// Posted, not sent, so the frame finishes the present command first. The message then comes back
// through frame_command, where 3002 is none of the frame's own ids and becomes the pending
// command.
void post_selection_restart(HWND frame) { PostMessage(frame, WM_COMMAND, kSelectionRestart, 0); }

// With no drawing current, the commands below read and change the template instead, so callers
// need no null test.
settings_record* settings() { return cur_settings ? cur_settings : &settings_template; }

// Help mode's answer to a command: the help call is kept, and the guide shows the part
// that describes the command (or its contents, or the page on using help).
void help_topic(UINT command, ULONG_PTR data) {
    WinHelp(app->frame_window, app->help_file, command, data);
    // Help mode answers one command and ends.
    app->help_mode = 0;
    if (command == HELP_CONTEXT) help_show_command(static_cast<int32_t>(data));
    else if (command == HELP_HELPONHELP) help_show_page("using-help.html");
    else help_show_page("index.html");
}

// Snap off: both modes, the automatic snap and the history.
void snap_off() {
    settings()->snap_mode = 0;
    settings()->snap3d_mode = 0;
    app->auto_snap = 0;
    snap_history_clear();
    status_snap();
}

// Takes 211 to 226 only, a range the caller checks, because other ids would index outside the
// table. Id 226 turns automatic snap on and leaves the history alone; the others turn it off and
// record the mode that applies to the present 2D or 3D state.
void snap_set(int16_t id) {
    if (id == 226) {
        settings()->snap_mode = 16;
        settings()->snap3d_mode = 0;
        app->auto_snap = 1;
        status_snap();
        return;
    }
    const snap_pair& p = kSnapPairs[id - 211];
    settings()->snap_mode = p.mode2d;
    settings()->snap3d_mode = p.mode3d;
    app->auto_snap = 0;
    status_snap();
    snap_history_push(app->mode_3d ? p.mode3d : p.mode2d);
}

// The sign holds the switch and the size holds the value, so a setting survives being off: 3
// becomes -3 and then 3 again. A setting of 0 starts at 1.
void selection_flash_toggle() {
    if (app->selection_flash <= 0) {
        app->selection_flash = app->selection_flash == 0 ? 1 : static_cast<int16_t>(-app->selection_flash);
        KroObjFlash(KRO_ON, nullptr, app->selection_flash, -2);
    } else {
        app->selection_flash = static_cast<int16_t>(-app->selection_flash);
        KroObjFlash(KRO_OFF, nullptr, 0, -2);
        // The selection is drawn once more after flashing ends, so it does not depend on the phase
        // in which the flashing stopped.
        KroObjDraw(nullptr, -2);
    }
    menu_update_state();
}

// IDM_WINDOW_NEW: one more window on the current drawing, of the current window's size.
void window_new() {
    if (cur_krv == nullptr || !cur_krv->window) return;
    HWND old = cur_krv->window;
    // Creating the window makes the new view current, so the old one is remembered here as the
    // source of the settings.
    krv* const old_view = cur_krv;
    const bool was_minimised = IsIconic(old) != 0;
    // A maximised or minimised window has no useful size to copy, so it is brought to its normal
    // state before it is measured.
    if (IsZoomed(old)) ShowWindow(old, SW_RESTORE);
    if (was_minimised) ShowWindow(old, SW_SHOWNOACTIVATE);
    RECT before;
    GetWindowRect(old, &before);
    HWND window = kr_create_window(0, -1, -1, before.right - before.left, before.bottom - before.top, 0, "");
    if (!window) return;
    menu_send_title();
    krv* view = window_view(window);
    // Everything but the new window's own handles, size and number is taken over, so it shows what
    // the old window shows.
    if (view != nullptr) view_copy_settings(old_view, view);
    RECT after;
    GetWindowRect(old, &after);
    // If creating the new window moved or resized the old one, the old one is sent its present
    // client size so that its view record can follow.
    if (!EqualRect(&before, &after)) {
        RECT client;
        GetClientRect(old, &client);
        SendMessage(old, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    // The old window was opened only to be measured and goes back to its icon.
    if (was_minimised) ShowWindow(old, SW_MINIMIZE);
    SetFocus(window);
    view_paint_whole(window);
}

// Ids that show their help topic in help mode instead of acting.
bool frame_own_toggle(int16_t id) { return (id >= 400 && id <= 406) || (id >= 573 && id <= 576); }

// The frame's own commands; false for ids handled as commands of the system.
bool frame_own_command(HWND frame, int16_t id, LPARAM parameter) {
    // Tested before the switch, so that asking for help on a toggle does not also flip it. The
    // selection, coordinate and snap ids are not covered by this test and act in help mode too.
    if (app->help_mode && frame_own_toggle(id)) {
        help_topic(HELP_CONTEXT, static_cast<ULONG_PTR>(id));
        return true;
    }
    switch (id) {
        case 155: case 156: case 157: case 160:
            app->selection_tool = seltool_index(id);
            status_selmode();
            seltool_state();
            post_selection_restart(frame);
            return true;
        case 158: case 159: {
            const int16_t index = seltool_index(id);
            // Choosing the active tool a second time drops back to tool 17, which makes these two
            // ids act as toggles.
            app->selection_tool = app->selection_tool == index ? 17 : index;
            status_selmode();
            seltool_state();
            post_selection_restart(frame);
            return true;
        }
        case 161: case 162: case 163:
            seltool_db_run(id);
            post_selection_restart(frame);
            return true;
        case 164:
            os_properties_run();
            post_selection_restart(frame);
            return true;
        case 165:
            // The selection restarts only if seltool_last reports something other than 0.
            if (seltool_last() != 0) post_selection_restart(frame);
            return true;
        case 166:
            cursor_wait_begin();
            KroOslClear(nullptr);
            cursor_wait_end();
            post_selection_restart(frame);
            return true;
        case 167:
            cursor_wait_begin();
            sel_restore_previous();
            cursor_wait_end();
            post_selection_restart(frame);
            return true;
        case 168:
            select_all();
            post_selection_restart(frame);
            return true;
        case 200: case 201:
            // In 3D these two ids set the units, in 2D the coordinate system. Ids 202 and 203
            // below set the system to 2 or 3 in both.
            if (app->mode_3d) settings()->coord_units = static_cast<int16_t>(id - 200);
            else settings()->coord_system = static_cast<int16_t>(id - 200);
            status_coordmode();
            return true;
        case 202: case 203:
            settings()->coord_system = static_cast<int16_t>(id - 200);
            status_coordmode();
            return true;
        case 204:
            // The work plane is drawn or removed only when the lock goes from off to on or back.
            // Changing between lock 1 (id 205) and lock 2 (id 206) leaves it as it is.
            if (settings()->cursor_lock != 0) draw_work_plane(0);
            settings()->cursor_lock = 0;
            status_angle();
            return true;
        case 205: case 206:
            if (settings()->cursor_lock == 0) draw_work_plane(1);
            settings()->cursor_lock = static_cast<int16_t>(id - 204);
            status_angle();
            return true;
        case 210:
            snap_off();
            return true;
        case 400:
            TileWindows(app->mdi_client, MDITILE_VERTICAL, nullptr, 0, nullptr);
            cursor_redraw();
            return true;
        case 401:
            CascadeWindows(app->mdi_client, 0, nullptr, 0, nullptr);
            cursor_redraw();
            return true;
        case 402:
            window_new();
            return true;
        case 404:
            // The switch belongs to the drawing and not to the program, so nothing changes without
            // a current one.
            if (cur_krd != nullptr) cur_krd->draw_all_views = cur_krd->draw_all_views ? 0 : 1;
            menu_update_state();
            return true;
        case 405:
            app->selection_bar_visible = app->selection_bar_visible ? 0 : 1;
            menu_update_state();
            // The bar is told its new state after the flag has changed, and the same flag is then
            // written to the INI file.
            CTbrUpdateSelectionBarVisible(app->selection_bar_visible);
            // Kept for the next start, as the tool bar's state is.
            if (app->ini_path[0] != '\0')
                WritePrivateProfileString("System", "OslBar", app->selection_bar_visible ? "ON" : "OFF", app->ini_path);
            return true;
        case 406:
            CTbrSetToolbarSwitch(CTbrToolbarSwitch() ? 0 : 1);
            menu_update_state();
            if (CTbrToolbarSwitch()) CTbrToolbarDisplay(103);
            else CTbrToolbarHide();
            return true;
        case 407: case 408:
            dde_item_update(id, static_cast<intptr_t>(parameter));
            return true;
        case 573:
            app->scroll_bars_on = app->scroll_bars_on ? 0 : 1;
            menu_update_state();
            return true;
        case 574:
            app->bitmap_redraw = app->bitmap_redraw ? 0 : 1;
            menu_update_state();
            redraw_all_windows();
            return true;
        case 575:
            if (cur_krd != nullptr) cur_krd->paper_space = cur_krd->paper_space ? 0 : 1;
            menu_update_state();
            status_space();
            return true;
        case 576:
            selection_flash_toggle();
            return true;
        default:
            break;
    }
    // Id 210 was dealt with in the switch, so the range starts one above it.
    if (id >= 211 && id <= 226) {
        snap_set(id);
        return true;
    }
    // Tells frame_command to go on and route the id itself.
    return false;
}

// WM_SETCURSOR of the frame; true when the message ends here.
bool frame_set_cursor(HWND frame, HWND over) {
    if (app->help_mode) {
        SetCursor(help_cursor());
        return true;
    }
    // Over the empty part of the MDI area no view is under the pointer, so the shape is set here
    // and the default handling is skipped.
    if (over == app->mdi_client) {
        SetCursor(void_cursor());
        cursor_redraw();
        return true;
    }
    if (app->view_tracking) {
        cursor_redraw();
        app->view_tracking = 0;
    }
    // Once the pointer is back on the frame, the view saved earlier is made current again.
    // Clearing the pointer keeps this from repeating with each cursor message.
    if (over == frame && app->saved_view != nullptr) {
        cursor_redraw();
        kr_temp_contextswitch(app->saved_view);
        app->saved_view = nullptr;
    }
    return false;
}

}  // namespace

// Only records the command, nothing is carried out here. There is a single place for it, so a
// second call before the first is taken replaces it.
void command_make_pending(int16_t id) {
    app->event_command = id;
    app->event_kind = 4;
    cursor_redraw();
}

void frame_command(HWND frame, WPARAM wparam, LPARAM lparam) {
    // The signed form serves the tests on low ids. Ids above 32767 turn negative in it, as 61728
    // becomes -3808, so the upper ranges below are tested on the unsigned uid.
    const int16_t id = static_cast<int16_t>(LOWORD(wparam));
    // An accelerator (HIWORD 1) puts the tablet back to polling after a menu.
    if (app->digitizer_state != 0 && app->digitizer_poll_state == 5 && HIWORD(wparam) == 1)
        app->digitizer_poll_state = 1;
    g_last_command = id;
    if (frame_own_command(frame, id, lparam)) {
        cursor_redraw();
        return;
    }
    const uint16_t uid = LOWORD(wparam);
    // These ids have no topic of their own: choosing one merely leaves help mode, and the command
    // is not carried out.
    if (app->help_mode && (uid > 4099 || (id >= 1820 && id <= 1829))) {
        app->help_mode = 0;
    } else if (uid > 8000 && CTbrRunToolbarMacro(id) != 3) {
        // A macro tool of the tool bars ran.
    } else if (uid > 4099) {
        // Reached also when CTbrRunToolbarMacro answers 3. DefFrameProc activates the MDI child
        // chosen from a window menu, so these ids must not become pending commands.
        DefFrameProc(frame, app->mdi_client, WM_COMMAND, wparam, lparam);
    } else if (app->help_mode) {
        if (id == kHelpIndex) {
            help_topic(HELP_CONTENTS, 0);
        } else if (id == kHelpUsing) {
            help_topic(HELP_HELPONHELP, 0);
        } else {
            // The user menu items share topic 2800, since their meaning comes from the INI file:
            // 2850 asks for 2800, while 1203 asks for itself.
            help_topic(HELP_CONTEXT, static_cast<ULONG_PTR>(id >= 2800 && id <= 2900 ? 2800 : id));
        }
    } else {
        command_make_pending(id);
    }
    cursor_redraw();
}

extern "C" LRESULT CALLBACK kr_framewnd_proc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE: {
            // Child windows get their ids from kFirstChildId upwards, and no menu is given for
            // their list.
            CLIENTCREATESTRUCT ccs{HMENU(), static_cast<UINT>(kFirstChildId)};
            app->mdi_client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                                           HMENU(static_cast<uint32_t>(kMdiClientId)), app->host_instance, &ccs);
            // An answer of -1 makes the creation of the frame fail. The client starts with no size
            // and is fitted when WM_SIZE reaches DefFrameProc.
            if (!app->mdi_client) return -1;
            ShowWindow(app->mdi_client, SW_SHOW);
            DragAcceptFiles(frame, TRUE);
            return 0;
        }
        case WM_DESTROY:
            WinHelp(frame, app->help_file, HELP_QUIT, 0);
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            g_frame_width = LOWORD(lparam);
            // Has to go on to DefFrameProc, which resizes the MDI client to the frame.
            break;
        case WM_CLOSE:
            WinHelp(frame, app->help_file, HELP_QUIT, 0);
            // The frame is not destroyed here. Closing becomes the same pending command as Exit in
            // the menu, and returning 0 keeps the window until that command has run.
            command_make_pending(kExit);
            return 0;
        case WM_QUERYENDSESSION: {
            // While the macro menus are on, the session is refused with a message. Otherwise it
            // may end only if file_update_all_cmd answers 1.
            if (app->macro_menus_on) {
                char caption[kMessageBufferSize];
                str_copy_n(caption, get_string(1149), sizeof caption);
                MessageBox(HWND(), get_string(2095), caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
                return FALSE;
            }
            return file_update_all_cmd(1) == 1 ? TRUE : FALSE;
        }
        case WM_ENDSESSION:
            // A zero wparam means that the session goes on after all. When it does end, the
            // process may be stopped as soon as this message returns, so the closing work is done
            // here at once and not left to a pending command.
            if (wparam) {
                app->windows_ending = 1;
                if (app->user_id[0] != '\0') exit_confirm();
                kr_end();
            }
            return 0;
        case WM_SETCURSOR:
            if (frame_set_cursor(frame, HWND(static_cast<uint32_t>(wparam)))) return TRUE;
            break;
        case WM_COMMAND:
            frame_command(frame, wparam, lparam);
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command itself, so they are masked off: a
            // double click on the title arrives as 0xF032 and has to match SC_MAXIMIZE, 0xF030.
            switch (wparam & 0xFFF0) {
                case SC_MINIMIZE:
                    g_frame_minimising = true;
                    cursor_redraw();
                    break;
                case SC_MAXIMIZE:
                case SC_RESTORE:
                    if (g_frame_minimising) {
                        g_frame_minimising = false;
                        cursor_redraw();
                        // A maximised child receives a size message of its own when the frame
                        // returns; the mark lets that one be passed over.
                        if (cur_krv != nullptr && cur_krv->window && IsZoomed(cur_krv->window)) g_skip_next_size = true;
                    }
                    break;
            }
            break;
        case WM_INITMENU:
            // State 5 rests the tablet while a menu is open. It returns to 1 when WM_MENUSELECT
            // reports the menu closed, or when an accelerator reaches frame_command.
            if (app->digitizer_state != 0 && (app->digitizer_poll_state == 1 || app->digitizer_poll_state == 2))
                app->digitizer_poll_state = 5;
            clip_update_paste_menu();
            if (app->help_mode) SetCursor(help_cursor());
            break;
        case WM_MENUSELECT:
            // Windows reports a closed menu by flags of 0xFFFF together with a null menu handle.
            if (HIWORD(wparam) == 0xFFFF && lparam == 0 && app->digitizer_poll_state == 5)
                app->digitizer_poll_state = 1;
            break;
        case WM_ENTERIDLE:
            // F1 held over an open menu turns help mode on, and the posted Return then chooses the
            // highlighted item. Its WM_COMMAND arrives in help mode and shows the topic instead of
            // running the item.
            if (wparam == kMsgfMenu && (GetKeyState(VK_F1) & 0x8000)) {
                app->help_mode = 1;
                PostMessage(frame, WM_KEYDOWN, VK_RETURN, 0);
            }
            break;
        case WM_DROPFILES:
            // The drop handle is only stored and not released here, so that the pending command
            // can still read the files from it.
            app->dropped_files = static_cast<int32_t>(wparam);
            command_make_pending(kCmdDropFiles);
            return 0;
        case kMsgOleDrop:
            app->dropped_files = static_cast<int32_t>(wparam);
            command_make_pending(kCmdOleDropFiles);
            return 0;
        default:
            // The tablet's message numbers are known only at run time and cannot be case labels.
            // The test against 0 keeps an unset number from matching WM_NULL.
            if (app->digitizer_messages[0] != 0 && message == static_cast<UINT>(app->digitizer_messages[0])) {
                digt_poll(wparam, lparam);
                return 0;
            }
            if (app->digitizer_messages[1] != 0 && message == static_cast<UINT>(app->digitizer_messages[1])) {
                digt_frame_message(wparam, lparam);
                return 0;
            }
            break;
    }
    return DefFrameProc(frame, app->mdi_client, message, wparam, lparam);
}

bool frame_minimising() { return g_frame_minimising; }
// Reading clears the mark, so a second call in a row answers false.
bool frame_skip_next_size() {
    const bool skip = g_skip_next_size;
    g_skip_next_size = false;
    return skip;
}
void frame_clear_skip_next_size() { g_skip_next_size = false; }
