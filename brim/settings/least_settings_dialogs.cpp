// The settings dialogs of the core library, in their least forms until they are built.
#include "settings/least_settings_dialogs.h"

#include "display/view_commands.h"
#include "frame/drawing_records.h"
#include "frame/not_available.h"

// least form: the cursor dialog: not built yet.
int32_t cursor_dialog_command() { return not_available_yet(-99); }

// least form: the 3D cursor dialog: not built yet.
int32_t cursor3d_dialog_command() { return not_available_yet(-99); }

// The 2D grid's spacing, in the dialog the grid commands use.
int32_t grid_dialog_command() {
    if (cur_krv == nullptr) return -99;
    grid_command_2d(520);
    return 0;
}

// least form: the 3D grid dialog: not built yet.
int32_t grid3d_dialog_command() { return not_available_yet(-99); }

// least form: the search paths dialog: not built yet.
int32_t paths_dialog_command() { return not_available_yet(-99); }

// least form: the selection options dialog: not built yet.
int32_t select_dialog_command() { return not_available_yet(-99); }

// least form: the unit dialog: not built yet.
int32_t unit_dialog_command() { return not_available_yet(-99); }

// least form: the miscellaneous options dialog: not built yet.
int32_t misc_dialog_command() { return not_available_yet(-99); }

// least form: the line style dialog: not built yet.
int32_t linestyle_dialog_command() { return not_available_yet(-99); }

// least form: the drawing information dialog: not built yet.
int32_t drawing_dialog_command() { return not_available_yet(-99); }
