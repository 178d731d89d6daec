// Polygon (fence) selection: the objects inside a polygon, or also those crossing it.
#pragma once
#include <cstdint>

#include "input/osl.h"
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
