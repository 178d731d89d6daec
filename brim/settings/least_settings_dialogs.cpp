// The settings dialogs of the core library, in their least forms until they are built.
#include "settings/least_settings_dialogs.h"

#include "core/not_available.h"

// least form: the unit dialog: not built yet.
int32_t unit_dialog_command() { return not_available_yet(-99); }

// least form: the drawing information dialog: not built yet.
int32_t drawing_dialog_command() { return not_available_yet(-99); }
