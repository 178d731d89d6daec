// The routing of the view and grid commands (ids 500-999) in 2D and in 3D mode, with the
// snap modes switched off around the commands that take them off.
#include "display/redraw.h"
#include "input/point3d.h"
#include "input/point_input.h"
#include "views/view3d.h"
#include "views/view_commands.h"
#include "display/view_extents.h"
#include "display/workplane.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "lumerk.h"
#include "store/store.h"
#include "views/workplane_commands.h"

namespace {

// The 3D work-plane commands keep the snap modes.
bool keeps_snap_3d(int16_t id) {
    // These are the ids run_3d sends to the work-plane functions, plus 724, which locates the grid
    // origin. A new command that must pick points with snap on has to be added here as well as in
    // run_3d.
    return id == 700 || id == 701 || id == 702 || id == 704 || id == 705 || id == 724;
}

// The id ranges do not overlap, so the order of the tests does not matter. An id that matches none
// gives -99, which view_nested_command passes to its caller.
int32_t run_2d(int16_t id) {
    if (id >= 500 && id <= 503) {
        if (id == 502) zoom_window(id);
        else zoom_command(id);
    } else if (id == 504) {
        zoom_dynamic(id);
    } else if (id >= 510 && id <= 516) {
        pan_command(id);
    } else if ((id >= 520 && id <= 522) || (id >= 530 && id <= 549)) {
        grid_command_2d(id);
    } else if (id == 570) {
        redraw_views(1);
    } else if (id == 571) {
        view_fit_extents();
    } else if (id == 572) {
        view_last();
    } else if (id == 590) {
        view_show_vertices();
    } else if (id >= 600 && id <= 608) {
        view_store_recall(id, 1);
    } else if (id >= 620 && id <= 628) {
        // Only a recall can fail for an undefined slot. The message is shown here and the command
        // still counts as handled, so the result stays 0.
        if (view_store_recall(id, 0) == -99) error_box(get_string(2028));
    } else if ((id >= 640 && id <= 645) || id == 650) {
        view_display_options(id);
    } else if (id >= 660 && id <= 662) {
        view_reference_command(id);
    } else {
        return -99;
    }
    return 0;
}

// Ids 570 to 572 mean redraw, fit and last view in both modes, but the last two call other
// functions here than in run_2d. Ids 660 to 662 share one function.
int32_t run_3d(int16_t id) {
    if (id >= 500 && id <= 503) {
        if (id == 502) zoom_window_3d(id);
        else zoom_command_3d(id);
    } else if (id == 510) {
        pan_short_3d();
    } else if (id == 511) {
        pan_far_3d();
    } else if (id >= 512 && id <= 515) {
        pan_step_3d(id);
    } else if (id == 570) {
        redraw_views(1);
    } else if (id == 571) {
        drawing_fit_view();
    } else if (id == 572) {
        view3d_restore_previous();
    } else if (id == 809) {
        view3d_vertex();
    } else if (id >= 810 && id <= 818) {
        // The flag has the opposite sense to the one of view_store_recall: here 0 stores (810 to
        // 818) and 1 recalls (820 to 828), while in 2D 1 stores.
        view3d_store_recall(id, 0);
    } else if (id >= 820 && id <= 828) {
        view3d_store_recall(id, 1);
    } else if (id >= 660 && id <= 662) {
        view_reference_command(id);
    } else if (id == 561) {
        // The 3D grid commands call grid3d_display_flag before their own work; a new grid branch
        // should keep that order.
        grid3d_display_flag();
        grid_filter_toggle();
    } else if (id == 720) {
        grid3d_display_flag();
        grid_size_3d(nullptr);
    } else if (id >= 721 && id <= 723) {
        grid3d_display_flag();
        grid3d_display_command(id, true);
    } else if (id == 724) {
        grid3d_display_flag();
        grid_locate_origin(nullptr);
    } else if ((id >= 730 && id <= 749) || (id >= 760 && id <= 779)) {
        grid3d_display_flag();
        grid_command_3d(id, nullptr);
    } else if (id == 790) {
        grid3d_display_flag();
        grid_extents_3d(nullptr);
    } else if ((id >= 842 && id <= 859) || (id >= 862 && id <= 879) || (id >= 882 && id <= 899)) {
        // The gaps between the ranges, 860, 861, 880 and 881, belong to no command and end in -99.
        view3d_command(id);
    } else if (id == 900) {
        view3d_setup_command();
    } else if (id == 700) {
        work_plane_locate();
    } else if (id == 701) {
        work_plane_move_dynamic();
    } else if (id == 702 || id == 704 || id == 705) {
        work_plane_command(id);
    } else {
        return -99;
    }
    return 0;
}

}  // namespace

int32_t view_nested_command(int16_t id) {
    if (cur_krv == nullptr || cur_settings == nullptr) return -99;
    const bool three_d = app->mode_3d != 0;
    // In 2D only the zoom and pan ids lose the snap modes, so grid command 520 keeps them. In 3D
    // the rule is turned round: an id loses them unless keeps_snap_3d names it.
    const bool snap_off = three_d ? !keeps_snap_3d(id) : (id >= 500 && id <= 516);
    const int16_t snap = cur_settings->snap_mode, snap3d = cur_settings->snap3d_mode;
    if (snap_off) {
        // Both modes are cleared whichever mode is current, and both were saved above. status_snap
        // runs after each change so that the status follows.
        cur_settings->snap_mode = 0;
        cur_settings->snap3d_mode = 0;
        status_snap();
    }
    const int32_t result = three_d ? run_3d(id) : run_2d(id);
    // The command may have changed the global settings pointer, so it is tested again before the
    // write. An id that gave -99 also passes here and gets its snap modes back.
    if (snap_off && cur_settings != nullptr) {
        cur_settings->snap_mode = snap;
        cur_settings->snap3d_mode = snap3d;
        status_snap();
    }
    return result;
}

void view_activate_pending() {
    krv* pending = view_pending_take();
    if (pending == nullptr) return;
    // The view picked in becomes the current view for good: the view the mouse came from
    // is no longer put back when it leaves.
    app->saved_view = nullptr;
    // A view that is not yet current must be switched to first; if the switch fails, its window is
    // not activated.
    if (pending != cur_krv && !kr_temp_contextswitch(pending)) return;
    if (app->mdi_client && pending->window) SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(pending->window.v), 0);
}
