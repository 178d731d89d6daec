// Radial and diametric dimensions of circles and arcs, and the centre mark that they and
// the mark dimension draw: the line through the centre toward the picked point, whether
// markers and text fit inside the circle, where the text goes, and the lead out to it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "dimension/dimension.h"
#include "display/view_map.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// The corners are widened to double before the subtraction, so that two far-apart integer
// coordinates cannot overflow.
double block_width(const KRO_DIM_LTEXT* block) { return static_cast<double>(block->ext2.x) - block->ext1.x; }

// Both verticals count as right: 90 and 270 give true, 91 and 269 give false. The text placement,
// the lead direction and the side code all share this test, so a changed boundary moves all of
// them.
bool right_half(double a) {
    a = dim_norm360(a);
    return a <= 90 || a >= 270;
}

// The text's clearance from its line: the text of a dimension stands above the line.
double clearance() {
    const dim_setup_record* s = dim_setup_current();
    return s->text_size / 2.0 + s->text_offset;
}

// Everything the emission of a radial or diametric dimension reads.
struct round_parts {
    // For a diameter, d1 and d2 are the opposite ends of the line; for a radius both are the one
    // point on the circle. The emitters fill this struct by position, so the order of the fields
    // matters.
    KRO_DD_POINT c, d1, d2, text_at;
    int32_t r;
    double a;
    int16_t dim_type;
    bool radial;
    KRO_DIM_LTEXT* block;
};

// The text emitted at its place and the lead point: where a lead from the dimension
// meets the text.
KRO_DD_POINT emit_text(const round_parts& p, bool inside, int32_t ids[4]) {
    const dim_setup_record* s = dim_setup_current();
    const int16_t code = inside ? s->internal_rot : s->external_rot;
    // Half turns are taken off until the angle is at most 90, so the text is not upside down: 135
    // becomes -45.
    double t = dim_norm360(p.a);
    while (t > 90) t -= 180;
    if (code == 5) t = 0;
    KRO_DD_POINT lead = p.text_at;
    if (s->internal_pos == 2) {
        // This must match the condition under which the two placement functions shift by
        // dim_text_half_extent; otherwise the lead point misses the line.
        const bool sloped_flat = inside && s->internal_rot == 5 && p.a != 0 && !(p.radial && s->rad_int_text_loc != 0);
        if (sloped_flat) {
            const double side = right_half(p.a) ? p.a + 90 : p.a - 90;
            lead = point_at_angle(p.text_at, side + 180, dim_text_half_extent(p.a, p.block));
        } else {
            // With a = 135 the placement moved the text toward 135 - 90 = 45; here t is -45, so
            // the way back is -45 + 90 + 180 = 225.
            lead = point_at_angle(p.text_at, t + 90 + 180, clearance());
        }
    }
    if (dim_text_lines(p.block) > 0) dim_text_emit(p.block, t, p.text_at, ids);
    return lead;
}

// The lead from the dimension's end to a text outside: straight, or with a horizontal
// shoulder under the text of a steep dimension.
void emit_lead(const round_parts& p, KRO_DD_POINT lead, int32_t* to_text, int32_t* shoulder_id) {
    const dim_setup_record* s = dim_setup_current();
    double q = p.a;
    bool shoulder = false;
    if (s->external_rot == 5) {
        q = dim_side_of(p.c, lead) == 4 ? 0 : 180;
        shoulder = dim_steep(p.a);
    }
    // With q = 0, the lead at x = 100, a text 40 wide and a leader length of 10, e falls at 80 and
    // the shoulder's end at 70, where the sloping line from d1 then arrives.
    KRO_DD_POINT e = point_at_angle(lead, q + 180, block_width(p.block) / 2);
    if (shoulder) {
        const KRO_DD_POINT f = point_at_angle(e, q + 180, s->leader_length);
        dim_store_id(shoulder_id, dim_line_emit(e, f));
        e = f;
    }
    dim_store_id(to_text, dim_line_emit(p.d1, e));
}

// The line between two ends cut around the text's box: the near piece and the far one,
// a piece of zero length left out; one whole line when the line misses the box.
void cut_around_text(KRO_DD_POINT from, KRO_DD_POINT to, const KRO_DIM_LTEXT* block, int32_t* first,
                     int32_t* second) {
    // The clip moves g1 and g2 to where the line enters and leaves the box. For a line from x = 0
    // to 100 and a box from 40 to 60, the pieces run from 0 to 40 and from 100 to 60. An end
    // already inside the box does not move, and its piece is dropped with its id left as the
    // caller set it.
    KRO_DD_POINT g1 = from, g2 = to;
    if (clip_segment_box(&g1.x, &g1.y, &g2.x, &g2.y, block->ext1.x, block->ext1.y, block->ext2.x, block->ext2.y) ==
        0) {
        dim_store_id(first, dim_line_emit(from, to));
        return;
    }
    if (g1.x != from.x || g1.y != from.y) dim_store_id(first, dim_line_emit(from, g1));
    if (g2.x != to.x || g2.y != to.y) dim_store_id(second, dim_line_emit(to, g2));
}

}  // namespace

// Gives 4 for the right side, with points straight above or below c included, and 3 for the left.
int16_t dim_side_of(KRO_DD_POINT c, KRO_DD_POINT p) { return right_half(dim_dir(c, p)) ? 4 : 3; }

// Steep means more than 15 degrees away from the horizontal on either side; 15, 165, 195 and 345
// themselves are not steep.
bool dim_steep(double a) {
    a = dim_norm360(a);
    return (a > 15 && a < 165) || (a > 195 && a < 345);
}

// The ids pointer needs six consecutive slots: the horizontal stroke, the vertical one, then the
// axis lines at 0, 90, 180 and 270 degrees. Slots of strokes that are not drawn keep their old
// value, so the caller clears them first.
void dim_center_mark(KRO_DD_POINT c, int32_t r, int32_t ids[6]) {
    const dim_setup_record* s = dim_setup_current();
    if (s->center_mark == 0) return;
    const int32_t m = s->mark_size;
    dim_store_id(&ids[0], dim_line_emit({c.x - m, c.y}, {c.x + m, c.y}));
    dim_store_id(&ids[1], dim_line_emit({c.x, c.y - m}, {c.x, c.y + m}));
    // The axis lines start 2m from the centre and end m beyond the circle: with m = 10 and r =
    // 100, from 20 to 110. When 2m reaches the radius no stretch inside the circle is left, and
    // only the cross is drawn.
    if (s->center_mark != 15 || 2.0 * m >= r) return;
    for (int i = 0; i < 4; ++i) {
        const double a = 90.0 * i;
        dim_store_id(&ids[2 + i], dim_line_emit(point_at_angle(c, a, 2.0 * m), point_at_angle(c, a, static_cast<double>(r) + m)));
    }
}

// The text block must be built first, since its width decides the fit. The marker width comes from
// dim_marker_load, which therefore has to run before this; it is 0 when no marker is set, and then
// only the text's width counts.
void dim_diametric_text_place(KRO_DIAMETRIC_INFO* info, KRO_DD_POINT c) {
    const dim_setup_record* s = dim_setup_current();
    const double a = info->angle, w = block_width(&info->text);
    const double diameter = 2.0 * info->radius, mw = cur_krd->dim_marker_width;
    info->dim_type = (s->force_dim_ext == 1 || diameter < 4 * mw) ? 1 : 0;
    bool outside = s->force_text_ext == 1 || info->dim_type == 1;
    if (!outside) {
        // Text in the line shares the length with the markers, while text above it only has to be
        // no wider than the diameter. With markers 10 wide and a text of 50, the first needs 40 +
        // 50 = 90 and the second the larger of 40 and 50.
        double needed = 4 * mw;
        if (s->internal_pos == 1) needed += w;
        if (s->internal_pos == 2) needed = std::max(needed, w);
        outside = needed > diameter;
    }
    KRO_DD_POINT p;
    double t = a;
    if (outside) {
        // The point goes out along the dimension, then half the text's width along the text's own
        // direction, so that the text's near edge and not its middle meets the lead. A shoulder
        // adds its length: width 40 and leader 10 give 20 + 10 = 30.
        p = point_at_angle(info->dpoints, a, s->extern_length);
        bool shoulder = false;
        if (s->external_rot == 5) {
            t = right_half(a) ? 0 : 180;
            shoulder = dim_steep(a);
        }
        p = point_at_angle(p, t, w / 2);
        if (shoulder) p = point_at_angle(p, t, s->leader_length);
    } else {
        p = {(info->dpoints.x + info->dpoints_a.x) / 2, (info->dpoints.y + info->dpoints_a.y) / 2};
    }
    (void)c;
    // The sign keeps the shift upward on both sides: 45 + 90 = 135 and 135 - 90 = 45 both point
    // up. Horizontal text beside a sloped line takes a distance worked out from the angle and the
    // block instead of the fixed clearance.
    if (s->internal_pos == 2) {
        const double sign = right_half(a) ? 90 : -90;
        if (!outside && s->internal_rot == 5 && a != 0)
            p = point_at_angle(p, a + sign, dim_text_half_extent(a, &info->text));
        else
            p = point_at_angle(p, t + sign, clearance());
    }
    info->text_position = p;
}

// Works like the diametric placement, but with half the marker room, as a radius carries a marker
// at one end only.
void dim_radial_text_place(KRO_RADIAL_INFO* info, KRO_DD_POINT c) {
    const dim_setup_record* s = dim_setup_current();
    const double a = info->angle, w = block_width(&info->text);
    const double r = info->radius, mw = cur_krd->dim_marker_width;
    info->dim_type = (s->force_dim_ext == 1 || r < 2 * mw) ? 1 : 0;
    bool outside = s->force_text_ext == 1 || info->dim_type == 1;
    if (!outside) {
        double needed;
        if (s->rad_int_text_loc != 0) {
            // Here the text stands beyond the centre, away from d1, and must fit into the radius
            // together with its leader: width 40 and leader 10 need 50.
            needed = std::max(2 * mw, w + s->leader_length);
        } else {
            needed = 2 * mw;
            if (s->internal_pos == 1) needed += w;
            if (s->internal_pos == 2) needed = std::max(needed, w);
        }
        outside = needed > r;
    }
    const int16_t code = outside ? s->external_rot : s->internal_rot;
    const double t = code == 5 ? (right_half(a) ? 0 : 180) : a;
    KRO_DD_POINT p;
    if (outside) {
        p = point_at_angle(info->dpoints, a, s->extern_length);
        p = point_at_angle(p, t, w / 2);
        if (s->external_rot == 5 && dim_steep(a)) p = point_at_angle(p, t, s->leader_length);
    } else if (s->rad_int_text_loc == 0) {
        p = point_at_angle(c, a, r / 2);
    } else {
        // The text's near edge ends up one leader length from the centre; dim_radial_emit fills
        // that gap with the lead line.
        p = point_at_angle(c, t + 180, s->leader_length + w / 2);
    }
    if (s->internal_pos == 2) {
        const double sign = right_half(a) ? 90 : -90;
        // The text across the centre is left out here because it takes the plain clearance, just
        // as emit_text leaves it out when it goes back to the line.
        if (!outside && s->internal_rot == 5 && s->rad_int_text_loc == 0 && a != 0)
            p = point_at_angle(p, a + sign, dim_text_half_extent(a, &info->text));
        else
            p = point_at_angle(p, t + sign, clearance());
    }
    info->text_position = p;
}

void dim_diametric_emit(KRO_DIAMETRIC_DIMENSION* dim) {
    const dim_setup_record* s = dim_setup_current();
    KRO_DIAMETRIC_INFO& info = dim->info;
    KRO_DIAMETRIC_OBJS& o = dim->objects;
    // Ids from an earlier emission are forgotten here, not deleted, so old parts must be removed
    // beforehand. Parts not drawn keep 0, as do all lines in associative mode.
    std::memset(&o, 0, sizeof o);
    const round_parts p{dim->dim_pts_a, info.dpoints, info.dpoints_a, info.text_position, info.radius, info.angle,
                        info.dim_type, false, &info.text};
    // The side is found again from the text's position, as the placement does not record its
    // choice; a text exactly on the circle counts as outside. A changed text_position thus changes
    // which lines are drawn.
    const bool outside = dim_dist(p.text_at, p.c) >= p.r;
    const KRO_DD_POINT lead = emit_text(p, !outside, &o.text);
    if (p.dim_type == 1) {
        // The same point takes kEndFirst here and kEndSecond when the line runs inside, so a
        // marker with dim_marker_flip set turns by 180 degrees between the two cases.
        dim_marker_place(p.d1, p.a, kEndFirst, &o.symbol_1);
        if (!outside) {
            o.external_line1 = dim_line_emit(p.d1, point_at_angle(p.d1, p.a, s->extern_length));
            return;
        }
    } else {
        // The box is read after emit_text has handed the block to dim_text_emit by a non-const
        // pointer, so the text emission should stay ahead of the cut.
        if (s->internal_pos == 1 && !outside && dim_text_lines(p.block) > 0)
            cut_around_text(p.d1, p.d2, p.block, &o.internal_line1, &o.internal_line2);
        else
            o.internal_line1 = dim_line_emit(p.d1, p.d2);
        dim_marker_place(p.d1, p.a, kEndSecond, &o.symbol_1);
        dim_marker_place(p.d2, p.a, kEndFirst, &o.symbol_2);
    }
    if (!outside) return;
    dim_center_mark(p.c, p.r, &o.center_mark);
    emit_lead(p, lead, &o.external_line1, &o.external_line2);
}

void dim_radial_emit(KRO_RADIAL_DIMENSION* dim) {
    const dim_setup_record* s = dim_setup_current();
    KRO_RADIAL_INFO& info = dim->info;
    KRO_RADIAL_OBJS& o = dim->objects;
    std::memset(&o, 0, sizeof o);
    const round_parts p{dim->dim_pts_a, info.dpoints, info.dpoints, info.text_position, info.radius, info.angle,
                        info.dim_type, true, &info.text};
    const bool inside = dim_dist(p.text_at, p.c) < p.r;
    const KRO_DD_POINT lead = emit_text(p, inside, &o.text);
    if (p.dim_type == 1) {
        dim_marker_place(p.d1, p.a, kEndFirst, &o.symbol);
        if (inside) {
            o.external_line = dim_line_emit(p.d1, point_at_angle(p.d1, p.a, s->extern_length));
            return;
        }
    } else {
        // The line from the centre stays whole when the text is outside or beyond the centre,
        // since the text does not stand in it.
        if (!inside || s->rad_int_text_loc != 0) {
            o.internal_line1 = dim_line_emit(p.c, p.d1);
            if (inside) {
                // The text stands across the centre: a lead joins it to the centre.
                double q = p.a;
                // The angle q points from the text back to the centre: a horizontal text on the
                // right goes back toward 180, one on the left toward 0. Otherwise the dimension's
                // own angle already points that way.
                if (s->internal_rot == 5) q = dim_side_of(p.c, lead) == 4 ? 180 : 0;
                const KRO_DD_POINT e = point_at_angle(lead, q, block_width(p.block) / 2);
                const KRO_DD_POINT f = point_at_angle(e, q, s->leader_length);
                o.lead_line = dim_line_emit(e, f);
                o.external_line = dim_line_emit(p.c, f);
            }
        } else if (s->internal_pos == 1 && dim_text_lines(p.block) > 0) {
            cut_around_text(p.c, p.d1, p.block, &o.internal_line1, &o.internal_line2);
        } else {
            o.internal_line1 = dim_line_emit(p.c, p.d1);
        }
        dim_marker_place(p.d1, p.a, kEndSecond, &o.symbol);
    }
    if (inside) return;
    dim_center_mark(p.c, p.r, &o.center_mark);
    emit_lead(p, lead, &o.external_line, &o.lead_line);
}

// Returns -99 for an id that cannot be read, a deleted object or a kind that is not accepted. In
// the last case the centre has already been written, so callers must check the result before using
// it.
int16_t dim_round_object(int32_t id, KRO_DD_POINT* centre, int32_t* radius, bool any_kind) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || h == nullptr || (h->flags & OBJ_DELETED) != 0) return -99;
    *centre = {h->pos_x, h->pos_y};
    if (h->type == KIND_CIRCLE) {
        *radius = circle_data_read(obj_data(h)).radius;
        return 0;
    }
    if (h->type == KIND_ARC) {
        *radius = arc_data_read(obj_data(h)).radius;
        return 0;
    }
    if (h->type != KIND_ELLIPSE && !any_kind) return -99;
    // No command makes ellipses; an object of another kind is measured by its first word.
    int32_t v = 0;
    std::memcpy(&v, obj_data(h), sizeof v);
    geo_distance_int(h->pos_x, h->pos_y, v, v, radius);
    return 0;
}

// Type 8 reads the record as radial and any other value as diametric, so the type must match the
// record passed. The order is fixed: the angle gives the end points, the built text gives the
// width for the placement, and the emission reads the placed position.
int32_t dim_generate_round(int16_t type, void* record) {
    const bool radial = type == 8;
    auto* rad = static_cast<KRO_RADIAL_DIMENSION*>(record);
    auto* dia = static_cast<KRO_DIAMETRIC_DIMENSION*>(record);
    const int32_t seg = radial ? rad->seg_id : dia->seg_id;
    KRO_DD_POINT c{};
    int32_t r = 0;
    if (dim_round_object(seg, &c, &r, false) != 0 || r <= 0) return KRO_ERROR;
    if (dim_assoc_mode()) {
        const KRO_DD_POINT zero{0, 0}, far{radial ? r : 2 * r, 0};
        KraAddGeometryPrimitive(&zero, &far);
    }
    if (radial) {
        KRO_RADIAL_INFO& info = rad->info;
        rad->dim_pts_a = c;
        info.radius = r;
        info.angle = dim_dir(c, rad->dim_pts);
        info.dpoints = point_at_angle(c, info.angle, r);
        if (dim_text_build({r, 0}, {0, 0}, &info.text, kMeasureRadius) != 0) return KRO_ERROR;
        info.textcopy = info.text;
        dim_radial_text_place(&info, c);
        // The group gathers the lines, markers and text into one undo step.
        undo_begin_group();
        dim_radial_emit(rad);
        undo_end_group();
        return KRO_OK;
    }
    KRO_DIAMETRIC_INFO& info = dia->info;
    dia->dim_pts_a = c;
    info.radius = r;
    // The direction runs from the picked point to the centre, the reverse of the radial case, so
    // dpoints lies across from the pick. With the centre at 0,0, a pick at 10,0 and r = 50, the
    // angle is 180, dpoints is -50,0 and dpoints_a is 50,0.
    info.angle = dim_dir(dia->dim_pts, c);
    info.dpoints = point_at_angle(c, info.angle, r);
    info.dpoints_a = point_at_angle(c, info.angle + 180, r);
    // The points passed span only r, as for a radius; the measure kind is what marks this text as
    // a diameter.
    if (dim_text_build({r, 0}, {0, 0}, &info.text, kMeasureDiameter) != 0) return KRO_ERROR;
    info.textcopy = info.text;
    dim_diametric_text_place(&info, c);
    undo_begin_group();
    dim_diametric_emit(dia);
    undo_end_group();
    return KRO_OK;
}
