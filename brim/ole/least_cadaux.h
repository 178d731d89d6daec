// The built-in aux type "CADAUX" (pictures, bitmaps, images, frames, OLE objects and
// attribute lists) and the frame and bitmap drawing it relies on, in their least forms.
#pragma once
#include <cstdint>

#include "store/aux_types.h"
#include "store/object_header.h"

int32_t cadaux_notify(int16_t event, int32_t id, void* data, aux_stream* stream);
int32_t cadaux_draw(int32_t instance_id, void* data, int16_t colour);
int32_t cadaux_extent(int32_t instance_id, void* data, int32_t* minimum, int32_t* maximum);
// The context the draw and extent handlers read: a flag (1 drawing, 0 measuring), the
// instance and its aux data object.
void cadaux_set_call_context(int16_t flag, const object_header* instance, const object_header* aux_data);
// Offers to update a drawing's OLE links after it was opened; forgets them when cleared.
void ole_update_links();
void ole_forget_links();
// True when the current drawing holds OLE links.
bool ole_drawing_has_links();
// Draws a bitmap into the world rectangle in every view; without a bitmap the rectangle
// is filled with the background colour.
extern "C" void KroDrawBitmap(const int32_t* minimum, const int32_t* maximum, HBITMAP bitmap);
// Draws a frame around a world rectangle: -2 the highlight colour, -4 the colour below
// it, -1 colour 0.
extern "C" void KroDrawFrame(int32_t* minimum, int32_t* maximum, int16_t colour);
