// The dialogs of the core library as macros and add-ons open them by number
// (KroLaunchDialogBox): each area registers the procedure of each dialog it owns when
// the library loads, and the launcher finds it here.
#pragma once
#include <cstdint>

#include "win32.h"

inline constexpr int kDialogNumbers = 100;

// Registers the procedure of dialog `number` (0 to kDialogNumbers - 1).
void dialog_number_register(int number, DLGPROC procedure);
// The procedure of dialog `number`, or null while none is registered.
DLGPROC dialog_number_procedure(int number);

// A registration made when the library loads: `const dialog_number_fill f{35, i_griddlg};`
struct dialog_number_fill {
    dialog_number_fill(int number, DLGPROC procedure) { dialog_number_register(number, procedure); }
};
