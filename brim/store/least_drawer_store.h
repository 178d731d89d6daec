// Clipboard services that the 3D object drawer calls, in their least forms until the
// clipboard formats are built (see least_drawer_store.cpp).
#pragma once
#include <cstdint>

// The layer of the object whose projected segments the 2D vector capture receives next.
void clipvec_set_pen(int16_t layer);
