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

// least form: drawing windows come with the MDI windows; no window can be made yet.
HWND kr_create_window(int32_t, int32_t, int32_t, int32_t, int32_t, int16_t, const char*) { return HWND(); }

// least form: the MDI child is destroyed (and its device contexts reset) with the MDI
// windows.
void mdi_destroy_window(HWND) {}

// least form: the ten saved-view slots are emptied with the nested view commands.
void view_slots_clear(settings_record*) {}

// least form: the DDE library is loaded by name with the optional libraries.
void dde_notify(int16_t, void*) {}

// least form: the wait cursor comes with the window system.
void cursor_wait_begin() {}

// least form: the wait cursor comes with the window system.
void cursor_wait_end() {}
