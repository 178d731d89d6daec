// The screen-to-world conversion the 3D point input needs, ahead of the view mapping.
#include "display/least_view_map.h"

#include "frame/drawing_records.h"
#include "geometry/geo2d.h"

// least form: the view mapping (centre, scales, output mode and device offset) is not
// built; a screen pixel counts the integer scale from the world window's top left. Weak,
// so that the view mapping's own definition takes its place as soon as it is linked in.
[[gnu::weak]] void screen_to_world(int16_t sx, int16_t sy, int32_t* x, int32_t* y) {
    const krv* v = cur_krv;
    if (v == nullptr) {
        *x = sx;
        *y = sy;
        return;
    }
    const int64_t scale = v->int_scale > 0 ? v->int_scale : 1;
    *x = geo::clamp32(v->world[0] + int64_t{sx} * scale);
    *y = geo::clamp32(v->world[3] - int64_t{sy} * scale);
}
