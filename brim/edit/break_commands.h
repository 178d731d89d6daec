// Break, combine and explode: how lines are divided into objects.
#pragma once
#include <cstdint>

#include "draw/segment_objects.h"

// Removes the stretch between two points from segment k (from vertex k) of a line set,
// from a circle (counter-clockwise from the first point to the second) or from an arc.
// 0, or -99 when a point is not on the object or an object could not be made.
int16_t break_lineset(const seg_object& o, int k, seg_point p1, seg_point p2);
int16_t break_circle(const seg_object& o, seg_point p1, seg_point p2);
int16_t break_arc(const seg_object& o, seg_point p1, seg_point p2);
// The break of any kind (ellipses and other kinds are left alone).
int16_t break_object(const seg_object& o, int k, seg_point p1, seg_point p2);

int32_t cmd_break(int16_t id);
int32_t cmd_combine_lines();
int32_t cmd_explode_line();
