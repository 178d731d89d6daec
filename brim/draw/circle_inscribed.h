// The circle inscribed in three picked line segments (1008).
#pragma once
#include <cstdint>

// The circle touching the three lines through the segments (x1, y1, x2, y2 each) inside
// the triangle they make: 0 with the centre and radius, 1 when the lines make no
// triangle, 2 when the bisectors give no centre.
int incircle_of_lines(const int32_t seg[3][4], int32_t* cx, int32_t* cy, int32_t* r);

// Picks three line segments and gives the inscribed circle's centre and radius: 0, or
// -99 when the user ends.
int16_t circle_inscribed(int32_t* cx, int32_t* cy, int32_t* r);
