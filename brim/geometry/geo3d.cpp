// 3D point operations: distance, rotation, scaling, the world test, nearest points,
// line-plane intersection, plane normals, collinearity, the 3D grid filter and the
// composition of 3D instance placements.
#include "geometry/geo3d.h"

#include <cmath>

#include "core/context_fields.h"
#include "geometry/geo2d.h"

using geo::trunc32;

namespace {
bool in_world_3d(double x, double y, double z) {
    int32_t min_x, min_y, max_x, max_y;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    return x >= min_x && x <= max_x && y >= min_y && y <= max_y && z >= min_x && z <= max_x;
}

// Stays a double so that the world test can refuse values too large for int32.
double round_whole(double v) { return std::trunc(geo_round_real(v)); }
}  // namespace

// Subtracting in doubles avoids the overflow that two far apart int32 coordinates would cause.
double geo_distance_3d(const int32_t a[3], const int32_t b[3]) {
    double dx = static_cast<double>(b[0]) - a[0];
    double dy = static_cast<double>(b[1]) - a[1];
    double dz = static_cast<double>(b[2]) - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Replaces an absolute position by its offset from the point, in place.
void geo_vector_from_point_3d(double vector[3], const int32_t point[3]) {
    for (int i = 0; i < 3; ++i) vector[i] -= point[i];
}

int16_t geo_rotate_point_3d(int32_t* x, int32_t* y, int32_t* z, int32_t base_x, int32_t base_y,
                            int32_t base_z, double angle_x, double angle_y, double angle_z) {
    double r[16];
    matrix_from_angles(angle_x, angle_y, angle_z, r);
    double d[4] = {static_cast<double>(*x) - base_x, static_cast<double>(*y) - base_y,
                   static_cast<double>(*z) - base_z, 1.0};
    double q[4];
    mat4_transform_row(d, r, q);
    // Truncation comes after the base is added, so it acts on the absolute coordinate: base 10
    // with an offset of -2.5 gives 7.5 and then 7, whereas truncating the offset first would give
    // 8.
    double nx = std::trunc(base_x + q[0]);
    double ny = std::trunc(base_y + q[1]);
    double nz = std::trunc(base_z + q[2]);
    // The point is written only after all three coordinates pass, so it never ends up half turned.
    if (!in_world_3d(nx, ny, nz)) return kGeoFail;
    *x = trunc32(nx);
    *y = trunc32(ny);
    *z = trunc32(nz);
    return 0;
}

// All three products are rounded before the world test, and one coordinate outside refuses the
// whole point.
int16_t geo_scale_point_3d(int32_t* x, int32_t* y, int32_t* z, double fx, double fy, double fz) {
    double nx = round_whole(*x * fx);
    double ny = round_whole(*y * fy);
    double nz = round_whole(*z * fz);
    if (!in_world_3d(nx, ny, nz)) return kGeoFail;
    *x = trunc32(nx);
    *y = trunc32(ny);
    *z = trunc32(nz);
    return 0;
}

int16_t geo_point_in_world_3d(int32_t x, int32_t y, int32_t z) {
    return in_world_3d(x, y, z) ? 0 : kGeoFail;
}

void geo_nearest_on_segment_3d(int16_t clamp, const int32_t a[3], const int32_t b[3],
                               const int32_t p[3], int32_t out[3]) {
    double ab[3], ap[3];
    double len2 = 0.0, dot = 0.0;
    for (int i = 0; i < 3; ++i) {
        ab[i] = static_cast<double>(b[i]) - a[i];
        ap[i] = static_cast<double>(p[i]) - a[i];
        len2 += ab[i] * ab[i];
        dot += ab[i] * ap[i];
    }
    // t is the place along the line, 0 at a and 1 at b. For a (0,0,0), b (10,0,0) and p (15,5,0)
    // it is 150 / 100 = 1.5, so the answer is (15,0,0), or b when clamped. If a and b coincide, t
    // is 0 and the answer is a.
    double t = len2 == 0.0 ? 0.0 : dot / len2;
    if (clamp) {
        if (t < 0.0) t = 0.0;
        if (t > 1.0) t = 1.0;
    }
    // a[i] is read before out[i] is written and the differences are already stored, so out may be
    // the same array as a, b or p.
    for (int i = 0; i < 3; ++i) out[i] = trunc32(a[i] + t * ab[i]);
}

void geo_proportional_point(const int32_t a[2], const int32_t b[2], const int32_t p[2],
                            const int32_t c[3], const int32_t d[3], int32_t out[3]) {
    double l1 = geo_distance(a[0], a[1], b[0], b[1]);
    double l2 = geo_distance(a[0], a[1], p[0], p[1]);
    // Distances have no sign, so the result lies on d's side of c whichever way p lies from a, and
    // beyond d when the ratio exceeds 1. With l1 100 and l2 25, c 0 and d 200 give 50. The test
    // for zero avoids a division by zero.
    double ratio = l1 == 0.0 ? l2 : l2 / l1;
    for (int i = 0; i < 3; ++i) {
        out[i] = geo_round(c[i] + (static_cast<double>(d[i]) - c[i]) * ratio);
    }
}

int16_t geo_intersect_line_plane(const double p1[3], const double p2[3], const double n[3],
                                 const int32_t q[3], int32_t out[3]) {
    double dir[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    double m = dir[0] * n[0] + dir[1] * n[1] + dir[2] * n[2];
    // m is zero when the line runs parallel to the plane. The narrow band around zero also refuses
    // nearly parallel lines before the division by m.
    if (m > -0.0001 && m < 0.0001) return kGeoFail;
    // Solves n . (p1 + t * dir - q) = 0 for t. From (0,0,10) to (0,0,0) with n (0,0,1) and q at z
    // 4, m is -10 and t is -6 / -10 = 0.6, which gives z 4. t is not limited to 0..1, so the point
    // may lie beyond p1 or p2.
    double t = (n[0] * (q[0] - p1[0]) + n[1] * (q[1] - p1[1]) + n[2] * (q[2] - p1[2])) / m;
    for (int i = 0; i < 3; ++i) out[i] = geo_round(p1[i] + t * dir[i]);
    return 0;
}

int16_t geo_collinear_3d(const int32_t a[3], const int32_t b[3], const int32_t c[3]) {
    bool b_is_a = b[0] == a[0] && b[1] == a[1] && b[2] == a[2];
    bool c_is_a = c[0] == a[0] && c[1] == a[1] && c[2] == a[2];
    // A point equal to a has no direction from it, and its zero length would be divided by below.
    if (b_is_a || c_is_a) return 1;
    double u[3], v[3];
    double lu = geo_distance_3d(a, b), lv = geo_distance_3d(a, c);
    for (int i = 0; i < 3; ++i) {
        u[i] = (static_cast<double>(b[i]) - a[i]) / lu;
        v[i] = (static_cast<double>(c[i]) - a[i]) / lv;
    }
    // Same direction, or opposite directions: points on both sides of a are on one line
    // too, and a face through them would have no normal.
    bool same = true, opposite = true;
    for (int i = 0; i < 3; ++i) {
        // The tolerance applies to each component of the unit vectors, so it limits the angle and
        // not the distance from the line: from a at the origin, (1000,0,0) and (2000,1,0) differ
        // by about 0.0005 and count as collinear.
        if (std::fabs(u[i] - v[i]) > 0.001) same = false;
        if (std::fabs(u[i] + v[i]) > 0.001) opposite = false;
    }
    return (same || opposite) ? 1 : 0;
}

int16_t geo_plane_normal(const int32_t a[3], const int32_t b[3], const int32_t c[3],
                         double normal[3]) {
    // Collinear points leave normal unwritten, so the caller must check the result before reading
    // it.
    if (geo_collinear_3d(a, b, c)) return 0;
    double u[3], v[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = static_cast<double>(b[i]) - a[i];
        v[i] = static_cast<double>(c[i]) - a[i];
    }
    // The cross product of a-b and a-c, so the order of the points sets the direction: (0,0,0),
    // (1,0,0), (0,1,0) gives (0,0,1), and swapping b and c reverses it.
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0)) return 0;  // never report a zero normal as a plane
    for (int i = 0; i < 3; ++i) normal[i] = n[i] / len;
    return 1;
}

int16_t geo_extents_in_clip_box(const int32_t extents[6]) {
    if (!ctx_grid3d_filter()) return 1;
    int32_t origin[3], extent[3];
    ctx_view_grid3d_box(origin, extent);
    // Object minimum and maximum per axis, from the header order x1, y1, x2, y2, z1, z2.
    const int64_t lo[3] = {extents[0], extents[1], extents[4]};
    const int64_t hi[3] = {extents[2], extents[3], extents[5]};
    for (int i = 0; i < 3; ++i) {
        int64_t box_lo = origin[i];
        // Summed in 64 bits, as origin plus extent may exceed int32.
        int64_t box_hi = static_cast<int64_t>(origin[i]) + extent[i];
        // A gap on a single axis is enough to reject the object; touching the box counts as
        // inside.
        if (!(hi[i] >= box_lo && box_hi >= lo[i])) return 0;
    }
    return 1;
}

namespace {
// M = diag(f) M.
void scale_rows(double m[16], double fx, double fy, double fz) {
    // Only the first three rows are scaled, so the translation row keeps its values. With row
    // vectors this scales a point before M acts on it.
    const double f[3] = {fx, fy, fz};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) m[4 * i + j] *= f[i];
    }
}
}  // namespace

void geo_scale_rotate_points_3d(double* scale_x, double* scale_y, double* scale_z,
                                double* angle_x, double* angle_y, double* angle_z,
                                double factor_x, double factor_y, double factor_z,
                                double further_x, double further_y, double further_z) {
    // Nothing to compose, so the angles keep their exact values instead of passing through a
    // matrix and back.
    if (factor_x == 1.0 && factor_y == 1.0 && factor_z == 1.0 && further_x == 0.0 &&
        further_y == 0.0 && further_z == 0.0) {
        return;
    }
    double m[16];
    matrix_from_angles(further_x, further_y, further_z, m);
    // Only a factor equal on all three axes enters the matrix; unequal factors reach the result
    // solely through the products at the end.
    if (factor_x == factor_y && factor_y == factor_z && factor_x != 1.0) {
        scale_rows(m, factor_x, factor_y, factor_z);
    }
    double own[16];
    matrix_from_angles(*angle_x, *angle_y, *angle_z, own);
    // With row vectors the left matrix acts first: the instance's own rotation, then the further
    // one. Writing the product into m is allowed because mat4_multiply accepts its output as an
    // input.
    mat4_multiply(own, m, m);
    if (*scale_x == *scale_y && *scale_y == *scale_z && *scale_x != 1.0) {
        scale_rows(m, *scale_x, *scale_y, *scale_z);
    }
    // The angles are replaced only now, after the old ones went into own. The scales follow for
    // the same reason, since the test above needs their old values; a scale of 2 with a factor of
    // 3 becomes 6.
    matrix_to_angles(m, angle_x, angle_y, angle_z);
    *scale_x *= factor_x;
    *scale_y *= factor_y;
    *scale_z *= factor_z;
}
