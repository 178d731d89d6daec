// The switch of the current context when a drawing window is activated.
#include <cstring>

#include "api/api_edit.h"
#include "api/api_messages.h"
#include "core/window_ids.h"
#include "macro/recording.h"
#include "shell/dde.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "core/menus.h"
#include "kro_records.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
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
#include "display/view_state.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "input/select_tools.h"
#include "shell/dispatch.h"
#include "shell/menus.h"
#include "core/settings_ini.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "input/rubber_band.h"
#include "core/message_boxes.h"
#include "core/memory.h"
#include "store/vertex_layout.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/ole_server_document.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"

namespace {

// Compares addresses only and never reads through `d`, so a pointer kept from before its drawing
// was closed can still be tested here.
bool drawing_is_open(const krd* d) {
    for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing == d) return true;
    return false;
}

// No drawing and a drawing without a selection record both count as 0.
int selection_count(const krd* d) { return d && d->selection ? d->selection->count : 0; }

}  // namespace

// Only stores the request; shell_contextswitch does the work later. There is a single slot, so a
// second post before the switch runs replaces the first, and the last view posted wins.
void contextswitch_post(krv* view, int32_t value) {
    app->pending_switch_view = view;
    app->pending_switch_value = value;
    app->context_switch_pending = 1;
    // The frame switches once the activation messages have been handled.
    if (app->frame_window) PostMessage(app->frame_window, kMsgContextSwitch, 0, 0);
}

int shell_contextswitch() {
    if (!app->context_switch_pending || app->pending_switch_view == nullptr) {
        error_box(get_string(8821));
        return 0;
    }
    view_node* node = view_node_of(app->pending_switch_view);
    if (node == nullptr) {
        error_box(get_string(8822));
        return 0;
    }
    // Taken before context_make_current, which moves cur_krd on. The count is read only when the
    // old drawing is still in the open list, because selection_count reads through the pointer.
    krd* const before = cur_krd;
    const bool before_open = before != nullptr && drawing_is_open(before);
    const int before_count = before_open ? selection_count(before) : 0;

    context_make_current(node);
    app->context_switch_pending = 0;
    app->pending_switch_view = nullptr;
    KroClearMenuEvent();

    const bool macro_window = cur_krv->macro_window != 0;
    if (!macro_window) {
        // Both sides are reduced to zero or nonzero first, so two different nonzero values count
        // as the same mode and cause no mode switch.
        if ((cur_krd->mode_3d != 0) != (app->mode_3d != 0)) {
            app->current_command = IDM_SWITCH;
            switch_2d_3d_mode(cur_krd->mode_3d ? IDM_3D : IDM_2D);
        } else {
            seltool_enable(-1);
        }
    }
    // What matters is whether something is selected, not how much: going from 3 selected objects
    // to 5 refreshes nothing, from 3 to 0 does. Without an open previous drawing there is nothing
    // to compare with, so the refresh is unconditional.
    if (!before_open || (before != cur_krd && (before_count > 0) != (selection_count(cur_krd) > 0))) {
        app->selection_changed = 1;
        sel_menu_refresh();
    }
    // The menus change only when crossing between a macro window and a drawing window; moving
    // between two windows of the same kind matches neither branch once the flag agrees.
    if (macro_window && !app->drawing_menus_greyed)
        macro_menu_switch(0);
    else if (!macro_window && app->drawing_menus_greyed)
        macro_menu_switch(1);
    menu_update_state();
    menu_send_title();
    if (!macro_window) {
        status_refresh_all();
        olesrv_update_file_menu();
    }
    // Unlike the status bar and the file menu above, these two follow macro windows as well.
    macro_bar_update(cur_krv->window);
    macro_rec_set_window(cur_krv->window);
    return 1;
}

