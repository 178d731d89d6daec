// Angular dimensions: the arc between two lines at their intersection, which of the four
// angles it measures, whether markers and text fit on the arc, where the text goes, the
// extension lines that carry the lines out to the arc or in to the vertex, and the arcs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "api/api_line_segment.h"
#include "core/context_fields.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "dimension/dimension.h"
#include "geometry/geo2d.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/vertex_layout.h"

namespace {

// Builds an angular dimension from two picked segments and a point on the arc.
// dim_generate_angular reads the segments, finds their vertex and the radius, then runs
// dim_angular_arc_ends, the text builder, dim_angular_text_place and dim_angular_emit in that
// order, since each reads what the earlier steps left in the KRO_ANGULAR_INFO record. Once the arc
// ends are set, the arc runs counter-clockwise from dpoints to dpoints_a, with dpoints on line_1
// and dpoints_a on line_2. Angles are in degrees, and the choices of fit and placement come from
// the current dimension setup.
KRO_DD_POINT on_circle(KRO_DD_POINT c, int32_t r, double a) { return point_at_angle(c, a, r); }

// An arc length on the dimension's circle as an angle in degrees.
double as_angle(double length, int32_t r) { return r > 0 ? length * 180.0 / (M_PI * r) : 0; }

// Whether a point lies outside the box of a segment's two ends.
bool outside_box(KRO_DD_POINT p, KRO_DD_POINT a, KRO_DD_POINT b) {
    // A point on the edge of the box counts as inside. The box can stand in for the segment
    // because the points tested are intersections with the segment's own line.
    return p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) ||
           p.y > std::max(a.y, b.y);
}

// The end of a segment nearer to a point by the sum of the coordinate differences; a tie
// gives the second end.
KRO_DD_POINT segment_end_toward(KRO_DD_POINT a, KRO_DD_POINT a2, KRO_DD_POINT p) {
    // The cast comes before the subtraction, so the difference of two far-apart integer
    // coordinates cannot overflow.
    const double da = std::fabs(static_cast<double>(p.x) - a.x) + std::fabs(static_cast<double>(p.y) - a.y);
    const double db = std::fabs(static_cast<double>(p.x) - a2.x) + std::fabs(static_cast<double>(p.y) - a2.y);
    return da < db ? a : a2;
}

// The extension lines of one line: to the vertex C and to its arc end D, each only where
// the segment stops short of it; two from the same end keep only the longer.
void line_extensions(KRO_DD_POINT a, KRO_DD_POINT a2, KRO_DD_POINT c, KRO_DD_POINT d, int32_t* to_vertex,
                     int32_t* to_arc) {
    // With the vertex at 0, a segment from 100 to 200 on a ray and the arc end at 50, both targets
    // lie off the end at 100, so the single line of length 100 to the vertex covers the one of
    // length 50. With the arc end at 300 the nearest ends differ and two lines are drawn, 100 to 0
    // and 200 to 300.
    const bool vertex = outside_box(c, a, a2), arc = outside_box(d, a, a2);
    const KRO_DD_POINT n1 = segment_end_toward(a, a2, c), n2 = segment_end_toward(a, a2, d);
    if (vertex && arc && n1.x == n2.x && n1.y == n2.y) {
        if (dim_dist(n1, c) > dim_dist(n2, d))
            dim_store_id(to_vertex, dim_extension_line(2, n1, c));
        else
            dim_store_id(to_arc, dim_extension_line(0, n2, d));
        return;
    }
    if (vertex) dim_store_id(to_vertex, dim_extension_line(2, n1, c));
    if (arc) dim_store_id(to_arc, dim_extension_line(0, n2, d));
}

// The two points where the arc crosses the edges of the text's box, ordered along the
// arc from D1: 2 with both, else the count found.
int angular_gap(const KRO_ANGULAR_INFO& info, const KRO_DIM_LTEXT& block, KRO_DD_POINT g[2]) {
    // ext1 and ext2 are opposite corners, and the four edges run round the box from one to the
    // other and back. A crossing that lies on an edge's line but past its ends is dropped by
    // outside_box.
    const KRO_DD_POINT c = info.center, d1 = info.dpoints, d2 = info.dpoints_a;
    const KRO_DD_POINT lo = block.ext1, hi = block.ext2;
    const KRO_DD_POINT edges[4][2] = {{lo, {hi.x, lo.y}}, {{hi.x, lo.y}, hi}, {hi, {lo.x, hi.y}}, {{lo.x, hi.y}, lo}};
    int found = 0;
    for (const auto& e : edges) {
        int32_t x[2], y[2];
        int16_t count = 0;
        if (geo_intersect_line_arc(c.x, c.y, d1.x, d1.y, d2.x, d2.y, info.radius, e[0].x, e[0].y, e[1].x, e[1].y, x, y,
                                   &count) != 0)
            continue;
        for (int i = 0; i < count; ++i) {
            const KRO_DD_POINT p{x[i], y[i]};
            if (outside_box(p, e[0], e[1])) continue;
            g[found++] = p;
            if (found == 2) {
                // The caller draws D1 to g[0] and g[1] to D2, so g[0] must come first along the
                // arc. With D1 at 0 degrees and crossings found at 50 and then 40, the two are
                // swapped.
                const double from = dim_dir(c, d1);
                if (dim_sweep(from, dim_dir(c, g[1])) < dim_sweep(from, dim_dir(c, g[0]))) std::swap(g[0], g[1]);
                return 2;
            }
        }
    }
    return found;
}

}  // namespace

// The sweep comes from arc ends held as coordinates, while theta comes from the directions of the
// lines themselves. The sweep therefore only selects which of the four angles is meant: theta 30
// with a sweep of 149.8 gives 150. On a tie the earlier choice stays.
double dim_pick_angle(double theta, double sweep) {
    const double choices[4] = {theta, 180 - theta, 360 - theta, 180 + theta};
    double best = theta;
    for (double c : choices)
        if (std::fabs(c - sweep) < std::fabs(best - sweep)) best = c;
    return best;
}

// Returns 0, or -99 when a line has no intersection with the circle or no pair of arc ends is
// found; the record's lines and arc ends are then unchanged. The lines are swapped together with
// the arc ends, which dim_angular_emit relies on when it draws each line's extensions.
int16_t dim_angular_arc_ends(KRO_ANGULAR_DIMENSION* dim) {
    KRO_ANGULAR_INFO& info = dim->info;
    const dim_setup_record* s = dim_setup_current();
    const KRO_DD_POINT c = info.center;
    const int32_t r = info.radius;
    KRO_DD_POINT cut[2][2];
    const KRO_DD_POINT ends[2][2] = {{info.line_1, info.line_1_a}, {info.line_2, info.line_2_a}};
    for (int l = 0; l < 2; ++l)
        if (geo_intersect_line_circle(ends[l][0].x, ends[l][0].y, ends[l][1].x, ends[l][1].y, c.x, c.y, r,
                                      &cut[l][0].x, &cut[l][0].y, &cut[l][1].x, &cut[l][1].y) != 0)
            return -99;
    const double through = dim_dir(c, dim->arc_point);
    KRO_DD_POINT d1, d2;
    bool swap = false;
    if (s->angular_extend != 1) {
        // Each line cuts the circle twice, and the cut nearer to where that line was picked is
        // taken.
        d1 = dim_dist(cut[0][0], dim->pick_pts) <= dim_dist(cut[0][1], dim->pick_pts) ? cut[0][0] : cut[0][1];
        d2 = dim_dist(cut[1][0], dim->pick_pts_a) <= dim_dist(cut[1][1], dim->pick_pts_a) ? cut[1][0] : cut[1][1];
        const double from = dim_dir(c, d1);
        // If D2 is met before the arc point when turning from D1, the arc D1 to D2 would miss that
        // point. With D1 at 0, D2 at 90 and the arc point at 200 degrees, 90 < 200, so the ends
        // change places and the arc runs from 90 round to 0, a sweep of 270.
        if (dim_sweep(from, dim_dir(c, d2)) < dim_sweep(from, through)) {
            std::swap(d1, d2);
            swap = true;
        }
    } else {
        // The intersection just clockwise of the arc point's direction and the one just
        // counter-clockwise of it, wrapping round.
        int before = -1, after = -1;
        double back = 361, ahead = 361;
        for (int i = 0; i < 4; ++i) {
            const double a = dim_dir(c, cut[i / 2][i % 2]);
            const double cw = dim_sweep(a, through), ccw = dim_sweep(through, a);
            if (cw < back) back = cw, before = i;
            // A cut exactly in the arc point's direction has a sweep of 0. It may start the arc,
            // but the test for more than 0 keeps it from ending the arc as well.
            if (ccw < ahead && ccw > 0) ahead = ccw, after = i;
        }
        if (before < 0 || after < 0) return -99;
        d1 = cut[before / 2][before % 2];
        d2 = cut[after / 2][after % 2];
        swap = before / 2 == 1;
    }
    if (swap) {
        std::swap(info.line_1, info.line_2);
        std::swap(info.line_1_a, info.line_2_a);
    }
    info.dpoints = d1;
    info.dpoints_a = d2;
    const double sweep = dim_sweep(dim_dir(c, d1), dim_dir(c, d2));
    // A line has no sense of direction here, so 200 degrees and 20 degrees must count as the same.
    auto fold180 = [](double a) { return a >= 180 ? a - 180 : a; };
    const double t1 = fold180(dim_dir(info.line_1, info.line_1_a)), t2 = fold180(dim_dir(info.line_2, info.line_2_a));
    // Lines at 0 and 60 degrees give theta 60; with a sweep near 120, dim_pick_angle turns that
    // into 120.
    info.angle = dim_pick_angle(std::max(t1, t2) - std::min(t1, t2), sweep);
    return 0;
}

// Moves the point only when internal_pos is 2. The exact test of a against 0 expects an angle
// already brought into one turn, so a caller should normalise it first. With inward set, the same
// clearance is applied towards the opposite side.
KRO_DD_POINT dim_text_offset_across(const KRO_DIM_LTEXT* block, double a, KRO_DD_POINT p, int16_t text_type,
                                    bool inward) {
    const dim_setup_record* s = dim_setup_current();
    if (s->internal_pos != 2) return p;
    const int16_t code = text_type ? s->external_rot : s->internal_rot;
    const double clearance =
        (code != 7 && a != 0) ? dim_text_half_extent(a + 90, block) : s->text_size / 2.0 + s->text_offset;
    return point_at_angle(p, inward ? a + 180 : a, clearance);
}

void dim_angular_text_place(KRO_ANGULAR_INFO* info) {
    const dim_setup_record* s = dim_setup_current();
    const KRO_DD_POINT c = info->center;
    const int32_t r = info->radius;
    const double a1 = dim_dir(c, info->dpoints), a2 = dim_dir(c, info->dpoints_a);
    const double sweep = dim_sweep(a1, a2);
    // The middle may pass 360: a start of 350 with a sweep of 40 gives 370, hence dim_norm360
    // before the offset below.
    const double m = a1 + sweep / 2;
    const KRO_DD_POINT p = on_circle(c, r, m);
    const double o = dim_text_span(&info->text, m, s->internal_rot);
    // Room needed along the arc: four marker widths, plus the text if it sits in the arc's gap
    // (1), or the larger of the two if it sits beside the arc (2). With marker width 50, text 300
    // and internal_pos 1 that is 500. A 30 degree arc of radius 800 is about 419 long, so the
    // markers go outside while the text, shorter than 419, stays inside.
    double v = 4 * cur_krd->dim_marker_width;
    if (s->internal_pos == 1) v += o;
    if (s->internal_pos == 2) v = std::max(v, o);
    const double w = sweep * r * M_PI / 180;
    info->dim_type = v >= w ? 1 : 0;
    info->text_type = (v >= w && o >= w) ? 1 : 0;
    // The force settings can only push outside, never back in, and they act separately, so markers
    // inside with text outside is a possible result.
    if (s->force_dim_ext == 1) info->dim_type = 1;
    if (s->force_text_ext == 1) info->text_type = 1;
    if (info->text_type == 0) {
        info->text_position = dim_text_offset_across(&info->text, dim_norm360(m), p, 0, false);
        return;
    }
    // The text's centre lies half its span past the end of the outer arc, so that its near edge
    // meets that end. With D2 at 90 degrees, an outer arc of 10 and a half span of 4, the centre
    // is at 104 and the edge at 100.
    const double b = as_angle(s->extern_length, r);
    const bool beyond = s->external_pos == 3;
    const double g = beyond ? a2 + b : a1 - b;
    const double f_half = as_angle(dim_text_span(&info->text, g, s->external_rot), r) / 2;
    const double f = beyond ? a2 + b + f_half : a1 - b - f_half;
    info->text_position = on_circle(c, r, f);
}

void dim_angular_emit(KRO_ANGULAR_DIMENSION* dim) {
    const dim_setup_record* s = dim_setup_current();
    KRO_ANGULAR_INFO& info = dim->info;
    KRO_ANGULAR_OBJS& o = dim->objects;
    if (dim_assoc_mode()) KraAddAnglePrimitive(info.angle);
    // Clears every id first, so that a part this layout does not draw reads as 0.
    std::memset(&o, 0, sizeof o);
    const KRO_DD_POINT c = info.center, d1 = info.dpoints, d2 = info.dpoints_a;
    const int32_t r = info.radius;
    const double text_dir = dim_dir(c, info.text_position);
    const int16_t code = info.text_type ? s->external_rot : s->internal_rot;
    // The text follows the tangent, turned by half turns until it is at most 90 degrees: a text
    // direction of 200 gives 290, then 110, then -70.
    double t = text_dir + 90;
    while (t > 90) t -= 180;
    if (code == 5) t = 0;
    if (dim_text_lines(&info.text) > 0) dim_text_emit(&info.text, t, info.text_position, &o.text);
    const double a1 = dim_dir(c, d1), a2 = dim_dir(c, d2);
    const bool outside = info.dim_type != 0;
    // Both markers get the counter-clockwise tangent as direction. Exchanging the end codes is
    // what turns them round when they stand outside.
    dim_marker_place(d1, a1 + 90, outside ? kEndSecond : kEndFirst, &o.symbol1);
    dim_marker_place(d2, a2 + 90, outside ? kEndFirst : kEndSecond, &o.symbol2);
    // 13 leaves out the extension lines of both sides, 11 those of line_1 and 12 those of line_2.
    const int16_t code_ext = s->suppress_extens;
    if (code_ext != 13) {
        if (code_ext != 11) line_extensions(info.line_1, info.line_1_a, c, d1, &o.extline1, &o.extline2);
        if (code_ext != 12) line_extensions(info.line_2, info.line_2_a, c, d2, &o.extline3, &o.extline4);
    }
    // The side is read back from the text's actual position, not from external_pos: with the arc
    // from 0 to 60 and the text at 100 degrees, 40 <= 260, so it lies past D2.
    const bool beyond = dim_sweep(a2, text_dir) <= dim_sweep(text_dir, a1);
    const double b = as_angle(s->extern_length, r);
    const double f = as_angle(dim_text_span(&info.text, text_dir, s->external_rot), r) / 2;
    auto at = [&](double a) { return on_circle(c, r, a); };
    if (outside && info.text_type == 0) {
        o.dimarc1 = dim_arc_emit(c, at(a1 - b), d1, r);
        o.dimarc2 = dim_arc_emit(c, d2, at(a2 + b), r);
    } else if (outside) {
        // The arc on the text's side runs to the text's near edge; the other side gets the plain
        // outer length.
        if (beyond) {
            o.dimarc1 = dim_arc_emit(c, at(a1 - b), d1, r);
            o.dimarc2 = dim_arc_emit(c, d2, at(text_dir - f), r);
        } else {
            o.dimarc1 = dim_arc_emit(c, at(text_dir + f), d1, r);
            o.dimarc2 = dim_arc_emit(c, d2, at(a2 + b), r);
        }
    } else if (info.text_type == 0) {
        KRO_DD_POINT g[2];
        // The arc is broken only when both crossings with the text's box are found; otherwise it
        // is drawn whole.
        if (s->internal_pos == 1 && dim_text_lines(&info.text) > 0 && angular_gap(info, info.text, g) == 2) {
            o.dimarc1 = dim_arc_emit(c, d1, g[0], r);
            o.dimarc2 = dim_arc_emit(c, g[1], d2, r);
        } else {
            o.dimarc1 = dim_arc_emit(c, d1, d2, r);
        }
    } else {
        // Markers inside with text outside: the full arc, and a second one leading from the nearer
        // arc end to the text.
        o.dimarc1 = dim_arc_emit(c, d1, d2, r);
        o.dimarc2 = beyond ? dim_arc_emit(c, d2, at(text_dir - f), r) : dim_arc_emit(c, at(text_dir + f), d1, r);
    }
}

// Each check that can fail comes before the undo group is opened, so an error returns with nothing
// drawn, though the record may already be partly filled in.
int32_t dim_generate_angular(KRO_ANGULAR_DIMENSION* dim) {
    KRO_ANGULAR_INFO& info = dim->info;
    const int32_t ids[2] = {dim->line1_sid, dim->line2_sid};
    const KRO_DD_POINT picks[2] = {dim->pick_pts, dim->pick_pts_a};
    KRO_DD_POINT* ends[2][2] = {{&info.line_1, &info.line_1_a}, {&info.line_2, &info.line_2_a}};
    for (int l = 0; l < 2; ++l) {
        object_header* h = nullptr;
        if (obj_get(ids[l], &h) != 0 || h == nullptr || (h->flags & OBJ_DELETED) != 0) return KRO_ERROR;
        int16_t first = 0, second = 0;
        if (KroSelectLinesegment(ids[l], &picks[l], &first, &second) != KRO_OK) return KRO_ERROR;
        int16_t pen = 0;
        if (lineset_get_vertex(h, first, &ends[l][0]->x, &ends[l][0]->y, &pen) != 0 ||
            lineset_get_vertex(h, second, &ends[l][1]->x, &ends[l][1]->y, &pen) != 0)
            return KRO_ERROR;
    }
    int16_t within = 0;
    // The vertex may lie off both segments, so `within` is not looked at; line_extensions bridges
    // the distance.
    if (geo_intersect_lines(info.line_1.x, info.line_1.y, info.line_1_a.x, info.line_1_a.y, info.line_2.x,
                            info.line_2.y, info.line_2_a.x, info.line_2_a.y, &info.center.x, &info.center.y,
                            &within) != 0)
        return KRO_ERROR;
    geo_distance_int(info.center.x, info.center.y, dim->arc_point.x, dim->arc_point.y, &info.radius);
    int32_t min_x, min_y, max_x, max_y;
    ctx_world_limits(&min_x, &min_y, &max_x, &max_y);
    // The radius may not exceed the largest absolute coordinate of the world limits: limits of
    // -5000 and 10000 allow up to 10000. llabs widens first, so the smallest 32-bit value also has
    // a magnitude.
    const int64_t largest = std::max({std::llabs(min_x), std::llabs(min_y), std::llabs(max_x), std::llabs(max_y)});
    if (info.radius <= 0 || info.radius > largest) return KRO_ERROR;
    if (dim_angular_arc_ends(dim) != 0) return KRO_ERROR;
    if (dim_angle_text_build(info.angle, &info.text) != 0) return KRO_ERROR;
    // Copied before dim_angular_emit hands the block on by pointer for drawing.
    info.textcopy = info.text;
    dim_angular_text_place(&info);
    undo_begin_group();
    dim_angular_emit(dim);
    undo_end_group();
    return KRO_OK;
}
