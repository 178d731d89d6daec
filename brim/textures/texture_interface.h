// The developer interface's texture functions.
#pragma once
#include <cstdint>
#include <vector>

#include "kro_records.h"
#include "store/objid.h"

struct osl;

extern "C" {
// Fills the area bounded by the list's line sets, circles and arcs (NULL: the current
// selection); master 0 hatches. With the associative mode on it makes one associative
// area texture, or (while the associative library regenerates one) only fills its
// primitive list. KRO_OK or KRO_ERROR.
int16_t KroObjTexture(osl* list, int32_t master, int16_t mode, int32_t spacing, double angle,
                      const KRO_DD_POINT* origin, const KRO_DD_POINT* dense);
// A line texture from first to second.
int16_t KroLineTexture(const KRO_DD_POINT* first, const KRO_DD_POINT* second, int32_t master, int16_t mode);
// Fills the area bounded by one object; the angle in hundredths of a degree.
int16_t KroEditTexture(int32_t id, int32_t master, int16_t mode, int32_t spacing, int16_t angle,
                       const KRO_DD_POINT* origin, const KRO_DD_POINT* dense);
}

// The list the line texture command keeps of what each segment made (null when none).
std::vector<object_id>* texture_made_list();
void texture_made_list_set(std::vector<object_id>* list);
