// The reference table for macros and add-ons (see api_accessors_refs.cpp).
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
// The reference mode, the number of attached references and the reference list file.
void KroGetReferenceInformation(KRO_REFERENCE_DEFN* info);
// Entry index (0 to the count minus 1): KRO_OK with the entry, else KRO_ERROR.
int16_t KroGetReferenceBuffer(KRO_REFERENCE_BUF* buffer, int16_t index);
// Sets entry index; the index equal to the count adds one. -953 for an index outside
// 0..count, KRO_ERROR (nothing changed) for a bad record.
int16_t KroSetReferenceInformation(KRO_REFERENCE_BUF* buffer, int16_t index);
// Regenerates the attached references (all of them with KRO_TRUE) and answers the result.
int32_t KroRefRegen(int16_t all);
}
