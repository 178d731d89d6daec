// Mirroring of points and of stroke-font texts. A text is never drawn mirror-written:
// its reflection becomes a new insertion point and angle, so that it covers the
// mirrored place and still reads from left to right and upright.
//
// A text record follows its object header: size (int32, drawing units; negative after a
// transform that turned it over), then int16 spacing, angle (tenths of a degree, 0 to
// 3599), width factor (hundredths; negative after a transform that mirrored it left to
// right), horizontal and vertical justification, font slot and slant, then the text.
// The header's reference point is the insertion point, its extents the text's box.
#pragma once
#include <cstdint>

#include "store/object_header.h"

extern "C" {

// The point mirrored about the line a b: twice the foot of its perpendicular less the
// point. 0, or -99 with the point unchanged when there is no foot or the image lies
// outside the world.
int16_t geo_mirror_point(int32_t p[2], const int32_t a[2], const int32_t b[2]);

}  // extern "C"

// Mirrors a text about the line a b; mode 1 also recomputes its extents at the end (and
// lets the mirror-copy command's angle snap turn the line). 0, or -99 with the text
// where it was and "Error in mirroring" shown when its image leaves the world.
int16_t text_mirror_line(object_header* text, const int32_t a[2], const int32_t b[2], int16_t mode);

// Makes a text whose size or width factor became negative readable again: turned over
// by half a turn, or mirrored back about the line across its baseline at its insertion
// point. Mode 1 also recomputes its extents. A zero size or width factor is left as it
// is. 0, or the failure of the mirroring.
int16_t text_record_mirror(object_header* text, int16_t mode);
