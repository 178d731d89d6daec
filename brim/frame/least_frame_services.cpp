// Frame services the drawing records call, in their least forms: the menus, the status
// bar, the program settings' layer defaults, the windows and the clock come with their
// own parts.
#include "frame/least_frame_services.h"

#include <cstdio>

#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "lumerk.h"

// least form: the cursor is drawn once views can draw.
void cursor_draw(int32_t, int32_t) {}

// least form: the DDE library is loaded by name with the optional libraries.
void dde_notify(int16_t, void*) {}
