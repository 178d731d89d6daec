// Selection lists drawn: their whole objects in a colour, and the segments next to their
// selected vertices.
#include "display/draw_lists.h"

#include "core/drawing_records.h"
#include "core/menus.h"
#include "display/drawers.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

// Walks selection lists and redraws what they hold: an entry without vertices as its whole object,
// one with vertices as the edges or segments at them. The vertex numbers lie in an array shared by
// the whole list, and run_start and run_length follow the scan, so an entry's vertices must be
// drawn while the scan stands on it.
bool widened(int command) { return command == 312 || command == 1001 || command == 1120; }

}  // namespace

void osl_draw3d(osl* list, int colour) {
    if (list == nullptr && cur_krd != nullptr) list = cur_krd->selection;
    if (list == nullptr) return;
    // Puts the scan position back on every way out, so a caller may be in the middle of its own
    // walk.
    const osl_scan_keep kept(list);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        if (vcount <= 0) {
            draw_obj_3d_by_id(id, colour);
            continue;
        }
        object_header* r = nullptr;
        if (list->run_start < 0 || obj_locate(id, &r) != 0 || r == nullptr) continue;
        const int16_t* run = list->vertices + list->run_start;
        // Never reads past the current run, even when the entry claims more vertices.
        const int n = vcount < list->run_length ? vcount : list->run_length;
        for (int i = 0; i < n; ++i) draw_vertex_edges_3d(r, run[i], colour);
    }
}

int osl_draw_entry_vertices(osl* list, int32_t id, int16_t vcount, int colour, int command) {
    object_header* r = nullptr;
    if (list == nullptr || list->run_start < 0 || obj_locate(id, &r) != 0 || r == nullptr) return -99;
    // -1 takes the colour in the object's record, without asking the layer table.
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
        // Vertices count from 1, so the neighbour before the first is refused by the test of a,
        // and the one after the last by the failed read.
        if (a < 1 || lineset_get_vertex(r, b, &x, &y, &pen) != 0 || pen == 1) return;
        draw_lineset_segment(r, a, b, drawn);
    };
    // With 2 and 3 selected, only 2-3 is drawn; a widened command adds 1-2 and 3-4. Testing the
    // neighbours keeps 2-3 from being drawn twice, which in XOR would cancel it.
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
    osl_each_entry(list, [&](osl* l, int32_t id, int16_t vcount) {
        if (vcount > 0) osl_draw_entry_vertices(l, id, vcount, colour, command);
        else draw_obj_2d_by_id(id, colour);
        return true;
    });
}

void sel_display_clear() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr || cur_krd->selection->count == 0) return;
    app->selection_changed = 1;
    osl* list = cur_krd->selection;
    if (app->mode_3d == 0) {
        // The objects lose their highlight before they leave the list.
        osl_scan_reset(list);
        int32_t id;
        int16_t vcount;
        while (osl_scan_next(list, &id, &vcount) == 0) draw_obj_2d_by_id(id, -1);
    }
    osl_clear(list);
    sel_menu_refresh();
}
