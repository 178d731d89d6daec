// Line textures: copies of a texture symbol along a segment, the last one cut square to
// the segment at its end.
#include <algorithm>
#include <cmath>

#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "display/draw_interface.h"
#include "kro_constants.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "textures/texture_build.h"
#include "textures/texture_generate.h"
#include "textures/texture_objects.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

int32_t rnd(double v) { return static_cast<int32_t>(std::lround(v)); }

// Angles run anticlockwise from the x axis, and each coordinate is rounded to a whole unit. From
// (0, 0), 90 degrees and distance 50 give (0, 50).
KRO_DD_POINT along(KRO_DD_POINT p, double degrees, double distance) {
    return {p.x + rnd(std::cos(degrees * kDeg) * distance), p.y + rnd(std::sin(degrees * kDeg) * distance)};
}

// The cut of the last copy: what lies on C's side of the line through A and B.
struct half_plane {
    KRO_DD_POINT a, b;
    // Holds -1 or 1, the answer half_plane_side gives for a point on the side to keep.
    int kept;
    bool keeps(double x, double y) const { return half_plane_side(a, b, x, y) == kept; }
};

bool line_meets(const half_plane& h, KRO_DD_POINT p, KRO_DD_POINT q, KRO_DD_POINT* at) {
    const double d1x = q.x - p.x, d1y = q.y - p.y, d2x = h.b.x - h.a.x, d2y = h.b.y - h.a.y;
    const double den = d1x * d2y - d1y * d2x;
    if (den == 0) return false;
    // u is the share of the way from p to q at which the endless line is met. For (0,0) to (10,0)
    // and a line through (4,5) and (4,-5), den is -100 and u is 0.4, so the cut is at (4,0). u is
    // not limited to 0..1; the caller asks only when p and q lie on different sides.
    const double u = ((h.a.x - p.x) * d2y - (h.a.y - p.y) * d2x) / den;
    *at = {rnd(p.x + u * d1x), rnd(p.y + u * d1y)};
    return true;
}

// A circle or arc cut by the line: the arcs on the kept side, or whole.
void cut_circle(const half_plane& h, const region_circle& c, bool* whole, std::vector<std::pair<double, double>>* arcs) {
    arcs->clear();
    *whole = false;
    const double dx = h.b.x - h.a.x, dy = h.b.y - h.a.y, len = std::hypot(dx, dy);
    // The signed distance of the centre from the line. It divides by len, so a and b must differ;
    // line_texture_build sets them well apart on both sides of the segment's end.
    const double dist = ((c.cx - h.a.x) * dy - (c.cy - h.a.y) * dx) / len;
    std::vector<double> cuts;
    // A line that only touches the circle, with the distance equal to the radius, makes no cut.
    if (std::fabs(dist) < c.radius) {
        const double foot_x = c.cx - dist * dy / len, foot_y = c.cy + dist * dx / len;
        // Half the chord, by Pythagoras: radius 5 and distance 3 give 4. The two crossings lie
        // that far from the foot of the perpendicular, one each way along the line, and on an arc
        // only those inside its sweep count.
        const double half = std::sqrt(static_cast<double>(c.radius) * c.radius - dist * dist);
        for (int sgn : {-1, 1}) {
            const double a = region_direction(c.cx, c.cy, foot_x + sgn * half * dx / len, foot_y + sgn * half * dy / len);
            if (!c.arc || region_in_sweep(a, c.start_angle, c.end_angle)) cuts.push_back(a);
        }
    }
    // Without a cut the whole piece lies on one side, so a single point decides: the start of an
    // arc, the centre of a circle.
    if (cuts.empty()) {
        *whole = c.arc ? h.keeps(c.sx, c.sy) : h.keeps(c.cx, c.cy);
        return;
    }
    // The pieces between cuts (and the arc's own ends), kept by their middle.
    const double from = c.arc ? c.start_angle : 0.0;
    std::vector<double> marks;
    // Cuts are measured from the start angle so that sorting works across 0 degrees. An arc from
    // 350 to 20 cut at 10 has its mark at 20 and a sweep of 30, giving the edges 0, 20 and 30.
    for (double a : cuts) marks.push_back(std::fmod(a - from + 360.0, 360.0));
    std::sort(marks.begin(), marks.end());
    double sweep = c.arc ? std::fmod(c.end_angle - c.start_angle + 360.0, 360.0) : 360.0;
    // An arc whose start and end angles are equal is taken as a full turn, not as an empty one.
    if (c.arc && sweep == 0) sweep = 360.0;
    // A circle has no ends, so its list closes with the first mark plus 360. Cuts at 60 and 300
    // give the edges 60, 300 and 420, and so two pieces.
    std::vector<double> edges;
    if (c.arc) edges.push_back(0.0);
    for (double m : marks) edges.push_back(m);
    if (c.arc) edges.push_back(sweep);
    else edges.push_back(marks.front() + 360.0);
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        if (edges[i + 1] - edges[i] <= 0) continue;
        // The middle is tested because the ends of a piece lie on the cutting line itself, where
        // rounding could put them on either side.
        const double mid = (from + (edges[i] + edges[i + 1]) / 2) * kDeg;
        if (h.keeps(c.cx + c.radius * std::cos(mid), c.cy + c.radius * std::sin(mid)))
            arcs->push_back({from + edges[i], from + edges[i + 1]});
    }
}

bool cut_pieces(const half_plane& h, const std::vector<symbol_piece>& pieces, std::vector<object_id>* made) {
    texture_lineset_builder lines{};
    std::vector<std::pair<double, double>> arcs;
    auto keep = [&](object_id id) {
        if (id <= 0) return false;
        if (made) made->push_back(id);
        return true;
    };
    for (const symbol_piece& p : pieces) {
        if (p.kind == 1) {
            KRO_DD_POINT a{p.segment.x1, p.segment.y1}, b{p.segment.x2, p.segment.y2};
            const bool ka = h.keeps(a.x, a.y), kb = h.keeps(b.x, b.y);
            if (!ka && !kb) continue;
            KRO_DD_POINT cut{};
            // The end on the wrong side, b when a is kept and a otherwise, is moved to the cut; a
            // segment with both ends kept stays as it is.
            if (ka != kb && line_meets(h, a, b, &cut)) (ka ? b : a) = cut;
            // Joined segments share one line set with one pen. When colour or layer changes, the
            // open set is finished under its old pen and its ids are handed over, then made is
            // cleared so that they are not handed over twice.
            if (lines.begun && (lines.pen.colour != p.pen.colour || lines.pen.layer != p.pen.layer)) {
                if (!lines.finish()) return false;
                if (made) made->insert(made->end(), lines.made.begin(), lines.made.end());
                lines.made.clear();
            }
            if (!lines.begun) lines.pen = p.pen;
            if (!lines.add(a, b)) return false;
            continue;
        }
        bool whole = false;
        cut_circle(h, p.circle, &whole, &arcs);
        const KRO_DD_POINT c{p.circle.cx, p.circle.cy};
        if (whole) {
            const object_id id = p.kind == 3 ? texture_make_circle(p.pen, c, p.circle.radius)
                                             : texture_make_arc(p.pen, c, p.circle.radius, {p.circle.sx, p.circle.sy},
                                                                {p.circle.ex, p.circle.ey});
            if (!keep(id)) return false;
        }
        // For a whole piece arcs is empty and this loop does nothing. A cut circle comes out as
        // arcs.
        for (const auto& a : arcs)
            if (!keep(texture_make_arc(p.pen, c, p.circle.radius, along(c, a.first, p.circle.radius),
                                       along(c, a.second, p.circle.radius))))
                return false;
    }
    // The last line set is still open after the loop and has to be ended here, or its segments
    // would be lost.
    if (!lines.finish()) return false;
    if (made) made->insert(made->end(), lines.made.begin(), lines.made.end());
    return true;
}

}  // namespace

int half_plane_side(KRO_DD_POINT a, KRO_DD_POINT b, double x, double y) {
    // A vertical line has no slope, so x alone decides. Elsewhere 1 means on or below the line.
    // Points on the line count as 1 in both cases, and swapping a and b changes nothing, so the
    // sign has meaning only when compared with that of a known point.
    if (a.x == b.x) return x < a.x ? -1 : 1;
    const double m = static_cast<double>(b.y - a.y) / (b.x - a.x), c = a.y - m * a.x;
    return m * x + c - y >= 0 ? 1 : -1;
}

int line_texture_build(object_id master, KRO_DD_POINT first, KRO_DD_POINT second, bool shift,
                       std::vector<object_id>* made) {
    if (cur_settings == nullptr || cur_krd == nullptr) return -99;
    const bool random_mode = cur_settings->texture_settings[0] == 1;
    const double scale = cur_settings->texture_settings[3] * 0.01;
    // A texture scale of 0 (a new drawing's, before a texture was chosen) makes copies of
    // no size: that is a failure, not a run with nothing in it.
    if (scale <= 0) return -99;
    texture_random random;
    // The seed comes from the start point's x, so the same segment gets the same gaps each time it
    // is built.
    if (random_mode) random.seed(texture_seed_of(first.x));
    const double direction = region_direction(first.x, first.y, second.x, second.y);

    symbol_measures m{};
    if (!texture_measure_symbol(master, scale, &m)) return -99;
    // The step is the symbol's reach beyond its reference point, or the reach before it when there
    // is none beyond. With x from -10 to 40 and the reference at 0, step is 40, lead 10 and
    // overhang 30.
    int32_t step = m.max_x - m.ref_x;
    if (step == 0) step = m.ref_x - m.min_x;
    const int32_t lead = m.ref_x - m.min_x, overhang = step - lead, cut = m.height() + 10;
    const KRO_DD_POINT step_vector{rnd(std::cos(direction * kDeg) * step), rnd(std::sin(direction * kDeg) * step)};
    // The distance is 0 or negative, so going backwards by it moves forwards: the copy's near
    // edge, not its reference point, then sits on the start. With the numbers above the first copy
    // stands 10 units along.
    KRO_DD_POINT at = shift ? along(first, direction + 180, m.min_x - m.ref_x) : first;
    const int32_t run = static_cast<int32_t>(std::hypot(static_cast<double>(second.x) - at.x,
                                                        static_cast<double>(second.y) - at.y));
    const half_plane h{along(second, direction + 90, cut), along(second, direction - 90, cut), 0};
    const KRO_DD_POINT c = along(second, direction + 180, cut);
    // The cutting line is square to the segment through its end. The point c, back along the
    // segment, tells which side is kept.
    const half_plane plane{h.a, h.b, half_plane_side(h.a, h.b, c.x, c.y)};

    int64_t remaining = static_cast<int64_t>(run) - lead;
    // A run no longer than the lead has no room for a copy. It counts as success, and it returns
    // before the undo group is opened.
    if (remaining <= 0 || step <= 0) return 0;
    undo_begin_group();
    const int16_t saved_build = cur_krd->definition_build;
    int result = 0;
    std::vector<symbol_piece> pieces;
    while (remaining > 0) {
        // A random number is drawn for each position and a dropped copy still advances the
        // position, leaving a gap.
        const bool place = !(random_mode && random.next() >= 16384);
        // This is true when less than one step is left to the end. A 200 unit segment with the
        // numbers above has copies at 10, 50, 90 and 130; at 170 remaining is 20, below 30, so
        // that copy is cut.
        if (remaining < overhang) {
            // The copy reaching past the end is laid down already cut.
            if (place) {
                texture_symbol_pieces(master, at, scale, direction, &pieces);
                if (!cut_pieces(plane, pieces, made)) result = -99;
            }
            break;
        }
        if (place) {
            cur_krd->definition_build = 1;
            const object_id id = sym_insert_instance(master, at.x, at.y, scale, scale, direction, 0);
            // Put back before the id is tested, so that a failed insertion does not leave the flag
            // at 1.
            cur_krd->definition_build = saved_build;
            if (id <= 0) {
                result = -99;
                break;
            }
            undo_log_create(id);
            KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            if (made) made->push_back(id);
        }
        at.x += step_vector.x;
        at.y += step_vector.y;
        remaining -= step;
    }
    cur_krd->definition_build = saved_build;
    // Reached after a failure too: the group must be closed, and copies already placed stay in it
    // as one undo step.
    undo_end_group();
    return result;
}
