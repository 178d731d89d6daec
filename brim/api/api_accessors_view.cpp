// Accessors of the developer interface for layers, the drawing file's version, the
// reference mode, the current view (centre, scale, cursor, projection, grids), the
// cursor type and the status bar. A rejected value changes nothing.
#include "api/api_accessors_view.h"

#include <cstdio>
#include <cstring>

#include "display/grid_draw.h"
#include "views/view_commands.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// Layer 0 and layer_count itself are refused, so with a layer_count of 256 the numbers 1 to 255
// pass. The null test comes first, and callers that pass this check use cur_krd without testing it
// again.
bool layer_valid(int16_t layer) { return cur_krd != nullptr && layer >= 1 && layer < cur_krd->layer_count; }

// Whether a page of 2D objects of the layer holds a live object.
bool layer_has_objects(int16_t layer) {
    if (cur_krd->pages == nullptr) return false;
    // The page table ends at the first entry whose layer is -1, or after kMaxPages entries when
    // none is marked so.
    for (int page = 0; page < kMaxPages && cur_krd->pages[page].layer != -1; ++page) {
        const page_entry& pe = cur_krd->pages[page];
        if (pe.layer != layer || pe.kind != PAGE_LAYER || pe.buffer == nullptr) continue;
        // A record is looked at only when its whole header fits in the used part of the page, so a
        // short remainder at the end is never read as an object.
        for (int32_t off = 0; off + static_cast<int32_t>(sizeof(object_header)) <= pe.used;) {
            const auto* h = reinterpret_cast<const object_header*>(pe.buffer + off);
            // A zero id or a length below the header's size ends this page's walk. Without the
            // length test a bytecn of 0 would leave the offset where it is and the loop would not
            // end.
            if (h->segid == 0 || h->bytecn < static_cast<int16_t>(sizeof(object_header))) break;
            if ((h->flags & (OBJ_DELETED | OBJ_PURGE)) == 0) return true;
            off += h->bytecn;
        }
    }
    return false;
}

// Each target may be null on its own, so a caller can ask for a single coordinate.
void give_point(const KRO_DDD_POINT& p, int32_t* x, int32_t* y, int32_t* z) {
    if (x != nullptr) *x = p.x;
    if (y != nullptr) *y = p.y;
    if (z != nullptr) *z = p.z;
}

int16_t yes_no(int16_t on) { return static_cast<int16_t>(on ? KRO_YES : KRO_NO); }

}  // namespace

extern "C" {

int16_t KroGetLayer(KRO_LAYER* out, int16_t layer) {
    if (out == nullptr || !layer_valid(layer)) return kError;
    const layer_entry& l = cur_krd->layers[layer];
    // The name is cut to the record's array and always ends with a zero; a drawing without a name
    // table gives an empty name.
    std::snprintf(out->name, sizeof out->name, "%s", cur_krd->layer_names ? cur_krd->layer_names[layer] : "");
    out->color = l.color;
    out->selectable = yes_no(l.selectable);
    out->visible = yes_no(l.visible);
    out->base_elevation = l.base;
    out->top_elevation = l.top;
    // Unlike the other members this is not kept in the layer entry: the pages are walked on each
    // call, up to the first live object of the layer.
    out->data_present = static_cast<int16_t>(layer_has_objects(layer) ? KRO_TRUE : KRO_FALSE);
    out->locked = yes_no(l.locked);
    return kOk;
}

int16_t KroSetLayer(const KRO_LAYER* in, int16_t layer) {
    if (in == nullptr || !layer_valid(layer)) return kError;
    // The checks all come before the first write, so a refused record leaves name, colour and
    // switches as they were.
    const bool yn_ok = (in->visible == KRO_YES || in->visible == KRO_NO) &&
                       (in->selectable == KRO_YES || in->selectable == KRO_NO);
    if (!yn_ok || (in->visible == KRO_NO && in->selectable == KRO_YES)) return kError;
    if (in->color < 0 || in->color > 255) return kError;
    layer_entry& l = cur_krd->layers[layer];
    if (cur_krd->layer_names) {
        char* slot = cur_krd->layer_names[layer];
        const size_t room = static_cast<size_t>(cur_krd->layer_names.stride);
        // The precision bounds how much of the caller's name is read, so a name that fills its
        // array without a closing zero is not read past its end. The slot's stride bounds what is
        // written.
        std::snprintf(slot, room, "%.*s", static_cast<int>(sizeof in->name), in->name);
    }
    l.color = in->color;
    l.selectable = in->selectable == KRO_YES ? 1 : 0;
    l.visible = in->visible == KRO_YES ? 1 : 0;
    l.base = in->base_elevation;
    l.top = in->top_elevation;
    // The lock follows KRO_YES or KRO_NO; a record from a caller that never fills the
    // member (any other value) leaves the lock as it is.
    if (in->locked == KRO_YES || in->locked == KRO_NO) l.locked = in->locked == KRO_YES ? 1 : 0;
    cur_krd->modified = 1;
    return kOk;
}

int16_t KroGetDrawingVersion() { return app->drawing_version; }

// Stored modes 1 and 2 both come back as KRO_ON, so a caller cannot tell them apart. No settings
// record gives KRO_ERROR, a mode outside 0 to 2 gives 13.
int16_t KroGetRefMode() {
    if (cur_settings == nullptr) return kError;
    switch (cur_settings->ref_mode) {
        case 0: return static_cast<int16_t>(KRO_OFF);
        case 1:
        case 2: return static_cast<int16_t>(KRO_ON);
        default: return 13;
    }
}

// Without a current view the caller's point is left untouched, so it should hold a known value
// before the call.
void KroGetViewCenter(KRO_DD_POINT* out) {
    if (out != nullptr && cur_krv != nullptr) *out = KRO_DD_POINT{cur_krv->centre_x, cur_krv->centre_y};
}

int32_t KroGetViewScale() { return cur_krv != nullptr ? cur_krv->int_scale : KRO_ERROR; }

void KroGetCursorLocation(KRO_DD_POINT* out) {
    if (out != nullptr && cur_krd != nullptr) *out = KRO_DD_POINT{cur_krd->last_cursor_x, cur_krd->last_cursor_y};
}

int16_t KroGet3DViewType() {
    if (cur_krv == nullptr || cur_krv->projection < 0 || cur_krv->projection > 2) return kError;
    return cur_krv->projection;
}

void KroGetActiveGrids(int32_t* x, int32_t* y) {
    if (cur_krv == nullptr) return;
    if (x != nullptr) *x = cur_krv->grid_x;
    if (y != nullptr) *y = cur_krv->grid_y;
}

int16_t KroSetActiveGrids(int32_t x, int32_t y) {
    if (cur_krd == nullptr || cur_krv == nullptr) return kError;
    // The subtraction is done in 64 bits because a world from -2000000000 to 2000000000 is wider
    // than an int32 can hold. A world from 0 to 32000 gives a limit of 3201.
    const int64_t limit = (static_cast<int64_t>(cur_krd->max_x) - cur_krd->min_x) / 10 + 1;
    if (x < 2 || y < 2 || x > limit || y > limit) return kError;
    const bool shown = cur_krv->grid2d_display && !app->mode_3d;
    // The call with 0 must run while the old spacings are still stored, and the call with 1 after
    // the new ones are in. Both are skipped when the 2D grid is switched off or the 3D mode is on.
    if (shown) draw_grid_2d(0);
    cur_krv->grid_x = x;
    cur_krv->grid_y = y;
    if (shown) draw_grid_2d(1);
    return kOk;
}

int16_t KroGetGridStatus() {
    if (cur_krv == nullptr) return kError;
    // Each mode has its own grid switch, so the answer can change with the mode alone.
    const int16_t shown = app->mode_3d ? cur_krv->grid3d_display : cur_krv->grid2d_display;
    return static_cast<int16_t>(shown ? KRO_ON : KRO_OFF);
}

void KroGet3DActiveGrids(int32_t* x, int32_t* y, int32_t* z) {
    if (cur_krv != nullptr) give_point(cur_krv->grid3d.spacing, x, y, z);
}

// The result tells only whether there was a current view; the three values go on to grid_size_3d
// as they come, with no range check here.
int16_t KroSet3DActiveGrids(int32_t x, int32_t y, int32_t z) {
    if (cur_krv == nullptr) return kError;
    const int32_t spacing[3] = {x, y, z};
    grid_size_3d(spacing);
    return kOk;
}

void KroGet3DActiveGridExtents(int32_t* x, int32_t* y, int32_t* z) {
    if (cur_krv != nullptr) give_point(cur_krv->grid3d.extent, x, y, z);
}

int16_t KroSet3DActiveGridExtents(int32_t x, int32_t y, int32_t z) {
    if (cur_krv == nullptr) return kError;
    const int32_t extent[3] = {x, y, z};
    grid_extents_3d(extent);
    return kOk;
}

int16_t KroGetCursorType() { return app->cursor_type; }

int16_t KroSetCursorType(int16_t type) {
    if (type != KRO_CURSOR_SMALL && type != KRO_CURSOR_FULL && type != KRO_CURSOR_ISO) return kError;
    cursor_redraw();
    app->cursor_type = type;
    return kOk;
}

void KroStatusLineUpdate() { status_refresh_all(); }

}  // extern "C"
