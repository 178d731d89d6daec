// The views of the current drawing must be drawn again: the areas below the display say
// so through this notice (which: 0 the current view, 1 every view of the drawing when its
// draw-in-all-views switch is on), and the display redraws.
#pragma once
#include "core/notice.h"

extern notice<int> views_redraw_wanted;
