// The interface functions of symbol text attributes (display switches, definitions of a
// master, values of an instance).
#pragma once
#include <cstdint>
#include <vector>

#include "kro_records.h"
#include "store/objid.h"
#include "store/osl.h"

// The symbol instances (kind 6) of a master, in page order.
std::vector<object_id> sym_instances_of(object_id master);
// Gives a master with a definition block new definitions and rebuilds the values of all
// its instances by definition name (a definition without an old one of its name takes
// its default). 0 or -99.
int symattr_defs_apply(object_id master, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs);

extern "C" {
int16_t KroGetAttributeDisplayStatus(int16_t* display, int16_t* only, int16_t* hidden);
int16_t KroSetAttributeDisplay(int16_t on);
int16_t KroSetAttributeOnlyDisplay(int16_t on);
int16_t KroSetAttributeDisplayHidden(int16_t on);
int16_t KroGetAttributeDisplayMasters(osl* list);
int16_t KroGetAllInstances(const char* name, int32_t id, osl* list);
int16_t KroGetAttributeDisplayCount(const char* name, int32_t id, int16_t* count);
// Both entry functions take the record's address, as the macro language's prototypes say.
int16_t KroGetAttributeDisplayEntry(const char* name, int32_t id, const char* entry, int16_t index,
                                    KRO_ATTRIBUTE_DISPLAY* out);
int16_t KroSetAttributeDisplayEntry(const char* name, int32_t id, const char* entry, int16_t index,
                                    const KRO_ATTRIBUTE_DISPLAY* record);
int16_t KroGetAttributeValue(int32_t id, const char* entry, int16_t index, char* text, KRO_DD_POINT* offset);
// The form macros call: the text goes into the macro's string variable, whose number
// the engine passes.
int16_t macro_KroGetAttributeValue(int32_t id, const char* entry, int16_t index, uint32_t text,
                                   KRO_DD_POINT* offset);
// Sets the text (flags 1), the offset (2) or both (3) of a value; nothing changes unless
// everything given is accepted.
int16_t KroSetAttributeValue(int32_t id, const char* entry, int16_t index, int16_t flags, const char* text,
                             const KRO_DD_POINT* offset);
}
