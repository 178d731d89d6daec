// Leaders, centre marks and ordinate dimensions: the dimensions drawn along a polyline
// of the user's points (a leader with its text at the end, an ordinate with the distance
// of its point from an origin) and the centre mark of a circle on its own.
#include <cmath>
#include <vector>
#include <cstring>

#include "api/api_builders.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "dimension/dimension.h"
#include "geometry/geo2d.h"
#include "kra.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "store/undo.h"

namespace {

// Upper limit that points_usable sets on a leader's or ordinate's points; 50 is still accepted, 51
// is refused before anything is drawn.
constexpr int kMaxLeaderPoints = 50;

// Leaders and marks are plain objects also in associative mode: the mode is off while
// they are made.
struct plain_objects {
    // The mode found at construction; it stays 0 when no settings record exists.
    int16_t kept = 0;
    plain_objects() {
        if (cur_settings != nullptr) {
            kept = cur_settings->assoc_mode;
            cur_settings->assoc_mode = 0;
        }
    }
    // Runs on each way out of the scope, so an error return after the mode was switched off also
    // puts the user's mode back.
    ~plain_objects() {
        if (cur_settings != nullptr) cur_settings->assoc_mode = kept;
    }
};

}  // namespace

// Draws one polyline with the setup's dimension layer, line style, width and colour, and returns
// its id, or 0 on failure. With open_group set, success leaves the undo group open for the parts
// that follow, and the caller has to close it; after a failure no group is left open. xs[0] and
// ys[0] are read unchecked, so n must be at least 1.
int32_t dim_polyline(const int32_t* xs, const int32_t* ys, int n, bool open_group) {
    const dim_setup_record* s = dim_setup_current();
    const KRO_DD_POINT first{xs[0], ys[0]};
    if (KroObjStartline(&first, s->dimens_layer, s->dim_line_style, s->dim_line_width, s->dimens_color) != KRO_OK)
        return 0;
    for (int i = 1; i < n; ++i) {
        const KRO_DD_POINT p{xs[i], ys[i]};
        if (KroObjAddtoline(&p, static_cast<int16_t>(KRO_DRAWTO)) == KRO_ERROR) return 0;
    }
    // Opened just before the object is finished, so that the returns above have no group to close.
    if (open_group) undo_begin_group();
    const int32_t id = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE),
                                     static_cast<int16_t>(KRO_OBJECT_COLOR));
    // No object came out of it, so the group opened a moment ago is closed here and the caller
    // must not close it again.
    if (id <= 0) {
        if (open_group) undo_end_group();
        return 0;
    }
    return id;
}

namespace {

// A text of blanks only is no text.
bool blank_text(const KRO_DIM_LTEXT* block) {
    // A block without lines also counts as blank, because the loop is not entered. Only the space
    // character is skipped: a tab makes it a text.
    const int n = dim_text_lines(block);
    for (int i = 0; i < n; ++i)
        for (const char* c = dim_text_line(block, i)->str; *c; ++c)
            if (*c != ' ') return false;
    return true;
}

// Two points are the minimum because the callers read the first segment (points 0 and 1) and the
// last one (points n-2 and n-1).
bool points_usable(int16_t count, const int32_t* xs, const int32_t* ys) {
    return xs != nullptr && ys != nullptr && count >= 2 && count <= kMaxLeaderPoints;
}

}  // namespace

// Gives the rotation of the text at a leader's end, in degrees from 0 up to below 360, chosen so
// that the text does not stand on its head.
double dim_leader_text_angle(double last_segment) {
    const dim_setup_record* s = dim_setup_current();
    if (s->internal_rot == 5) return 0;
    // Alignment 9 runs the text along the last segment, other values turn it across. With 9 a
    // segment at 135 folds to -45 and returns 315; with another value a segment at 30 gives 120,
    // then -60, then 300. Exactly 90 stays 90, while -90 becomes 270.
    double t = s->ord_text_align == 9 ? last_segment : last_segment + 90;
    while (t > 90) t -= 180;
    while (t < -90) t += 180;
    if (t < 0) t += 360;
    return t;
}

// Builds the leader line if there is none yet, then the marker and the text, all in one undo
// group. A caller that already owns a line passes its id in objects.leader_line, and that line is
// left as it is.
int32_t dim_generate_leader(KRO_LEADER_DIMENSION* dim, const int32_t* xs, const int32_t* ys, int16_t recorded) {
    // The marker goes to the first point and the text to the last: both are needed, also
    // when the leader line exists already.
    if (!points_usable(dim->point_count, xs, ys)) return KRO_ERROR;
    // Stands after the point check and before the first object is made, so that line, marker and
    // text all come out as plain objects.
    plain_objects plain;
    const int n = dim->point_count;
    KRO_LEADER_OBJS& o = dim->objects;
    if (o.leader_line == 0) {
        o.leader_line = dim_polyline(xs, ys, n, true);
        if (o.leader_line == 0) return KRO_ERROR;
    } else {
        // dim_polyline opens the group in the other branch; here it has to be opened by hand, so
        // that the single undo_end_group at the bottom matches on both paths.
        undo_begin_group();
    }
    // The recorder is let run just for the text call and is paused again before the marker and
    // text are drawn. The value handed back in again is not used.
    if (recorded) {
        int16_t again = 0;
        macro_record_resume(recorded);
        dim_record_leader_text(&dim->info.text);
        macro_record_pause(&again);
    }
    const KRO_DD_POINT p0{xs[0], ys[0]}, p1{xs[1], ys[1]};
    const KRO_DD_POINT before{xs[n - 2], ys[n - 2]}, last{xs[n - 1], ys[n - 1]};
    // The marker is turned along the first segment, seen from the first point towards the second.
    dim->info.angle = dim_dir(p0, p1);
    dim_marker_place(p0, dim->info.angle, kEndFirst, &o.symbol);
    // The last segment has two uses: its direction e carries the text outwards from the last
    // point, and t, derived from e, is the text's own rotation.
    const double e = dim_dir(before, last);
    const double t = dim_leader_text_angle(e);
    // Cleared first, so that a leader without text does not keep the text ids of an earlier run.
    o.text = o.text_a = o.text_b = o.text_c = 0;
    if (dim_text_lines(&dim->info.text) > 0 && !blank_text(&dim->info.text)) {
        dim_text_layout(&dim->info.text, t);
        // Despite its name, symbol_point holds the place of the text: the last point moved on
        // along the last segment by the offset for this block. Without text it is simply the last
        // point.
        dim->info.symbol_point = point_at_angle(last, e, dim_leader_text_offset(&dim->info.text, t, e));
        dim_text_emit(&dim->info.text, t, dim->info.symbol_point, &o.text);
    } else {
        dim->info.symbol_point = last;
    }
    undo_end_group();
    return KRO_OK;
}

// Draws the centre mark at dim_pts, using the radius r of the round object seg_id. If seg_id gives
// no such object, the function returns before the ids in objects are cleared.
int32_t dim_generate_mark(KRO_MARK_DIMENSION* dim) {
    KRO_DD_POINT centre{};
    int32_t r = 0;
    if (dim_round_object(dim->seg_id, &centre, &r, true) != 0) return KRO_ERROR;
    plain_objects plain;
    std::memset(&dim->objects, 0, sizeof dim->objects);
    undo_begin_group();
    dim_center_mark(dim->dim_pts, r, &dim->objects.center_mark);
    undo_end_group();
    return KRO_OK;
}

// Finds where the endless line through a point at angle a crosses the leader. Segments are tried
// from the first on and the first hit wins; without a hit *at is left untouched.
bool dim_ordinate_meets_leader(KRO_DD_POINT through, double a, const int32_t* xs, const int32_t* ys, int n,
                               KRO_DD_POINT* at) {
    // The 1000 units only give the line a second point to fix its direction; they do not limit how
    // far away a crossing may be.
    const KRO_DD_POINT q = point_at_angle(through, a, 1000);
    for (int i = 0; i + 1 < n; ++i) {
        int32_t x = 0, y = 0;
        int16_t within = 0;
        if (geo_intersect_lines(through.x, through.y, q.x, q.y, xs[i], ys[i], xs[i + 1], ys[i + 1], &x, &y, &within) !=
            0)
            continue;
        // The crossing is computed with the segment's endless line, so the box test decides
        // whether it lies on the segment itself. For a line along y = 0 and a segment from (5,-5)
        // to (5,5) the hit is (5,0); were the segment to run from (5,10) to (5,20), (5,0) falls
        // outside its box and the next segment is tried.
        if (geo_point_in_box(x, y, xs[i], ys[i], xs[i + 1], ys[i + 1])) {
            *at = {x, y};
            return true;
        }
    }
    return false;
}

// Makes the text, dimension line and marker of an ordinate whose leader line exists already. It
// relies on the caller having set info.dline, info.angle and info.text, on at least two points,
// and on an undo group being open.
void dim_ordinate_emit(KRO_ORDINATE_DIMENSION* dim, const int32_t* xs, const int32_t* ys) {
    const dim_setup_record* s = dim_setup_current();
    KRO_ORDINATE_OBJS& o = dim->objects;
    KRO_ORDINATE_INFO& info = dim->info;
    // leadline is left out on purpose: the caller has just stored the new line's id there.
    o.dimline = o.symbol = o.text = o.text_a = o.text_b = o.text_c = 0;
    const int n = dim->point_count;
    const KRO_DD_POINT l1{xs[n - 2], ys[n - 2]}, l2{xs[n - 1], ys[n - 1]};
    double t = 0;
    if (s->internal_rot != 5) {
        // The start is the axis angle, not the leader's direction. An axis at 45 with an alignment
        // other than 10 gives 135, folded to -45.
        t = s->ord_text_align == 10 ? info.angle : info.angle + 90;
        while (t > 90) t -= 180;
    }
    const double lead = dim_dir(l1, l2);
    if (dim_text_lines(&info.text) > 0) {
        dim_text_layout(&info.text, t);
        const KRO_DD_POINT centre = point_at_angle(l2, lead, dim_leader_text_offset(&info.text, t, lead));
        dim_text_emit(&info.text, t, centre, &o.text);
    }
    KRO_DD_POINT meet{};
    // Where the dimension line would miss the leader, neither it nor its marker is drawn, and
    // dline_a equal to dline records that it has no length. The text is already made by then.
    if (!dim_ordinate_meets_leader(info.dline, info.angle, xs, ys, n, &meet)) {
        info.dline_a = info.dline;
        return;
    }
    info.dline_a = meet;
    // dline_a is stored before this test, so the meeting point is known even when the setup wants
    // no dimension lines.
    if (s->ord_dim_lines != 1) return;
    const double f = dim_dir(info.dline, info.dline_a);
    // The line runs on past the leader by extens_length, while the marker sits at the meeting
    // point itself.
    o.dimline = dim_line_emit(info.dline, point_at_angle(info.dline_a, f, s->extens_length));
    dim_marker_place(info.dline_a, f, kEndSecond, &o.symbol);
}

// Returns 2n numbers, all x values first and then all y values, with the first point moved towards
// the second by the extension offset. The caller finds the y values at position n.
std::vector<int32_t> dim_ordinate_lead(const int32_t* xs, const int32_t* ys, int n) {
    std::vector<int32_t> out(xs, xs + n);
    out.insert(out.end(), ys, ys + n);
    const dim_setup_record* s = dim_setup_current();
    if (n < 2) return out;
    const KRO_DD_POINT p{xs[0], ys[0]}, q{xs[1], ys[1]};
    // Shortened only if the first segment is longer than the offset; otherwise the start would
    // land on or beyond the second point. With an offset of 10, a segment from (0,0) to (100,0)
    // starts at (10,0), and one of length 10 stays whole. The doubles keep the differences from
    // overflowing.
    if (std::hypot(double(q.x) - p.x, double(q.y) - p.y) > s->extens_offset) {
        const KRO_DD_POINT pulled = point_at_angle(p, dim_dir(p, q), s->extens_offset);
        out[0] = pulled.x;
        out[static_cast<size_t>(n)] = pulled.y;
    }
    return out;
}

// Works in two stages: axis, foot point and text are settled in locals, and only then are the
// leader drawn and info filled. A failure in the first stage therefore leaves both the drawing and
// info unchanged.
int32_t dim_generate_ordinate(KRO_ORDINATE_DIMENSION* dim, const int32_t* xs, const int32_t* ys) {
    if (!points_usable(dim->point_count, xs, ys)) return KRO_ERROR;
    const dim_setup_record* s = dim_setup_current();
    KRO_ORDINATE_INFO& info = dim->info;
    const KRO_DD_POINT o = dim->origin_point;
    const KRO_DD_POINT axis_end = dim->origin_point_a;
    const bool same = o.x == axis_end.x && o.y == axis_end.y;
    // The axis is settled before anything is made: an aligned axis of one point fails the
    // dimension with no leader line left behind. The point is measured along the axis's
    // direction (a caller that gave no second point gets the orientation's direction).
    double angle;
    if (s->orientation == 7) {
        if (same) return KRO_ERROR;
        angle = dim_dir(o, axis_end);
    } else {
        angle = dim_orientation_angle(o, axis_end, info.angle);
    }
    // The measured value is the distance from the origin to this foot of the first point on the
    // axis, so how far the point lies off the axis does not matter.
    const KRO_DD_POINT normal = dim_foot_at_angle(o, angle, KRO_DD_POINT{xs[0], ys[0]});
    KRO_DIM_LTEXT text;
    if (dim_text_build(o, normal, &text, kMeasureOrdinate) != 0) return KRO_ERROR;
    // The point is measured where it was picked; its lead starts short of it by the
    // extension offset.
    const std::vector<int32_t> lead = dim_ordinate_lead(xs, ys, dim->point_count);
    const int32_t* lx = lead.data();
    const int32_t* ly = lead.data() + dim->point_count;
    // Opens the undo group that is closed after dim_ordinate_emit, so one undo step takes back the
    // whole ordinate.
    dim->objects.leadline = dim_polyline(lx, ly, dim->point_count, true);
    if (dim->objects.leadline == 0) return KRO_ERROR;
    info.dline = dim->dim_line_point;
    info.angle = angle;
    info.normal = normal;
    info.text = info.textcopy = text;
    // Gets the shortened leader, so the crossing is searched on the line as drawn.
    dim_ordinate_emit(dim, lx, ly);
    undo_end_group();
    return KRO_OK;
}

// Gives half the room a text takes up towards its neighbours in a row of ordinates; the sum for
// two neighbours is compared with the distance of their lead ends.
double dim_auto_text_clearance(const KRO_DIM_LTEXT* block, double lead) {
    const dim_setup_record* s = dim_setup_current();
    const double w = static_cast<double>(block->ext2.x) - block->ext1.x;
    const double h = static_cast<double>(block->ext2.y) - block->ext1.y;
    const double f = angle_fold_90(lead);
    if (s->internal_rot == 5) {
        // Level texts on horizontal leads are stacked, so height counts; on vertical leads they
        // stand side by side, so width counts. On slanted leads the result is 0, and two zeros
        // can't exceed a distance, so those texts are not staggered.
        if (f == 0) return h / 2;
        if (f == 90) return w / 2;
        return 0;
    }
    return s->ord_text_align == 9 ? h / 2 : w / 2;
}

// Draws one ordinate of a row: text beyond e, lead from p to e, and, when second is set, the
// dimension line from the previous ordinate to this one. The ids are also copied to made in the
// fixed order of the list below, with 0 for a part left out.
void dim_auto_ordinate_emit(KRO_DD_POINT p, KRO_DD_POINT e, bool second, KRO_DD_POINT previous, KRO_DD_POINT end,
                            KRO_DIM_LTEXT* block, double lead, KRO_AUTO_ORDINATE_OBJS* o, int32_t made[7]) {
    const dim_setup_record* s = dim_setup_current();
    o->leadline = o->dimline = o->symbol = o->text = o->text_a = o->text_b = o->text_c = 0;
    double t = 0;
    if (s->internal_rot != 5) {
        // Here the start is the lead's direction, so alignment 10 has to add 90, the reverse of
        // dim_ordinate_emit, which starts from the axis. A lead at 90 gives 180, folded to 0.
        t = s->ord_text_align == 10 ? lead + 90 : lead;
        while (t > 90) t -= 180;
    }
    if (dim_text_lines(block) > 0) {
        dim_text_layout(block, t);
        dim_text_emit(block, t, point_at_angle(e, lead, dim_leader_text_offset(block, t, lead)), &o->text);
    }
    o->leadline = dim_line_emit(point_at_angle(p, lead, s->extens_offset), e);
    if (second) {
        const double d = dim_dir(previous, end);
        o->dimline = dim_line_emit(previous, point_at_angle(end, d, s->extens_length));
        dim_marker_place(end, d, kEndSecond, &o->symbol);
    }
    const int32_t ids[7] = {o->leadline, o->dimline, o->symbol, o->text, o->text_a, o->text_b, o->text_c};
    std::memcpy(made, ids, sizeof ids);
}

// Makes one ordinate per point on a common row and reports each through the callback. On false,
// the ordinates before the failing point stay drawn and have been reported. No undo group is
// opened here.
bool dim_auto_ordinates(KRO_AUTO_ORDINATE_DIMENSION* dim, const KRO_DD_POINT* points, int n, double direction,
                        void (*made)(const int32_t ids[7], void* context), void* context) {
    const dim_setup_record* s = dim_setup_current();
    KRO_AUTO_ORDINATE_INFO& info = dim->info;
    info.origin = dim->dim_pts;
    info.origin_a = point_at_angle(info.origin, direction, 1000);
    // dim_pts_a fixes how far the row lies from the axis. With the origin at (0,0), direction 0
    // and dim_pts_a at (30,50), the foot is (30,0), the angle 90 and the distance 50, so the row
    // starts at (0,50).
    const KRO_DD_POINT f = dim_foot_at_angle(info.origin, direction, dim->dim_pts_a);
    // A point on the axis has no direction to its foot, so the perpendicular is set from the axis
    // instead.
    if (f.x == dim->dim_pts_a.x && f.y == dim->dim_pts_a.y) {
        info.dim_dist = 0;
        info.dline = info.origin;
        info.angle = direction + 90;
    } else {
        info.angle = dim_dir(f, dim->dim_pts_a);
        info.dim_dist = dim_dist(f, dim->dim_pts_a);
        info.dline = point_at_angle(info.origin, info.angle, info.dim_dist);
    }
    info.lastdline = info.dline;
    info.last_staggered = 0;
    KRO_DD_POINT last_lead{};
    double last_angle = 0;
    for (int i = 0; i < n; ++i) {
        const KRO_DD_POINT p = points[i];
        info.first_dim = i == 0 ? 1 : 0;
        info.normal = dim_foot_at_angle(info.origin, direction, p);
        if (dim_text_build(info.origin, info.normal, &info.text, kMeasureOrdinate) != 0) return false;
        info.textcopy = info.text;
        info.dline_a = point_at_angle(info.normal, info.angle, info.dim_dist);
        // A point lying on the row already has no direction of its own and takes the row's. Points
        // on either side of the row get opposite angles, which is why the stagger test compares
        // angles.
        info.lead_angle = (p.x == info.dline_a.x && p.y == info.dline_a.y) ? info.angle : dim_dir(p, info.dline_a);
        info.lead_pt = s->ord_dim_lines == 1 ? point_at_angle(info.dline_a, info.lead_angle, s->extens_extens)
                                             : info.dline_a;
        info.last_txt_dist = info.txt_dist;
        info.txt_dist = dim_auto_text_clearance(&info.text, info.lead_angle);
        // Texts that would overlap their neighbour's go out by the stagger, every other one.
        bool staggered = false;
        // Clearances of 40 and 45 with lead ends 60 apart overlap, as 85 > 60, so this text moves
        // out. The one after a moved text is not tested and stays in place. For the first point
        // txt_dist comes from before this row, hence i > 0.
        if (i > 0 && !info.last_staggered && info.lead_angle == last_angle &&
            info.last_txt_dist + info.txt_dist > dim_dist(last_lead, info.lead_pt)) {
            info.lead_pt = point_at_angle(info.lead_pt, info.lead_angle, s->stagger_dist);
            staggered = true;
        }
        // In associative mode both ends are registered before the parts are drawn; a result other
        // than 2 stops the row with nothing made for this point.
        if (dim_assoc_mode() && KraAddGeometryPrimitive(&info.dline, &info.dline_a) != 2) return false;
        int32_t ids[7];
        // For i > 0 lastdline is the previous ordinate's point on the row, so the dimension lines
        // join end to end.
        dim_auto_ordinate_emit(p, info.lead_pt, s->ord_dim_lines == 1 && i > 0, info.lastdline, info.dline_a,
                               &info.text, info.lead_angle, &dim->objects, ids);
        // ids is local to this pass of the loop, so the callback has to copy what it wants to
        // keep.
        made(ids, context);
        info.last_staggered = staggered ? 1 : 0;
        last_lead = info.lead_pt;
        last_angle = info.lead_angle;
        info.lastdline = info.dline_a;
    }
    return true;
}
