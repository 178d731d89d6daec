// Marker symbols of dimensions: their masters loaded from symbol files and their
// instances placed in the drawing.
#pragma once
#include <cstdint>

#include "kro_records.h"

// The folder under the program folder that holds the program's own marker symbols
// (SLASH.SYM, ARROW.SYM), looked in when no symbol folder has the named marker.
inline constexpr const char* kDimMarkerFolder = "SYMBOLS";

// The symbol master of a marker loaded into the drawing (an already loaded one is
// reused): from the current symbol folder, the enabled symbol folders, then the
// program's own markers. Its id, or -990; no message is shown.
int32_t dim_symbol_master_load(const char* name);
// An instance of a master at `at`, scaled alike in x and y and turned by `angle` degrees,
// on the active layer: its id, or -990.
int32_t dim_symbol_instance(int32_t master, KRO_DD_POINT at, double scale, double angle);
// The factor from a marker master's own units to the drawing's: what an instance of it
// multiplies its scale by. A marker drawn from the master's members without an instance
// (associative dimensions) applies it itself, so that it has the size a placed one has.
double dim_symbol_unit_scale(int32_t master);
