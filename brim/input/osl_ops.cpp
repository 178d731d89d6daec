// Operations over selection lists.
#include "input/osl_ops.h"

#include <vector>

#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "store/transform.h"
#include "display/drawers.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "store/vertex_layout.h"
#include "display/drawers.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/vertex_layout.h"
#include "store/osl_internal.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// The ids of the list's entries (whole objects only, or all), taken before an operation
// that may take entries out of the list while it runs.
std::vector<int32_t> listed_ids(osl* list, bool whole_only) {
    std::vector<int32_t> ids;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0)
        if (!whole_only || vcount == 0) ids.push_back(id);
    return ids;
}

// In the colours a redraw gives it (-1): its layer's or its own, and an instance's
// members their own. The record's colour word alone would draw an object coloured by its
// layer (0) in the background colour, and every member of an instance in one colour.
void draw_own_colour(const object_header* r) {
    if (app->mode_3d) draw_obj_3d(r, -1);
    else draw_obj_2d(r, -1);
}


}  // namespace

int osl_drop_locked(osl* list) {
    if (list == nullptr || cur_krd == nullptr) return -99;
    osl_save_previous(list);
    int result = 0;
    bool told = false;
    const int32_t used = list->count;
    int32_t seen = 0;
    for (int32_t slot = 0; slot < list->capacity && seen < used; ++slot) {
        osl_entry* e = &list->entries[slot];
        if (e->id == kOslFree) continue;
        ++seen;
        object_header* r = nullptr;
        if (obj_locate(e->id, &r) != 0 || r == nullptr) {
            result = -99;
            continue;
        }
        const int layer = r->layer;
        if (layer < 0 || layer >= cur_krd->layer_count || !cur_krd->layers[layer].locked) continue;
        if (!told) {
            KroPutErrorMsg(get_string(2920));
            told = true;
        }
        draw_own_colour(r);
        osl_free_entry(list, e);
    }
    if (list == cur_krd->selection) app->selection_changed = 1;
    return result;
}

int osl_delete_objects(osl* list) {
    if (list == nullptr) return -99;
    for (const int32_t id : listed_ids(list, true)) obj_remove(id);
    return 0;
}

int osl_set_flag(osl* list, int bit, int op) {
    if (list == nullptr) return -99;
    undo_begin_group();
    for (const int32_t id : listed_ids(list, false)) obj_set_flag(id, bit, op);
    undo_end_group();
    return 0;
}

int osl_mark_deleted(osl* list) { return osl_set_flag(list, OBJ_DELETED, 1); }

namespace {

// The selected vertices of the list's current run (at most vcount of them).
std::vector<int> run_vertices(const osl* list, int16_t vcount) {
    std::vector<int> run;
    if (list->run_start < 0) return run;
    const int n = vcount < list->run_length ? vcount : list->run_length;
    for (int i = 0; i < n; ++i) run.push_back(list->vertices[list->run_start + i]);
    return run;
}

bool in_run(const std::vector<int>& run, int v) {
    for (const int k : run)
        if (k == v) return true;
    return false;
}

}  // namespace

int osl_move_vertices_entry(osl* list, int32_t id, int16_t vcount, int command, int32_t bx, int32_t by) {
    object_header* r = nullptr;
    if (list == nullptr || obj_locate(id, &r) != 0 || r == nullptr || r->type != KIND_LINESET) return -99;
    vertex_layout v;
    if (!lineset_layout_of(r, &v)) return -99;
    const int last = v.count + 1;
    const std::vector<int> run = run_vertices(list, vcount);
    auto add = [&](int a, int16_t ra, int b, int16_t rb) {
        if (a < 1 || b > last) return 0;
        const int before = rband_count();
        rband_add_lineset_segment(r, a, ra, b, rb, bx, by);
        return rband_overflow() && rband_count() == before ? -99 : 0;
    };
    for (const int vx : run) {
        const bool next_moves = in_run(run, vx + 1);
        if (command == 1120) {
            if (!in_run(run, vx - 1) && add(vx - 1, 0, vx, 1) != 0) return -99;
            if (add(vx, 1, vx + 1, next_moves ? 1 : 0) != 0) return -99;
        } else if (next_moves && add(vx, 1, vx + 1, 1) != 0) {
            return -99;
        }
    }
    return 0;
}

int osl_move_vertices(osl* list, int command, int32_t bx, int32_t by) {
    const bool done = osl_each_entry(list, [&](osl* l, int32_t id, int16_t vcount) {
        if (vcount > 0) return osl_move_vertices_entry(l, id, vcount, command, bx, by) == 0;
        const int before = rband_count();
        rband_add_object_by_id(id, bx, by);
        return !(rband_overflow() && rband_count() == before);
    });
    return done ? 0 : -99;
}

int32_t osl_move_lineset_vertices(osl* list, int32_t id, int16_t vcount, int32_t dx, int32_t dy) {
    object_header* r = nullptr;
    if (list == nullptr || obj_locate(id, &r) != 0 || r == nullptr || r->type != KIND_LINESET) return id;
    vertex_layout v;
    if (!lineset_layout_of(r, &v) || list->run_start < 0 || list->run_length > v.count + 2) return id;
    const int last = v.count + 1;
    // Every vertex in absolute coordinates, the selected ones displaced.
    std::vector<int32_t> xs(static_cast<size_t>(last)), ys(static_cast<size_t>(last));
    for (int i = 1; i <= last; ++i) {
        int16_t pen = 0;
        lineset_get_vertex(r, i, &xs[i - 1], &ys[i - 1], &pen);
    }
    for (const int k : run_vertices(list, vcount)) {
        if (k < 1 || k > last) continue;
        xs[k - 1] = geo::clamp32(int64_t{xs[k - 1]} + dx);
        ys[k - 1] = geo::clamp32(int64_t{ys[k - 1]} + dy);
    }
    // The rebuilt record: the same header and body, the vertices rewritten from the new
    // first vertex (the reference point).
    std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + r->bytecn);
    auto* copy = reinterpret_cast<object_header*>(rec.data());
    vertex_layout cv;
    lineset_layout_of(copy, &cv);
    uint8_t* entries = const_cast<uint8_t*>(cv.entries);
    const int skip = cv.stride == 14 ? 2 : 0;
    copy->pos_x = xs[0], copy->pos_y = ys[0];
    for (int i = 2; i <= last; ++i) {
        uint8_t* e = entries + (i - 2) * cv.stride + skip;
        put_le32(e, geo::clamp32(int64_t{xs[i - 1]} - xs[0]));
        put_le32(e + 4, geo::clamp32(int64_t{ys[i - 1]} - ys[0]));
    }
    const object_header head = *copy;
    const int32_t link = r->link;
    const int16_t spare[3] = {r->spare1, r->spare2, r->spare3};
    obj_mark_modified(r);

    undo_begin_group();
    const int32_t t = obj_begin(head.type, head.layer, head.page_kind);
    object_header* built = nullptr;
    object_id made = kStoreOff;
    if (t != kStoreOff && obj_locate(t, &built) == 0) {
        obj_copy_header(built, &head);
        built->bytecn = kObjHeaderBytes;
        const int body = static_cast<int>(rec.size()) - kObjHeaderBytes;
        if (body > 0 && obj_add_data(t, rec.data() + kObjHeaderBytes, body) == kStoreOff) obj_end(t, 0, 0, 0);
        else made = obj_end(t, 1, 0, 0);
    } else if (t != kStoreOff) {
        obj_end(t, 0, 0, 0);
    }
    if (made == 0 || made == kStoreOff) {
        undo_end_group();
        error_box(get_string(1337));
        return id;
    }
    object_header* h = nullptr;
    if ((head.app_flags & APP_DB_KEY) && obj_locate(made, &h) == 0) {
        char key[256] = {};
        obj_db_key_copy(h, key);
        // A relation that cannot follow the new line set would be left behind with the
        // old one deleted: the move is given up (the new line set never logged) and the
        // old line set stands as it was.
        if (store_key_relation_moved.ask(static_cast<int16_t>(KRO_ERROR), key, id, made) == KRO_ERROR) {
            obj_remove(made);
            undo_end_group();
            error_box(get_string(7082));
            return id;
        }
    }
    undo_log_create(made);
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    osl_replace_and_delete(id, made, 0, 0);
    undo_end_group();
    obj_recalc_extents(made);
    if (obj_locate(made, &h) == 0) {
        h->link = link;
        h->spare1 = spare[0], h->spare2 = spare[1], h->spare3 = spare[2];
    }
    return made;
}
