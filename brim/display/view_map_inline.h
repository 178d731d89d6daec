// The world-to-screen mapping of the current view, inline for the drawing loops.
#pragma once
#include <cstdint>

#include "frame/drawing_records.h"
#include "geometry/geo2d.h"

namespace display {

// The current view and drawing, or the templates while none is current.
inline krv* map_view() { return cur_krv ? cur_krv : &krv_template; }
inline krd* map_drawing() { return cur_krd ? cur_krd : &krd_template; }

inline int32_t saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// World to screen in the current view: whole-number division on screen, the real scale
// and the device offset in output mode; every conversion truncates toward zero.
inline void to_screen(int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    const krv* v = map_view();
    const int64_t dx = static_cast<int64_t>(x) - v->world[kWorldLeft];
    const int64_t dy = static_cast<int64_t>(y) - v->world[kWorldBottom];
    if (!map_drawing()->output_mode) {
        const int64_t s = v->int_scale > 0 ? v->int_scale : 1;
        if (s == 1) {
            *sx = saturate32(dx);
            *sy = saturate32(v->height - dy);
        } else {
            *sx = saturate32(dx / s);
            *sy = saturate32(v->height - dy / s);
        }
        return;
    }
    const double s = v->scale;
    *sx = saturate32(static_cast<int64_t>(geo::trunc32(dx / s)) + v->device_x);
    *sy = saturate32(static_cast<int64_t>(geo::trunc32(v->height - dy / s)) + v->device_y);
}

}  // namespace display
