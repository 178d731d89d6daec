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

namespace {

// The objects of a list (the drawing's selection for NULL) in the colour; the scan
// position of the list is kept.
void draw_list(osl* list, int colour, bool three_d) {
    if (list == nullptr && cur_krd != nullptr) list = cur_krd->selection;
    if (list == nullptr) return;
    const osl_scan_keep kept(list);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        if (vcount > 0) continue;
        if (three_d)
            draw_obj_3d_by_id(id, colour);
        else
            draw_obj_2d_by_id(id, colour);
    }
}

}  // namespace

// least form: entries with selected vertices are not drawn (the segments next to them
// come with the selection engine); whole objects are drawn in the colour.
[[gnu::weak]] void osl_draw3d(osl* list, int colour) { draw_list(list, colour, true); }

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
