// The Print command.
#pragma once
#include <cstdint>
int32_t plot_command(int16_t id);
