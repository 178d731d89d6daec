// Frame services that the redraw calls, in their least forms until the frame's windows
// build them (see least_drawer_frame.cpp).
#pragma once

// Draws the drawing cursor and rubber band again at their last place (XOR, into the
// window only).
void cursor_redraw();
