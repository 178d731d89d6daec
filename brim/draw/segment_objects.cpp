// Reading and making the objects of the construction edits (see segment_objects.h).
#include "draw/segment_objects.h"

#include <limits>

#include "api/api_edit.h"
#include "display/draw_interface.h"
#include "store/transform.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "store/vertex_layout.h"
#include "kro_constants.h"
#include "store/store.h"
#include "store/undo.h"
#include "draw/segment_pick.h"

namespace {

// The current pen, replaced for the making of one object and put back.
struct pen_scope {
    int16_t colour, style, weight;
    int32_t point[3];
    explicit pen_scope(const seg_pen& p)
        : colour(cur_settings->current_color), style(cur_settings->current_style),
          weight(cur_settings->current_weight), point{app->current_point[0], app->current_point[1], app->current_point[2]} {
        cur_settings->current_color = p.colour;
        cur_settings->current_style = p.style;
        cur_settings->current_weight = p.weight;
    }
    // Puts back the three pen settings and all three coordinates of the current point on every way
    // out of the caller's scope, early returns included. The layer is not among them: it is handed
    // to the builders as an argument.
    ~pen_scope() {
        cur_settings->current_color = colour;
        cur_settings->current_style = style;
        cur_settings->current_weight = weight;
        for (int i = 0; i < 3; ++i) app->current_point[i] = point[i];
    }
};

// Makes one object whose data is a single block, for arcs, circles and ellipses. Colour, style and
// weight reach the store through the current settings, the layer as an argument, and the position
// through app->current_point, as obj_begin takes none itself. It gives 0 when the store is off,
// when the data does not go in whole or when no usable id comes back; the undo entry and the
// drawing follow only a good id.
object_id commit_record(const seg_pen& pen, int kind, seg_point at, const void* data, int size) {
    pen_scope scope(pen);
    // Set after the scope has been built, so that the scope holds the caller's point and not this
    // one.
    app->current_point[0] = at.x;
    app->current_point[1] = at.y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, pen.layer, 0);
    if (t == kStoreOff) return 0;
    if (obj_add_data(t, data, size) != size) {
        // The record begun above is still ended here, with no id asked for, so that the builder is
        // not left open.
        object_id none = 0;
        obj_end_and_draw(t, &none, 0, 0);
        return 0;
    }
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0 || id == 0 || id == kStoreOff) return 0;
    undo_log_create(id);
    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return id;
}

}  // namespace

// Fills *out from the stored header and data. When the id can't be read, *out keeps its former
// contents; otherwise it is reset first, so one seg_object can serve for many reads without old
// vertices piling up.
bool seg_object_read(object_id id, seg_object* out) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return false;
    *out = seg_object{};
    out->id = id;
    out->kind = h->type;
    out->pen = {h->layer, h->color, h->style, h->weight};
    out->filled = h->spare2 != 0 && (h->type == KIND_LINESET || h->type == KIND_CIRCLE || h->type == KIND_ARC);
    out->keyed = (h->app_flags & APP_DB_KEY) != 0;
    // The size of the data behind the header. A circle, arc or ellipse with too little data is not
    // read past its end: the answer is still true, but its radius and points stay 0.
    const int data_bytes = h->bytecn - kObjHeaderBytes;
    if (h->type == KIND_LINESET) {
        int32_t x, y;
        int16_t pen;
        // The store counts vertices from 1 and verts from 0, so vertex n is verts[n - 1]. The
        // first number that gives no vertex ends the loop.
        for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) out->verts.push_back({{x, y}, pen});
    } else if (h->type == KIND_CIRCLE && data_bytes >= 4) {
        out->centre = {h->pos_x, h->pos_y};
        out->radius = circle_data_read(obj_data(h)).radius;
    } else if (h->type == KIND_ARC && data_bytes >= static_cast<int>(sizeof(arc_data))) {
        const arc_data a = arc_data_read(obj_data(h));
        out->centre = {h->pos_x, h->pos_y};
        out->radius = a.radius;
        out->start = {a.start_x, a.start_y};
        out->end = {a.end_x, a.end_y};
    } else if (h->type == KIND_ELLIPSE && data_bytes >= static_cast<int>(sizeof(ellipse_data))) {
        const ellipse_data e = ellipse_data_read(obj_data(h));
        out->centre = {h->pos_x, h->pos_y};
        out->axis1 = {e.axis1[0], e.axis1[1]};
        out->axis2 = {e.axis2[0], e.axis2[1]};
        out->start = {e.start[0], e.start[1]};
        out->end = {e.end[0], e.end[1]};
    }
    return true;
}

seg_pen seg_current_pen() {
    return {cur_settings->active_layer, cur_settings->current_color, cur_settings->current_style,
            cur_settings->current_weight};
}

// Needs at least two points. The layer, style and weight go to lineset_begin, while the colour
// goes by way of the current settings, which is why the pen scope is needed here too.
object_id seg_make_lineset(const seg_pen& pen, const std::vector<trim_vertex>& pts) {
    if (pts.size() < 2) return 0;
    pen_scope scope(pen);
    if (lineset_begin(pts[0].p.x, pts[0].p.y, pen.layer, pen.style, pen.weight, nullptr) != 0) return 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        // A pen value other than kPenMove is stored as a drawn segment. The loop starts at 1, so
        // the pen of the first vertex is not read and callers may put anything there.
        if (lineset_add_vertex(pts[i].pen == kPenMove ? kPenMove : kPenDraw, pts[i].p.x, pts[i].p.y) == kBuildNone)
            return 0;
    }
    const object_id id = lineset_end(1, 0);
    if (!objid_is_stored(id)) return 0;
    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return id;
}

object_id seg_make_arc(const seg_pen& pen, seg_point centre, int32_t radius, seg_point start, seg_point end) {
    // Equal ends are refused because they give no sweep; a whole circle is made with
    // seg_make_circle. The ends are taken counter-clockwise, so swapping them gives the other part
    // of the circle.
    if (radius <= 0 || start == end) return 0;
    uint8_t d[sizeof(arc_data)];
    arc_data_write({radius, start.x, start.y, end.x, end.y}, d);
    return commit_record(pen, KIND_ARC, centre, d, sizeof d);
}

object_id seg_make_circle(const seg_pen& pen, seg_point centre, int32_t radius) {
    if (radius <= 0) return 0;
    uint8_t d[sizeof(circle_data)];
    circle_data_write({radius}, d);
    return commit_record(pen, KIND_CIRCLE, centre, d, sizeof d);
}

object_id seg_make_ellipse(const seg_pen& pen, seg_point centre, seg_point axis1, seg_point axis2, seg_point start,
                           seg_point end) {
    uint8_t d[sizeof(ellipse_data)];
    ellipse_data_write({{axis1.x, axis1.y, 0}, {axis2.x, axis2.y, 0}, {start.x, start.y, 0}, {end.x, end.y, 0}}, d);
    return commit_record(pen, KIND_ELLIPSE, centre, d, sizeof d);
}

bool seg_delete(object_id id) {
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    return obj_set_flag(id, OBJ_DELETED, 1) != kStoreOff;
}

// Measures the point against each drawn segment and keeps the smallest distance; on a tie the
// earlier segment stays. With vertices (0,0), (10,0), (10,10) and the point (9,4), segment 0 has
// its foot at (9,0), distance 4, and segment 1 at (10,4), distance 1, so the answer is 1.
int seg_nearest_segment(const std::vector<trim_vertex>& v, seg_point p) {
    int best = -1;
    double best_d = std::numeric_limits<double>::max();
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        if (v[i + 1].pen != kPenDraw) continue;
        const seg_point a = v[i].p, b = v[i + 1].p;
        double d;
        int32_t fx, fy;
        // A segment of no length has no direction to drop a perpendicular on, so it goes straight
        // to the distance from its ends. fx and fy are read only after the foot was found.
        if (!(a == b) && geo_perpendicular_foot(a.x, a.y, b.x, b.y, p.x, p.y, &fx, &fy) == 0 &&
            geo_point_in_box(fx, fy, a.x, a.y, b.x, b.y)) {
            d = geo_distance(p.x, p.y, fx, fy);
        } else {
            d = std::min(geo_distance(p.x, p.y, a.x, a.y), geo_distance(p.x, p.y, b.x, b.y));
        }
        if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int32_t seg_pick_aperture() {
    // Without a current view, or with an aperture of 0 or less, 1 is used, so that a pick exactly
    // on an object still counts as near.
    const int32_t a = cur_krv != nullptr ? cur_krv->pick_aperture : 0;
    return a > 0 ? a : 1;
}

int16_t lineset_cut_segment(const seg_rec* segs, int k, int n, object_id id, object_id* first, object_id* second) {
    seg_object o;
    // n is counted from 1 and needs a vertex after it: with 4 vertices it may be 1 to 3.
    if (!seg_object_read(id, &o) || o.kind != KIND_LINESET || n < 1 || n >= static_cast<int>(o.verts.size()))
        return kGeoFail;
    if (o.keyed) seg_error("Database attributes have been removed from lines in this operation.");
    // With 4 vertices and n = 2, a becomes vertices 1 and 2 and the record's first end, and b
    // becomes the record's second end and vertices 3 and 4. The end added to a takes the pen of
    // vertex n + 1, the one that closed the cut segment.
    std::vector<trim_vertex> a(o.verts.begin(), o.verts.begin() + n), b;
    a.push_back({{segs[k].x1, segs[k].y1}, o.verts[n].pen});
    b.push_back({{segs[k].x2, segs[k].y2}, kPenDraw});
    b.insert(b.end(), o.verts.begin() + n, o.verts.end());
    undo_begin_group();
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    const object_id one = seg_make_lineset(o.pen, a);
    // The second piece is tried only when the first exists, so two != 0 means that both were made.
    const object_id two = one != 0 ? seg_make_lineset(o.pen, b) : 0;
    if (two != 0) {
        obj_set_flag(id, OBJ_DELETED, 1);
    } else if (one != 0) {
        obj_set_flag(one, OBJ_DELETED, 1);  // no half-made cut: the first piece goes again
    }
    undo_end_group();
    if (two == 0) {
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kGeoFail;
    }
    *first = one;
    *second = two;
    return 0;
}
