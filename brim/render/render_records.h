// The hidden-line work record, and the palette a shaded view keeps.
#pragma once
#include <cstdint>


struct krv;
struct krd;

// The hidden-line work record allocated with the shared buffers.
void* hidden_line_record_alloc();
// Puts back a view's palette after a shaded picture.
void shade_palette_restore(krv* view);
