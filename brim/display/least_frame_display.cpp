// Display services of the frame's windows, in their least forms. Each is weak, so that
// the display's own definition takes its place as soon as it is linked in.
#include "display/redraw.h"
#include "win32.h"
#include "display/least_frame_display.h"
