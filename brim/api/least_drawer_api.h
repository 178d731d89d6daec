// Developer-interface functions that the redraw calls, in their least forms until the
// interface builds them (see least_drawer_api.cpp).
#pragma once
#include <cstdint>

#include "api/least_file_api.h"  // KroAbort

struct osl;

// Draws every object of a list (NULL: the drawing's selection) in a draw mode: KRO_ERASE,
// KRO_HIGHLIGHT, KRO_OBJECT_COLOR, KRO_OSLHIGHLIGHT or a colour 1-255.
extern "C" int32_t KroObjDraw(osl* list, int32_t mode);
