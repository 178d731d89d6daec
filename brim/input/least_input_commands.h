// Input commands that the status bar calls, in their least forms until the input parts
// build them.
#pragma once
#include <cstdint>



// The 3D cursor's position in client coordinates of the current view.
void cursor3d_screen_position(int16_t* x, int16_t* y);
