// Services around the windows: a new drawing window, the MDI destroy, the drawing
// cursor's erasure and the wait cursor.
#include "display/drawers.h"
#include "attributes/propfilter_dialog.h"
#include "attributes/propfilter_file.h"
#include "core/window_ids.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "shell/dde.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/view_state.h"
#include "shell/dispatch.h"
#include "core/settings_ini.h"
#include "shell/status_bar.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "input/coord_entry.h"
#include "input/rubber_band.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "win32.h"

// Creates an empty drawing window and readies it for use, and passes the destroying of an MDI
// child to the client window. The new window is marked ready and focused before any mode switch,
// and title and redraw come last, so both reflect the mode that results.
int32_t shell_new_window() {
    HWND window = kr_create_window(0, -1, -1, CW_USEDEFAULT, CW_USEDEFAULT, 1, "");
    if (!window) return -99;
    if (krv* view = window_view(window)) view->ready = 1;
    SetFocus(window);
    if (app->mode_3d) {
        // The command number is cleared before the switch, so the mode changes with no command
        // current.
        app->current_command = 0;
        switch_2d_3d_mode(3005);
    }
    menu_send_title();
    redraw_views(0);
    return 0;
}

void shell_mdi_destroy_window(HWND window) {
    // Without a client, or with a handle that is no longer a window, nothing is sent, so a second
    // destroy does nothing.
    if (app->mdi_client && IsWindow(window))
        SendMessage(app->mdi_client, WM_MDIDESTROY, static_cast<WPARAM>(window.v), 0);
}

