// Accessors of layers, the drawing file's version, the reference mode, the current view,
// the cursor type and the status bar (see api_accessors_view.cpp).
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
int16_t KroGetLayer(KRO_LAYER* out, int16_t layer);
// An invisible layer may not be selectable; both switches KRO_YES or KRO_NO.
int16_t KroSetLayer(const KRO_LAYER* in, int16_t layer);
int16_t KroGetDrawingVersion();
int16_t KroGetRefMode();
void KroGetViewCenter(KRO_DD_POINT* out);
int32_t KroGetViewScale();
void KroGetCursorLocation(KRO_DD_POINT* out);
int16_t KroGet3DViewType();
void KroGetActiveGrids(int32_t* x, int32_t* y);
// Both spacings from 2 to a tenth of the world's width plus 1.
int16_t KroSetActiveGrids(int32_t x, int32_t y);
int16_t KroGetGridStatus();
void KroGet3DActiveGrids(int32_t* x, int32_t* y, int32_t* z);
int16_t KroSet3DActiveGrids(int32_t x, int32_t y, int32_t z);
void KroGet3DActiveGridExtents(int32_t* x, int32_t* y, int32_t* z);
int16_t KroSet3DActiveGridExtents(int32_t x, int32_t y, int32_t z);
int16_t KroGetCursorType();
int16_t KroSetCursorType(int16_t type);
void KroStatusLineUpdate();
}
