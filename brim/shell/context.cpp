// The current context: the switch on window activation, the short view switches around
// painting and scrolling, and the temporary context in which reference drawings are read.
#include <cstring>

#include "api/least_api_services.h"
#include "display/least_display_services.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "shell/least_frame_services.h"
#include "core/message_boxes.h"
#include "core/memory.h"
#include "input/least_input_services.h"
#include "input/osl.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/least_ole_services.h"
#include "store/least_store_services.h"
#include "store/store.h"

namespace {

constexpr int kViewSwitchDepth = 4;

struct saved_context {
    krv* view;
    krd* drawing;
    settings_record* settings;
    krdlist* entry;
};

saved_context view_stack[kViewSwitchDepth];
int16_t view_stack_draw_all[kViewSwitchDepth];
int view_stack_top = -1;
bool shown_8823 = false, shown_8824 = false;

// The temporary context and the context it stands in front of.
struct temp_context_state {
    bool active = false;
    krv* view = nullptr;
    krd* drawing = nullptr;
    settings_record* settings = nullptr;
    saved_context outer{};
};
temp_context_state temp;

view_node* node_of(const krv* view) {
    for (view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view == view) return n;
    return nullptr;
}

bool drawing_is_open(const krd* d) {
    for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing == d) return true;
    return false;
}

void make_current(view_node* node) {
    cur_krv = node->view;
    cur_entry = node->entry;
    cur_krd = node->entry->drawing;
    cur_settings = node->entry->settings;
}

int selection_count(const krd* d) { return d && d->selection ? d->selection->count : 0; }

}  // namespace

void contextswitch_post(krv* view, int32_t value) {
    app->pending_switch_view = view;
    app->pending_switch_value = value;
    app->context_switch_pending = 1;
    // The frame switches once the activation messages have been handled.
    if (app->frame_window) PostMessage(app->frame_window, kMsgContextSwitch, 0, 0);
}

int kr_contextswitch() {
    if (!app->context_switch_pending || app->pending_switch_view == nullptr) {
        error_box(get_string(8821));
        return 0;
    }
    view_node* node = node_of(app->pending_switch_view);
    if (node == nullptr) {
        error_box(get_string(8822));
        return 0;
    }
    krd* const before = cur_krd;
    const bool before_open = before != nullptr && drawing_is_open(before);
    const int before_count = before_open ? selection_count(before) : 0;

    make_current(node);
    app->context_switch_pending = 0;
    app->pending_switch_view = nullptr;
    KroClearMenuEvent();

    const bool macro_window = cur_krv->macro_window != 0;
    if (!macro_window) {
        if ((cur_krd->mode_3d != 0) != (app->mode_3d != 0)) {
            app->current_command = IDM_SWITCH;
            switch_2d_3d_mode(cur_krd->mode_3d ? IDM_3D : IDM_2D);
        } else {
            seltool_enable(-1);
        }
    }
    if (!before_open || (before != cur_krd && (before_count > 0) != (selection_count(cur_krd) > 0))) {
        app->selection_changed = 1;
        sel_menu_refresh();
    }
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
    macro_bar_update(cur_krv->window);
    macro_rec_set_window(cur_krv->window);
    return 1;
}

int kr_viewswitch(krv* view) {
    if (view_stack_top >= kViewSwitchDepth - 1) {
        if (!shown_8823) error_box(get_string(8823));
        shown_8823 = true;
        return 0;
    }
    view_node* node = node_of(view);
    if (node == nullptr) {
        if (!shown_8824) error_box(get_string(8824));
        shown_8824 = true;
        return 0;
    }
    ++view_stack_top;
    view_stack[view_stack_top] = saved_context{cur_krv, cur_krd, cur_settings, cur_entry};
    make_current(node);
    view_stack_draw_all[view_stack_top] = cur_krd->draw_all_views;
    cur_krd->draw_all_views = 0;
    return 1;
}

int kr_viewrestore() {
    if (view_stack_top < 0 || view_stack_top > kViewSwitchDepth - 1) {
        error_box(get_string(8825));
        return 0;
    }
    if (cur_krd != nullptr) cur_krd->draw_all_views = view_stack_draw_all[view_stack_top];
    const saved_context& s = view_stack[view_stack_top--];
    cur_krv = s.view;
    cur_krd = s.drawing;
    cur_settings = s.settings;
    cur_entry = s.entry;
    return 1;
}

int kr_viewswitch_depth() { return view_stack_top; }

int kr_temp_contextswitch(krv* view) {
    if (app->context_switch_pending) {
        error_box(get_string(8832));
        return 0;
    }
    view_node* node = node_of(view);
    if (node == nullptr) {
        error_box(get_string(8833));
        return 0;
    }
    make_current(node);
    app->mode_3d = cur_krd->mode_3d ? 1 : 0;
    return 1;
}

int temp_context_new() {
    // One temporary context at a time: a second would lose the way back.
    if (temp.active) return 0;
    temp.outer = saved_context{cur_krv, cur_krd, cur_settings, cur_entry};
    auto* s = static_cast<settings_record*>(mem_alloc(sizeof(settings_record)));
    auto* d = static_cast<krd*>(mem_alloc(sizeof(krd)));
    auto* v = static_cast<krv*>(mem_alloc(sizeof(krv)));
    auto restore = [&]() {
        cur_krv = temp.outer.view;
        cur_krd = temp.outer.drawing;
        cur_settings = temp.outer.settings;
        cur_entry = temp.outer.entry;
    };
    if (s == nullptr || d == nullptr || v == nullptr) {
        mem_free(s);
        mem_free(d);
        mem_free(v);
        return 0;
    }
    settings_from_template(s);
    cur_settings = s;
    cur_krd = d;
    if (!dwg_init(d, 0)) {
        mem_free(s);
        mem_free(d);
        mem_free(v);
        restore();
        return 0;
    }
    str_copy_n(d->file_name, get_string(8425), kPathSize);
    std::strncat(d->file_name, ":0", kPathSize - std::strlen(d->file_name) - 1);
    ref_table_init(-1);
    s->open_time = time_minutes_now();
    view_from_template(v);
    cur_krv = v;
    cur_entry = nullptr;  // the temporary context is not an open drawing
    temp.active = true;
    temp.view = v;
    temp.drawing = d;
    temp.settings = s;
    app->context_valid = 1;
    return 1;
}

extern "C" int32_t kr_tempload(const char* path) {
    if (!temp_context_new()) return KRO_ERROR;
    if (path == nullptr || path[0] == '\0') return KRO_OK;
    const int result = drawing_load(path, 1);
    if (result == -99 || result == -96) error_box(get_string(5213));
    if (result != 0) {
        temp_drawing_load(1);
        // The caller learns that the drawing it asked for is not there.
        return KRO_ERROR;
    }
    return KRO_OK;
}

extern "C" int32_t kr_tempdelete() {
    if (!temp.active) return 1;
    // The temporary records are released as the current context, whatever is current now.
    cur_krv = temp.view;
    cur_krd = temp.drawing;
    cur_settings = temp.settings;
    cur_entry = nullptr;
    osl_notify_callbacks(OSL_EVENT_DISCARD);
    view_slots_clear(cur_settings);
    page_table_free();
    dwg_free(temp.drawing);
    mem_free(temp.settings);
    mem_free(temp.view);
    cur_krv = temp.outer.view;
    cur_krd = temp.outer.drawing;
    cur_settings = temp.outer.settings;
    cur_entry = temp.outer.entry;
    temp = temp_context_state{};
    // Valid again as far as the context that is current again is.
    app->context_valid = cur_krd != nullptr ? 1 : 0;
    return 1;
}

void temp_context_get(krv** view, krd** drawing, settings_record** settings) {
    *view = temp.outer.view;
    *drawing = temp.outer.drawing;
    *settings = temp.outer.settings;
}
