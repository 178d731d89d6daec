// Display services that the drawing file commands call, in their least forms.
#include "display/least_file_display.h"

// least form: the 3D work plane comes with the 3D view commands; it has no axes to set.
void set_work_plane_axes() {}
