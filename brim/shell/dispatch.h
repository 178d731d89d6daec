// The command dispatcher: runs the command in current_command through its handler.
#pragma once
#include <cstdint>

#include "core/kept_libraries.h"
#include "win32.h"

// Runs app->current_command: 0 when a handler ran (or the command had nothing to do),
// -99 for an id without a handler or one of the other drawing mode.
int32_t process_command();

// When the selection changed: enables or greys the commands that need a selection.
void menus_selection_refresh();
// Enables (empty 0) or greys (empty 1) the commands that need a selection, while the
// keyboard focus is in the current view.
void menu_enable_selection_cmds(int16_t empty);

// The user menu items of the INI file (ids 2801-2899 and 2900-2999).
void user_menu_item_run(int16_t id);

