// The developer interface's view, grid, unit and mode functions: zoom and pan with their
// recording, the 2D/3D switch, the grid origin and display switch, and lengths and
// drawing scales as text.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" int16_t KroZoom(int16_t kind, double factor, KRO_DDD_POINT* c1, KRO_DDD_POINT* c2, KRO_DDD_POINT* c3);
extern "C" int16_t KroPan(int16_t kind, double amount, KRO_DDD_POINT* c1);
extern "C" void KroSwitchMode();
extern "C" int16_t KroSetGridOrigin(KRO_DDD_POINT* point);
extern "C" int16_t KroToggleGridDisplay(int16_t on);
