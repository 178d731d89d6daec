// The developer interface's object queries: kind and layer, the description of an
// object in the buffer record of its kind, its raw header, single vertices of line sets
// and faces, and the members of masters. The id -1000 names the line set the builders
// have under construction. Nothing here changes the drawing.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "store/object_header.h"

extern "C" {
int16_t KroObjType(int32_t id, int16_t* kind, int16_t* layer);
int16_t KroObjGetLayer(int32_t id);
// Fills the buffer record of the object's kind (chosen by the caller from KroObjType).
// A TrueType text longer than its buffer comes back in a new global block (strhdl) that
// the caller frees.
int16_t KroObjInfo(int32_t id, void* buffer);
int16_t KroObjHeader(int32_t id, object_header* header);
// Vertex n (from 0; the reference point first) with its pen flag (1 move, 2 draw).
int16_t KroGetLinexy(int32_t id, int16_t n, KRO_DD_POINT* point, int16_t* flag);
int16_t KroObjInfoxy(KRO_DD_POINT* point, int16_t* flag, int16_t n, const int32_t* id);
int16_t KroGet3DLinexyz(int32_t id, int16_t n, KRO_DDD_POINT* point, int16_t* flag);
int16_t KroObjInfoxyz(KRO_DDD_POINT* point, int16_t* flag, int16_t n, const int32_t* id);
int16_t KroGetFacexyz(int32_t id, int16_t n, KRO_DDD_POINT* point, int16_t* flag);
int16_t KroObjInfoFacexyz(KRO_DDD_POINT* point, int16_t* flag, int16_t n, const int32_t* id);
// Member n (from 0) of a master.
int16_t KroObjInfoMaster(int32_t id, int16_t n, int32_t* member);
}

// KroObjInfo for macros, which have no way to free a block: the block of a long
// TrueType text stays the interface's and is freed by the next such call (or by
// macro_obj_info_release, for the macro host when a run ends). A macro reads it while
// it is current.
int16_t macro_obj_info(int32_t id, void* buffer);
void macro_obj_info_release();

// KroObjInfo and the interface kind for a record that has no id of this drawing (an
// object of a reference drawing); a long TrueType text stays the interface's, as with
// macro_obj_info.
int16_t record_info(const object_header* record, void* buffer);
int16_t record_interface_kind(const object_header* record);
