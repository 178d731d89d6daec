// The object the area-texture command keeps in the drawing record.
#include "store/objid.h"
#include "textures/texture_area.h"

// least form: the area-texture command comes with the textures; the drawing holds no
// object of it.
object_id area_texture_object_take() { return 0; }
