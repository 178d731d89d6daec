// The 3D projection of the current view, homogeneous clipping and the way back.
#include "display/proj3d.h"

#include <cmath>
#include <cstring>

#include "display/view_map.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"

namespace {

const double* combined(const krv* v) { return &v->combined[0][0]; }

// Projection 0 is the perspective view and 2 the oblique one (see screen_to_plane_3d); every other
// value takes the plain parallel path.
bool perspective(const krv* v) { return v->projection == 0; }

// The point relative to the eye (perspective) or the focal point (parallel views), as a
// homogeneous row vector.
void relative_point(const krv* v, const int32_t p[3], double out[4]) {
    // view_unproject_point and screen_to_plane_3d add this same origin back, so the choice between
    // eye and focal point has to stay the same in all three.
    const int32_t* origin = perspective(v) ? v->eye : v->focal;
    // The subtraction is done in double because the difference of two 32-bit coordinates may not
    // fit in 32 bits.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<double>(p[i]) - origin[i];
    out[3] = 1.0;
}

// A parallel view drops the depth: the linear part of the combined matrix, no division.
void project_parallel(const krv* v, const double p[4], int32_t* x, int32_t* y) {
    double xy[2];
    mat4_project_xy(p, combined(v), xy);
    *x = geo_round(xy[0]);
    *y = geo_round(xy[1]);
}

// A homogeneous point inside the volume (w > 0) divided onto the projection plane.
void divide(const krv* v, const double h[4], int32_t* x, int32_t* y) {
    // Inside the volume x / w and y / w lie between -1 and 1, so the results lie between -k and k.
    const double k = v->perspective_half_size;
    *x = geo_round(h[0] * k / h[3]);
    *y = geo_round(h[1] * k / h[3]);
}

// The order is that of the outcode bits and of the cases in homog_inside_plane. Each distance is
// linear in the point, so a crossing parameter follows from the distances of two ends alone.
void plane_distances(const double p[4], double d[6]) {
    d[0] = p[0] + p[3];
    d[1] = p[3] - p[0];
    d[2] = p[1] + p[3];
    d[3] = p[3] - p[1];
    d[4] = p[2];
    d[5] = p[3] - p[2];
}

void lerp(const double a[4], const double b[4], double t, double out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = a[i] + t * (b[i] - a[i]);
}

// Moves the tail up one place, so each array needs room for *count + 1 values. With `at` equal to
// the count nothing moves and the point is appended.
void poly_insert_vertex(double* x, double* y, double* z, double* w, int16_t* count, int at, const double p[4]) {
    double* arrays[4] = {x, y, z, w};
    for (int k = 0; k < 4; ++k) {
        std::memmove(arrays[k] + at + 1, arrays[k] + at, (*count - at) * sizeof(double));
        arrays[k][at] = p[k];
    }
    // Raised only after the loop, since all four arrays must shift by the old count.
    ++*count;
}

void poly_delete_vertex(double* x, double* y, double* z, double* w, int16_t* count, int at) {
    double* arrays[4] = {x, y, z, w};
    for (double* a : arrays) std::memmove(a + at, a + at + 1, (*count - at - 1) * sizeof(double));
    --*count;
}

// The inside test of the polygon clipper, on the components rounded to whole numbers.
bool rounded_inside(const double p[4], int16_t plane) {
    // A point beyond the plane by a fraction can count as inside: x = 100.3 with w = 100.0 rounds
    // to 100 and 100 and passes plane 1.
    const double r[4] = {std::round(p[0]), std::round(p[1]), std::round(p[2]), std::round(p[3])};
    return homog_inside_plane(r, plane) != 0;
}

// The projection-plane point (x, y) at depth z0 back in world axes (relative to the
// eye or the focal point): the orientation applied as its transpose.
void view_to_world_axes(const krv* v, double x, double y, double z0, double out[3]) {
    const double p[4] = {x, y, z0, 1.0};
    double r[4];
    mat4_transform_column(p, &v->orient[0][0], r);
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

}  // namespace

int16_t view_project_3d_point(const int32_t point[3], int32_t* x, int32_t* y) {
    const krv* v = cur_krv;
    if (v == nullptr) return kGeoFail;
    double p[4];
    relative_point(v, point, p);
    if (!perspective(v)) {
        project_parallel(v, p, x, y);
        return 0;
    }
    double h[4], d[6];
    int16_t code;
    mat4_transform_row(p, combined(v), h);
    homog_outcode(h, d, &code);
    // A single point cannot be clipped, so one set bit is enough to fail; *x and *y are then left
    // as they were.
    if (code != 0) return kGeoFail;
    divide(v, h, x, y);
    return 0;
}

int16_t view_project_3d_segment(const int32_t from[3], const int32_t to[3], int32_t* x1, int32_t* y1, int32_t* x2,
                                int32_t* y2) {
    const krv* v = cur_krv;
    if (v == nullptr) return kGeoFail;
    double a[4], b[4];
    relative_point(v, from, a);
    relative_point(v, to, b);
    if (!perspective(v)) {
        project_parallel(v, a, x1, y1);
        project_parallel(v, b, x2, y2);
        return 0;
    }
    double ha[4], hb[4];
    mat4_transform_row(a, combined(v), ha);
    mat4_transform_row(b, combined(v), hb);
    // Clipping comes before the division: an end behind the eye has a negative w, and dividing by
    // it would mirror the end through the centre.
    if (homog_clip_segment(ha, hb) != 0) return kGeoFail;
    divide(v, ha, x1, y1);
    divide(v, hb, x2, y2);
    return 0;
}

int16_t project_box_3d_extents(const int32_t lo[3], const int32_t hi[3], int32_t* min_x, int32_t* min_y,
                               int32_t* max_x, int32_t* max_y) {
    int32_t world_min_x, world_min_y, world_max_x, world_max_y;
    ctx_world_limits(&world_min_x, &world_min_y, &world_max_x, &world_max_y);
    *min_x = world_max_x;
    *min_y = world_max_y;
    *max_x = world_min_x;
    *max_y = world_min_y;
    // The bits of the counter pick the corner: 5 (binary 101) takes hi x, lo y and hi z.
    for (int corner = 0; corner < 8; ++corner) {
        const int32_t p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        int32_t x, y;
        if (view_project_3d_point(p, &x, &y) != 0) continue;
        if (x < *min_x) *min_x = x;
        if (y < *min_y) *min_y = y;
        if (x > *max_x) *max_x = x;
        if (y > *max_y) *max_y = y;
    }
    return 0;
}

// A distance of exactly 0 counts as inside. The point (3, 0, 2, 2) has the distances 5, -1, 2, 2,
// 2, 0, so only bit 1 is set and the outcode is 2.
void homog_outcode(const double p[4], double distances[6], int16_t* outcode) {
    plane_distances(p, distances);
    int16_t code = 0;
    for (int i = 0; i < kPlaneCount; ++i)
        if (!(distances[i] >= 0.0)) code = static_cast<int16_t>(code | (1 << i));
    *outcode = code;
}

// Narrows the visible parameter range t0..t1 along a to b, plane by plane. From (0, 0, 1, 2) to
// (4, 0, 1, 2) the distances to plane 1 are 2 and -2, so t = 0.5, t1 becomes 0.5 and b becomes (2,
// 0, 1, 2). On failure both ends keep their values.
int16_t homog_clip_segment(double a[4], double b[4]) {
    double da[6], db[6];
    int16_t ca, cb;
    homog_outcode(a, da, &ca);
    homog_outcode(b, db, &cb);
    if ((ca | cb) == 0) return 0;
    if (ca & cb) return kGeoFail;  // both beyond one plane: nothing to divide
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < kPlaneCount; ++i) {
        // After the tests above just one end is beyond any plane that remains, so for ordinary
        // numbers the distances differ in sign and the divisor below is not 0.
        if (!((ca | cb) & (1 << i))) continue;
        const double t = da[i] / (da[i] - db[i]);
        // A distance that is not a number leaves no crossing to cut at.
        if (std::isnan(t)) return kGeoFail;
        // With a inside, the segment leaves through this plane and the end of the range moves
        // down; otherwise it enters and the start moves up.
        if (da[i] >= 0.0) {
            if (t < t1) t1 = t;
        } else if (t > t0) {
            t0 = t;
        }
    }
    // The segment leaves through one plane before it enters through another, so it passes by a
    // corner of the volume.
    if (t1 < t0) return kGeoFail;
    // Both cuts are measured on the original segment; b is overwritten first, and the cut for a
    // still needs its old value.
    const double a0[4] = {a[0], a[1], a[2], a[3]}, b0[4] = {b[0], b[1], b[2], b[3]};
    if (t1 != 1.0) lerp(a0, b0, t1, b);
    if (t0 != 0.0) lerp(a0, b0, t0, a);
    return 0;
}

// Walks the edges once, editing the arrays as it goes. For a triangle in, out, in, the second
// vertex is replaced by the crossing on its first edge and another crossing goes in before the
// third, giving four vertices.
void poly_clip_plane(double* x, double* y, double* z, double* w, int16_t* count, int16_t plane) {
    if (*count <= 0) return;
    const int last = *count - 1;
    // Starting from the last vertex makes the closing edge the first one tested.
    double previous[4] = {x[last], y[last], z[last], w[last]};
    for (int pos = 0; pos < *count; ++pos) {
        // A copy, because inserting and deleting shift the arrays under this position.
        const double current[4] = {x[pos], y[pos], z[pos], w[pos]};
        const bool current_in = rounded_inside(current, plane);
        const bool previous_in = rounded_inside(previous, plane);
        double crossing[4];
        if (!current_in) {
            if (previous_in) {
                homog_plane_crossing(current, previous, plane, crossing);
                poly_insert_vertex(x, y, z, w, count, pos, crossing);
                ++pos;
            }
            poly_delete_vertex(x, y, z, w, count, pos);
            // The next vertex has moved into the deleted slot; stepping back lets the loop's
            // increment land on it.
            --pos;
        } else if (!previous_in) {
            homog_plane_crossing(current, previous, plane, crossing);
            poly_insert_vertex(x, y, z, w, count, pos, crossing);
            ++pos;
        }
        // The original vertex is kept even if it was deleted, since the next edge starts there and
        // not at an inserted crossing.
        std::memcpy(previous, current, sizeof previous);
    }
}

int16_t homog_inside_plane(const double p[4], int16_t plane) {
    double d[6];
    int16_t code;
    homog_outcode(p, d, &code);
    if (code == 0) return 1;
    switch (plane) {
        case 0: return p[0] >= -p[3];
        case 1: return p[0] <= p[3];
        case 2: return p[1] >= -p[3];
        case 3: return p[1] <= p[3];
        case 4: return p[2] >= 0.0;
        case 5: return p[2] <= p[3];
        default: return 1;
    }
}

void homog_plane_crossing(const double current[4], const double previous[4], int16_t plane, double out[4]) {
    double da[6], db[6];
    plane_distances(current, da);
    plane_distances(previous, db);
    // An index that names no plane is read as plane 0, which keeps the array access in range.
    const int i = plane >= 0 && plane < kPlaneCount ? plane : 0;
    // t runs from the current point (0) to the previous one (1), against the walking direction of
    // poly_clip_plane.
    double t = da[i] / (da[i] - db[i]);
    // The inside test ran on rounded values and the distances are exact: where the two
    // disagree, the crossing stays at the current point.
    if (!rounded_inside(current, plane)) {
        if (!(t > 0.0)) t = 0.0;
    } else if (!(t < 1.0)) {
        // Distances of -0.9 here and -0.6 at the previous point would give t = 3, a point far
        // beyond the edge.
        t = 0.0;
    }
    lerp(current, previous, t, out);
}

void view_unproject_point(int32_t x, int32_t y, int32_t out[3]) {
    const krv* v = cur_krv;
    if (v == nullptr) return;
    double r[3];
    view_to_world_axes(v, x, y, perspective(v) ? -v->eye_distance : 0.0, r);
    const int32_t* origin = perspective(v) ? v->eye : v->focal;
    // The sum is formed in 64 bits and clamped, so a point past the coordinate range stops at its
    // limit instead of wrapping round.
    for (int i = 0; i < 3; ++i) out[i] = geo::clamp32(int64_t{geo_round(r[i])} + origin[i]);
}

// Builds two world points p and q on the viewing ray and leaves the intersection, and the result
// code, to geo_intersect_line_plane.
int16_t screen_to_plane_3d(int16_t sx, int16_t sy, const double normal[3], const int32_t point[3], int32_t out[3]) {
    const krv* v = cur_krv;
    if (v == nullptr) return kGeoFail;
    int32_t x, y;
    screen_to_world(sx, sy, &x, &y);
    double p[3], q[3];
    if (perspective(v)) {
        // From the point on the focal plane to the eye.
        view_to_world_axes(v, x, y, -v->eye_distance, p);
        for (int i = 0; i < 3; ++i) {
            p[i] += v->eye[i];
            q[i] = v->eye[i];
        }
    } else {
        view_to_world_axes(v, x, y, 0.0, p);
        if (v->projection == 2) {
            // Along the oblique projection's depth direction.
            double d[3];
            const double a = v->oblique_angle + 180.0, s = v->oblique_scale;
            // The half turn together with depth -1 reverses the whole direction, which leaves the
            // line the same: angle 0 and scale 0.5 give (-0.5, 0, -1) in view axes.
            view_to_world_axes(v, cos_deg(a) * s, sin_deg(a) * s, -1.0, d);
            // The factor only sets p and q far apart; it does not change the line through them.
            for (int i = 0; i < 3; ++i) q[i] = 32768.0 * d[i] + p[i];
        } else {
            // The same plane point at another depth, so the ray stands at right angles to the
            // projection plane.
            view_to_world_axes(v, x, y, 1000000.0, q);
        }
        for (int i = 0; i < 3; ++i) {
            p[i] += v->focal[i];
            q[i] += v->focal[i];
        }
    }
    return geo_intersect_line_plane(p, q, normal, point, out);
}
