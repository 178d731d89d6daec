// The arc edit commands. Each picks one arc (or circle) at a time on a list of its own,
// changes it with a refit record for undo, and picks again until Esc.
#include "edit/edit_arcs.h"

#include <cmath>
#include <cstring>

#include "api/api_geometry.h"
#include "api/api_list_ops.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "api/api_select.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/object_queries.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "draw/segment_pick.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "geometry/geo2d.h"
#include "store/transform.h"
#include "core/number_entry.h"
#include "store/osl.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Reshapes arcs by moving an end, changing the radius or angle, or bending them through a point.
// Each command gives arc_command a handler for one picked object; the handler returns true to pick
// again and false to end. Most handlers read the arc into an arc_values copy, ask for a number or
// point, compute the new shape and pass it to store_arc; the radius command uses the edit calls
// instead. Arcs run counter-clockwise from start to end, so the geometry swaps the ends when a
// result would run the wrong way. Results are cut to whole coordinates, clamped to the 32-bit
// range.
int32_t trunc32(double v) {
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(v));
}

double dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

}  // namespace

// The counter-clockwise angle from start to end. A start at 350 and an end at 20 degrees give
// -330, which becomes 30. Coinciding ends give 0, not a full turn.
double arc_sweep(const arc_values& a) {
    double w = seg_angle_deg(a.cx, a.cy, a.ex, a.ey) - seg_angle_deg(a.cx, a.cy, a.sx, a.sy);
    if (w < 0) w += 360.0;
    return w;
}

// Keeps the sweep and fits a new radius and centre to the moved end. On false the arc is
// unchanged.
bool arc_move_end(arc_values* a, bool end, int32_t x, int32_t y) {
    const double w = arc_sweep(*a);
    // Near 0 and 360 degrees the sine below approaches zero and the radius would grow without
    // bound.
    if (w < 0.999 || w > 359.0) return false;
    arc_values n = *a;
    (end ? n.ex : n.sx) = x;
    (end ? n.ey : n.sy) = y;
    const double c = dist(n.sx, n.sy, n.ex, n.ey);
    // From chord = 2 * radius * sin(sweep / 2). A sweep of 90 degrees over a chord of 100 gives
    // 70.7, stored as 70.
    n.radius = trunc32(c / (2 * sin_deg(w / 2)));
    int32_t px[2], py[2];
    // The centre is one radius from both ends, which leaves two mirrored points. The one nearer
    // the old centre keeps the arc on its side.
    if (geo_intersect_circles(n.sx, n.sy, n.radius, n.ex, n.ey, n.radius, px, py) == 1) {
        const double d0 = dist(px[0], py[0], a->cx, a->cy), d1 = dist(px[1], py[1], a->cx, a->cy);
        const int k = d0 < d1 ? 0 : 1;
        n.cx = px[k];
        n.cy = py[k];
    } else {
        // Cutting the radius to a whole number can make it too short to reach: a half circle over
        // a chord of 101 gets radius 50, and the two circles do not meet. The middle of the chord
        // then serves as centre.
        n.cx = n.sx + (n.ex - n.sx) / 2;
        n.cy = n.sy + (n.ey - n.sy) / 2;
    }
    // With the centre on the other side of the chord the sweep becomes the rest of the turn, such
    // as 270 instead of 90. Swapping the ends brings it back, and the 10 degrees allow for
    // rounding.
    if (std::fabs(arc_sweep(n) - w) > 10.0) {
        std::swap(n.sx, n.ex);
        std::swap(n.sy, n.ey);
    }
    *a = n;
    return true;
}

void arc_set_angle(arc_values* a, double angle) {
    // Half of the change goes to each end, so the middle of the arc stays in place. From 0 to 60
    // degrees, a new angle of 90 gives h = 15 and an arc from -15 to 75.
    const double h = (angle - arc_sweep(*a)) / 2;
    const double as = seg_angle_deg(a->cx, a->cy, a->sx, a->sy) - h;
    const double ae = seg_angle_deg(a->cx, a->cy, a->ex, a->ey) + h;
    a->sx = trunc32(a->cx + a->radius * cos_deg(as));
    a->sy = trunc32(a->cy + a->radius * sin_deg(as));
    a->ex = trunc32(a->cx + a->radius * cos_deg(ae));
    a->ey = trunc32(a->cy + a->radius * sin_deg(ae));
}

bool arc_refit_bulge(arc_values* a, int32_t x, int32_t y) {
    // The centre is where the perpendicular bisectors of start-end and start-point
    // meet; points on one line (of any direction) have none.
    const double bx = static_cast<double>(a->ex) - a->sx, by = static_cast<double>(a->ey) - a->sy;
    // Everything is measured from the start point, which makes it the origin, and in doubles, so
    // the differences and products cannot overflow 32 bits.
    const double qx = static_cast<double>(x) - a->sx, qy = static_cast<double>(y) - a->sy;
    const double d = 2 * (bx * qy - by * qx);
    // The limit scales with the size of the arc. The separate test for 0 catches three equal
    // points, where both sides of the comparison are 0.
    if (std::fabs(d) < 1e-9 * (bx * bx + by * by + qx * qx + qy * qy) || d == 0) return false;
    const double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
    // The centre relative to the start, so its length is the radius. For start (0,0), end (10,0)
    // and point (5,5), d is 100 and the centre is (5,0).
    const double ux = (qy * b2 - by * q2) / d, uy = (bx * q2 - qx * b2) / d;
    const double r = std::hypot(ux, uy);
    // A nearly straight arc has a huge radius and a distant centre. Both are held to the drawing's
    // limits before being cut to integers.
    if (r > cur_krd->max_x) return false;
    const double cx = a->sx + ux, cy = a->sy + uy;
    if (std::fabs(cx) > cur_krd->max_x || std::fabs(cy) > cur_krd->max_y) return false;
    arc_values n = *a;
    n.cx = trunc32(cx);
    n.cy = trunc32(cy);
    n.radius = trunc32(r);
    // Counter-clockwise from start to end through the point: start, point, end turn left.
    if (bx * qy - by * qx < 0) {
        // The point lies to the right of start-end: it is on the counter-clockwise arc
        // from start to end. Otherwise the ends change places.
    } else {
        // In the example above, counter-clockwise from (0,0) to (10,0) passes below the chord, so
        // the ends are swapped to pass through (5,5).
        std::swap(n.sx, n.ex);
        std::swap(n.sy, n.ey);
    }
    *a = n;
    return true;
}

namespace {

constexpr int16_t kOwn = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int16_t kHighlight = static_cast<int16_t>(KRO_HIGHLIGHT);

bool read_arc(int32_t id, arc_values* a) {
    object_header* h = nullptr;
    // The size is checked before reading, since the data must hold five 32-bit words: radius,
    // start and end. The centre is the object's position in the header.
    if (obj_get(id, &h) != 0 || h->type != KIND_ARC || h->bytecn < kObjHeaderBytes + 20) return false;
    const uint8_t* b = obj_data(h);
    *a = {h->pos_x, h->pos_y, read_i32(b), read_i32(b + 4), read_i32(b + 8), read_i32(b + 12), read_i32(b + 16)};
    return true;
}

// The changed arc stored with its refit record, measured and drawn.
void store_arc(int32_t id, const arc_values& a) {
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    // Logged before the new values are written, so that undo can go back to the old shape. The
    // header is fetched after this call, so no pointer is held across it.
    obj_log_refit(id);
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return;
    h->pos_x = a.cx;
    h->pos_y = a.cy;
    // Must stay in the order in which read_arc reads them.
    const int32_t words[5] = {a.radius, a.sx, a.sy, a.ex, a.ey};
    std::memcpy(obj_data(h), words, sizeof words);
    obj_recalc_extents(id);
    obj_mark_modified(nullptr);
    KroEditDraw(id, kOwn);
}

enum class answer { point, esc, other };

// Responses other than a pick or Esc ask again. The callers go on to the next arc after Esc and
// end the command on other.
answer ask_point(int32_t message, int32_t* x, int32_t* y) {
    int16_t response = 0;
    for (;;) {
        if (gr_getpoint(get_string(message), x, y, &response) != 0) return answer::other;
        if (response == kResponseEsc) return answer::esc;
        if (response == kResponsePick) return answer::point;
    }
}

bool nearer_is_end(const arc_values& a, int32_t x, int32_t y) {
    // On equal distances the end point wins over the start point.
    return dist(a.ex, a.ey, x, y) <= dist(a.sx, a.sy, x, y);
}

// The common frame: the selection dimmed meanwhile, arcs (and with mask bit 2 circles)
// picked by point; the segment picking finds arcs, which the selection by point passes
// over. `one` handles one picked object: true to pick again, false to end.
template <class F>
int32_t arc_command(int32_t prompt, int16_t mask, F one) {
    KroObjDraw(nullptr, kOwn);
    KroOslRedraw(nullptr, static_cast<int16_t>(KRO_FALSE));
    for (;;) {
        seg_object obj;
        seg_point at{};
        const seg_answer got = seg_pick_object(get_string(prompt), mask, &obj, &at);
        if (got == seg_answer::none) continue;
        if (got != seg_answer::point) break;
        // Objects of other kinds are passed over and the pick is repeated; circles count only when
        // the mask has bit 2.
        if (obj.kind != KIND_ARC && !(mask & 2 && obj.kind == KIND_CIRCLE)) continue;
        if (!one(obj.id, KRO_DD_POINT{at.x, at.y})) break;
    }
    // Every way out of the loop comes through here, so leftover rubber bands are removed and the
    // selection's display is restored.
    rband_clear();
    KroOslRedraw(nullptr, static_cast<int16_t>(KRO_TRUE));
    KroObjDraw(nullptr, kHighlight);
    return 0;
}

}  // namespace

int32_t cmd_move_arc_end() {
    return arc_command(1134, static_cast<int16_t>(KRO_SEL2D_ARCS), [](int32_t id, const KRO_DD_POINT& pick) {
        arc_values a;
        if (!read_arc(id, &a)) return true;
        const bool end = nearer_is_end(a, pick.x, pick.y);
        rband_add(1, end ? a.ex : a.sx, end ? a.ey : a.sy, 0, 0, 0, 1);
        KroEditDraw(id, kHighlight);
        int32_t x, y;
        const answer got = ask_point(3031, &x, &y);
        rband_clear();
        if (got != answer::point) {
            KroEditDraw(id, kOwn);
            return got == answer::esc;
        }
        arc_values moved = a;
        // Works on a copy, so a refused move leaves nothing to restore but the colour. The message
        // also ends the command.
        if (!arc_move_end(&moved, end, x, y)) {
            error_box(get_string(1135));
            KroEditDraw(id, kOwn);
            return false;
        }
        store_arc(id, moved);
        return true;
    });
}

int32_t cmd_change_radius() {
    // The mask 6 includes bit 2, so circles get through as well as arcs.
    return arc_command(1136, 6, [](int32_t id, const KRO_DD_POINT&) {
        object_header* h = nullptr;
        // Only the first data word is needed, the radius in arcs and circles alike. Kind, centre
        // and radius are copied out now, and h is not used after the prompts.
        if (obj_get(id, &h) != 0 || h->bytecn < kObjHeaderBytes + 4) return true;
        const int16_t kind = h->type;
        const int32_t cx = h->pos_x, cy = h->pos_y;
        int32_t radius = read_i32(obj_data(h));
        KroEditDraw(id, kHighlight);
        // When no distance is entered, a point is asked for and its distance from the centre
        // becomes the radius.
        if (gr_getdist(get_string(1139), 0, cur_krd->max_x, &radius) != 0) {
            rband_add(1, cx, cy, 0, 0, 0, 1);
            int32_t x, y;
            const answer got = ask_point(3031, &x, &y);
            rband_clear();
            if (got != answer::point) {
                KroEditDraw(id, kOwn);
                return got == answer::esc;
            }
            radius = trunc32(dist(cx, cy, x, y));
        }
        if (kind == KIND_ARC) {
            KRO_DD_POINT s{}, e{};
            // A radius below 1 is refused without trying the edit. Either way the arc is drawn in
            // its own colour, to take off the highlight.
            if (radius < 1 || KroEditArc(id, &s, &e, radius, kOwn) != static_cast<int16_t>(KRO_OK))
                KroEditDraw(id, kOwn);
        } else if (KroEditCircle(id, radius, kOwn) != static_cast<int16_t>(KRO_OK)) {
            KroEditDraw(id, kOwn);
        }
        return true;
    });
}

int32_t cmd_change_angle() {
    return arc_command(1137, static_cast<int16_t>(KRO_SEL2D_ARCS), [](int32_t id, const KRO_DD_POINT& pick) {
        arc_values a;
        if (!read_arc(id, &a)) return true;
        const bool end = nearer_is_end(a, pick.x, pick.y);
        KroEditDraw(id, kHighlight);
        double angle = arc_sweep(a);
        arc_values n = a;
        // A typed angle changes both ends evenly. Otherwise a point is asked for, and only the end
        // nearer the pick moves.
        if (gr_getreal(get_string(1138), 0.0, 360.0, 2, &angle) == 0) {
            arc_set_angle(&n, angle);
        } else {
            int32_t x, y;
            const answer got = ask_point(3031, &x, &y);
            if (got != answer::point) {
                KroEditDraw(id, kOwn);
                return got == answer::esc;
            }
            // Only the direction of the point counts: the end is placed on the existing circle, so
            // radius and centre stay the same.
            const double dir = seg_angle_deg(a.cx, a.cy, x, y);
            (end ? n.ex : n.sx) = trunc32(a.cx + a.radius * cos_deg(dir));
            (end ? n.ey : n.sy) = trunc32(a.cy + a.radius * sin_deg(dir));
        }
        store_arc(id, n);
        return true;
    });
}

int32_t cmd_change_bulge() {
    return arc_command(1143, static_cast<int16_t>(KRO_SEL2D_ARCS), [](int32_t id, const KRO_DD_POINT&) {
        arc_values a;
        if (!read_arc(id, &a)) return true;
        KroEditDraw(id, kHighlight);
        // One rubber band from each end, so the cursor shows the point the arc will be bent
        // through.
        rband_add(1, a.sx, a.sy, 0, 0, 0, 1);
        rband_add(1, a.ex, a.ey, 0, 0, 0, 1);
        int32_t x, y;
        const answer got = ask_point(3031, &x, &y);
        rband_clear();
        if (got != answer::point) {
            KroEditDraw(id, kOwn);
            return got == answer::esc;
        }
        arc_values n = a;
        // Refused for points in line with the ends and for arcs too flat for the drawing. The
        // stored arc has not been touched at this stage.
        if (!arc_refit_bulge(&n, x, y)) {
            error_box(get_string(1144));
            KroEditDraw(id, kOwn);
            return false;
        }
        store_arc(id, n);
        return true;
    });
}
