// Frame services (menus, status bar, program settings, windows, the clock) that the
// drawing records call, in their least forms until those parts are built.
#pragma once
#include <cstdint>

#include "frame/dispatch.h"
#include "frame/menus.h"
#include "frame/settings_ini.h"
#include "frame/startup.h"
#include "frame/status_bar.h"
#include "frame/windows.h"
#include "win32.h"

struct krd;
struct settings_record;

#include "input/rubber_band.h"
void view_slots_clear(settings_record* settings);
void dde_notify(int16_t event, void* data);
