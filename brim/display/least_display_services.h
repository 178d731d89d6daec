// Display services the drawing records, the store and the selection lists call: the
// object drawers and the redraw (drawers.h, redraw.h), and the least forms of the rest
// until the display builds them (see least_display_services.cpp).
#pragma once
#include <cstdint>

#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "display/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"

struct krv;
struct krd;

// The hidden-line work record allocated with the shared buffers.
void* hidden_line_record_alloc();
// Puts back a view's palette after a shaded picture.
void shade_palette_restore(krv* view);
