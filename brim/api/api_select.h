// The developer interface's 2D selection: by a point and by a window, from given
// coordinates or asked of the user, with the calls recorded while macro recording is on.
#pragma once
#include <cstdint>

#include "input/osl.h"
#include "kro_records.h"

extern "C" {
int16_t KroSelectbyPoint(osl* list, const char* prompt, int16_t mode, int16_t usage, int16_t include,
                         KRO_DD_POINT* point, int16_t class_mask);
int16_t KroSelectbyWindow(osl* list, const char* prompt1, const char* prompt2, int16_t mode, int16_t usage,
                          int16_t include, KRO_DD_POINT* c1, KRO_DD_POINT* c2, int16_t class_mask);
}

// The class mask the selection engine receives: -1 and -97 as they are, otherwise only
// the bits of the known kinds.
int32_t select_engine_mask(int16_t class_mask);
