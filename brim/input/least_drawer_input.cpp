// Input services of the object drawers, the redraw and the grid, in their least forms.
// Each is weak, so that the input engine's own definition takes its place once linked in.
#include "input/least_drawer_input.h"

#include "display/drawers.h"
#include "frame/drawing_records.h"
#include "input/osl.h"

namespace {

constexpr int kBandSegments = 499;
constexpr int kDragEntries = 20;

rband_least::segment g_band[kBandSegments];
int g_band_count = 0;
bool g_band_overflow = false;
rband_least::entry3d g_drag[kDragEntries];
int g_drag_count = 0;

// Rounds to a multiple of the step, halves away from zero, never past the world limits.
int32_t round_to_step(int32_t value, int32_t step, int32_t min_limit, int32_t max_limit) {
    const int64_t v = value, s = step, half = step / 2;
    const int64_t down = v / s * s;  // toward zero
    const int64_t rest = v - down;
    if (v >= 0) {
        if (rest >= half && v + half <= max_limit) return static_cast<int32_t>(down + s);
        return static_cast<int32_t>(down);
    }
    if (-rest >= half && v - half >= min_limit) return static_cast<int32_t>(down - s);
    return static_cast<int32_t>(down);
}

// The objects of a list (the drawing's selection for NULL) in the colour; the scan
// position of the list is kept.
void draw_list(osl* list, int colour, bool three_d) {
    if (list == nullptr && cur_krd != nullptr) list = cur_krd->selection;
    if (list == nullptr) return;
    const osl saved = *list;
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
    list->scan_slot = saved.scan_slot;
    list->scan_count = saved.scan_count;
    list->scan_limit = saved.scan_limit;
    list->run_length = saved.run_length;
    list->run_pos = saved.run_pos;
    list->run_start = saved.run_start;
}

}  // namespace

// least form: the rubber band is not drawn with the cursor yet; its segments are kept.
[[gnu::weak]] int rband_add(int16_t code, int32_t x1, int32_t y1, int16_t mode1, int32_t x2, int32_t y2,
                            int16_t mode2) {
    if (g_band_count >= kBandSegments) {
        g_band_overflow = true;
        return 0;
    }
    g_band[g_band_count++] = rband_least::segment{x1, y1, x2, y2, code, mode1, mode2};
    return 0;
}

// least form: the drag cursor is not drawn with the 3D cursor yet; its entries are kept.
[[gnu::weak]] int drag_cursor_add3d(int16_t kind, const int32_t p1[3], int16_t relative1, const int32_t p2[3],
                                    int16_t relative2) {
    if (g_drag_count >= kDragEntries) return -99;
    rband_least::entry3d& e = g_drag[g_drag_count++];
    e.kind = kind;
    for (int i = 0; i < 3; ++i) {
        e.p1[i] = p1[i];
        e.p2[i] = p2[i];
    }
    e.relative1 = relative1;
    e.relative2 = relative2;
    return 0;
}

// least form: the grid lock of the input engine, written here from its rule for the grid
// drawing; the cursor's grid lock and the GRID snap come with point input.
[[gnu::weak]] void grid_lock_point(int32_t* x, int32_t* y) {
    const krv* v = cur_krv;
    const krd* d = cur_krd;
    if (v == nullptr || d == nullptr) return;
    if (v->grid_x != 0) {
        const int32_t origin = v->grid_offset_x;
        const int32_t r = round_to_step(static_cast<int32_t>(int64_t{*x} - origin), v->grid_x, d->min_x, d->max_x);
        *x = static_cast<int32_t>(int64_t{r} + origin);
    }
    if (v->grid_y != 0) {
        const int32_t origin = v->grid_offset_y;
        const int32_t r = round_to_step(static_cast<int32_t>(int64_t{*y} - origin), v->grid_y, d->min_x, d->max_x);
        *y = static_cast<int32_t>(int64_t{r} + origin);
    }
}

// least form: entries with selected vertices are not drawn (their segments and vertex
// marks come with the selection engine); whole objects are drawn in the colour.
[[gnu::weak]] void osl_draw_vertex_marks(osl* list, int colour, int) { draw_list(list, colour, false); }

// least form: entries with selected vertices are not drawn (the segments next to them
// come with the selection engine); whole objects are drawn in the colour.
[[gnu::weak]] void osl_draw3d(osl* list, int colour) { draw_list(list, colour, true); }

namespace rband_least {
int count() { return g_band_count; }
bool overflow() { return g_band_overflow; }
const segment& at(int i) { return g_band[i]; }
int count3d() { return g_drag_count; }
const entry3d& at3d(int i) { return g_drag[i]; }
void reset() {
    g_band_count = 0;
    g_band_overflow = false;
    g_drag_count = 0;
}
}  // namespace rband_least
