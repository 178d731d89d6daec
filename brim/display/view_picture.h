// A picture computed for one view rather than drawn from its objects (the hidden-line
// drawing): the view shows it until the view is redrawn, and printing that view prints
// the picture, not every edge of the objects behind it.
#pragma once
#include <cstdint>

struct krv;

// Starts a new, empty picture for the view; any earlier one is dropped.
void view_picture_begin(const krv* view);
// One line of the picture being built, in the view plane's coordinates.
void view_picture_add(int16_t colour, int16_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The view no longer shows its picture (it was redrawn or closed).
void view_picture_forget(const krv* view);
// Whether the view shows a picture of its own now.
bool view_picture_shown(const krv* view);
// Draws the picture of `shown_by` into the current view (a print copy of it, say).
void view_picture_draw(const krv* shown_by);
// Draws one line of a picture into the current view: clipped to its window, in the
// colour and line style given.
void view_picture_draw_line(int16_t colour, int16_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
