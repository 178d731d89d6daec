// The script's `shot` and --shot: a picture of the screen, the frame or the current
// view, taken once every window that waits to paint has painted.
#include "kr/driver.h"
#include "kr/input.h"
#include "kr/png.h"
#include "user/paint.h"

namespace kr {
namespace {

bool shot_handler(const char* path, ShotArea area, std::string* error) {
    paint_all_now();
    if (area == ShotArea::Screen) return screen_shot(path, nullptr, error);
    RECT r;
    if (area == ShotArea::Frame) {
        if (!GetWindowRect(driver_frame(), &r)) {
            if (error) *error = "there is no frame window to take a picture of";
            return false;
        }
    } else {
        HWND view = driver_view();
        if (!GetClientRect(view, &r)) {
            if (error) *error = "there is no current view to take a picture of";
            return false;
        }
        POINT o{0, 0};
        ClientToScreen(view, &o);
        OffsetRect(&r, o.x, o.y);
    }
    return screen_shot(path, &r, error);
}

const bool g_installed = (driver_set_shot_handler(&shot_handler), true);

}  // namespace
}  // namespace kr
