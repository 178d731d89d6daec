// The clipboard's state that drawing code asks about, in its least form until the
// clipboard formats are built.
#pragma once
#include <cstdint>

// True while a clipboard picture, bitmap or vector capture is being rendered.
bool clip_rendering_active();
// The capture of 2D vectors for the clipboard: one projected segment of a 3D view.
int clipvec_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t style, int16_t weight);
