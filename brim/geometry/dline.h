// The two sides of a double line: each segment of the picked path offset to the left
// and right by the separation and justification, and the corners mitred.
#pragma once
#include <cstdint>

inline constexpr int kDlineMaxPoints = 28;
inline constexpr int16_t kDlineCentre = 3;
inline constexpr int16_t kDlineLeft = 4;
inline constexpr int16_t kDlineRight = 5;

struct dline_point {
    int32_t x, y;
    bool operator==(const dline_point&) const = default;
};

// The offset of side 0 (A) or side 1 (B) for a stored justification (3 centre, 4 left,
// 5 right; others count as centre): positive lies right of the direction of travel.
double dline_side_distance(int32_t separation, int16_t justification, int side);

// One segment moved sideways by the distance (ends truncated to whole units).
void dline_offset_segment(dline_point p, dline_point q, double distance, dline_point* op, dline_point* oq);

// Both sides of the path centre[0..count-1] (count >= 1). With start given, index 0 of
// the sides is that point (a double line continuing another one's mitred ends); with
// toward given, the corner at the last point is mitred against the segment toward it;
// with closed, the last and first segments are mitred against each other.
void dline_sides(const dline_point* centre, int count, int32_t separation, int16_t justification,
                 const dline_point* start_a, const dline_point* start_b, const dline_point* toward, bool closed,
                 dline_point* side_a, dline_point* side_b);
