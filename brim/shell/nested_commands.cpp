// Nested commands, run inside a waiting point request by the point input and by
// KroNestedMenuEntry.
#include "shell/nested_commands.h"

#include "input/nested.h"

#include "core/recording.h"
#include "views/view_commands.h"
#include "display/redraw.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "store/osl.h"
#include "macro/recording.h"
#include "settings/layer_dialogs.h"
#include "shell/menus.h"
#include "lumerk.h"
#include "strings_lib.h"

namespace {

int16_t g_saved_snap = 0, g_saved_snap3d = 0;

bool in(int16_t id, int16_t a, int16_t b) { return id >= a && id <= b; }

// The nested-menu line of a command that records itself while recording is on.
void record_nested(const char* name) {
    if (!macro_rec.recording) return;
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(697), {name}) > 0) macro_write_line(line);
}

// The four lines of a layer switched on or off: read the layer, set both states, write it.
void record_layer_switch(int16_t layer, bool on) {
    if (!macro_rec.recording) return;
    char line[320];
    char state[16];
    str_copy_n(state, get_macro_string(on ? 1034 : 1035), sizeof state);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(837), {layer}) > 0) macro_write_line(line);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(838), {state}) > 0) macro_write_line(line);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(839), {state}) > 0) macro_write_line(line);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(840), {layer}) > 0) macro_write_line(line);
}

// Layers 1 to the count - 1 all shown and selectable, or all hidden (the active layer
// stays shown).
void layers_all(bool on) {
    krd* d = cur_krd;
    if (d == nullptr || d->layers == nullptr) return;
    for (int i = 1; i < d->layer_count; ++i) {
        d->layers[i].visible = on ? 1 : 0;
        d->layers[i].selectable = on ? 1 : 0;
    }
    if (!on && cur_settings != nullptr) {
        const int a = cur_settings->active_layer;
        if (a >= 1 && a < d->layer_count) {
            d->layers[a].visible = 1;
            d->layers[a].selectable = 1;
        }
    }
    redraw_views(1);
}

// The layer number dialog in its three modes: the current layer (581, 3D 803), a layer
// switched on (585, 807) or off (586, 808). The active layer cannot be switched off: the
// dialog asks again until another layer or Cancel.
void layer_number_command(int16_t id) {
    if (id == 581 || id == 803) {
        layer_number_dialog(0);
        record_nested(id == 581 ? "IDM_VIEW_LAYERS_ACTIVE" : "IDM_VIEW3_LAYERS_ACTIVE");
        return;
    }
    const bool on = id == 585 || id == 807;
    for (;;) {
        const int32_t chosen = layer_number_dialog(on ? 1 : 2);
        if (chosen < 1 || cur_krd == nullptr || chosen >= cur_krd->layer_count) return;
        if (!on && chosen == cur_settings->active_layer) {
            error_box(get_string(2116));
            continue;
        }
        cur_krd->layers[chosen].visible = on ? 1 : 0;
        cur_krd->layers[chosen].selectable = on ? 1 : 0;
        if (!on) osl_remove_hidden_layers();
        redraw_views(1);
        record_layer_switch(static_cast<int16_t>(chosen), on);
        return;
    }
}

// The 3D layer commands: 0 when `id` is none of them.
bool layer_command_3d(int16_t id) {
    switch (id) {
        case 802: layer_setup_dialog(); return true;
        case 803: case 807: case 808: layer_number_command(id); return true;
        case 804: case 880:
            layers_all(true);
            record_nested("IDM_VIEW3_LAYERS_ALL");
            return true;
        case 881: layers_all(false); return true;
        default: return false;
    }
}

}  // namespace

int32_t layer_view_command(int16_t id) {
    if (id == 581 || id == 585 || id == 586) {
        layer_number_command(id);
        return 0;
    }
    if (id == 582 || id == 663) {
        layers_all(true);
        record_nested("IDM_VIEW_LAYERS_ALL");
        return 0;
    }
    if (id == 664) {
        layers_all(false);
        return 0;
    }
    return layer_command_3d(id) ? 0 : -99;
}

namespace {

// The macro menu commands.
void macro_menu_command(int16_t id) {
    if (id == 670) {
        macro_record_command();
        return;
    }
    if (id == 675) {
        macro_verbose_toggle();
        return;
    }
    macro_menu_other(id);
}

}  // namespace

void snaps_suspend() {
    if (cur_settings == nullptr) return;
    g_saved_snap = cur_settings->snap_mode;
    g_saved_snap3d = cur_settings->snap3d_mode;
    cur_settings->snap_mode = 0;
    cur_settings->snap3d_mode = 0;
    status_snap();
}

void snaps_resume() {
    if (cur_settings == nullptr) return;
    cur_settings->snap_mode = g_saved_snap;
    cur_settings->snap3d_mode = g_saved_snap3d;
    status_snap();
}

void shell_nested_command(int16_t id) {
    if (id == 416) return;  // help: the focus is already in the drawing view
    if (in(id, 500, 516)) {
        snaps_suspend();
        view_nested_command(id);
        snaps_resume();
        return;
    }
    if (id == 570) {
        redraw_views(1);
        record_nested("IDM_VIEW_REDRAW");
        return;
    }
    if (id == 582 || id == 663) {
        layers_all(true);
        record_nested("IDM_VIEW_LAYERS_ALL");
        return;
    }
    if (id == 664) {
        layers_all(false);
        return;
    }
    if (id == 580) {
        // Layer setup is a dialog of its own, also while a command waits for a point.
        layer_setup_dialog();
        return;
    }
    if (id == 581 || id == 585 || id == 586) {
        layer_number_command(id);
        return;
    }
    if (in(id, 520, 522) || in(id, 530, 549) || in(id, 571, 572) || in(id, 580, 581) || in(id, 585, 586) ||
        id == 590 || in(id, 600, 608) || in(id, 620, 628) || in(id, 640, 645) || id == 650 || in(id, 660, 662)) {
        view_nested_command(id);
        return;
    }
    if (id == 670 || id == 672 || id == 673 || id == 674 || id == 675 || in(id, 677, 679)) {
        macro_menu_command(id);
        return;
    }
    // The 3D view, work-plane and grid commands chosen while nothing waits for a point.
    if (app->mode_3d && nested_allowed_3d(id)) {
        nested_command_ext(id);
        return;
    }
    if (id == 960 || id == 961 || in(id, 966, 968)) help_command(id);
}

void shell_nested_command_ext(int16_t id) {
    if (layer_command_3d(id)) return;
    const bool keeps_snaps = id == 700 || id == 701 || id == 702 || id == 704 || id == 705 || id == 724;
    if (!keeps_snaps) snaps_suspend();
    if (id == 570)
        redraw_views(1);
    else if (id == 670 || id == 672 || id == 673 || id == 675 || in(id, 677, 679))
        macro_menu_command(id);
    else if (id != 416)
        view_nested_command(id);
    if (!keeps_snaps) snaps_resume();
}

namespace {
// The input engine runs nested commands through the shell's dispatch.
struct nested_registration {
    nested_registration() { nested_runners_set(nested_runners{shell_nested_command, shell_nested_command_ext}); }
} registration;
}  // namespace
