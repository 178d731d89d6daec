// 2D selection by point and window.
#include "store/assoc_records.h"
#include "input/select2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>


#include "display/drawers.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"
#include "store/store.h"
#include "store/vertex_layout.h"

// Turns a pick point or a window into entries of the caller's object list. Both kinds of selection
// switch the selectable filter on, walk the drawing, drop what sel_excluded rejects, test the
// geometry and switch the filter off again. A point pick keeps only the nearest hit, while a
// window takes each match as it is met. Entries go through osl_pick_toggle, which adds or removes
// according to sel_state.remove, and that switch is cleared once the list is empty. The pick box
// must be set before obj_hit2d is called, since its tests are made against that box.
sel_switches sel_state;

namespace {

// Objects that point selection picked since the cursor last moved; picks at one spot
// skip them, which is what cycles through overlapping objects.
constexpr int kRecentMax = 100;
// Only the first recent_count entries are valid. Once the table is full, further picks are not
// noted, so those objects can be picked again at the same spot.
int32_t recent[kRecentMax];
int recent_count = 0;
int32_t recent_x = 0, recent_y = 0;  // where the recent picks were made

bool recently_picked(int32_t id) { return std::find(recent, recent + recent_count, id) != recent + recent_count; }

// Squared distance from (px, py) to the segment, and the nearest point on it.
double dist2_to_segment(double px, double py, double ax, double ay, double bx, double by, double* fx, double* fy) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // t is the position of the projection along the segment, 0 at a and 1 at b. A segment of no
    // length takes t = 0, which avoids dividing by zero and measures to a.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    // Clamping keeps the nearest point on the segment itself. From (13, 4) to the segment (0,
    // 0)-(10, 0), t is 1.3 and becomes 1, so the nearest point is (10, 0) and the result is 9 + 16
    // = 25.
    t = std::clamp(t, 0.0, 1.0);
    *fx = ax + t * dx;
    *fy = ay + t * dy;
    return (px - *fx) * (px - *fx) + (py - *fy) * (py - *fy);
}

// The radius is the first four bytes after the header; a record too short to hold it yields 0.
int32_t circle_radius(const object_header* record) {
    int32_t r = 0;
    if (record->bytecn >= kObjHeaderBytes + 4) std::memcpy(&r, reinterpret_cast<const uint8_t*>(record) + kObjHeaderBytes, 4);
    return r;
}

bool extents_meet_pick_box(const object_header* r) { return box_overlaps_pick_box(r->x1, r->y1, r->x2, r->y2) != 0; }

}  // namespace

// Returns 1 when the object is to be left out and 0 when it passes. With mask 3, linesets and
// circles pass, while an arc gives 3 & 4 = 0 and is left out.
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

namespace {

constexpr int16_t kCopyMirror = 1133;

// Whether no instance nested in the master, at any depth, holds a rotation (the double
// at body offset 24 of its record).
bool nested_unrotated(int32_t master, int depth) {
    object_header* m = nullptr;
    master_view v;
    // A master that cannot be read, or one nested too deep, counts as unrotated. The depth limit
    // also ends the recursion if masters refer to each other in a circle.
    if (depth > kSymMaxNesting || obj_get(master, &m) != 0 || !master_of(m, &v)) return true;
    const uint8_t* ids = obj_data(m) + kSymMasterHeadBytes + v.name_area;
    // The table of ids follows the master's head and name area, and it must fit in the body before
    // any id is read from it.
    if (kSymMasterHeadBytes + v.name_area + 4 * v.count > m->bytecn - kObjHeaderBytes) return true;
    for (int i = 0; i < v.count; ++i) {
        int32_t id = 0;
        std::memcpy(&id, ids + 4 * i, 4);
        object_header* r = nullptr;
        if (obj_get(id, &r) != 0 || (r->type != KIND_SYMBOL && r->type != KIND_GROUP)) continue;
        double angle = 0;
        // The double takes body bytes 24 to 31, so the body needs 32 bytes; a shorter record
        // counts as having angle 0.
        if (r->bytecn >= kObjHeaderBytes + 32) std::memcpy(&angle, obj_data(r) + 24, 8);
        // One rotated instance anywhere below settles the answer, so the search stops there.
        if (angle != 0.0 || !nested_unrotated(instance_master(r), depth + 1)) return false;
    }
    return true;
}

}  // namespace

// The instance's own rotation is not looked at, only those nested in its master. Kinds that are
// not instances may always be mirrored.
int sel_mirror_allowed(const object_header* instance) {
    if (instance->type != KIND_SYMBOL && instance->type != KIND_GROUP) return 1;
    return nested_unrotated(instance_master(instance), 0) ? 1 : 0;
}

bool sel_excluded(const sel_request* request, const object_header* record) {
    if (sel_class_filter(request, record)) return true;
    return app->current_command == kCopyMirror && !sel_mirror_allowed(record);
}

// The window corners may come in any order, and touching an edge counts as inside. Nodes are
// judged by their position, the other kinds listed by their whole extents.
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

namespace {

// The cast cuts towards zero, so the half is added with the sign of the value: 2.5 gives 3 and
// -2.5 gives -3.
int32_t round32(double v) { return static_cast<int32_t>(v + (v < 0 ? -0.5 : 0.5)); }

// The point of the circle (cx, cy, r) in the direction of (x, y).
void onto_circle(int32_t cx, int32_t cy, int32_t r, int32_t* x, int32_t* y) {
    // The offset from the centre is scaled to length r. With centre (0, 0) and radius 10, the
    // point (3, 4) lies at distance 5 and becomes (6, 8).
    const double dx = double(*x) - cx, dy = double(*y) - cy, d = std::hypot(dx, dy);
    // A point exactly on the centre has no direction and is left where it is.
    if (d <= 0) return;
    *x = round32(cx + dx * r / d);
    *y = round32(cy + dy * r / d);
}

// Whether the direction of (x, y) from the centre lies in the counter-clockwise sweep
// from the start point to the end point.
bool within_sweep(const arc_data& a, int32_t cx, int32_t cy, int32_t x, int32_t y) {
    auto angle = [&](int32_t px, int32_t py) {
        double t = std::atan2(double(py) - cy, double(px) - cx);
        return t < 0 ? t + 2 * M_PI : t;
    };
    const double s = angle(a.start_x, a.start_y), e = angle(a.end_x, a.end_y), p = angle(x, y);
    double sweep = e - s, at = p - s;
    // Both differences are brought round past zero. For a start at 270 and an end at 90 degrees,
    // the sweep is -180 + 360 = 180, and a point at 0 degrees lies at -270 + 360 = 90, so it is
    // inside. Equal start and end angles give a full turn.
    if (sweep <= 0) sweep += 2 * M_PI;
    if (at < 0) at += 2 * M_PI;
    return at <= sweep;
}

bool arc_of(const object_header* r, arc_data* a) {
    if (r->bytecn < kObjHeaderBytes + static_cast<int>(sizeof(arc_data))) return false;
    std::memcpy(a, reinterpret_cast<const uint8_t*>(r) + kObjHeaderBytes, sizeof *a);
    return true;
}

// Without current settings the mode is 0, so none of the snap cases in obj_hit2d apply.
int16_t snap_mode2d() { return cur_settings != nullptr ? cur_settings->snap_mode : 0; }

}  // namespace

int obj_hit2d(const object_header* r, int32_t* x, int32_t* y) {
    int16_t vertex = 0;
    return obj_hit2d(r, x, y, 0, &vertex);
}

// Returns 1 on a hit and, except for associative primitives, moves (*x, *y) onto the object; on a
// miss the point is left unchanged. The vertex number is set only for linesets in vertex mode.
// Circles, arcs and nodes can still be hit in that mode, with vertex 0.
int obj_hit2d(const object_header* r, int32_t* x, int32_t* y, int vertex_mode, int16_t* vertex) {
    *vertex = 0;
    const bool vtx_snap = snap_mode2d() == 2;
    switch (r->type) {
        case KIND_LINESET: {
            if (!extents_meet_pick_box(r)) return 0;
            vertex_layout v;
            if (!lineset_layout_of(r, &v)) return 0;
            // The start value means nothing found yet. It lies above any squared distance between
            // 32-bit points, which is at most about 3.7e19.
            double best = 1e21, hx = *x, hy = *y;
            int32_t ax, ay, bx, by;
            int16_t pen;
            lineset_get_vertex(r, 1, &ax, &ay, &pen);
            if (vertex_mode) {
                // The nearest vertex near the pick; one after the first only when the
                // segment reaching it passes the pick box too.
                auto consider = [&](int i, int32_t px, int32_t py) {
                    if (!points_within_aperture(*x, *y, px, py)) return;
                    const double d = double(px - *x) * (px - *x) + double(py - *y) * (py - *y);
                    // The strict comparison keeps the first of equally near vertices, so in a
                    // lineset that ends where it begins vertex 1 wins over the last one.
                    if (d < best) best = d, hx = px, hy = py, *vertex = static_cast<int16_t>(i);
                };
                consider(1, ax, ay);
                // Vertices are numbered from 1 to count + 1. (ax, ay) holds the one before i, and
                // so must be moved on at each step, whether or not the segment was hit.
                for (int i = 2; i <= v.count + 1; ++i) {
                    lineset_get_vertex(r, i, &bx, &by, &pen);
                    if (segment_in_pick_box(ax, ay, bx, by)) consider(i, bx, by);
                    ax = bx, ay = by;
                }
                if (best >= 1e21) return 0;
                *x = static_cast<int32_t>(hx), *y = static_cast<int32_t>(hy);
                return 1;
            }
            for (int i = 2; i <= v.count + 1; ++i) {
                lineset_get_vertex(r, i, &bx, &by, &pen);
                // Pen 1 marks a vertex reached without drawing, so the gap before it cannot be
                // hit. The vertex still serves as the start of the next segment.
                if (pen != 1 && segment_in_pick_box(ax, ay, bx, by)) {
                    double fx, fy;
                    const double d = dist2_to_segment(*x, *y, ax, ay, bx, by, &fx, &fy);
                    if (d < best) best = d, hx = fx, hy = fy;
                }
                ax = bx, ay = by;
            }
            if (best >= 1e21) return 0;
            *x = round32(hx);
            *y = round32(hy);
            return 1;
        }
        case KIND_CIRCLE: {
            if (!extents_meet_pick_box(r)) return 0;
            const int32_t radius = circle_radius(r);
            // In snap mode 2 the circle is hit at its centre and not on its outline.
            if (vtx_snap) {
                if (!points_within_aperture(*x, *y, r->pos_x, r->pos_y)) return 0;
                *x = r->pos_x, *y = r->pos_y;
                return 1;
            }
            if (!point_near_circle(*x, *y, r->pos_x, r->pos_y, radius)) return 0;
            onto_circle(r->pos_x, r->pos_y, radius, x, y);
            return 1;
        }
        case KIND_ARC: {
            arc_data a;
            if (!arc_of(r, &a)) return 0;
            // The centre is widened to 64 bits so that adding the radius cannot overflow before
            // the clamp. The box is that of the full circle, which is why the sweep is tested
            // separately below.
            const int64_t cx = r->pos_x, cy = r->pos_y;
            if (!box_overlaps_pick_box(geo::clamp32(cx - a.radius), geo::clamp32(cy - a.radius), geo::clamp32(cx + a.radius),
                                       geo::clamp32(cy + a.radius)))
                return 0;
            if (vtx_snap) {
                const int32_t px[3] = {r->pos_x, a.start_x, a.end_x}, py[3] = {r->pos_y, a.start_y, a.end_y};
                // The centre, the start and the end are tried in that order, and the first within
                // the aperture is taken even if a later one is nearer.
                for (int i = 0; i < 3; ++i)
                    if (points_within_aperture(*x, *y, px[i], py[i])) {
                        *x = px[i], *y = py[i];
                        return 1;
                    }
                return 0;
            }
            if (!point_near_circle(*x, *y, r->pos_x, r->pos_y, a.radius) || !within_sweep(a, r->pos_x, r->pos_y, *x, *y))
                return 0;
            onto_circle(r->pos_x, r->pos_y, a.radius, x, y);
            return 1;
        }
        case KIND_TEXT:
            if (vertex_mode) return 0;
            // Either the extents or the position point may be hit, but the position is what is
            // returned, so a point pick ranks the text by its distance from there.
            if (!extents_meet_pick_box(r) && !points_within_aperture(*x, *y, r->pos_x, r->pos_y)) return 0;
            *x = r->pos_x, *y = r->pos_y;
            return 1;
        case KIND_SYMBOL: case KIND_GROUP: case KIND_AUX:
            if (vertex_mode) return 0;
            // In snap modes 2 and 7 the pick must be near the position point; otherwise anywhere
            // in the extents will do.
            if (vtx_snap || snap_mode2d() == 7) {
                if (!points_within_aperture(*x, *y, r->pos_x, r->pos_y)) return 0;
            } else if (!extents_meet_pick_box(r)) {
                return 0;
            }
            *x = r->pos_x, *y = r->pos_y;
            return 1;
        case KIND_NODE:
            if (!points_within_aperture(*x, *y, r->pos_x, r->pos_y)) return 0;
            *x = r->pos_x, *y = r->pos_y;
            return 1;
        case KIND_ELLIPSE:
            // An ellipse can be hit only in snap mode 2, near its position point.
            if (!vtx_snap || !extents_meet_pick_box(r) || !points_within_aperture(*x, *y, r->pos_x, r->pos_y)) return 0;
            *x = r->pos_x, *y = r->pos_y;
            return 1;
        case KIND_ASSOC: {
            // The associative library knows its primitives; the pick point stays where it is.
            if (vertex_mode || assoc_library.hit == nullptr || r->bytecn < kObjHeaderBytes + 14) return 0;
            const int32_t at[2] = {*x, *y};
            // Since the point is not moved, select_by_point2d sees distance 0, and the primitive
            // wins unless an object met earlier in the walk also had distance 0.
            return assoc_library.hit(const_cast<uint8_t*>(obj_data(r)), at) == 1 ? 1 : 0;
        }
        default:
            return 0;
    }
}

namespace {

// A vertex item drawn as the segments that meet at it (each when its end is drawn to).
void draw_vertex_item(const object_header* r, int v, int colour) {
    vertex_layout lay;
    if (!lineset_layout_of(r, &lay)) return;
    auto segment = [&](int a, int b) {
        int32_t x, y;
        int16_t pen = 1;
        // The bounds drop the segment before the first vertex and the one after the last, so
        // vertex 1 draws only 1-2. Pen 1 at the far end means there is no drawn segment.
        if (a < 1 || b > lay.count + 1 || lineset_get_vertex(r, b, &x, &y, &pen) != 0 || pen == 1) return;
        draw_lineset_segment(r, a, b, colour);
    };
    segment(v - 1, v);
    segment(v, v + 1);
}

void draw_item(const object_header* r, const KRO_OSL_OBJECT* item, int colour) {
    // A vertex number of 0 stands for the whole object, since vertices count from 1.
    if (item->vid > 0) draw_vertex_item(r, item->vid, colour);
    else draw_obj_2d(r, colour);
}

}  // namespace

// Returns the list's count after the call, whether or not the entry changed, or -99 when the
// object cannot be located. Callers therefore test for a negative result, as 0 can simply mean
// that the last entry was removed.
int osl_pick_toggle(osl* list, int draw, const KRO_OSL_OBJECT* item) {
    object_header* record = nullptr;
    if (obj_locate(item->sid, &record) != 0) return -99;
    if (sel_state.remove) {
        if (osl_remove(list, item) == 0 && draw) draw_item(record, item, -1);  // as a redraw colours it
    } else if (osl_add(list, item, 1) == 0 && draw) {
        draw_item(record, item, app->highlight_color);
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
    // The spot is noted on each call, even when nothing is hit, so that the next call can tell
    // whether it is a repeat.
    recent_x = x, recent_y = y;
    set_pick_box(x, y);
    walk_filter_selectable(1);
    app->walk_restart = 1;
    const bool vertex_mode = request->command == 1144 || request->command == 1145 || request->mode == 1;
    // Cycling applies only to plain picks; with add or remove on, the recent picks are not
    // consulted, though they are still noted.
    const bool replace = !sel_state.add && !sel_state.remove;
    double best = 1e21;
    int32_t chosen = 0;
    int16_t chosen_vertex = 0;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        if (sel_excluded(request, r)) continue;
        // obj_hit2d moves its point, so each object gets a copy and the original stays for
        // measuring the distance.
        int32_t hx = x, hy = y;
        int16_t v = 0;
        if (!obj_hit2d(r, &hx, &hy, vertex_mode ? 1 : 0, &v)) continue;
        if (!vertex_mode) v = 0;
        // Entries already in the list are passed over so that the next nearest can be picked. When
        // removing they must stay candidates, since they are what can be removed.
        if (!sel_state.remove && osl_find(list, r->segid, sel_state.vertices ? v : -1) == 1) continue;
        // With A and B overlapping, the first pick takes the nearer, say A, and a second at the
        // same spot skips A and takes B.
        if (replace && recently_picked(r->segid)) continue;
        const double d = double(hx - x) * (hx - x) + double(hy - y) * (hy - y);
        if (d < best) best = d, chosen = r->segid, chosen_vertex = v;
    }
    walk_filter_selectable(0);
    int count = 0;
    if (chosen != 0) {
        if (recent_count < kRecentMax) recent[recent_count++] = chosen;
        *vertex = chosen_vertex;
        // With vertex selection on, a picked vertex is the item; otherwise the object.
        const KRO_OSL_OBJECT item{chosen, static_cast<int16_t>(sel_state.vertices ? chosen_vertex : 0), 0};
        count = osl_pick_toggle(list, draw, &item);
    }
    // The flag is only ever cleared here, never set, and the caller may pass null. It is also
    // cleared when a removal has emptied the list.
    if (count <= 0 && stop != nullptr) *stop = 0;
    if (list->count == 0) sel_state.remove = 0;
    return count < 0 ? 0 : count;
}

// Filled by select_by_window2d while the close command runs and emptied at the start of each such
// window, so it describes the last one only.
sel_arc_end_table sel_arc_ends;

namespace {

// Whether the segment meets the window (clipped against it), edges included.
bool segment_meets_box(double x1, double y1, double x2, double y2, double l, double b, double rt, double t) {
    // t0 to t1 is the part of the segment not yet cut off by the four edges. For (0, 5)-(10, 5)
    // and a window from 4 to 6 in x and 0 to 10 in y, the left edge raises t0 to 0.4 and the right
    // lowers t1 to 0.6, so they meet.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - l, rt - x1, y1 - b, t - y1};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge never crosses it: it lies wholly beyond the edge when q
        // is negative, and otherwise the edge sets no limit.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        // Negative p means the segment enters across this edge, positive that it leaves.
        if (p[i] < 0) t0 = std::max(t0, u);
        else t1 = std::min(t1, u);
        if (t0 > t1) return false;
    }
    return true;
}

bool in_box(int32_t x, int32_t y, int32_t l, int32_t b, int32_t rt, int32_t t) {
    return x >= l && x <= rt && y >= b && y <= t;
}

// While the close command runs, an arc whose start or end lies in the window is noted
// (1 start, 2 end, 3 both); the table holds two arcs.
void note_arc_ends(const object_header* r, int32_t l, int32_t b, int32_t rt, int32_t t) {
    arc_data a;
    if (!arc_of(r, &a) || sel_arc_ends.count >= 2) return;
    const int16_t flag = static_cast<int16_t>((in_box(a.start_x, a.start_y, l, b, rt, t) ? 1 : 0) |
                                              (in_box(a.end_x, a.end_y, l, b, rt, t) ? 2 : 0));
    if (flag == 0) return;
    sel_arc_ends.id[sel_arc_ends.count] = r->segid;
    sel_arc_ends.flag[sel_arc_ends.count] = flag;
    ++sel_arc_ends.count;
}

constexpr int16_t kAlterClose = 1155;
constexpr int16_t kDrawDoubleLine = 1001;

}  // namespace

// Returns how many entries were toggled, 0 for anything but a lineset. With outside set, the
// vertices not in the window are taken.
int select_window_vertices(osl* list, int32_t id, const int32_t window[4], int draw, int16_t command, int16_t mode,
                           int outside) {
    object_header* r = nullptr;
    if (obj_locate(id, &r) != 0 || r == nullptr || r->type != KIND_LINESET) return 0;
    const int32_t l = std::min(window[0], window[2]), b = std::min(window[1], window[3]);
    const int32_t rt = std::max(window[0], window[2]), t = std::max(window[1], window[3]);
    // When the extents miss the window no vertex can be inside, so an outside selection takes the
    // lineset whole, as one entry with vertex 0.
    if (r->x2 < l || r->x1 > rt || r->y2 < b || r->y1 > t) {
        if (!outside) return 0;
        const KRO_OSL_OBJECT item{id, 0, 0};
        return osl_pick_toggle(list, draw, &item) >= 0 ? 1 : 0;
    }
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return 0;
    const int last = v.count + 1;
    // In these two cases a vertex also counts as inside when the segment leading on from it meets
    // the window. With vertices at (0, 0) and (10, 0) and a window around (5, 0), vertex 1 is
    // taken through its segment.
    const bool visible = mode == 4 || command == kDrawDoubleLine;
    int toggles = 0;
    for (int i = 1; i <= last; ++i) {
        int32_t x, y, nx = 0, ny = 0;
        // The preset pen of 1 stands for no drawn segment when there is no next vertex.
        int16_t pen = 0, next_pen = 1;
        lineset_get_vertex(r, i, &x, &y, &pen);
        const bool has_next = i < last && lineset_get_vertex(r, i + 1, &nx, &ny, &next_pen) == 0;
        bool inside = in_box(x, y, l, b, rt, t);
        if (!inside && visible && has_next) inside = segment_meets_box(x, y, nx, ny, l, b, rt, t);
        if (inside == (outside != 0)) continue;
        const KRO_OSL_OBJECT item{id, static_cast<int16_t>(i), 0};
        if (command == kDrawDoubleLine) {
            // Drawing is turned off in the toggle because it would highlight both segments at the
            // vertex; only the one leading on from it is drawn below.
            if (osl_pick_toggle(list, 0, &item) >= 0) ++toggles;
            if (has_next && next_pen != 1) draw_lineset_segment(r, i, i + 1, app->highlight_color);
        } else if (osl_pick_toggle(list, draw, &item) >= 0) {
            ++toggles;
        }
    }
    return toggles;
}

int select_by_window2d(osl* list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int draw,
                       const sel_request* request, int outside) {
    const int32_t l = std::min(x1, x2), b = std::min(y1, y2), rt = std::max(x1, x2), t = std::max(y1, y2);
    const int32_t window[4] = {l, b, rt, t};
    const bool closing = app->current_command == kAlterClose;
    // In these requests objects are not taken whole; linesets go vertex by vertex instead,
    // provided that vertex selection is on.
    const bool by_vertex = request->command == kDrawDoubleLine || request->mode == 4;
    const bool vertex_request = sel_state.vertices && (request->command == 312 || request->command == kDrawDoubleLine ||
                                                       request->command == 1144 || request->mode == 1 ||
                                                       request->mode == 4);
    if (closing) sel_arc_ends.count = 0;
    walk_filter_selectable(1);
    app->walk_restart = 1;
    int toggled = 0;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        if (sel_excluded(request, r)) continue;
        const bool symbol_closing = closing && r->type == KIND_SYMBOL;
        // While closing, a symbol is judged by its position point instead of its extents, and it
        // is taken whole even in a by-vertex request.
        const bool inside = symbol_closing ? in_box(r->pos_x, r->pos_y, l, b, rt, t)
                                           : obj_in_window(r, l, b, rt, t) != 0;
        if (!by_vertex || symbol_closing) {
            // An object is taken whole when it lies on the wanted side. One that does not falls
            // through, so that its vertices or arc ends can still be tested.
            if (inside != (outside != 0)) {
                const KRO_OSL_OBJECT item{r->segid, 0, 0};
                if (osl_pick_toggle(list, draw, &item) >= 0) ++toggled;
                // Once a removal has emptied the list there is nothing left to remove, so the walk
                // ends early.
                if (list->count == 0 && sel_state.remove) break;
                continue;
            }
        }
        if (!vertex_request) continue;
        if (r->type == KIND_LINESET) {
            toggled += select_window_vertices(list, r->segid, window, draw, request->command, request->mode, outside);
        } else if (r->type == KIND_ARC && closing) {
            note_arc_ends(r, l, b, rt, t);
        }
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
    // The two special masks are tested before the single bits because, as bit patterns, they would
    // match the table too. -97 has every bit set except 32 and 64, the symbols and the groups.
    if (mask == -1) text = "KRO_SEL2D_ALL";
    else if (mask == -97) text = "KRO_SEL2D_PRIMITIVES";
    else
        for (const auto& p : pieces)
            if (mask & p.bit) text += (text.empty() ? "" : " or ") + std::string(p.text);
    // Without this return, size - 1 would wrap round to a huge value and the copy would run past
    // the buffer.
    if (size == 0) return;
    // One byte is kept for the closing zero; a text that does not fit is cut short.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}
