// The phantom outline the phantom texture command keeps in each drawing (a deleted line
// set offered again on the command's next use).
#pragma once
#include "store/objid.h"

// The id of the current drawing's phantom, cleared from the drawing; 0 when none.
object_id area_texture_object_take();
// The same without clearing it.
object_id area_texture_object_peek();
void area_texture_object_set(object_id id);
