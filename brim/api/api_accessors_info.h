// Accessors of the drawing information, the relation key record, the version numbers and
// the last area query (see api_accessors_info.cpp).
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
// The file's base name, the six information texts, the digitizer template and the
// editing minutes: this session's and the drawing's total.
void KroGetDwgInfo(KRO_DWG_INFO* info);
// Stores the four descriptive texts and the template (a non-empty one is loaded as the
// digitizer template); the record's session minutes become the session's base.
void KroSetDwgInfo(KRO_DWG_INFO* info);
// The digitizer tablet file, loaded or saved through the driver: KRO_OK or KRO_ERROR
// (an empty name, no driver, or the driver refused).
int16_t KroLoadDtf(const char* name);
int16_t KroSaveDtf(const char* name);
int16_t KroGetRelKeyRec();
void KroSetRelKeyRec(int16_t record);
int16_t KroGetProgramVersion();
int16_t KroGetDBVersion();
// The last area query's result (at most 59 characters), "" before any.
void KroGetLastQueryAreaResult(char* text);
}
