// The inscribed circle: three line segments picked one after another, each highlighted
// while the next is picked; the circle touches the three lines inside their triangle.
#include "draw/circle_inscribed.h"

#include <cmath>
#include <cstdio>

#include "api/api_edit.h"
#include "api/api_line_segment.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "api/api_select.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

// Finds the centre as the crossing of two angle bisectors and the radius as its distance from one
// side. circle_inscribed collects the segments through pick_segment, passes their end points to
// incircle_of_lines, and starts again with three fresh picks when that gives no circle or one that
// is too large. The picked objects go back to their own colour before a result, a message or an
// exit.
constexpr int32_t kBisectorLength = 5000;

// The point kBisectorLength along the mean of the directions from the corner to a and b.
void bisector_point(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t* px, int32_t* py) {
    // Unit vectors are added rather than angles averaged, so that directions either side
    // of 0 degrees give the bisector, not its opposite.
    const double ux = ax - static_cast<double>(x), uy = ay - static_cast<double>(y);
    const double vx = bx - static_cast<double>(x), vy = by - static_cast<double>(y);
    // Both a and b must differ from the corner, or these lengths divide by zero; incircle_of_lines
    // refuses equal corners first. Corner (0, 0) with a (300, 0) and b (0, 400) adds (1, 0) and
    // (0, 1) and gives the point (3535, 3535).
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    double mx = ux / lu + vx / lv, my = uy / lu + vy / lv;
    const double lm = std::hypot(mx, my);
    *px = static_cast<int32_t>(x + mx / lm * kBisectorLength);
    *py = static_cast<int32_t>(y + my / lm * kBisectorLength);
}

// A picked segment: its line set's id, the numbers of its two vertices, and their coordinates as
// x1, y1, x2, y2.
struct segment {
    int32_t id;
    int16_t first, second;
    int32_t s[4];
};

// Redraws the whole line set, as the call takes its id and no segment.
void draw_segment(const segment& g, int16_t mode) { KroEditDraw(g.id, mode); }

// One segment picked: 0, or -99 when the user ends (Esc, Undo or another command).
int16_t pick_segment(int n, segment* g) {
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "%s #%d", get_string(3116), n);
    for (;;) {
        KroOslClear(nullptr);
        KRO_DD_POINT at{};
        const int16_t got = KroSelectbyPoint(nullptr, prompt, static_cast<int16_t>(KRO_OBJECT_SELECTION),
                                             static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_TRUE), &at,
                                             static_cast<int16_t>(KRO_SEL2D_PRIMITIVES));
        if (got == static_cast<int16_t>(KRO_WARNING)) continue;
        if (got != static_cast<int16_t>(KRO_OK)) return -99;
        KRO_OSL_OBJECT item{};
        int16_t kind = 0, layer = 0;
        KRO_DD_POINT a{}, b{};
        int16_t pen = 0;
        // The order matters: each call uses what an earlier one delivered, and a failure skips the
        // rest. Vertex numbers count from 1 here but KroGetLinexy is given them from 0, so
        // vertices 2 and 3 are read as 1 and 2.
        const bool ok = KroOslItem(nullptr, 0, &item) == KRO_OK && KroObjType(item.sid, &kind, &layer) == KRO_OK &&
                        kind == KRO_LINESET &&
                        KroSelectLinesegment(item.sid, &at, &g->first, &g->second) == KRO_OK &&
                        KroGetLinexy(item.sid, static_cast<int16_t>(g->first - 1), &a, &pen) == KRO_OK &&
                        KroGetLinexy(item.sid, static_cast<int16_t>(g->second - 1), &b, &pen) == KRO_OK;
        KroOslClear(nullptr);
        if (!ok) {
            error_box(get_string(1104));
            continue;
        }
        g->id = item.sid;
        g->s[0] = a.x;
        g->s[1] = a.y;
        g->s[2] = b.x;
        g->s[3] = b.y;
        return 0;
    }
}

}  // namespace

// The segments count as endless lines: within is filled but not tested, so corners may lie beyond
// the picked ends. Lines meeting at (0, 0), (300, 0) and (0, 400) give centre (100, 100) and
// radius 100.
int incircle_of_lines(const int32_t seg[3][4], int32_t* cx, int32_t* cy, int32_t* r) {
    int32_t c[3][2];
    int16_t within = 0;
    for (int i = 0; i < 3; ++i) {
        const int32_t* p = seg[i];
        const int32_t* q = seg[(i + 1) % 3];
        if (geo_intersect_lines(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3], &c[i][0], &c[i][1], &within) != 0)
            return 1;
    }
    // c[0] = X12, c[1] = X23, c[2] = X31: three distinct corners make a triangle.
    for (int i = 0; i < 3; ++i)
        if (c[i][0] == c[(i + 1) % 3][0] && c[i][1] == c[(i + 1) % 3][1]) return 1;
    int32_t b1x, b1y, b2x, b2y;
    bisector_point(c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], &b1x, &b1y);
    bisector_point(c[1][0], c[1][1], c[0][0], c[0][1], c[2][0], c[2][1], &b2x, &b2y);
    if (geo_intersect_lines(c[0][0], c[0][1], b1x, b1y, c[1][0], c[1][1], b2x, b2y, cx, cy, &within) != 0) return 2;
    int32_t fx = 0, fy = 0;
    if (geo_perpendicular_foot(c[0][0], c[0][1], c[1][0], c[1][1], *cx, *cy, &fx, &fy) != 0) return 2;
    geo_distance_int(*cx, *cy, fx, fy, r);
    return 0;
}

int16_t circle_inscribed(int32_t* cx, int32_t* cy, int32_t* r) {
    for (;;) {
        segment g[3]{};
        int n = 0;
        while (n < 3) {
            if (pick_segment(n + 1, &g[n]) != 0) {
                for (int i = 0; i < n; ++i) draw_segment(g[i], static_cast<int16_t>(KRO_OBJECT_COLOR));
                return -99;
            }
            draw_segment(g[n], static_cast<int16_t>(KRO_HIGHLIGHT));
            ++n;
        }
        const int32_t seg[3][4] = {{g[0].s[0], g[0].s[1], g[0].s[2], g[0].s[3]},
                                   {g[1].s[0], g[1].s[1], g[1].s[2], g[1].s[3]},
                                   {g[2].s[0], g[2].s[1], g[2].s[2], g[2].s[3]}};
        const int got = incircle_of_lines(seg, cx, cy, r);
        // Done before the result is tested, so that a message and the next picks start without
        // highlights.
        for (const segment& s : g) draw_segment(s, static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (got == 1) {
            error_box(get_string(3210));
            continue;
        }
        if (got == 2) {
            error_box(get_string(3211));
            continue;
        }
        // Without a drawing no upper limit applies here.
        if (cur_krd != nullptr && *r > cur_krd->max_x) {
            error_box(get_string(1100));
            continue;
        }
        return 0;
    }
}
