// The 3D view orientation and projection, and the rotation helpers of the 3D commands.
#include "display/view3d_orient.h"

#include <cmath>
#include <cstring>

#include "core/drawing_records.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"

namespace {

// The element in row r and column c is at r * 4 + c, which the index arithmetic below relies on.
double* flat(double m[4][4]) { return &m[0][0]; }

void identity(double m[16]) {
    std::memset(m, 0, 16 * sizeof(double));
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

// Orientation comes first and projection second, as row vectors need. A call with combine 0 leaves
// the combined matrix out of date until a later call combines.
void combine_matrices(krv* v) { mat4_multiply(flat(v->orient), flat(v->proj), flat(v->combined)); }

// p + delta as a coordinate, held inside int32.
int32_t add_saturated(int32_t p, int32_t delta) { return geo::clamp32(int64_t{p} + delta); }

}  // namespace

// Builds three perpendicular unit axes: n from focal point to station, u from the head-up, r as
// their cross product. The view is written only after both tests have passed. The station, focal
// point and head-up are not stored in it; a perspective projection measures from the view's own
// eye and focal, so the caller has to set those.
int16_t view_look_at(const int32_t station[3], const int32_t focal[3], const double up[3], int16_t combine) {
    krv* v = cur_krv;
    if (v == nullptr) return kGeoFail;
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = static_cast<double>(station[i]) - focal[i];
    const double distance = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A station on the focal point has no viewing direction; the matrices would be NaN.
    if (!(distance > 0.0)) return kGeoFail;
    for (double& c : n) c /= distance;

    // Takes away the part of the head-up that lies along n. For n = (0.6, 0, 0.8) and up = (0, 0,
    // 1), along is 0.8 and u is (-0.48, 0, 0.36), which normalises to (-0.8, 0, 0.6); r then
    // becomes (0, 1, 0).
    const double along = n[0] * up[0] + n[1] * up[1] + n[2] * up[2];
    double u[3];
    for (int i = 0; i < 3; ++i) u[i] = up[i] - n[i] * along;
    const double up_length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // Parallel to the viewing direction: nothing of the head-up is left to point up.
    if (!(length > 1e-9 * up_length)) return kGeoFail;
    for (double& c : u) c /= length;

    const double r[3] = {u[1] * n[2] - u[2] * n[1], u[2] * n[0] - u[0] * n[2], u[0] * n[1] - u[1] * n[0]};
    v->eye_distance = distance;
    double* o = flat(v->orient);
    identity(o);
    for (int row = 0; row < 3; ++row) {
        o[row * 4 + 0] = r[row];
        o[row * 4 + 1] = u[row];
        o[row * 4 + 2] = n[row];
    }
    if (combine) combine_matrices(v);
    return 0;
}

void view_set_projection_kind(int16_t kind, int16_t combine) {
    krv* v = cur_krv;
    if (v == nullptr) return;
    // Even when an axonometric matrix is kept, the combined matrix is still remade below, so a new
    // orientation takes effect.
    if (!(kind == 1 && v->projection == 1)) {
        v->projection = kind;
        double* p = flat(v->proj);
        std::memset(p, 0, 16 * sizeof(double));
        // For kind 1 this is the whole matrix: x and y pass through and depth is dropped.
        p[0] = p[5] = 1.0;
        if (kind == 2) {
            // Depth shifts x and y against the oblique angle. With angle 0 and scale 0.5, p[8] is
            // -0.5 and p[9] is 0, so a depth of 100 moves a point 50 to the left.
            p[8] = cos_deg(v->oblique_angle + 180.0) * v->oblique_scale;
            p[9] = sin_deg(v->oblique_angle + 180.0) * v->oblique_scale;
        } else if (kind == 0) {
            const double d = geo_distance_3d(v->eye, v->focal);
            v->eye_distance = d;
            if (v->plane_adjust) {
                // An eye distance of 1000 gives planes at 10 and 2500. At 50 the fore plane
                // truncates to 0 and is raised to 1, since fore is a divisor below.
                v->fore_plane = geo::trunc32(0.01 * d);
                v->back_plane = geo::trunc32(2.5 * d);
                if (v->fore_plane == 0) v->fore_plane = 1;
            } else {
                // Without plane adjust the planes already set are kept and only zeros are filled
                // in; the last step serves an eye distance so small that 2.5 times it truncates to
                // 0.
                if (v->fore_plane == 0) v->fore_plane = 1;
                if (v->back_plane == 0) v->back_plane = geo::trunc32(2.5 * d);
                if (v->back_plane == 0) v->back_plane = v->fore_plane + 100;
            }
            const double t = tan_deg(v->cone * 0.5);
            const double fore = v->fore_plane;
            const double f = fore * t;
            const double g = 1.0 - fore / v->back_plane;
            // f / fore is the tangent t, so p[11] is -t. With a cone of 90 degrees t is 1, and a
            // point at z = -100, in front of the eye, gets the divisor 100.
            p[10] = -f / (fore * g);
            p[14] = -f / g;
            p[11] = -f / fore;
            // Half the width the cone spans at the focal point's distance.
            v->perspective_half_size = t * d;
        }
    }
    if (combine) combine_matrices(v);
}

void view_place_eye(int16_t take_up) {
    krv* v = cur_krv;
    if (v == nullptr) return;
    for (int i = 0; i < 3; ++i) {
        // Column 2 of the orientation is the backward axis, so the eye lies behind the focal point
        // along it. The orientation and eye distance must be current before the call; truncation
        // can make the stored eye differ slightly from that distance.
        v->eye[i] = geo::trunc32(v->focal[i] + v->eye_distance * v->orient[i][2]);
        if (take_up) v->up[i] = v->orient[i][1];
    }
}

int16_t view_azimuth(double* angle) {
    *angle = 0.0;
    const krv* v = cur_krv;
    if (v == nullptr) return kGeoFail;
    if (v->eye[0] == v->focal[0] && v->eye[1] == v->focal[1]) return kGeoFail;
    // The axis is given a length of 100000 because the projected end is rounded to whole units
    // before its angle is taken; a unit vector would lose its direction.
    const double z_axis[3] = {0.0, 0.0, 100000.0};
    double screen[2];
    mat4_project_xy(z_axis, &v->orient[0][0], screen);
    *angle = seg_angle_deg(0, 0, geo_round(screen[0]), geo_round(screen[1])) - 90.0;
    return 0;
}

void point_step_along(int32_t p[3], double distance, const double direction[3]) {
    if (distance == 0.0) return;
    // Each coordinate stops at the int32 limit instead of wrapping.
    for (int i = 0; i < 3; ++i) p[i] = add_saturated(p[i], geo_round(distance * direction[i]));
}

// Turns the offset from the centre and adds the centre back. Each call rounds, so many small turns
// gather more error than one large one.
void point_rotate_about_axis(int32_t p[3], const int32_t centre[3], double angle, const double axis[3]) {
    if (angle == 0.0) return;
    double m[16];
    matrix_rotate_about_axis(axis, angle, m);
    const double v[4] = {static_cast<double>(p[0]) - centre[0], static_cast<double>(p[1]) - centre[1],
                         static_cast<double>(p[2]) - centre[2], 1.0};
    double turned[4];
    mat4_transform_row(v, m, turned);
    for (int i = 0; i < 3; ++i) p[i] = geo_round(centre[i] + turned[i]);
}

int16_t walk_within_test(const int32_t q[3], const int32_t p[3], const int32_t c[3], int16_t sign_flag) {
    // Differences of coordinates reach 2^32, so their products need more than 64 bits.
    const __int128 k = static_cast<__int128>(int64_t{q[0]} - c[0]) * (int64_t{p[0]} - c[0]) +
                       static_cast<__int128>(int64_t{q[1]} - c[1]) * (int64_t{p[1]} - c[1]);
    // k is the dot product of q - c and p - c in x and y. With c at the origin and q = (100, 0), p
    // = (10, 50) gives 1000 and passes, while p = (-10, 50) gives -1000 and has crossed.
    if (k < 0) return kGeoFail;
    if (k > 0) return 0;
    // The z here is p's own coordinate, not its height over the centre; a z of 0 passes under
    // either flag.
    if ((sign_flag == 0 && p[2] < 0) || (sign_flag == 1 && p[2] > 0)) return kGeoFail;
    return 0;
}

