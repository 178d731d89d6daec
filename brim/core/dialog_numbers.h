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

// The field the standard setup dialogs (66 and 67) select when they open, set by the
// setup command of the running command: 2D 1 line angle, 2 line width, 3 separation,
// 4 symbol scale, 5 symbol rotation; 3D 2 line width, 4 x scale, 5 x rotation; 0 OK.
extern int16_t setup_dialog_focus;
