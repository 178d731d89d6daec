// Drawing, deleting and undeleting every object of a selection list.
//
// An aborted delete leaves exactly the objects it did not reach in the list: the entries
// of the objects it deleted are freed, whatever the count, so that no deleted object
// stays selected and no live one is dropped.
#include "api/api_list_ops.h"

#include <vector>

#include "api/api_edit.h"
#include "core/key_poll.h"
#include "core/recording.h"
#include "display/drawers.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/assoc_records.h"
#include "store/object_queries.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"


namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int kAbortEvery = 200;

osl* own_list() { return cur_krd != nullptr ? cur_krd->selection : nullptr; }

// NULL is the drawing's own list; null when there is none.
osl* resolve(osl* list) { return list != nullptr ? list : own_list(); }

// The whole-object entries of a list, in scan order.
std::vector<int32_t> whole_objects(osl* list) {
    std::vector<int32_t> ids;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0)
        if (vcount == 0) ids.push_back(id);
    return ids;
}

// An object on a locked layer is left out of the delete, as of every other edit.
bool on_locked_layer(const object_header* h) {
    return cur_krd->layers != nullptr && h->layer >= 0 && h->layer < cur_krd->layer_count &&
           cur_krd->layers[h->layer].locked != 0;
}

}  // namespace

extern "C" {

int16_t KroObjDelete(osl* list) {
    osl* l = resolve(list);
    if (l == nullptr || l->count == 0) return kError;
    const bool own = l == own_list();
    const std::vector<int32_t> ids = whole_objects(l);
    std::vector<int32_t> deleted;
    bool aborted = false;
    bool locked_told = false;
    // The own list is tidied once at the end, not entry by entry under the scan.
    app->osl_replacing = own ? 1 : 0;
    undo_begin_group();
    int16_t saved_recording = 0;
    macro_record_pause(&saved_recording);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i % kAbortEvery == 0 && KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) {
            aborted = true;
            break;
        }
        object_header* h = nullptr;
        if (obj_get(ids[i], &h) != 0) continue;
        if (on_locked_layer(h)) {
            if (!locked_told) KroPutErrorMsg(get_string(2920));
            locked_told = true;
            continue;
        }
        if (KroEditDelete(ids[i]) != KRO_OK) break;
        deleted.push_back(ids[i]);
    }
    macro_record_resume(saved_recording);
    assoc_update_modified();
    undo_end_group();
    app->osl_replacing = 0;
    if (aborted || deleted.size() < ids.size()) {
        for (const int32_t id : deleted) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_remove(l, &item);
        }
    } else {
        osl_clear(l);
    }
    if (own) app->selection_changed = 1;
    if (own && macro_rec.recording) {
        if (macro_rec.verbose) {
            macro_write_comment(get_string(12278));
            macro_write_comment(get_string(12279));
        }
        macro_write_line(get_macro_string(518));
    }
    return kOk;
}

int16_t KroObjDeleteUndo(osl* list, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, int16_t mode) {
    if (mode != KRO_QUERY && mode != KRO_RESTORE && mode != KRO_LEAVEALONE) return kError;
    if (list == nullptr) return undelete_in_window(c1, c2, mode);
    if (list->count == 0) return kError;
    const std::vector<int32_t> ids = whole_objects(list);
    int16_t saved_recording = 0;
    macro_record_pause(&saved_recording);
    undo_begin_group();
    for (const int32_t id : ids) KroEditDeleteUndo(id);
    undo_end_group();
    macro_record_resume(saved_recording);
    return kOk;
}

}  // extern "C"
