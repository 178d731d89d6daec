// The segment of a line set nearest to a point, as the commands that work on one segment
// pick it.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
// The segment of a drawn line set that passes the pick box around the point and lies
// nearest to it: its first and second vertex (from 1). KRO_OK, or KRO_ERROR for another
// kind or when no segment is near.
int16_t KroSelectLinesegment(int32_t id, const KRO_DD_POINT* point, int16_t* first, int16_t* second);
}
