// Operations over selection lists.
#include "input/osl_ops.h"

#include <vector>

#include "api/least_edit.h"
#include "display/drawers.h"
#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "input/least_input_services.h"
#include "input/osl_internal.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// The scan state of a list, kept around an operation that scans it.
struct scan_keep {
    osl* list;
    osl saved;
    explicit scan_keep(osl* l) : list(l), saved(*l) {}
    ~scan_keep() {
        list->scan_slot = saved.scan_slot;
        list->scan_count = saved.scan_count;
        list->scan_limit = saved.scan_limit;
        list->run_length = saved.run_length;
        list->run_pos = saved.run_pos;
        list->run_start = saved.run_start;
    }
};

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

void draw_own_colour(const object_header* r) {
    if (app->mode_3d) draw_obj_3d(r, r->color);
    else draw_obj_2d(r, r->color);
}

bool widened(int command) { return command == 312 || command == 1001 || command == 1120; }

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

int osl_draw_entry_vertices(osl* list, int32_t id, int16_t vcount, int colour, int command) {
    object_header* r = nullptr;
    if (list == nullptr || list->run_start < 0 || obj_locate(id, &r) != 0 || r == nullptr) return -99;
    const int drawn = colour == -1 ? r->color : colour;
    const int16_t* run = list->vertices + list->run_start;
    const int n = vcount < list->run_length ? vcount : list->run_length;
    auto selected = [&](int v) {
        for (int i = 0; i < n; ++i)
            if (run[i] == v) return true;
        return false;
    };
    // A segment is drawn when its end vertex is drawn to (pen flag not 1, a move).
    auto segment = [&](int a, int b) {
        int32_t x, y;
        int16_t pen = 1;
        if (a < 1 || lineset_get_vertex(r, b, &x, &y, &pen) != 0 || pen == 1) return;
        draw_lineset_segment(r, a, b, drawn);
    };
    for (int i = 0; i < n; ++i) {
        const int v = run[i];
        const bool next_selected = selected(v + 1);
        if (next_selected) segment(v, v + 1);
        if (!widened(command)) continue;
        if (!selected(v - 1)) segment(v - 1, v);
        if (!next_selected) segment(v, v + 1);
    }
    return 0;
}

void osl_draw_vertex_marks(osl* list, int colour, int command) {
    if (list == nullptr && cur_krd != nullptr) list = cur_krd->selection;
    if (list == nullptr) return;
    scan_keep keep(list);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        if (vcount > 0) {
            osl_draw_entry_vertices(list, id, vcount, colour, command);
            continue;
        }
        draw_obj_2d_by_id(id, colour);
    }
}
