// 2D selection by point and window.
#include "input/select2d.h"

#include <algorithm>
#include <cstring>
#include <string>


#include "display/drawers.h"
#include "display/view_map.h"
#include "frame/app_record.h"
#include "input/least_input_services.h"
#include "store/store.h"
#include "store/vertex_layout.h"

sel_switches sel_state;

namespace {

// Objects that point selection picked since the cursor last moved; picks at one spot
// skip them, which is what cycles through overlapping objects.
constexpr int kRecentMax = 100;
int32_t recent[kRecentMax];
int recent_count = 0;
int32_t recent_x = 0, recent_y = 0;  // where the recent picks were made

bool recently_picked(int32_t id) { return std::find(recent, recent + recent_count, id) != recent + recent_count; }

// Squared distance from (px, py) to the segment, and the nearest point on it.
double dist2_to_segment(double px, double py, double ax, double ay, double bx, double by, double* fx, double* fy) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    *fx = ax + t * dx;
    *fy = ay + t * dy;
    return (px - *fx) * (px - *fx) + (py - *fy) * (py - *fy);
}

int32_t circle_radius(const object_header* record) {
    int32_t r = 0;
    if (record->bytecn >= kObjHeaderBytes + 4) std::memcpy(&r, reinterpret_cast<const uint8_t*>(record) + kObjHeaderBytes, 4);
    return r;
}

bool extents_meet_pick_box(const object_header* r) { return box_overlaps_pick_box(r->x1, r->y1, r->x2, r->y2) != 0; }

}  // namespace

int sel_class_filter(const sel_request* request, const object_header* record) {
    int bit = 0;
    switch (record->type) {
        case KIND_LINESET: bit = 1; break;
        case KIND_CIRCLE: bit = 2; break;
        case KIND_ARC: bit = 4; break;
        case KIND_TEXT: bit = 8; break;
        case KIND_NODE: bit = 16; break;
        case KIND_SYMBOL: bit = 32; break;
        case KIND_GROUP: bit = 64; break;
        default: return 0;  // every other kind passes
    }
    return (request->class_mask & bit) == 0 ? 1 : 0;
}

int obj_in_window(const object_header* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t l = std::min(x1, x2), b = std::min(y1, y2), rt = std::max(x1, x2), t = std::max(y1, y2);
    switch (r->type) {
        case KIND_LINESET: case KIND_CIRCLE: case KIND_ARC: case KIND_TEXT: case KIND_ASSOC:
        case KIND_SYMBOL: case KIND_GROUP: case KIND_AUX:
            return r->x1 >= l && r->x2 <= rt && r->y1 >= b && r->y2 <= t ? 1 : 0;
        case KIND_NODE:
            return r->pos_x >= l && r->pos_x <= rt && r->pos_y >= b && r->pos_y <= t ? 1 : 0;
        default:
            return 0;  // ellipses among them: never wholly inside
    }
}

int obj_hit2d(const object_header* r, int32_t* x, int32_t* y) {
    switch (r->type) {
        case KIND_LINESET: {
            if (!extents_meet_pick_box(r)) return 0;
            vertex_layout v;
            if (!lineset_layout_of(r, &v)) return 0;
            double best = 1e21, hx = *x, hy = *y;
            int32_t ax, ay, bx, by;
            int16_t pen;
            lineset_get_vertex(r, 1, &ax, &ay, &pen);
            for (int i = 2; i <= v.count + 1; ++i) {
                lineset_get_vertex(r, i, &bx, &by, &pen);
                if (pen != 1 && segment_in_pick_box(ax, ay, bx, by)) {
                    double fx, fy;
                    const double d = dist2_to_segment(*x, *y, ax, ay, bx, by, &fx, &fy);
                    if (d < best) best = d, hx = fx, hy = fy;
                }
                ax = bx, ay = by;
            }
            if (best >= 1e21) return 0;
            *x = static_cast<int32_t>(hx + (hx < 0 ? -0.5 : 0.5));
            *y = static_cast<int32_t>(hy + (hy < 0 ? -0.5 : 0.5));
            return 1;
        }
        case KIND_CIRCLE:
            if (!extents_meet_pick_box(r) || !point_near_circle(*x, *y, r->pos_x, r->pos_y, circle_radius(r))) return 0;
            return 1;
        case KIND_TEXT: case KIND_SYMBOL: case KIND_GROUP: case KIND_AUX:
            if (!extents_meet_pick_box(r) && !points_within_aperture(*x, *y, r->pos_x, r->pos_y)) return 0;
            *x = r->pos_x, *y = r->pos_y;
            return 1;
        case KIND_NODE:
            if (!points_within_aperture(*x, *y, r->pos_x, r->pos_y)) return 0;
            *x = r->pos_x, *y = r->pos_y;
            return 1;
        default:
            return 0;
    }
}

int osl_pick_toggle(osl* list, int draw, const KRO_OSL_OBJECT* item) {
    object_header* record = nullptr;
    if (obj_locate(item->sid, &record) != 0) return -99;
    if (sel_state.remove) {
        if (osl_remove(list, item) == 0 && draw) draw_obj_2d(record, record->color);
    } else if (osl_add(list, item, 1) == 0 && draw) {
        draw_obj_2d(record, app->highlight_color);
    }
    return list->count;
}

void sel_picks_reset() { recent_count = 0; }

int select_by_point2d(osl* list, int32_t x, int32_t y, int draw, const sel_request* request, int16_t* vertex,
                      int* stop) {
    *vertex = 0;
    // A pick elsewhere, or the frame's timer noting that the cursor moved since the last
    // pick, starts the cycling afresh.
    if (app->recent_picks_reset || (recent_count > 0 && (x != recent_x || y != recent_y))) sel_picks_reset();
    app->recent_picks_reset = 0;
    recent_x = x, recent_y = y;
    set_pick_box(x, y);
    walk_filter_selectable(1);
    app->walk_restart = 1;
    const bool replace = !sel_state.add && !sel_state.remove;
    double best = 1e21;
    int32_t chosen = 0;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        if (sel_class_filter(request, r)) continue;
        int32_t hx = x, hy = y;
        if (!obj_hit2d(r, &hx, &hy)) continue;
        if (!sel_state.remove && osl_find(list, r->segid, -1) == 1) continue;
        if (replace && recently_picked(r->segid)) continue;
        const double d = double(hx - x) * (hx - x) + double(hy - y) * (hy - y);
        if (d < best) best = d, chosen = r->segid;
    }
    walk_filter_selectable(0);
    int count = 0;
    if (chosen != 0) {
        if (recent_count < kRecentMax) recent[recent_count++] = chosen;
        const KRO_OSL_OBJECT item{chosen, 0, 0};
        count = osl_pick_toggle(list, draw, &item);
    }
    if (count <= 0 && stop != nullptr) *stop = 0;
    if (list->count == 0) sel_state.remove = 0;
    return count < 0 ? 0 : count;
}

int select_by_window2d(osl* list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int draw,
                       const sel_request* request, int outside) {
    walk_filter_selectable(1);
    app->walk_restart = 1;
    int toggled = 0;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        if (sel_class_filter(request, r)) continue;
        if ((obj_in_window(r, x1, y1, x2, y2) != 0) == (outside != 0)) continue;
        const KRO_OSL_OBJECT item{r->segid, 0, 0};
        if (osl_pick_toggle(list, draw, &item) >= 0) ++toggled;
        if (list->count == 0 && sel_state.remove) break;
    }
    walk_filter_selectable(0);
    if (list->count == 0) sel_state.remove = 0;
    return toggled;
}

void sel_mask_text(int32_t mask, char* out, size_t size) {
    // A replayed macro must select what the user did: ALL only for every bit, and
    // otherwise exactly the kinds whose bits were set.
    static const struct {
        int32_t bit;
        const char* text;
    } pieces[] = {{1, "KRO_SEL2D_LINESETS"}, {2, "KRO_SEL2D_CIRCLES"}, {4, "KRO_SEL2D_ARCS"},
                  {8, "KRO_SEL2D_TEXT"},     {128, "KRO_SEL2D_TRUETYPE"}, {16, "KRO_SEL2D_NODES"},
                  {32, "KRO_SEL2D_SYMBOLS"}, {64, "KRO_SEL2D_GROUPS"}};
    std::string text;
    if (mask == -1) text = "KRO_SEL2D_ALL";
    else if (mask == -97) text = "KRO_SEL2D_PRIMITIVES";
    else
        for (const auto& p : pieces)
            if (mask & p.bit) text += (text.empty() ? "" : " or ") + std::string(p.text);
    if (size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}
