// The 3D point input the view commands read through, in its least forms until the 3D
// input is built (see least_view_input.cpp).
#pragma once
#include <cstdint>

#include "input/number_entry.h"
#include "input/point_input.h"
#include "input/rubber_band.h"

// The 3D point input: the prompt with the lock mode used for this pick (-1 keeps the
// user's), and the pick: view-plane x and y, the 3D point, valid and snapped flags.
struct prompt3d {
    char text[81];
    int16_t lock;
};
struct pick3d {
    int32_t view_x, view_y;
    int32_t point[3];
    int16_t valid, snapped;
};
// 1 when a command ended the input, 27 for Esc, another value for a pick.
int16_t gr_getpoint3d(const prompt3d* prompt, int16_t snap_flag, pick3d* pick);
// Repeats gr_getpoint3d until a pick snaps: 32 with it, 27 Esc, 1 a command.
int16_t gr_getpoint3d_snapped(const prompt3d* prompt, pick3d* pick);

// The 3D drag cursor's marks (flag 0 saves, 1 restores) and a 2D entry of it (kind -1 a
// line in pixels, -2 a box).
void drag_cursor_mark(int16_t restore);
int drag_cursor_add2d(int16_t kind, int32_t x1, int32_t y1, int16_t kind1, int32_t x2, int32_t y2, int16_t kind2);

// The view a pick landed in while another was current; taken (and cleared) once.
struct krv;
krv* view_pending_take();
