// The interface's forms of the current 3D view, the 3D object snap and the stored 3D
// grids (see api_accessors_3d.cpp).
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
// The view's station and focal points, clipping planes, cone, plane adjustment, oblique
// angle and scale, and the walk's steps.
void KroGet3DInformation(KRO_3D_INFO* info);
// KRO_ERROR (nothing changed) outside a 3D view, for a plane_adj other than KRO_TRUE or
// KRO_FALSE, a station on the focal point, or values the view cannot take.
int16_t KroSet3DInformation(KRO_3D_INFO* info);
// Makes the projection kind (0 perspective, 1 axonometric, 2 oblique) current, then looks
// from the station to the focal point; a factor of 0 or less is the command's own.
void KroView3DFromTo(KRO_DDD_POINT* station, KRO_DDD_POINT* focal, double factor, int16_t projection);
// KRO_OK with the snapped point written, KRO_ERROR when the snap found nothing.
int16_t KroObj3DSnap(KRO_DDD_POINT* point, KRO_DDD_POINT* snapped);
// The stored-grid commands (740-749, 760-779) at the given point; other ids do nothing.
void KroRecall3DGrid(int16_t command, KRO_DDD_POINT* point);
}
