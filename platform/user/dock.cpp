// Bands docked at a frame's edges (kr/dock.h).
#include <algorithm>
#include <map>

#include "kr/dock.h"
#include "user/window.h"
#include "win32.h"

namespace kr {
namespace {

// Keeps, per frame handle, the bands docked at its top and bottom and its menu band, and places
// the docked ones when the frame is laid out. dock_set just records them; dock_layout later moves
// them and answers the area left between. Stored handles may outlive their windows, so they are
// tested with IsWindow before use.
struct Strips {
    HWND top, bottom, menu_band;
    int top_height = 0, bottom_height = 0;
    bool menu_bar_shown = false;
};

std::map<uint32_t, Strips>& strips() {
    static std::map<uint32_t, Strips> s;
    return s;
}

}  // namespace

void dock_set(HWND frame, HWND top, int top_height, HWND bottom, int bottom_height) {
    Strips& s = strips()[frame.v];
    s.top = top;
    s.bottom = bottom;
    s.top_height = top ? std::max(0, top_height) : 0;
    s.bottom_height = bottom ? std::max(0, bottom_height) : 0;
}

void dock_set_menu_band(HWND frame, HWND band) { strips()[frame.v].menu_band = band; }

HWND dock_menu_band(HWND frame) {
    auto it = strips().find(frame.v);
    if (it == strips().end() || !IsWindow(it->second.menu_band)) return HWND();
    return it->second.menu_band;
}

// The flag is stored first, so whatever the sync and the frame change set off already reads the
// new state.
void dock_set_menu_bar_shown(HWND frame, bool shown) {
    Strips& s = strips()[frame.v];
    if (s.menu_bar_shown == shown) return;
    s.menu_bar_shown = shown;
    // The frame's own bar for a maximised child's buttons comes or goes with it.
    for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (is_mdi_client(w)) mdi_frame_bar_sync(w);
    // Nothing moves or resizes; SWP_FRAMECHANGED makes the frame recalculate its non-client area.
    SetWindowPos(frame, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool dock_menu_bar_shown(HWND frame) {
    auto it = strips().find(frame.v);
    return it != strips().end() && it->second.menu_bar_shown && IsWindow(it->second.menu_band);
}

// The top band has priority when space is short: at height 100 with bands of 60 and 70, the bottom
// one gets 40 and the area left is empty.
RECT dock_layout(HWND frame, int width, int height) {
    RECT area{0, 0, width, height};
    auto it = strips().find(frame.v);
    if (it == strips().end()) return area;
    Strips& s = it->second;
    if (IsWindow(s.top)) {
        const int h = std::min(s.top_height, height);
        MoveWindow(s.top, 0, 0, width, h, TRUE);
        area.top = h;
    }
    if (IsWindow(s.bottom)) {
        const int h = std::min(s.bottom_height, std::max(0, height - static_cast<int>(area.top)));
        MoveWindow(s.bottom, 0, height - h, width, h, TRUE);
        area.bottom = height - h;
    }
    return area;
}

}  // namespace kr
