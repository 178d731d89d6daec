// The geometry of trimming at a fence or a point: which part of a polyline, circle or
// arc stays on the kept side. Pure computation over points; the trim commands build the
// pieces as objects.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/segment_engine.h"

struct trim_vertex {
    seg_point p;
    int16_t pen;  // 1 move, 2 draw: the pen of the segment ending here
};

// A segment against the fence f1-f2 (a point fence when f1 == f2, picked within the
// aperture): 1 when they meet (the crossing, or for a point the foot on the segment, in
// *at), 0 when not. *collinear is set for overlapping collinear segments.
int16_t trim_segment_fence(seg_point a, seg_point b, seg_point f1, seg_point f2, int32_t aperture, seg_point* at,
                           bool* collinear);

struct trim_polyline_result {
    bool touched = false;             // false: nothing crosses, the object stays
    bool join_pieces = false;         // a move came before the first crossing: one object
    std::vector<std::vector<trim_vertex>> pieces;  // first pen of each piece unused
};
trim_polyline_result trim_polyline(const std::vector<trim_vertex>& v, seg_point f1, seg_point f2, seg_point side,
                                   int32_t aperture);

// An arc piece kept after a trim: counter-clockwise from start to end.
struct trim_arc_piece {
    seg_point start, end;
};
struct trim_curve_result {
    bool touched = false;   // false: the object stays as it is
    std::vector<trim_arc_piece> arcs;  // empty with touched: removed entirely
};
// A circle against a fence (a point never trims a circle).
trim_curve_result trim_circle_geometry(seg_point centre, int32_t radius, seg_point f1, seg_point f2, seg_point side);
// An arc against a fence or, with f1 == f2, cut at the point's direction from the centre.
trim_curve_result trim_arc_geometry(seg_point centre, int32_t radius, seg_point start, seg_point end, seg_point f1,
                                    seg_point f2, seg_point side);
