// The status panes: their name tables and one refresh function per pane. The texts go
// to the toolbar library's status band (CTbrUpdateStatusBar); the colour pane gets a
// colour value (CTbrUpdateStatusColor).
#include "shell/status_bar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/api_edit.h"
#include "edit/segment_alter.h"
#include "core/layer_assignments.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/scale_text.h"
#include "quillan.h"
#include "lumerk.h"
#include "win32.h"

namespace {

constexpr int kNameSize = 40;

char snap2d_codes[17];
char snap3d_codes[7];
char selmode_names[14][kNameSize];
char coordmode_names[4][kNameSize];
bool names_loaded = false;
int32_t last_color_value = -1;  // the value last sent to the colour pane

// The pen the layer, colour, style and weight panes last showed, and whether the pen was
// written into the settings without showing it since.
struct {
    int16_t layer = -1, colour = -1, style = -1, weight = -1;
} shown_pen;
bool pen_touched = false;

void load_names() {
    for (int i = 0; i < 17; ++i) snap2d_codes[i] = get_string(470 + i)[0];
    for (int i = 0; i < 7; ++i) snap3d_codes[i] = get_string(490 + i)[0];
    for (int i = 0; i < 14; ++i) str_copy_n(selmode_names[i], get_string(580 + i), kNameSize);
    for (int i = 0; i < 4; ++i) str_copy_n(coordmode_names[i], get_string(560 + i), kNameSize);
    names_loaded = true;
}

// The panes can be refreshed before the main loop fills the tables (a setting changed
// during start-up); they are read on first need then.
void ensure_names() {
    if (!names_loaded) load_names();
}

// What each pane shows, and whether a refresh sends only the texts that differ from it.
std::string shown_text[kPaneLayer - kPaneMessage + 1];
bool changed_only = false;

void send(int pane, const char* text) {
    if (pane >= kPaneMessage && pane <= kPaneLayer) {
        std::string& shown = shown_text[pane - kPaneMessage];
        if (changed_only && shown == text) return;
        shown = text;
    }
    CTbrUpdateStatusBar(pane, text);
}

// The settings the panes show: the current drawing's, or the template's before any
// drawing exists.
const settings_record* shown_settings() { return cur_settings ? cur_settings : &settings_template; }
settings_record* changed_settings() { return cur_settings ? cur_settings : &settings_template; }

}  // namespace

void bar_msg(const char* text) { send(kPaneMessage, text ? text : ""); }
void bar_coords(const char* text) { send(kPaneCoords, text ? text : ""); }

void bar_selmode() {
    ensure_names();
    int tool = app->selection_tool;
    if (tool == 16) tool = 0;
    if (tool < 0 || tool > 13) return;
    send(kPaneSelMode, selmode_names[tool]);
}

namespace {

constexpr int16_t kDoubleLine = 1001, kOpenSegment = 1154;
char shown_justify[kNameSize] = "";  // what pane 9903 shows

// The 2D justification the pane names: while the double line or the wall opening runs,
// the one it places by (its Setup shows the same; a stored code it does not know is the
// centre it uses), else the text's.
int16_t shown_justification(const settings_record* s) {
    if (app->current_command == kDoubleLine) {
        const int16_t j = s->two_line_justification;
        return j >= 3 && j <= 5 ? j : 3;
    }
    if (app->current_command == kOpenSegment) return open_segment_justification();
    return s->text_hjust;
}

const char* justify_text() {
    const settings_record* s = shown_settings();
    int id = 0;
    if (app->mode_3d == 0) {
        const int16_t j = shown_justification(s);
        if (j >= 3 && j <= 5) id = 522 + (j - 3);
    } else if (s->face_type >= 0 && s->face_type <= 2) {
        id = 6005 + s->face_type;
    }
    return id ? get_string(id) : "";
}

}  // namespace

void status_justify() {
    str_copy_n(shown_justify, justify_text(), sizeof shown_justify);
    send(kPaneJustify, shown_justify);
}

void status_justify_follow() {
    if (std::strcmp(justify_text(), shown_justify) != 0) status_justify();
}

void bar_separation() {
    char length[64] = "";
    KroDbutoString(shown_settings()->two_line_separation, length);
    char text[128];
    std::snprintf(text, sizeof text, "%s%s", get_string(3660), length);
    send(kPaneSeparation, text);
}

void status_space() { send(kPaneSpace, cur_krd && cur_krd->paper_space ? "P" : "D"); }

namespace {
// A value after its label.
void send_placement(int pane, int label, const char* format, double value) {
    char text[64];
    char shown[32];
    std::snprintf(shown, sizeof shown, format, value);
    std::snprintf(text, sizeof text, "%s%s", get_string(label), shown);
    send(pane, text);
}
}  // namespace

// The symbol placement of the mode: the x scale and the rotation (3D: about z).
void bar_scale() {
    const settings_record* s = shown_settings();
    send_placement(kPaneScale, 3643, "%.3f", app->mode_3d ? s->symbol_scale_3d[0] : s->symbol_scale_2d[0]);
}
void status_rotation() {
    const settings_record* s = shown_settings();
    send_placement(kPaneRotation, 3642, "%.1f", app->mode_3d ? s->symbol_rotation_3d[2] : s->symbol_rotation_2d);
}

void status_linestyle() {
    const settings_record* s = shown_settings();
    const int16_t style = s->current_style;
    char name[33] = "";
    if (style >= 0 && style < 16) str_copy_n(name, s->line_style_names[style], sizeof name);
    char text[64];
    std::snprintf(text, sizeof text, "%hd:%s", style, name);
    send(kPaneLineStyle, text);
    shown_pen.style = style;
}

void bar_angle() {
    const settings_record* s = shown_settings();
    char text[64];
    if (app->mode_3d == 0) {
        // Tenths of a degree; the sign is written once, so -45 shows as -4.5.
        const int16_t tenths = s->snap_angle;
        const char* sign = tenths < 0 && tenths > -10 ? "-" : "";
        std::snprintf(text, sizeof text, "%s %s%hd.%hd", get_string(3661), sign, static_cast<int16_t>(tenths / 10),
                      static_cast<int16_t>(std::abs(tenths % 10)));
    } else {
        const int16_t lock = s->cursor_lock;
        std::snprintf(text, sizeof text, "%s", lock >= 0 && lock <= 2 ? get_string(6311 + lock) : "");
    }
    send(kPaneAngle, text);
}

void status_weight() {
    char text[64];
    const int16_t weight = shown_settings()->current_weight;
    std::snprintf(text, sizeof text, "%s %hd", get_string(3641), weight);
    send(kPaneWeight, text);
    shown_pen.weight = weight;
}

void bar_snap() {
    ensure_names();
    const settings_record* s = shown_settings();
    char code = '-';
    if (app->mode_3d) {
        if (s->snap3d_mode >= 0 && s->snap3d_mode <= 6) code = snap3d_codes[s->snap3d_mode];
    } else if (app->auto_snap) {
        code = snap2d_codes[16];
    } else if (s->snap_mode >= 0 && s->snap_mode <= 16) {
        code = snap2d_codes[s->snap_mode];
    }
    char text[8];
    std::snprintf(text, sizeof text, "-%c-", code);
    send(kPaneSnap, text);
}

void bar_coordmode() {
    ensure_names();
    const settings_record* s = shown_settings();
    const int16_t mode = app->mode_3d ? s->coord_units : s->coord_system;
    send(kPaneCoordMode, mode >= 0 && mode <= 3 ? coordmode_names[mode] : "");
}

void bar_color() {
    const settings_record* s = shown_settings();
    const int16_t color = s->current_color;
    const krd* d = cur_krd ? cur_krd : &krd_template;
    const COLORREF value = color >= 0 && color < 256 ? d->colors[color] : 0;
    HDC screen = GetDC(NULL);
    const COLORREF nearest = screen ? GetNearestColor(screen, value) : value;
    if (screen) ReleaseDC(NULL, screen);
    shown_pen.colour = color;
    if (static_cast<int32_t>(nearest) == last_color_value) return;
    last_color_value = static_cast<int32_t>(nearest);
    CTbrUpdateStatusColor(color, static_cast<int32_t>(nearest));
}

namespace {
void send_layer_pane() {
    const int16_t layer = shown_settings()->active_layer;
    char name[kLayerNameSize] = "";
    if (cur_krd && cur_krd->layers && cur_krd->layer_names && layer >= 0 && layer < kLayerCount)
        str_copy_n(name, cur_krd->layer_names[layer], sizeof name);
    char text[32];
    std::snprintf(text, sizeof text, "%3d:%-16.16s", layer, name);
    send(kPaneLayer, text);
    shown_pen.layer = layer;
}
}  // namespace

void bar_layer() {
    layer_assignments_apply(changed_settings());
    send_layer_pane();
    status_color();
    status_linestyle();
    status_weight();
}

void bar_pen_touched() { pen_touched = true; }

void bar_pen_sync() {
    if (!pen_touched) return;
    pen_touched = false;
    const settings_record* s = shown_settings();
    if (s->active_layer != shown_pen.layer) send_layer_pane();
    if (s->current_color != shown_pen.colour) status_color();
    if (s->current_style != shown_pen.style) status_linestyle();
    if (s->current_weight != shown_pen.weight) status_weight();
}

void bar_refresh_all() {
    status_scale();
    status_rotation();
    status_linestyle();
    status_angle();
    status_weight();
    status_snap();
    status_selmode();
    status_coordmode();
    status_layer();
    status_separation();
    status_justify();
    status_space();
}

void status_init() {
    load_names();
    last_color_value = -1;
    status_msg(" ");
    status_coords(" ");
    status_refresh_all();
    status_command_name(0, "NOMSG");
}

namespace {

void bar_refresh(int pane) {
    switch (pane) {
        case 0: bar_refresh_all(); break;
        case kPanesChanged:
            changed_only = true;
            bar_refresh_all();
            changed_only = false;
            break;
        case kPaneSelMode: bar_selmode(); break;
        case kPaneJustify: status_justify(); break;
        case kPaneSeparation: bar_separation(); break;
        case kPaneSpace: status_space(); break;
        case kPaneScale: bar_scale(); break;
        case kPaneRotation: status_rotation(); break;
        case kPaneLineStyle: status_linestyle(); break;
        case kPaneAngle: bar_angle(); break;
        case kPaneWeight: status_weight(); break;
        case kPaneSnap: bar_snap(); break;
        case kPaneCoordMode: bar_coordmode(); break;
        case kPaneColor: bar_color(); break;
        case kPaneLayer: bar_layer(); break;
        default: break;
    }
}

// The bar answers the status notices of the areas below the shell.
struct notices_registration {
    notices_registration() {
        status_notices_set(status_notices{bar_msg, bar_coords, bar_refresh, bar_command_name, bar_pen_touched,
                                          bar_pen_sync, bar_pane_popup});
    }
} registration;

}  // namespace
