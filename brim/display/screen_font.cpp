// The screen font's drawing and justification, and the world extents of stroke text.
#include "display/screen_font.h"

#include <algorithm>
#include <cstring>

#include "display/gdi_layer.h"
#include "display/stroke_font.h"
#include "display/view_map_inline.h"
#include "core/context_fields.h"

void draw_screen_char(int16_t code, int32_t x, int32_t y, int16_t w, int16_t h, int16_t colour) {
    set_pen_color(colour);
    set_line_style_pen(0);
    const int8_t* g = screen_font_glyph(static_cast<unsigned char>(code) == code ? code : -1);
    if (g == nullptr) return;
    int at = 1;
    for (int line = 0; line < g[0]; ++line) {
        const int points = g[at++];
        int32_t px = 0, py = 0;
        for (int i = 0; i < points; ++i, at += 2) {
            const int32_t sx = x + (w * g[at]) / 6;
            const int32_t sy = y - (h * g[at + 1]) / 8;
            if (i > 0) gdi_line(px, py, sx, sy);
            px = sx;
            py = sy;
        }
    }
}

void label_justify(int16_t w, int16_t h, int16_t hcode, int16_t vcode, int16_t length, int32_t* x, int32_t* y) {
    if (hcode == 3)
        *x += 1 - (w * length) / 2;
    else if (hcode == 5)
        *x += 1 - w * length;
    else if (hcode != 0)
        *x += 1;
    if (vcode == 1)
        *y -= h + 1;
    else if (vcode == 3)
        *y -= h / 2 + 1;
}

void label_advance(int16_t w, int16_t count, int32_t* x) { *x += w * count; }

void draw_screen_label(int32_t x, int32_t y, const char* text, int16_t w, int16_t h, int16_t colour, int16_t hcode,
                       int16_t vcode) {
    if (text == nullptr) return;
    const int16_t n = static_cast<int16_t>(std::min<size_t>(std::strlen(text), INT16_MAX));
    label_justify(w, h, hcode, vcode, n, &x, &y);
    for (int16_t i = 0; i < n; ++i) {
        draw_screen_char(static_cast<unsigned char>(text[i]), x, y, w, h, colour);
        label_advance(w, 1, &x);
    }
}

void text_extents_world(int32_t x, int32_t y, const char* text, int32_t height, int16_t width, int16_t slant,
                        int16_t slot, int16_t hjust, int16_t vjust, int16_t angle, int16_t spacing, int32_t* x1,
                        int32_t* y1, int32_t* x2, int32_t* y2) {
    *x1 = *x2 = x;
    *y1 = *y2 = y;
    if (slot < 0 || slot > 4) slot = 0;
    // The engine measures in screen pixels of the current view. Measured at one world
    // unit a pixel, its box is the text's box in world units (y turned upward), exact to
    // a unit whatever the view's scale.
    const int32_t scale = ctx_view_scale();
    const double real = ctx_view_scale_real();
    const int16_t output = ctx_output_mode();
    ctx_set_view_scale(1, 1.0, 0);
    int32_t bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    if (text != nullptr && stroke_text_setup(text, width * 0.01, height, slant - 45, hjust, vjust, angle * 0.1, slot,
                                             spacing) == 0)
        stroke_text_box(&bx1, &by1, &bx2, &by2);
    ctx_set_view_scale(scale, real, output);
    *x1 = display::saturate32(static_cast<int64_t>(x) + bx1);
    *x2 = display::saturate32(static_cast<int64_t>(x) + bx2);
    *y1 = display::saturate32(static_cast<int64_t>(y) - by2);
    *y2 = display::saturate32(static_cast<int64_t>(y) - by1);
    const krd* d = display::map_drawing();
    *x1 = std::max(*x1, d->min_x);
    *y1 = std::max(*y1, d->min_y);
    *x2 = std::min(*x2, d->max_x);
    *y2 = std::min(*y2, d->max_y);
}
