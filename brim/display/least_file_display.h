// Display services that the drawing file commands call, in their least forms until the
// display builds them (see least_file_display.cpp).
#pragma once

// Sets the 3D work plane's axis order from the settings and resets its position.
void set_work_plane_axes();
