// Display services the drawing records, the store and the selection lists call, in
// their least forms until the display is built (see least_display_services.cpp).
#pragma once
#include <cstdint>

#include "display/gdi_layer.h"
#include "display/screen_font.h"
#include "display/view_map.h"
#include "store/object_header.h"
#include "store/objid.h"

struct krv;
struct krd;

int redraw_views(int which);
int draw_obj_2d_by_id(object_id id, int colour);
int draw_obj_2d(const object_header* record, int colour);
int draw_obj_3d_by_id(object_id id, int colour);
int osl_notify_callbacks(int event);
void switch_2d_3d_mode(int mode);
int obj3d_view_extents(const object_header* record, int32_t min[2], int32_t max[2]);
int obj_attach_pending_key(int32_t temp_id);
// Draws the object under construction in the colour.
void draw_cursor_obj_2d(int colour);
// The hidden-line work record allocated with the shared buffers.
void* hidden_line_record_alloc();
// Puts back a view's palette after a shaded picture.
void shade_palette_restore(krv* view);
