// Edits of the drawing's selection through the transform engine.
#include "edit/edit_selection.h"

#include "api/api_edit.h"
#include "api/api_list_edits.h"
#include "core/drawing_records.h"
#include "display/draw_interface.h"
#include "store/transform.h"
#include "store/osl.h"
#include "input/osl_ops.h"
#include "kro_constants.h"
#include "core/layer_entry.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

constexpr int16_t kErase = static_cast<int16_t>(KRO_ERASE);

int16_t draw_mode(sel_draw d) {
    // Only highlight is singled out, so none would come out as the object colour; draw() filters
    // none before calling this.
    return static_cast<int16_t>(d == sel_draw::highlight ? KRO_HIGHLIGHT : KRO_OBJECT_COLOR);
}

void draw(object_id id, sel_draw d) {
    if (d != sel_draw::none) KroEditDraw(id, draw_mode(d));
}

// Logs a 2D move of one object (and of the line set's linked object, which the engine
// moved with it).
void log_move(object_id id, int32_t dx, int32_t dy) {
    const int32_t d[2] = {dx, dy};
    undo_log_change(id, UNDO_MOVE_2D, d, nullptr);
}

// Runs change on each whole object inside one undo group and counts the false results. The ids are
// collected into a vector before the first change, so the loop doesn't walk the selection list
// while change replaces objects. A refusal doesn't stop the loop, so change must itself redraw
// whatever it erased before returning false.
template <class F>
int each_whole(F change) {
    int refused = 0;
    undo_begin_group();
    for (object_id id : sel_whole_objects())
        if (!change(id)) ++refused;
    undo_end_group();
    return refused;
}

// Turns or scales one object in place of the old drawing: the result drawn highlighted.
bool replace_drawn(object_id id, object_id result) {
    // The caller has already erased the old drawing, so a refusal must put the old id back on
    // screen. On success the result is drawn instead, since it may be a different id.
    if (result == kStoreOff) {
        KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
        return false;
    }
    KroEditDraw(result, static_cast<int16_t>(KRO_HIGHLIGHT));
    return true;
}

}  // namespace

std::vector<object_id> sel_whole_objects() {
    std::vector<object_id> ids;
    osl* list = cur_krd != nullptr ? cur_krd->selection : nullptr;
    if (list == nullptr || list->count == 0) return ids;
    ids.reserve(static_cast<size_t>(list->count));
    // Runs to capacity, not count, because free slots can lie between used ones: with two entries
    // in slots 0 and 5, stopping at count 2 would miss the second. A nonzero vcount marks an entry
    // with only some vertices selected.
    for (int32_t i = 0; i < list->capacity; ++i) {
        const osl_entry& e = list->entries[i];
        if (e.id != kOslFree && e.id != 0 && e.vcount == 0) ids.push_back(e.id);
    }
    return ids;
}

// The sel_ edits below don't call this themselves, so a command that must spare locked layers
// calls it first. Without a drawing, selection or layer table it drops nothing and returns 0.
int sel_drop_locked() {
    osl* list = cur_krd != nullptr ? cur_krd->selection : nullptr;
    if (list == nullptr || cur_krd->layers == nullptr) return 0;
    const int32_t before = list->count;
    osl_drop_locked(list);
    return static_cast<int>(before - list->count);
}

int sel_move_2d(int32_t dx, int32_t dy, sel_draw d) {
    return each_whole([&](object_id id) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) return false;
        // Read before the move, so that the logging afterwards doesn't depend on h once the engine
        // has run.
        const object_id linked = h->type == KIND_LINESET ? h->attr_segid : 0;
        if (d != sel_draw::none) KroEditDraw(id, kErase);
        if (obj_move_2d(id, dx, dy) != 0) {
            draw(id, d);
            return false;
        }
        // A link of 0 or to the object itself is skipped; otherwise a self-link would log the same
        // displacement twice.
        if (linked != 0 && linked != id) log_move(linked, dx, dy);
        log_move(id, dx, dy);
        draw(id, d);
        return true;
    });
}

int sel_dup_2d(int64_t dx, int64_t dy, std::vector<object_id>* made, sel_draw d) {
    const std::vector<object_id> ids = sel_whole_objects();
    // Checked before the casts below, which would otherwise change the value. With four whole
    // objects and dx = 3000000000, above 2147483647, nothing is copied and the result is 4.
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return static_cast<int>(ids.size());
    // Associative objects are made anew over the copies of what they measure, never
    // copied as records that would share their library data with the original.
    std::vector<int32_t> copies;
    // Turns the engine's status into an id, with 0 standing for a failed copy.
    const auto copy = [](int32_t id, int32_t x, int32_t y, int16_t) -> int32_t {
        object_id c = 0;
        return obj_dup_move_2d(id, x, y, 0, &c) == 0 ? c : 0;
    };
    const int refused = objects_dup_2d(std::vector<int32_t>(ids.begin(), ids.end()), static_cast<int32_t>(dx),
                                       static_cast<int32_t>(dy), static_cast<int16_t>(KRO_OBJECT_COLOR), copy, &copies);
    for (int32_t c : copies) {
        // Appended without clearing, so ids already in the caller's vector stay.
        if (made != nullptr) made->push_back(c);
        draw(c, d);
    }
    return refused;
}

int sel_rotate_2d(int32_t cx, int32_t cy, double angle) {
    return each_whole([&](object_id id) {
        KroEditDraw(id, kErase);
        return replace_drawn(id, obj_rotate_2d(id, cx, cy, angle));
    });
}

int sel_rotate_each_2d(double angle) {
    return each_whole([&](object_id id) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) return false;
        // The centre is copied out before the object is erased and turned. A failed obj_get
        // returns before the erase, so nothing needs redrawing.
        const int32_t cx = h->pos_x, cy = h->pos_y;
        KroEditDraw(id, kErase);
        return replace_drawn(id, obj_rotate_2d(id, cx, cy, angle));
    });
}

// One fixed point serves all objects, so the gaps between them scale too: with fx = 2, a point 10
// from px ends up 20 from it.
int sel_scale_2d(int32_t px, int32_t py, double fx, double fy) {
    return each_whole([&](object_id id) {
        KroEditDraw(id, kErase);
        return replace_drawn(id, obj_scale_about_2d(id, px, py, fx, fy));
    });
}

int sel_scale_each_2d(double fx, double fy) {
    return each_whole([&](object_id id) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) return false;
        // Each object scales about its own reference point, so that point stays put and the
        // spacing between reference points is kept.
        const int32_t px = h->pos_x, py = h->pos_y;
        KroEditDraw(id, kErase);
        return replace_drawn(id, obj_scale_about_2d(id, px, py, fx, fy));
    });
}

int objects_mirror_2d(std::vector<object_id>* ids, const int32_t a[2], const int32_t b[2]) {
    int refused = 0;
    undo_begin_group();
    // Taken by reference so that a new id replaces the old one in the caller's vector; a refused
    // object keeps its id and is redrawn.
    for (object_id& id : *ids) {
        KroEditDraw(id, kErase);
        const object_id result = obj_mirror_2d(id, a, b);
        if (result == kStoreOff) {
            ++refused;
            KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            continue;
        }
        id = result;
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    undo_end_group();
    return refused;
}

int sel_move_3d(int32_t dx, int32_t dy, int32_t dz, sel_draw d) {
    return each_whole([&](object_id id) {
        if (d != sel_draw::none) KroEditDraw(id, kErase);
        if (obj_move_3d(id, dx, dy, dz) != 0) {
            draw(id, d);
            return false;
        }
        const int32_t v[3] = {dx, dy, dz};
        // Logged only once the move has succeeded, so a refused object leaves no displacement for
        // undo to reverse.
        undo_log_change(id, UNDO_MOVE_3D, v, nullptr);
        draw(id, d);
        return true;
    });
}

// The originals are neither erased nor redrawn. A refused copy adds nothing to made, so its
// positions needn't match those of the selection.
int sel_dup_3d(int32_t dx, int32_t dy, int32_t dz, std::vector<object_id>* made, sel_draw d) {
    int refused = 0;
    undo_begin_group();
    for (object_id id : sel_whole_objects()) {
        object_id copy = 0;
        if (obj_dup_move_3d(id, dx, dy, dz, 0, &copy) != 0) {
            ++refused;
            continue;
        }
        if (made != nullptr) made->push_back(copy);
        draw(copy, d);
    }
    undo_end_group();
    return refused;
}

int sel_rotate_3d(const int32_t base[3], const double angles[3]) {
    return each_whole([&](object_id id) {
        KroEditDraw(id, kErase);
        return replace_drawn(id, obj_turn_3d(id, base, angles));
    });
}
