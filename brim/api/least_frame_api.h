// Developer-interface functions that the frame's commands call, in their least forms.
#pragma once
#include <cstdint>

struct osl;

// Draws every object of a list (NULL: the current selection) in a mode or colour.
extern "C" int32_t KroObjDraw(osl* list, int32_t mode);
// Draws a list in the objects' own colours and empties it (NULL: the current selection).
extern "C" int32_t KroOslClear(osl* list);
