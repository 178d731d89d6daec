// What the dimension code needs of Parts not built yet, in their least forms.
#pragma once
#include <cstdint>

#include "kro_records.h"

// A TrueType dimension text line (and its raised second part when not empty): 0 with the
// id, or -99.
int16_t dim_truetype_text(const char* main, const char* second, KRO_DD_POINT origin, KRO_DD_POINT raised,
                          int32_t height, double angle, int32_t* id);
// The symbol master of a marker loaded into the drawing: its id, or -990.
int32_t dim_symbol_master_load(const char* name);
// An instance of a master: its id, or -990. The extents of a placed instance, for
// measuring: 0, or -99.
int32_t dim_symbol_instance(int32_t master, KRO_DD_POINT at, double scale, double angle);
