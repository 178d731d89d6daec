// Services of the frame's devices (the digitizer, the simulated keyboard) that
// start-up and the windows call, in their least forms until they are built (see
// least_frame_devices.cpp). Centring a dialog is in least_frame_commands.h.
#pragma once
#include <cstdint>


// The digitizer: start (mode 1 at start-up), end, and the driver's two frame messages.
int32_t digt_load(const char* dtf, int16_t mode);
void digt_unload();
void digt_poll(WPARAM wparam, LPARAM lparam);
void digt_frame_message(WPARAM wparam, LPARAM lparam);
// Stops the simulated keyboard.
void simkbd_stop();
