// Object walks, coordinates, trap distance, ids and callbacks of the developer interface
// (see api_scans.cpp).
#pragma once
#include <cstdint>

extern "C" {
// The walk over the drawing's objects: mode KRO_VISIBLE, KRO_SELECTABLE or any other value
// for all layers. One walk at a time; after its end KroObjScan answers KRO_ERROR until the
// next start.
void KroObjScanInit(int16_t mode);
int32_t KroObjScan();
void KroRefScanInit(int16_t mode);
int16_t KroRefScan(void* buffer, int16_t* kind);
void KroScreentoWorld(const int16_t* screen, int32_t* world);
int16_t KroWorldtoScreen(const int32_t* world, int16_t* screen);
int16_t KroGetTrapDistance();
int16_t KroSetTrapDistance(int16_t distance);
int32_t KroGetLastID();
int16_t KroGetSegid(int32_t* id, int32_t sequence);
int16_t KroGetUniqueID(int32_t id, int32_t* sequence);
int32_t KroObjGetUniqueID(int32_t id);
void KroCustomCallback(const char* name, int32_t (*callback)(int16_t));
int16_t KroExitCallback(void (*callback)());
}
