// Drawing of the prepared stroke-font text, ahead of the drawing layer it goes through.
#include "display/stroke_font.h"

// least form: draws nothing; the pen, world-to-screen mapping and polylines of the GDI
// drawing layer come with the display.
void stroke_text_draw_glyphs(int32_t x, int32_t y, int16_t colour, int16_t style) {
    (void)x;
    (void)y;
    (void)colour;
    (void)style;
}

// least form: draws nothing; the MoveTo/LineTo strokes into the device context come with
// the display.
void stroke_text_draw_dc(HDC dc, int32_t x, int32_t y) {
    (void)dc;
    (void)x;
    (void)y;
}
