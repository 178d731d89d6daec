// Picking for the construction edits (see segment_pick.h).
#include "draw/segment_pick.h"

#include <algorithm>
#include <cmath>

#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "api/api_select.h"
#include "core/app_record.h"
#include "core/message_boxes.h"
#include "display/primitives.h"
#include "geometry/geo2d.h"
#include "store/store.h"
#include "input/point_input.h"
#include "kro_constants.h"

// Turns a pick on the drawing into a point or a read object for the edit commands. seg_pick_object
// asks through seg_ask_point and hands the point to seg_object_at, which tries the ordinary
// selection first and, if that yields nothing, walks the store for an arc and then for an ellipse,
// as far as the mask admits them. Both walks reset the shared app->walk_restart, so they must not
// be started in the middle of another store walk. The result is a copy of the object as it was at
// the pick.
extern "C" void KroClearMenuSelection();

namespace {
constexpr int16_t kUndoCommand = 1139;

// The arc nearest to the point within the pick aperture, on a shown and selectable layer;
// 0 when none. The selection by point does not take arcs, so the edits look for them
// themselves.
object_id arc_at(seg_point at) {
    const double aperture = seg_pick_aperture();
    object_id best = 0;
    // Starting at the aperture makes one comparison serve both as the limit and as the search for
    // the nearest. On equal distances the arc met later wins.
    double best_d = aperture;
    app->walk_restart = 1;
    object_header* h = nullptr;
    seg_object o;
    while (obj_walk_next(&h, 0) == 0) {
        if (h->type != KIND_ARC || layer_walk_test(1, 1, 0, h->layer) != 0) continue;
        if (!seg_object_read(h->segid, &o)) continue;
        // How far the point is from the full circle, inside or outside. With radius 50 and the
        // point 47 from the centre this is 3; the sweep test below then drops arcs that do not
        // reach round to the point.
        const double d = std::fabs(geo_distance(at.x, at.y, o.centre.x, o.centre.y) - o.radius);
        if (d > best_d) continue;
        if (!geo::arc_sweep_contains(o.centre.x, o.centre.y, o.start.x, o.start.y, o.end.x, o.end.y, at.x, at.y))
            continue;
        best_d = d;
        best = h->segid;
    }
    // Set again so that the next walk starts from the beginning, wherever this one stopped.
    app->walk_restart = 1;
    return best;
}

// The distance from a point to an ellipse's drawn outline, measured on 720 points of it.
double ellipse_distance(const seg_object& o, seg_point at) {
    const double cx = o.centre.x, cy = o.centre.y;
    const double a = geo_distance(o.centre.x, o.centre.y, o.axis1.x, o.axis1.y);
    const double b = geo_distance(o.centre.x, o.centre.y, o.axis2.x, o.axis2.y);
    // The turn of the first axis. Only the length of the second axis is used: its direction is
    // taken as square to the first.
    const double t = seg_angle_deg(o.centre.x, o.centre.y, o.axis1.x, o.axis1.y);
    const double ct = cos_deg(t), st = sin_deg(t);
    const bool whole = o.start == o.end;
    // Stays this large when no sampled point lies on the drawn part, so ellipse_at then passes the
    // ellipse over.
    double best = 1e300;
    for (int i = 0; i < 720; ++i) {
        // Half-degree steps of the ellipse's parameter. The distance is to the nearest sample, so
        // on a large ellipse it can come out a little greater than the true one: with both half
        // axes 1000 the samples are about 8.7 apart.
        const double p = i * 0.5;
        const double x = cx + a * cos_deg(p) * ct - b * sin_deg(p) * st;
        const double y = cy + a * cos_deg(p) * st + b * sin_deg(p) * ct;
        if (!whole && !geo::arc_sweep_contains(o.centre.x, o.centre.y, o.start.x, o.start.y, o.end.x, o.end.y,
                                               geo_round(x), geo_round(y)))
            continue;
        best = std::min(best, std::hypot(x - at.x, y - at.y));
    }
    return best;
}

// The ellipse nearest to the point within the pick aperture, as arc_at: the selection by
// point does not take ellipses either.
object_id ellipse_at(seg_point at) {
    double best_d = seg_pick_aperture();
    object_id best = 0;
    app->walk_restart = 1;
    object_header* h = nullptr;
    seg_object o;
    while (obj_walk_next(&h, 0) == 0) {
        if (h->type != KIND_ELLIPSE || layer_walk_test(1, 1, 0, h->layer) != 0) continue;
        if (!seg_object_read(h->segid, &o)) continue;
        const double d = ellipse_distance(o, at);
        if (d > best_d) continue;
        best_d = d;
        best = h->segid;
    }
    app->walk_restart = 1;
    return best;
}
}

// Asks until there is a pick, Esc, Undo or another command; other responses ask again. *p gives
// the starting position and is changed only by a pick, so callers keep their former point in the
// other cases.
seg_answer seg_ask_point(const char* prompt, seg_point* p) {
    for (;;) {
        int16_t response = 0;
        int32_t x = p->x, y = p->y;
        const int16_t got = gr_getpoint(prompt, &x, &y, &response);
        if (got == kUndoCommand) {
            KroClearMenuSelection();
            return seg_answer::undo;
        }
        if (got != 0) return seg_answer::other;
        if (response == kResponseEsc) return seg_answer::esc;
        if (response == kResponsePick) {
            *p = {x, y};
            return seg_answer::point;
        }
    }
}

bool seg_object_at(seg_point at, int16_t mask, seg_object* obj) {
    osl* list = KroCreateLocalOsl(static_cast<int32_t>(KRO_OBJECT_COLOR), nullptr, 0);
    if (list == nullptr) return false;
    KRO_DD_POINT p{at.x, at.y};
    bool found = false;
    // The ellipse bit is taken out of the mask because it belongs to these edits and is not one of
    // the selection's kinds.
    if (KroSelectbyPoint(list, nullptr, static_cast<int16_t>(KRO_OBJECT_SELECTION), static_cast<int16_t>(KRO_TRUE),
                         static_cast<int16_t>(KRO_TRUE), &p,
                         static_cast<int16_t>(mask & ~kSegAdmitEllipses)) == static_cast<int16_t>(KRO_OK)) {
        KRO_OSL_OBJECT item{};
        if (KroOslItem(list, 0, &item) == static_cast<int16_t>(KRO_OK)) found = seg_object_read(item.sid, obj);
    }
    KroOslClear(list);
    KroFreeLocalOsl(list);
    // Arcs and ellipses are looked for only when nothing was found so far, so a line set or circle
    // under the point goes before an arc, and an arc before an ellipse, even if the later kind is
    // nearer.
    if (!found && (mask & KRO_SEL2D_ARCS) != 0) {
        const object_id arc = arc_at(at);
        if (arc != 0) found = seg_object_read(arc, obj);
    }
    if (!found && (mask & kSegAdmitEllipses) != 0) {
        const object_id e = ellipse_at(at);
        if (e != 0) found = seg_object_read(e, obj);
    }
    return found;
}

seg_answer seg_pick_object(const char* prompt, int16_t mask, seg_object* obj, seg_point* at) {
    const seg_answer a = seg_ask_point(prompt, at);
    if (a != seg_answer::point) return a;
    return seg_object_at(*at, mask, obj) ? seg_answer::point : seg_answer::none;
}

void seg_error(const char* text) { error_box(text); }

void seg_node_mark(seg_point p) {
    // The floor is applied before the 1024 is added: a highlight colour of 14 gives 13 + 1024, and
    // one of 1 gives 2 + 1024.
    const int16_t colour = static_cast<int16_t>(std::max(app->highlight_color - 1, 2));
    draw_node_mark(p.x, p.y, static_cast<int16_t>(colour + 1024), 1);
}
