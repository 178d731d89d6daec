// The 2D/3D switch: the program's mode, its menus and tool bar, and the exchange of every
// view's shown window with the window of the other mode.
#include "display/gdi_layer.h"
#include "display/draw_lists.h"
#include "display/redraw.h"
#include "input/select_tools.h"
#include "views/view_commands.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/status.h"
#include "store/vertex_layout.h"
#include "quillan.h"
#include "lumerk.h"
#include "win32.h"

// Flips the program between 2D and 3D and carries the views of the current drawing along. The mode
// flag, menus and tool bar change first, and mode_switched goes out before a view is touched. Then
// each view is made current in turn, swaps its window and is erased, and one redraw at the end
// paints the result.
notice<> mode_switched{};

namespace {

void reset_selection_state() {
    sel_display_clear();
    app->selection_tool = 0;
    status_selmode();
    seltool_state();
    seltool_enable(-1);
    app->selection_changed = 1;
    sel_display_clear();
}

}  // namespace

void switch_2d_3d_mode(int mode) {
    if (mode == kSwitchWindowOnly) {
        status_refresh_all();
        if (cur_krv != nullptr) view_exchange_other_window();
        return;
    }
    // A request for the mode already in force skips the flip; a value that is neither kSwitchTo2d
    // nor kSwitchTo3d flips whichever mode is on.
    if ((!app->mode_3d && mode != kSwitchTo2d) || (app->mode_3d && mode != kSwitchTo3d)) {
        app->mode_3d = app->mode_3d ? 0 : 1;
        menu_switch_2d3d(app->mode_3d);
        CTbrChangeToolbar();
        mode_switched.send();
        status_coords(" ");  // the other mode's reading would be taken for this one's
    }
    status_refresh_all();
    if (cur_krd == nullptr || cur_krv == nullptr) return;
    cur_krd->mode_3d = app->mode_3d;
    if (app->current_command == kCmdSwitch) {
        reset_selection_state();
        return;
    }
    krv* const current = cur_krv;
    // The drawing's own setting is held here because the exchange and the redraw run with
    // draw_all_views at 1.
    const int16_t all_views = cur_krd->draw_all_views;
    cur_krd->draw_all_views = 1;
    for (krv* v = view_next(nullptr); v != nullptr; v = view_next(v)) {
        kr_temp_contextswitch(v);
        view_exchange_other_window();
        view_erase();
    }
    kr_temp_contextswitch(current);
    if (app->current_command != kCmdExtrude) reset_selection_state();
    redraw_views(1);
    cur_krd->draw_all_views = all_views;
    if (view_recording()) {
        view_record_comment(get_string(app->mode_3d ? 2025 : 2024));
        view_record_template(480);
    }
}
