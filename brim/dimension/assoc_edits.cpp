// The text and measure edits of associative objects, and the update pass that
// regenerates the associative objects an edit changed.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/not_available.h"
#include "kro_constants.h"
#include "win32.h"
#include "api/api_accessors.h"
#include "core/app_record.h"
#include "display/draw_interface.h"
#include "kra.h"
#include "store/object_header.h"
#include "store/store.h"
#include "lumerk.h"
#include "core/message_boxes.h"

#include <algorithm>
#include <vector>


// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyMeasure() { return not_available_yet(KRO_ERROR); }

// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyTextOfAssocObjects() { return not_available_yet(KRO_ERROR); }

namespace {

int16_t suppressed = 0;
bool running = false;

// Regenerates the associative objects (those on the dirty list, or all of them): 2 when
// every one was regenerated, 3 when one failed. A failing object does not hold up the
// others; the dirty list is kept after a failure, so the next pass tries again.
int16_t update_pass(bool dirty_only) {
    if (suppressed != 0 || cur_krd == nullptr) return 2;
    if (dirty_only && KraAssocObjectsAreDirty() == 5) return 2;
    // Deleting an object that became void runs the edits' own update pass: it waits.
    if (running) return 2;
    running = true;
    std::vector<object_id> ids;
    walk_filter_all(1);
    object_header* r = nullptr;
    app->walk_restart = 1;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_ASSOC && r->bytecn >= kObjHeaderBytes + 14) ids.push_back(r->segid);
    walk_filter_all(0);

    osl* selection = cur_krd->selection;
    bool failed = false;
    for (const object_id id : ids) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) continue;
        if (dirty_only && KraObjectIsDirty(obj_data(h)) == 5) continue;
        if (KraDraw(obj_data(h), -1, h->style, h->weight) != 2) {
            failed = true;
            continue;
        }
        const bool selected = selection != nullptr && KroOslExists(selection, id) == KRO_TRUE;
        if (selected) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslRm(selection, &item);
        }
        int16_t decision = static_cast<int16_t>(KRO_NO);
        if (KraHasModifiedTextObjects(obj_data(h)) == 4) {
            const int16_t highlight = KroGetHighlightColor();
            KroEditDraw(id, static_cast<int16_t>(highlight - 1 > 1 ? highlight - 1 : 2));
            const int keep = yes_no_box(get_string(2036), 1);
            KroEditDraw(id, -1);
            if (keep) decision = static_cast<int16_t>(KRO_YES);
            if (obj_get(id, &h) != 0) continue;
        }
        const int32_t answer = KraUpdate(obj_data(h), dirty_only ? 1 : 0, decision);
        if (answer == 6) {
            KroEditDelete(id);
            continue;
        }
        if (selected) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(selection, &item, static_cast<int16_t>(KRO_TRUE));
        }
        if (obj_get(id, &h) != 0) continue;
        int32_t box[4] = {};
        if (answer != 2 || KraExtents(obj_data(h), box) != 2) {
            failed = true;
            KraDraw(obj_data(h), h->color, h->style, h->weight);
            continue;
        }
        h->x1 = box[0];
        h->y1 = std::min(box[1], box[3]);
        h->x2 = box[2];
        h->y2 = std::max(box[1], box[3]);
        obj_mark_modified(h);
        if (obj_get(id, &h) != 0 || KraDraw(obj_data(h), h->color, h->style, h->weight) != 2) failed = true;
    }
    if (!failed) KraClearDirtyList();
    if (selection != nullptr && KroOslCount(selection) > 0) KroObjDraw(nullptr, -2);
    running = false;
    return failed ? 3 : 2;
}

}  // namespace

extern "C" int16_t KroUpdateModifiedAssocObjects() { return update_pass(true); }

extern "C" int16_t KroUpdateAllAssocObjects() { return update_pass(false); }

extern "C" void KroSuppressAssocUpdates() { suppressed = 1; }

extern "C" void KroEnableAssocUpdates() { suppressed = 0; }
