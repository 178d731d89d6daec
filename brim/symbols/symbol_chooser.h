// The symbol chooser and its placement values (see symbol_chooser.cpp).
#pragma once
#include <cstdint>

#include "win32.h"

// The chooser's return-to-chooser switch. The scales and rotations it takes are the
// drawing's settings (KroGetSymInfo).
struct sym_placement {
    int16_t return_to_chooser;
};
sym_placement* sym_placement_values();

// Checks the placement fields' texts (2D: scale, angle; 3D: x, y, z scales, then x, y, z
// rotations): 0 with the values, or the message of the first field refused (its index in
// *bad). Scales 0.001-1000; 2D angle 0-359.9; 3D rotations 0-360.
int sym_check_placement(int dims, const char* const* texts, double* values, int* bad);
// The chooser (templates SYMBOLEX / SYMBOL3DEX, hook symboldlg): 1 with the folder and
// file name chosen, 0 when the user chose nothing. A folder chosen in its combo box
// becomes the active symbol folder and the chooser reopens there; a symbol picked from the
// drawing's list reopens it with that name.
int sym_choose_file(char* folder, char* name, int dims);
extern "C" UINT_PTR CALLBACK symboldlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
