// The developer interface's calls for embedded objects: activating one with a verb and
// converting one to a static picture.
#pragma once
#include <cstdint>

extern "C" {
// Runs a verb (0 the default one) of the embedded object an aux instance shows. KRO_OK
// for an aux instance of another kind of aux object (nothing is done); KRO_ERROR when the
// instance is missing, shows no bound object, a static picture, or the verb failed.
int16_t KroEditActivate(int32_t id, int16_t verb);
// Converts the embedded or linked object an aux instance shows to a static picture.
// KRO_OK when converted, else KRO_ERROR.
int16_t KroEditConvert(int32_t id);
// Makes the image aux object an image description names (a linked image for kind 34, a
// scanned raster image for the other raster kinds) and places one instance of it: the
// instance's id, or KRO_ERROR.
struct raster_placement;
int32_t KroScanImageCreate(const raster_placement* image, int16_t kind);
}

struct ole_aux_record;
struct object_header;
// The OLE record of the aux data object an instance shows: its id (0 when the instance
// shows no CADAUX object of subtype 7, -1 when it is no aux instance or its data cannot
// be read).
int32_t ole_instance_record(int32_t instance_id, ole_aux_record* record);
