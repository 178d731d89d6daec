// The selection tools that act at once on the drawing's selection: the previous
// selection and All.
#include <cstdint>

#include "api/api_list_ops.h"
#include "api/api_osl.h"
#include "frame/app_record.h"
#include "frame/dispatch.h"
#include "frame/drawing_records.h"
#include "input/least_frame_input.h"
#include "kro_constants.h"
#include "store/store.h"

void sel_restore_previous() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return;
    KroObjDraw(nullptr, KRO_OBJECT_COLOR);
    osl_restore_previous(cur_krd->selection);
    KroObjDraw(nullptr, KRO_HIGHLIGHT);
    app->selection_changed = 1;
    sel_menu_refresh();
}

void select_all() {
    if (cur_krd == nullptr) return;
    KroOslClear(nullptr);
    walk_filter_selectable(1);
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
