// The idle selection loop of 3D views.
#pragma once
#include <cstdint>
int16_t idle_select3d();
