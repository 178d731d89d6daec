// The developer interface's construction edits: offsets, breaks, fillets, trims and the
// wall edits (segments deleted, double-line joints fixed, openings cut and closed). Each
// runs the engine the interactive command runs, in one undo group, and records its call.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "store/osl.h"

struct trim_outcome;

// The recorded lines of KroEditOffset of the list's first object, for the offset command
// too: the distance carries the side (a replay offsets to the side of its sign).
void record_edit_offset(int32_t distance);
// The recorded lines of a fillet made by hand, after the picks that selected the two
// objects: each taken from the list with the segment nearest its pick, then
// KroEditFillet of the two.
void record_fillet_picks(const KRO_DD_POINT& first, const KRO_DD_POINT& second, int32_t radius, int16_t mode);

// KroObjTrim telling the caller what the trim did (out may be null).
int16_t obj_trim_list(osl* list, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, const KRO_DD_POINT* c3,
                      int16_t mode, trim_outcome* out);

extern "C" {
int16_t KroEditOffset(int32_t id, int32_t distance);
int16_t KroObjOffset(osl* list, int32_t distance);
int16_t KroEditDeleteSegment(int32_t id, int16_t vertex, int16_t* count, int32_t* first, int32_t* second,
                             int16_t mode);
int16_t KroEditBreak(int32_t id, int16_t vertex, int16_t second_vertex, const KRO_DD_POINT* p1,
                     const KRO_DD_POINT* p2, int16_t mode);
int16_t KroEditFillet(const KRO_OSL_OBJECT* first, const KRO_OSL_OBJECT* second, int32_t radius, int16_t mode);
int16_t KroObjTrim(osl* list, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, const KRO_DD_POINT* c3, int16_t mode);
int16_t KroObjFixParLines(osl* list, int16_t operation, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2,
                          int16_t mode);
int16_t KroObjCloseSegment(osl* list, int16_t mode);
// Replaces the list's instances of a 2D symbol (names compared without regard to case)
// by instances of another symbol file from the folder, placed as they were.
int16_t KroObjSymReplace(osl* list, const char* folder, const char* old_name, const char* new_name);
int16_t KroObjOpenSegment(osl* list, int32_t master, const KRO_DD_POINT* insertion, KRO_DD_POINT* direction,
                          int16_t side);
}
