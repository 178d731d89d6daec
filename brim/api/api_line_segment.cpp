// The segment of a line set nearest to a point.
#include "api/api_line_segment.h"

#include "display/view_map.h"
#include "geometry/geo2d.h"
#include "store/vertex_layout.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {

double dist2(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const double dx = static_cast<double>(ax) - bx, dy = static_cast<double>(ay) - by;
    return dx * dx + dy * dy;
}

}  // namespace

extern "C" int16_t KroSelectLinesegment(int32_t id, const KRO_DD_POINT* point, int16_t* first, int16_t* second) {
    object_header* h = nullptr;
    if (point == nullptr || obj_get(id, &h) != 0 || h->type != KIND_LINESET) return static_cast<int16_t>(KRO_ERROR);
    double best = 1e21;
    int winner = 0;
    int last_tested = -1;
    int32_t ax, ay, bx, by;
    int16_t pen;
    for (int k = 1; lineset_get_vertex(h, k + 1, &bx, &by, &pen) == 0; ++k) {
        if (pen == 1) continue;  // a move: no segment ends here
        lineset_get_vertex(h, k, &ax, &ay, &pen);
        set_pick_box(point->x, point->y);
        if (!segment_in_pick_box(ax, ay, bx, by)) continue;
        int32_t fx = 0, fy = 0;
        double d;
        if (geo_perpendicular_foot(ax, ay, bx, by, point->x, point->y, &fx, &fy) == 0 &&
            geo_point_in_box(fx, fy, ax, ay, bx, by)) {
            d = dist2(point->x, point->y, fx, fy);
        } else {
            // Past the segment's ends: the nearer end, the start only when the segment
            // before was not measured already (it owns that vertex then).
            d = dist2(point->x, point->y, bx, by);
            if (last_tested != k - 1) {
                const double s = dist2(point->x, point->y, ax, ay);
                if (s < d) d = s;
            }
        }
        last_tested = k;
        if (d < best) {
            best = d;
            winner = k;
        }
    }
    if (winner == 0) return static_cast<int16_t>(KRO_ERROR);
    if (first != nullptr) *first = static_cast<int16_t>(winner);
    if (second != nullptr) *second = static_cast<int16_t>(winner + 1);
    return static_cast<int16_t>(KRO_OK);
}
