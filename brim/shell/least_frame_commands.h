// Commands of the frame's other parts (windows, the command line, the digitizer, the
// DDE library), in their least forms until those parts are built.
#pragma once
#include <cstdint>


int32_t digt_device_setup(int16_t id);
int32_t digt_utility(int16_t id);
int32_t dde_command(int16_t id);

// Centres a dialog over the main frame, inside the screen.
