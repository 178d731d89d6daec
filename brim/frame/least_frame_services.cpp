// Frame services the drawing records call, in their least forms: the menus, the status
// bar, the program settings' layer defaults, the windows and the clock come with their
// own parts.
#include "frame/least_frame_services.h"

#include <cstdio>

#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "lumerk.h"

// least form: the ten saved-view slots are emptied with the nested view commands.
void view_slots_clear(settings_record*) {}

// least form: the DDE library is loaded by name with the optional libraries.
void dde_notify(int16_t, void*) {}
