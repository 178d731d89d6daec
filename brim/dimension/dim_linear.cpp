// Linear, continuous and baseline dimensions: the direction, the dimension line through
// the caller's point, whether markers and text fit between the extension lines, where the
// text goes, the rules of chains (shared extension lines, stagger, one merged dimension
// line for a straight continuous chain) and the order in which the parts are made.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dimension/dimension.h"
#include "core/dim_setup_record.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "store/undo.h"

namespace {

// The conversion to double comes before the subtraction, so far apart coordinates can't overflow.
double dist(KRO_DD_POINT a, KRO_DD_POINT b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

bool same(KRO_DD_POINT a, KRO_DD_POINT b) { return a.x == b.x && a.y == b.y; }

// Steps half the length from d1 along a, so a must be the direction from d1 to d2; for the reverse
// direction the point would lie outside the pair.
KRO_DD_POINT midpoint(KRO_DD_POINT d1, KRO_DD_POINT d2, double a) { return point_at_angle(d1, a, dist(d1, d2) / 2); }

// f starts as m, so the point itself comes back if the call leaves its outputs alone.
KRO_DD_POINT foot(KRO_DD_POINT l, KRO_DD_POINT q, KRO_DD_POINT m) {
    KRO_DD_POINT f = m;
    geo_perpendicular_foot(l.x, l.y, q.x, q.y, m.x, m.y, &f.x, &f.y);
    return f;
}

int32_t block_width(const KRO_DIM_LTEXT* block) { return block->ext2.x - block->ext1.x; }

// Moves a dimension line away from its measured points by the stagger distance, keeping its
// direction. m1 must belong to d1 and m2 to d2, since the way out is read from such a pair. With
// m1 (0,0), d1 (0,50), a = 0 and a stagger of 20, both ends move to y = 70. If both ends lie on
// their points, a + 90 is taken.
void stagger_line(double a, KRO_DD_POINT m1, KRO_DD_POINT m2, KRO_DD_POINT* d1, KRO_DD_POINT* d2) {
    double dir;
    if (!same(m1, *d1))
        dir = seg_angle_deg(m1.x, m1.y, d1->x, d1->y);
    else if (!same(m2, *d2))
        dir = seg_angle_deg(m2.x, m2.y, d2->x, d2->y);
    else
        dir = a + 90;
    const KRO_DD_POINT s = point_at_angle(*d1, dir, dim_setup_current()->stagger_dist);
    dim_line_points(a, s, m1, m2, d1, d2);
}

// Everything the emission of one linear dimension reads.
struct linear_parts {
    // type 2 is a chain that may share one merged line. dim_type is 1 with the markers outside,
    // text_type is 1 with the text outside. switched tells that the points were turned round to
    // run in direction order. suppress leaves out the first (11), second (12) or both (13)
    // extension lines.
    int16_t type, dim_type, text_type, switched, suppress;
    KRO_DD_POINT m1, m2;   // as the caller gave them (the first extension line's point first)
    KRO_DD_POINT e1, e2;   // their ends on the dimension line
    KRO_DD_POINT d1, d2;   // the dimension line's ends in direction order
    KRO_DD_POINT text_at;
    double a;
    KRO_DIM_LTEXT* block;
    KRO_LINEAR_OBJS* objects;
};

// Chain mode 1 means running with nothing pending, 2 means that start_pt and end_pt hold a line
// still to be drawn; in mode 0 nothing is merged.
bool merging(const linear_parts& p) {
    return p.type == 2 && (cur_krd->dim_chain.mode == 1 || cur_krd->dim_chain.mode == 2);
}

// Draws a pending merged dimension line of the chain now.
void flush_pending() {
    KRO_CONTINUOUS_INFO& c = cur_krd->dim_chain;
    if (c.mode != 2) return;
    // Drawing again would put a second line on top of the one shown, so its id is taken over
    // instead. Clearing dim_chain_shown keeps the next dimension from deleting it as a temporary
    // line.
    if (cur_krd->dim_chain_shown > 0) {
        // Already on screen: that line is the merged line.
        c.x_sgid = cur_krd->dim_chain_shown;
        cur_krd->dim_chain_shown = 0;
        c.mode = 1;
        return;
    }
    c.x_sgid = dim_line_emit(c.start_pt, c.end_pt);
    c.mode = 1;
}

// Adds a piece of this dimension's line to the chain's pending merged line.
void merge_piece(const linear_parts& p, KRO_DD_POINT q1, KRO_DD_POINT q2, const KRO_DD_POINT* g1,
                 const KRO_DD_POINT* g2, int32_t* drawn) {
    KRO_CONTINUOUS_INFO& c = cur_krd->dim_chain;
    // The near end is the one facing the earlier dimensions. In a switched dimension the chain
    // grows against the direction order, so start and end, and below it the two gap edges, trade
    // places.
    KRO_DD_POINT& near_end = p.switched ? c.end_pt : c.start_pt;
    KRO_DD_POINT& far_end = p.switched ? c.start_pt : c.end_pt;
    const KRO_DD_POINT n = p.switched ? q2 : q1, f = p.switched ? q1 : q2;
    // Without a gap the pending line only grows: 0 to 100 followed by a piece from 100 to 180
    // becomes 0 to 180. The near end is set only when nothing was pending, or the earlier part
    // would be lost.
    if (g1 == nullptr) {
        if (c.mode == 1) near_end = n;
        far_end = f;
        c.mode = 2;
        return;
    }
    const KRO_DD_POINT g = p.switched ? *g2 : *g1, h = p.switched ? *g1 : *g2;
    const KRO_DD_POINT from = c.mode == 2 ? near_end : n;
    if (c.mode == 2) c.mode = 1;
    // A gap starting right at the near end leaves nothing to draw before it, so a line without
    // length is avoided.
    if (!same(from, g)) *drawn = dim_line_emit(from, g);
    near_end = h;
    far_end = f;
    c.mode = 2;
}

// Draws markers and dimension line when the markers fit between the extension lines. c is the
// text's place brought back to the level of the line, and it decides whether the line also has to
// lead out to the text.
void emit_inside_markers(linear_parts& p, KRO_DD_POINT c, double t) {
    const dim_setup_record* s = dim_setup_current();
    KRO_LINEAR_OBJS* o = p.objects;
    dim_marker_place(p.d1, p.a, kEndFirst, &o->symbol_1);
    dim_marker_place(p.d2, p.a, kEndSecond, &o->symbol_2);
    const int16_t r = dim_point_position(c, p.d1, p.d2);
    // Text beyond an end needs a lead line of its own, which can't be part of the merged line, so
    // what is pending is drawn first.
    if (r != 1) flush_pending();
    const double l = s->extens_length;
    // Position 4 is beyond d2 and 3 is before d1. The far side gets the usual overshoot, and the
    // side of the text continues in the lead line instead.
    if (r == 4) {
        o->dimension_line1 = dim_line_emit(point_at_angle(p.d1, p.a + 180, l), p.d2);
        o->dimension_line2 = dim_lead_line_emit(c, p.d2, kEndSecond, p.block, p.a, t);
        return;
    }
    if (r == 3) {
        o->dimension_line1 = dim_line_emit(p.d1, point_at_angle(p.d2, p.a, l));
        o->dimension_line2 = dim_lead_line_emit(c, p.d1, kEndFirst, p.block, p.a, t);
        return;
    }
    const KRO_DD_POINT q1 = point_at_angle(p.d1, p.a + 180, l), q2 = point_at_angle(p.d2, p.a, l);
    bool gap = false;
    KRO_DD_POINT g1 = p.d1, g2 = p.d2;
    // With internal_pos 1 the text stands in the line, so the line is cut at the text's box.
    if (s->internal_pos == 1 && dim_text_lines(p.block) > 0) {
        gap = clip_segment_box(&g1.x, &g1.y, &g2.x, &g2.y, p.block->ext1.x, p.block->ext1.y, p.block->ext2.x,
                               p.block->ext2.y) != 0;
        // The clipped piece keeps the direction of D1-D2, so G1 is the edge nearer Q1.
    }
    // In a running chain the pieces go to the pending line, and a line appears here only where a
    // text gap ends it.
    if (merging(p)) {
        merge_piece(p, q1, q2, gap ? &g1 : nullptr, gap ? &g2 : nullptr, &o->dimension_line1);
        return;
    }
    if (gap) {
        // A half is skipped when the box reaches its end, as it would have no length.
        if (!same(q1, g1)) o->dimension_line1 = dim_line_emit(q1, g1);
        if (!same(g2, q2)) o->dimension_line2 = dim_line_emit(g2, q2);
    } else {
        o->dimension_line1 = dim_line_emit(q1, q2);
    }
}

// Handles markers that don't fit inside: they are placed with the end kinds exchanged, and the
// dimension line continues outwards from the ends.
void emit_outside_markers(linear_parts& p, KRO_DD_POINT c, double t) {
    const dim_setup_record* s = dim_setup_current();
    KRO_LINEAR_OBJS* o = p.objects;
    // The second marker is placed only if the call for the first returned 0.
    if (dim_marker_place(p.d1, p.a, kEndSecond, &o->symbol_1) == 0)
        dim_marker_place(p.d2, p.a, kEndFirst, &o->symbol_2);
    const int16_t r = dim_point_position(c, p.d1, p.d2);
    double l;
    // With external_pos 9 the texts step aside rather than the line, so the chain's line stays
    // straight and can still be merged.
    const bool staggered_merge = merging(p) && s->external_pos == 9;
    if (r != 1) {
        flush_pending();
        l = s->extern_length;
    } else {
        l = (staggered_merge || cur_krd->dim_marker_flip == 0) ? s->extens_length : s->extern_length;
    }
    // Text between the ends: a merged chain takes the whole stretch without a gap, otherwise two
    // stubs point outwards and the space between the ends stays empty.
    if (r == 1) {
        const KRO_DD_POINT q1 = point_at_angle(p.d1, p.a + 180, l), q2 = point_at_angle(p.d2, p.a, l);
        if (staggered_merge) {
            merge_piece(p, q1, q2, nullptr, nullptr, &o->dimension_line1);
            return;
        }
        flush_pending();
        o->dimension_line1 = dim_line_emit(p.d1, q1);
        o->dimension_line2 = dim_line_emit(p.d2, q2);
    } else if (r == 4) {
        const KRO_DD_POINT q1 = point_at_angle(p.d1, p.a + 180, l);
        // one_ext_diml replaces the stub and the lead line by a single line through both ends.
        if (s->one_ext_diml) {
            o->dimension_line1 = dim_line_emit(q1, point_at_angle(p.d2, p.a, l));
        } else {
            o->dimension_line1 = dim_line_emit(p.d1, q1);
            o->dimension_line2 = dim_lead_line_emit(c, p.d2, kEndSecond, p.block, p.a, t);
        }
    } else {
        const KRO_DD_POINT q2 = point_at_angle(p.d2, p.a, l);
        if (s->one_ext_diml) {
            o->dimension_line1 = dim_line_emit(point_at_angle(p.d1, p.a + 180, l), q2);
        } else {
            o->dimension_line1 = dim_lead_line_emit(c, p.d1, kEndFirst, p.block, p.a, t);
            o->dimension_line2 = dim_line_emit(p.d2, q2);
        }
    }
}

// Makes all parts of one linear dimension from linear_parts: text, then extension lines, then
// markers and dimension line. dim_generate_linear and dim_edit_linear both end here, and both open
// the undo group around it.
void linear_emit(linear_parts& p) {
    const dim_setup_record* s = dim_setup_current();
    KRO_LINEAR_OBJS* o = p.objects;
    // lastext_sid belongs to the previous dimension and is needed to delete or restore its
    // extension line, so it is carried over the clearing of the ids.
    const int32_t shared = o->lastext_sid;
    std::memset(o, 0, 10 * sizeof(int32_t));
    o->lastext_sid = shared;
    const int16_t ext_mode = s->use_fix_ext ? 4 : 0;
    const int16_t rot = p.text_type ? s->external_rot : s->internal_rot;
    const double t = rot == 5 ? 0 : p.a;
    const bool has_text = dim_text_lines(p.block) > 0;
    if (has_text) dim_text_emit(p.block, t, p.text_at, &o->text);
    KRO_DD_POINT c = p.text_at;
    // Unless internal_pos is 1 the text stands off the line, so c is moved back by the same
    // distance: with a text size of 100 and an offset of 20, by 70 units. Without this the side
    // test and the lead line would start from the text's own level.
    if (s->internal_pos != 1) {
        if (p.text_type == 0 && s->internal_rot == 5 && p.a != 0)
            c = point_at_angle(p.text_at, p.a + 90, -dim_text_half_extent(p.a, p.block));
        else
            c = point_at_angle(p.text_at, t + 90, -(s->text_size / 2.0 + s->text_offset));
    }
    if (p.suppress != 13) {
        if (p.suppress != 11) o->extent_line1 = dim_extension_line(ext_mode, p.m1, p.e1);
        if (p.suppress != 12) o->extent_line2 = dim_extension_line(ext_mode, p.m2, p.e2);
    }
    // Reset before emission, so that a value found afterwards is a merged line flushed for this
    // dimension.
    cur_krd->dim_chain.x_sgid = 0;
    if (p.dim_type == 0)
        emit_inside_markers(p, c, t);
    else
        emit_outside_markers(p, c, t);
}

}  // namespace

// Turns the setup's orientation into a direction in degrees; an orientation not listed keeps the
// caller's current angle.
double dim_orientation_angle(KRO_DD_POINT m1, KRO_DD_POINT m2, double current) {
    dim_setup_record* s = dim_setup_current();
    switch (s->orientation) {
        case 5: return 0;
        case 6: return 90;
        case 7:
            // Tested first because the slope below would divide by zero. The slope is the same
            // whichever point comes first, so the order is settled later by dim_chain_order.
            if (m1.x == m2.x) return 90;
            return atan_slope_deg((static_cast<double>(m1.y) - m2.y) / (static_cast<double>(m1.x) - m2.x));
        // The folded angle is written back to the setup: 135 is stored as -45 and 200 as 20.
        case 8:
            while (s->rotation_angle > 90) s->rotation_angle -= 180;
            while (s->rotation_angle < -90) s->rotation_angle += 180;
            return s->rotation_angle;
        default: return current;
    }
}

// The ends are the feet of m1 and m2 on the line through l at angle a. l may lie anywhere along
// that line.
void dim_line_points(double a, KRO_DD_POINT l, KRO_DD_POINT m1, KRO_DD_POINT m2, KRO_DD_POINT* d1, KRO_DD_POINT* d2) {
    *d1 = dim_foot_at_angle(l, a, m1);
    *d2 = dim_foot_at_angle(l, a, m2);
}

// Tells where p lies along a to b: 3 before a, 4 beyond b, 1 between them or level with an end.
// Sideways distance does not count. For a (0,0), b (0,100) and p (5,120), turning by -90 gives x
// values of 120 for p and 100 for b, so the result is 4.
int16_t dim_point_position(KRO_DD_POINT p, KRO_DD_POINT a, KRO_DD_POINT b) {
    double dir;
    if (same(a, b)) {
        // Equal ends have no direction, so the one towards p is used. p then lies beyond them and
        // gives 4, unless it is the same point.
        if (same(p, a)) return 1;
        dir = seg_angle_deg(a.x, a.y, p.x, p.y);
    } else {
        dir = seg_angle_deg(a.x, a.y, b.x, b.y);
    }
    geo_rotate_point(&p.x, &p.y, a.x, a.y, -dir);
    geo_rotate_point(&b.x, &b.y, a.x, a.y, -dir);
    if (p.x < a.x) return 3;
    if (p.x > b.x) return 4;
    return 1;
}

// Sorts the points in place along the dimension's direction, drops those that fall together and
// returns how many remain at the front. switched is set when something moved but is not cleared
// here, so the caller has to start it at 0.
int dim_chain_order(KRO_DD_POINT* points, int n, double a, KRO_DD_POINT base, bool merge, int16_t* switched) {
    // Counts outside 2 to 49 come back with the points unsorted; 49 is also the size of the array
    // below.
    if (n < 2 || n > 49) return n;
    KRO_DD_POINT proj[49];
    for (int i = 0; i < n; ++i) proj[i] = dim_foot_at_angle(base, a, points[i]);
    // On a vertical line the feet share one x, so y has to order them.
    const bool by_y = a == 90;
    for (int pass = 0; pass < n - 1; ++pass)
        for (int i = 0; i + 1 < n - pass; ++i) {
            const bool later = by_y ? proj[i].y > proj[i + 1].y : proj[i].x > proj[i + 1].x;
            if (later) {
                // Point and foot are exchanged together, because the steps below compare each
                // point with its own foot.
                std::swap(proj[i], proj[i + 1]);
                std::swap(points[i], points[i + 1]);
                *switched = 1;
            }
        }
    const int32_t tolerance = dim_setup_current()->tolerance;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (kept > 0) {
            const double d = dist(proj[kept - 1], proj[i]);
            // Points with the same foot collapse in any case, and with merge also those closer
            // than the tolerance. For a tolerance of 10 and feet at 0, 6 and 50, two points
            // remain.
            if (d == 0 || (merge && d < tolerance)) {
                // Of two such points the one nearer the dimension line is kept, and its foot
                // becomes the one that the next point is compared with.
                if (dist(points[i], proj[i]) < dist(points[kept - 1], proj[kept - 1])) {
                    points[kept - 1] = points[i];
                    proj[kept - 1] = proj[i];
                }
                continue;
            }
        }
        points[kept] = points[i];
        proj[kept] = proj[i];
        ++kept;
    }
    return kept;
}

// Decides separately whether the markers (dim_type) and the text (text_type) go outside; 1 means
// outside.
void dim_text_fit(KRO_DD_POINT d1, KRO_DD_POINT d2, const KRO_DIM_LTEXT* block, int16_t* dim_type,
                  int16_t* text_type) {
    const dim_setup_record* s = dim_setup_current();
    const double room = dist(d1, d2);
    const double width = block_width(block);
    if (s->force_dim_ext == 1) {
        *dim_type = 1;
    } else {
        // The markers ask for four marker widths. Text in the line adds its width, text above it
        // only needs the larger of the two. With markers of 30 and a text of 200, that is 320 or
        // 200, so in a room of 250 the markers go outside in the first case and stay inside in the
        // second.
        double needed = 4 * cur_krd->dim_marker_width;
        if (s->force_text_ext != 1) {
            if (s->internal_pos == 1) needed += width;
            if (s->internal_pos == 2) needed = std::max(needed, width);
        }
        *dim_type = needed > room ? 1 : 0;
    }
    // internal_pos 0 keeps the text inside even when the setup forces texts out.
    if (s->internal_pos == 0)
        *text_type = 0;
    else if (s->force_text_ext == 1)
        *text_type = 1;
    else if (*dim_type == 1)
        *text_type = width >= static_cast<int32_t>(room) ? 1 : 0;
    else
        *text_type = 0;
}

// Finds the text's place from the ends, the setup and the choice made by dim_text_fit. stagger
// counts only for outside text that is set neither before d1 nor beyond d2.
KRO_DD_POINT dim_text_position(KRO_DD_POINT d1, KRO_DD_POINT d2, double a, int16_t text_type,
                               const KRO_DIM_LTEXT* block, int32_t stagger) {
    const dim_setup_record* s = dim_setup_current();
    KRO_DD_POINT out = midpoint(d1, d2, a);
    if (text_type == 0) {
        if (s->internal_pos == 2) {
            // Level text over a slanted line reaches further across it than its height, so its
            // half extent across the line is used in place of half the text size plus the offset.
            const double e = (s->internal_rot == 5 && a != 0) ? dim_text_half_extent(a, block)
                                                              : s->text_size / 2.0 + s->text_offset;
            out = point_at_angle(out, a + 90, e);
        }
        return out;
    }
    const double t = s->external_rot == 5 ? 0 : a;
    // Level text on a line steeper than 15 degrees is moved out by one more leader_length, leaving
    // room for a level piece of lead line.
    const bool shoulder = s->external_rot == 5 && std::fabs(a) > 15;
    const double half = block_width(block) / 2.0;
    if (s->external_pos == 3) {
        out = point_at_angle(d1, a + 180, s->extern_length);
        out = point_at_angle(out, t + 180, half);
        if (shoulder) out = point_at_angle(out, t + 180, s->leader_length);
    } else if (s->external_pos == 4) {
        // An extern_length of 50 and a text 80 wide put the text 90 from d2, so that its near edge
        // is 50 away.
        out = point_at_angle(d2, a, s->extern_length);
        out = point_at_angle(out, t, half);
        if (shoulder) out = point_at_angle(out, t, s->leader_length);
    } else {
        out = point_at_angle(out, t + 90, stagger);
        if (s->internal_pos != 2) out = point_at_angle(out, t + 90, s->text_size / 2.0);
    }
    if (s->internal_pos == 2) out = point_at_angle(out, t + 90, s->text_size / 2.0 + s->text_offset);
    return out;
}

// Ends the pending merged line and returns its id, whether it is drawn now or was on screen
// already; 0 means nothing was pending.
int32_t dim_chain_flush() {
    const int32_t before = cur_krd->dim_chain.x_sgid;
    flush_pending();
    return cur_krd->dim_chain.x_sgid != before ? cur_krd->dim_chain.x_sgid : 0;
}

// Generates one dimension of a single, continuous or baseline run. Between calls info carries the
// angle, the last line end and the text stagger, so the same record has to be passed on through a
// chain. Order, line ends and text are settled before the undo group opens, and the errors
// returned up to there leave nothing drawn.
int32_t dim_generate_linear(int16_t type, KRO_LINEAR_DIMENSION* dim) {
    const dim_setup_record* s = dim_setup_current();
    // A setup given whole through the interface is checked here, where it is used.
    if (!dim_setup_sound(s)) return KRO_ERROR;
    KRO_LINEAR_INFO& info = dim->info;
    const bool first = info.first_dim != 0;
    // The direction is set once by the first dimension; later ones reuse it so that the chain
    // stays parallel.
    if (first) {
        info.angle = dim_orientation_angle(dim->dim_pts, dim->dim_pts_a, info.angle);
        if (type != 5) {
            info.lastdline = dim->dim_pts_b;
            info.d_stag_center = 0;
        }
    }
    // Kept because dim_pts and dim_pts_a are sorted next, while the extension lines are still made
    // in the caller's order.
    const KRO_DD_POINT given1 = dim->dim_pts, given2 = dim->dim_pts_a;
    KRO_DD_POINT pts[2] = {dim->dim_pts, dim->dim_pts_a};
    info.switched = 0;
    // Fewer than two points remain when both have the same foot, which would give a dimension
    // without length.
    if (dim_chain_order(pts, 2, info.angle, dim->dim_pts_b, false, &info.switched) < 2) return KRO_ERROR;
    dim->dim_pts = pts[0];
    dim->dim_pts_a = pts[1];
    dim_line_points(info.angle, dim->dim_pts_b, dim->dim_pts, dim->dim_pts_a, &info.dline, &info.dline_a);
    if (dim_text_build(info.dline, info.dline_a, &info.text, kMeasureDistance) != 0) return KRO_ERROR;
    if (first && type != 5) {
        // The end belonging to the caller's second point is where the next dimension joins,
        // whichever way the points were sorted.
        const KRO_DD_POINT end = info.switched ? info.dline : info.dline_a;
        dim->dim_pts_b = info.lastdline = info.prevdline = end;
    }
    info.textcopy.text = info.text.text;
    dim_text_fit(info.dline, info.dline_a, &info.text, &info.dim_type, &info.text_type);
    // With these settings text leaves the line together with the markers, although dim_text_fit
    // may have kept it inside.
    if (s->internal_pos == 1 && s->external_pos == 9 && info.dim_type == 1) info.text_type = 1;
    int32_t stagger = s->extens_extens;
    if (type == 2) {
        // When markers or text don't fit, or the chain turns back, the line is first put back
        // level with the last one. With external_pos 9 only the text then moves, one step further
        // each time (80, then 160 for a step of 80); otherwise the whole line moves. Text that
        // fits inside sets the step back to 0.
        if (info.dim_type || info.text_type || (!first && info.switched != info.last_switched)) {
            dim_line_points(info.angle, info.lastdline, dim->dim_pts, dim->dim_pts_a, &info.dline, &info.dline_a);
            if (s->external_pos == 9)
                info.d_stag_center += s->stagger_dist;
            else
                stagger_line(info.angle, dim->dim_pts, dim->dim_pts_a, &info.dline, &info.dline_a);
        }
        if (info.text_type == 0) info.d_stag_center = 0;
        stagger = info.d_stag_center;
    } else if (type == 5 && !first) {
        // The measured points in the order given: the stagger moves away from them.
        KRO_DD_POINT e1 = info.switched ? info.dline_a : info.dline, e2 = info.switched ? info.dline : info.dline_a;
        // The line ends are paired with the points in the caller's order here and turned back into
        // direction order below.
        stagger_line(info.angle, given1, given2, &e1, &e2);
        info.dline = info.switched ? e2 : e1;
        info.dline_a = info.switched ? e1 : e2;
    }
    info.text_position = dim_text_position(info.dline, info.dline_a, info.angle, info.text_type, &info.text, stagger);
    // Taken afresh from the setup, because the checks below may add the first extension line to
    // what is left out.
    info.suppress = s->suppress_extens;
    info.ext_deleted = 0;
    undo_begin_group();
    // The pending merged line of a running chain is shown between dimensions (a chain that
    // nobody ends, as a macro's, is then whole on screen and in the file); it goes again,
    // in this dimension's undo step, before the chain draws it longer.
    if (type == 2 && !first && !dim_assoc_mode())
        dim_part_delete(cur_krd->dim_chain_shown, true);
    // Cleared for a first dimension too: the line shown by an earlier chain then stays in the
    // drawing and is no longer replaced.
    cur_krd->dim_chain_shown = 0;
    if (!first) {
        const KRO_DD_POINT e = info.switched ? info.dline_a : info.dline;
        const KRO_DD_POINT m = info.switched ? dim->dim_pts_a : dim->dim_pts;
        const KRO_DD_POINT r = type == 5 ? dim->dim_pts_b : info.lastdline;
        // Compares the new first extension line with the shared one, seen from the measured point
        // m. If m is at 0 and the old line ends at 50, a new end at 70 gives 4 and the shorter old
        // line is deleted; an end at 50 or less gives 1 and the new one is left out; an end at -20
        // gives 3 and both stay.
        const int16_t where = dim_point_position(e, m, r);
        if (where == 4) {
            dim_part_delete(info.lastext_sid, true);
            info.ext_deleted = 1;
        } else if (where == 1) {
            if (info.suppress == 0) info.suppress = 11;
            else if (info.suppress == 12) info.suppress = 13;
        }
    }
    if (type == 1) {
        cur_krd->dim_chain.mode = 0;
    } else if (type == 2) {
        if (first) cur_krd->dim_chain.mode = 1;
        // Saved before emission changes the chain, so that dim_edit_linear can draw this dimension
        // again from the same starting state.
        dim->d_cont_bak = cur_krd->dim_chain;
        dim->d_symsave_bak = cur_krd->dim_last_symbol;
    }
    linear_parts p{};
    p.type = type;
    p.dim_type = info.dim_type;
    p.text_type = info.text_type;
    p.switched = info.switched;
    p.suppress = info.suppress;
    p.m1 = given1;
    p.m2 = given2;
    // e1 and e2 follow the caller's order to match m1 and m2, while d1 and d2 stay in direction
    // order. Mixing them would cross the extension lines of a switched dimension.
    p.e1 = info.switched ? info.dline_a : info.dline;
    p.e2 = info.switched ? info.dline : info.dline_a;
    p.d1 = info.dline;
    p.d2 = info.dline_a;
    p.text_at = info.text_position;
    p.a = info.angle;
    p.block = &info.text;
    p.objects = &dim->objects;
    linear_emit(p);
    KRO_CONTINUOUS_INFO& chain = cur_krd->dim_chain;
    if (type == 2 && chain.mode == 2 && !dim_assoc_mode())
        cur_krd->dim_chain_shown = dim_line_emit(chain.start_pt, chain.end_pt);
    undo_end_group();
    return KRO_OK;
}

// Moves the line's ends so that the dimension line suits a text put at n. It first finds a point l
// that the line has to pass through, then slides each end along its own extension line to the foot
// of l.
void dim_edit_linear_text(KRO_DD_POINT n, KRO_DD_POINT m1, KRO_DD_POINT m2, KRO_DD_POINT* d1, KRO_DD_POINT* d2,
                          const KRO_DIM_LTEXT* block, double a) {
    const dim_setup_record* s = dim_setup_current();
    const int16_t where = dim_point_position(n, *d1, *d2);
    const int16_t mode = cur_krd->dim_chain.mode;
    // The pending merged line is shared with earlier dimensions, so text moved between the ends
    // leaves the line where it is.
    if (where == 1 && mode == 2) return;
    const bool outside = where != 1;
    const double t = (outside ? s->external_rot : s->internal_rot) == 5 ? 0 : a;
    int16_t dim_type = 0, fit = 0;
    dim_text_fit(*d1, *d2, block, &dim_type, &fit);
    KRO_DD_POINT l = n;
    bool level_only = false;
    if (s->internal_pos == 1 && (mode == 0 || outside)) {
        if (fit == 1) l = point_at_angle(n, a + 90, -dim_text_half_extent(a, block));
    } else if (!outside && s->internal_rot == 5) {
        l = point_at_angle(n, a + 90, -dim_text_half_extent(a, block));
        level_only = true;
    } else {
        // Text standing off the line: l goes back from the text by the distance it is normally
        // placed at.
        double g = s->text_size / 2.0 + s->text_offset;
        if (!outside && (fit == 1 || mode != 0)) g += s->extens_extens;
        l = point_at_angle(n, t + 90, -g);
    }
    if (outside && !level_only) {
        // Goes from the middle of the text to the edge facing the line: forwards when the text is
        // before d1, backwards when it is beyond d2.
        const double toward = where == 3 ? 1 : -1;
        l = point_at_angle(l, t, toward * block_width(block) / 2.0);
        if (s->external_rot == 5 && std::fabs(a) > 15) l.x = static_cast<int32_t>(l.x + toward * s->leader_length);
    }
    // An end lying on its measured point gives no extension line to slide along, so one at right
    // angles to the dimension is assumed.
    if (same(*d1, m1)) *d1 = point_at_angle(m1, a + 90, 1000);
    *d1 = foot(*d1, m1, l);
    if (same(*d2, m2)) *d2 = point_at_angle(m2, a + 90, 1000);
    *d2 = foot(*d2, m2, l);
}

// Draws an existing dimension again with its text at n. The old parts are deleted, the sharing of
// extension lines is judged again for the moved line, and the new parts are made, all in one undo
// step. dim_type is kept from the generation.
int32_t dim_edit_linear(int16_t type, KRO_LINEAR_DIMENSION* dim, KRO_DD_POINT n) {
    const dim_setup_record* s = dim_setup_current();
    KRO_LINEAR_INFO& info = dim->info;
    info.text.text = info.textcopy.text;
    info.suppress = s->suppress_extens;
    dim_edit_linear_text(n, dim->dim_pts, dim->dim_pts_a, &info.dline, &info.dline_a, &info.text, info.angle);
    undo_begin_group();
    dim_parts_delete_linear(&dim->objects);
    const bool later = info.first_dim == 0;
    const KRO_DD_POINT e = info.switched ? info.dline_a : info.dline;
    const KRO_DD_POINT m = info.switched ? dim->dim_pts_a : dim->dim_pts;
    if (type == 5) {
        // The earlier deletion is taken back first, so that the test below starts with the
        // previous extension line in place.
        if (info.ext_deleted) dim_part_restore(info.lastext_sid);
        info.ext_deleted = 0;
        if (later) {
            const int16_t where = dim_point_position(e, m, dim->dim_pts_b);
            if (where == 4) {
                dim_part_delete(info.lastext_sid, true);
                info.ext_deleted = 1;
            } else if (where == 1) {
                if (info.suppress == 0) info.suppress = 11;
                else if (info.suppress == 12) info.suppress = 13;
            }
        }
    } else {
        if (later) {
            const int16_t where = dim_point_position(e, m, info.lastdline);
            // The moved line no longer reaches beyond the shared extension line, so that one is
            // needed again. In case 4 it keeps the state it had.
            if (where == 3 || where == 1) {
                dim_part_restore(info.lastext_sid);
                info.ext_deleted = 0;
            }
            if (where == 1) {
                if (info.suppress == 0) info.suppress = 11;
                else if (info.suppress == 12) info.suppress = 13;
            }
        }
        if (type == 2) {
            // Goes back to the chain as it was before this dimension, or its piece would be merged
            // on top of the one from the first drawing.
            cur_krd->dim_chain = dim->d_cont_bak;
            cur_krd->dim_last_symbol = dim->d_symsave_bak;
        }
    }
    // Judged from where the text was put, not from whether it would fit, so a text dragged out
    // gets the outside rotation.
    info.text_type = dim_point_position(n, info.dline, info.dline_a) != 1 ? 1 : 0;
    info.text_position = n;
    // The measured points as the caller gave them: the first extension line's point first.
    const KRO_DD_POINT given1 = info.switched ? dim->dim_pts_a : dim->dim_pts;
    const KRO_DD_POINT given2 = info.switched ? dim->dim_pts : dim->dim_pts_a;
    linear_parts p{};
    p.type = type;
    p.dim_type = info.dim_type;
    p.text_type = info.text_type;
    p.switched = info.switched;
    p.suppress = info.suppress;
    p.m1 = given1;
    p.m2 = given2;
    p.e1 = info.switched ? info.dline_a : info.dline;
    p.e2 = info.switched ? info.dline : info.dline_a;
    p.d1 = info.dline;
    p.d2 = info.dline_a;
    p.text_at = n;
    p.a = info.angle;
    p.block = &info.text;
    p.objects = &dim->objects;
    linear_emit(p);
    undo_end_group();
    return KRO_OK;
}
