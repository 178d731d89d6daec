// The parts of the menus and the status bar that show windows: accelerators, context
// menus, the OLE verb menu, pane popups, help and the about box.
#include <cstdio>
#include <cstring>

#include "display/line_styles.h"
#include "core/dialog_numbers.h"
#include "display/palette.h"
#include "display/view_map.h"
#include "input/point3d.h"
#include "render/render_commands.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "shell/cmdline.h"
#include "shell/windows.h"
#include "core/number_entry.h"
#include "input/digitizer.h"
#include "shell/dde.h"
#include "core/memory.h"
#include "shell/menus.h"
#include "shell/status_bar.h"
#include "shell/status_popups.h"
#include "input/input_commands.h"
#include "ole/ole_commands.h"
#include "win32.h"

namespace {

HMENU verb_menu;  // the OLE verb menu while it is shown

// Gives a null window when there is no view, so callers that need a real one test cur_krv first.
HWND view_window() { return cur_krv != nullptr ? cur_krv->window : HWND(); }

// The host's strings, cut to `limit` characters.
void host_string(UINT id, char* text, int limit) {
    // The text is emptied first, so a missing string leaves "". The buffer needs limit + 1 bytes,
    // because LoadString counts the terminator in its size.
    text[0] = '\0';
    LoadString(app->host_instance, id, text, limit + 1);
}

}  // namespace

void menu_accelerators_load(int16_t mode) {
    // Without the host's table the keys simply do nothing.
    HACCEL table = LoadAccelerators(app->host_instance, mode ? "Korvelin_3D" : "Korvelin_2D");
    // Only a table that was loaded replaces the current one, so a failed load leaves
    // app->accelerators as it was.
    if (table) app->accelerators = table;
}

// Returns 0 when the kind has no submenu, there is no view, the menu resource does not load or the
// user dismisses the menu. Kinds above 100 take the 3D menu resource and the 3D cursor's position.
int16_t menus_context_menu(int16_t kind) {
    const int submenu = context_menu_submenu(kind);
    if (submenu < 0 || cur_krv == nullptr) return 0;
    const bool in_3d = kind > 100;
    HMENU menu = LoadMenu(app->host_instance, in_3d ? "B2MENUS3D" : "B2MENUS");
    if (!menu) return 0;
    POINT at{0, 0};
    if (in_3d) {
        int16_t x = 0, y = 0;
        cursor3d_screen_position(&x, &y);
        at = {x, y};
    } else if (cur_krd != nullptr) {
        int32_t x = 0, y = 0;
        world_to_screen(cur_krd->last_cursor_x, cur_krd->last_cursor_y, &x, &y);
        at = {x, y};
    }
    // Both branches give a point relative to the view, while TrackPopupMenu wants screen
    // coordinates. In 2D without a drawing the point stays 0, 0, the view's top left corner.
    ClientToScreen(view_window(), &at);
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
    // TPM_RETURNCMD makes the call return the chosen id instead of sending the frame a command, so
    // the caller has to run it.
    const int chosen = TrackPopupMenu(GetSubMenu(menu, submenu), TPM_RETURNCMD, at.x, at.y, 0, app->frame_window,
                                      nullptr);
    // The loaded menu belongs to no window, so Windows would not free it by itself. Destroying it
    // takes its submenus along.
    DestroyMenu(menu);
    SetFocus(view_window());
    SetCursor(previous);
    return context_menu_command(kind, static_cast<int16_t>(chosen));
}

// The menu outlives the call that shows it: it is kept in verb_menu until the next call, with
// either flag, destroys it. The chosen verb is not returned here but reaches the frame window as a
// command with an id from 1270 to 1281.
int32_t ole_verb_popup(int16_t flag) {
    if (flag == 0) {
        if (verb_menu) DestroyMenu(verb_menu);
        verb_menu = HMENU();
        return 0;
    }
    if (verb_menu) DestroyMenu(verb_menu);
    verb_menu = CreatePopupMenu();
    void* object = ole_selected_object();
    // Only a loaded OLE object has verbs to offer.
    if (object == nullptr || !ole_object_add_verbs(object, verb_menu, 1270, 1281)) return 0;
    RECT r{};
    GetWindowRect(view_window(), &r);
    // The alignment flags centre the menu on the middle of the view: edges at 100 and 900 put it
    // at x 500.
    TrackPopupMenu(verb_menu, TPM_CENTERALIGN | TPM_VCENTERALIGN, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0,
                   app->frame_window, nullptr);
    return 0;
}

// The help commands open the help file and also the matching page of the guide. An id that is not
// handled here gives -99.
int32_t help_command(int16_t id) {
    HWND window = view_window();
    switch (id) {
        case 960:
            WinHelp(window, app->help_file, HELP_FINDER, 0);
            help_show_page("index.html");
            return 0;
        case 961:
            WinHelp(window, app->help_file, HELP_CONTEXT, 961);
            help_show_page("keyboard.html");
            return 0;
        case 966:
            WinHelp(window, app->help_file, HELP_HELPONHELP, 0);
            help_show_page("using-help.html");
            return 0;
        case 967:
            // The interface's dialog 30.
            DialogBox(app->host_instance, "ABOUTBOX", app->frame_window, hlp_about_proc);
            return 0;
        case 968:
            WinHelp(window, help_zml_path(), HELP_FINDER, 0);
            help_show_page("macros.html");
            return 0;
        default:
            return -99;
    }
}

extern "C" INT_PTR CALLBACK hlp_about_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        char product[16], text[80];
        // Each limit passed to host_string leaves room for the terminator: 9 characters in
        // product, at most 51 in text. SetDlgItemText copies what it gets, so text can be filled
        // again for the next field.
        host_string(96, product, 9);
        std::snprintf(text, sizeof text, "%s%s Build 10.22", product, kEditionLabel);
        SetDlgItemText(dialog, 1088, text);
        host_string(48, text, 11);
        SetDlgItemText(dialog, 1089, text);
        host_string(16, text, 51);
        SetDlgItemText(dialog, 1090, text);
        host_string(32, text, 51);
        SetDlgItemText(dialog, 1091, text);
        center_dialog(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        // Cancel and the Escape key close the box with the same result as OK.
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

void bar_pane_popup(PanePopup popup) {
    const pane_popup_plan plan = status_popup_plan(popup);
    HMENU menu = LoadMenu(app->host_instance, plan.menu);
    if (!menu) return;
    HMENU items = GetSubMenu(menu, 0);
    cursor_hide();
    if (plan.marked >= 0) CheckMenuItem(items, static_cast<UINT>(plan.marked), MF_BYPOSITION | MF_CHECKED);
    // The two lists end differently: an id list at 0, a position list at a negative number,
    // because 0 is a valid position.
    for (int i = 0; plan.greyed_ids[i] != 0; ++i)
        EnableMenuItem(items, static_cast<UINT>(plan.greyed_ids[i]), MF_BYCOMMAND | MF_GRAYED);
    for (int i = 0; plan.greyed_positions[i] >= 0; ++i)
        EnableMenuItem(items, static_cast<UINT>(plan.greyed_positions[i]), MF_BYPOSITION | MF_GRAYED);
    RECT frame{};
    GetWindowRect(app->frame_window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = frame.left + static_cast<int>(plan.x_fraction * width);
    // The menu's lower edge lies a tenth of the frame height above the frame's bottom: with the
    // bottom at 1000 and a height of 800, y is 920.
    const int y = frame.bottom - static_cast<int>(0.1 * height);
    // The choice reaches the frame as a command.
    TrackPopupMenu(items, TPM_BOTTOMALIGN | TPM_CENTERALIGN, x, y, 0, app->frame_window, nullptr);
    DestroyMenu(menu);
    if (popup == PanePopup::AngleLock) status_angle();
    if (plan.move_focus) status_focus_view();
}

void status_focus_view() {
    // The test matters because SetFocus with a null window would take the keyboard focus away from
    // every window.
    if (cur_krv != nullptr && cur_krv->window) SetFocus(cur_krv->window);
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_30_fill{30, hlp_about_proc};
}  // namespace
