// The 3D object snap and the work plane's moves as the 3D point input calls them, in
// their least forms. Each is weak, so that the owner's definition takes its place once
// linked in.
#include "input/least_point3d.h"

#include <cstring>

#include "display/proj3d.h"
#include "display/scan3d.h"
#include "frame/drawing_records.h"
#include "frame/not_available.h"
#include "frame/settings_record.h"
#include "input/select3d.h"
#include "store/store.h"

// least form: the 3D object snap keeps to what the pick scan finds: the grid (GRID), the
// nearest vertex (VTX, NODE), segment middle (MID) or segment point (LINE) under the
// cursor; intersections (INTR) are not found yet.
[[gnu::weak]] int16_t obj_snap3d(pick3d_result* result) {
    const int16_t mode = cur_settings != nullptr ? cur_settings->snap3d_mode : 0;
    if (mode == 0) return 0;
    if (mode == 1) {
        if (result->valid) {
            grid_lock_3d(result->point);
            result->projected = static_cast<int16_t>(view_project_3d_point(result->point, &result->view_x,
                                                                           &result->view_y) == 0);
        }
        return 0;
    }
    pick3d_scan scan;
    const int32_t at[3] = {result->view_x, result->view_y, 0};
    walk_filter_displayed(1);
    pick3d_scan_init(1, kPickScreen, at, at, 0, &scan);
    pick3d_hit hits[20];
    int32_t best_point[3] = {0, 0, 0};
    int64_t best = -1;
    for (;;) {
        const object_header* object = nullptr;
        const int n = pick3d_scan_next(&scan, &object, hits, 20);
        if (n == 0) break;
        int32_t p[3];
        int64_t d = 0;
        if (snap3d_choose(&scan, hits, n, mode, at, p, &d) >= 0 && (best < 0 || d < best)) {
            best = d;
            std::memcpy(best_point, p, sizeof p);
        }
    }
    walk_filter_displayed(0);
    if (best < 0) return -99;
    std::memcpy(result->point, best_point, sizeof best_point);
    result->valid = 1;
    result->projected =
        static_cast<int16_t>(view_project_3d_point(result->point, &result->view_x, &result->view_y) == 0);
    return 0;
}
