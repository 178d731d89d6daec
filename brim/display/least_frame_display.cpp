// Display services of the frame's windows, in their least forms. Each is weak, so that
// the display's own definition takes its place as soon as it is linked in.
#include "display/least_frame_display.h"

// least form: the redraw of every window comes with the object drawers; nothing is drawn.
[[gnu::weak]] void redraw_all_windows() {}

// least form: the work plane is drawn with the 3D display.
[[gnu::weak]] void draw_work_plane(int16_t) {}

// least form: the full redraw that keeps a list of windows to repaint comes with the
// object drawers; none runs.
[[gnu::weak]] bool redraw_in_progress() { return false; }

// least form: no full redraw runs yet; nothing waits to be repainted.
[[gnu::weak]] void invalidate_list_add(HWND) {}
