// The 3D work plane's frame, in its least form. It is weak, so that the work plane's own
// definition takes its place once linked in.
#include "display/least_display_workplane.h"

// least form: the work plane comes with the 3D work-plane commands; no frame is drawn.
[[gnu::weak]] void draw_work_plane(int16_t) {}
