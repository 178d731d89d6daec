// The display grids: the 2D dot grid of a view and the 3D grid box (three labelled axes
// and two families of grid lines) of a 3D view. Both are drawn in the current view.
#pragma once
#include <cstdint>

#include "kro_records.h"

// The current view's dot grid in GridColor (flag 1) or in colour 0 (flag 0, to erase
// it). A grid too dense to show draws nothing: -99 for flag 1, 0 for flag 0.
int16_t draw_grid_2d(int16_t flag);
// A view's 3D grid in a colour and display mode (0 off, 1 box and lines, 2 axes only),
// with the work-plane frame when the flag is set: 0; -99 when the grid was too small or
// too dense for its mode (the mode is lowered for this drawing of it); -98 when Esc
// stopped it.
int16_t draw_grid_3d(const KRO_3DGRID* grid, int16_t colour, int16_t mode, int16_t work_plane);
// Lowers the mode for a grid too small (0) or too dense for its lines (2): -99 when it
// did, else 0.
int16_t grid_density_check(const int32_t spacing[3], const int32_t extent[3], int16_t* mode);
// The three labelled axes of the grid box and, with the box flag, its other edges dotted.
void draw_grid_frame(const KRO_3DGRID* grid, const int32_t extent[3], int16_t colour, int16_t box);
// One axis from the origin to its end, labelled at the end.
void draw_grid_axis(const int32_t origin[3], const int32_t end[3], int16_t colour, int16_t label_colour,
                    const char* label);

// Locks a world point to the current view's grid, each axis against its own limits.
void grid_lock_point(int32_t* x, int32_t* y);
