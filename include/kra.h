// The associative dimensioning library's exports (kr_assoc), as the core library calls
// them. Results: 2 done, 3 failed.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
// Begins a new object: empties the current primitive list and arms the first-primitive
// switches. KraReset empties the list only.
int16_t KraInit();
int16_t KraReset();
int16_t KraAddLinePrimitive(const KRO_DD_POINT* start, const KRO_DD_POINT* end, int16_t colour, int16_t style,
                            int16_t weight);
int16_t KraAddArcPrimitive(const KRO_DD_POINT* centre, const KRO_DD_POINT* start, const KRO_DD_POINT* end,
                           int32_t radius, int16_t colour, int16_t style, int16_t weight);
int16_t KraAddCirclePrimitive(const KRO_DD_POINT* centre, int32_t radius, int16_t colour, int16_t style,
                              int16_t weight);
int16_t KraAddGeometryPrimitive(const KRO_DD_POINT* first, const KRO_DD_POINT* second);
int16_t KraAddAnglePrimitive(double angle);
int16_t KraAddNodePrimitive();
int16_t KraAddSymbolPrimitive(int32_t master, const KRO_DD_POINT* position, double x_scale, double y_scale,
                              double rotation);
// The two 32-bit slots and the three slots after the spacing are not read.
int16_t KraAddTextPrimitive(const KRO_DD_POINT* position, const char* text, int32_t height, int16_t width,
                            int16_t slant, int16_t font, int32_t unused1, int32_t unused2, int16_t rotation,
                            int16_t spacing, int32_t unused3, int32_t unused4, int32_t unused5, int16_t flags);
int16_t KraAddTTTextPrimitive(const KRO_DD_POINT* position, const char* text, double rotation, const char* font,
                              int16_t size, int16_t style, int16_t flags);
}

// For tests and the library itself: the current primitive list as stored in a record's
// primitive block (int32 size, int32 count, per primitive an int16 code and its form).
int32_t kra_prim_list_bytes(uint8_t* out, int32_t capacity);
int32_t kra_prim_count();
