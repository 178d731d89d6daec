// The polyline segment engine (see segment_engine.h).
#include "geometry/segment_engine.h"

#include <cmath>
#include <cstdlib>

#include "core/app_record.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"

// Sorts picked line segments into parallel groups, pairs the collinear pieces and recognises
// openings, and supplies the offset, chamfer and linking geometry that the edits share. Grouping
// tags the segments by direction, checks the group sizes against the mode and copies the groups
// out; mode 6 goes on to seg_classify_opening, which pairs the wall pieces and looks for jambs.
// Two values persist between calls: the last error code, cleared when grouping starts, and the
// pair count, which has to be set before seg_pair_collinear runs. The geometry helpers below keep
// no state.
int16_t seg_last_error = 0;

namespace {

// How many leading records seg_pair_collinear looks at. It keeps its value from one call to the
// next, so set it before each pairing.
int16_t pair_count = 2;

// Stores the code here and, if there is an application record, there too. It returns kGeoFail so
// that a caller can record and leave in one statement.
int16_t fail_with(int16_t code) {
    seg_last_error = code;
    if (app != nullptr) app->kr_errno = code;
    return kGeoFail;
}

int32_t dist_int(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t d = 0;
    geo_distance_int(x1, y1, x2, y2, &d);
    return d;
}

double direction(const seg_rec& s) { return seg_angle_deg(s.x1, s.y1, s.x2, s.y2); }

// Direction oriented away from the reference point (mode 5).
double direction_from(const seg_rec& s, int32_t px, int32_t py) {
    // Starts from the end nearer to the point, so pieces on opposite sides of it get opposite
    // directions. At equal distances the stored order stays.
    if (dist_int(s.x1, s.y1, px, py) > dist_int(s.x2, s.y2, px, py)) return seg_angle_deg(s.x2, s.y2, s.x1, s.y1);
    return direction(s);
}

// Exact comparison: an end that is off by one unit does not match.
bool same_end(int32_t x, int32_t y, const seg_rec& s) { return (x == s.x1 && y == s.y1) || (x == s.x2 && y == s.y2); }

}  // namespace

// ---- Robust intersections ------------------------------------------------------------

int16_t seg_line_cross(seg_point a1, seg_point a2, seg_point b1, seg_point b2, seg_point* out, double* t_out) {
    // Converted to double before subtracting, since the difference of two 32-bit coordinates may
    // not fit in 32 bits.
    const double dax = static_cast<double>(a2.x) - a1.x, day = static_cast<double>(a2.y) - a1.y;
    const double dbx = static_cast<double>(b2.x) - b1.x, dby = static_cast<double>(b2.y) - b1.y;
    const double la = std::hypot(dax, day), lb = std::hypot(dbx, dby);
    // A segment without length has no direction, and its zero length would make the relative test
    // below meaningless.
    if (la == 0.0 || lb == 0.0) return kGeoFail;
    const double det = dax * dby - day * dbx;
    // Relative test: the sine of the angle between the lines, not the raw determinant,
    // so that long and short segments are judged alike.
    if (std::fabs(det) <= seg_tol::kParallelSine * la * lb) return kGeoFail;
    const double wx = static_cast<double>(b1.x) - a1.x, wy = static_cast<double>(b1.y) - a1.y;
    // Position along line A: 0 at a1, 1 at a2, and outside that range beyond the ends, which is
    // allowed. For A from (0,0) to (10,0) and B from (4,-5) to (4,5), det is 100 and t is 40 / 100
    // = 0.4, so the crossing is (4,0).
    const double t = (wx * dby - wy * dbx) / det;
    const double x = a1.x + t * dax, y = a1.y + t * day;
    if (!std::isfinite(x) || !std::isfinite(y) || !geo::in_world(x, y)) return kGeoFail;
    out->x = geo_round(x);
    out->y = geo_round(y);
    // Tested again after rounding, which can move a point across the limit. By now out has been
    // written, so its value counts only when 0 is returned.
    if (geo_point_in_world(out->x, out->y) != 0) return kGeoFail;
    if (t_out != nullptr) *t_out = t;
    return 0;
}

// Tells exactly on which side of the line from a to b the point lies: 1 left, -1 right, 0 on it.
// Each difference can need 33 bits, so the products do not fit in 64.
int seg_cross_sign(seg_point a, seg_point b, seg_point p) {
    const __int128 c = static_cast<__int128>(int64_t{b.x} - a.x) * (int64_t{p.y} - a.y) -
                       static_cast<__int128>(int64_t{b.y} - a.y) * (int64_t{p.x} - a.x);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// ---- Grouping --------------------------------------------------------------------------

int16_t seg_nearest_to_point(const seg_rec* segs, int16_t count, seg_rec* out, int32_t px, int32_t py) {
    if (count <= 0) return kGeoFail;
    // A single segment is returned without measuring, so neither its distance nor its length
    // matters.
    if (count == 1) {
        *out = segs[0];
        return 0;
    }
    int best = -1;
    double best_d = seg_tol::kNearestLimit;
    for (int i = 0; i < count; ++i) {
        int32_t fx, fy;
        // One segment without a usable foot fails the whole call rather than being passed over.
        if (geo_perpendicular_foot(segs[i].x1, segs[i].y1, segs[i].x2, segs[i].y2, px, py, &fx, &fy) != 0)
            return kGeoFail;
        const double d = geo_distance(px, py, fx, fy);
        // The strict comparison keeps the earlier of two equally near segments. If none comes
        // under the limit, the first record is returned.
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    *out = segs[best < 0 ? 0 : best];
    return 0;
}

// Measures along one axis only. With an axis of 1 or 2 that one is used; otherwise the larger
// difference wins, y on a tie, and the choice is stored for the caller's next call. Differences of
// 3 and 8 give 8 and set axis to 2.
int32_t axis_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t* axis) {
    const int32_t dx = static_cast<int32_t>(std::llabs(int64_t{x1} - x2));
    const int32_t dy = static_cast<int32_t>(std::llabs(int64_t{y1} - y2));
    if (*axis == 1) return dx;
    if (*axis == 2) return dy;
    if (dy < dx) {
        *axis = 1;
        return dx;
    }
    *axis = 2;
    return dy;
}

void seg_set_pair_count(int16_t count) { pair_count = count; }

namespace {

// The far ends of a base piece and a candidate, and the folded deviation of the line
// between them from the base's own direction.
double pair_deviation(const seg_rec& base, const seg_rec& j) {
    int16_t axis = 0;
    // The first call chooses the axis and the second reuses it, so the two distances can be
    // compared. The base end farther from the candidate is kept.
    const int32_t d1 = axis_distance(base.x1, base.y1, j.x1, j.y1, &axis);
    const int32_t d2 = axis_distance(base.x2, base.y2, j.x1, j.y1, &axis);
    const seg_point bf = d1 > d2 ? seg_point{base.x1, base.y1} : seg_point{base.x2, base.y2};
    // Reset so that the second comparison chooses its own axis.
    axis = 0;
    const int32_t e1 = axis_distance(j.x1, j.y1, bf.x, bf.y, &axis);
    const int32_t e2 = axis_distance(j.x2, j.y2, bf.x, bf.y, &axis);
    const seg_point jf = e1 > e2 ? seg_point{j.x1, j.y1} : seg_point{j.x2, j.y2};
    // The line between the far ends may run with the base or against it, so differences near 180
    // and 360 are folded to near 0: 358.5 becomes 1.5, 179 becomes 1 and 181.5 becomes 1.5. Other
    // values stay as they are.
    double d = std::fabs(direction(base) - seg_angle_deg(bf.x, bf.y, jf.x, jf.y));
    if (d >= 358.0) d = 360.0 - d;
    else if (d >= 178.0 && d <= 180.0) d = 180.0 - d;
    else if (d > 180.0 && d <= 182.0) d = d - 180.0;
    return d;
}

// The partner of base among the records still unmarked; -1 when none.
int find_partner(const seg_rec* segs, int base, int16_t* marks, int c) {
    int partner = -1;
    double best = 0;
    for (int j = 0; j < c; ++j) {
        if (j == base || marks[j] != SEG_SINGLE) continue;
        const double d = pair_deviation(segs[base], segs[j]);
        if (d > seg_tol::kPairDeg) continue;
        // The smallest deviation wins, and the earlier record on a tie. A candidate that is
        // displaced gets its free mark back, so it can still be paired later.
        if (partner < 0 || d < best) {
            if (partner >= 0) marks[partner] = SEG_SINGLE;
            partner = j;
            best = d;
            marks[j] = static_cast<int16_t>(base);
        }
    }
    return partner;
}

}  // namespace

// Reorders the records in place. On success places 0 and 1 hold a pair; with three records the
// loose one is in place 2, and with four the second pair is in 2 and 3. Relies on
// seg_set_pair_count having been called.
int16_t seg_pair_collinear(seg_rec segs[SEG_MAX]) {
    const int c = pair_count;
    int16_t marks[SEG_MAX];
    for (auto& m : marks) m = SEG_SINGLE;
    int base = 0;
    marks[0] = 0;
    int partner = find_partner(segs, 0, marks, c);
    // With three records the first may be the loose one, so the search is repeated from the second
    // with fresh marks.
    if (partner < 0 && c == 3) {
        for (auto& m : marks) m = SEG_SINGLE;
        base = 1;
        marks[1] = 1;
        partner = find_partner(segs, 1, marks, c);
    }
    if (partner < 0) return kGeoFail;
    if (c == 4) {
        // The lowest record outside the first pair. The first pair stays marked, so only the
        // fourth record can become its partner.
        const int second = partner == 1 ? 2 : 1;
        marks[second] = static_cast<int16_t>(second);
        if (find_partner(segs, second, marks, c) < 0) return kGeoFail;
    }
    if (c == 3) {
        // The record without a partner goes to place 2.
        int single = 0;
        for (int i = 0; i < 3; ++i)
            if (i != base && i != partner) single = i;
        // If 0 pairs with 2, record 1 is the loose one and changes places with 2, giving the order
        // 0, 2, 1.
        if (single != 2) std::swap(segs[single], segs[2]);
    } else if (c == 4 && partner != 1) {
        // Bringing the partner to place 1 leaves the other pair in 2 and 3: with partner 3 the
        // order becomes 0, 3, 2, 1.
        std::swap(segs[1], segs[partner]);
    }
    return 0;
}

// True when the segment joins an end of the first pair to an end of the second, in either
// direction. The records must already be in the order left by seg_pair_collinear.
int16_t seg_is_jamb(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const seg_rec p[4]) {
    const bool a_first = same_end(x1, y1, p[0]) || same_end(x1, y1, p[1]);
    const bool b_second = same_end(x2, y2, p[2]) || same_end(x2, y2, p[3]);
    const bool b_first = same_end(x2, y2, p[0]) || same_end(x2, y2, p[1]);
    const bool a_second = same_end(x1, y1, p[2]) || same_end(x1, y1, p[3]);
    return ((a_first && b_second) || (b_first && a_second)) ? 1 : 0;
}

// Returns 2 for one group of fewer than four pieces, 4 for a wall of four pieces without two
// jambs, and 6 when both jambs are found. The wall pieces go to out2 and the jambs to out1. Tags
// count groups from 1 while sizes is indexed from 0.
int16_t seg_classify_opening(seg_rec segs[SEG_MAX], int16_t tags[SEG_MAX], int16_t sizes[SEG_MAX], int16_t groups,
                             seg_rec out1[SEG_MAX], seg_rec out2[SEG_MAX]) {
    auto members = [&](int16_t tag, seg_rec* out) {
        int n = 0;
        for (int i = 0; i < SEG_MAX; ++i)
            if (tags[i] == tag) out[n++] = segs[i];
        return n;
    };
    if (groups == 1 && sizes[0] < 4) {
        seg_set_pair_count(sizes[0]);
        members(1, out2);
        if (seg_pair_collinear(out2) != 0) return fail_with(kSegErrPairing);
        return 2;
    }
    int wall = -1;
    for (int g = 0; g < groups; ++g) {
        if (sizes[g] > 4) return fail_with(kSegErrTooMany);
        // The wall is the one group with four pieces; a second such group is an error.
        if (sizes[g] == 4) {
            if (wall >= 0) return fail_with(kSegErrTooMany);
            wall = g;
        }
    }
    if (wall < 0) return fail_with(kSegErrTooFew);
    seg_set_pair_count(4);
    members(static_cast<int16_t>(wall + 1), out2);
    // Pairing comes before the jamb search, because seg_is_jamb reads places 0 and 1 as one side
    // and 2 and 3 as the other.
    if (seg_pair_collinear(out2) != 0) return fail_with(kSegErrPairing);
    // Takes the first two jambs with this tag. A try that finds only one has already written
    // out1[0], so out1 counts only when 6 is returned.
    auto try_tag = [&](int16_t tag) {
        seg_rec found[SEG_MAX];
        const int n = members(tag, found);
        int k = 0;
        for (int i = 0; i < n && k < 2; ++i)
            if (seg_is_jamb(found[i].x1, found[i].y1, found[i].x2, found[i].y2, out2)) out1[k++] = found[i];
        return k == 2;
    };
    for (int g = 0; g < groups; ++g)
        if (g != wall && sizes[g] < 4 && try_tag(static_cast<int16_t>(g + 1))) return 6;
    // Jambs that are not parallel to each other form no group, so they are looked for among the
    // loose segments last.
    if (try_tag(SEG_SINGLE)) return 6;
    return 4;
}


// Tags hold 0 for undecided, a group number from 1, or SEG_SINGLE. The meaning of the return value
// depends on the mode: mostly a number of groups or pieces, and for mode 6 the class of the
// opening.
int16_t seg_group_parallel_segments(seg_rec segs[SEG_MAX], int16_t count, int32_t px, int32_t py, seg_rec out1[SEG_MAX],
                       seg_rec out2[SEG_MAX], int16_t mode) {
    seg_last_error = 0;
    if (count < 1) return fail_with(kSegErrTooFew);
    if (count > SEG_MAX) count = SEG_MAX;
    int16_t tags[SEG_MAX] = {};
    int16_t sizes[SEG_MAX] = {};
    for (int i = count; i < SEG_MAX; ++i) tags[i] = SEG_SINGLE;
    double dir[SEG_MAX];
    for (int i = 0; i < count; ++i) dir[i] = mode == 5 ? direction_from(segs[i], px, py) : direction(segs[i]);

    int16_t groups = 0;
    // Too few segments for the mode: grouping is passed over and groups stays 0. Mode 1 then takes
    // the nearest segment, and the other modes end with kSegErrTooFew below.
    const bool skip = count == 1 || (mode == 3 && count < 3) || (mode == 5 && count < 4) ||
                      ((mode == 1 || mode == 2) && count < 2 * mode);
    if (!skip) {
        for (int i = 0; i < count; ++i) {
            if (tags[i] != 0) continue;
            const int16_t g = static_cast<int16_t>(groups + 1);
            // Tested before the parallels of this segment are counted, so after three groups one
            // more untagged segment is enough to fail.
            if (mode != 5 && mode != 6 && g > 3) return fail_with(kSegErrTooMany);
            tags[i] = g;
            int size = 1;
            for (int j = i + 1; j < count; ++j) {
                if (tags[j] != 0) continue;
                // Each candidate is compared with the group's first segment, not with its latest,
                // so small deviations cannot add up along a group. Directions 359.9 and 0.1 differ
                // by 359.8 and are judged by their distance from 360.
                const double d = std::fabs(dir[i] - dir[j]);
                const bool same = d < seg_tol::kGroupDeg || d > 360.0 - seg_tol::kGroupDeg;
                // Lines drawn in opposite directions still count as parallel, except in mode 5,
                // where the direction tells on which side of the reference point a piece lies.
                const bool opposite = mode != 5 && d > 180.0 - seg_tol::kGroupDeg && d < 180.0 + seg_tol::kGroupDeg;
                if (same || opposite) {
                    tags[j] = g;
                    ++size;
                }
            }
            // A segment without a parallel does not use up the group number, so the numbers stay
            // without gaps.
            if (size == 1) {
                tags[i] = SEG_SINGLE;
                continue;
            }
            groups = g;
            sizes[g - 1] = static_cast<int16_t>(size);
            if (mode == 5 && size % 2 != 0) return fail_with(kSegErrOddGroup);
            // In modes 1 to 3 a group must be exactly a pair: three pieces give kSegErrOddGroup
            // and four give kSegErrTooMany.
            if (mode >= 1 && mode <= 3 && size != 2) return fail_with(size % 2 != 0 ? kSegErrOddGroup : kSegErrTooMany);
        }
    }
    // Without a parallel pair, mode 1 settles for the one segment nearest to the point and returns
    // 1 instead of 2.
    if (mode == 1 && groups == 0) {
        if (count > 3) return fail_with(kSegErrTooMany);
        if (seg_nearest_to_point(segs, count, &out1[0], px, py) != 0) return kGeoFail;
        return 1;
    }
    if (groups >= 6) return fail_with(kSegErrTooMany);
    // Together with the next test this demands exactly one group in mode 1 and exactly two in mode
    // 2, while mode 3 accepts one to three.
    if (groups > mode && mode != 5 && mode != 6) return fail_with(kSegErrTooMany);
    if (groups < mode && mode != 3 && mode != 5 && mode != 6) return fail_with(kSegErrTooFew);
    if ((mode == 3 || mode == 6) && groups < 1) return fail_with(kSegErrTooFew);
    if (mode == 5 && groups < 2) return fail_with(kSegErrTooFew);
    for (int i = 0; i < SEG_MAX; ++i)
        if (tags[i] == 0) tags[i] = SEG_SINGLE;

    if (mode == 6) return seg_classify_opening(segs, tags, sizes, groups, out1, out2);
    if (mode == 5) {
        // The pieces are packed group after group, in their original order within each group.
        int n = 0;
        for (int16_t g = 1; g <= groups; ++g)
            for (int i = 0; i < count; ++i)
                if (tags[i] == g) out1[n++] = segs[i];
        return groups;
    }
    int n1 = 0, n2 = 0;
    for (int i = 0; i < count; ++i)
        if (tags[i] == 1) out1[n1++] = segs[i];
    if (mode == 2 || mode == 3) {
        // In mode 3, one pair and one loose segment out of three are accepted: the loose one goes
        // to out2, and the return value is 1 instead of 2.
        const int16_t second = (mode == 3 && groups == 1 && count == 3) ? SEG_SINGLE : 2;
        for (int i = 0; i < count; ++i)
            if (tags[i] == second) out2[n2++] = segs[i];
    }
    if (mode == 1) return 2;
    if (mode == 3) return n2 == 1 ? 1 : 2;
    return groups;
}


// ---- Shared pieces of the construction edits -------------------------------------------

int point_side_of_line(seg_point l1, seg_point l2, seg_point p) {
    if (l1.x == l2.x) {
        return p.x > l1.x ? 1 : (p.x < l1.x ? -1 : 0);
    }
    // (line's y at p.x) - p.y, exactly: sign of ((y2-y1)(px-x1) + y1(x2-x1) - py(x2-x1)) / (x2-x1).
    const __int128 dx = int64_t{l2.x} - l1.x;
    const __int128 num = (static_cast<__int128>(int64_t{l2.y} - l1.y) * (int64_t{p.x} - l1.x)) +
                         (static_cast<__int128>(int64_t{l1.y} - p.y) * dx);
    const int s = num > 0 ? 1 : (num < 0 ? -1 : 0);
    // A negative dx turns the sign of the quotient, so swapping l1 and l2 does not change the
    // answer. For the line (0,0) to (10,10) and the point (5,0), num is 50 one way and -50 the
    // other, and both give 1.
    return dx > 0 ? s : -s;
}

// The ends of each range may come in either order, and touching counts: 0 to 5 and 5 to 9 overlap.
int16_t range_overlap(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t lo1 = std::min(a, b), hi1 = std::max(a, b), lo2 = std::min(c, d), hi2 = std::max(c, d);
    return (lo1 <= hi2 && lo2 <= hi1) ? 1 : 0;
}

// Meant for a point on the segment's line, because inside the box of a and b it is returned
// unchanged. Outside, the nearer end replaces it, and b on a tie.
seg_point clamp_to_segment(seg_point p, seg_point a, seg_point b) {
    if (geo_point_in_box(p.x, p.y, a.x, a.y, b.x, b.y)) return p;
    return dist_int(p.x, p.y, a.x, a.y) < dist_int(p.x, p.y, b.x, b.y) ? a : b;
}

// Each end is lifted along y and then turned about its original place by the segment's angle, so a
// positive distance goes to the left of a to b. For (0,0) to (0,10) and distance 5, (0,5) is
// turned by 90 to (-5,0).
void offset_segment_points(seg_point a, seg_point b, int32_t signed_distance, seg_point* oa, seg_point* ob) {
    const double angle = seg_angle_deg(a.x, a.y, b.x, b.y);
    auto move = [&](seg_point p) {
        int32_t x = p.x;
        int32_t y = geo::clamp32(int64_t{p.y} + signed_distance);
        // Turned on a copy, so that the lifted point is still at hand if the turn is refused.
        int32_t tx = x, ty = y;
        if (geo_rotate_point(&tx, &ty, p.x, p.y, angle) == 0) return seg_point{tx, ty};
        return seg_point{x, y};
    };
    *oa = move(a);
    *ob = move(b);
}

// Gives as many points as it receives, or none for fewer than two. The array s holds two ends per
// segment, segment i at 2i and 2i + 1, so three vertices make four entries and three output
// points.
std::vector<seg_point> offset_polyline(const std::vector<seg_point>& pts, int32_t signed_distance) {
    std::vector<seg_point> out;
    const size_t n = pts.size();
    if (n < 2) return out;
    std::vector<seg_point> s(2 * (n - 1));
    for (size_t i = 0; i + 1 < n; ++i) offset_segment_points(pts[i], pts[i + 1], signed_distance, &s[2 * i], &s[2 * i + 1]);
    const size_t m = n - 1;  // offset segments
    const bool closed = n > 2 && pts.front() == pts.back();
    out.reserve(n);
    seg_point first = s[0];
    if (closed) {
        seg_point x;
        // In a closed line the first corner is where the last and first segments cross. The same
        // point is added again at the end, so the result is closed too.
        if (seg_line_cross(s[2 * (m - 1)], s[2 * (m - 1) + 1], s[0], s[1], &x) == 0) first = x;
    }
    out.push_back(first);
    for (size_t i = 1; i < m; ++i) {
        seg_point x;
        // Neighbours that run parallel have no crossing, so the end of the earlier one becomes the
        // corner.
        if (seg_line_cross(s[2 * (i - 1)], s[2 * (i - 1) + 1], s[2 * i], s[2 * i + 1], &x) == 0)
            out.push_back(x);
        else
            out.push_back(s[2 * (i - 1) + 1]);
    }
    out.push_back(closed ? first : s[2 * (m - 1) + 1]);
    return out;
}

void arc_scaled_ends(seg_point c, seg_point start, seg_point end, int32_t old_radius, int32_t new_radius, seg_point* s,
                     seg_point* e) {
    auto scale = [&](seg_point p) {
        // A zero radius has no scale, so the point is returned as it is. Otherwise its distance
        // from the centre grows in proportion: radius 10 to 15 takes (10,0) to (15,0) about the
        // origin.
        if (old_radius == 0) return p;
        const double f = static_cast<double>(new_radius) / old_radius;
        return seg_point{geo::clamp32(int64_t{c.x} + geo_round((static_cast<double>(p.x) - c.x) * f)),
                         geo::clamp32(int64_t{c.y} + geo_round((static_cast<double>(p.y) - c.y) * f))};
    };
    *s = scale(start);
    *e = scale(end);
}

double angle_between(seg_point corner, seg_point a, seg_point b) {
    const double g = seg_angle_deg(corner.x, corner.y, a.x, a.y);
    const double k = seg_angle_deg(corner.x, corner.y, b.x, b.y);
    double d = k - g;
    // Brings the difference into 0 to 360 before it is folded to at most 180. Directions 350 and
    // 10 give -340, then 20, and the swapped order gives 340, then 20 as well.
    if (g > k) d += 360.0;
    return d > 180.0 ? 360.0 - d : d;
}

namespace {
// The point at the given length from x towards far. The total is the distance between the two, and
// both callers refuse zero before they call.
seg_point along(seg_point x, seg_point far, double length, double total) {
    return {geo::trunc32(x.x + (static_cast<double>(far.x) - x.x) * length / total),
            geo::trunc32(x.y + (static_cast<double>(far.y) - x.y) * length / total)};
}
}  // namespace

int16_t chamfer_distance_points(seg_point x, seg_point far1, seg_point far2, int32_t d1, int32_t d2, seg_point* a,
                                seg_point* b) {
    const int32_t h = dist_int(x.x, x.y, far1.x, far1.y);
    const int32_t m = dist_int(x.x, x.y, far2.x, far2.y);
    // A cut longer than its line is refused before a or b is written; a cut of exactly its length
    // ends at the far point.
    if (h < d1 || m < d2 || h == 0 || m == 0) return kGeoFail;
    *a = along(x, far1, d1, h);
    *b = along(x, far2, d2, m);
    return 0;
}

int16_t chamfer_angle_points(seg_point x, seg_point far1, seg_point far2, int32_t d1, double angle, seg_point* a,
                             seg_point* b) {
    const int32_t h = dist_int(x.x, x.y, far1.x, far1.y);
    if (h < d1 || h == 0) return kGeoFail;
    const double t = angle_between(x, far1, far2);
    // The third angle of the triangle formed by the corner and the two cut points.
    const double bdeg = 180.0 - (t + angle);
    const double sb = sin_deg(bdeg);
    if (sb == 0.0) return kGeoFail;
    // Law of sines: the cut on the second line lies opposite the given angle, and d1 lies opposite
    // bdeg. A corner of 90 with angle 45 gives bdeg 45, so e equals d1 before truncation.
    const double e = std::fabs(std::trunc(sin_deg(angle) * d1 / sb));
    const double m = geo_distance(x.x, x.y, far2.x, far2.y);
    if (m < e || m == 0.0) return kGeoFail;
    *a = along(x, far1, d1, h);
    *b = along(x, far2, e, m);
    return 0;
}

// Tries e1 first, so a member with both ends within reach is taken in its own direction. On
// success free_end moves to the member's other end, ready for the next one; on failure it is
// unchanged.
int16_t chain_link_check(seg_point e1, seg_point e2, seg_point* free_end) {
    if (geo_distance(e1.x, e1.y, free_end->x, free_end->y) < seg_tol::kChainLink) {
        *free_end = e2;
        return 0;
    }
    if (geo_distance(e2.x, e2.y, free_end->x, free_end->y) < seg_tol::kChainLink) {
        *free_end = e1;
        return 1;
    }
    return kGeoFail;
}
