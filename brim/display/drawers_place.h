// Placing the points of arcs and ellipses inside instances, shared by the drawers and the
// drag images: each keeps its own count of instance levels and says whether it is nested.
#pragma once

#include <cstdint>
#include <utility>

#include "geometry/data_records.h"
#include "geometry/xform_stack.h"

namespace drawers {

inline void place_point(bool nested, int32_t* x, int32_t* y) {
    if (nested) xf2_transform_point(*x, *y, x, y);
}

// A mirroring transform (scales of opposite signs) turns arcs the other way.
inline bool place_mirrors(bool nested) {
    const xform2d_entry* e = nested ? xf2_stack_top() : nullptr;
    return e != nullptr && (e->scale_x < 0) != (e->scale_y < 0);
}

struct placed_arc {
    int32_t cx, cy, sx, sy, ex, ey;
};

// An arc's centre and ends placed; under a mirroring transform its ends change places, so
// that it is still drawn counter-clockwise from start to end.
inline placed_arc place_arc(bool nested, int32_t pos_x, int32_t pos_y, const arc_data& a) {
    placed_arc p{pos_x, pos_y, a.start_x, a.start_y, a.end_x, a.end_y};
    place_point(nested, &p.cx, &p.cy);
    place_point(nested, &p.sx, &p.sy);
    place_point(nested, &p.ex, &p.ey);
    if (place_mirrors(nested)) {
        std::swap(p.sx, p.ex);
        std::swap(p.sy, p.ey);
    }
    return p;
}

// An ellipse's centre, axis ends and arc ends placed, as an arc's.
inline void place_ellipse(bool nested, int32_t* cx, int32_t* cy, ellipse_data& e) {
    place_point(nested, cx, cy);
    for (int32_t* p : {e.axis1, e.axis2, e.start, e.end}) place_point(nested, &p[0], &p[1]);
    if (place_mirrors(nested)) {
        std::swap(e.start[0], e.end[0]);
        std::swap(e.start[1], e.end[1]);
    }
}

}  // namespace drawers
