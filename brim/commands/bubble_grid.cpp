// Bubble grids.
#include "commands/bubble_grid.h"

#include "core/not_available.h"

namespace {
int32_t boundary[4] = {-1, -1, -1, -1};
}  // namespace

// least form: the outline is drawn and erased with the grid commands; the edges are
// remembered.
void bgrid_set_boundary(int flag, int32_t edge1, int32_t edge2, int32_t edge3, int32_t edge4) {
    if (flag) {
        boundary[0] = edge1;
        boundary[1] = edge2;
        boundary[2] = edge3;
        boundary[3] = edge4;
    } else {
        boundary[0] = boundary[1] = boundary[2] = boundary[3] = -1;
    }
}

// least form: building grids and bubbles: not built yet.
int32_t cmd_bubble_grid(int16_t) { return not_available_yet(-99); }
