// The 3D object snap.
#include "input/snap3d.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "display/proj3d.h"
#include "display/scan3d.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "input/select3d.h"
#include "store/store.h"

namespace {

constexpr int16_t kModeGrid = 1;
constexpr int16_t kModeIntersection = 3;
constexpr int kBatch = 20;
// Hits kept for the intersection search: far more than a pick box meets in practice.
constexpr size_t kMaxIntersectionHits = 400;

// Such a hit has no direction on the screen to cross another segment with.
bool degenerate(const pick3d_hit& h) {
    return h.part == 0 || (h.screen1[0] == h.screen2[0] && h.screen1[1] == h.screen2[1]);
}

// Only x and y count. Subtracting as doubles keeps far-apart 32-bit coordinates from overflowing.
double dist2(const int32_t p[3], const int32_t q[2]) {
    const double dx = double(p[0]) - q[0], dy = double(p[1]) - q[1];
    return dx * dx + dy * dy;
}

}  // namespace

bool snap3d_intersection(const int32_t first1[3], const int32_t second1[3], const int32_t a1[2], const int32_t b1[2],
                         const int32_t first2[3], const int32_t second2[3], const int32_t a2[2], const int32_t b2[2],
                         const int32_t box_min[2], const int32_t box_max[2], int32_t out[3]) {
    const double rx = double(b1[0]) - a1[0], ry = double(b1[1]) - a1[1];
    const double sx = double(b2[0]) - a2[0], sy = double(b2[1]) - a2[1];
    // The cross product of the two directions: zero when they are parallel or either segment has
    // no length, and then the divisions below have no answer.
    const double denom = rx * sy - ry * sx;
    if (denom == 0) return false;
    const double qx = double(a2[0]) - a1[0], qy = double(a2[1]) - a1[1];
    // t and u are the positions of the crossing along segments 1 and 2, 0 at the start and 1 at
    // the end. For (0,0)-(10,0) and (4,-5)-(4,5), denom is 100, t is 0.4 and u is 0.5, so the
    // crossing is (4,0).
    const double t = (qx * sy - qy * sx) / denom, u = (qx * ry - qy * rx) / denom;
    if (t < 0 || t > 1 || u < 0 || u > 1) return false;
    const double x = a1[0] + t * rx, y = a1[1] + t * ry;
    if (x < box_min[0] || x > box_max[0] || y < box_min[1] || y > box_max[1]) return false;
    for (int k = 0; k < 3; ++k) {
        // The screen fractions are applied to the 3D ends. Segments that cross only in the view
        // give two different points: 10 and 20 along an axis become 15.
        const double p = first1[k] + t * (double(second1[k]) - first1[k]);
        const double q = first2[k] + u * (double(second2[k]) - first2[k]);
        out[k] = static_cast<int32_t>(std::llround((p + q) / 2));
    }
    return true;
}

int16_t obj_snap3d(pick3d_result* result) {
    const int16_t mode = cur_settings != nullptr ? cur_settings->snap3d_mode : 0;
    if (mode == 0) return 0;
    if (mode == kModeGrid) {
        if (result->valid) {
            // The grid lock moves the point in place, so its view position has to be computed
            // again afterwards.
            grid_lock_3d(result->point);
            result->projected = static_cast<int16_t>(view_project_3d_point(result->point, &result->view_x,
                                                                           &result->view_y) == 0);
        }
        return 0;
    }
    pick3d_scan scan;
    const int32_t at[3] = {result->view_x, result->view_y, 0};
    // Paired with the reset after the loop: a return added inside the loop would leave the walk
    // filter on.
    walk_filter_displayed(1);
    pick3d_scan_init(1, kPickScreen, at, at, 0, &scan);
    pick3d_hit hits[kBatch];
    std::vector<pick3d_hit> segments;  // the intersection search's segments so far
    int32_t best_point[3] = {0, 0, 0};
    double best = -1;
    for (;;) {
        const object_header* object = nullptr;
        const int n = pick3d_scan_next(&scan, &object, hits, kBatch);
        if (n == 0) break;
        if (mode != kModeIntersection) {
            int32_t p[3];
            int64_t d = 0;
            if (snap3d_choose(&scan, hits, n, mode, at, p, &d) >= 0 && (best < 0 || d < best)) {
                best = static_cast<double>(d);
                std::memcpy(best_point, p, sizeof p);
            }
            continue;
        }
        // Every new segment against every segment met before it: the crossing nearest
        // the pick wins.
        for (int i = 0; i < n && segments.size() < kMaxIntersectionHits; ++i) {
            const pick3d_hit& h = hits[i];
            if (degenerate(h)) continue;
            for (const pick3d_hit& g : segments) {
                int32_t p[3];
                if (!snap3d_intersection(h.first, h.second, h.screen1, h.screen2, g.first, g.second, g.screen1,
                                         g.screen2, scan.box_min, scan.box_max, p))
                    continue;
                int32_t vx = 0, vy = 0;
                // The distance is taken from the projected mean point, the one that will be
                // returned; a point that cannot be projected is no candidate.
                if (view_project_3d_point(p, &vx, &vy) != 0) continue;
                const int32_t v[3] = {vx, vy, 0};
                const double d = dist2(v, at);
                if (best < 0 || d < best) {
                    best = d;
                    std::memcpy(best_point, p, sizeof p);
                }
            }
            // Stored only after its own tests, so a segment never meets itself and each pair is
            // tried once. Later hits of the same batch do meet it.
            segments.push_back(h);
        }
    }
    walk_filter_displayed(0);
    // The caller's result is still untouched here.
    if (best < 0) return -99;
    std::memcpy(result->point, best_point, sizeof best_point);
    result->valid = 1;
    result->projected =
        static_cast<int16_t>(view_project_3d_point(result->point, &result->view_x, &result->view_y) == 0);
    return 0;
}
