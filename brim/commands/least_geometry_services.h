// Services of the geometry and editing commands that the store calls, in their least
// forms until those are built.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"

int obj_recalc_extents(object_id id);
int obj_rotate_3d(object_id id, const int32_t base[3], const double angles[3]);
int geo_extents_in_clip_box(const object_header* record);
// Built with the geometry library; declared here until its header is in the tree.
void xf2_stack_init();
void xf3_stack_init();
void xf2_transform_point(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y);
double seg_angle_deg(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
