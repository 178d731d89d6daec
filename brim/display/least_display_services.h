// Display services the drawing records, the store and the selection lists call: the
// object drawers and the redraw (drawers.h, redraw.h), and the least forms of the rest
// until the display builds them (see least_display_services.cpp).
#pragma once
#include <cstdint>


struct krv;
struct krd;

// The hidden-line work record allocated with the shared buffers.
void* hidden_line_record_alloc();
// Puts back a view's palette after a shaded picture.
void shade_palette_restore(krv* view);
