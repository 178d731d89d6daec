// What the dimension code needs of Parts not built yet, in their least forms.
#pragma once
#include <cstdint>


// A TrueType dimension text line (and its raised second part when not empty): 0 with the
// id, or -99.
int16_t dim_truetype_text(const char* main, const char* second, KRO_DD_POINT origin, KRO_DD_POINT raised,
                          int32_t height, double angle, int32_t* id);
