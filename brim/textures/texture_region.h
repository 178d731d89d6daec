// The region an area texture fills: the outlines of its boundary (line sets, circles and
// arcs) read once into memory, and the questions generation asks of it: where a row
// crosses it, whether a point or a box lies inside, and where segments and circles cut
// it. Inside means inside an odd number of outlines, so holes are simply more outlines.
#pragma once
#include <cstdint>
#include <vector>

#include "kro_records.h"

inline constexpr int kRegionListLimit = 200;  // crossings, points or angles of one question
inline constexpr int kRegionTooMany = -2;

// Region codes of a box.
inline constexpr int kRegionOutside = 0;
inline constexpr int kRegionInside = 11;
inline constexpr int kRegionCrossing = 12;

struct region_segment {
    int32_t x1, y1, x2, y2;
};
struct region_lineset {
    std::vector<region_segment> segments;  // drawn segments only
    int32_t min_x, min_y, max_x, max_y;    // extents of every vertex
};
struct region_circle {
    int32_t cx, cy, radius;
    bool arc;
    double start_angle, end_angle;  // arcs: degrees 0..360, counter-clockwise from start to end
    int32_t sx, sy, ex, ey;         // arcs: the absolute start and end points
};
struct region {
    std::vector<region_lineset> linesets;
    std::vector<region_circle> circles;
    // Row lookup: for each band of rows, the segments that span it (built on demand).
    std::vector<std::vector<region_segment>> bands;
    int32_t band_low = 0, band_height = 0;
};

// A line set's outline from its vertices (pen 1 move, 2 draw); segments whose end vertex
// moves are not part of it.
region_lineset region_lineset_from(const std::vector<KRO_DD_POINT>& points, const std::vector<int16_t>& pens);
region_circle region_circle_make(int32_t cx, int32_t cy, int32_t radius);
region_circle region_arc_make(int32_t cx, int32_t cy, int32_t radius, int32_t sx, int32_t sy, int32_t ex, int32_t ey);

// Direction of (x, y) from (cx, cy) in degrees, 0..360.
double region_direction(double cx, double cy, double x, double y);
// True when `angle` lies in the counter-clockwise sweep from start to end (inclusive).
bool region_in_sweep(double angle, double start, double end);

// The x of every crossing of row y, ascending: 0, or -2 past 200 crossings.
int region_crossings(const region& r, int32_t y, std::vector<int32_t>* xs);
// 1 inside (a point on a crossing is inside), 0 outside, -2 too many crossings.
int region_point_inside(const region& r, int32_t x, int32_t y);
// 0 outside, 11 inside, 12 crossing the boundary; -2 too many crossings at the centre.
int region_box_class(const region& r, int32_t left, int32_t bottom, int32_t right, int32_t top);
// P, Q and every cut of the segment by the boundary, sorted along the segment: 0 or -2.
int region_segment_points(const region& r, KRO_DD_POINT p, KRO_DD_POINT q, std::vector<KRO_DD_POINT>* points);
// Directions (degrees, ascending) where the boundary cuts the circle: 0 or -2.
int region_circle_angles(const region& r, KRO_DD_POINT centre, int32_t radius, std::vector<double>* angles);
// Files the line-set segments by bands of rows, so that a row looks only at the segments
// that reach it (for hatching many rows over large outlines); turning drops the index.
void region_index(region* r);
// Extents of the boundary; an empty region gives inverted extents.
void region_extents(const region& r, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y);
// Every coordinate turned about the origin by `degrees` (rounded); false when a point
// leaves the world.
bool region_rotate(region* r, double degrees);

// The parts of a segment inside the region, in order along it: 0 or -2.
int region_clip_segment(const region& r, KRO_DD_POINT p, KRO_DD_POINT q, std::vector<region_segment>* kept);
// A circle (or arc) cut to the region: `whole` when it stays as it is, else the arcs
// kept (start and end points, counter-clockwise). 0, or -2.
struct region_arc_piece {
    KRO_DD_POINT start, end;
};
int region_clip_circle(const region& r, const region_circle& c, bool* whole, std::vector<region_arc_piece>* kept);

// Turns (x, y) about the origin by the angle whose cosine and sine are given, rounded.
KRO_DD_POINT region_turn(KRO_DD_POINT p, double cos_a, double sin_a);
