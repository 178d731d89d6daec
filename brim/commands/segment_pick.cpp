// Picking for the construction edits (see segment_pick.h).
#include "commands/segment_pick.h"

#include <cmath>

#include "api/api_osl.h"
#include "api/api_select.h"
#include "frame/app_record.h"
#include "frame/message_boxes.h"
#include "geometry/geo2d.h"
#include "store/store.h"
#include "input/point_input.h"
#include "kro_constants.h"

// Asks the user for points and finds the object at a point for the editing commands.
// seg_pick_object joins the two steps, and its answer separates a hit, a click on nothing, Esc,
// undo and another command. seg_object_at selects through a temporary list first and turns to
// arc_at when that finds nothing and the mask allows arcs.
extern "C" void KroClearMenuSelection();

namespace {
constexpr int16_t kUndoCommand = 1139;

// The arc nearest to the point within the pick aperture, on a shown and selectable layer;
// 0 when none. The selection by point does not take arcs, so the edits look for them
// themselves.
object_id arc_at(seg_point at) {
    const double aperture = seg_pick_aperture();
    object_id best = 0;
    // Starting at the aperture lets one comparison both enforce the pick distance and keep the
    // nearest arc.
    double best_d = aperture;
    app->walk_restart = 1;
    object_header* h = nullptr;
    seg_object o;
    while (obj_walk_next(&h, 0) == 0) {
        if (h->type != KIND_ARC || layer_walk_test(1, 1, 0, h->layer) != 0) continue;
        if (!seg_object_read(h->segid, &o)) continue;
        // Measures the distance to the full circle: for radius 100, a point 103 from the centre is
        // 3 away. The sweep test below then rejects points beside the undrawn part.
        const double d = std::fabs(geo_distance(at.x, at.y, o.centre.x, o.centre.y) - o.radius);
        if (d > best_d) continue;
        if (!geo::arc_sweep_contains(o.centre.x, o.centre.y, o.start.x, o.start.y, o.end.x, o.end.y, at.x, at.y))
            continue;
        best_d = d;
        best = h->segid;
    }
    app->walk_restart = 1;
    return best;
}
}

seg_answer seg_ask_point(const char* prompt, seg_point* p) {
    for (;;) {
        int16_t response = 0;
        // Works on copies, so the caller's point changes only on a real pick.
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
    if (KroSelectbyPoint(list, nullptr, static_cast<int16_t>(KRO_OBJECT_SELECTION), static_cast<int16_t>(KRO_TRUE),
                         static_cast<int16_t>(KRO_TRUE), &p, mask) == static_cast<int16_t>(KRO_OK)) {
        KRO_OSL_OBJECT item{};
        if (KroOslItem(list, 0, &item) == static_cast<int16_t>(KRO_OK)) found = seg_object_read(item.sid, obj);
    }
    // The temporary list is released whether or not something was found, before the search for
    // arcs.
    KroOslClear(list);
    KroFreeLocalOsl(list);
    if (!found && (mask & KRO_SEL2D_ARCS) != 0) {
        const object_id arc = arc_at(at);
        if (arc != 0) found = seg_object_read(arc, obj);
    }
    return found;
}

seg_answer seg_pick_object(const char* prompt, int16_t mask, seg_object* obj, seg_point* at) {
    const seg_answer a = seg_ask_point(prompt, at);
    if (a != seg_answer::point) return a;
    return seg_object_at(*at, mask, obj) ? seg_answer::point : seg_answer::none;
}

void seg_error(const char* text) { error_box(text); }
