// Associative dimensions on the core side: the switches that decide whether generators
// make kind-14 objects, the drawing's dimension setup as the associative library reads
// and sets it, and KroObjDimension, which dimensions the points of a selection list.
#pragma once
#include <cstdint>

#include "kro_records.h"

struct osl;

extern "C" {
// The associative mode (the settings word: 1 makes associative objects) and the
// associative-update switch (1 normally; 0 while the library regenerates an object, so
// that generators only hand it primitives).
int16_t KroSetAssocMode(int16_t mode);
int16_t KroGetAssocMode();
int16_t KroSetAssocUpdate(int16_t on);
int16_t KroSetDimSetup(const void* setup);
// Dimensions the points of the list (null: the drawing's selection) as a continuous (2)
// or baseline (5) chain at the record's dim_pts; every object made goes to `created`.
// In associative mode the chain becomes one kind-14 object. KRO_OK or KRO_ERROR.
int16_t KroObjDimension(osl* list, int16_t type, void* record, osl* created);
}

// The associative-update switch.
bool dim_assoc_update();
// Makes the kind-14 object of the current primitive list (type, references, generation
// record for the associative library) at `position`: its id, or KRO_ERROR after the
// message.
int32_t dim_assoc_object(int16_t type, osl* references, const void* generation, KRO_DD_POINT position);
