// Placing symbol instances from the chooser (2D and 3D), and the box that shows the
// symbol's extents at the cursor meanwhile.
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "store/symbol_masters.h"

// A chosen file name as the symbol's library name: the folder dropped, the base name cut
// to 8 characters, upper-cased, its own extension kept or `extension` added. False (and
// `out` empty) when the result is not a plain 8.3 name.
bool sym_place_name(const char* chosen, const char* extension, char out[kSymNameMax + 1]);

// The placement preview of the current 2D symbol: one cursor-relative rubber-band
// rectangle of the extents an instance at the origin would have with the placement scale
// and angle. 3D: a box on the drag cursor. Nothing (-99) when the master is not loaded.
int sym_place_preview();
int sym3_place_preview();

// The attribute database of a drawing that names one, for a place command: its handle
// (0 when it cannot be opened), closed at the end of the command; an instance placed
// while the assign switch is on gets its record (the instance id, 2 or 3 for the
// dimension) and is drawn by that step. Filled by the attribute database's side.
extern question<int32_t> sym_place_db_open;
extern notice<int32_t> sym_place_db_close;
extern question<int, int32_t, int32_t, int> sym_place_db_assign;
