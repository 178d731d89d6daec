// Text that is not a drawing object: a built-in stroke font drawn straight in screen
// pixels (labels such as the axis names of the 3D grid), always available whatever font
// files exist; and the world extents of a stroke-font text.
//
// The screen font's glyphs lie in a cell 6 units wide and 8 high: x 0 to 4, y 0 to 8,
// baseline at y = 2, descenders down to 0. Codes 21 to 127 are defined (22 to 32 are
// empty); other codes draw nothing.
#pragma once
#include <cstdint>

// The strokes of a code's glyph (signed bytes: the number of polylines, then per polyline
// its number of points followed by the (x, y) pairs), or NULL for a code without one.
const int8_t* screen_font_glyph(int code);

// One character with its cell's bottom-left corner at (x, y), in the colour.
void draw_screen_char(int16_t code, int32_t x, int32_t y, int16_t cell_width, int16_t cell_height, int16_t colour);
// A text, character by character, moved first by the justification codes.
void draw_screen_label(int32_t x, int32_t y, const char* text, int16_t cell_width, int16_t cell_height, int16_t colour,
                       int16_t hcode, int16_t vcode);
// Horizontal: 0 start at the point, 3 centred, 5 end at the point, others one pixel
// right of it. Vertical: 1 the cell above the point, 3 centred on it, others the cell's
// bottom on it.
void label_justify(int16_t cell_width, int16_t cell_height, int16_t hcode, int16_t vcode, int16_t length, int32_t* x,
                   int32_t* y);
void label_advance(int16_t cell_width, int16_t count, int32_t* x);
