// The drawing cursor and the rubber band: drawn in XOR into the view's window only (never
// into its off-screen copy), so that drawing the same thing again removes it.
#pragma once
struct osl;
#include <cstdint>
#include "input/point3d_drag.h"

// Rubber-band segment codes.
inline constexpr int16_t kBandRubberLine = 0;  // 0 and 1: the rubber line, angle-snapped
inline constexpr int16_t kBandPlainLine = 301;
inline constexpr int16_t kBandRect = 302;
inline constexpr int16_t kBandRectScreen = 10;
inline constexpr int16_t kBandCircle = 303;
inline constexpr int16_t kBandArc = 304;
inline constexpr int kBandSize = 499;

struct rband_segment {
    int32_t x1, y1, x2, y2;
    int16_t code, mode1, mode2;
};

// Appends a segment: 0; a segment beyond 499 is dropped and the overflow flag set.
int rband_add(int16_t code, int32_t x1, int32_t y1, int16_t mode1, int32_t x2, int32_t y2, int16_t mode2);
void rband_clear();
void rband_mark();
void rband_restore();
// Moves a rectangle's edges inward by the cursor-relative offsets of the band.
void rband_adjust_extents(int32_t* x_min, int32_t* y_min, int32_t* x_max, int32_t* y_max);
int rband_count();
int rband_mark_index();
bool rband_overflow();
bool rband_relative();
bool rband_too_large();
void rband_too_large_clear();
const rband_segment& rband_at(int i);

// Draws (show 1) the cursor and the band at the world point, or erases them (show 0)
// from where they were drawn. Nothing when the state already equals show, when the view
// is not shown or a paint waits for its window.
void cursor_draw(int32_t x, int32_t y, int16_t show);
// Erases the cursor where it was drawn (the frame's hiding of the cursor).
void cursor_draw(int32_t x, int32_t y);
// The cursor was wiped by a repaint: it counts as not drawn.
void cursor_forget();
bool cursor_visible();
// The cursor's size in pixels (the arms of the small cross).
int16_t cursor_size_pixels();
// The trap box: a square of the pick aperture around a world point, in the colour.
void draw_point_mark(int32_t x, int32_t y, int16_t colour);

// The rubber line the band showed last (start and angle-snapped end) and whether the
// angle snap has moved its end; the point input and the read-out use them.
bool rband_rubber_line(int32_t* sx, int32_t* sy, int32_t* ex, int32_t* ey);
void rband_rubber_line_clear();

extern "C" {
int16_t KroMakeCursor(osl* list, int16_t type, const int32_t* p1, int16_t flag1, const int32_t* p2, int16_t flag2);
void KroSaveCursor();
void KroRestoreCursor();
void KroDeleteCursor();
}

// Erases the drawing cursor and rubber band at their last place (nothing without a
// drawing).
void cursor_redraw();

// What the rubber band and the drag cursor hold, for tests.
namespace rband_least {
struct segment {
    int32_t x1, y1, x2, y2;
    int16_t code, mode1, mode2;
};
using entry3d = drag_cursor_entry;
int count();
bool overflow();
const segment& at(int i);
int count3d();
const entry3d& at3d(int i);
void reset();
}  // namespace rband_least
