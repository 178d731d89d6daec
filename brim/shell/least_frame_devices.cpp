// The digitizer and the simulated keyboard that start-up and the windows call, in their
// least forms. Each is weak, so that the full definition takes its place once linked in.
#include "shell/cmdline.h"
#include "core/dialog_centre.h"
#include "shell/windows.h"
#include "core/number_entry.h"
#include "shell/least_frame_commands.h"
#include "win32.h"
#include "shell/least_frame_devices.h"

// least form: digitizer drivers are not loaded yet; no tablet starts.
[[gnu::weak]] int32_t digt_load(const char*, int16_t) { return -99; }

// least form: digitizer drivers are not loaded yet; there is nothing to unload.
[[gnu::weak]] void digt_unload() {}

// least form: digitizer drivers are not loaded yet; no driver posts its messages.
[[gnu::weak]] void digt_poll(WPARAM, LPARAM) {}

// least form: digitizer drivers are not loaded yet; no driver posts its messages.
[[gnu::weak]] void digt_frame_message(WPARAM, LPARAM) {}

// least form: the simulated keyboard is not built; it never runs.
[[gnu::weak]] void simkbd_stop() {}
