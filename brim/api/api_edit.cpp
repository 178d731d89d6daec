// The developer interface's single-object edits that belong to no other family.
//
// Deleting an associative object deletes its aux record through kr_assoc whichever call
// deletes it, and bringing it back brings its aux record and kr_assoc state back, so
// that the associative update never meets an object it cannot read.
#include "api/api_edit.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "api/api_builders.h"
#include "api/api_settings.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "store/assoc_records.h"
#include "store/transform.h"
#include "display/drawers.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "store/vertex_layout.h"
#include "store/osl.h"
#include "input/select2d.h"
#include "kro_constants.h"
#include "kra.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"


namespace {

constexpr int16_t kOk16 = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError16 = static_cast<int16_t>(KRO_ERROR);

object_header* live(int32_t id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 ? h : nullptr;
}

void record_id(int32_t comment1, int32_t comment2, int32_t templ, int32_t id) {
    if (!macro_rec.recording) return;
    if (macro_rec.verbose) {
        if (comment1) macro_write_comment(get_string(comment1));
        if (comment2) macro_write_comment(get_string(comment2));
    }
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), {id}) > 0) macro_write_line(line);
}

// The aux record an associative object keeps its state in; 0 for other objects.
object_id assoc_aux_of(const object_header* h) {
    if (h->type != KIND_ASSOC || h->bytecn < kObjHeaderBytes + 8) return 0;
    return read_i32(obj_data(h) + 4);
}

// Deletes one object (erased, flagged, its associative state released); false when the
// store refused.
bool delete_object(int32_t id) {
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    if (obj_set_flag(id, OBJ_DELETED, 1) == kStoreOff) return false;
    object_header* h = nullptr;
    if (obj_lookup(id, &h) != 0) return false;
    if (const object_id aux = assoc_aux_of(h); aux != 0) {
        if (assoc_library.remove != nullptr) assoc_library.remove(obj_data(h));
        obj_set_flag(aux, OBJ_DELETED, 1);
    }
    return true;
}

// The newest object that is live, on a shown layer and of the current 2D or 3D mode.
object_id newest_object() {
    object_id best = 0;
    int best_seq = -1;
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        if (kind_is_3d(h->type) != (app->mode_3d != 0)) continue;
        if (layer_walk_test(0, 1, 0, h->layer) != 0) continue;  // a hidden layer
        if (objid_seq(h->segid) > best_seq) {
            best_seq = objid_seq(h->segid);
            best = h->segid;
        }
    }
    app->walk_restart = 1;
    return best;
}

// A line set's vertices with their pen flags (vertex 1 first).
struct vertex {
    KRO_DD_POINT p;
    int16_t pen;
};

std::vector<vertex> vertices_of(const object_header* h) {
    std::vector<vertex> out;
    int32_t x, y;
    int16_t pen;
    for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) out.push_back({{x, y}, pen});
    return out;
}

// The colour current while combining or exploding, put back on every path.
struct colour_kept {
    int16_t saved = KroGetCurColor();
    ~colour_kept() { KroSetCurColor(saved); }
};

// A line set through the points with the pens, committed: its id, or 0 (nothing left
// under construction).
object_id build_lineset(const object_header& pen_of, const std::vector<vertex>& points) {
    if (lineset_begin(points[0].p.x, points[0].p.y, pen_of.layer, pen_of.style, pen_of.weight, nullptr) != 0) return 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (lineset_add_vertex(points[i].pen, points[i].p.x, points[i].p.y) == kBuildNone) return 0;
    }
    const object_id id = lineset_end(1, 0);
    return objid_is_stored(id) ? id : 0;
}

// The kind word (first spare) and area-fill flag (second spare) of a line set follow it
// into its replacement; explode's pieces are not filled.
void copy_line_words(const object_header& from, object_id to, bool fill) {
    object_header* h = nullptr;
    if (obj_lookup(to, &h) != 0) return;
    h->spare1 = from.spare1;
    h->spare2 = fill ? from.spare2 : 0;
}

// A line set built in place of a keyed one carries no key: it is committed once more with
// the keyed line set's key bytes, in the keyed one's place, so that its database relation
// follows (or the conflict is said) and the keyed one leaves every list, deleted. The
// keyless build is deleted. The id that stands for the result: the keyed copy, or `made`
// as it was when `keyed` carries no key or the copy cannot be made.
object_id carry_key(object_id keyed, object_id made) {
    object_header* k = nullptr;
    object_header* m = nullptr;
    if (obj_lookup(keyed, &k) != 0 || !(k->app_flags & APP_DB_KEY) || obj_lookup(made, &m) != 0) return made;
    int key = cur_settings != nullptr ? cur_settings->db_key_length : 0;
    if (key < 0) key = 0;
    if (key > k->bytecn - kObjHeaderBytes) key = k->bytecn - kObjHeaderBytes;
    const auto* kb = reinterpret_cast<const uint8_t*>(k);
    const std::vector<uint8_t> key_bytes(kb + k->bytecn - key, kb + k->bytecn);
    const auto* mb = reinterpret_cast<const uint8_t*>(m);
    std::vector<uint8_t> record(mb, mb + m->bytecn);
    record.insert(record.end(), key_bytes.begin(), key_bytes.end());
    if (record.size() > static_cast<size_t>(obj_max_record_bytes())) return made;
    auto* h = reinterpret_cast<object_header*>(record.data());
    h->bytecn = static_cast<int16_t>(record.size());
    h->app_flags = static_cast<int16_t>(h->app_flags | APP_DB_KEY);
    const object_id carried = obj_commit_rebuilt(keyed, record);
    if (carried == kStoreOff || carried == 0) return made;
    obj_set_flag(made, OBJ_DELETED, 1);
    return carried;
}

// Brings a deleted object (and an associative object's aux record) back, logged as a
// creation so that undo deletes it again and redo brings it back.
bool bring_back(object_id id) {
    if (obj_set_flag(id, OBJ_DELETED, 0) == kStoreOff) return false;
    undo_log_create(id);
    object_header* h = nullptr;
    if (obj_lookup(id, &h) == 0) {
        if (const object_id aux = assoc_aux_of(h); aux != 0) {
            obj_set_flag(aux, OBJ_DELETED, 0);
            if (obj_lookup(id, &h) == 0 && assoc_library.load != nullptr) assoc_library.load(obj_data(h));
        }
    }
    return true;
}

}  // namespace

edit_group::edit_group() : opened(!undo_group_is_open()) {
    if (opened) undo_begin_group();
}

edit_group::~edit_group() {
    if (opened) undo_end_group();
}

extern "C" {

int16_t KroEditDelete(int32_t id) {
    if (live(id) == nullptr) return KRO_ERROR;
    {
        edit_group group;
        if (!delete_object(id)) return KRO_ERROR;
    }
    assoc_update_modified();
    record_id(12219, 12220, 495, id);
    return KRO_OK;
}

int16_t KroEditDeleteLast() {
    const object_id id = newest_object();
    if (id == 0) return KRO_ERROR;
    {
        edit_group group;
        if (!delete_object(id)) return KRO_ERROR;
    }
    assoc_update_modified();
    if (macro_rec.recording) macro_write_line(get_macro_string(494));
    return KRO_OK;
}

int16_t KroEditDeleteUndo(int32_t id) {
    object_header* h = nullptr;
    if (obj_lookup(id, &h) != 0 || !(h->flags & OBJ_DELETED)) return KRO_ERROR;
    {
        edit_group group;
        if (!bring_back(id)) return KRO_ERROR;
    }
    record_id(12221, 12222, 496, id);
    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return KRO_OK;
}

int16_t KroEditCircle(int32_t id, int32_t radius, int16_t mode) {
    char word[24];
    if (radius < 0 || !draw_mode_word(mode, word, sizeof word)) return kError16;
    object_header* h = live(id);
    if (h == nullptr || h->type != KIND_CIRCLE || h->bytecn < kObjHeaderBytes + 4) return kError16;
    const int32_t old = read_i32(obj_data(h));
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    undo_log_change(id, UNDO_CIRCLE_RADIUS, &old, &radius);
    if ((h = live(id)) == nullptr) return kError16;
    std::memcpy(obj_data(h), &radius, 4);
    obj_recalc_extents(id);
    if ((h = live(id)) != nullptr) obj_mark_modified(h);
    KroEditDraw(id, mode);
    return kOk16;
}

int16_t KroEditArc(int32_t id, KRO_DD_POINT* start, KRO_DD_POINT* end, int32_t radius, int16_t mode) {
    char word[24];
    if (radius < 1 || !draw_mode_word(mode, word, sizeof word)) return kError16;
    object_header* h = live(id);
    if (h == nullptr || h->type != KIND_ARC || h->bytecn < kObjHeaderBytes + 20) return kError16;
    arc_data arc = arc_data_read(obj_data(h));
    if (arc.radius < 1) return kError16;
    // The ends move along their rays from the centre, truncated toward zero.
    const double f = static_cast<double>(radius) / arc.radius;
    const auto moved = [&](int32_t v, int32_t centre) {
        return static_cast<int32_t>(centre + std::trunc(f * (static_cast<double>(v) - centre)));
    };
    const int32_t cx = h->pos_x, cy = h->pos_y;
    const int32_t old_radius = arc.radius;
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    undo_log_change(id, UNDO_ARC_RADIUS, &old_radius, &radius);
    if ((h = live(id)) == nullptr) return kError16;
    arc.radius = radius;
    arc.start_x = moved(arc.start_x, cx);
    arc.start_y = moved(arc.start_y, cy);
    arc.end_x = moved(arc.end_x, cx);
    arc.end_y = moved(arc.end_y, cy);
    arc_data_write(arc, obj_data(h));
    if (start != nullptr) *start = KRO_DD_POINT{arc.start_x, arc.start_y};
    if (end != nullptr) *end = KRO_DD_POINT{arc.end_x, arc.end_y};
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    obj_extents_2d(h, &x1, &y1, &x2, &y2);
    h->x1 = x1;
    h->y1 = y1;
    h->x2 = x2;
    h->y2 = y2;
    obj_mark_modified(h);
    KroEditDraw(id, mode);
    return kOk16;
}

int32_t KroEditLineCombine(int32_t first, int16_t first_end, int32_t second, int16_t second_end, int32_t* new_id) {
    object_header* a = live(first);
    object_header* b = live(second);
    if (a == nullptr || b == nullptr || first == second || a->type != KIND_LINESET || b->type != KIND_LINESET ||
        new_id == nullptr)
        return KRO_ERROR;
    const object_header first_head = *a;
    const std::vector<vertex> one = vertices_of(a);
    const std::vector<vertex> two = vertices_of(b);
    if (one.empty() || two.empty()) return KRO_ERROR;

    // The first line set walked so that the joint is its last point; a segment keeps the
    // pen of the vertex that ends it in the stored order.
    std::vector<vertex> path;
    if (first_end < 2) {
        for (size_t i = one.size(); i-- > 0;)
            path.push_back({one[i].p, i + 1 < one.size() ? one[i + 1].pen : kPenDraw});
    } else {
        path = one;
    }
    if (second_end == 1) {
        for (size_t i = 0; i < two.size(); ++i) path.push_back({two[i].p, i == 0 ? kPenDraw : two[i].pen});
    } else {
        for (size_t i = two.size(); i-- > 0;)
            path.push_back({two[i].p, i + 1 == two.size() ? kPenDraw : two[i + 1].pen});
    }

    colour_kept colour;
    KroSetCurColor(first_head.color);
    int32_t made = 0;
    KroEditDraw(first, static_cast<int16_t>(KRO_ERASE));
    KroEditDraw(second, static_cast<int16_t>(KRO_ERASE));
    undo_begin_group();
    made = build_lineset(first_head, path);
    if (made != 0) {
        copy_line_words(first_head, made, true);
        // The first line set's key and relation go to the result, which takes its place.
        const object_id carried = carry_key(first, made);
        if (carried == made) osl_replace_and_delete(first, made, 0, 0);
        made = carried;
        osl_replace_and_delete(second, made, 0, 0);
    }
    undo_end_group();
    if (made == 0) return KRO_ERROR;
    KroEditDraw(made, static_cast<int16_t>(KRO_OBJECT_COLOR));
    *new_id = made;
    return KRO_OK;
}

int32_t KroEditLineExplode(int32_t id, int32_t* ids, int32_t capacity) {
    object_header* h = live(id);
    if (h == nullptr || h->type != KIND_LINESET) return KRO_ERROR;
    const object_header head = *h;
    const std::vector<vertex> points = vertices_of(h);
    if (points.size() < 2) return KRO_ERROR;
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    colour_kept colour;
    KroSetCurColor(head.color);
    undo_begin_group();
    std::vector<object_id> pieces;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const object_id piece = build_lineset(head, {{points[k].p, kPenDraw}, points[k + 1]});
        if (piece == 0) {
            undo_end_group();
            return KRO_ERROR;
        }
        copy_line_words(head, piece, false);
        pieces.push_back(piece);
        if (ids != nullptr && static_cast<int32_t>(k) < capacity) ids[k] = piece;
    }
    // The first piece takes the line set's place, its key and its relation.
    const object_id carried = carry_key(id, pieces[0]);
    if (carried == pieces[0]) osl_replace_and_delete(id, pieces[0], 0, 0);
    pieces[0] = carried;
    if (ids != nullptr && capacity > 0) ids[0] = carried;
    for (const object_id piece : pieces) KroEditDraw(piece, static_cast<int16_t>(KRO_OBJECT_COLOR));
    undo_end_group();
    return KRO_OK;
}

}  // extern "C"

namespace {

void record_corner_line(int which, const KRO_DD_POINT& p) {
    int32_t start[3];
    const bool relative = macro_record_relative(start);
    const int32_t base = relative ? 80 + which * 3 : 71 + which * 3;
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(base), {relative ? macro_offset(p.x, start[0]) : p.x}) > 0)
        macro_write_line(line);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(base + 1), {relative ? macro_offset(p.y, start[1]) : p.y}) > 0)
        macro_write_line(line);
}

}  // namespace

int16_t undelete_in_window(const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, int16_t mode) {
    if (c1 == nullptr || c2 == nullptr || cur_krd == nullptr) return kError16;
    // The deleted objects of the selectable layers inside the window, gathered first:
    // bringing one back must not disturb the walk.
    std::vector<object_id> found;
    walk_filter_selectable(1);
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next_by_layer(&h, 1) == 0) {
        if ((h->flags & OBJ_DELETED) && obj_in_window(h, c1->x, c1->y, c2->x, c2->y)) found.push_back(h->segid);
    }
    app->walk_restart = 1;
    walk_filter_selectable(0);
    if (found.empty()) return kError16;
    const auto draw = [](object_id id, int colour) {
        object_header* r = nullptr;
        if (obj_lookup(id, &r) == 0) kind_is_3d(r->type) ? draw_obj_3d(r, colour) : draw_obj_2d(r, colour);
    };
    if (mode == KRO_QUERY) {
        for (const object_id id : found) draw(id, app->highlight_color);
        return kOk16;
    }
    if (mode == KRO_LEAVEALONE) {
        for (const object_id id : found) draw(id, 0);
        return kOk16;
    }
    {
        // One undo step takes every object brought back out of the drawing again.
        edit_group group;
        for (const object_id id : found) bring_back(id);
    }
    for (const object_id id : found) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    if (macro_rec.recording) {
        if (macro_rec.verbose) {
            macro_write_comment(get_string(12255));
            macro_write_comment(get_string(12256));
        }
        record_corner_line(0, *c1);
        record_corner_line(1, *c2);
        char line[320];
        if (kr::format_macro_line(line, sizeof line, get_macro_string(507), {"KRO_RESTORE"}) > 0)
            macro_write_line(line);
    }
    return kOk16;
}
