// Edits of the drawing's selection through the transform engine. Each runs in one undo
// group over the whole objects of the selection (entries with only some vertices
// selected are left alone), erases each object, changes it and draws it again. The
// result is the number of objects that could not be changed; the others are changed.
#pragma once
#include <cstdint>
#include <vector>

#include "store/objid.h"

// The ids of the selection's whole objects, in selection order.
std::vector<object_id> sel_whole_objects();
// Takes the objects on locked layers out of the selection: the number taken out.
int sel_drop_locked();

// How the changed objects are drawn: highlighted, in their own colour, or not at all
// (the caller redraws).
enum class sel_draw { highlight, own_colour, none };

int sel_move_2d(int32_t dx, int32_t dy, sel_draw draw = sel_draw::highlight);
// Copies of the whole objects moved by (dx, dy), computed wide: a displacement beyond
// the 32-bit range or copies outside the world are refused. The copies' ids go to *made.
int sel_dup_2d(int64_t dx, int64_t dy, std::vector<object_id>* made, sel_draw draw = sel_draw::own_colour);
int sel_rotate_2d(int32_t cx, int32_t cy, double angle);
// Each object about its own reference point.
int sel_rotate_each_2d(double angle);
int sel_scale_2d(int32_t px, int32_t py, double fx, double fy);
int sel_scale_each_2d(double fx, double fy);
// Mirrors the listed objects (whole objects) about the line a b; their ids may change.
int objects_mirror_2d(std::vector<object_id>* ids, const int32_t a[2], const int32_t b[2]);

// 3D: moves and copies by (dx, dy, dz), and turns about a base point by the angles about
// x, y and z (degrees); turned objects are rebuilt under new ids, so undo is exact.
int sel_move_3d(int32_t dx, int32_t dy, int32_t dz, sel_draw draw = sel_draw::highlight);
int sel_dup_3d(int32_t dx, int32_t dy, int32_t dz, std::vector<object_id>* made, sel_draw draw = sel_draw::own_colour);
int sel_rotate_3d(const int32_t base[3], const double angles[3]);
