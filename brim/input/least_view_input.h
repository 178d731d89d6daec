// The 3D point input the view commands read through, in its least forms until the 3D
// input is built (see least_view_input.cpp).
#pragma once
#include <cstdint>

#include "input/number_entry.h"
#include "input/point_input.h"
#include "input/rubber_band.h"

#include "input/point3d.h"

// The view commands' names of the 3D point input's records.
using prompt3d = pick3d_prompt;
using pick3d = pick3d_result;

// The 3D drag cursor's marks (flag 0 saves, 1 restores) and a 2D entry of it (kind -1 a
// line in pixels, -2 a box).
void drag_cursor_mark(int16_t restore);
int drag_cursor_add2d(int16_t kind, int32_t x1, int32_t y1, int16_t kind1, int32_t x2, int32_t y2, int16_t kind2);

// The view a pick landed in while another was current; taken (and cleared) once.
struct krv;
krv* view_pending_take();
