// Triangulation: the polygon file made into the triangle file, in the hidden-line form
// (components of edges, triangles and plane slots in view coordinates) or the shading
// form (screen triangles with a palette index, and the line sets as screen polylines).
#pragma once
#include <cstdint>
#include <vector>

#include "render/holes.h"
#include "render/poly_file.h"

inline constexpr int kFormHidden = 0;
inline constexpr int kFormShade = 1;

// One polygon of the hidden-line form with what the visibility pass adds to it.
struct hl_component {
    comp_head head{};
    std::vector<hl_edge> edges;
    std::vector<hl_tri> tris;
    std::vector<hl_plane> planes;
};

// What the pass needs to know besides the polygons.
struct tri_setup {
    int form = kFormHidden;
    depth_norm norm;
    view_frame frame;
    bool holes = false;
    double tolerance = 0;
    std::vector<hole_candidate> candidates;
    // Shading form: the light in view axes, shades, light range, the number of each
    // used colour (0 unused), and the pixel mapping of the view's window.
    double light[3] = {1, 0, 0};
    int shades = 1;
    int range = 180;
    int16_t colour_number[256] = {};
    int32_t window[4] = {0, 0, 0, 0};  // left, bottom, right, top
    int32_t units_per_pixel = 1;
    double stretch_x = 1, stretch_y = 1;  // render size over view size
    bool stretch = false;
};

// The depth scale of a form from the box of all polygons (x, y, depth).
double depth_scale(int form, bool perspective, const double min[3], const double max[3]);

// A polygon's component in the hidden-line form: its edges and, for an opaque face, its
// triangles. 0, or a failure of the kind triangulate_polygons reports.
int component_from_polygon(const polygon& p, const tri_setup& s, hl_component& out);

// A polygon in the shading form: the screen triangles of an opaque face, or the line
// records of a line set appended to `lines` (counted in *line_count).
int screen_from_polygon(const polygon& p, const tri_setup& s, std::vector<screen_tri>& tris,
                        std::vector<uint8_t>& lines, int32_t* line_count);

// The palette index of a face's shade.
int16_t shade_index(const tri_setup& s, const double normal[3], int flip, int16_t colour);

// Reads the polygon file (at its start) and writes the triangle file. The shading form
// expects the triangle file to hold its head already. 0, kRenderMemory, kRenderFail.
int triangulate_polygons(int form, scratch_file& tri, scratch_file& poly);
