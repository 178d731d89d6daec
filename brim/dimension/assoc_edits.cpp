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

#include "api/api_builders.h"
#include "api/api_create.h"
#include "symbols/symbol_interface.h"

#include <algorithm>
#include <vector>


// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyMeasure() { return not_available_yet(KRO_ERROR); }

// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyTextOfAssocObjects() { return not_available_yet(KRO_ERROR); }

namespace {

constexpr int16_t kOkResult = static_cast<int16_t>(KRO_OK);
constexpr int16_t kErrorResult = static_cast<int16_t>(KRO_ERROR);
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

namespace {

object_header* assoc_object(int32_t id) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || h->type != KIND_ASSOC || h->bytecn < kObjHeaderBytes + 14) return nullptr;
    return h;
}

void add_made(osl* list, int32_t id) {
    if (list == nullptr || id <= 0) return;
    KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(list, &item, 0);
}

}  // namespace

extern "C" int16_t KroAssocScanInit() { return KraAssocScanInit() == 2 ? kOkResult : kErrorResult; }

extern "C" int16_t KroAssocScan(int32_t id, int16_t* kind, void* buffer) {
    object_header* h = assoc_object(id);
    if (h == nullptr || kind == nullptr || buffer == nullptr) return kErrorResult;
    return KraAssocScan(obj_data(h), h->layer, h->color, h->style, h->weight, kind, buffer) == 2 ? kOkResult
                                                                                                 : kErrorResult;
}

extern "C" int16_t KroGetRegularObjectsFromAssoc(int32_t id, int16_t remove, int16_t layer) {
    if (assoc_object(id) == nullptr) return kErrorResult;
    KroAssocScanInit();
    osl* made = KroCreateLocalOsl(0, nullptr, 0);
    bool failed = made == nullptr, open_line = false;
    // Big enough for the largest interface buffer (a text's).
    alignas(8) uint8_t buffer[sizeof(KRO_TEXT_BUFFER) + 64];
    auto end_line = [&] {
        if (!open_line) return;
        open_line = false;
        const int32_t line = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE),
                                           static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (line <= 0) failed = true;
        add_made(made, line);
    };
    int16_t kind = 0;
    while (!failed && KroAssocScan(id, &kind, buffer) == kOkResult) {
        if (kind == KRO_LINESET) {
            KRO_ASSOC_LINE_BUFFER b;
            std::memcpy(&b, buffer, sizeof b);
            const int16_t on = layer != 0 ? layer : b.layer;
            if (!open_line) {
                if (KroObjStartline(&b.position, on, b.style, b.weight, b.color) != kOkResult) failed = true;
                open_line = true;
            } else {
                KroObjAddtoline(&b.position, static_cast<int16_t>(KRO_MOVETO));
            }
            KroObjAddtoline(&b.end, static_cast<int16_t>(KRO_DRAWTO));
            continue;
        }
        end_line();
        int32_t made_id = KRO_ERROR;
        switch (kind) {
            case KRO_CIRCLE: {
                KRO_CIRCLE_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                KRO_CIRCLE_DEFN d{b.position, static_cast<int16_t>(layer != 0 ? layer : b.layer), b.style, b.weight,
                                  b.color, b.radius};
                made_id = KroObjCreate(static_cast<int16_t>(KRO_2D_CIRCLE), &d, static_cast<int16_t>(KRO_FALSE));
                break;
            }
            case KRO_ARC: {
                KRO_ARC_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                KRO_ARC_DEFN d{b.position, static_cast<int16_t>(layer != 0 ? layer : b.layer), b.style, b.weight,
                               b.color, b.radius, b.start_x, b.start_y, b.end_x, b.end_y};
                made_id = KroObjCreate(static_cast<int16_t>(KRO_2D_ARC), &d, static_cast<int16_t>(KRO_FALSE));
                break;
            }
            case KRO_TEXT: {
                KRO_TEXT_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                KRO_TEXT_DEFN d{};
                d.position = b.position;
                d.layer = static_cast<int16_t>(layer != 0 ? layer : b.layer);
                d.color = b.color;
                d.height = b.height;
                d.char_sp = b.char_sp;
                d.rotation = b.rotation;
                d.width_factor = b.width_factor;
                d.hjus = b.hjus;
                d.vjus = b.vjus;
                d.font = b.font;
                d.slant = b.slant;
                d.length = b.length;
                std::memcpy(d.string, b.string, sizeof d.string);
                made_id = KroObjCreate(static_cast<int16_t>(KRO_2D_TEXT), &d, static_cast<int16_t>(KRO_FALSE));
                break;
            }
            case KRO_SYMBOL: {
                KRO_SYM_GRP_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                if (b.master_sgid <= 0) continue;  // a marker whose master the drawing lacks draws nothing
                const KRO_DDD_POINT at{b.position.x, b.position.y, 0};
                made_id = KroPutInstance1(b.master_sgid, &at, b.scale_x, b.scale_y, 1.0, b.rotation, 0, 0,
                                          static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(layer != 0 ? layer : b.layer));
                break;
            }
            default: break;
        }
        if (made_id <= 0) failed = true;
        add_made(made, made_id);
    }
    end_line();
    if (!failed && remove == KRO_YES) KroEditDelete(id);
    if (made != nullptr) {
        KroObjDraw(made, -3);
        KroFreeLocalOsl(made);
    }
    return failed ? kErrorResult : kOkResult;
}

extern "C" int16_t KroAddObjects(int32_t id, osl* list) {
    object_header* h = assoc_object(id);
    if (h == nullptr || list == nullptr || KraChangeOslElements(obj_data(h), list, 0) != 2) return kErrorResult;
    return kOkResult;
}

extern "C" int16_t KroRemoveObjects(int32_t id, osl* list) {
    object_header* h = assoc_object(id);
    if (h == nullptr || list == nullptr || KraChangeOslElements(obj_data(h), list, 1) != 2) return kErrorResult;
    return kOkResult;
}
