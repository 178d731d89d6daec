// The polygons of a 3D view: every displayed 3D line set and face of the drawing and
// of its reference drawings (and inside 3D instances) as a planar polygon in the current
// view's coordinates (x and y in the projection plane, then the depth), written to the
// polygon file that triangulation reads.
#pragma once
#include <cstdint>
#include <array>
#include <vector>

#include "render/render_files.h"

struct object_header;

// A polygon with its coordinates and edge flags, as the polygon file keeps it.
struct polygon {
    poly_rec rec{};
    std::vector<double> x, y, d;
    std::vector<uint8_t> flags;
};

// What one pass of polygons leaves for triangulation: the polygon counter (the count
// written is counter - 1), the box of all polygons, the colours used, and how deep in
// instances the decomposition is.
struct render_pass {
    int32_t counter = 1;
    double min[3] = {0, 0, 0};  // x, y, depth
    double max[3] = {0, 0, 0};
    int16_t colour_used[256] = {};
    int16_t nesting = 0;
};
render_pass& render_pass_state();

// The polygon file head.
struct poly_head {
    int32_t count = 0;
    int16_t holes = 0;
};
bool poly_head_write(scratch_file& f, const poly_head& h);
bool poly_head_read(scratch_file& f, poly_head& h);
bool polygon_write(scratch_file& f, const polygon& p);
// Reads one polygon's record, coordinates and flags; false on a short read.
bool polygon_read(scratch_file& f, polygon& p);

// A world point (relative to nothing) into homogeneous view coordinates of the current
// view: perspective views from the eye through the combined matrix, parallel views from
// the focal point with x and y from the combined matrix and the depth from the
// orientation. Always 0.
int view_point_homogeneous(const double point[3], double out[4]);
// Divides x, y and the depth by w over the projection distance (perspective views).
void view_perspective_divide(double point[4]);
// The current view's quantities for mapping projected points back (face planes).
view_frame view_frame_current();

// The polygon of an outline of n world points (the first n entries of `points`) in the
// current view: repeated points dropped, clipped to the perspective view volume with its
// edge flags. `pens` (or null) gives each point's pen (1 move, 2 draw): an edge drawn
// with the pen up is not an edge of the object and gets flag 1. False when nothing of it
// is left.
bool polygon_from_points(const std::vector<std::array<int32_t, 3>>& points, const std::vector<int16_t>* pens,
                         bool face, polygon& out);

// Decomposes one object (its polygons appended to the file). 0, or -99 after a memory
// or write failure that has been reported.
int obj3d_write_polygons(const object_header* record, scratch_file& f);
// Both drivers walk the reference drawings' 3D objects and then the drawing's own.
// Hidden lines: asks about coplanar holes (answer left in head), 0 or -99.
int polyfile_write_hidden(scratch_file& f, poly_head& head);
// Shading: writes the final head and seeks to the start: 0, -98 aborted, -99 failed.
int polyfile_write_shade(scratch_file& f, int16_t holes);
