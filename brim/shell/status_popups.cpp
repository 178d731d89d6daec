// Which of the host's menus a pane popup shows and what it marks. The host's pane menus
// list their items in the order of the state they stand for, so the state is the
// position of its item.
#include "shell/status_popups.h"

#include "core/drawing_records.h"

pane_popup_plan status_popup_plan(PanePopup popup) {
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    const bool in_3d = app->mode_3d != 0;
    pane_popup_plan plan{};
    plan.greyed_ids[0] = 0;
    plan.greyed_positions[0] = -1;
    plan.move_focus = true;
    switch (popup) {
        case PanePopup::SelectionMode: {
            plan.menu = "OSL";
            const int tool = app->selection_tool == 16 ? 0 : app->selection_tool;
            plan.marked = tool >= 0 && tool <= 13 ? tool : -1;
            plan.x_fraction = 0.36;
            int n = 0;
            for (int i = 0; i < 14; ++i)
                if (!app->selection_tools_enabled[i]) plan.greyed_positions[n++] = i;
            plan.greyed_positions[n] = -1;
            break;
        }
        case PanePopup::Snap:
            plan.x_fraction = 0.6;
            if (in_3d) {
                // The 3D menu is ordered by the 3D snap modes.
                plan.menu = "SNAP3D";
                plan.marked = s->snap3d_mode >= 0 && s->snap3d_mode <= 6 ? s->snap3d_mode : -1;
            } else if (s->snap_mode == -1) {
                // No snap may be chosen: the snaps are greyed, nothing is marked.
                plan.menu = "SNAP";
                plan.marked = -1;
                int n = 0;
                for (int id = 210; id <= 220; ++id) plan.greyed_ids[n++] = id;
                plan.greyed_ids[n++] = 226;
                plan.greyed_ids[n] = 0;
            } else {
                plan.menu = "SNAP";
                const int mode = app->auto_snap ? 16 : s->snap_mode;
                plan.marked = mode >= 0 && mode <= 16 ? mode : -1;
            }
            break;
        case PanePopup::CoordinateMode: {
            plan.menu = in_3d ? "CSYS3D" : "CSYS2D";
            const int mode = in_3d ? s->coord_units : s->coord_system;
            plan.marked = mode >= 0 && mode <= (in_3d ? 1 : 3) ? mode : -1;
            plan.x_fraction = 0.68;
            plan.move_focus = false;
            break;
        }
        case PanePopup::AngleLock:
            plan.menu = "LOCKED";
            plan.marked = s->cursor_lock >= 0 && s->cursor_lock <= 2 ? s->cursor_lock : -1;
            plan.x_fraction = 0.5;
            break;
    }
    return plan;
}
