// Frame services of the redraw, in their least forms. Each is weak, so that the frame's
// own definition takes its place once linked in.
#include "frame/least_drawer_frame.h"

// least form: the drawing cursor comes with the frame's windows; nothing is drawn.
[[gnu::weak]] void cursor_redraw() {}
