// The 3D point input and the drag cursor the view commands read through, in their least
// forms. Each is weak, so that the 3D input's own definition takes its place once linked in.
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/least_view_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/proj3d.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "input/input_loop.h"
#include "core/not_available.h"
#include "core/status.h"
#include "core/number_entry.h"
#include "win32.h"



// least form: picks in another window than the current one come with the point input;
// none is pending.
[[gnu::weak]] krv* view_pending_take() { return nullptr; }
