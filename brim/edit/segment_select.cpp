// The line-set segments of a selection list: collected, found by their ends, and grouped
// into walls and openings with what the user sees when the grouping fails.
#include "edit/segment_select.h"

#include "core/app_record.h"
#include "display/draw_lists.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "input/osl_ops.h"
#include "kro_constants.h"
#include "store/store.h"
#include "store/vertex_layout.h"

// Reads the segments of the selected line sets, finds one by its end points, and passes collected
// segments on for grouping. Everything here walks the same selection list through its own scan:
// the object scan is reset first, then the vertex scan once for each object, so one walk must end
// before another starts on that list. A vertex number v stands for the segment from v to v + 1,
// and the pen of v + 1 says whether it is drawn. A null list gives no segments or kGeoFail.
int16_t seg_collect_selected(osl* list, seg_rec segs[SEG_MAX]) {
    int16_t n = 0;
    if (list == nullptr) return 0;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (n < SEG_MAX && osl_scan_next(list, &id, &vcount) == 0) {
        if (vcount <= 0) continue;
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || h->type != KIND_LINESET) continue;
        osl_vertex_reset(list);
        for (int v = osl_vertex_next(list); v != -99 && n < SEG_MAX; v = osl_vertex_next(list)) {
            int32_t ax, ay, bx, by;
            int16_t pa, pb;
            if (lineset_get_vertex(h, v, &ax, &ay, &pa) != 0) break;
            // A selected last vertex starts no segment, so it is passed over and the scan goes on
            // with the object's other vertices.
            if (lineset_get_vertex(h, v + 1, &bx, &by, &pb) != 0) continue;  // the last vertex
            if (pb == kPenDraw) segs[n++] = {ax, ay, bx, by};
        }
    }
    return n;
}

// The ends must match exactly and in the same direction, so 0,0-10,0 is not found when asked for
// as 10,0-0,0. The first match in list order wins, and out_id is written only then.
int16_t seg_find_selected(osl* list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* out_id) {
    if (list == nullptr) return kGeoFail;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        if (vcount <= 0) continue;
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || h->type != KIND_LINESET) continue;
        osl_vertex_reset(list);
        for (int v = osl_vertex_next(list); v != -99; v = osl_vertex_next(list)) {
            int32_t ax, ay, bx, by;
            int16_t pen;
            if (lineset_get_vertex(h, v, &ax, &ay, &pen) != 0) break;
            if (lineset_get_vertex(h, v + 1, &bx, &by, &pen) != 0) break;
            if (ax == x1 && ay == y1 && bx == x2 && by == y2) {
                *out_id = id;
                return static_cast<int16_t>(v);
            }
        }
    }
    return kGeoFail;
}

int16_t seg_find_selected_props(osl* list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* id,
                                int16_t* layer, int16_t* style, int16_t* weight, int16_t* colour) {
    // The four properties are written only on success, so a caller must test the result before
    // using them.
    const int16_t v = seg_find_selected(list, x1, y1, x2, y2, id);
    object_header* h = nullptr;
    if (v == kGeoFail || obj_get(*id, &h) != 0) return kGeoFail;
    *layer = h->layer;
    *style = h->style;
    *weight = h->weight;
    *colour = h->color;
    return v;
}


int16_t seg_group_parallel(osl* list, seg_rec segs[SEG_MAX], int16_t count, int32_t px, int32_t py,
                           seg_rec out1[SEG_MAX], seg_rec out2[SEG_MAX], int16_t mode) {
    const int16_t r = seg_group_parallel_segments(segs, count, px, py, out1, out2, mode);
    // An opening that cannot be placed shows the user what was selected: the selected
    // segments flash in the highlight colour and go back to their own.
    if (mode == 1 && list != nullptr && (r == kSegErrOddGroup || r == kSegErrTooMany)) {
        // The second call, with -1, must follow the highlight call, as it puts the segments back
        // in their own colours.
        osl_draw_vertex_marks(list, app->highlight_color, 0);
        osl_draw_vertex_marks(list, -1, 0);
    }
    // The grouping result is returned unchanged, whether or not anything flashed.
    return r;
}
