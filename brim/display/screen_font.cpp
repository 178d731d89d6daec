// The screen font's drawing and justification, and the world extents of stroke text.
#include "display/screen_font.h"

#include <algorithm>
#include <cstring>

#include "display/gdi_layer.h"
#include "fonts/stroke_font.h"
#include "display/view_map_inline.h"
#include "core/context_fields.h"

// Draws labels as pen strokes in screen pixels: the text is shifted once by its justification
// codes, then each character's polylines are scaled from the 6 by 8 glyph grid to its cell and
// drawn segment by segment.
void draw_screen_char(int16_t code, int32_t x, int32_t y, int16_t w, int16_t h, int16_t colour) {
    set_pen_color(colour);
    set_line_style_pen(0);
    // A code outside 0 to 255 becomes -1, which has no glyph, rather than wrapping round to
    // another character.
    const int8_t* g = screen_font_glyph(static_cast<unsigned char>(code) == code ? code : -1);
    if (g == nullptr) return;
    int at = 1;
    for (int line = 0; line < g[0]; ++line) {
        const int points = g[at++];
        int32_t px = 0, py = 0;
        for (int i = 0; i < points; ++i, at += 2) {
            // Integer division truncates: with w = 12, grid x 4 lands 8 pixels right.
            const int32_t sx = x + (w * g[at]) / 6;
            const int32_t sy = y - (h * g[at + 1]) / 8;
            if (i > 0) gdi_line(px, py, sx, sy);
            px = sx;
            py = sy;
        }
    }
}

// Centring four characters of width 6 moves x by 1 - 12 = -11.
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
    // Capped so the int16_t counter can reach the end; longer text is cut.
    const int16_t n = static_cast<int16_t>(std::min<size_t>(std::strlen(text), INT16_MAX));
    label_justify(w, h, hcode, vcode, n, &x, &y);
    for (int16_t i = 0; i < n; ++i) {
        draw_screen_char(static_cast<unsigned char>(text[i]), x, y, w, h, colour);
        // Codes without a glyph still take up a cell.
        label_advance(w, 1, &x);
    }
}
