// The DDE library.
#pragma once
#include <cstdint>

void dde_notify(int16_t event, void* data);
int32_t dde_command(int16_t id);
