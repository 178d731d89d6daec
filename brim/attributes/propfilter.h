// The property filter's matching and the interface's filter functions.
#pragma once
#include <bitset>
#include <cstdint>

#include "kro_record_types.h"
#include "store/object_header.h"

struct osl;

// KRO_OK when the object passes the current filter, else KRO_ERROR.
int32_t propfilter_test(const object_header* record);
// The weights the filter takes (all 128 of them; the record's list holds 127).
void propfilter_set_weights(const std::bitset<128>& weights);
const std::bitset<128>& propfilter_weights();
// The weights taken again from the current record's list.
void propfilter_sync_weights();

extern "C" {
int16_t KroGetPropertyFilterInfo(KRO_PROPERTY_FILTER* out, const char* file);
int16_t KroSetPropertyFilterInfo(const KRO_PROPERTY_FILTER* in, const char* file);
int16_t KroSetPropertyFilterKey(int16_t index, const char* key, const char* file);
int16_t KroGetPropertyFilterKey(int16_t index, char* key, const char* file);
int16_t KroPropFilterFilter(osl* list);
void KroPropFilterAdd(osl* list);
}
