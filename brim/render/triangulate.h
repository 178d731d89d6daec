// Ear clipping of planar polygons into triangle strips, the strip's triangles, the edges
// of a polygon, and the plane of a face.
//
// Polygons here are in view coordinates rounded to whole drawing units: x and y in the
// view plane, and the depth. The ear clipper works in the coordinate plane that suits the
// polygon best, so faces seen edge-on are still cut into triangles.
#pragma once
#include <cstdint>
#include <vector>

// Results shared by the render passes.
inline constexpr int32_t kRenderMemory = -98;  // memory, capacity, or a polygon that could not be cut
inline constexpr int32_t kRenderFail = -99;    // a file error, or a failed hole

// One edge of a polygon as the hidden-line triangle file keeps it: depth first.
struct hl_edge {
    double d1, d2, x1, x2, y1, y2;
    int32_t flag;  // 2 an object edge, 1 a clipping or hole edge (never drawn), 0 none
};

// One triangle, depth first, as the triangle file keeps it.
struct hl_tri {
    double d[3], x[3], y[3];
};

// A triangle in whole units: three first coordinates, three second, three depths.
struct int_tri {
    int32_t x[3], y[3], d[3];
};

// The two coordinates (0 x, 1 y, 2 depth) a polygon is cut in: the plane that drops the
// axis along which its normal is largest. x, y, d are n entries each.
void projection_plane_axes(const int32_t* x, const int32_t* y, const int32_t* d, int n, int* first, int* second);

// Cuts the polygon (n entries of each coordinate, 0-based) into a triangle strip of
// vertex indices (0-based) appended to `strip`: its length, or kRenderMemory when the
// polygon has fewer than three vertices or the strip would outgrow `capacity`.
int triangulate_polygon(const int32_t* x, const int32_t* y, const int32_t* d, int n, std::vector<int>& strip,
                        int capacity);

// The triangles of a strip: every three consecutive entries, a repeated entry marking a
// step without a triangle. Appends vertex index triples.
void strip_to_triangles(const std::vector<int>& strip, std::vector<int>& triples);

// The edges of a polygon: vertex j-1 to j with flag j, and for a face the closing edge
// from the last vertex to the first with flag 0.
void polygon_edges(const int32_t* x, const int32_t* y, const int32_t* d, const uint8_t* flags, bool face, int n,
                   std::vector<hl_edge>& edges);

// The quantities of a perspective view needed to take a projected point back into the
// view's own axes (zero for parallel views).
struct view_frame {
    int16_t perspective = 0;
    double P = 0, Q = 0, R = 0, D = 1;  // depth terms of the projection and its distance
    double eye[3] = {0, 0, 0};
};

// The unit normal and a point of a face's plane from its first three vertices (x, y and
// depth as projected), and whether perspective turned its winding on screen. A face
// whose plane cannot be found (collinear points, or seen exactly edge-on in perspective)
// gets a zero normal.
void face_normal(const view_frame& frame, const double* x, const double* y, const double* d, int n, double normal[3],
                 double point[3], int* flip);
