// The interface's moves, rotations and instance changes of single objects, and the
// activation of an embedded object.
#pragma once
#include <cstdint>

#include "kro_records.h"

// Set while a list edit runs: its single edits leave the associative update pass to the
// list's end.
extern int16_t assoc_update_deferred;

extern "C" {
// KroEditMove without the check of the display colour (the caller checked it) and, for
// a list that erased its objects already, without erasing again.
int16_t edit_move_2d(int32_t id, int32_t dx, int32_t dy, int16_t mode, bool erase);
// KroEditDup on the object's own layer without the check of the display colour and
// without its recorded line (a list records its own).
int32_t edit_dup_2d(int32_t id, int32_t dx, int32_t dy, int16_t mode);
int16_t KroEditMove(int32_t id, int32_t dx, int32_t dy, int16_t mode);
int16_t KroEdit3DMove(int32_t id, int32_t dx, int32_t dy, int32_t dz, int16_t mode);
int32_t KroEditRotate(int32_t id, const KRO_DD_POINT* centre, double angle, int16_t mode);
int16_t KroEdit3DRotate(int32_t id, const KRO_DDD_POINT* centre, const double* angles, int16_t mode);
// Scales an object about its own reference point: the id after scaling, or KRO_ERROR.
int32_t KroEditScale(int32_t id, double sx, double sy, int16_t mode);
// A copy moved by the displacement on a layer (1..255, -1 its own): the copy's id.
int32_t KroEditDup(int32_t id, int32_t dx, int32_t dy, int16_t layer, int16_t mode);
int32_t KroEdit3DDup(int32_t id, int32_t dx, int32_t dy, int32_t dz, int16_t layer, int16_t mode);
int16_t KroEditInstance(int32_t id, double x_scale, double y_scale, double rotation);
int16_t KroEdit3DInstance(int32_t id, double x_scale, double y_scale, double z_scale, double x_rotation,
                          double y_rotation, double z_rotation);
}
