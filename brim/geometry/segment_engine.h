// The polyline segment engine: the tolerances of every segment edit in one place, a line
// intersection that never divides by a vanishing determinant, the parallel grouping and
// gap pairing of selected segments (opening and closing of wall segments, the junction
// fixes), and the small pure pieces the construction edits share (sides, ranges,
// clamping, segment offsets, chamfer points, chain links).
//
// Points are int32 drawing units, angles doubles in degrees. Results are 0 or a count,
// -99 for failure; failures of the grouping also leave a negative code in the
// application's error number (seg_last_error here).
#pragma once
#include <cstdint>
#include <vector>


// ---- Tolerances ----------------------------------------------------------------------
namespace seg_tol {
// Two segment directions belong to one parallel group within this many degrees (and,
// running the other way, within this many degrees of 180).
inline constexpr double kGroupDeg = 3.0;
// The far-end line of two pieces across a gap may deviate this many degrees.
inline constexpr double kPairDeg = 2.0;
// The nearest-segment search takes no foot this far away or more.
inline constexpr double kNearestLimit = 65000.0;
// A chain member links when one of its ends lies strictly closer than this.
inline constexpr double kChainLink = 2.75;
// A stretch of arc shorter than this (degrees) is not kept when an arc is broken.
inline constexpr double kArcKeepDeg = 0.02;
// Two lines are parallel when the cross product of their directions is no larger than
// this fraction of the product of their lengths (the sine of the angle between them).
inline constexpr double kParallelSine = 1e-10;
// A bridging arc of the chain offset needs a half-gap above this many units.
inline constexpr int32_t kBridgeMinHalf = 2;
}  // namespace seg_tol

inline constexpr int SEG_MAX = 14;
inline constexpr int16_t SEG_SINGLE = 13;
inline constexpr int16_t kPenDrawValue = 2;  // a drawn vertex (the pen flag of data_records.h)

// Error numbers of the grouping.
inline constexpr int16_t kSegErrPairing = -945;
inline constexpr int16_t kSegErrOddGroup = -946;
inline constexpr int16_t kSegErrTooFew = -947;
inline constexpr int16_t kSegErrTooMany = -948;

struct seg_rec {
    int32_t x1, y1, x2, y2;
};
static_assert(sizeof(seg_rec) == 16);

struct seg_point {
    int32_t x, y;
    bool operator==(const seg_point&) const = default;
};

// The last grouping error (also written to the application record when one exists).
extern int16_t seg_last_error;

// ---- Robust intersections ------------------------------------------------------------
// The crossing of the unbounded lines a1-a2 and b1-b2, rounded half away from zero:
// 0, or -99 when they are parallel (or either is a point) or the crossing lies outside
// the world. t_out, when given, is the crossing's parameter along a1-a2.
int16_t seg_line_cross(seg_point a1, seg_point a2, seg_point b1, seg_point b2, seg_point* out,
                       double* t_out = nullptr);
// Side of p against the line a-b: -1, 0, +1 (the sign of the cross product, computed
// exactly in 64 bits wherever the coordinates fit, so no tolerance is needed).
int seg_cross_sign(seg_point a, seg_point b, seg_point p);

// Groups segments into parallel pairs about the point (mode 1: an opening, whose
// groups the caller shows when they cannot be placed).
int16_t seg_group_parallel_segments(seg_rec segs[SEG_MAX], int16_t count, int32_t px, int32_t py,
                                    seg_rec out1[SEG_MAX], seg_rec out2[SEG_MAX], int16_t mode);
int16_t seg_nearest_to_point(const seg_rec* segs, int16_t count, seg_rec* out, int32_t px, int32_t py);
int16_t seg_classify_opening(seg_rec segs[SEG_MAX], int16_t tags[SEG_MAX], int16_t sizes[SEG_MAX],
                             int16_t groups, seg_rec out1[SEG_MAX], seg_rec out2[SEG_MAX]);
// Uses the pair count set by seg_set_pair_count (2, 3 or 4).
int16_t seg_pair_collinear(seg_rec segs[SEG_MAX]);
void seg_set_pair_count(int16_t count);
int16_t seg_is_jamb(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const seg_rec pieces[4]);
int32_t axis_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t* axis);

// ---- Shared pieces of the construction edits -------------------------------------------
// -1, 0 or +1: for a non-vertical line the sign of (line's y at p.x) - p.y, for a
// vertical one the sign of p.x - the line's x.
int point_side_of_line(seg_point l1, seg_point l2, seg_point p);
// 1 when [min(a,b), max(a,b)] and [min(c,d), max(c,d)] overlap.
int16_t range_overlap(int32_t a, int32_t b, int32_t c, int32_t d);
// The point itself when it lies in the box of a-b, else the nearer end (b on a tie).
seg_point clamp_to_segment(seg_point p, seg_point a, seg_point b);
// One segment moved sideways by side x distance (left of its direction for +1).
void offset_segment_points(seg_point a, seg_point b, int32_t signed_distance, seg_point* oa, seg_point* ob);
// A polyline moved sideways, joined at the crossings of neighbouring offset segments
// (the end of the earlier segment where they are parallel). A closed polyline (first
// vertex equal to the last) starts and ends at the crossing of its first and last offset
// segments. Fewer than two vertices give nothing.
std::vector<seg_point> offset_polyline(const std::vector<seg_point>& pts, int32_t signed_distance);
// An arc's ends moved along their radii to the new radius (rounded half away from zero).
void arc_scaled_ends(seg_point centre, seg_point start, seg_point end, int32_t old_radius, int32_t new_radius,
                     seg_point* s, seg_point* e);
// The angle at the corner between the directions to a and to b, 0 to 180.
double angle_between(seg_point corner, seg_point a, seg_point b);
// The chamfer's cut points from the corner x towards the two kept ends: 0, or -99 when a
// distance is longer than the way to the kept end or the angle makes no triangle.
int16_t chamfer_distance_points(seg_point x, seg_point far1, seg_point far2, int32_t d1, int32_t d2, seg_point* a,
                                seg_point* b);
int16_t chamfer_angle_points(seg_point x, seg_point far1, seg_point far2, int32_t d1, double angle, seg_point* a,
                             seg_point* b);
// Links a chain candidate to the free end: 0 by its first end, 1 by its second (it runs
// reversed), -99 neither; the free end moves to the candidate's other end.
int16_t chain_link_check(seg_point e1, seg_point e2, seg_point* free_end);
