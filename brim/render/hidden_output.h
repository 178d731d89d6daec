// The output of hidden-line removal: each visible piece drawn into the view and, while
// the clipboard could be opened, captured as 2D vectors, a metafile picture and a bitmap
// of the view's window, which the clipboard holds once the pass ends.
#pragma once
#include <cstdint>

#include "win32.h"

// The picture and bitmap captures belong to the clipboard commands, which fill these
// when the library loads; without them only the vectors are captured.
struct hidden_picture_hooks {
    // A metafile device context over the world rectangle, and its size in its own units.
    HDC (*metafile_begin)(const int32_t min[2], const int32_t max[2], int32_t* width, int32_t* height);
    HGLOBAL (*metafile_end)(HDC dc);
    HDC (*bitmap_begin)(const int32_t min[2], const int32_t max[2]);
    HBITMAP (*bitmap_end)(HDC dc);
};
extern hidden_picture_hooks hidden_pictures;

// Whether the pieces go into the captures one graphics call at a time (off: as the
// capture's own shorter way; the same picture and bytes, which the benchmark checks).
extern bool hidden_capture_one_call_at_a_time;

// 0 (capturing, or the screen only when the clipboard is held elsewhere), or -99 when the
// vector capture could not start (the clipboard is closed again).
int32_t hidden_capture_begin();
// One visible piece in the view plane's coordinates.
void hidden_draw_segment(int16_t layer, int16_t colour, int16_t style, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2);
// The captures put on the clipboard, which is closed.
void hidden_capture_end();
