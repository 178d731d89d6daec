// Coplanar holes: candidates, the coplanarity test, and cutting triangles out of faces.
#include "render/holes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/message_boxes.h"
#include "geometry/geo2d.h"
#include "lumerk.h"
#include "render/poly_file.h"

namespace {

constexpr int kMsgTriangulate = 6514;

int32_t rnd(double v) { return geo_round(v); }

// The axis numbers are those projection_plane_axes hands back: 0 for x, 1 for y, and anything else
// for depth. loop_int_triangles lays out its array of coordinates in the same order.
const int32_t* axis_of(const int_tri& t, int axis) { return axis == 0 ? t.x : axis == 1 ? t.y : t.d; }

// One vertex of a piece: the three coordinates as doubles.
struct vtx {
    double c[3];
};

// The part of the convex polygon on the outer side of the line (side value <= 0 is
// inner); Sutherland-Hodgman on one half-plane, interpolating all three coordinates.
std::vector<vtx> clip_outer(const std::vector<vtx>& poly, const std::vector<double>& side) {
    std::vector<vtx> out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const bool in_i = side[i] > 0, in_j = side[j] > 0;
        if (in_i) out.push_back(poly[i]);
        if (in_i != in_j) {
            // One side value is above zero and the other is not, so the divisor cannot be zero. A
            // vertex lying on the line (side 0) gives t = 0 or 1, so the crossing is that vertex
            // itself.
            const double t = side[i] / (side[i] - side[j]);
            vtx v;
            for (int k = 0; k < 3; ++k) v.c[k] = poly[i].c[k] + t * (poly[j].c[k] - poly[i].c[k]);
            out.push_back(v);
        }
    }
    return out;
}

// True when two vertices lie within one unit of each other on all three axes. The differences are
// taken in 64 bits because two int32 coordinates far apart could overflow.
bool near_pair(const int_tri& t, int a, int b) {
    return std::abs(int64_t{t.x[a]} - t.x[b]) <= 1 && std::abs(int64_t{t.y[a]} - t.y[b]) <= 1 &&
           std::abs(int64_t{t.d[a]} - t.d[b]) <= 1;
}

// Reports the candidate's zero-based position in the list and its vertex count; a text longer than
// the buffer is cut off.
void report_hole_failure(int index, int n) {
    char text[200];
    std::snprintf(text, sizeof text, " %s H #%d - %d", get_string(kMsgTriangulate), index, n);
    error_box(text);
}

}  // namespace

// The sine of the angle whose tangent is 0.0005 / scale, to be compared with the cross product of
// two normals in faces_coplanar. A scale of 1 gives about 0.0005, a scale of 2 about 0.00025; a
// zero scale is taken as 1 to avoid the division.
double hole_tolerance(double scale) { return std::sin(std::atan(0.0005 / (scale != 0 ? scale : 1.0))); }

// Only the depths go through the normalisation; x and y are just rounded. The normal and its point
// are computed from the polygon's coordinates as read, before any rounding, so rounding cannot
// tilt the plane.
void hole_candidate_make(const polygon& p, const view_frame& frame, const depth_norm& norm, hole_candidate& out) {
    out.rec = p.rec;
    // The normalisation may reverse the depth order, so the two ends are sorted again; the box
    // test in faces_coplanar needs min <= max.
    double lo = norm.apply(p.rec.min[2]), hi = norm.apply(p.rec.max[2]);
    out.rec.min[2] = std::min(lo, hi), out.rec.max[2] = std::max(lo, hi);
    const int n = p.rec.count;
    int flip = 0;
    face_normal(frame, p.x.data(), p.y.data(), p.d.data(), n, out.normal, out.point, &flip);
    out.x.resize(n), out.y.resize(n), out.d.resize(n);
    for (int i = 0; i < n; ++i) {
        out.x[i] = rnd(p.x[i]);
        out.y[i] = rnd(p.y[i]);
        out.d[i] = rnd(norm.apply(p.d[i]));
    }
}

// Reads `count` polygons from the file's current position, so the caller must have placed it at
// the first one. Returns the number kept; when a read fails, the list still holds the candidates
// gathered up to there.
int coplanar_candidates_collect(scratch_file& f, int32_t count, const view_frame& frame, const depth_norm& norm,
                                std::vector<hole_candidate>& list) {
    list.clear();
    polygon p;
    for (int32_t i = 0; i < count; ++i) {
        if (!polygon_read(f, p)) return kRenderFail;
        // Tested only after the read, since a skipped polygon must still be read past to reach the
        // next one.
        if (p.rec.kind != kKindFace3d || p.rec.face_type == 0 || p.rec.count < 3) continue;
        hole_candidate c;
        hole_candidate_make(p, frame, norm, c);
        list.push_back(std::move(c));
    }
    return int(list.size());
}

int faces_coplanar(const poly_rec& face, const double point[3], const double normal[3], const hole_candidate& c,
                   double tolerance) {
    // Boxes that merely touch go on to the plane test. Both boxes must be in the same normalised
    // depth units for the third axis to mean anything.
    for (int k = 0; k < 3; ++k)
        if (face.max[k] < c.rec.min[k] || face.min[k] > c.rec.max[k]) return 0;
    // A face without a plane (its first points in a line, or seen edge-on through the
    // eye) has no normal to compare; it is no hole and has none.
    const double n1 = std::fabs(normal[0]) + std::fabs(normal[1]) + std::fabs(normal[2]);
    const double n2 = std::fabs(c.normal[0]) + std::fabs(c.normal[1]) + std::fabs(c.normal[2]);
    if (n1 == 0 || n2 == 0) return 0;
    const double* a = normal;
    const double* b = c.normal;
    // The sum of the absolute components stands in for the length of the cross product and is
    // never smaller than it. Normals pointing in opposite directions also give zero, so the way a
    // face is turned does not matter.
    const double cross = std::fabs(a[1] * b[2] - a[2] * b[1]) + std::fabs(a[2] * b[0] - a[0] * b[2]) +
                         std::fabs(a[0] * b[1] - a[1] * b[0]);
    if (cross > tolerance) return 0;
    double distance = 0;
    // Parallel planes may still lie apart: the offset between the two points is projected on the
    // candidate's normal, and up to one unit either way counts as the same plane.
    for (int k = 0; k < 3; ++k) distance += (point[k] - c.point[k]) * b[k];
    return std::fabs(distance) <= 1.0 ? 1 : 0;
}

// Writes the part of a outside b as triangles and returns their number, 0 when nothing is left.
// Measured in x and y, a = (0,0) (10,0) (0,10) less b = (0,0) (4,0) (0,4) is cut by b's slanted
// edge alone: the piece (4,0) (10,0) (0,10) (0,4) remains and becomes two triangles.
int triangle_subtract(const int_tri& a, const int_tri& b, int_tri out[8]) {
    int32_t bx[3], by[3], bd[3];
    for (int i = 0; i < 3; ++i) bx[i] = b.x[i], by[i] = b.y[i], bd[i] = b.d[i];
    int first, second;
    // The axes are chosen from b and used for a as well, so that both triangles are measured in
    // one projection.
    projection_plane_axes(bx, by, bd, 3, &first, &second);
    const int32_t* au = axis_of(a, first);
    const int32_t* av = axis_of(a, second);
    const int32_t* bu = axis_of(b, first);
    const int32_t* bv = axis_of(b, second);
    // Boxes that only share a border count as apart, so a is returned exactly as it came, without
    // passing through the cutting and rounding.
    if (*std::max_element(au, au + 3) <= *std::min_element(bu, bu + 3) ||
        *std::min_element(au, au + 3) >= *std::max_element(bu, bu + 3) ||
        *std::max_element(av, av + 3) <= *std::min_element(bv, bv + 3) ||
        *std::min_element(av, av + 3) >= *std::max_element(bv, bv + 3)) {
        out[0] = a;
        return 1;
    }
    std::vector<vtx> whole(3);
    for (int i = 0; i < 3; ++i) whole[i] = vtx{{double(a.x[i]), double(a.y[i]), double(a.d[i])}};
    std::vector<std::vector<vtx>> pieces;
    bool any = false;
    for (int e = 0; e < 3; ++e) {
        const int p = e, q = (e + 1) % 3, r = (e + 2) % 3;
        const double ex = double(bu[q]) - bu[p], ey = double(bv[q]) - bv[p];
        auto side_of = [&](double u, double v) { return ex * (v - bv[p]) - ey * (u - bu[p]); };
        // The third vertex of b marks the inner side; the outer side is positive.
        const double inner = side_of(bu[r], bv[r]);
        if (inner == 0) {
            out[0] = a;  // a hole triangle without area cuts nothing
            return 1;
        }
        const double sign = inner > 0 ? -1.0 : 1.0;
        // Points this close to the line count as on it (inner): rounding must not
        // leave slivers along the hole's border.
        const double eps = 1e-9 * (std::fabs(ex) + std::fabs(ey)) * 1e3;
        std::vector<double> side(3);
        int outer = 0;
        for (int i = 0; i < 3; ++i) {
            const double s = sign * side_of(au[i], av[i]);
            side[i] = s > eps ? s : std::min(s, 0.0);
            if (side[i] > 0) ++outer;
        }
        if (outer == 3) {
            // a lies wholly beyond one edge of b: they do not meet.
            out[0] = a;
            // Pieces already cut along earlier edges are dropped here, as the whole triangle takes
            // their place.
            return 1;
        }
        if (outer == 0) continue;
        any = true;
        // Each piece is cut from the whole of a, not from what the earlier edges left. Together
        // the pieces cover all of a outside b, but two of them may overlap beyond a corner of b.
        pieces.push_back(clip_outer(whole, side));
    }
    if (!any) return 0;  // every vertex of a on the inner side of every edge: inside b
    int count = 0;
    for (const std::vector<vtx>& piece : pieces) {
        // A piece is convex, so a fan from its first vertex fills it. Cutting a triangle by one
        // line leaves at most four vertices, hence two triangles; three edges give at most six,
        // within the eight places of `out`.
        for (size_t k = 1; k + 1 < piece.size(); ++k) {
            int_tri t;
            const vtx* v[3] = {&piece[0], &piece[k], &piece[k + 1]};
            for (int i = 0; i < 3; ++i) t.x[i] = rnd(v[i]->c[0]), t.y[i] = rnd(v[i]->c[1]), t.d[i] = rnd(v[i]->c[2]);
            // Triangles that rounding has shrunk to a sliver or a point are left out, so the count
            // can be 0 even when pieces were cut.
            if (near_pair(t, 0, 1) || near_pair(t, 1, 2) || near_pair(t, 0, 2)) continue;
            if (count >= 8) return kRenderMemory;
            out[count++] = t;
        }
    }
    return count;
}

namespace {

// Where edge a0-a1 crosses edge b0-b1 strictly inside both, in the plane of axes
// (first, second): the fraction along a, or -1.
double crossing_along(const int32_t* c[3], int first, int second, int a0, int a1, int b0, int b1) {
    const double ax = c[first][a0], ay = c[second][a0], fx = double(c[first][a1]) - ax, fy = double(c[second][a1]) - ay;
    const double bx = c[first][b0], by = c[second][b0], gx = double(c[first][b1]) - bx, gy = double(c[second][b1]) - by;
    const double det = fx * gy - fy * gx;
    // Parallel edges, and edges without length, have no single crossing point.
    if (std::fabs(det) < 1e-9) return -1;
    const double hx = bx - ax, hy = by - ay;
    const double t = (hx * gy - hy * gx) / det, u = (hx * fy - hy * fx) / det;
    constexpr double kInside = 1e-6;
    // Edges that only touch at an end do not count as crossing. A accepted fraction is above zero,
    // so -1 cannot be mistaken for one.
    return t > kInside && t < 1 - kInside && u > kInside && u < 1 - kInside ? t : -1;
}

int plain_int_triangles(const int32_t* x, const int32_t* y, const int32_t* d, int n, std::vector<int_tri>& out);

// An outline that crosses itself (a bow tie) bounds two loops that meet at the crossing:
// each is cut on its own, or the ear clipper finds no ear and the face is lost.
int loop_int_triangles(const int32_t* x, const int32_t* y, const int32_t* d, int n, int depth,
                       std::vector<int_tri>& out) {
    // Fewer than four points cannot cross themselves. The depth limit ends the recursion whatever
    // the loops look like; at 16 the outline goes to the triangulation as it stands.
    if (n >= 4 && depth < 16) {
        int first = 0, second = 1;
        projection_plane_axes(x, y, d, n, &first, &second);
        const int32_t* c[3] = {x, y, d};
        for (int i = 0; i < n; ++i) {
            for (int j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
                const double t = crossing_along(c, first, second, i, i + 1, j, (j + 1) % n);
                if (t < 0) continue;
                // The meeting point is taken along edge i on all three axes, depth included, and
                // both loops start from this same rounded point so that they join without a gap.
                int32_t at[3];
                for (int k = 0; k < 3; ++k)
                    at[k] = int32_t(std::lround(c[k][i] + t * (double(c[k][i + 1]) - c[k][i])));
                // With four points and edges 0 and 2 crossing, the first loop is the crossing, 1,
                // 2 and the second is the crossing, 3, 0. Only the first crossing found is split
                // here; the recursion finds the others in each loop.
                std::vector<int32_t> loops[2][3];
                for (int k = 0; k < 3; ++k) {
                    loops[0][k].push_back(at[k]);
                    for (int m = i + 1; m <= j; ++m) loops[0][k].push_back(c[k][m]);
                    loops[1][k].push_back(at[k]);
                    for (int m = j + 1; m < n + i + 1; ++m) loops[1][k].push_back(c[k][m % n]);
                }
                for (auto& loop : loops) {
                    if (loop[0].size() < 3) continue;
                    if (loop_int_triangles(loop[0].data(), loop[1].data(), loop[2].data(), int(loop[0].size()),
                                           depth + 1, out) < 0)
                        return kRenderFail;
                }
                return int(out.size());
            }
        }
    }
    return plain_int_triangles(x, y, d, n, out);
}

int plain_int_triangles(const int32_t* x, const int32_t* y, const int32_t* d, int n, std::vector<int_tri>& out) {
    std::vector<int> strip, triples;
    // Worked out in 64 bits so that a large n cannot overflow before the cap applies; four points
    // give 72.
    const int capacity = std::min<int64_t>(int64_t{2} * n * (n + 3) + 16, 8000000);
    if (triangulate_polygon(x, y, d, n, strip, capacity) < 0) return kRenderFail;
    strip_to_triangles(strip, triples);
    for (size_t i = 0; i + 2 < triples.size(); i += 3) {
        const int a = triples[i], b = triples[i + 1], c = triples[i + 2];
        // A triple that names a vertex twice has no area and is dropped.
        if (a == b || b == c || a == c) continue;
        out.push_back(int_tri{{x[a], x[b], x[c]}, {y[a], y[b], y[c]}, {d[a], d[b], d[c]}});
    }
    return int(out.size());
}

}  // namespace

// Appends to `out` without clearing it and returns its whole size, so callers wanting one
// polygon's triangles must empty it first. A failure may leave triangles of an earlier loop in it.
int polygon_int_triangles(const int32_t* x, const int32_t* y, const int32_t* d, int n, std::vector<int_tri>& out) {
    return loop_int_triangles(x, y, d, n, 0, out);
}

// Cuts the face into triangles, then takes every coplanar candidate out of them. `triangles`
// starts afresh, while `edges` is only added to. Returns the number of triangles left, which is 0
// when the holes cover the face.
int triangulate_face_with_holes(const poly_rec& face, const int32_t* x, const int32_t* y, const int32_t* d, int n,
                                const double point[3], const double normal[3],
                                const std::vector<hole_candidate>& candidates, double tolerance,
                                std::vector<int_tri>& triangles, std::vector<hl_edge>& edges) {
    triangles.clear();
    if (polygon_int_triangles(x, y, d, n, triangles) < 0) {
        char text[200];
        std::snprintf(text, sizeof text, "%s", get_string(kMsgTriangulate));
        error_box(text);
        return kRenderFail;
    }
    std::vector<int_tri> hole, next;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const hole_candidate& c = candidates[i];
        if (!faces_coplanar(face, point, normal, c, tolerance)) continue;
        const int m = int(c.x.size());
        for (int j = 0; j < m; ++j) {
            const int k = (j + 1) % m;
            // The whole outline of the hole is added, closing edge included, with both depths
            // first, then both x and both y. This happens before the hole is triangulated, so the
            // edges stay in the list even if that fails.
            edges.push_back(hl_edge{double(c.d[j]), double(c.d[k]), double(c.x[j]), double(c.x[k]), double(c.y[j]),
                                    double(c.y[k]), 1});
        }
        hole.clear();
        if (polygon_int_triangles(c.x.data(), c.y.data(), c.d.data(), m, hole) < 0) {
            report_hole_failure(int(i), m);
            return kRenderFail;
        }
        // Each hole triangle is taken from what the previous ones left, so the result of one round
        // is the input of the next.
        for (const int_tri& h : hole) {
            next.clear();
            for (const int_tri& t : triangles) {
                int_tri part[8];
                const int got = triangle_subtract(t, h, part);
                if (got < 0) return kRenderMemory;  // triangles still holds the last whole list
                next.insert(next.end(), part, part + got);
            }
            triangles.swap(next);
        }
    }
    return int(triangles.size());
}
