// The developer interface's double-line builder: a path of points becomes two parallel
// line sets at the double-line separation, placed by the justification, corners mitred.
#pragma once
#include <cstdint>

#include "kro_records.h"

// 0 when the point moved by the separation along each axis stays inside the world
// limits; otherwise "Close to the world limit" is shown and -99 returned.
int16_t twoline_check_limits(int32_t x, int32_t y);

// Whether a double line is open (a start without its end).
bool dline_is_open();
// Steps back one picked point: KRO_OK with the new last point, KRO_ABORT when only the
// start was left (the double line is dropped and the caller's pen, separation and
// justification given back), KRO_ERROR when none is open.
int32_t dline_remove_last_point(int16_t display, int32_t* x, int32_t* y);
// Forgets an open double line (tests, a drawing closing).
void dline_reset();

extern "C" {
int16_t KroObjStart2line(const KRO_DD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour,
                         int32_t separation, int16_t justification, int16_t cont);
int16_t KroObjAddto2line(const KRO_DD_POINT* point, int16_t display, int32_t* id_a, int32_t* id_b);
int16_t KroObjEnd2line(int16_t keep, int16_t display, int16_t colour, int16_t finish, const KRO_DD_POINT* end,
                       int32_t* id_a, int32_t* id_b);
}
