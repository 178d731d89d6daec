// The area-texture command's object, in its least form.
#include "store/objid.h"
#include "textures/least_texture_area.h"

// least form: the area-texture command comes with the textures; the drawing holds no
// object of it.
object_id area_texture_object_take() { return 0; }
