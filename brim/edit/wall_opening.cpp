// Openings in double-line walls: cut for a door or window with its jambs and symbol,
// and closed again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/segment_objects.h"
#include "draw/segment_pick.h"
#include "edit/segment_select.h"
#include "edit/wall_edits.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/draw_interface.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_interface.h"

namespace {

constexpr int16_t kFail = -99;
constexpr int16_t kRefused = -98;

seg_point first_end(const seg_rec& s) { return {s.x1, s.y1}; }
seg_point second_end(const seg_rec& s) { return {s.x2, s.y2}; }
double distance(seg_point a, seg_point b) { return geo_distance(a.x, a.y, b.x, b.y); }

double direction(seg_point a, seg_point b) {
    double d = atan2_deg(double(b.y) - a.y, double(b.x) - a.x);
    if (d < 0) d += 360.0;
    return d;
}

int32_t round_away(double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); }

// The foot of p on the wall line a-b: false when it falls outside the segment.
bool jamb_point(const seg_rec& s, seg_point p, seg_point* foot) {
    if ((p.x == s.x1 && p.y == s.y1) || (p.x == s.x2 && p.y == s.y2)) {
        *foot = p;
        return true;
    }
    int32_t fx = 0, fy = 0;
    if (geo_perpendicular_foot(s.x1, s.y1, s.x2, s.y2, p.x, p.y, &fx, &fy) != 0) return false;
    if (!geo_point_in_box(fx, fy, s.x1, s.y1, s.x2, s.y2)) return false;
    *foot = {fx, fy};
    return true;
}

// The first node of a master, in the master's own coordinates.
bool master_node(object_id master, seg_point* node) {
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0) return false;
    const int32_t* ids = nullptr;
    const int n = obj_member_list(m, &ids);
    std::vector<int32_t> members(ids, ids + std::max(n, 0));
    for (int32_t id : members) {
        object_header* h = nullptr;
        if (obj_get(id, &h) == 0 && h->type == KIND_NODE) {
            *node = {h->pos_x, h->pos_y};
            return true;
        }
    }
    return false;
}

seg_pen pen_of(const seg_rec& s) {
    object_id id = 0;
    seg_object o;
    if (wall_find_segment(s, &id) >= 0 && seg_object_read(id, &o)) return o.pen;
    return seg_current_pen();
}

}  // namespace

int16_t openseg_apply(osl* list, const opening_request& q, seg_point* placed) {
    seg_rec segs[SEG_MAX] = {}, out1[SEG_MAX] = {}, out2[SEG_MAX] = {};
    const int16_t n = seg_collect_selected(list, segs);
    if (n <= 0) return kSegErrTooFew;
    const int16_t lines = seg_group_parallel(list, segs, n, q.pick.x, q.pick.y, out1, out2, 1);
    if (lines < 0) return seg_last_error != 0 ? seg_last_error : kSegErrTooFew;
    // The opening's direction: along the wall, towards the side of the direction point.
    double f = direction(first_end(out1[0]), second_end(out1[0]));
    if (f >= 180.0) f -= 180.0;
    const double d = direction(q.pick, q.direction);
    double off = std::fabs(d - f);
    if (off > 180.0) off = 360.0 - off;
    const double opening = off >= 90.0 ? f + 180.0 : f;
    // The symbol's node gives the opening's length and the symbol's own direction.
    seg_point node{};
    if (!master_node(q.master, &node)) return -949;
    const double nx = node.x * q.scale_x, ny = node.y * q.scale_y;
    const double length = std::hypot(nx, ny);
    double a = atan2_deg(ny, nx);
    if (a < 0) a += 360.0;
    const double rotation = a < opening ? opening - a : (a > opening ? opening + 360.0 - a : 0.0);
    const seg_point e{round_away(q.pick.x + length * cos_deg(opening)), round_away(q.pick.y + length * sin_deg(opening))};
    if (geo_point_in_world(e.x, e.y) != 0) return -940;
    seg_point f1{}, f2{}, f3{}, f4{};
    if (!jamb_point(out1[0], q.pick, &f1)) return -944;
    if (!jamb_point(out1[0], e, &f2)) return -943;
    const bool double_wall = lines == 2;
    if (double_wall) {
        if (!jamb_point(out1[1], q.pick, &f3)) return -944;
        if (!jamb_point(out1[1], e, &f4)) return -943;
    }
    const bool same = double_wall && f1 == f3 && f2 == f4;
    seg_point at = f1;
    if (double_wall && !same) {
        if (q.justification == 3) {
            at = {static_cast<int32_t>((int64_t{f1.x} + f3.x) / 2), static_cast<int32_t>((int64_t{f1.y} + f3.y) / 2)};
        } else {
            // Left: the line on the left looking along the opening; right: the other.
            const double cx = cos_deg(opening), cy = sin_deg(opening);
            const double side1 = cx * (double(f1.y) - q.pick.y) - cy * (double(f1.x) - q.pick.x);
            const double side3 = cx * (double(f3.y) - q.pick.y) - cy * (double(f3.x) - q.pick.x);
            const bool f1_left = side1 > side3;
            at = (q.justification == 4) == f1_left ? f1 : f3;
        }
    }
    object_id first_id = 0, second_id = 0;
    if (wall_find_segment(out1[0], &first_id) < 0 || (double_wall && wall_find_segment(out1[1], &second_id) < 0))
        return -938;
    // The jambs first, then the cuts: every piece is made before an old line goes.
    object_id jambs[2] = {0, 0};
    if (double_wall && !same) {
        const seg_pen p1 = pen_of(out1[0]), p2 = pen_of(out1[1]);
        seg_pen j1 = p1, j2 = p1;
        j2.colour = p2.colour;
        jambs[0] = seg_make_lineset(j1, {{f1, kPenMove}, {f3, kPenDraw}});
        jambs[1] = jambs[0] > 0 ? seg_make_lineset(j2, {{f2, kPenMove}, {f4, kPenDraw}}) : 0;
        if (jambs[1] <= 0) return -938;
    }
    if (wall_cut_segment(out1[0], f1, f2) != 0) return -938;
    if (double_wall && !same && wall_cut_segment(out1[1], f3, f4) != 0) return -938;
    // The cuts erased the old lines across the jambs' ends.
    for (object_id j : jambs)
        if (j > 0) KroEditDraw(j, static_cast<int16_t>(KRO_OBJECT_COLOR));
    const KRO_DDD_POINT where{at.x, at.y, 0};
    if (KroPutInstance(q.master, &where, q.scale_x, q.scale_y, 1.0, rotation, 0.0, 0.0,
                       static_cast<int16_t>(KRO_TRUE)) == KRO_ERROR)
        return -938;
    *placed = at;
    return 0;
}

int16_t closeseg_apply(osl* list, int16_t mode) {
    seg_rec segs[SEG_MAX] = {}, out1[SEG_MAX] = {}, out2[SEG_MAX] = {};
    const int16_t n = seg_collect_selected(list, segs);
    if (n < 2) return kFail;
    const int16_t config = seg_group_parallel(list, segs, n, 0, 0, out1, out2, 6);
    if (config != 2 && config != 4 && config != 6) return kFail;
    const int pieces = config == 2 ? 2 : 4;
    std::vector<seg_rec> gone(out2, out2 + pieces);
    if (config == 6) gone.insert(gone.end(), out1, out1 + 2);
    // Every piece and jamb found before anything changes.
    std::vector<object_id> owners;
    std::vector<int> starts;
    for (const seg_rec& s : gone) {
        object_id id = 0;
        const int16_t v = wall_find_segment(s, &id);
        if (v < 0) return kFail;
        owners.push_back(id);
        starts.push_back(v);
    }
    // Each pair: the outer ends are the pair of ends farthest apart, the near ends face
    // the gap.
    struct joined {
        seg_point from, to;
        seg_pen pen;
    };
    std::vector<joined> joins;
    std::vector<seg_point> near;
    for (int p = 0; p < pieces; p += 2) {
        const seg_rec& a = out2[p];
        const seg_rec& b = out2[p + 1];
        const seg_point ae[2] = {first_end(a), second_end(a)}, be[2] = {first_end(b), second_end(b)};
        int bi = 0, bj = 0;
        double best = -1;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                if (distance(ae[i], be[j]) > best) best = distance(ae[i], be[j]), bi = i, bj = j;
        joins.push_back({ae[bi], be[bj], pen_of(a)});
        near.push_back(ae[1 - bi]);
        near.push_back(be[1 - bj]);
    }
    // The line sets without the removed segments, worked out per line set.
    std::vector<object_id> sets;
    for (object_id id : owners)
        if (std::find(sets.begin(), sets.end(), id) == sets.end()) sets.push_back(id);
    struct rebuilt {
        seg_pen pen;
        std::vector<trim_vertex> verts;
    };
    std::vector<rebuilt> runs;
    for (object_id id : sets) {
        seg_object o;
        if (!seg_object_read(id, &o)) return kFail;
        if (o.keyed) seg_error("Database attributes have been removed from lines in this operation.");
        std::vector<int> removed;
        for (size_t k = 0; k < owners.size(); ++k)
            if (owners[k] == id) removed.push_back(starts[k]);
        std::vector<trim_vertex> run;
        for (int v = 1; v <= static_cast<int>(o.verts.size()); ++v) {
            trim_vertex tv = o.verts[static_cast<size_t>(v - 1)];
            const bool cut_before = std::find(removed.begin(), removed.end(), v - 1) != removed.end();
            if (run.empty() || cut_before) {
                if (run.size() >= 2) runs.push_back({o.pen, run});
                run.clear();
                tv.pen = kPenMove;
            }
            run.push_back(tv);
        }
        if (run.size() >= 2) runs.push_back({o.pen, run});
    }
    // The symbols of the list that sit in the gap: their reference point inside the box
    // of the near ends, widened by 2 units.
    int32_t x1 = near[0].x, y1 = near[0].y, x2 = x1, y2 = y1;
    for (const seg_point& p : near) {
        x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    x1 -= 2, y1 -= 2, x2 += 2, y2 += 2;
    std::vector<object_id> symbols;
    if (pieces == 4) {
        for (int32_t i = 0; i < list->capacity; ++i) {
            const osl_entry& e = list->entries[i];
            object_header* h = nullptr;
            if (e.id == kOslFree || e.id == 0 || obj_get(e.id, &h) != 0 || h->type != KIND_SYMBOL) continue;
            if (h->pos_x >= x1 && h->pos_x <= x2 && h->pos_y >= y1 && h->pos_y <= y2) symbols.push_back(e.id);
        }
    }
    // Everything new is made before anything old goes: a failure takes the new pieces
    // away again and leaves the wall as it was.
    std::vector<object_id> made;
    auto undo_made = [&] {
        for (object_id id : made) seg_delete(id);
        return kRefused;
    };
    for (const rebuilt& r : runs) {
        const object_id id = seg_make_lineset(r.pen, r.verts);
        if (id <= 0) return undo_made();
        made.push_back(id);
    }
    std::vector<object_id> joining;
    for (const joined& j : joins) {
        const object_id id = seg_make_lineset(j.pen, {{j.from, kPenMove}, {j.to, kPenDraw}});
        if (id <= 0) return undo_made();
        made.push_back(id);
        joining.push_back(id);
    }
    for (object_id id : sets) seg_delete(id);
    for (object_id id : symbols) seg_delete(id);
    KroOslClear(list);
    for (object_id id : made) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    for (object_id id : joining) KroEditDraw(id, mode);
    return 0;
}
