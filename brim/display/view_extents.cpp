// The extents of what a 3D view shows, as the view projects it: the box a fit or a
// preview takes.
#include "display/view_extents.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/proj3d.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/view_map.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "store/reference.h"
#include "store/store.h"

namespace {

// Two opposite corners are enough to widen the running box, since each point added stretches both
// axes.
void add_box(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
    extents_add_point(x1, y1, x2, y2, a1, b1);
    extents_add_point(x1, y1, x2, y2, a2, b2);
}

// Half away from zero, kept inside the 32-bit range.
int32_t round_away(double v) {
    // The floor is taken of the magnitude, so 2.5 gives 3 and -2.5 gives -3.
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    // The range is tested before the cast, because converting a double outside int32 is undefined
    // in C++.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Visits every shown 3D object inside the view's clip box: the reference drawings'
// first, then the drawing's, then the 3D object being built (when there is one).
template <typename Fn>
void each_shown_3d_object(Fn fn) {
    // The filter covers both walks and ends at 0 whatever it was before, so fn has to return
    // normally for the last line to be reached.
    walk_filter_displayed(1);
    object_header* r = nullptr;
    app->walk_restart = 1;
    while (ref_walk_next(&r, 1) == 0)
        if (kind_is_3d(r->type) && geo_extents_in_clip_box(&r->x1)) fn(r, false);
    // The first walk has used the restart flag, so it is set again for the second.
    app->walk_restart = 1;
    while (obj_walk_next(&r, 0) == 0)
        if (kind_is_3d(r->type) && geo_extents_in_clip_box(&r->x1)) fn(r, false);
    // This object skips the clip box test, and the true tells fn that it is the one being built.
    if (obj_slot_first_open(&r) == 0 && kind_is_3d(r->type)) fn(r, true);
    walk_filter_displayed(0);
}

}  // namespace

void view_show_whole(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Worked in 64 bits because the difference of two int32 values can overflow. Sides of 4000 and
    // 1000 give 4000 / 40 + 1 = 101 on every side; a single point gives 1.
    const int64_t margin = std::max(std::llabs(int64_t{x2} - x1), std::llabs(int64_t{y2} - y1)) / 40 + 1;
    auto cut = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    view_set_window(cut(int64_t{std::min(x1, x2)} - margin), cut(int64_t{std::min(y1, y2)} - margin),
                    cut(int64_t{std::max(x1, x2)} + margin), cut(int64_t{std::max(y1, y2)} + margin));
}

void drawing_fit_view() {
    int32_t x1, y1, x2, y2;
    extents_of_shown_objects(&x1, &y1, &x2, &y2);
    view_show_whole(x1, y1, x2, y2);
    redraw_views(0);
}

// Gathers one world box around all the shown objects and projects its edges, where
// extents_of_3d_objects merges the projected extents of each object.
void extents_of_shown_objects(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    // Starts inverted, so the first object sets both ends, and lo above hi later means that
    // nothing was gathered.
    int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    bool found = false;
    auto widen = [&](const object_header* r) {
        const int32_t a[3] = {r->x1, r->y1, r->z1}, b[3] = {r->x2, r->y2, r->z2};
        for (int k = 0; k < 3; ++k) {
            if (a[k] < lo[k]) lo[k] = a[k];
            if (b[k] > hi[k]) hi[k] = b[k];
        }
        found = true;
    };
    each_shown_3d_object([&](object_header* r, bool building) {
        // Only the object being built has its extents computed here; the others are taken with the
        // box in their header.
        if (building) obj_extents_3d(r);
        widen(r);
    });

    const krv* v = cur_krv;
    // With no object shown, the view's 3D grid box stands in.
    if (!found && v != nullptr) {
        const KRO_3DGRID& g = v->grid3d;
        const int32_t origin[3] = {g.origin.x, g.origin.y, g.origin.z}, size[3] = {g.extent.x, g.extent.y, g.extent.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = origin[k];
            hi[k] = int64_t{origin[k]} + size[k];
        }
    }
    // With the eye strictly inside the box of a perspective view, no edges are projected: the
    // result is a square about the origin, so a half size of 150.5 gives -151 to 151. An eye
    // exactly on a face counts as outside.
    if (v != nullptr && v->projection == 0) {
        bool inside = true;
        for (int k = 0; k < 3; ++k)
            if (!(v->eye[k] > static_cast<double>(lo[k]) && v->eye[k] < static_cast<double>(hi[k]))) inside = false;
        if (inside) {
            const int32_t s = round_away(v->perspective_half_size);
            *x1 = -s;
            *y1 = -s;
            *x2 = s;
            *y2 = s;
            return;
        }
    }
    extents_start(x1, y1, x2, y2);
    if (lo[0] > hi[0]) return;  // nothing shown and no view
    // The grid's origin plus size may exceed int32, hence the clamp before projecting.
    const int32_t c[2][3] = {{geo::clamp32(lo[0]), geo::clamp32(lo[1]), geo::clamp32(lo[2])},
                             {geo::clamp32(hi[0]), geo::clamp32(hi[1]), geo::clamp32(hi[2])}};
    auto corner = [&](int i, int j, int k, int32_t out[3]) {
        out[0] = c[i][0];
        out[1] = c[j][1];
        out[2] = c[k][2];
    };
    int32_t a[3], b[3];
    const bool perspective = v != nullptr && v->projection == 0;
    // The edges along z reach every corner; a perspective view needs all twelve.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            corner(i, j, 0, a);
            corner(i, j, 1, b);
            // The result is ignored on purpose: an edge that fails to project adds nothing and the
            // others still count.
            extents_project_segment(a, b, x1, y1, x2, y2);
            if (!perspective) continue;
            corner(0, i, j, a);
            corner(1, i, j, b);
            extents_project_segment(a, b, x1, y1, x2, y2);
            corner(i, 0, j, a);
            corner(i, 1, j, b);
            extents_project_segment(a, b, x1, y1, x2, y2);
        }
}

// On -99 the caller's box is left as it was, so calls can be chained over many segments.
int extents_project_segment(const int32_t from[3], const int32_t to[3], int32_t* x1, int32_t* y1, int32_t* x2,
                            int32_t* y2) {
    int32_t ax, ay, bx, by;
    if (view_project_3d_segment(from, to, &ax, &ay, &bx, &by) != 0) return -99;
    add_box(x1, y1, x2, y2, ax < bx ? ax : bx, ay < by ? ay : by, ax < bx ? bx : ax, ay < by ? by : ay);
    return 0;
}

int extents_of_3d_objects(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    extents_start(x1, y1, x2, y2);
    bool found = false;
    auto widen = [&](const object_header* r) {
        int32_t lo[2], hi[2];
        // Here nonzero means success, the reverse of view_project_3d_segment and of this
        // function's own result.
        if (obj3d_view_extents(r, lo, hi) != 0) {
            add_box(x1, y1, x2, y2, lo[0], lo[1], hi[0], hi[1]);
            found = true;
        }
    };
    each_shown_3d_object([&](object_header* r, bool) { widen(r); });
    return found ? 0 : -99;
}

