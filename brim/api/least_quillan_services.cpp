// The interface functions the toolbar library calls back, until the interface
// functions of the program and its settings are built. They are weak, so that the full
// forms replace them wherever they are defined.
#include <cstring>

#include "core/app_record.h"
#include "kro_constants.h"

// least form: the program's mode from the application record only.
extern "C" __attribute__((weak)) int16_t KroGetProgMode() {
    return app->mode_3d ? static_cast<int16_t>(KRO_3D_MODE) : static_cast<int16_t>(KRO_2D_MODE);
}

// least form: the main window's handle, as the frame made it.
extern "C" __attribute__((weak)) int32_t KroGetWindowHandle() { return static_cast<int32_t>(app->frame_window.v); }

