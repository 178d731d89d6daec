// The digitizer.
#include "input/digitizer.h"
#include "core/not_available.h"

// least form: digitizer drivers are not loaded yet; no tablet starts.
int32_t digt_load(const char*, int16_t) { return -99; }

// least form: digitizer drivers are not loaded yet; there is nothing to unload.
void digt_unload() {}

// least form: digitizer drivers are not loaded yet; no driver posts its messages.
void digt_poll(WPARAM, LPARAM) {}

// least form: digitizer drivers are not loaded yet; no driver posts its messages.
void digt_frame_message(WPARAM, LPARAM) {}

// least form: the digitizer setup: not built yet.
int32_t digt_device_setup(int16_t) { return not_available_yet(-99); }

// least form: the digitizer utility: not built yet.
int32_t digt_utility(int16_t) { return not_available_yet(-99); }
