// Frame services the drawing records call, in their least forms: the menus, the status
// bar, the program settings' layer defaults, the windows and the clock come with their
// own parts.
#include "display/view_state.h"
#include "shell/dispatch.h"
#include "shell/menus.h"
#include "core/settings_ini.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "win32.h"
#include "input/rubber_band.h"
#include "shell/least_frame_services.h"

#include <cstdio>

#include "core/drawing_records.h"
#include "core/memory.h"
#include "lumerk.h"


// least form: the DDE library is loaded by name with the optional libraries.
void dde_notify(int16_t, void*) {}
