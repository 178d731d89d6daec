// The developer interface's object queries: kind and layer, the description of an
// object in the buffer record of its kind, and its raw header. The id -1000 names the
// line set the builders have under construction. Nothing here changes the drawing.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "store/object_header.h"

extern "C" {
int16_t KroObjType(int32_t id, int16_t* kind, int16_t* layer);
int16_t KroObjGetLayer(int32_t id);
// Fills the buffer record of the object's kind: KRO_LINESET_BUFFER, KRO_CIRCLE_BUFFER,
// KRO_ARC_BUFFER, KRO_NODE_BUFFER.
int16_t KroObjInfo(int32_t id, void* buffer);
int16_t KroObjHeader(int32_t id, object_header* header);
}
