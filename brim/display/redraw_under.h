// A redraw's own objects drawn last to first, each under the pixels of those after it, so
// that an object whose box on the screen is wholly covered already is passed over without
// being drawn: a drawing of hundreds of thousands of objects zoomed out covers every pixel
// many times, and only the last object on each pixel shows. The picture is the one the
// objects drawn first to last give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/drawers.h"
#include "store/store.h"

// Draws the drawing's own objects in the window (the header cull and its walk view) when
// the redraw allows it: one view on the screen, drawing into a true-colour off-screen copy,
// and every object in the window of a kind whose pixels stay inside the box of its
// extents, drawn opaque; else (or for fewer objects than `redraw_under_min`, or too few to
// cover each other, `redraw_under_crowd`) they are
// drawn first to last as they come. `stop` is asked before each object drawn (Esc). False when
// the redraw does not allow it, having walked nothing: the caller draws the objects.
bool redraw_under_own(const header_cull& cull, const walk_view& view, bool (*stop)());

// Whether the objects collected in the window are kept for the next redraw (on), which
// then draws them without walking the drawing while nothing they depend on has changed:
// the drawing's records (the store's count of changes), the drawing and view, the window
// and its scale, the layers, the walk's order and what decides whether an object stays
// in its box. Off, every redraw collects them (a check of the kept ones draws so).
extern bool redraw_under_keep;
// How many redraws drew the kept objects (for the tests).
extern size_t redraw_under_items_reused;

// The fewest objects in the window for which the objects are drawn last to first.
extern size_t redraw_under_min;
// How many times over the objects' boxes, their widths and heights added up, must reach
// across the view's pixels for the objects to be drawn last to first.
extern double redraw_under_crowd;
// Whether the pixels are put under sixteen at a time (the processor has 512-bit vectors);
// the same picture either way.
extern bool redraw_under_wide;

// For the tests, each way against the other over the same cases: a `width` x `height`
// picture whose given pixels (those a later object put) are `given`, one byte a pixel.
// redraw_under_put_for_test puts an object drawn into the scratch tile (`tile`, 64 x 64
// pixels, rows of 64, 0xFF000000 where not drawn; its pixel (x, y) is the picture's
// (x0 + x, y0 + y)) under `picture` within the box x0, y0 to x1, y1 (inclusive, inside the
// view and a tile), sixteen pixels at a time (`wide`) or four; `picture` and `given` come
// back as they are after it; false when the tile was not left empty.
// redraw_under_covered_for_test: whether `given` covers the box, either way. The wide way
// only where the processor has it (redraw_under_wide's first value).
bool redraw_under_put_for_test(bool wide, int width, int height, const uint32_t* tile, int x0, int y0, int x1, int y1,
                               std::vector<uint32_t>* picture, std::vector<uint8_t>* given);
bool redraw_under_covered_for_test(bool wide, int width, int height, const std::vector<uint8_t>& given, int x0, int y0,
                                   int x1, int y1);
