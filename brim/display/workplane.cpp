// The 3D work plane: its record in the view, the commands that move and turn it, and
// its XOR frame.
#include "display/workplane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/redraw.h"
#include "win32.h"
#include "display/workplane.h"
#include "display/view3d_lock.h"
#include "display/primitives.h"
#include "display/proj3d.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "core/number_entry.h"
#include "lumerk.h"

namespace {

// Keeps a plane at right angles to one coordinate axis inside the box of the view's 3D grid, and
// draws its frame. An orientation chooses the axes; the position along the normal axis is then
// clamped to the box and stored both in the view and in the settings. Most entry points first call
// work_plane_ensure, which sets the plane up once per view, so the axes are valid before they are
// used as indexes. Drawing builds the four corners, projects them, joins them and, on request,
// records the screen outline.
constexpr int kOutlineMax = 10;

int32_t coord(const KRO_DDD_POINT& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

int16_t lock_mode() { return cur_settings != nullptr ? cur_settings->cursor_lock : 0; }

// The box of the grid along one axis.
void box_range(const krv* v, int axis, int64_t* low, int64_t* high) {
    // The extent may be negative: origin 100 with extent -40 gives the range 60 to 100. The sums
    // are made in 64 bits so that they can't overflow.
    const int64_t origin = coord(v->grid3d.origin, axis), extent = coord(v->grid3d.extent, axis);
    *low = std::min(origin, origin + extent);
    *high = std::max(origin, origin + extent);
}

int32_t clamp_to_box(const krv* v, int axis, int64_t value) {
    int64_t low, high;
    box_range(v, axis, &low, &high);
    return static_cast<int32_t>(std::clamp(value, low, high));
}

// The four corners of the frame in world coordinates.
void frame_corners(const krv* v, int32_t corners[4][3]) {
    const int a = v->plane_axes[0], b = v->plane_axes[1], n = v->plane_axes[2];
    const int32_t ea = coord(v->grid3d.extent, a), eb = coord(v->grid3d.extent, b);
    int32_t p[3];
    p[a] = coord(v->grid3d.origin, a);
    p[b] = coord(v->grid3d.origin, b);
    p[n] = v->plane_point[n];
    // The corners go round the rectangle, since join connects neighbours; another order would draw
    // diagonals.
    const int32_t steps[4][2] = {{0, 0}, {ea, 0}, {ea, eb}, {0, eb}};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(corners[i], p, sizeof p);
        corners[i][a] = static_cast<int32_t>(int64_t{p[a]} + steps[i][0]);
        corners[i][b] = static_cast<int32_t>(int64_t{p[b]} + steps[i][1]);
    }
}

void record_outline(krv* v, const int32_t (*points)[2], int count) {
    // Cleared first, so that an early return leaves no outline. The points may already have been
    // overwritten by then, and only the count tells whether they are valid.
    v->plane_outline_count = 0;
    if (count <= 0) return;
    int32_t lo_x = INT32_MAX, lo_y = INT32_MAX, hi_x = INT32_MIN, hi_y = INT32_MIN;
    for (int i = 0; i < count && i < kOutlineMax; ++i) {
        int32_t sx, sy;
        world_to_screen(points[i][0], points[i][1], &sx, &sy);
        v->plane_outline[i][0] = sx;
        v->plane_outline[i][1] = sy;
        lo_x = std::min(lo_x, sx);
        hi_x = std::max(hi_x, sx);
        lo_y = std::min(lo_y, sy);
        hi_y = std::max(hi_y, sy);
    }
    // A frame too small to aim at is no outline.
    if (int64_t{hi_x} - lo_x < 4 || int64_t{hi_y} - lo_y < 4) return;
    v->plane_outline_count = static_cast<int16_t>(std::min(count, kOutlineMax));
}

void join(const int32_t (*points)[2], int count, int16_t colour) {
    for (int i = 0; i < count; ++i) {
        const int32_t* a = points[i];
        // The remainder closes the loop: with four points, the last one is joined to point 0.
        const int32_t* b = points[(i + 1) % count];
        draw_line_temp_style(a[0], a[1], b[0], b[1], colour, 0, 1);
    }
}

// The perspective frame: the corners relative to the station, through the combined
// matrix, clipped against the view volume and divided by their depth.
int perspective_frame(const krv* v, const int32_t corners[4][3], int32_t out[kOutlineMax][2]) {
    double x[kOutlineMax + 6], y[kOutlineMax + 6], z[kOutlineMax + 6], w[kOutlineMax + 6];
    int16_t count = 4;
    for (int i = 0; i < 4; ++i) {
        const double p[4] = {double(corners[i][0]) - v->eye[0], double(corners[i][1]) - v->eye[1],
                             double(corners[i][2]) - v->eye[2], 1.0};
        double h[4];
        mat4_transform_row(p, &v->combined[0][0], h);
        x[i] = h[0];
        y[i] = h[1];
        z[i] = h[2];
        w[i] = h[3];
    }
    // Clipping can add corners, so the count is cut back to kOutlineMax after each plane; that
    // also bounds what is written to out. A frame wholly outside ends the loop with no points.
    for (int16_t plane = 0; plane < kPlaneCount && count > 0; ++plane) {
        poly_clip_plane(x, y, z, w, &count, plane);
        if (count > kOutlineMax) count = kOutlineMax;
    }
    const double k = v->perspective_half_size;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // Written as a negated test so that a NaN depth is skipped as well as zero and negative
        // ones, before the division.
        if (!(w[i] > 0)) continue;
        out[n][0] = geo_round(x[i] * k / w[i]);
        out[n][1] = geo_round(y[i] * k / w[i]);
        ++n;
    }
    return n;
}

// Where the drag loop's pointer was last.

}  // namespace

void set_work_plane_axes() {
    krv* v = cur_krv;
    if (v == nullptr) return;
    const int16_t orientation = cur_settings != nullptr ? cur_settings->plane_orientation : 0;
    // Each row holds the two axes in the plane, then the normal one: orientation 0 has its normal
    // along z, 1 along x and 2 along y. Any other value is treated as 0.
    static constexpr int16_t kAxes[3][3] = {{0, 1, 2}, {1, 2, 0}, {0, 2, 1}};
    const int16_t* axes = kAxes[orientation >= 0 && orientation <= 2 ? orientation : 0];
    std::memcpy(v->plane_axes, axes, sizeof v->plane_axes);
    for (int i = 0; i < 3; ++i) v->plane_normal[i] = i == axes[2] ? 1.0 : 0.0;
    v->plane_colour = static_cast<int16_t>(app->highlight_color + 1024);
    // The plane comes back where the settings last left it along the new normal axis.
    v->plane_ready = 1;
    // Must follow the copy of plane_axes, which the call reads. plane_last is indexed by axis, so
    // each orientation comes back to its own position; without settings, 0 is clamped into the
    // box.
    work_plane_set_position(cur_settings != nullptr ? cur_settings->plane_last[axes[2]] : 0);
}

void work_plane_ensure() {
    krv* v = cur_krv;
    if (v == nullptr || v->plane_ready) return;
    set_work_plane_axes();
}

// Expects the axes to be set already, as it doesn't call work_plane_ensure. The two coordinates in
// the plane are pinned to the grid's origin; only the normal one follows value, and the clamped
// result is what the settings remember.
void work_plane_set_position(int32_t value) {
    krv* v = cur_krv;
    if (v == nullptr) return;
    const int a = v->plane_axes[0], b = v->plane_axes[1], n = v->plane_axes[2];
    const int32_t held = clamp_to_box(v, n, value);
    v->plane_point[a] = coord(v->grid3d.origin, a);
    v->plane_point[b] = coord(v->grid3d.origin, b);
    v->plane_point[n] = held;
    if (cur_settings != nullptr) cur_settings->plane_last[n] = held;
}

void set_work_plane_from_point(const int32_t point[3]) {
    work_plane_ensure();
    if (cur_krv == nullptr) return;
    work_plane_set_position(point[cur_krv->plane_axes[2]]);
}

int32_t work_plane_position() {
    work_plane_ensure();
    return cur_krv != nullptr ? cur_krv->plane_point[cur_krv->plane_axes[2]] : 0;
}

void work_plane_step(int32_t dx, int32_t dy, int32_t* position) {
    work_plane_ensure();
    krv* v = cur_krv;
    if (v == nullptr) return;
    const int n = v->plane_axes[2];
    // A plane with its normal along z follows the vertical movement, negated because screen y
    // grows downwards; the other two follow the horizontal one.
    const int64_t d = n == 2 ? -int64_t{dy} : int64_t{dx};
    int32_t value = clamp_to_box(v, n, int64_t{*position} + d * v->int_scale);
    if (cur_settings != nullptr && cur_settings->snap3d_mode == 1) {
        const int32_t spacing = coord(v->grid3d.spacing, n);
        if (spacing > 0) {
            // Grid steps counted from the box's origin.
            const int64_t origin = coord(v->grid3d.origin, n);
            // With origin 0, spacing 100 and a box up to 250, a value of 240 snaps to 200, while
            // 250 rounds to 3 steps, or 300, and is clamped back to 250. The second clamp is
            // needed because rounding can leave the box.
            const int64_t steps = std::llround(double(value - origin) / spacing);
            value = clamp_to_box(v, n, origin + steps * spacing);
        }
    }
    *position = value;
    work_plane_set_position(value);
}

void draw_work_plane(int16_t record) {
    work_plane_ensure();
    krv* v = cur_krv;
    if (v == nullptr) return;
    int32_t corners[4][3];
    frame_corners(v, corners);
    int32_t points[kOutlineMax][2];
    int count = 0;
    if (v->projection == 0) {
        count = perspective_frame(v, corners, points);
    } else {
        // The count grows only when a corner projects, so a failed corner's place is reused by the
        // next one.
        for (int i = 0; i < 4; ++i)
            if (view_project_3d_point(corners[i], &points[count][0], &points[count][1]) == 0) ++count;
    }
    if (count < 2) {
        // With nothing left to join, a recording call also clears the old outline, which would
        // otherwise describe a frame no longer drawn.
        if (record) v->plane_outline_count = 0;
        return;
    }
    join(points, count, v->plane_colour);
    if (record) record_outline(v, points, count);
}

// Puts the stored position through the clamp again, for use after the grid's box has changed. A
// plane not set up yet is left to work_plane_ensure.
void work_plane_reclamp() {
    if (cur_krv == nullptr || !cur_krv->plane_ready) return;
    work_plane_set_position(cur_krv->plane_point[cur_krv->plane_axes[2]]);
}

int16_t work_plane_point_at(int16_t sx, int16_t sy, int32_t out[3]) {
    work_plane_ensure();
    if (cur_krv == nullptr) return -99;
    return screen_to_plane_3d(sx, sy, cur_krv->plane_normal, cur_krv->plane_point, out);
}

void work_plane_command(int16_t id) {
    work_plane_ensure();
    if (cur_krv == nullptr || cur_settings == nullptr) return;
    // Drawn with the old axes before they change, so that XOR removes the frame on screen. The
    // second draw shows the new frame and records its outline.
    if (lock_mode() != 0) draw_work_plane(0);
    cur_settings->plane_orientation = id == 702 ? 0 : id == 704 ? 1 : 2;
    set_work_plane_axes();
    if (lock_mode() != 0) draw_work_plane(1);
}

void work_plane_get(int16_t axes[3], int32_t point[3], double normal[3]) {
    work_plane_ensure();
    const krv* v = cur_krv;
    // Without a view the answer is the plane z = 0, with the axes of orientation 0.
    if (v == nullptr) {
        axes[0] = 0, axes[1] = 1, axes[2] = 2;
        point[0] = point[1] = point[2] = 0;
        normal[0] = normal[1] = 0.0;
        normal[2] = 1.0;
        return;
    }
    std::memcpy(axes, v->plane_axes, sizeof v->plane_axes);
    std::memcpy(point, v->plane_point, sizeof v->plane_point);
    std::memcpy(normal, v->plane_normal, sizeof v->plane_normal);
}

void work_plane_cycle_orientation() {
    if (cur_settings == nullptr) return;
    const int16_t now = cur_settings->plane_orientation;
    // The orientations go round 0, 1, 2 and back to 0 through the commands 704, 705 and 702.
    work_plane_command(now == 0 ? 704 : now == 1 ? 705 : 702);
}
