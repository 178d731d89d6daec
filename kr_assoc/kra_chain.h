// What the chain handlers share: the record's primitives, the dimension-line location
// kept as anchor plus offset, and the anchor found from the references.
#pragma once
#include <cstdint>
#include <vector>

#include "kra_prims.h"
#include "kro_records.h"

namespace kra {

// The record's primitives, and where their block lies.
bool read_prims(const std::vector<uint8_t>& r, std::vector<prim>* list, size_t* at, size_t* bytes);
// The record with its primitive list replaced and its extents renewed.
bool replace_prims(std::vector<uint8_t>& r, const std::vector<prim>& list, size_t at, size_t bytes);
// An angle in degrees brought into [low, low + 180).
double fold(double degrees, double low);
// The dimension-line location in drawing units, and its renewal from a new anchor.
KRO_DD_POINT location_of(const std::vector<uint8_t>& r);
void set_location(std::vector<uint8_t>& r, KRO_DD_POINT anchor, KRO_DD_POINT location);
KRO_DD_POINT chain_anchor(const std::vector<int32_t>& refs, KRO_DD_POINT location, double direction);

// The pick tolerance of hit tests: five trap distances in drawing units.
double hit_tolerance();
// The ids of a reference list now.
std::vector<int32_t> refs_now(int32_t number);

}  // namespace kra
