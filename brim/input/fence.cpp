// Polygon (fence) selection.
#include "input/fence.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/app_record.h"
#include "input/least_input_services.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

// The all/none/some verdict over a run of inside tests.
int verdict(int inside, int total) { return inside == 0 ? 0 : inside == total ? 1 : 2; }

int32_t stored_radius(const object_header* r) {
    int32_t v = 0;
    if (r->bytecn >= kObjHeaderBytes + 4) std::memcpy(&v, reinterpret_cast<const uint8_t*>(r) + kObjHeaderBytes, 4);
    return v;
}

// Whether a polygon side passes through the circle's rim.
bool side_crosses_circle(double ax, double ay, double bx, double by, double cx, double cy, double r) {
    const double da = std::hypot(ax - cx, ay - cy), db = std::hypot(bx - cx, by - cy);
    if ((da < r) != (db < r)) return true;
    if (da < r) return false;  // both ends inside
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(ax + t * dx - cx, ay + t * dy - cy) <= r;
}

}  // namespace

int point_in_polygon(const int32_t* xs, const int32_t* ys, int count, int32_t x, int32_t y) {
    if (count < 2) return 0;
    int crossings = 0;
    for (int i = 1; i < count; ++i) {
        const double y0 = ys[i - 1], y1 = ys[i];
        if ((y > y0) == (y > y1)) continue;
        const double at = xs[i - 1] + (y - y0) * (double(xs[i]) - xs[i - 1]) / (y1 - y0);
        if (x < at) ++crossings;
    }
    return crossings & 1;
}

int polygon_classify(const int32_t* xs, const int32_t* ys, int count, const object_header* r) {
    const int32_t l = *std::min_element(xs, xs + count), rt = *std::max_element(xs, xs + count);
    const int32_t b = *std::min_element(ys, ys + count), t = *std::max_element(ys, ys + count);
    if (r->x2 < l || r->x1 > rt || r->y2 < b || r->y1 > t) return 0;
    switch (r->type) {
        case KIND_LINESET: {
            vertex_layout v;
            if (!lineset_layout_of(r, &v)) return 0;
            int inside = 0;
            for (int i = 1; i <= v.count + 1; ++i) {
                int32_t x, y;
                int16_t pen;
                lineset_get_vertex(r, i, &x, &y, &pen);
                inside += point_in_polygon(xs, ys, count, x, y);
            }
            return verdict(inside, v.count + 1);
        }
        case KIND_CIRCLE: {
            const double radius = stored_radius(r);
            for (int i = 1; i < count; ++i)
                if (side_crosses_circle(xs[i - 1], ys[i - 1], xs[i], ys[i], r->pos_x, r->pos_y, radius)) return 2;
            if (!point_in_polygon(xs, ys, count, r->pos_x, r->pos_y)) return 0;
            int corners_inside = 0;
            for (int i = 0; i < count - 1; ++i)
                corners_inside += std::hypot(double(xs[i]) - r->pos_x, double(ys[i]) - r->pos_y) < radius;
            return corners_inside == count - 1 ? 0 : corners_inside > 0 ? 2 : 1;
        }
        case KIND_TEXT: case KIND_SYMBOL: case KIND_GROUP: case KIND_NODE: case KIND_AUX: case KIND_ASSOC:
        case KIND_ARC: {
            // Arcs are judged by their extents as well: their start and end lie on them.
            const int32_t cx[4] = {r->x1, r->x2, r->x2, r->x1}, cy[4] = {r->y1, r->y1, r->y2, r->y2};
            int inside = 0;
            for (int i = 0; i < 4; ++i) inside += point_in_polygon(xs, ys, count, cx[i], cy[i]);
            return verdict(inside, 4);
        }
        default:
            return 0;
    }
}

int select_in_polygon(osl* list, int draw, const sel_request* request, const int32_t* xs, const int32_t* ys, int count,
                      int partial) {
    if (count < 2) return 0;
    walk_filter_selectable(1);
    app->walk_restart = 1;
    int toggled = 0;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        if (sel_class_filter(request, r)) continue;
        const int c = polygon_classify(xs, ys, count, r);
        if (c == 1 || (partial && c == 2)) {
            const KRO_OSL_OBJECT item{r->segid, 0, 0};
            if (osl_pick_toggle(list, draw, &item) >= 0) ++toggled;
        }
    }
    walk_filter_selectable(0);
    if (list->count == 0) sel_state.remove = 0;
    return toggled;
}
