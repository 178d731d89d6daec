// Point input. gr_getpoint is layered: gr_getpoint (nested commands, snapping, the "not
// snapped" question, the result), gr_getpoint_events (one prompt cycle and the codes
// that act inside it), gr_event_process (raw events, cursor, arrow keys, the offset point
// and the trap distance) over the main loop's event reader.
#include "input/point_input.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/command_class.h"
#include "core/recording.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "input/digitizer.h"
#include "input/input_loop.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "core/status.h"
#include "geometry/geo2d.h"
#include "input/constraints.h"
#include "input/cursor_step.h"
#include "input/coord_entry.h"
#include "input/nested.h"
#include "core/number_entry.h"
#include "input/rubber_band.h"
#include "input/snap.h"
#include "lumerk.h"
#include "quillan.h"
#include "strings_lib.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "store/osl.h"
#include "win32.h"

namespace {

constexpr int16_t kRestart = 3002;
constexpr int16_t kMacroRun = 672;
constexpr int kPromptSize = 81;

// Per-process state of the point input.
bool g_window_second = false;   // gr_getwindow asks for the second corner
bool g_unsnapped = false;       // a pick was accepted without snapping
bool g_offset_active = false;   // the F2 offset point is being read
int16_t g_waiting_command = 0;  // the command current when the request began
// The command a person chose that ended the last point request, and whether the one who
// asked was told of it (an interface edit that ends on it leaves it to the program).
int16_t g_ended_by = 0;
bool g_ended_by_told = true;
uint32_t g_moves = 0;           // cursor movements, for the automatic snap

// The key file, its four popup keys (OPOS_KEY, OPOS_KEY_UP, SPOS_KEY, SPOS_KEY_UP) and the
// key-command sequence typed so far (its count belongs to one gr_event_process call).
char g_key_file[kPathSize] = "";
int16_t g_popup_keys[4] = {0, 0, 0, 0};
char g_sequence[82] = "";

// The reference and last points of each drawing are kept with its record by drawing.
struct point_state {
    const krd* drawing;
    int32_t ref_x, ref_y;
    int32_t last_x, last_y;
};
point_state g_points[64];

point_state* points_of(const krd* d) {
    point_state* free_slot = nullptr;
    for (point_state& p : g_points) {
        if (p.drawing == d) return &p;
        if (p.drawing == nullptr && free_slot == nullptr) free_slot = &p;
    }
    if (free_slot == nullptr) free_slot = &g_points[0];
    *free_slot = point_state{d, 0, 0, 0, 0};
    return free_slot;
}

// A typed point waiting to be handed to the point input as a pick.
bool g_typed_pending = false;
int32_t g_typed_x = 0, g_typed_y = 0;

void show_prompt(const char* prompt) {
    char text[kPromptSize + 4];
    str_copy_n(text, prompt ? prompt : "", kPromptSize);
    std::strcat(text, "...");
    status_msg(text);
}

void cursor_show(int32_t x, int32_t y) { cursor_draw(x, y, 1); }
void cursor_hide_now() {
    if (cur_krd != nullptr) cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y, 0);
}

void accept_as_reference(int32_t x, int32_t y) {
    input_set_reference_point(x, y);
    coord_readout_2d(x, y);
}

// F3: the trap distance factor.
void trap_distance(const char* prompt) {
    int16_t factor = static_cast<int16_t>(app->pick_aperture / 5);
    if (gr_getshort(get_string(3366), 0, 20, &factor) == 0) {
        cursor_hide_now();
        app->pick_aperture = static_cast<int16_t>(factor * 5);
        set_pick_aperture_pixels(app->pick_aperture);
    }
    show_prompt(prompt);
}

// F2: reads a base point and an offset from it; 0 with the result, -99 when nothing
// came of it (the cursor is back where it was).
int16_t offset_point(int32_t* x, int32_t* y, int16_t* response) {
    if (g_offset_active) return -99;
    cursor_hide_now();
    g_offset_active = true;
    int32_t bx = *x, by = *y;
    int16_t r = 0;
    const int16_t got = gr_getpoint(get_string(3630), &bx, &by, &r);
    g_offset_active = false;
    if (got != 0) {
        error_box(get_string(1501));
        return -99;
    }
    if (r == kResponseEsc) return -99;
    if (offset_entry_2d(&bx, &by) != 0) return -99;
    *x = bx;
    *y = by;
    *response = r;
    input_set_reference_point(bx, by);
    snap_suspend(0);
    return 0;
}

}  // namespace

void input_reference_point(int32_t* x, int32_t* y) {
    const point_state* p = points_of(cur_krd);
    *x = p->ref_x;
    *y = p->ref_y;
}

void input_set_reference_point(int32_t x, int32_t y) {
    point_state* p = points_of(cur_krd);
    p->ref_x = x;
    p->ref_y = y;
    int16_t sx, sy;
    if (cur_settings != nullptr && cur_krv != nullptr && world_to_screen_clamped(x, y, &sx, &sy) == 0) {
        cur_settings->cursor_position[0] = sx;
        cur_settings->cursor_position[1] = sy;
    }
}

void input_last_point(int32_t* x, int32_t* y) {
    const point_state* p = points_of(cur_krd);
    *x = p->last_x;
    *y = p->last_y;
}

void input_set_last_point(int32_t x, int32_t y) {
    point_state* p = points_of(cur_krd);
    p->last_x = x;
    p->last_y = y;
}

int16_t input_waiting_command() { return g_waiting_command; }

int16_t input_pending_command() {
    if (g_ended_by != 0 && app->last_event_kind == kEventCommand && app->current_command == g_ended_by)
        return g_ended_by;
    g_ended_by = 0;
    return 0;
}

bool input_pending_command_told() { return input_pending_command() != 0 && g_ended_by_told; }

void input_command_left_pending() {
    if (input_pending_command() != 0) g_ended_by_told = false;
}
bool input_nested_running() { return app->nested_running != 0; }

void input_post_typed_pick(int32_t x, int32_t y) {
    g_typed_pending = true;
    g_typed_x = x;
    g_typed_y = y;
}

bool input_take_typed_pick(int32_t* x, int32_t* y) {
    if (!g_typed_pending) return false;
    g_typed_pending = false;
    *x = g_typed_x;
    *y = g_typed_y;
    return true;
}

void input_state_reset() {
    g_window_second = g_unsnapped = g_offset_active = g_typed_pending = false;
    g_ended_by = 0;
    g_ended_by_told = true;
    for (point_state& p : g_points) p = point_state{};
}

void key_defs_load(const char* path) {
    if (path == nullptr) return;
    if (path[0] == '.' && (path[1] == '\\' || path[1] == '/')) {
        char folder[kPathSize] = "";
        GetCurrentDirectory(sizeof folder, folder);
        std::snprintf(g_key_file, sizeof g_key_file, "%s%s", folder, path + 1);
    } else {
        str_copy_n(g_key_file, path, sizeof g_key_file);
    }
    const char* names[4] = {"OPOS_KEY", "OPOS_KEY_UP", "SPOS_KEY", "SPOS_KEY_UP"};
    for (int i = 0; i < 4; ++i) {
        char value[16] = "";
        GetPrivateProfileString("KeyDef", names[i], "", value, sizeof value, g_key_file);
        if (value[0] != '\0') g_popup_keys[i] = static_cast<unsigned char>(value[0]);
    }
}

int16_t key_command_lookup(int16_t key, int16_t* id, int16_t* count) {
    const int16_t length = app->key_input_len >= 2 && app->key_input_len <= 80 ? app->key_input_len : 3;
    if (*count < 0 || *count >= length) *count = 0;
    bool complete = false;
    if (key == 13) {
        // Enter ends a sequence early and is not part of the name.
        complete = true;
    } else {
        g_sequence[(*count)++] = key == ' ' ? '_' : static_cast<char>(key);
        complete = *count >= length;
    }
    if (!complete) return -99;
    g_sequence[*count] = '\0';
    *count = 0;
    if (g_key_file[0] == '\0' || g_sequence[0] == '\0') return -99;
    char line[kPathSize] = "";
    GetPrivateProfileString("KeyCmd", g_sequence, "", line, sizeof line, g_key_file);
    char word[kPathSize] = "";
    if (std::sscanf(line, "%259s", word) != 1) return -99;
    const size_t n = std::strlen(word);
    if (n > 4 && strcasecmp(word + n - 4, ".ZMX") == 0) {
        macro_file_run.ask(0, word);
        return -99;
    }
    // The toolbar library owns the table of command names.
    const int16_t value = CTbrGetIDMValue(word);
    if (value < 0) return -99;
    *id = value;
    return 0;
}

int16_t key_map_code(int16_t key, int16_t* code, int16_t* count) {
    const int16_t length = app->key_input_len >= 2 && app->key_input_len <= 80 ? app->key_input_len : 3;
    *code = 0;
    if (*count > 0 && *count < length) return key_command_lookup(key, code, count);
    if (key != 0 && (key == g_popup_keys[0] || key == g_popup_keys[1])) {
        *code = 115;
        return 0;
    }
    if (key != 0 && (key == g_popup_keys[2] || key == g_popup_keys[3])) {
        *code = 116;
        return 0;
    }
    switch (key) {
        case 27:
        case 32:
        case 316: *code = 0; return 0;
        case 4: *code = 56; return 0;
        case 20: *code = 57; return 0;
        case 93: *code = 112; return 0;
        case 46: *code = 113; return 0;
        case 91: *code = 114; return 0;
        case 321: *code = 109; return 0;
        case 322: *code = 110; return 0;
        case 8: *code = 197; return 0;
        case 315: *code = 416; return 0;
        default:
            // Without a key file a key outside the table goes back to the command as it is;
            // with one it starts a key-command sequence.
            if (g_key_file[0] == '\0' || key >= 256) return 0;
            return key_command_lookup(key, code, count);
    }
}

int16_t gr_event_process(int32_t* x, int32_t* y, int16_t* response) {
    if (app->digitizer_poll_state == 2) app->digitizer_poll_state = 1;  // a tablet pick was taken
    krd* d = cur_krd;
    int32_t lim_x1 = d ? d->min_x : 0, lim_y1 = d ? d->min_y : 0, lim_x2 = d ? d->max_x : 0, lim_y2 = d ? d->max_y : 0;
    rband_adjust_extents(&lim_x1, &lim_y1, &lim_x2, &lim_y2);
    int32_t cx = d ? d->last_cursor_x : 0, cy = d ? d->last_cursor_y : 0;
    int16_t count = 0;
    for (;;) {
        int16_t key = 0, code = 0;
        if (g_typed_pending) {
            // A typed point arrives as a pick at that point.
            g_typed_pending = false;
            cursor_hide_now();
            *x = g_typed_x;
            *y = g_typed_y;
            if (d != nullptr) {
                d->last_cursor_x = g_typed_x;
                d->last_cursor_y = g_typed_y;
            }
            *response = kResponsePick;
            return 0;
        }
        cursor_show(cx, cy);
        int32_t ex = 0, ey = 0;
        int16_t converted = 0, command = 0;
        const int16_t kind = input_next_event(&ex, &ey, &key, &converted, &command);
        d = cur_krd;
        if (kind == kEventCommand) {
            cursor_hide_now();
            *response = 0;
            return command;
        }
        if (kind == kEventMove) {
            g_window_second = false;
            if (ex < lim_x1 || ex > lim_x2 || ey < lim_y1 || ey > lim_y2) continue;
            cx = ex;
            cy = ey;
            // The automatic snap looks at the feature under the cursor every fourth move.
            if (app->auto_snap && ++g_moves % 4 == 0) snap_tip_update(cx, cy);
        } else if (kind == kEventKey) {
            const krv* v = cur_krv;
            const bool grid_steps = cur_settings && cur_settings->grid_lock && cur_settings->snap_mode == 1 && v;
            // The arrows step by the view's cursor step, or by the grid while it locks.
            int32_t step_x = 1, step_y = 1;
            cursor_step_get(v, &step_x, &step_y);
            if (grid_steps) {
                step_x = v->grid_x;
                step_y = v->grid_y;
            }
            if (key == 316) {
                int32_t ox = cx, oy = cy;
                int16_t r = kResponsePick;
                if (offset_point(&ox, &oy, &r) == 0) {
                    *x = ox;
                    *y = oy;
                    *response = r;
                    if (d != nullptr) {
                        d->last_cursor_x = ox;
                        d->last_cursor_y = oy;
                    }
                    coord_readout_2d(ox, oy);
                    return 0;
                }
                continue;
            }
            if (key == 317) {
                cursor_hide_now();
                trap_distance("");
                continue;
            }
            if (key == 328 || key == 336 || key == 331 || key == 333) {
                g_window_second = false;
                if (key == 328) cy = geo::clamp32(int64_t{cy} + step_y);
                if (key == 336) cy = geo::clamp32(int64_t{cy} - step_y);
                if (key == 333) cx = geo::clamp32(int64_t{cx} + step_x);
                if (key == 331) cx = geo::clamp32(int64_t{cx} - step_x);
            } else {
                goto button;
            }
        } else if (kind == kEventPick) {
            goto button;
        } else {
            continue;
        }
        // After a movement or an arrow key: the cursor stays in the view's window.
        if (const krv* v = cur_krv) {
            if (cx < v->world[kWorldLeft]) cx = v->world[kWorldLeft];
            if (cx > v->world[kWorldRight]) cx = v->world[kWorldRight];
            if (cy < v->world[kWorldBottom]) cy = v->world[kWorldBottom];
            if (cy > v->world[kWorldTop]) cy = v->world[kWorldTop];
        }
        if (cur_settings && cur_settings->grid_lock && cur_settings->snap_mode == 1) cursor_grid_lock(&cx, &cy);
        cursor_hide_now();
        cursor_show(cx, cy);
        continue;

    button:
        if (key_map_code(key, &code, &count) == -99) continue;
        cursor_hide_now();
        if (kind == kEventPick) {
            cx = ex;
            cy = ey;
            // The pick landed in a window the mouse is visiting: that view stays current
            // once a command changes the view or ends.
            if (app->saved_view != nullptr && cur_krv != nullptr && cur_krv != app->saved_view)
                app->pending_view = cur_krv;
        }
        if (code == 0 && !app->nested_running) {
            if (key == kResponsePick ||
                (key == kResponseEsc && app->right_menu_armed && !app->escape_pressed)) {
                if (cur_settings && cur_settings->snap_mode == 1) cursor_grid_lock(&cx, &cy);
                accept_as_reference(cx, cy);
            } else if (key == kResponseEsc && cur_settings && cur_settings->snap_angle != 0) {
                const int16_t c = app->current_command;
                if (c == 1000 || c == 1001 || c == 1085 || c == 1086 || c == 1087 || c == 1088 || c == 1183) {
                    int32_t sx, sy, ex2, ey2;
                    if (rband_rubber_line(&sx, &sy, &ex2, &ey2)) accept_as_reference(sx, sy);
                    rband_rubber_line_clear();
                }
            }
        }
        if (d != nullptr) {
            d->last_cursor_x = cx;
            d->last_cursor_y = cy;
        }
        *x = cx;
        *y = cy;
        *response = key;
        return code;
    }
}

int16_t gr_getpoint_events(const char* prompt, int32_t* x, int32_t* y, int16_t* response) {
    int16_t code = 0;
    for (;;) {
        show_prompt(prompt);
        code = gr_event_process(x, y, response);
        if (code == 40) continue;
        if (code == 0) break;
        switch (code) {
            case 56: digt_load(nullptr, 1); break;
            case 57: digt_device_setup(57); break;
            case 112: {
                const int16_t mode = cur_settings ? cur_settings->coord_system : 0;
                int32_t sx, sy, ex, ey;
                if ((mode == 1 || mode == 2) && rband_rubber_line(&sx, &sy, &ex, &ey))
                    input_set_reference_point(sx, sy);
                coord_entry_2d(1, nullptr, 0);
                break;
            }
            case 109:
                cursor_hide_now();
                cursor_step_dialog_command();
                break;
            case 110:
                cursor_hide_now();
                app->cursor_type = static_cast<int16_t>((app->cursor_type + 1) % 3);
                break;
            case 113: status_pane_popup(PanePopup::Snap); break;
            case 114: status_pane_popup(PanePopup::CoordinateMode); break;
            case 115: status_pane_popup(PanePopup::SelectionMode); break;
            default: break;
        }
        if (command_class(code) != 100) break;
    }
    cursor_hide_now();
    return code;
}

int16_t gr_getpoint(const char* prompt, int32_t* x, int32_t* y, int16_t* response) {
    // A command the person chose at an earlier request has not run yet: the person left
    // the asking, so this request ends with it too rather than read on and lose it.
    if (const int16_t pending = input_pending_command()) {
        *response = 0;
        return pending;
    }
    // The command that ends this request, told to its caller.
    auto ended_by = [](int16_t id) {
        g_ended_by = id;
        g_ended_by_told = true;
        return id;
    };
    char text[kPromptSize];
    str_copy_n(text, prompt ? prompt : "", sizeof text);
    const int16_t outer_waiting = g_waiting_command;
    g_waiting_command = app->current_command;
    g_unsnapped = false;
    rband_too_large_clear();
    struct restore_waiting {
        int16_t value;
        ~restore_waiting() { g_waiting_command = value; }
    } keep{outer_waiting};
    for (;;) {
        int32_t px = 0, py = 0;
        int16_t r = 0;
        int16_t id = gr_getpoint_events(text, &px, &py, &r);
        bool again = false;
        while (id != 0) {
            const int16_t cls = command_class(id);
            const int16_t remembered = app->current_command;
            app->current_command = id;
            if (id == kRestart) return kRestart;
            if (cls == 1000 || cls == 50) {
                app->nested_running = 0;
                app->nested_command_id = 0;
                return ended_by(id);
            }
            if (app->nested_running) {
                app->nested_running = 0;
                app->nested_command_id = 0;
                return ended_by(id);
            }
            if (cls != 200) {
                // Refused: the waiting command keeps its id and nothing is left nested.
                app->current_command = remembered;
                error_box(get_string(1500));
                again = true;
                break;
            }
            if (id != kMacroRun) {
                app->nested_running = 1;
                app->nested_command_id = id;
            }
            app->current_command = 0;
            app->last_event_kind = 0;
            nested_command(id);
            if (app->last_event_kind == kEventCommand && app->current_command != 0 && app->current_command != id) {
                // The nested command left a new command current: it is treated the same way.
                app->nested_running = 0;
                app->nested_command_id = 0;
                id = app->current_command;
                continue;
            }
            app->nested_running = 0;
            app->nested_command_id = 0;
            app->current_command = remembered;
            again = true;
            break;
        }
        if (again) continue;
        if (g_window_second) {
            input_last_point(x, y);
            *response = r;
            return 0;
        }
        if (r == kResponsePick) {
            const int16_t mode = cur_settings ? cur_settings->snap_mode : 0;
            int32_t sx = px, sy = py;
            int16_t got = obj_snap2d(px, py, &sx, &sy);
            if (got == -99 && app->snap_hierarchy && mode > 0) {
                for (int i = 0; i < 20 && got == -99; ++i) {
                    const int16_t h = snap_history_entry(i);
                    if (h <= 0) break;
                    if (h == mode) continue;
                    cur_settings->snap_mode = h;
                    status_snap();
                    got = obj_snap2d(px, py, &sx, &sy);
                }
            }
            if (cur_settings) cur_settings->snap_mode = mode;
            status_snap();
            if (got == -98) continue;
            if (got == -99) {
                // With the automatic snap the mode is the one the cursor found: no question.
                if (app->not_snapped_message && mode != 16 && !app->auto_snap) {
                    MessageBeep(0);
                    if (!yes_no_box(get_string(2218), 0)) continue;
                    // Yes answers the question: the snap mode goes off (the pane shows it
                    // when the snaps resume below).
                    if (cur_settings) cur_settings->snap_mode = 0;
                }
                g_unsnapped = true;
                sx = px;
                sy = py;
            }
            const bool moved = sx != px || sy != py;
            px = sx;
            py = sy;
            if (!app->nested_running) {
                if (cur_krd != nullptr && app->digitizer_state != 2) {
                    cur_krd->last_cursor_x = px;
                    cur_krd->last_cursor_y = py;
                }
                input_set_reference_point(px, py);
            }
            // The pane showed the pick; the point taken is the snapped one.
            if (moved) coord_readout_2d(px, py);
        }
        snap_suspend(1);
        input_set_last_point(px, py);
        *x = px;
        *y = py;
        *response = r;
        return 0;
    }
}

int16_t gr_getwindow(const char* prompt, double aspect, int32_t first[2], int32_t second[2], int16_t* kind,
                     int16_t* response) {
    *kind = 1;
    int16_t id = gr_getpoint(prompt, &first[0], &first[1], response);
    if (id != 0 || *response == kResponseEsc || app->digitizer_poll_state == 2) return id;
    second[0] = first[0];
    second[1] = first[1];
    if (g_unsnapped && (cur_settings == nullptr || cur_settings->snap_mode != 16)) {
        g_unsnapped = false;
        return 0;
    }
    rband_mark();
    if (aspect != 0)
        rband_add(kBandRect, first[0], first[1], 0, geo::trunc32(aspect * 1000), 0, 4);
    else
        rband_add(kBandRect, first[0], first[1], 0, 0, 0, 1);
    g_window_second = true;
    id = gr_getpoint(prompt, &second[0], &second[1], response);
    rband_restore();
    if (g_window_second) {
        g_window_second = false;
        second[0] = first[0];
        second[1] = first[1];
        return id;
    }
    if (id != 0 || *response == kResponseEsc) return id;
    if (aspect != 0) {
        const double h = std::abs(aspect * (double(second[0]) - first[0]));
        second[1] = geo::trunc32(second[1] >= first[1] ? first[1] + h : first[1] - h);
    }
    geo_box_normalize(&first[0], &first[1], &second[0], &second[1]);
    int32_t w = 0, h = 0;
    world_to_pixels_dist(second[0] - first[0], &w);
    world_to_pixels_dist(second[1] - first[1], &h);
    *kind = (w >= 20 || h >= 20) ? 2 : 1;
    return 0;
}

krv* view_pending_take() {
    krv* pending = app->pending_view;
    app->pending_view = nullptr;
    return pending;
}

int32_t gr_place_box(const char* prompt, const double size[3], int32_t origin[2], double scales[3]) {
    const std::string asked = prompt != nullptr ? prompt : "";
    scales[0] = scales[1] = scales[2] = 1.0;
    rband_clear();
    rband_add(kBandRect, 0, 0, 1, static_cast<int32_t>(std::lround(size[0])), static_cast<int32_t>(std::lround(size[1])),
              1);
    int32_t first[2] = {0, 0}, second[2] = {0, 0};
    int16_t kind = 0, response = 0;
    const int16_t result = gr_getwindow(asked.c_str(), 0.0, first, second, &kind, &response);
    rband_clear();
    if (result != 0 || response == kResponseEsc) return KRO_ABORT;
    origin[0] = first[0];
    origin[1] = first[1];
    if (kind == 2) {
        if (size[0] > 0) scales[0] = (second[0] - first[0]) / size[0];
        if (size[1] > 0) scales[1] = (second[1] - first[1]) / size[1];
    }
    return KRO_OK;
}
