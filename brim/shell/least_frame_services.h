// Frame services (menus, status bar, program settings, windows, the clock) that the
// drawing records call, in their least forms until those parts are built.
#pragma once
#include <cstdint>


struct krd;
struct settings_record;

void dde_notify(int16_t event, void* data);
