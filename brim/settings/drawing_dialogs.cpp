// The drawing information and units dialogs.
#include "settings/drawing_dialogs.h"

#include "core/not_available.h"

// least form: the unit dialog: not built yet.
int32_t unit_dialog_command() { return not_available_yet(-99); }

// least form: the drawing information dialog: not built yet.
int32_t drawing_dialog_command() { return not_available_yet(-99); }
