// Commands of the frame's other parts (windows, the command line, the digitizer, the
// DDE library), in their least forms until those parts are built.
#include "frame/least_frame_commands.h"

#include "frame/app_record.h"
#include "frame/not_available.h"
#include "win32.h"

// least form: the digitizer setup: not built yet.
int32_t digt_device_setup(int16_t) { return not_available_yet(-99); }

// least form: the digitizer utility: not built yet.
int32_t digt_utility(int16_t) { return not_available_yet(-99); }

// least form: the DDE library (loaded by name with the optional libraries): not built yet.
int32_t dde_command(int16_t) { return not_available_yet(-99); }

// least form: complete for the dialogs of this area; it lives with number entry.
void center_dialog(HWND dialog) {
    RECT frame{}, box{};
    if (!GetWindowRect(dialog, &box)) return;
    if (!app->frame_window || !GetWindowRect(app->frame_window, &frame))
        frame = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int width = box.right - box.left, height = box.bottom - box.top;
    int x = frame.left + (frame.right - frame.left - width) / 2;
    int y = frame.top + (frame.bottom - frame.top - height) / 2;
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    if (x + width > screen_w) x = screen_w - width - 1;
    if (y + height > screen_h) y = screen_h - height - 1;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(dialog, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
