// The digitizer: a tablet whose driver library is loaded by name, its template (".dtf")
// mapping menu squares to commands, and the messages its driver posts to the frame.
#pragma once
#include <cstdint>

#include "win32.h"

// The digitizer: start (mode 1 at start-up), end, and the driver's two frame messages.
int32_t digt_load(const char* dtf, int16_t mode);
void digt_unload();
void digt_poll(WPARAM wparam, LPARAM lparam);
void digt_frame_message(WPARAM wparam, LPARAM lparam);
int32_t digt_device_setup(int16_t id);
int32_t digt_utility(int16_t id);
