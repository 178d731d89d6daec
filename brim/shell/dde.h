// The DDE library.
#pragma once
#include <cstdint>

// A new drawing (event 1264 with the drawing record).
void dde_notify(int16_t event, void* data);
// Commands 1833-1837: the library's entry with the id, the drawing record and the
// current view's window.
int32_t dde_command(int16_t id);
// Commands 407 and 408: an object's or a vertex's update (events 1265 and 1839) with the
// command's parameter.
int32_t dde_item_update(int16_t id, intptr_t parameter);
// Unbinds the library (at the end of the run, and for tests).
void dde_unload();
