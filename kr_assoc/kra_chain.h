// What the chain handlers share: the record's primitives, the dimension-line location
// kept as anchor plus offset, and the anchor found from the references.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kra_prims.h"
#include "kro_records.h"

struct osl;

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

// The dimension generators above the library: KroGenerateDimension (recording paused)
// and KroObjDimension, and the switches a regeneration sets.
int16_t generate_dimension(int16_t type, void* record);
int16_t KroObjDimension(osl* list, int16_t type, void* record, osl* created);
int16_t KroSetDimSetup(const void* setup);
int16_t KroSetAssocUpdate(int16_t on);
int16_t KroSetAssocMode(int16_t mode);
int16_t KroGetAssocMode();

// The drawing's switches and setup as a regeneration or a copy found them, put back on
// every way out.
struct regeneration_frame {
    uint8_t setup[318];
    int16_t mode, space;
    bool have_setup;
    regeneration_frame();
    ~regeneration_frame();
    regeneration_frame(const regeneration_frame&) = delete;
    regeneration_frame& operator=(const regeneration_frame&) = delete;
};

// The user's text edits of a primitive list, carried over to its regeneration: the n-th
// text (second parts not counted) with its replaced text and displacement.
struct text_mod {
    int index;
    bool replaced, moved;
    std::string text, second;
    double dx, dy;
};
std::vector<text_mod> kept_text_edits(const std::vector<prim>& list);
void restore_text_edits(std::vector<prim>& list, const std::vector<text_mod>& mods);

// Angular (3), diametric (4) and radial (8) objects.
int32_t shape_create(void* out, int16_t type, const void* generation);
int32_t shape_update(void* body, bool dirty_only, int16_t decision);
int32_t shape_place(void* body, const point_map& map);
int32_t shape_duplicate(void* body, void* originals, void* copies, int32_t dx, int32_t dy);
int32_t chain_duplicate(void* body, void* originals, void* copies, int32_t dx, int32_t dy);
int32_t shape_modify_measure(void* body, const char* value, const int32_t* pick);

}  // namespace kra
