// The selection tools of the selection bar: their table and availability, the pressed
// tool, and the tools that act at once on the drawing's selection (LAST, the previous
// selection and All).
#include <cstdint>

#include "display/draw_interface.h"
#include "input/point3d.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "store/osl_interface.h"
#include "core/key_poll.h"
#include "core/menus.h"
#include "core/wait_cursor.h"
#include "display/drawers.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/status.h"  // status_msg
#include "input/idle_select.h"
#include "input/coord_entry.h"
#include "input/rubber_band.h"
#include "input/select_record.h"
#include "input/snap.h"
#include "store/vertex_layout.h"
#include "input/select_tools.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "quillan.h"
#include "store/store.h"

namespace {

// Ties the 14 tool indexes of the selection bar to command ids and carries out the tools that
// change the selection at once. The position in this table is the index used for mask bits, for
// the enabled flags and, below 6, for the selection mode. The acting functions work on the current
// drawing's selection list, redraw what changed and set selection_changed.
constexpr int16_t kToolIds[kSelToolCount] = {155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168};
constexpr int16_t kIdleCommand = 412;

}  // namespace

int16_t seltool_id(int16_t index) { return index >= 0 && index < kSelToolCount ? kToolIds[index] : -1; }

int16_t seltool_index(int16_t id) {
    for (int16_t i = 0; i < kSelToolCount; ++i)
        if (kToolIds[i] == id) return i;
    return -1;
}

question<int32_t> selection_sql_available{};

int16_t seltool_available(int mask) {
    // Keeps the low 14 bits, so -1 becomes 16383 and fits an int16_t.
    int16_t m = static_cast<int16_t>(mask & ((1 << kSelToolCount) - 1));
    const bool database = cur_settings != nullptr && cur_settings->db_name[0] != '\0';
    // Without a database the SQL question is not asked at all.
    if (!database || selection_sql_available.ask(KRO_ERROR) != KRO_OK) m &= ~(1 << 8);
    if (!database) m &= ~((1 << 7) | (1 << 6));
    // Starting from -1 in 2D without a database, bits 8, 7, 6 and 5 go: 16383 - 256 - 192 - 32 =
    // 15903.
    if (app->mode_3d) m &= ~((1 << 3) | (1 << 4));
    else m &= ~(1 << 5);
    return m;
}

void seltool_enable(int mask) {
    const int16_t m = seltool_available(mask);
    for (int i = 0; i < kSelToolCount; ++i) app->selection_tools_enabled[i] = (m >> i) & 1 ? 1 : 0;
    CTbrUpdateSelectionToolEnable(app->selection_tools_enabled);
}

void seltool_state() {
    // Modes outside 0 to 5 have no button to press, and the range test also guards the table
    // index.
    if (app->selection_tool >= 0 && app->selection_tool < 6) CTbrUpdateSelectionToolState(kToolIds[app->selection_tool]);
}

int16_t select_last(object_id* id) {
    *id = 0;
    if (cur_settings == nullptr || cur_settings->id_counter <= 1) return -99;
    // Sequence numbers are tried from the newest down, and for each one the pages from the highest
    // down. Esc is polled once per sequence number.
    for (int32_t seq = cur_settings->id_counter - 1; seq >= 0; --seq) {
        if (KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) {
            status_msg("");
            return -98;
        }
        for (int32_t page = cur_settings->highest_page; page >= 0; --page) {
            object_header* r = nullptr;
            const object_id candidate = objid_make(seq, page);
            if (obj_locate(candidate, &r) != 0 || r == nullptr || (r->flags & (OBJ_DELETED | OBJ_PURGE)) != 0) continue;
            // The newest live object decides this sequence number; one of the other
            // program mode sends the search to the next lower number.
            if (kind_is_3d(r->type) != (app->mode_3d != 0)) break;
            *id = candidate;
            return 0;
        }
    }
    return -99;
}

int16_t seltool_last() {
    cursor_wait_begin();
    object_id id = 0;
    const int16_t found = select_last(&id);
    // The wait cursor ends before any return or message box, so no path leaves it on.
    cursor_wait_end();
    if (found == -98) return 0;
    if (found != 0) {
        error_box(get_string(3106));
        return 0;
    }
    osl* list = cur_krd->selection;
    const KRO_OSL_OBJECT item{id, 0, 0};
    object_header* r = nullptr;
    // select_last hands back the id alone, so the header needed for drawing is looked up again.
    if (obj_locate(id, &r) != 0) return 0;
    if (sel_state.remove) {
        if (osl_remove(list, &item) == 0) {
            // As a redraw colours it.
            if (app->mode_3d) draw_obj_3d(r, -1);
            else draw_obj_2d(r, -1);
        }
        return 1;
    }
    if (!sel_state.add) {
        // Recorded while the list still has its objects; after the clear there would be nothing to
        // record.
        sel_record_clear(list);
        // The old selection gets its normal colour back while the list can still say which objects
        // it holds.
        if (app->mode_3d) KroObjDraw(nullptr, KRO_OBJECT_COLOR), osl_clear(list);
        else osl_unhighlight_clear(list, kIdleCommand);
    }
    // Highlighted only when the list took the object.
    if (osl_add(list, &item, 1) == 0) {
        if (app->mode_3d) draw_obj_3d(r, app->highlight_color);
        else draw_obj_2d(r, app->highlight_color);
    }
    app->selection_changed = 1;
    return 1;
}

void sel_restore_previous() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return;
    // Normal colour first, for the objects about to leave the list; the highlight follows once the
    // earlier list is back.
    KroObjDraw(nullptr, KRO_OBJECT_COLOR);
    osl_restore_previous(cur_krd->selection);
    KroObjDraw(nullptr, KRO_HIGHLIGHT);
    app->selection_changed = 1;
    sel_menu_refresh();
}

void select_all() {
    if (cur_krd == nullptr) return;
    KroOslClear(nullptr);
    // The filter stays on for later walks until it is reset, so the loop is left by break and not
    // by return.
    walk_filter_selectable(1);
    // Makes the walk begin at the first object instead of continuing an earlier one.
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        // 2D objects in 2D mode, 3D objects in 3D mode; never definitions.
        if (r->type == KIND_MASTER || r->type == KIND_AUX_DATA || kind_is_3d(r->type) != (app->mode_3d != 0)) continue;
        const KRO_OSL_OBJECT item{r->segid, 0, 0};
        if (KroOslAdd(nullptr, &item, static_cast<int16_t>(KRO_FALSE)) == static_cast<int16_t>(KRO_ERROR)) break;
    }
    walk_filter_selectable(0);
    KroObjDraw(nullptr, KRO_HIGHLIGHT);
    app->selection_changed = 1;
}
