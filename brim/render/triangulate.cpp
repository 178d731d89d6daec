// Ear clipping into triangle strips, the strip's triangles, polygon edges, face planes.
#include "render/triangulate.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts polygons into triangles and derives their edges and planes. projection_plane_axes picks two
// of the three axes, coord supplies those arrays, and triangulate_polygon clips ears from a linked
// ring of vertex numbers, testing each cut with diagonal_ok. Its output is a strip in which a
// repeated vertex marks a break, and strip_to_triangles must read it by the same convention.
// polygon_edges and face_normal work on the polygon directly and need no strip.
const int32_t* coord(int axis, const int32_t* x, const int32_t* y, const int32_t* d) {
    return axis == 0 ? x : axis == 1 ? y : d;
}

// The polygon as the ear clipper sees it: 2D points and the ring of vertices still left.
struct ring {
    const int32_t* u;
    const int32_t* v;
    // Both are indexed by vertex number, and entries of removed vertices go stale, so walks must
    // start from a vertex still linked.
    std::vector<int> next, prev;
    int left;
    int any;  // a vertex still in the ring
};

// Whether the point lies inside the ring or on its outline.
bool inside_ring(const ring& r, double px, double py) {
    bool inside = false;
    int i = r.any;
    do {
        const int j = r.next[i];
        const double x1 = r.u[i], y1 = r.v[i], x2 = r.u[j], y2 = r.v[j];
        // On the edge: collinear and within its box.
        const double cross = (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
        if (std::fabs(cross) < 1e-9 && px >= std::min(x1, x2) && px <= std::max(x1, x2) &&
            py >= std::min(y1, y2) && py <= std::max(y1, y2))
            return true;
        // Counts crossings of a ray towards larger x. The one-sided comparison counts a shared
        // vertex once and skips level edges, which would divide by zero below.
        if ((y1 > py) != (y2 > py)) {
            const double at = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
            if (px < at) inside = !inside;
        }
        i = j;
    } while (i != r.any);
    return inside;
}

// A diagonal may cut the polygon when it crosses no edge and its middle lies inside.
bool diagonal_ok(const ring& r, int a, int b) {
    const double ax = r.u[a], ay = r.v[a], bx = r.u[b], by = r.v[b];
    double lo_x = std::min(ax, bx), hi_x = std::max(ax, bx), lo_y = std::min(ay, by), hi_y = std::max(ay, by);
    // A level or upright diagonal has a box without thickness, so it is widened by one unit before
    // edges are sorted out by it.
    if (ay == by) lo_y -= 1, hi_y += 1;
    if (ax == bx) lo_x -= 1, hi_x += 1;
    const double fx = bx - ax, fy = by - ay;
    int i = r.any;
    do {
        const int j = r.next[i];
        const double x1 = r.u[i], y1 = r.v[i], x2 = r.u[j], y2 = r.v[j];
        i = j;
        if (std::max(x1, x2) < lo_x || std::min(x1, x2) > hi_x || std::max(y1, y2) < lo_y ||
            std::min(y1, y2) > hi_y)
            continue;
        const double gx = x2 - x1, gy = y2 - y1;
        const double det = fx * gy - fy * gx;
        // Parallel edges have no single crossing point; the midpoint test at the end deals with
        // diagonals that run outside.
        if (std::fabs(det) < 0.001) continue;
        const double hx = x1 - ax, hy = y1 - ay;
        const double t = (hx * gy - hy * gx) / det;
        const double s = (hx * fy - hy * fx) / det;
        // Here t runs along the diagonal and s along the edge. Edges meeting the diagonal at its
        // own ends are allowed, while one touching it in between blocks it. For (0,0)-(10,10)
        // against (0,10)-(10,0), both are 0.5, so it is refused.
        if (t > 0.001 && t < 0.999 && s >= -0.001 && s <= 1.001) return false;
    } while (i != r.any);
    return inside_ring(r, (ax + bx) / 2.0, (ay + by) / 2.0);
}

void ring_remove(ring& r, int k) {
    r.next[r.prev[k]] = r.next[k];
    r.prev[r.next[k]] = r.prev[k];
    // The entry vertex must stay in the ring, or the loops that run until they return to it would
    // not end.
    if (r.any == k) r.any = r.next[k];
    --r.left;
}

}  // namespace

void projection_plane_axes(const int32_t* x, const int32_t* y, const int32_t* d, int n, int* first, int* second) {
    *first = 0, *second = 1;
    if (n < 3) return;
    const double ex = double(x[1]) - x[0], ey = double(y[1]) - y[0], ed = double(d[1]) - d[0];
    // The first vertex not in line with the first two fixes the normal, and the axis of its
    // largest component is dropped so that the projection does not collapse. A face of constant x
    // gives axes 1 and 2. If all are in line, x and y stay chosen.
    for (int k = 2; k < n; ++k) {
        const double fx = double(x[k]) - x[0], fy = double(y[k]) - y[0], fd = double(d[k]) - d[0];
        const double c[3] = {ey * fd - ed * fy, ed * fx - ex * fd, ex * fy - ey * fx};
        const double m[3] = {std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])};
        if (m[0] < 0.001 && m[1] < 0.001 && m[2] < 0.001) continue;
        if (m[2] > m[0] && m[2] > m[1]) {
            *first = 0, *second = 1;
        } else if (m[1] > m[0]) {
            *first = 2, *second = 0;
        } else {
            *first = 1, *second = 2;
        }
        return;
    }
}

int triangulate_polygon(const int32_t* x, const int32_t* y, const int32_t* d, int n, std::vector<int>& strip,
                        int capacity) {
    if (n < 3) return kRenderMemory;
    int first, second;
    projection_plane_axes(x, y, d, n, &first, &second);
    ring r{coord(first, x, y, d), coord(second, x, y, d), std::vector<int>(n), std::vector<int>(n), n, 0};
    for (int i = 0; i < n; ++i) r.next[i] = (i + 1) % n, r.prev[i] = (i + n - 1) % n;

    const size_t base = strip.size();
    auto append = [&](int k) {
        if (int(strip.size() - base) >= capacity) return false;
        strip.push_back(k);
        return true;
    };
    int start = 0;
    // Looks for a vertex whose neighbours can be joined, so the strip can begin at an ear; vertex
    // 0 is used if none is found.
    for (int k = 0; k < n - 1; ++k) {
        if (diagonal_ok(r, r.prev[k], r.next[k])) {
            start = k;
            break;
        }
    }
    int u = start, v = r.next[start];
    if (!append(u) || !append(v)) return kRenderMemory;
    int failures = 0;
    for (;;) {
        int p, q;
        // The edge u-v may run either way round the ring. In both cases p is the neighbour beyond
        // u and q the one beyond v.
        if (r.next[u] == v) {
            p = r.prev[u], q = r.next[v];
        } else {
            p = r.next[u], q = r.prev[v];
        }
        if (r.left <= 3) {
            if (!append(p)) return kRenderMemory;
            return int(strip.size() - base);
        }
        // Joining p and v cuts off u as an ear. For the square 0, 1, 2, 3 the strip starts 0, 1,
        // adds 3 while dropping 0, and ends with 2, giving triangles 0 1 3 and 1 3 2.
        if (diagonal_ok(r, p, v)) {
            if (!append(p)) return kRenderMemory;
            ring_remove(r, u);
            failures = 0;
            u = v, v = p;
            continue;
        }
        // No ear at u: repeating v breaks the strip, which restarts on the next edge v-q.
        if (!append(v) || !append(q)) return kRenderMemory;
        // After n + 2 failures in a row no ear is expected; the extra q ends the strip on a break,
        // so no false triangle follows.
        if (++failures >= n + 2) {
            if (!append(q)) return kRenderMemory;
            return int(strip.size() - base);
        }
        u = v, v = q;
    }
}

void strip_to_triangles(const std::vector<int>& strip, std::vector<int>& triples) {
    size_t i = 0;
    while (i + 2 < strip.size()) {
        // A pair of equal vertices is a break, so reading resumes at the second of them. Winding
        // alternates along an unbroken run and is not evened out here.
        if (strip[i + 1] == strip[i + 2]) {
            i += 2;
            continue;
        }
        triples.push_back(strip[i]);
        triples.push_back(strip[i + 1]);
        triples.push_back(strip[i + 2]);
        ++i;
    }
}

void polygon_edges(const int32_t* x, const int32_t* y, const int32_t* d, const uint8_t* flags, bool face, int n,
                   std::vector<hl_edge>& edges) {
    auto add = [&](int a, int b, int flag) {
        edges.push_back(hl_edge{double(d[a]), double(d[b]), double(x[a]), double(x[b]), double(y[a]), double(y[b]),
                                flag});
    };
    // The flag of vertex j belongs to the edge that ends there, so flags[0] serves the closing
    // edge, which only faces have.
    for (int j = 1; j < n; ++j) add(j - 1, j, flags[j]);
    if (face && n > 1) add(n - 1, 0, flags[0]);
}

void face_normal(const view_frame& frame, const double* x, const double* y, const double* d, int n, double normal[3],
                 double point[3], int* flip) {
    normal[0] = normal[1] = normal[2] = 0.0;
    point[0] = point[1] = point[2] = 0.0;
    *flip = 0;
    if (n < 3) return;
    double m[3][3];
    for (int i = 0; i < 3; ++i) {
        if (frame.perspective) {
            const double e = frame.Q * d[i] - frame.P * frame.D;
            // Seen exactly edge-on through the eye: the point has no place in the view's
            // space, and neither has the face's plane.
            if (std::fabs(e) < 1e-12 || !std::isfinite(e)) return;
            m[i][0] = x[i] * frame.Q * frame.R / e + frame.eye[0];
            m[i][1] = y[i] * frame.Q * frame.R / e + frame.eye[1];
            m[i][2] = frame.R * frame.D / e + frame.eye[2];
        } else {
            m[i][0] = x[i], m[i][1] = y[i], m[i][2] = d[i];
        }
    }
    if (frame.perspective) {
        const double mapped = (m[1][0] - m[0][0]) * (m[2][1] - m[0][1]) - (m[1][1] - m[0][1]) * (m[2][0] - m[0][0]);
        // If the first three vertices turn one way as stored and the other way once mapped back,
        // flip tells shade_index to reverse its result.
        const double stored = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        *flip = (mapped > 0) != (stored > 0) ? 1 : 0;
    }
    for (int k = 0; k < 3; ++k) point[k] = m[0][k];
    const double a[3] = {m[1][0] - m[0][0], m[1][1] - m[0][1], m[1][2] - m[0][2]};
    const double b[3] = {m[2][0] - m[0][0], m[2][1] - m[0][1], m[2][2] - m[0][2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Three points in line give a zero normal instead of a division by zero.
    if (len > 0) {
        for (int k = 0; k < 3; ++k) normal[k] = c[k] / len;
    } else {
        for (int k = 0; k < 3; ++k) normal[k] = c[k];
    }
}
