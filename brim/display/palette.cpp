// The colour palette of a drawing, the colour file and the COLORS dialog's work.
#include "display/palette.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/gdi_layer.h"
#include "display/drawers.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "kr/folders.h"

const uint8_t kDefaultBaseColors[16][3] = {
    {255, 255, 255}, {0, 255, 0},   {255, 0, 0},   {255, 255, 0}, {0, 0, 255},     {0, 255, 255},
    {255, 0, 255},   {0, 0, 0},     {128, 128, 128}, {0, 128, 0}, {128, 0, 0},     {128, 128, 0},
    {0, 0, 128},     {0, 128, 128}, {128, 0, 128}, {192, 192, 192},
};

namespace {


COLORREF value_of(const uint8_t rgb[3]) {
    return static_cast<COLORREF>(rgb[0]) | static_cast<COLORREF>(rgb[1]) << 8 | static_cast<COLORREF>(rgb[2]) << 16;
}

}  // namespace

void apply_color_table(const uint8_t base[16][3]) {
    krd* d = cur_krd;
    if (d == nullptr) return;
    const HGDIOBJ null_pen = GetStockObject(NULL_PEN);
    for (krv* v = dwg_view_next(d, nullptr); v != nullptr; v = dwg_view_next(d, v)) {
        if (v->dc && !app->redraw_to_copy) SelectObject(v->dc, null_pen);
        if (v->dc2 && !app->cursor_mode) SelectObject(v->dc2, null_pen);
    }
    std::memcpy(d->palette, base, 16 * 3);
    for (int i = 0; i < 256; ++i) d->colors[i] = value_of(d->palette[i]);
    for (krv* v = dwg_view_next(d, nullptr); v != nullptr; v = dwg_view_next(d, v)) {
        for (HDC dc : {v->dc, v->dc2}) {
            if (!dc) continue;
            if (d->pen) SelectObject(dc, d->pen);
            SetBkColor(dc, d->colors[0]);
        }
    }
    // The pen was made with the old colour values: make it again with the new ones, or
    // the current colour would keep drawing in its old value.
    if (d->pen && d->pen_color >= 0) {
        d->pen_made_width = -1;
        make_pen(d->pen_color, gdi_current_weight(), d->pen_style);
    }
}

