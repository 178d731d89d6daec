// Holes in faces: a translucent or clear face lying in the plane of an opaque face is
// cut out of it before the opaque face's triangles are written, so that what lies
// behind shows through.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render_files.h"
#include "render/triangulate.h"

struct polygon;

// A translucent or clear face that may be a hole: its record (depths normalised and in
// order), its plane, and its coordinates in whole units (depth normalised).
struct hole_candidate {
    poly_rec rec{};
    double normal[3] = {0, 0, 0};
    double point[3] = {0, 0, 0};
    std::vector<int32_t> x, y, d;
};

// How triangulation turns read coordinates into working ones.
struct depth_norm {
    double min_depth = 0;
    double scale = 1;
    bool negate = false;  // perspective views: nearer must be larger
    double apply(double depth) const {
        const double v = (depth - min_depth) / scale;
        return negate ? -v : v;
    }
};

// The hole candidates of a polygon file positioned after its head (count polygons):
// their number, -99 after a short read.
int coplanar_candidates_collect(scratch_file& f, int32_t count, const view_frame& frame, const depth_norm& norm,
                                std::vector<hole_candidate>& list);
// The candidate made from one polygon (a face with a non-zero face type).
void hole_candidate_make(const polygon& p, const view_frame& frame, const depth_norm& norm, hole_candidate& out);

// 1 when the candidate lies in the face's plane: boxes overlapping (touching counts),
// normals parallel within the tolerance, planes within one unit.
int faces_coplanar(const poly_rec& face, const double point[3], const double normal[3], const hole_candidate& c,
                   double tolerance);

// The hole tolerance of a depth scale: sin(atan(0.0005 / s)).
double hole_tolerance(double scale);

// The triangles of a face (whole-unit coordinates, n each) with every coplanar candidate
// cut out; the candidates' outlines join the face's edges with flag 1. The number of
// triangles, kRenderMemory when a subtraction would not fit (the list stays as it was
// before that hole), kRenderFail when the face or a hole cannot be triangulated.
int triangulate_face_with_holes(const poly_rec& face, const int32_t* x, const int32_t* y, const int32_t* d, int n,
                                const double point[3], const double normal[3],
                                const std::vector<hole_candidate>& candidates, double tolerance,
                                std::vector<int_tri>& triangles, std::vector<hl_edge>& edges);

// The parts of triangle a outside triangle b, at most 8 triangles into out: their
// number, or kRenderMemory when more would be needed.
int triangle_subtract(const int_tri& a, const int_tri& b, int_tri out[8]);

// The triangles of a polygon in whole units (kRenderFail when it cannot be cut).
int polygon_int_triangles(const int32_t* x, const int32_t* y, const int32_t* d, int n, std::vector<int_tri>& out);
