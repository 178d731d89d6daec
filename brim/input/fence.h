// Polygon (fence) selection: the objects inside a polygon, or also those crossing it.
#pragma once
#include <cstdint>

#include "store/osl.h"
#include "input/select2d.h"

// The most corners a polygon holds, its closing corner included.
inline constexpr int kFenceMaxCorners = 191;

// 1 when (x, y) lies inside the closed polygon of `count` corners (odd crossings).
int point_in_polygon(const int32_t* xs, const int32_t* ys, int count, int32_t x, int32_t y);
// 0 outside, 1 inside, 2 crossing.
int polygon_classify(const int32_t* xs, const int32_t* ys, int count, const object_header* record);
// Toggles the inside objects (with `partial`, the crossing ones too). The number of
// objects toggled.
int select_in_polygon(osl* list, int draw, const sel_request* request, const int32_t* xs, const int32_t* ys, int count,
                      int partial);

struct sel_result;

// The polygon the user draws corner by corner (the selection modes 3 "Fence" and 4
// "Fence Partial"): the sides shown in the highlight colour, Undo takes the last corner
// back, Esc closes it, a side crossing the first closes it without that corner. 0 after
// a selection, -98 given up (Esc at the first corner, or a command, then in
// result->command), -97 refused by sel_begin. For the selection loop (`loop` 1) the Shift
// and Ctrl keys of the first corner set add and remove mode and the polygon is recorded;
// otherwise the caller's switches hold and the caller records.
int16_t select_by_polygon(osl* list, sel_request* request, sel_result* result, int partial, const char* suffix,
                          int loop = 1);
// The corners of the last polygon select_by_polygon closed (the closing corner
// included): their count, copied into xs and ys (room for kFenceMaxCorners).
int16_t fence_last_polygon(int32_t* xs, int32_t* ys);
// The recorded selection kind of a polygon: a partial fence adds the crossing bit (16)
// so that a replay selects what the user did.
const char* fence_recorded_kind(int partial);
