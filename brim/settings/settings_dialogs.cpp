// The settings dialogs of the core library that are built.
#include "settings/settings_dialogs.h"

#include "display/view_commands.h"
#include "frame/drawing_records.h"

// The 2D grid's spacing, in the dialog the grid commands use (one dialog, one limit).
int32_t grid_dialog_command() {
    if (cur_krv == nullptr) return -99;
    grid_command_2d(520);
    return 0;
}
