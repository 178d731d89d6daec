// Drawing objects and selection lists for the interface.
#pragma once
#include <cstdint>

struct osl;

extern "C" {
int16_t KroObjDraw(osl* list, int16_t colour);
// Draws one object: -1 erase, -2 highlighted, -3 in its own colour, -4 in the list
// highlight; any other value is handed to the drawer as a colour.
int16_t KroEditDraw(int32_t id, int16_t mode);
int32_t KroOslClear(osl* list);
void KroRedraw();
}  // extern "C"
