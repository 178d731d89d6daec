// The object the area-texture command keeps in the drawing record.
#pragma once

// The id of the area-texture command's object, cleared from the drawing; 0 when none.
object_id area_texture_object_take();
