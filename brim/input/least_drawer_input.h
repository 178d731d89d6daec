// Input services that the object drawers, the redraw and the grid call, in their least
// forms until the input engine builds them (see least_drawer_input.cpp).
#pragma once
#include <cstdint>
#include "input/point3d_drag.h"


struct osl;


// What the least forms of the rubber band and the drag cursor hold, for tests.
namespace rband_least {
struct segment {
    int32_t x1, y1, x2, y2;
    int16_t code, mode1, mode2;
};
using entry3d = drag_cursor_entry;
int count();
bool overflow();
const segment& at(int i);
int count3d();
const entry3d& at3d(int i);
void reset();
}  // namespace rband_least
