// Hidden-line removal: the edges of every 3D line set and face of the current view,
// drawn only where no opaque face covers them.
//
// The command writes the polygon file, triangulates it into the hidden-line triangle
// file, fills in the plane of every triangle, and then cuts each component's edges where
// the edges of the faces in front cross them, keeping the pieces whose middles no
// triangle hides. The faces that may hide an edge are found through a grid over the
// components' boxes in the view plane, so large models need not compare every pair.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "render/tri_file.h"

// The triangle file read back whole.
struct hl_scene {
    tri_head head{};
    std::vector<hl_component> comps;
};

// One visible piece in view coordinates.
struct hl_piece {
    double d1, d2, x1, x2, y1, y2;
    int32_t flag;
};

// The plane of a triangle given as (depth, x, y) points.
void face_plane(const double p0[3], const double p1[3], const double p2[3], hl_plane& out);
// Fills the planes of every triangle of the scene.
void scene_planes(hl_scene& scene);

// Faces that pass through each other are split along their crossing: the crossing line
// becomes an edge of both, drawn with the first and only cutting with the second, so
// that the edges behind either face are cut where they pass through the other.
void scene_split_crossings(hl_scene& scene);

// The visibility pass over a scene whose planes are filled: calls `draw` for every
// visible piece that is not a clipping or hole edge. `abort` is asked once per component
// (true stops). `indexed` chooses the grid over the components' boxes; without it every
// pair of components is compared, as a check and a measure. 0, or kRenderMemory when
// aborted or a piece needs more than 80 split points or too many pieces.
int hidden_visibility_run(const hl_scene& scene, bool indexed,
                          const std::function<void(const comp_head&, const hl_piece&)>& draw,
                          const std::function<bool()>& abort);

// Reads the hidden-line triangle file (at its start) into a scene, writes the planes and
// component links into it: 0, or kRenderFail.
int hidden_planes_read(scratch_file& tri, hl_scene& scene);

// The visibility pass of the command over the triangle file: 0, -98, -99.
int hidden_line_pass(scratch_file& tri);
