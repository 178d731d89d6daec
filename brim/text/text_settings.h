// The text settings of the interface: the drawing's stroke-font and TrueType text
// settings as KRO_TEXT_INFO and KRO_TRUETYPE_INFO, texts measured before they are
// placed, and line styles loaded into slots. No macro line is recorded.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
void KroGetTextInfo(KRO_TEXT_INFO* info);
// Both justification codes are checked before anything is stored: a bad one changes
// nothing (KRO_ERROR). The rotation is brought into 0..360 in the caller's record.
int16_t KroSetTextInfo(KRO_TEXT_INFO* info);
int16_t KroGetTextExtents(const KRO_DD_POINT* at, const char* text, const KRO_TEXT_INFO* info, KRO_WORLD_RECT* out);
int16_t KroGetTrueTypeExtents(const KRO_DD_POINT* at, const char* text, const KRO_TRUETYPE_INFO* info,
                              KRO_WORLD_RECT* out);
int16_t KroLoadLinestyle(const char* name, int16_t slot);
void KroGetTrueTypeInfo(KRO_TRUETYPE_INFO* info);
int16_t KroSetTrueTypeInfo(KRO_TRUETYPE_INFO* info);
}

// The world box of a TrueType text set out by the info at the point: width and height.
// 0, or -99 when it cannot be measured.
int ttext_measure(const char* text, const KRO_TRUETYPE_INFO* info, int32_t* width, int32_t* height);
