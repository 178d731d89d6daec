// The nested view commands in their least forms.
#include "display/least_view_commands.h"

#include "frame/not_available.h"

// least form: zoom, pan, fit, grids, stored views and display options come with the view
// commands.
int32_t view_command_2d(int16_t) { return not_available_yet(-99); }

// least form: the 3D views, work plane and 3D grids come with the view commands.
int32_t view_command_3d(int16_t) { return not_available_yet(-99); }
