// Commands of the frame's other parts (windows, the command line, the digitizer, the
// DDE library), in their least forms until those parts are built.
#include "shell/cmdline.h"
#include "core/dialog_centre.h"
#include "shell/windows.h"
#include "core/number_entry.h"
#include "shell/least_frame_commands.h"

#include "core/app_record.h"
#include "core/not_available.h"
#include "win32.h"

// least form: the digitizer setup: not built yet.
int32_t digt_device_setup(int16_t) { return not_available_yet(-99); }

// least form: the digitizer utility: not built yet.
int32_t digt_utility(int16_t) { return not_available_yet(-99); }

// least form: the DDE library (loaded by name with the optional libraries): not built yet.
int32_t dde_command(int16_t) { return not_available_yet(-99); }

