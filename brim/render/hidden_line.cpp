// The visibility pass of hidden-line removal.
#include "render/hidden_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/layer_entry.h"
#include "kro_constants.h"
#include "render/hidden_output.h"

namespace {

// Works out which parts of the components' edges stay visible behind the triangles of other
// components, and draws those parts. hidden_line_pass reads the scene from the scratch file, which
// also gives each triangle its plane, then adds edges where triangles pass through each other, and
// at last runs the visibility test. There the edges of a component become pieces, and what one
// occluder leaves of them is the input for the next. Coordinates are d, x, y: x and y lie in the
// view plane, and a larger d is nearer to the viewer.
constexpr int kMaxSplit = 80;
// Lower limit for the number of pieces a component may grow to: one with 50 edges may reach 200
// pieces, one with 500 edges just 500.
constexpr size_t kStartPieces = 200;

// There is no min_d, because a triangle can be ruled out by depth just when all of it lies behind
// the tested point. The field order is the one hidden_visibility_run fills by position.
struct tri_bounds {
    double max_d, max_x, min_x, max_y, min_y;
};

struct split_point {
    double d, x, y;
};

// The occluders of one edge component, in the order they are tried: the next component
// (the last for the last one), then from the last down to the first.
struct order_key {
    // With n = 5 and o = 1 the order is 2, 4, 3, 1, 0. For o = 4, first() is 4 itself, which the
    // pass then skips as its own occluder.
    size_t o, n;
    size_t first() const { return (o + 1 < n) ? o + 1 : n - 1; }
    size_t operator()(size_t w) const { return w == first() ? 0 : n - w; }
};

// Indices 1 and 2 are x and y. The comparisons are strict, so boxes that merely touch do not
// overlap.
bool boxes_overlap_xy(const comp_head& a, const comp_head& b) {
    return a.min[1] < b.max[1] && b.min[1] < a.max[1] && a.min[2] < b.max[2] && b.min[2] < a.max[2];
}

// A uniform grid over the components' boxes in the view plane.
struct box_grid {
    double x0 = 0, y0 = 0, cell = 1;
    int nx = 1, ny = 1;
    // Row by row, the cell (x, y) at y * nx + x. A component is entered in each cell its box
    // reaches, so a lookup over several cells meets it more than once and must drop the repeats.
    std::vector<std::vector<uint32_t>> cells;

    // An empty scene leaves cells empty, so nothing may be looked up then; both callers return
    // before that.
    void build(const hl_scene& s) {
        const size_t n = s.comps.size();
        if (n == 0) return;
        double lx = s.comps[0].head.min[1], hx = s.comps[0].head.max[1];
        double ly = s.comps[0].head.min[2], hy = s.comps[0].head.max[2];
        double total = 0;
        for (const hl_component& c : s.comps) {
            lx = std::min(lx, double(c.head.min[1])), hx = std::max(hx, double(c.head.max[1]));
            ly = std::min(ly, double(c.head.min[2])), hy = std::max(hy, double(c.head.max[2]));
            total += std::max(double(c.head.max[1] - c.head.min[1]), double(c.head.max[2] - c.head.min[2]));
        }
        // Cells about the size of a typical component, at most some 4 per component.
        const double span = std::max({hx - lx, hy - ly, 1.0});
        // Starts from the mean of the boxes' longer sides, but not below 1/2048 of the scene's
        // span or below one unit.
        cell = std::max(total / double(n), span / 2048.0);
        cell = std::max(cell, 1.0);
        nx = std::clamp(int((hx - lx) / cell) + 1, 1, 4096);
        ny = std::clamp(int((hy - ly) / cell) + 1, 1, 4096);
        // Widens the cells until their number suits the component count. 100 components with a
        // mean side of 10 on 1000 by 1000 start at 101 x 101 cells; the limit is 464, and four
        // steps of 1.5 bring the cell to about 50.6 and the grid to 20 x 20.
        while (double(nx) * ny > 4.0 * double(n) + 64 && (nx > 1 || ny > 1)) {
            cell *= 1.5;
            nx = std::clamp(int((hx - lx) / cell) + 1, 1, 4096);
            ny = std::clamp(int((hy - ly) / cell) + 1, 1, 4096);
        }
        x0 = lx, y0 = ly;
        cells.assign(size_t(nx) * ny, {});
        for (size_t i = 0; i < n; ++i) {
            int a, b, c, d;
            range(s.comps[i].head, &a, &b, &c, &d);
            for (int y = c; y <= d; ++y)
                for (int x = a; x <= b; ++x) cells[size_t(y) * nx + x].push_back(uint32_t(i));
        }
    }
    // Entering and looking up use the same rounding, so two boxes that overlap share at least one
    // cell. The clamp is done on the double, before the conversion to int, so a far-off value
    // lands in a border cell and cannot overflow.
    void range(const comp_head& h, int* x_lo, int* x_hi, int* y_lo, int* y_hi) const {
        auto at = [&](double v, double origin, int count) {
            const double k = std::floor((v - origin) / cell);
            return int(std::clamp(k, 0.0, double(count - 1)));
        };
        *x_lo = at(h.min[1], x0, nx), *x_hi = at(h.max[1], x0, nx);
        *y_lo = at(h.min[2], y0, ny), *y_hi = at(h.max[2], y0, ny);
    }
};

// The point is inside when the cross products with the three sides do not differ in sign, so
// either winding works. A zero, a point on a side's line, is passed over, which makes the border
// count as inside.
bool inside_triangle(const hl_tri& t, double x, double y) {
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const double c = (t.x[j] - t.x[i]) * (y - t.y[i]) - (t.y[j] - t.y[i]) * (x - t.x[i]);
        if (c == 0) continue;
        if (sign == 0) {
            sign = c;
        } else if ((c > 0) != (sign > 0)) {
            return false;
        }
    }
    return true;
}

// Handed from call to call so that the vectors keep their memory. bounds must point at the first
// triangle of the occluder in hand before piece_against is called.
struct pass_state {
    double cross_tol = 0, plane_tol = 0;
    std::vector<split_point> points;
    const tri_bounds* bounds = nullptr;  // of the occluder's triangles
    std::vector<char> hidden;
};

// Splits one piece against occluder w; its visible runs go to out. false: too many
// split points.
bool piece_against(const hl_piece& p, const hl_component& w, pass_state& st, std::vector<hl_piece>& out) {
    const comp_head& wh = w.head;
    const double p_min_d = std::min(p.d1, p.d2);
    // A piece wholly nearer than the occluder's box, or beside it, cannot be hidden by it and
    // passes on uncut.
    if (p_min_d > wh.max[0] || std::max(p.x1, p.x2) < double(wh.min[1]) || std::min(p.x1, p.x2) > double(wh.max[1]) ||
        std::max(p.y1, p.y2) < wh.min[2] || std::min(p.y1, p.y2) > wh.max[2]) {
        out.push_back(p);
        return true;
    }
    if (p.x1 == p.x2 && p.y1 == p.y2) return true;  // no extent in the plane: dropped
    const double fx = p.x2 - p.x1, fy = p.y2 - p.y1;
    const double plo_x = std::min(p.x1, p.x2), phi_x = std::max(p.x1, p.x2);
    const double plo_y = std::min(p.y1, p.y2), phi_y = std::max(p.y1, p.y2);
    std::vector<split_point>& pts = st.points;
    pts.clear();
    // Exact repeats, such as the crossing with a side that two faces both list, are dropped and
    // count as success. False comes back just when an 81st different point would be needed, which
    // ends the whole pass.
    auto add = [&](const split_point& s) {
        for (const split_point& q : pts)
            if (q.d == s.d && q.x == s.x && q.y == s.y) return true;
        if (int(pts.size()) >= kMaxSplit) return false;
        pts.push_back(s);
        return true;
    };
    for (const hl_edge& g : w.edges) {
        if (std::max(g.x1, g.x2) < plo_x || std::min(g.x1, g.x2) > phi_x || std::max(g.y1, g.y2) < plo_y ||
            std::min(g.y1, g.y2) > phi_y)
            continue;
        // An edge wholly behind the piece bounds no face part that could cover it there, so it
        // needs no split.
        if (std::max(g.d1, g.d2) < p_min_d) continue;
        const double gx = g.x1 - g.x2, gy = g.y1 - g.y2;
        const double cross = fx * gy - fy * gx;
        // Nearly parallel lines are left out, since dividing by a tiny cross product would give a
        // meaningless crossing. The limit grows with both lengths, so it works as an angle and not
        // as a distance.
        if (std::fabs(cross) <= 0.0024682 * (std::fabs(gx) + std::fabs(gy)) * (std::fabs(fx) + std::fabs(fy)))
            continue;
        // p1 + t f = g2 + u g
        const double hx = g.x2 - p.x1, hy = g.y2 - p.y1;
        // Cramer's rule, with t running along the piece and u from the edge's second end to its
        // first. Piece (0,0)-(10,0) and edge (4,-5)-(4,5) give det = 100, tn = 40, un = 50, so t =
        // 0.4 and u = 0.5: the point (4,0).
        const double det = -cross;
        const double tn = -hx * gy + gx * hy;
        const double un = fx * hy - fy * hx;
        const double t = tn / det;
        const double u = un / det;
        // Crossings at the very ends of the piece add nothing, as the ends are split points
        // anyway. The edge, in contrast, is taken slightly longer than it is, so that a crossing
        // at a corner is not lost to rounding between two edges.
        if (t < 0.001 || t > 0.999) continue;
        if (!(u > -0.002 && u < 1.002)) continue;
        const double pd = p.d1 + t * (p.d2 - p.d1);
        const double ed = g.d2 + u * (g.d1 - g.d2);
        if (pd - st.cross_tol > ed) continue;  // the piece passes in front of the edge
        if (!add(split_point{pd, p.x1 + t * fx, p.y1 + t * fy})) return false;
    }
    // The two ends differ in x or y, so there are at least two points from here on and subs is at
    // least 1.
    if (!add(split_point{p.d1, p.x1, p.y1}) || !add(split_point{p.d2, p.x2, p.y2})) return false;
    // All points lie on one straight piece, so a coordinate that changes along it puts them in
    // order. Depth is used if the first two points differ in it, else x, else y.
    int key = 0;
    if (pts.size() >= 2) {
        if (pts[0].d != pts[1].d)
            key = 0;
        else if (pts[0].x != pts[1].x)
            key = 1;
        else
            key = 2;
    }
    // The order is rising whichever way the piece ran: one from d = 10 to d = 0 yields runs that
    // start at the smaller d.
    std::sort(pts.begin(), pts.end(), [key](const split_point& a, const split_point& b) {
        return key == 0 ? a.d < b.d : key == 1 ? a.x < b.x : a.y < b.y;
    });
    const size_t subs = pts.size() - 1;
    std::vector<char>& hidden = st.hidden;
    hidden.assign(subs, 0);
    const double ax = std::fabs(fx), ay = std::fabs(fy);
    // A cheap estimate of the length, 5.5 for sides of 3 and 4, good enough to tell a vanishing
    // piece. Such a piece is marked hidden throughout and leaves nothing.
    const double length = std::max(ax, ay) + 0.5 * std::min(ax, ay);
    if (length <= 0.00001) {
        std::fill(hidden.begin(), hidden.end(), 1);
    } else {
        // Counts the parts not yet hidden, so the triangles are left as soon as none remains.
        size_t visible = subs;
        for (size_t k = 0; k < w.tris.size() && visible > 0; ++k) {
            const hl_plane& pl = w.planes[k];
            // A zero l marks a triangle without area, which hides nothing and would divide by zero
            // below.
            if (pl.l == 0) continue;
            const tri_bounds& b = st.bounds[k];
            const hl_tri& t = w.tris[k];
            for (size_t s = 0; s < subs; ++s) {
                if (hidden[s]) continue;
                // The midpoint answers for its whole part, since the piece has been split where
                // the occluder's edges cross in front of it.
                const double md = (pts[s].d + pts[s + 1].d) / 2, mx = (pts[s].x + pts[s + 1].x) / 2,
                             my = (pts[s].y + pts[s + 1].y) / 2;
                if (b.max_d < md || mx < b.min_x || mx > b.max_x || my < b.min_y || my > b.max_y) continue;
                if (!inside_triangle(t, mx, my)) continue;
                // Signed distance from the face's plane. l carries the sign of a, so the result is
                // negative on the far side whichever way the triangle winds.
                const double distance = (pl.a * md - pl.b * mx + pl.c * my - pl.d) / pl.l;
                // plane_tol is below zero, so a part must lie clearly behind the plane to be
                // hidden; edges lying in the face itself stay visible.
                if (distance < st.plane_tol) {
                    hidden[s] = 1;
                    --visible;
                }
            }
        }
    }
    size_t s = 0;
    while (s < subs) {
        if (hidden[s]) {
            ++s;
            continue;
        }
        size_t e = s;
        while (e + 1 < subs && !hidden[e + 1]) ++e;
        // The run keeps the piece's direction.
        const split_point& a = pts[s];
        // Neighbouring visible parts are joined into one piece. Hidden flags 0, 0, 1, 0 give two
        // runs, from point 0 to point 2 and from point 3 to point 4.
        const split_point& b = pts[e + 1];
        out.push_back(hl_piece{a.d, b.d, a.x, b.x, a.y, b.y, p.flag});
        s = e + 1;
    }
    return true;
}

}  // namespace

// Points are given as d, x, y, and the plane is a*d - b*x + c*y = d, the last being out.d. For
// (5,0,0), (5,10,0), (5,0,10) this gives a = -100, b = c = 0, out.d = -500 and l = -100. A point
// at depth 3 then has distance (-300 + 500) / -100 = -2, behind the face.
void face_plane(const double p0[3], const double p1[3], const double p2[3], hl_plane& out) {
    const double d0 = p0[0], x0 = p0[1], y0 = p0[2];
    const double d1 = p1[0], x1 = p1[1], y1 = p1[2];
    const double d2 = p2[0], x2 = p2[1], y2 = p2[2];
    out.a = (y0 - y2) * x1 + (y1 - y0) * x2 + (y2 - y1) * x0;
    out.b = (y0 - y2) * d1 + (y1 - y0) * d2 + (y2 - y1) * d0;
    out.c = d1 * (x0 - x2) + d2 * (x1 - x0) + d0 * (x2 - x1);
    out.d = out.a * d0 - out.b * x0 + out.c * y0;
    out.l = std::sqrt(out.a * out.a + out.b * out.b + out.c * out.c);
    if (out.a <= 0) out.l = -out.l;
}

// planes[k] belongs to tris[k], and piece_against relies on that pairing. It must run again
// whenever triangles are changed.
void scene_planes(hl_scene& scene) {
    for (hl_component& c : scene.comps) {
        c.planes.resize(c.tris.size());
        for (size_t k = 0; k < c.tris.size(); ++k) {
            const hl_tri& t = c.tris[k];
            const double p0[3] = {t.d[0], t.x[0], t.y[0]}, p1[3] = {t.d[1], t.x[1], t.y[1]},
                         p2[3] = {t.d[2], t.x[2], t.y[2]};
            face_plane(p0, p1, p2, c.planes[k]);
        }
    }
}

namespace {

using vec3 = std::array<double, 3>;

// The order d, x, y matches the indices of min and max in comp_head.
vec3 tri_point(const hl_tri& t, int i) { return {t.d[i], t.x[i], t.y[i]}; }
vec3 sub(const vec3& a, const vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 cross3(const vec3& a, const vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot3(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Where triangle t crosses the plane (n, k): the segment between the two points where its
// edges change side. False unless t has corners strictly on both sides (a triangle that
// only touches the plane, along an edge or at a corner, does not pass through it).
bool tri_cuts_plane(const hl_tri& t, const vec3& n, double k, double tol, vec3& a, vec3& b) {
    // n has unit length, so the distances are in drawing units and can be compared with tol.
    double dist[3];
    bool below = false, above = false;
    for (int i = 0; i < 3; ++i) {
        dist[i] = dot3(n, tri_point(t, i)) - k;
        below = below || dist[i] < -tol;
        above = above || dist[i] > tol;
    }
    if (!(below && above)) return false;
    vec3 found[3];
    int count = 0;
    for (int i = 0; i < 3 && count < 2; ++i) {
        const int j = (i + 1) % 3;
        // A corner within tol counts as lying on the plane and is taken itself, so the two sides
        // meeting there do not each add a point. Distances 0, -5, 5 give corner 0 and the middle
        // of the opposite side.
        const double di = std::fabs(dist[i]) <= tol ? 0 : dist[i], dj = std::fabs(dist[j]) <= tol ? 0 : dist[j];
        if (di == 0) {
            found[count++] = tri_point(t, i);
        } else if ((di < 0 && dj > 0) || (di > 0 && dj < 0)) {
            // The crossing divides the side in the ratio of the distances: -2 and 6 give f = -2 /
            // -8 = 0.25.
            const double f = di / (di - dj);
            const vec3 p = tri_point(t, i), q = tri_point(t, j);
            found[count++] = {p[0] + f * (q[0] - p[0]), p[1] + f * (q[1] - p[1]), p[2] + f * (q[2] - p[2])};
        }
    }
    if (count < 2) return false;
    a = found[0], b = found[1];
    return true;
}

// Where each component's triangles start in a table of every triangle of the scene (the
// last entry: the count of all).
std::vector<size_t> triangle_starts(const hl_scene& scene) {
    const size_t n = scene.comps.size();
    // Components with 2, 0 and 3 triangles give 0, 2, 2, 5.
    std::vector<size_t> first(n + 1, 0);
    for (size_t i = 0; i < n; ++i) first[i + 1] = first[i] + scene.comps[i].tris.size();
    return first;
}

// Depth counts here too, and boxes that just touch do overlap, unlike in boxes_overlap_xy.
bool boxes_overlap_3d(const comp_head& a, const comp_head& b) {
    for (int i = 0; i < 3; ++i)
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) return false;
    return true;
}

}  // namespace

// Each pair of components is tried triangle against triangle, and each crossing segment becomes an
// edge of both. Triangles are neither cut nor added, so planes made before stay valid. It must run
// before the visibility pass, which takes its pieces and split points from the edges.
void scene_split_crossings(hl_scene& scene) {
    const size_t n = scene.comps.size();
    if (n < 2) return;
    // The corners come in whole drawing units, so faces that only meet (along an edge, or
    // one's edge on the other) may seem to cross by a unit or so: a crossing must reach
    // further than that through both faces, as far as the pass's own plane tolerance.
    double lo[3] = {scene.comps[0].head.min[0], scene.comps[0].head.min[1], scene.comps[0].head.min[2]};
    double hi[3] = {scene.comps[0].head.max[0], scene.comps[0].head.max[1], scene.comps[0].head.max[2]};
    for (const hl_component& c : scene.comps)
        for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], double(c.head.min[i])), hi[i] = std::max(hi[i], double(c.head.max[i]));
    // Extents of 10000, 3000 and 500 give a tolerance of 10; a scene of 1000 in each direction
    // gives 1, which the lower limit raises to 2.
    const double tol = std::max({0.001 * (hi[0] - lo[0]), 0.001 * (hi[1] - lo[1]), 0.001 * (hi[2] - lo[2]), 2.0});
    // Only components whose boxes overlap are paired, found through the grid over the
    // boxes in the view plane.
    box_grid grid;
    grid.build(scene);
    // Each triangle's unit normal and its plane's distance, made once (a triangle meets
    // every triangle of the components round it).
    struct tri_normal {
        vec3 u;
        double k;
        bool flat;  // no normal: the triangle has no area
    };
    const std::vector<size_t> first = triangle_starts(scene);
    std::vector<tri_normal> normals(first[n]);
    for (size_t i = 0; i < n; ++i)
        for (size_t t = 0; t < scene.comps[i].tris.size(); ++t) {
            const hl_tri& tr = scene.comps[i].tris[t];
            const vec3 nv = cross3(sub(tri_point(tr, 1), tri_point(tr, 0)), sub(tri_point(tr, 2), tri_point(tr, 0)));
            const double l = std::sqrt(dot3(nv, nv));
            tri_normal& out = normals[first[i] + t];
            // Without this the division by l would fail. Flat triangles are left out of all pairs
            // below.
            out.flat = l == 0;
            if (out.flat) continue;
            out.u = vec3{nv[0] / l, nv[1] / l, nv[2] / l};
            out.k = dot3(out.u, tri_point(tr, 0));
        }
    std::vector<uint32_t> candidates;
    std::vector<char> seen(n, 0);
    std::vector<std::pair<uint32_t, hl_edge>> added;
    for (size_t ia = 0; ia < n; ++ia) {
        const hl_component& a = scene.comps[ia];
        if (a.tris.empty()) continue;
        candidates.clear();
        int x0, x1, y0, y1;
        grid.range(a.head, &x0, &x1, &y0, &y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (uint32_t w : grid.cells[size_t(y) * grid.nx + x])
                    if (w > ia && !seen[w]) seen[w] = 1, candidates.push_back(w);
        // Clears just the marks that were set, which is cheaper than wiping the whole table for
        // each component. Only higher indices were collected, so a pair is met once.
        for (uint32_t w : candidates) seen[w] = 0;
        // Index order makes the added edges independent of the order in which the cells were read.
        std::sort(candidates.begin(), candidates.end());
        for (uint32_t ib : candidates) {
            const hl_component& b = scene.comps[ib];
            if (b.tris.empty() || !boxes_overlap_3d(a.head, b.head)) continue;
            for (size_t ta_at = 0; ta_at < a.tris.size(); ++ta_at) {
                const hl_tri& ta = a.tris[ta_at];
                const tri_normal& na = normals[first[ia] + ta_at];
                if (na.flat) continue;
                const vec3& ua = na.u;
                const double ka = na.k;
                for (size_t tb_at = 0; tb_at < b.tris.size(); ++tb_at) {
                    const hl_tri& tb = b.tris[tb_at];
                    const tri_normal& nb = normals[first[ib] + tb_at];
                    if (nb.flat) continue;
                    const vec3& ub = nb.u;
                    vec3 a1, a2, b1, b2;
                    if (!tri_cuts_plane(ta, ub, nb.k, tol, a1, a2)) continue;
                    if (!tri_cuts_plane(tb, ua, ka, tol, b1, b2)) continue;
                    // Both segments lie on the planes' common line: their overlap is where
                    // the triangles pass through each other.
                    const vec3 dir = cross3(ua, ub);
                    // Positions along the common line. dir is the cross product of two unit
                    // normals, so its length is the sine of the angle between the faces and the
                    // positions are scaled by it: at 30 degrees the overlap must be longer than 2
                    // * tol to pass the test below.
                    double s1 = dot3(dir, a1), s2 = dot3(dir, a2), t1 = dot3(dir, b1), t2 = dot3(dir, b2);
                    vec3 p1 = a1, p2 = a2, q1 = b1, q2 = b2;
                    // The points are swapped together with their positions, so that each position
                    // keeps its own point.
                    if (s1 > s2) std::swap(s1, s2), std::swap(p1, p2);
                    if (t1 > t2) std::swap(t1, t2), std::swap(q1, q2);
                    // The overlap runs from the later start to the earlier end. Positions 0 to 10
                    // and 4 to 15 give 4 to 10, that is q1 to p2.
                    const vec3& from = s1 >= t1 ? p1 : q1;
                    const vec3& to = s2 <= t2 ? p2 : q2;
                    if (std::min(s2, t2) - std::max(s1, t1) <= tol) continue;
                    const hl_edge e{from[0], to[0], from[1], to[1], from[2], to[2], 2};
                    // The line is drawn once, with the first face; on the second it only
                    // cuts the edges behind it, as a hole's outline does.
                    added.emplace_back(uint32_t(ia), e);
                    hl_edge cut = e;
                    cut.flag = 1;
                    added.emplace_back(ib, cut);
                }
            }
        }
    }
    // The index was stored and not a pointer; each edge now joins its component's list, in memory
    // alone and not in the scratch file.
    for (const auto& [index, e] : added) scene.comps[index].edges.push_back(e);
}

// Returns 0, or kRenderMemory when abort answers true, a piece has too many split points or a
// component too many pieces. Components are drawn as they are finished, so a failed run may have
// drawn some already. With indexed false each component is tried; the grid merely leaves out those
// whose boxes cannot overlap, and keeps the order of the rest.
int hidden_visibility_run(const hl_scene& scene, bool indexed,
                          const std::function<void(const comp_head&, const hl_piece&)>& draw,
                          const std::function<bool()>& abort) {
    const size_t n = scene.comps.size();
    if (n == 0) return 0;
    double lo = scene.comps[0].head.min[0], hi = scene.comps[0].head.max[0];
    for (const hl_component& c : scene.comps) lo = std::min(lo, double(c.head.min[0])), hi = std::max(hi, double(c.head.max[0]));
    // All tolerances follow the depth of the scene. For a depth of 1000, e is 0.01 and plane_tol
    // -1; cross_tol is 0.02 at scale 1 and 0.01 at scale 2.
    const double e = 0.00001 * (hi - lo);
    const double s = scene.head.scale != 0 ? scene.head.scale : 1.0;
    pass_state st;
    st.cross_tol = 2 * e / s;
    st.plane_tol = -100 * e;
    box_grid grid;
    if (indexed) grid.build(scene);
    // The bounds of every triangle, made once: a component is tried against each one
    // round it.
    const std::vector<size_t> first_tri = triangle_starts(scene);
    std::vector<tri_bounds> bounds(first_tri[n]);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < scene.comps[i].tris.size(); ++k) {
            const hl_tri& t = scene.comps[i].tris[k];
            bounds[first_tri[i] + k] =
                tri_bounds{std::max({t.d[0], t.d[1], t.d[2]}), std::max({t.x[0], t.x[1], t.x[2]}),
                           std::min({t.x[0], t.x[1], t.x[2]}), std::max({t.y[0], t.y[1], t.y[2]}),
                           std::min({t.y[0], t.y[1], t.y[2]})};
        }
    std::vector<uint32_t> candidates;
    std::vector<char> seen(indexed ? n : 0, 0);
    std::vector<hl_piece> pieces, next;
    for (size_t o = 0; o < n; ++o) {
        if (abort && abort()) return kRenderMemory;
        const hl_component& edge_comp = scene.comps[o];
        pieces.clear();
        for (const hl_edge& g : edge_comp.edges) pieces.push_back(hl_piece{g.d1, g.d2, g.x1, g.x2, g.y1, g.y2, g.flag});
        // A component without edges has nothing to draw, but still hides others through its
        // triangles.
        if (pieces.empty()) continue;
        const size_t capacity = std::max(kStartPieces, edge_comp.edges.size());
        const order_key key{o, n};
        candidates.clear();
        if (indexed) {
            int a, b, c, d;
            grid.range(edge_comp.head, &a, &b, &c, &d);
            for (int y = c; y <= d; ++y)
                for (int x = a; x <= b; ++x)
                    for (uint32_t w : grid.cells[size_t(y) * grid.nx + x])
                        if (!seen[w]) seen[w] = 1, candidates.push_back(w);
            for (uint32_t w : candidates) seen[w] = 0;
            // In the order of `key`: the next component, then from the last down.
            std::sort(candidates.begin(), candidates.end(), std::greater<uint32_t>());
            // The list falls, so the search needs the same greater comparison as the sort. For o =
            // 1 of 5 and candidates 4, 2, 1, 0 the rotation brings 2 to the front and leaves the
            // others in order: 2, 4, 1, 0.
            const auto next_one = std::lower_bound(candidates.begin(), candidates.end(), uint32_t(key.first()),
                                                   std::greater<uint32_t>());
            if (next_one != candidates.end() && *next_one == key.first()) std::rotate(candidates.begin(), next_one, next_one + 1);
        } else {
            const size_t first = (o + 1 < n) ? o + 1 : n - 1;
            candidates.push_back(uint32_t(first));
            for (size_t w = n; w-- > 0;)
                if (w != first) candidates.push_back(uint32_t(w));
        }
        for (uint32_t wi : candidates) {
            // A component is not tested against its own triangles, so its faces never hide its own
            // edges here.
            if (wi == o || pieces.empty()) continue;
            const hl_component& w = scene.comps[wi];
            // If even the farthest depth of the edges is not behind the occluder's nearest,
            // nothing of it can cover them.
            if (!(edge_comp.head.min[0] < w.head.max[0])) continue;
            if (!boxes_overlap_xy(edge_comp.head, w.head)) continue;
            if (w.tris.empty()) continue;
            st.bounds = bounds.data() + first_tri[wi];
            next.clear();
            for (const hl_piece& p : pieces) {
                if (!piece_against(p, w, st, next)) return kRenderMemory;
                if (next.size() > capacity) return kRenderMemory;
            }
            // What is left after this occluder is all the next one gets to see, so pieces shrink
            // or split from step to step.
            pieces.swap(next);
        }
        // Pieces with flag 1 go through the same tests but are not drawn; their edges serve to
        // split the pieces of other components.
        for (const hl_piece& p : pieces)
            if (p.flag != 1) draw(edge_comp.head, p);
    }
    return 0;
}

namespace {

// The component's planes into its slots, one seek and one write.
bool planes_write_one(scratch_file& tri, const hl_component& c, uint32_t at) {
    std::vector<uint8_t> b(c.planes.size() * kPlaneBytes);
    for (size_t k = 0; k < c.planes.size(); ++k) plane_put(c.planes[k], b.data() + k * kPlaneBytes);
    return scratch_seek(tri, at) && scratch_write(tri, b.data(), b.size());
}

// The planes into their slots, which lie in rising order between the components' other
// records: the file from one slot on is read a span at a time, the planes of the slots
// it holds put in, and the span written back. A seek and a write for each component cost
// more than the whole pass on a large scene.
bool planes_write(scratch_file& tri, const hl_scene& scene, const std::vector<uint32_t>& plane_at) {
    // One mebibyte, the most that is read at once unless a single slot is larger.
    constexpr uint32_t kSpan = uint32_t(1) << 20;
    const size_t n = scene.comps.size();
    std::vector<uint8_t> span;
    for (size_t i = 0; i < n;) {
        if (scene.comps[i].planes.empty()) {
            ++i;
            continue;
        }
        // The slots from i on that end within the span (at least one).
        const uint32_t from = plane_at[i];
        uint32_t to = from;
        size_t j = i;
        for (; j < n; ++j) {
            const size_t planes = scene.comps[j].planes.size();
            if (planes == 0) continue;
            const uint32_t end = plane_at[j] + uint32_t(planes * kPlaneBytes);
            // The first slot is taken whatever its size, so the loop always moves on. The unsigned
            // difference needs plane_at to rise with the index.
            if (j > i && end - from > kSpan) break;
            to = end;
        }
        // The span also holds the records between the slots, which is why it is read before it is
        // written back.
        span.resize(to - from);
        if (!scratch_seek(tri, from)) return false;
        if (!scratch_read(tri, span.data(), span.size())) {
            // A slot past the file's end: each is written on its own, which lengthens it.
            for (size_t k = i; k < j; ++k)
                if (!scene.comps[k].planes.empty() && !planes_write_one(tri, scene.comps[k], plane_at[k])) return false;
            i = j;
            continue;
        }
        for (size_t k = i; k < j; ++k) {
            const hl_component& c = scene.comps[k];
            for (size_t p = 0; p < c.planes.size(); ++p)
                plane_put(c.planes[p], span.data() + (plane_at[k] - from) + p * kPlaneBytes);
        }
        // A seek is needed again, because the read has moved the position to the end of the span.
        if (!scratch_seek(tri, from) || !scratch_write(tri, span.data(), span.size())) return false;
        i = j;
    }
    return true;
}

}  // namespace

// Expects the head, then all component heads, then for each component a count record, its edges,
// its triangles and room for its planes. The order of the reads follows this layout, as the
// position is simply carried on.
int hidden_planes_read(scratch_file& tri, hl_scene& scene) {
    uint8_t hb[kTriHeadBytes];
    if (!scratch_seek(tri, 0) || !scratch_read(tri, hb, sizeof hb)) return kRenderFail;
    tri_head_get(hb, scene.head);
    // A negative count is taken as an empty scene.
    const int32_t count = std::max(scene.head.count, 0);
    std::vector<uint8_t> heads(size_t(count) * kCompHeadBytes);
    if (count > 0 && !scratch_read(tri, heads.data(), heads.size())) return kRenderFail;
    scene.comps.assign(size_t(count), {});
    std::vector<uint8_t> b;
    std::vector<uint32_t> plane_at(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        hl_component& c = scene.comps[size_t(i)];
        comp_head_get(heads.data() + size_t(i) * kCompHeadBytes, c.head);
        const uint32_t at = scratch_tell(tri);
        uint8_t cr[kCountRecBytes];
        if (!scratch_read(tri, cr, sizeof cr)) {
            // A file that ends early keeps the components read so far; the heads of the others are
            // later written back as they were.
            scene.comps.resize(size_t(i));
            break;
        }
        le_in in{cr};
        // The first value of the count record is passed over; the triangle count comes before the
        // edge count, although the edges are stored first.
        in.i32();
        const int32_t t = in.i32(), e = in.i32();
        if (t < 0 || e < 0 || t > (1 << 24) || e > (1 << 24)) return kRenderFail;
        // The link is the file position of the component's count record. It is put back into the
        // heads' buffer at once and reaches the file with the single write at the end.
        c.head.link = int32_t(at);
        c.head.spare = -1;
        comp_head_put(c.head, heads.data() + size_t(i) * kCompHeadBytes);
        b.resize(size_t(e) * kEdgeBytes + size_t(t) * kTriBytes);
        if (!b.empty() && !scratch_read(tri, b.data(), b.size())) return kRenderFail;
        c.edges.resize(size_t(e));
        c.tris.resize(size_t(t));
        for (int32_t k = 0; k < e; ++k) edge_get(b.data() + size_t(k) * kEdgeBytes, c.edges[size_t(k)]);
        for (int32_t k = 0; k < t; ++k) tri_get(b.data() + size_t(e) * kEdgeBytes + size_t(k) * kTriBytes, c.tris[size_t(k)]);
        plane_at[size_t(i)] = scratch_tell(tri);
        // Steps over the room for the planes, which may lie past the end of the file; planes_write
        // deals with that case.
        if (t > 0 && !scratch_seek(tri, plane_at[size_t(i)] + uint32_t(t) * kPlaneBytes)) return kRenderFail;
    }
    // Must come before planes_write, which takes the size of each slot from the planes made here.
    scene_planes(scene);
    // The planes and links go into the file's slots too, which keeps the file whole.
    if (!planes_write(tri, scene, plane_at)) return kRenderFail;
    if (!heads.empty() && (!scratch_seek(tri, kTriHeadBytes) || !scratch_write(tri, heads.data(), heads.size()) ||
                           !scratch_flush(tri)))
        return kRenderFail;
    return 0;
}

// A failed read returns before the capture begins. After that the capture is ended whatever the
// run returns, so begin and end stay paired.
int hidden_line_pass(scratch_file& tri) {
    hl_scene scene;
    if (hidden_planes_read(tri, scene) != 0) return kRenderFail;
    scene_split_crossings(scene);
    hidden_capture_begin();
    const layer_entry* layers = cur_krd != nullptr ? cur_krd->layers : nullptr;
    const int result = hidden_visibility_run(
        scene, true,
        [layers](const comp_head& h, const hl_piece& p) {
            // A layer's colour of at least 1 and style of at least 0 replace the component's own.
            // With no drawing, or a layer outside 0 to 255, the component's own values are used.
            const layer_entry* l = (layers != nullptr && h.layer >= 0 && h.layer < 256) ? &layers[h.layer] : nullptr;
            const int16_t colour = (l != nullptr && l->color >= 1) ? l->color : h.colour;
            const int16_t style = (l != nullptr && l->style >= 0) ? l->style : h.style;
            // The casts drop the fraction towards zero: 12.9 becomes 12 and -3.7 becomes -3.
            hidden_draw_segment(h.layer, colour, style, int32_t(p.x1), int32_t(p.y1), int32_t(p.x2), int32_t(p.y2));
        },
        [] { return KroAbort(int16_t(KRO_TRUE)) == KRO_YES; });
    hidden_capture_end();
    return result;
}
