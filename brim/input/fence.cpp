// Polygon (fence) selection.
#include "input/fence.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/app_record.h"
#include "geometry/data_records.h"
#include "store/vertex_layout.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

// The all/none/some verdict over a run of inside tests.
int verdict(int inside, int total) { return inside == 0 ? 0 : inside == total ? 1 : 2; }

// The radius is the first 32-bit value after the record header. It is copied out bytewise, and a
// record too short to hold it gives 0.
int32_t stored_radius(const object_header* r) {
    int32_t v = 0;
    if (r->bytecn >= kObjHeaderBytes + 4) std::memcpy(&v, reinterpret_cast<const uint8_t*>(r) + kObjHeaderBytes, 4);
    return v;
}

// Whether a polygon side passes through the circle's rim.
bool side_crosses_circle(double ax, double ay, double bx, double by, double cx, double cy, double r) {
    const double da = std::hypot(ax - cx, ay - cy), db = std::hypot(bx - cx, by - cy);
    // One end inside and the other not means that the side must pass the rim, so no distance to
    // the side is needed.
    if ((da < r) != (db < r)) return true;
    if (da < r) return false;  // both ends inside
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // With both ends outside, the nearest point of the side decides; a side without length uses
    // its start. For a circle at (0,0) with radius 5 and the side (-10,3) to (10,3), t is 200/400
    // = 0.5, the nearest point is (0,3), and 3 <= 5 crosses.
    const double t = len2 > 0 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(ax + t * dx - cx, ay + t * dy - cy) <= r;
}

// Whether a polygon side meets the arc (counter-clockwise from start to end) at a point
// of its sweep.
bool side_crosses_arc(double ax, double ay, double bx, double by, double cx, double cy, const arc_data& a) {
    const double dx = bx - ax, dy = by - ay, fx = ax - cx, fy = ay - cy, r = a.radius;
    // Putting the side's points a + t * d into the circle's equation gives a quadratic in t; its
    // roots are where the endless line meets the full circle.
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa <= 0 || disc < 0) return false;
    auto angle = [&](double px, double py) {
        const double t = std::atan2(py - cy, px - cx);
        return t < 0 ? t + 2 * M_PI : t;
    };
    const double s = angle(a.start_x, a.start_y);
    double sweep = angle(a.end_x, a.end_y) - s;
    // A sweep through angle zero comes out negative: from 270 to 90 degrees gives -180, corrected
    // to 180. Equal start and end angles count as a full turn.
    if (sweep <= 0) sweep += 2 * M_PI;
    for (const double sign : {-1.0, 1.0}) {
        const double t = (-qb + sign * std::sqrt(disc)) / (2 * qa);
        // Roots outside 0 to 1 lie on the line but beyond the ends of the side.
        if (t < 0 || t > 1) continue;
        double at = angle(ax + t * dx, ay + t * dy) - s;
        // Measured from the start angle, as the sweep is: with a start of 270 degrees, a hit at 0
        // gives -270, corrected to 90, which lies within a sweep of 180.
        if (at < 0) at += 2 * M_PI;
        if (at <= sweep) return true;
    }
    return false;
}

}  // namespace

// Counts the sides that a ray from the point towards larger x crosses. The last corner must repeat
// the first, because the loop does not join them itself.
int point_in_polygon(const int32_t* xs, const int32_t* ys, int count, int32_t x, int32_t y) {
    if (count < 2) return 0;
    int crossings = 0;
    for (int i = 1; i < count; ++i) {
        const double y0 = ys[i - 1], y1 = ys[i];
        // The strict comparison on both ends counts a corner lying at height y for one side only
        // when the outline passes through it. It also skips level sides, so the division below
        // never has a zero divisor.
        if ((y > y0) == (y > y1)) continue;
        const double at = xs[i - 1] + (y - y0) * (double(xs[i]) - xs[i - 1]) / (y1 - y0);
        if (x < at) ++crossings;
    }
    return crossings & 1;
}

int polygon_classify(const int32_t* xs, const int32_t* ys, int count, const object_header* r) {
    const int32_t l = *std::min_element(xs, xs + count), rt = *std::max_element(xs, xs + count);
    const int32_t b = *std::min_element(ys, ys + count), t = *std::max_element(ys, ys + count);
    // Boxes that do not overlap settle the matter without the tests by kind.
    if (r->x2 < l || r->x1 > rt || r->y2 < b || r->y1 > t) return 0;
    switch (r->type) {
        case KIND_LINESET: {
            vertex_layout v;
            if (!lineset_layout_of(r, &v)) return 0;
            int inside = 0;
            // Vertices are numbered from 1, and there is one more of them than v.count. The
            // verdict rests on the vertices alone: 2 of 4 inside gives 2.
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
            // No side touches the rim from here on, so a centre outside the polygon puts the whole
            // rim outside.
            if (!point_in_polygon(xs, ys, count, r->pos_x, r->pos_y)) return 0;
            int corners_inside = 0;
            for (int i = 0; i < count - 1; ++i)
                corners_inside += std::hypot(double(xs[i]) - r->pos_x, double(ys[i]) - r->pos_y) < radius;
            // All corners within the circle mean that the polygon lies inside the rim without
            // reaching it, hence 0. The loop above leaves out the last corner, which repeats the
            // first.
            return corners_inside == count - 1 ? 0 : corners_inside > 0 ? 2 : 1;
        }
        case KIND_ARC: {
            arc_data a;
            if (r->bytecn < kObjHeaderBytes + static_cast<int>(sizeof a)) return 0;
            std::memcpy(&a, reinterpret_cast<const uint8_t*>(r) + kObjHeaderBytes, sizeof a);
            const int start_in = point_in_polygon(xs, ys, count, a.start_x, a.start_y);
            if (start_in != point_in_polygon(xs, ys, count, a.end_x, a.end_y)) return 2;
            for (int i = 1; i < count; ++i)
                if (side_crosses_arc(xs[i - 1], ys[i - 1], xs[i], ys[i], r->pos_x, r->pos_y, a)) return 2;
            // With both ends on the same side of the outline and no side meeting the arc, the
            // whole arc lies where its start does.
            return start_in;
        }
        case KIND_TEXT: case KIND_SYMBOL: case KIND_GROUP: case KIND_NODE: case KIND_AUX: case KIND_ASSOC: {
            // These kinds are judged by the four corners of their bounding box, not by their drawn
            // shape.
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
    // The filter stays on for the whole walk and is taken off after it, so a return added in
    // between must also reset it.
    walk_filter_selectable(1);
    app->walk_restart = 1;
    int toggled = 0;
    object_header* r = nullptr;
    const bool closing_symbols = request->command == 1001;
    while (obj_walk_next(&r, 0) == 0) {
        if (sel_excluded(request, r)) continue;
        if (closing_symbols && (r->type != KIND_SYMBOL || app->current_command != 1155)) continue;
        const int c = polygon_classify(xs, ys, count, r);
        if (sel_state.vertices && r->type == KIND_LINESET) {
            // Vertex selection: the vertices inside, not the line set.
            if (c == 0) continue;
            vertex_layout v;
            if (!lineset_layout_of(r, &v)) continue;
            for (int i = 1; i <= v.count + 1; ++i) {
                int32_t x, y;
                int16_t pen;
                lineset_get_vertex(r, i, &x, &y, &pen);
                if (!point_in_polygon(xs, ys, count, x, y)) continue;
                // A vertex item carries its vertex number, while a whole object is entered with 0.
                // Here `partial` plays no part, since each vertex is simply inside or not.
                const KRO_OSL_OBJECT item{r->segid, static_cast<int16_t>(i), 0};
                if (osl_pick_toggle(list, draw, &item) >= 0) ++toggled;
            }
            continue;
        }
        if (c == 1 || (partial && c == 2)) {
            const KRO_OSL_OBJECT item{r->segid, 0, 0};
            if (osl_pick_toggle(list, draw, &item) >= 0) ++toggled;
        }
    }
    walk_filter_selectable(0);
    // An emptied list leaves nothing to remove from, so remove mode ends.
    if (list->count == 0) sel_state.remove = 0;
    return toggled;
}
