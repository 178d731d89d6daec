// Drawing objects and selection lists for the interface: one object in a draw mode, a
// list in a colour, and a list cleared from the screen and emptied.
#include "display/draw_interface.h"

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/drawers.h"
#include "display/redraw.h"
#include "kro_constants.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/store.h"

namespace {

// Turns the interface's draw modes into the drawers' colour numbers and picks the 2D or the 3D
// drawer by an object's kind. KroObjDraw does this for a list and KroEditDraw for one id, while
// KroOslClear has a list repainted before emptying it. A drawer's -99 reaches the caller as
// KRO_ERROR.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError16 = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kOk16 = static_cast<int16_t>(KRO_OK);

// NULL is the drawing's own list; null when there is none.
osl* resolve(osl* list) { return list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr); }

object_header* live(int32_t id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 ? h : nullptr;
}

// The list highlight stays distinct from the highlight colour: 14 gives 13, while 1 or 0 gives 2.
// Other modes outside 1 to 255 become -1, the object's normal colour, so XOR colours from 1024 up
// cannot be asked for here.
int colour_index(int32_t mode) {
    switch (mode) {
        case KRO_ERASE: return 0;
        case KRO_HIGHLIGHT: return app->highlight_color;
        case KRO_OSLHIGHLIGHT: return app->highlight_color <= 1 ? 2 : app->highlight_color - 1;
        default: return mode >= 1 && mode <= 255 ? mode : -1;
    }
}

}  // namespace

extern "C" {

int16_t KroObjDraw(osl* list, int16_t colour) {
    osl* l = resolve(list);
    if (l == nullptr || l->count == 0) return KRO_ERROR;
    const int index = colour_index(colour);
    osl_scan_reset(l);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(l, &id, &vcount) == 0) {
        int16_t kind = 0, layer = 0;
        if (KroObjType(id, &kind, &layer) != kOk || kind < 1 || kind > 18 || kind == KRO_UNKNOWN ||
            kind == KRO_AUXMASTER)
            return KRO_ERROR;
        const bool is_3d = (kind >= 8 && kind <= 12) || kind == 15;
        // Entries with selected vertices are passed over, as are objects of the mode not on
        // display.
        if (is_3d != (app->mode_3d != 0) || vcount != 0) continue;
        const int drawn = is_3d ? draw_obj_3d_by_id(id, index) : draw_obj_2d_by_id(id, index);
        if (drawn == -99) return KRO_ERROR;
    }
    return KRO_OK;
}

int16_t KroEditDraw(int32_t id, int16_t mode) {
    object_header* h = live(id);
    if (h == nullptr) return kError16;
    int colour = mode;
    switch (mode) {
        // The drawers read -1 as the layer's colour, so erasing must become colour 0.
        case KRO_ERASE: colour = 0; break;
        case KRO_HIGHLIGHT: colour = app->highlight_color; break;
        case KRO_OBJECT_COLOR: colour = -1; break;
        case KRO_OSLHIGHLIGHT: colour = app->highlight_color <= 1 ? 2 : app->highlight_color - 1; break;
        default: break;
    }
    const int drawn = kind_is_3d(h->type) ? draw_obj_3d_by_id(id, colour) : draw_obj_2d_by_id(id, colour);
    return drawn == -99 ? kError16 : kOk16;
}

int32_t KroOslClear(osl* list) {
    osl* l = resolve(list);
    if (l == nullptr || l->count == 0) return KRO_OK;
    // Must precede osl_clear, which drops the ids. The result is ignored, so the list is emptied
    // even when drawing fails.
    KroObjDraw(l, KRO_OBJECT_COLOR);
    if (cur_krd != nullptr && l == cur_krd->selection) app->selection_changed = 1;
    osl_clear(l);
    return KRO_OK;
}

}  // extern "C"

void KroRedraw() {
    if (cur_krv != nullptr) redraw_views(1);
}
