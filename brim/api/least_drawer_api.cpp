// Developer-interface functions of the redraw, in their least forms.
#include "api/least_drawer_api.h"

#include "display/drawers.h"
#include "frame/drawing_records.h"
#include "input/osl.h"
#include "kro_constants.h"
#include "win32.h"

// least form: entries with selected vertices are passed over (their vertex marks come
// with the selection engine) and nothing is recorded; whole objects are drawn.
int32_t KroObjDraw(osl* list, int32_t mode) {
    int colour;
    switch (mode) {
        case KRO_ERASE: colour = 0; break;
        case KRO_HIGHLIGHT: colour = app->highlight_color; break;
        case KRO_OBJECT_COLOR: colour = -1; break;
        case KRO_OSLHIGHLIGHT: colour = app->highlight_color <= 1 ? 2 : app->highlight_color - 1; break;
        default:
            if (mode < 1 || mode > 255) return KRO_ERROR;
            colour = mode;
    }
    if (list == nullptr && cur_krd != nullptr) list = cur_krd->selection;
    if (list == nullptr) return KRO_OK;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        if (vcount > 0) continue;
        if (app->mode_3d)
            draw_obj_3d_by_id(id, colour);
        else
            draw_obj_2d_by_id(id, colour);
    }
    return KRO_OK;
}
