// Services around the windows: a new drawing window, the MDI destroy, the drawing
// cursor's erasure and the wait cursor.
#include "display/least_display_services.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "shell/least_frame_services.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "input/least_frame_input.h"
#include "win32.h"

namespace {

int g_wait_depth = 0;
HCURSOR g_before_wait;

}  // namespace

int32_t dwg_new_window() {
    HWND window = kr_create_window(0, -1, -1, CW_USEDEFAULT, CW_USEDEFAULT, 1, "");
    if (!window) return -99;
    if (krv* view = window_view(window)) view->ready = 1;
    SetFocus(window);
    if (app->mode_3d) {
        app->current_command = 0;
        switch_2d_3d_mode(3005);
    }
    menu_send_title();
    redraw_views(0);
    return 0;
}

void mdi_destroy_window(HWND window) {
    if (app->mdi_client && IsWindow(window))
        SendMessage(app->mdi_client, WM_MDIDESTROY, static_cast<WPARAM>(window.v), 0);
}

void cursor_redraw() {
    if (cur_krd == nullptr) return;
    if (app->mode_3d) cursor3d_erase();
    else cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y);
}

void cursor_wait_begin() {
    if (g_wait_depth++ == 0) g_before_wait = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
}

void cursor_wait_end() {
    if (g_wait_depth == 0) return;
    if (--g_wait_depth == 0) SetCursor(g_before_wait);
}
