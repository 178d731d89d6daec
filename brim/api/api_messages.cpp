// The menu functions of the developer interface.
#include <cstring>

#include "api/api_messages.h"
#include "core/api_address.h"
#include "core/drawing_records.h"
#include "input/input_loop.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "input/nested.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"

namespace {

int16_t g_interface_nested = 0;

}  // namespace

// After a menu or nested command: the command that arrived meanwhile, or none.
void menu_entry_report(int16_t* button_hit, int16_t* menu_hit) {
    if (app->last_event_kind == kEventCommand && app->current_command != 0) {
        if (button_hit) *button_hit = 0;
        if (menu_hit) *menu_hit = app->current_command;
    } else {
        if (button_hit) *button_hit = 2;
        if (menu_hit) *menu_hit = 3;
    }
}

extern "C" {

int16_t KroNestedMenuEntry(int16_t command, int16_t* button_hit, int16_t* menu_hit) {
    g_interface_nested = 1;
    const bool allowed = app->mode_3d ? nested_allowed_3d(command) : nested_allowed_2d(command);
    if (!allowed) {
        g_interface_nested = 0;
        return static_cast<int16_t>(KRO_ERROR);
    }
    if (app->mode_3d)
        nested_command_ext(command);
    else
        nested_command(command);
    menu_entry_report(button_hit, menu_hit);
    g_interface_nested = 0;
    return static_cast<int16_t>(KRO_OK);
}

void KroClearMenuEvent() { app->last_event_kind = 0; }

void KroClearMenuSelection() {
    // A command that ended an edit whose caller was never told of it is the person's
    // choice, not one the caller took as its own: it stays, and runs when the run ends.
    if (input_pending_command() != 0 && !input_pending_command_told()) return;
    app->last_event_kind = 0;
    app->current_command = input_waiting_command();
}

int16_t KroMenuEnable(int16_t* ids, int16_t* states, int16_t count) {
    if (ids == nullptr || states == nullptr || count <= 1) return static_cast<int16_t>(KRO_ERROR);
    if (!api_array_fits(ids, count, sizeof *ids) || !api_array_fits(states, count, sizeof *states))
        return static_cast<int16_t>(KRO_ERROR);
    int n = 0;
    while (n < count && ids[n] != -1) ++n;
    for (int i = 0; i < n; ++i) states[i] = states[i] == KRO_TRUE ? 1 : 0;
    CTbrUpdateMenuBarEnabled(ids, states);
    for (int i = 0; i < n; ++i) states[i] = static_cast<int16_t>(states[i] == 1 ? KRO_TRUE : KRO_FALSE);
    return static_cast<int16_t>(KRO_OK);
}

}  // extern "C"
