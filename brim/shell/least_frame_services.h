// Frame services (menus, status bar, program settings, windows, the clock) that the
// drawing records call, in their least forms until those parts are built.
#pragma once
#include <cstdint>

#include "display/view_state.h"
#include "shell/dispatch.h"
#include "shell/menus.h"
#include "core/settings_ini.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "win32.h"

struct krd;
struct settings_record;

#include "input/rubber_band.h"
void dde_notify(int16_t event, void* data);
