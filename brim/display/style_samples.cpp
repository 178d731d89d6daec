// The 16 line styles painted as samples into a dialog's static control.
#include "display/style_samples.h"

#include <cstdlib>
#include <cstring>

#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "display/primitives_internal.h"

namespace {

// The current colour, unless it is none (0) or would not show on the background; then
// the palette entry farthest from the background.
int16_t sample_colour(const krd* d, int16_t current) {
    const COLORREF background = d->colors[0];
    if (current >= 1 && current <= 255 && d->colors[current] != background) return current;
    auto distance = [&](COLORREF c) {
        return std::abs(GetRValue(c) - GetRValue(background)) + std::abs(GetGValue(c) - GetGValue(background)) +
               std::abs(GetBValue(c) - GetBValue(background));
    };
    int16_t best = 1;
    for (int16_t c = 2; c <= 255; ++c)
        if (distance(d->colors[c]) > distance(d->colors[best])) best = c;
    return best;
}

}  // namespace

// The samples are drawn by the view's own line drawing, so they show each style as the
// drawing does: the current view is borrowed for the control, at 512 drawing units a
// pixel and in one-pixel lines, and put back as it was.
void dlg_paint_linestyle_samples(HWND dialog, HDC dc, int item) {
    RECT r{};
    GetClientRect(GetDlgItem(dialog, item), &r);
    krd* d = cur_krd;
    krv* v = cur_krv;
    const COLORREF background = d != nullptr ? d->colors[0] : GetSysColor(COLOR_WINDOW);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    SetBkColor(dc, background);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (d == nullptr || v == nullptr || cur_settings == nullptr || d->output_mode || w < 2 || h < 2) return;

    constexpr int32_t kUnitsPerPixel = 512;
    const krv saved_view = *v;
    const int16_t saved_weights = cur_settings->show_weights, saved_preview = d->preview;
    v->int_scale = kUnitsPerPixel;
    v->scale = kUnitsPerPixel;
    v->world[kWorldLeft] = v->world[kWorldBottom] = 0;
    v->world[kWorldRight] = w * kUnitsPerPixel;
    v->world[kWorldTop] = h * kUnitsPerPixel;
    v->width = static_cast<int16_t>(w);
    v->height = static_cast<int16_t>(h);
    v->dc = dc;
    v->dc2 = HDC();
    v->offscreen = HBITMAP();
    cur_settings->show_weights = 0;
    d->preview = 1;  // every pen is made afresh and selected into the borrowed context
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));

    const int16_t colour = sample_colour(d, cur_settings->current_color);
    const int32_t height = h * kUnitsPerPixel, step = height * 2 / 31;
    for (int16_t n = 0; n < 16; ++n) {
        const int32_t y = height - step / 5 - n * step;
        display::line_in_view(2, y, (w - 1) * kUnitsPerPixel, y, colour, n, 1);
    }

    SelectObject(dc, old_pen);
    v->int_scale = saved_view.int_scale;
    v->scale = saved_view.scale;
    std::memcpy(v->world, saved_view.world, sizeof v->world);
    v->width = saved_view.width;
    v->height = saved_view.height;
    v->dc = saved_view.dc;
    v->dc2 = saved_view.dc2;
    v->offscreen = saved_view.offscreen;
    v->rop_xor = saved_view.rop_xor;
    v->rop_dc = saved_view.rop_dc;
    v->rop_dc2 = saved_view.rop_dc2;
    cur_settings->show_weights = saved_weights;
    d->preview = saved_preview;
    // The view's own contexts still hold the pen they had: the next drawing makes its pen anew.
    d->pen_color = d->pen_style = -1;
    d->pen_made_width = -1;
}
