// The 2D selection loop and the idle state built on it.
#include "input/idle_select.h"

#include <cstring>

#include "core/command_class.h"
#include "display/drawers.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/memory.h"
#include "input/coord_entry.h"
#include "input/point3d.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "input/nested.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/fence.h"
#include "input/select_record.h"
#include "lumerk.h"
#include "store/store.h"

namespace {

constexpr int16_t kIdleCommand = 412;
constexpr int16_t kMoveVertex = 1144;
constexpr int16_t kRestart = 3002;  // the frame's restart after a selection tool acted
constexpr int16_t kNoSelection = -99;
constexpr int16_t kRefused = -97;

// Commands that pick an object to work on without highlighting it.
bool pick_without_highlight(int16_t command) {
    return command == 1055 || command == 1143 || command == 1146 || command == 1156;
}

bool g_escape_from_keyboard = false;  // the last Esc of the loop came from the Esc key

// The context menu of the first selected object: the command chosen becomes the pending
// command of the input engine; 0 when none was chosen.
int16_t object_menu(osl* list) {
    int32_t id = 0;
    int16_t vertices = 0;
    object_header* record = nullptr;
    osl_scan_reset(list);
    if (osl_scan_next(list, &id, &vertices) != 0 || obj_locate(id, &record) != 0) return 0;
    const int16_t chosen = context_menu(static_cast<int16_t>(record->type));
    if (chosen == 0) return 0;
    app->event_kind = 4;
    app->last_event_kind = 4;
    app->event_command = chosen;
    return chosen;
}

const char* recorded_kind(const sel_request* request) {
    if (request->command == 1001 || request->mode == 4) return kSelKindVisible;
    return sel_state.vertices ? kSelKindVertex : kSelKindObject;
}

// A pick is recorded as the point selection that repeats it, except for the commands
// that only pick to find a place (grid bubbles, deleting one segment).
void record_pick(const sel_request* request, const char* prompt, int32_t x, int32_t y) {
    if (request->command == 1083 || request->command == 1084 || request->command == 1156) return;
    const char* kind = sel_state.vertices ? kSelKindVertex : kSelKindObject;
    sel_record_point(KRO_DD_POINT{x, y}, prompt, static_cast<int16_t>(request->class_mask), kind, !sel_state.remove);
}

// The window branch: the objects inside (or with `outside` those not inside) the window,
// which is kept as the last selection window and recorded.
void window_select(osl* list, const sel_request* request, sel_result* result, const int32_t first[2],
                   const int32_t second[2], int outside) {
    select_by_window2d(list, first[0], first[1], second[0], second[1], 1, request, outside);
    result->count = static_cast<int16_t>(list->count);
    sel_picks_reset();  // the cursor moved to draw the window: the next pick starts afresh
    sel_last_window[0] = first[0], sel_last_window[1] = first[1];
    sel_last_window[2] = second[0], sel_last_window[3] = second[1];
    // The interface call selects inside a window only: an Ex Window replayed through it
    // would select the very objects the user left out, so it is not recorded.
    if (request->command == 1154 || outside) return;
    char prompt1[kMessageBufferSize];
    str_copy_n(prompt1, get_string(2500), sizeof prompt1);
    sel_record_window(KRO_DD_POINT{first[0], first[1]}, KRO_DD_POINT{second[0], second[1]}, prompt1,
                      get_string(2501), static_cast<int16_t>(request->class_mask), recorded_kind(request),
                      !sel_state.remove);
}

}  // namespace

int32_t sel_last_window[4] = {0, 0, 0, 0};

void sel_take_modifiers() {
    sel_state.add = app->pick_shift ? 1 : 0;
    sel_state.remove = !app->pick_shift && app->pick_control ? 1 : 0;
}

void osl_unhighlight_clear(osl* list, int16_t) {
    if (list == nullptr) return;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vertices = 0;
    while (osl_scan_next(list, &id, &vertices) == 0) {
        object_header* record = nullptr;
        if (obj_locate(id, &record) == 0) draw_obj_2d(record, -1);  // as a redraw colours it
    }
    osl_clear(list);
}

int16_t sel_begin(osl* list, const sel_request* request, sel_result* result) {
    if (list->count == 0 || sel_state.add || sel_state.remove) return 1;
    if (request->command == kMoveVertex) return 0;
    sel_record_clear(list);
    osl_unhighlight_clear(list, request->command);
    result->count = 0;
    return 1;
}

int16_t sel_mode3d(int16_t mode) {
    switch (mode) {
        case 0: case 1: case 2: case 5: case 16: return mode;
        default: return 0;
    }
}

int16_t select_objects(osl* list, const char* prompt, const char* suffix, sel_request* request, sel_result* result) {
    char text[2 * 81];
    str_copy_n(text, prompt ? prompt : "", 81);
    std::strncat(text, suffix ? suffix : "", 80);
    for (;;) {
        result->count = result->command = result->vertex = 0;
        int16_t id = 0;
        int16_t key = 0;
        if (autosave_due()) {
            id = app->event_command;
        } else if (app->selection_tool == 0) {
            int32_t first[2] = {0, 0}, second[2] = {0, 0};
            int16_t kind = 1;
            id = gr_getwindow(text, 0, first, second, &kind, &key);
            if (id == 0) {
                result->count = static_cast<int16_t>(list->count);
                // The right button arrives as Esc; in the idle state with the menu on it
                // picks and may open the object's menu, while the Esc key only cancels.
                const bool right_pick = key == kResponseEsc && app->right_menu_armed && !app->escape_pressed;
                if (key == kResponseEsc && !right_pick) {
                    g_escape_from_keyboard = app->escape_pressed != 0;
                    app->escape_pressed = 0;
                    return kNoSelection;
                }
                sel_take_modifiers();
                // A refused pick ends the move-vertex selection: its point is the From point.
                result->x = first[0], result->y = first[1];
                if (!sel_begin(list, request, result)) return kRefused;
                if (kind == 2) {
                    window_select(list, request, result, first, second, 0);
                } else {
                    int stop = 1;
                    const int hit = select_by_point2d(list, first[0], first[1], 1, request, &result->vertex, &stop);
                    result->x = first[0], result->y = first[1];
                    if (hit > 0) result->count = static_cast<int16_t>(list->count);
                    // A right click selects as a pick does, so it is recorded as one.
                    if (hit > 0) record_pick(request, get_string(2401), first[0], first[1]);
                    if (hit > 0 && right_pick && (list->count == 1 || app->right_mouse_menu == 3))
                        id = object_menu(list);
                    if (right_pick && id == 0) {
                        g_escape_from_keyboard = false;
                        return kNoSelection;
                    }
                }
            }
        } else if (app->selection_tool == 1 || app->selection_tool == 2) {
            int32_t first[2] = {0, 0}, second[2] = {0, 0};
            id = gr_getpoint(get_string(2500), &first[0], &first[1], &key);
            if (id == 0 && key == kResponseEsc) {
                g_escape_from_keyboard = app->escape_pressed != 0;
                app->escape_pressed = 0;
                return kNoSelection;
            }
            if (id == 0) {
                sel_take_modifiers();
                result->x = first[0], result->y = first[1];
                if (!sel_begin(list, request, result)) return kRefused;
                rband_mark();
                rband_add(kBandRect, first[0], first[1], 0, 0, 0, 1);
                id = gr_getpoint(get_string(2501), &second[0], &second[1], &key);
                rband_restore();
                if (id == 0 && key == kResponseEsc) continue;  // back to the first corner
                if (id == 0) {
                    if (sel_state.remove && list->count == 0) return kNoSelection;
                    window_select(list, request, result, first, second, app->selection_tool == 2);
                }
            }
        } else if (app->selection_tool == 3 || app->selection_tool == 4) {
            request->mode = 4;
            const int16_t got = select_by_polygon(list, request, result, app->selection_tool == 4, suffix);
            request->mode = 0;
            if (got == kRefused) return kRefused;
            if (got != 0) {
                result->count = static_cast<int16_t>(list->count);
                id = result->command;
                if (id == 0) {
                    // Given up with Esc at the first corner.
                    g_escape_from_keyboard = app->escape_pressed != 0;
                    app->escape_pressed = 0;
                    return kNoSelection;
                }
            } else {
                result->command = 0;
            }
        } else {
            int32_t x = 0, y = 0;
            id = gr_getpoint(text, &x, &y, &key);
            if (id == 0 && key == kResponseEsc) {
                g_escape_from_keyboard = app->escape_pressed != 0;
                app->escape_pressed = 0;
                result->count = 0;
                return kNoSelection;
            }
            if (id == 0) {
                sel_take_modifiers();
                int stop = 1;
                const int draw = pick_without_highlight(request->command) ? 0 : 1;
                if (select_by_point2d(list, x, y, draw, request, &result->vertex, &stop) > 0) result->count = 1;
                result->x = x, result->y = y;
                if (result->count > 0) record_pick(request, text, x, y);
            }
        }
        app->escape_pressed = 0;
        if (id != 0) {
            if (id == kRestart) continue;
            result->command = id;
            return kNoSelection;
        }
        if (result->count > 0) return 0;
    }
}

// The idle state: the drawing's selection, every class, until a command arrives. Esc
// empties the selection; view, grid, layer and macro menu commands act at once and the
// wait goes on.
int16_t idle_select2d() {
    for (;;) {
        if (cur_krd == nullptr || cur_krd->selection == nullptr) return idle_select3d();
        sel_request request;
        request.command = kIdleCommand;
        request.class_mask = -1;
        sel_result result;
        const int16_t got = select_objects(cur_krd->selection, get_string(2401), "", &request, &result);
        if (got == kNoSelection && result.command == 0 && g_escape_from_keyboard) {
            sel_record_clear(cur_krd->selection);
            osl_unhighlight_clear(cur_krd->selection, kIdleCommand);
        }
        app->selection_changed = 1;
        sel_menu_refresh();
        if (result.command == 0) continue;
        if (command_class(result.command) == 200 && result.command != kRestart) {
            nested_command(result.command);
            continue;
        }
        return result.command;
    }
}
