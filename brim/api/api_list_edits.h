// The developer interface's moves, rotations, scales and copies over a selection list
// (NULL: the drawing's selection). Each list edit is one undo group and one recorded
// line; the single edits it runs record nothing of their own.
#pragma once
#include <cstdint>
#include <vector>

#include "kro_records.h"
#include "store/osl.h"

extern "C" {
int16_t KroObjMove(osl* list, int32_t dx, int32_t dy, int16_t mode);
int16_t KroObj3DMove(osl* list, int32_t dx, int32_t dy, int32_t dz, int16_t mode);
int16_t KroObjRotate(osl* list, const KRO_DD_POINT* centre, double angle, int16_t mode);
int16_t KroObj3DRotate(osl* list, const KRO_DDD_POINT* base, double angle, int16_t axis, int16_t mode);
int16_t KroObjScale(osl* list, double sx, double sy, int32_t base_x, int32_t base_y, int16_t mode);
int16_t KroObjDup(osl* list, int32_t dx, int32_t dy, int16_t mode);
int16_t KroObj3DDup(osl* list, int32_t dx, int32_t dy, int32_t dz, int16_t mode);
// Explodes a 2D symbol or group instance (level KRO_TOP_LEVEL or KRO_ALL_LEVELS).
int16_t KroEditExpand(int32_t id, int16_t level);
// Explodes the instances of the kinds chosen (4 .. 11) in a list, which is emptied.
int16_t KroObjExpand(osl* list, int16_t kinds, int16_t level);
}

// The display colour of the interface as a palette index for the 3D list edits: -1 to
// 0, -2 to the highlight colour, -3 to -1 (own colour), -4 to the highlight colour minus
// 1 (2 when that is 1 or less); 1..255 stay.
int api_palette_of(int16_t mode);
// The whole-object entries and the vertex entries of a list, in slot order.
struct api_list_entries {
    std::vector<int32_t> whole;
    std::vector<int32_t> with_vertices;
};
api_list_entries api_entries_of(osl* list);

// Copies objects by (dx, dy): each object that is not associative through `copy_one`
// (the copy's id, or 0 or KRO_ERROR when refused); then every associative object among
// them is made anew by its library over the copies of the objects it refers to, on its
// own layer and in its own colour (one whose objects were not copied gets no copy;
// associative objects alone are not copied). The copies and the new associative objects
// go to `made`; the answer is the number of objects refused. One undo group.
int objects_dup_2d(const std::vector<int32_t>& ids, int32_t dx, int32_t dy, int16_t colour,
                   int32_t (*copy_one)(int32_t id, int32_t dx, int32_t dy, int16_t colour),
                   std::vector<int32_t>* made);
