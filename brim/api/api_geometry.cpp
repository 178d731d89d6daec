// The developer interface's plane geometry over the geometry library.
#include "api/api_geometry.h"

#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "kro_constants.h"

namespace {

// Adapts the developer interface's point records to the geometry library, which takes bare
// coordinates. A call unpacks its points, lets the library do the arithmetic, and turns the answer
// into KRO_OK or KRO_ERROR, KRO_TRUE or KRO_FALSE, or plain output values. Nothing is kept between
// calls, so they may come in any order. The points are read without a null test, so callers must
// pass valid pointers.
int16_t ok_or_error(int16_t status) { return static_cast<int16_t>(status == 0 ? KRO_OK : KRO_ERROR); }
int16_t true_or_false(bool yes) { return static_cast<int16_t>(yes ? KRO_TRUE : KRO_FALSE); }
void clear(KRO_DD_POINT* p) { *p = KRO_DD_POINT{0, 0}; }

// Copies both slots whatever the library found, so the callers zero the arrays first and an
// unfilled slot comes out as (0, 0).
void two_points(const int32_t x[2], const int32_t y[2], KRO_DD_POINT* a, KRO_DD_POINT* b) {
    *a = KRO_DD_POINT{x[0], y[0]};
    *b = KRO_DD_POINT{x[1], y[1]};
}

// A box of two corners, minimum first.
void box(const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, int32_t out[4]) {
    out[0] = c1->x;
    out[1] = c1->y;
    out[2] = c2->x;
    out[3] = c2->y;
    // Works on copies, so the caller's corners stay as given and may be any two opposite ones:
    // (10, 0) and (0, 5) become 0, 0, 10, 5.
    geo_box_normalize(&out[0], &out[1], &out[2], &out[3]);
}

}  // namespace

extern "C" {

// KRO_OK tells only that a crossing point was found; within adds the library's verdict on its
// position and stays KRO_FALSE on failure.
int16_t KroIntersection(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p3,
                        const KRO_DD_POINT* p4, KRO_DD_POINT* out, int16_t* within) {
    // Zeroed before the inputs are read, so out must not be the same record as any of p1 to p4.
    clear(out);
    *within = static_cast<int16_t>(KRO_FALSE);
    int16_t inside = 0;
    if (geo_intersect_lines(p1->x, p1->y, p2->x, p2->y, p3->x, p3->y, p4->x, p4->y, &out->x, &out->y, &inside) != 0)
        return static_cast<int16_t>(KRO_ERROR);
    *within = true_or_false(inside == 1);
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroSlopeIntercept(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* slope, double* intercept) {
    *slope = *intercept = 0;
    return ok_or_error(geo_line_slope(p1->x, p1->y, p2->x, p2->y, slope, intercept));
}

void KroPolar(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* angle, int32_t* distance) {
    *angle = seg_angle_deg(p1->x, p1->y, p2->x, p2->y);
    geo_distance_int(p1->x, p1->y, p2->x, p2->y, distance);
}

void KroAngle(const KRO_DD_POINT* a1, const KRO_DD_POINT* a2, const KRO_DD_POINT* b1, const KRO_DD_POINT* b2,
              double* angle) {
    // The direction of line a minus that of line b, so the order matters: 10 less 350 is -340 and
    // becomes 20, while the lines swapped give 340. A single turn is added, which is enough while
    // both directions lie within one turn.
    double a = seg_angle_deg(a1->x, a1->y, a2->x, a2->y) - seg_angle_deg(b1->x, b1->y, b2->x, b2->y);
    if (a < 0) a += 360;
    *angle = a;
}

int16_t KroPerLine(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, double* slope,
                   double* intercept) {
    *slope = *intercept = 0;
    return ok_or_error(geo_perpendicular_line(p1->x, p1->y, p2->x, p2->y, p->x, p->y, slope, intercept));
}

int16_t KroParLine(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, double* slope,
                   double* intercept) {
    *slope = *intercept = 0;
    return ok_or_error(geo_parallel_line(p1->x, p1->y, p2->x, p2->y, p->x, p->y, slope, intercept));
}

// The same computation as KroPerLine under a second name; a change there shows here too.
int16_t KroIntercept(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, double* slope,
                     double* intercept) {
    return KroPerLine(p1, p2, p, slope, intercept);
}

int16_t KroNormal(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, KRO_DD_POINT* foot) {
    // As in KroIntersection, the output is cleared first and so must not share a record with p1,
    // p2 or p.
    clear(foot);
    return ok_or_error(geo_perpendicular_foot(p1->x, p1->y, p2->x, p2->y, p->x, p->y, &foot->x, &foot->y));
}

int16_t KroTanPts(const KRO_DD_POINT* centre, int32_t radius, const KRO_DD_POINT* p, KRO_DD_POINT* t1,
                  KRO_DD_POINT* t2) {
    clear(t1);
    clear(t2);
    return ok_or_error(
        geo_circle_tangent_points(centre->x, centre->y, radius, p->x, p->y, &t1->x, &t1->y, &t2->x, &t2->y));
}

int16_t KroIntrLc(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* centre, int32_t radius,
                  KRO_DD_POINT* a, KRO_DD_POINT* b) {
    clear(a);
    clear(b);
    return ok_or_error(geo_intersect_line_circle(p1->x, p1->y, p2->x, p2->y, centre->x, centre->y, radius, &a->x,
                                                 &a->y, &b->x, &b->y));
}

int16_t KroIntrCc(const KRO_DD_POINT* c1, int32_t r1, const KRO_DD_POINT* c2, int32_t r2, KRO_DD_POINT* a,
                  KRO_DD_POINT* b) {
    int32_t x[2] = {0, 0}, y[2] = {0, 0};
    const int16_t got = geo_intersect_circles(c1->x, c1->y, r1, c2->x, c2->y, r2, x, y);
    // This library call reports success with 1, not with 0 like the ones behind ok_or_error. On
    // anything else both points are dropped, so that values it may have written do not reach the
    // caller.
    if (got != 1) x[0] = x[1] = y[0] = y[1] = 0;
    two_points(x, y, a, b);
    return static_cast<int16_t>(got == 1 ? KRO_OK : KRO_ERROR);
}

void KroIntrLa(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* centre, int32_t radius,
               const KRO_DD_POINT* start, const KRO_DD_POINT* end, KRO_DD_POINT* a, KRO_DD_POINT* b, int16_t* count) {
    // The zeros stand for points not found; only count tells a real crossing at (0, 0) from an
    // empty slot.
    int32_t x[2] = {0, 0}, y[2] = {0, 0};
    *count = 0;
    // The library wants the arc first and its radius after the end points, unlike the interface's
    // order; all are int32_t, so a swapped pair would still compile.
    geo_intersect_line_arc(centre->x, centre->y, start->x, start->y, end->x, end->y, radius, p1->x, p1->y, p2->x,
                           p2->y, x, y, count);
    two_points(x, y, a, b);
}

void KroIntrCa(const KRO_DD_POINT* cc, int32_t cr, const KRO_DD_POINT* ac, int32_t ar, const KRO_DD_POINT* start,
               const KRO_DD_POINT* end, KRO_DD_POINT* a, KRO_DD_POINT* b, int16_t* count) {
    int32_t x[2] = {0, 0}, y[2] = {0, 0};
    *count = 0;
    geo_intersect_circle_arc(cc->x, cc->y, cr, ac->x, ac->y, start->x, start->y, end->x, end->y, ar, x, y, count);
    two_points(x, y, a, b);
}

void KroIntrAa(const KRO_DD_POINT* c1, const KRO_DD_POINT* s1, const KRO_DD_POINT* e1, int32_t r1,
               const KRO_DD_POINT* c2, const KRO_DD_POINT* s2, const KRO_DD_POINT* e2, int32_t r2, KRO_DD_POINT* a,
               KRO_DD_POINT* b, int16_t* count) {
    int32_t x[2] = {0, 0}, y[2] = {0, 0};
    *count = 0;
    geo_intersect_arcs(c1->x, c1->y, s1->x, s1->y, e1->x, e1->y, r1, c2->x, c2->y, s2->x, s2->y, e2->x, e2->y, r2, x,
                       y, count);
    two_points(x, y, a, b);
}

int16_t KroIntrLl(double slope1, double intercept1, double slope2, double intercept2, KRO_DD_POINT* out) {
    clear(out);
    return ok_or_error(geo_intersect_slope_lines(slope1, intercept1, slope2, intercept2, &out->x, &out->y));
}

int16_t KroYIntercept(double slope, double intercept, int32_t x, int32_t* y) {
    *y = 0;
    return ok_or_error(geo_line_y_at_x(slope, intercept, x, y));
}

// Here 0 is the library's yes, the reverse of the box tests below, where any value other than 0
// is.
int16_t KroPtCheck(const KRO_DD_POINT* p) { return true_or_false(geo_point_in_world(p->x, p->y) == 0); }

int16_t KroBoxbox(const KRO_DD_POINT* a1, const KRO_DD_POINT* a2, const KRO_DD_POINT* b1, const KRO_DD_POINT* b2) {
    int32_t a[4], b[4];
    box(a1, a2, a);
    box(b1, b2, b);
    return true_or_false(geo_boxes_overlap(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]) != 0);
}

int16_t KroPtinbox(const KRO_DD_POINT* p, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2) {
    int32_t b[4];
    box(c1, c2, b);
    return true_or_false(geo_point_in_ordered_box(p->x, p->y, b[0], b[1], b[2], b[3]) != 0);
}

// Sorts the caller's own records in place, unlike box, which leaves them alone.
void KroPtord(KRO_DD_POINT* c1, KRO_DD_POINT* c2) { geo_box_normalize(&c1->x, &c1->y, &c2->x, &c2->y); }

void KroPang(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* angle) {
    *angle = seg_angle_deg(p1->x, p1->y, p2->x, p2->y);
}

void KroWorldDist(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, int32_t* distance) {
    // The int32_t result holds whole units only; KroDoubleDist keeps the fraction.
    geo_distance_int(p1->x, p1->y, p2->x, p2->y, distance);
}

void KroDoubleDist(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* distance) {
    *distance = geo_distance(p1->x, p1->y, p2->x, p2->y);
}

void KroLineCenter(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, KRO_DD_POINT* mid) {
    geo_midpoint(p1->x, p1->y, p2->x, p2->y, &mid->x, &mid->y);
}

int16_t Kro3Dcolinear(const KRO_DDD_POINT* a, const KRO_DDD_POINT* b, const KRO_DDD_POINT* c) {
    const int32_t pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z}, pc[3] = {c->x, c->y, c->z};
    return true_or_false(geo_collinear_3d(pa, pb, pc) != 0);
}

int16_t KroRotatePoint(KRO_DD_POINT* p, const KRO_DD_POINT* centre, double angle) {
    // Turned in local copies, so a refused rotation leaves the caller's point as it was.
    int32_t x = p->x, y = p->y;
    if (geo_rotate_point(&x, &y, centre->x, centre->y, angle) != 0) return static_cast<int16_t>(KRO_ERROR);
    p->x = x;
    p->y = y;
    return static_cast<int16_t>(KRO_OK);
}

}  // extern "C"
