// Input services of the object drawers, the redraw and the grid, in their least forms.
// Each is weak, so that the input engine's own definition takes its place once linked in.
#include "input/constraints.h"
#include "input/osl_ops.h"
#include "input/rubber_band.h"
#include "input/point3d_drag.h"
#include "input/least_drawer_input.h"

#include "display/drawers.h"
#include "core/drawing_records.h"
#include "store/osl.h"

namespace rband_least {
int count() { return rband_count(); }
bool overflow() { return rband_overflow(); }
const segment& at(int i) {
    static segment copy;
    const rband_segment& s = rband_at(i);
    copy = segment{s.x1, s.y1, s.x2, s.y2, s.code, s.mode1, s.mode2};
    return copy;
}
int count3d() { return drag_cursor_count(); }
const entry3d& at3d(int i) { return drag_cursor_at(i); }
void reset() {
    rband_clear();
    drag_cursor_clear();
}
}  // namespace rband_least
