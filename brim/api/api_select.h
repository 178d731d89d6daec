// The developer interface's 2D selection: by a point and by a window, from given
// coordinates or asked of the user, with the calls recorded while macro recording is on.
#pragma once
#include <cstdint>

#include "store/osl.h"
#include "kro_records.h"

extern "C" {
int16_t KroSelectbyPoint(osl* list, const char* prompt, int16_t mode, int16_t usage, int16_t include,
                         KRO_DD_POINT* point, int16_t class_mask);
int16_t KroSelectbyWindow(osl* list, const char* prompt1, const char* prompt2, int16_t mode, int16_t usage,
                          int16_t include, KRO_DD_POINT* c1, KRO_DD_POINT* c2, int16_t class_mask);
int16_t KroSelectbyPolygon(osl* list, const char* prompt, int16_t mode, int16_t usage, int16_t include, int32_t* xs,
                           int32_t* ys, int16_t count, int16_t class_mask);
}

// Lets the user draw a polygon and selects by it with the engine's class mask; the corners
// drawn are written to xs and ys (room for 191) and their number to count. KRO_OK, or
// KRO_ERROR (given up, or nothing selected).
int16_t select_polygon_from_user(osl* list, int16_t partial, int32_t class_mask, int32_t* xs, int32_t* ys,
                                 int16_t* count);

// The class mask the selection engine receives: -1 and -97 as they are, otherwise only
// the bits of the known kinds.
int32_t select_engine_mask(int16_t class_mask);
