// The digitizer: a tablet whose driver library is loaded by name (the INI key Digitizer)
// and bound by ordinal (outside/digitizer/digitizer.h), its template file (".dtf") and
// what its reports become here: picks and movements of the point input, macros of the
// tablet menu, and key strings for the simulated keyboard.
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "win32.h"

// Loads the driver named by the application record when none is loaded: 0 or -99.
int32_t digt_load_library();
// Starts the digitizer: mode 1 (start-up, the point input's key) takes the template of
// the settings template; other modes take `dtf` (Load File, KroSetDwgInfo). 0 or -99.
int32_t digt_load(const char* dtf, int16_t mode);
// Loads a template through the driver and starts it: 0, -99 when the template could not
// be loaded, kDigtNoDevice when the device it names would not start (everything unloaded
// on failure).
inline constexpr int32_t kDigtNoDevice = -98;
int32_t digt_open_dtf(const char* dtf);
int32_t digt_start();
// Saves the template: 0 or -99; the command form shows what went wrong.
int32_t digt_save_dtf(const char* name);
int32_t digt_save_dtf_cmd(const char* name);
void digt_stop_notice();
void digt_unload();
// One poll of the driver (the timer with 0, 0; the driver's first message with its
// parameters), and the driver's second message passed back to it.
void digt_poll(WPARAM wparam, LPARAM lparam);
void digt_frame_message(WPARAM wparam, LPARAM lparam);
void CALLBACK digt_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);
// The input-device command (1841, 2203) and the tablet utility (1842).
int32_t digt_device_setup(int16_t id);
int32_t digt_utility(int16_t id);

// Running a tablet macro (the macro host answers: KRO_OK or KRO_ERROR) and fitting the
// view after the tablet utility (the views' command) belong to areas above this one.
extern question<int32_t, const char*> digitizer_run_macro;
extern notice<> digitizer_fit_view;
