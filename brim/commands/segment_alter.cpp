// The wall segment commands: fixing double-line corners and joints, opening a segment
// for a door or window, closing and deleting segments.
#include "commands/segment_alter.h"

#include <vector>

#include "commands/segment_objects.h"
#include "commands/segment_pick.h"
#include "core/not_available.h"
#include "display/draw_interface.h"
#include "geometry/data_records.h"
#include "geometry/segment_trim.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

constexpr int16_t kFail = -99;

// The vertices a to b (from 1) of a line set as a new line set's points: leading pen-up
// moves dropped (the piece starts at the first vertex followed by a drawn segment), and
// a last vertex reached by a pen-up move dropped. Empty when nothing is drawn.
std::vector<trim_vertex> piece_of(const std::vector<trim_vertex>& v, int a, int b) {
    std::vector<trim_vertex> out;
    int first = a;
    while (first < b && v[static_cast<size_t>(first)].pen != kPenDraw) ++first;  // v[first] is vertex first + 1
    if (first >= b) return out;
    out.push_back({v[static_cast<size_t>(first - 1)].p, kPenMove});
    for (int i = first + 1; i <= b; ++i) out.push_back(v[static_cast<size_t>(i - 1)]);
    while (out.size() >= 2 && out.back().pen != kPenDraw) out.pop_back();
    if (out.size() < 2) out.clear();
    return out;
}

}  // namespace

int16_t delete_segment_apply(object_id id, int16_t n, int32_t* first, int32_t* second, int16_t mode) {
    seg_object o;
    if (!seg_object_read(id, &o) || o.kind != KIND_LINESET) return kFail;
    const int v = static_cast<int>(o.verts.size());
    if (n < 1 || n >= v) return kFail;
    *first = 0;
    *second = 0;
    std::vector<std::vector<trim_vertex>> pieces;
    if (v >= 3) {
        if (n == 1) {
            pieces.push_back(piece_of(o.verts, 2, v));
        } else if (n == v - 1) {
            pieces.push_back(piece_of(o.verts, 1, n));
        } else {
            pieces.push_back(piece_of(o.verts, 1, n));
            pieces.push_back(piece_of(o.verts, n + 1, v));
        }
    }
    std::vector<std::vector<trim_vertex>> drawn;
    for (auto& p : pieces)
        if (!p.empty()) drawn.push_back(p);
    if (o.keyed && !drawn.empty()) seg_error("Database attributes have been removed from lines in this operation.");
    undo_begin_group();
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    std::vector<object_id> made;
    for (const auto& p : drawn) {
        const object_id m = seg_make_lineset(o.pen, p);
        if (m <= 0) {
            // No half-made delete: the pieces made go again and the line set stays.
            for (object_id k : made) seg_delete(k);
            undo_end_group();
            KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            return kFail;
        }
        made.push_back(m);
    }
    if (made.empty()) {
        obj_set_flag(id, OBJ_DELETED, 1);
        undo_end_group();
        return 0;
    }
    osl_replace_and_delete(id, made[0], 0);
    undo_end_group();
    KroEditDraw(made[0], mode);
    *first = made[0];
    if (made.size() > 1) {
        *second = made[1];
        const KRO_OSL_OBJECT item{made[1], 0, 0};
        KroOslAdd(nullptr, &item, static_cast<int16_t>(KRO_FALSE));
        KroEditDraw(made[1], mode);
    }
    return static_cast<int16_t>(made.size());
}

// least form: fixing double-line corners and joints: not built yet.
int32_t cmd_fix_parallel(int16_t) { return not_available_yet(-99); }

// least form: opening segments: not built yet.
int32_t cmd_open_segment(int16_t) { return not_available_yet(-99); }

// least form: closing segments: not built yet.
int32_t cmd_close_segment(int16_t) { return not_available_yet(-99); }

// least form: deleting segments: not built yet.
int32_t cmd_delete_segment(int16_t) { return not_available_yet(-99); }
