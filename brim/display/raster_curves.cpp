// Circles, arcs and ellipses as chords: for huge shapes, patterned lines, rotated
// ellipses and a non-zero arc generation step, and for filled circles and arcs.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "display/drawers_internal.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/primitives_internal.h"
#include "display/view_map.h"
#include "geometry/geo2d.h"

using namespace display;

namespace {

constexpr int32_t kFullTurn = 36000;  // hundredths of a degree

// Hundredths of a degree, rounded as the arcs take them.
int32_t hundredths(double degrees) { return static_cast<int32_t>(std::trunc(100.0 * degrees + 0.5)); }

// The sweep from aS to aE, in hundredths: equal angles give nothing (false) unless
// `equal_is_whole`, a smaller end goes round once more, and both past a whole turn come
// back by one.
bool order_sweep(int32_t* as, int32_t* ae, bool equal_is_whole) {
    if (*as == *ae && !equal_is_whole) return false;
    if (*ae <= *as) *ae += kFullTurn;
    if (*as > kFullTurn - 1 && *ae > kFullTurn - 1) {
        *as -= kFullTurn;
        *ae -= kFullTurn;
    }
    return true;
}

// cos and sin of whole tenths of a degree over two turns (the chord ends of a sweep),
// taken from cos_deg and sin_deg once, so that an arc's chord ends are the values those
// give, at the cost of a load.
constexpr int32_t kTableTenths = 7200;
struct unit_point {
    double c, s;
};
unit_point unit_at(int32_t tenths) {
    static const std::vector<unit_point> table = [] {
        std::vector<unit_point> t(kTableTenths);
        for (int32_t i = 0; i < kTableTenths; ++i) t[i] = unit_point{cos_deg(i / 10.0), sin_deg(i / 10.0)};
        return t;
    }();
    if (tenths >= 0 && tenths < kTableTenths) return table[static_cast<size_t>(tenths)];
    const double a = tenths / 10.0;
    return unit_point{cos_deg(a), sin_deg(a)};
}

// geo_round, inline for the chord ends: halves away from zero, saturating, 0 for NaN.
inline int32_t round_end(double value) {
    const double v = value > 0.0 ? value + 0.5 : value - 0.5;
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A screen point of the current view (display::to_screen's value).
inline void map_point(const drawers::screen_map& m, int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    if (m.plain)
        m.map(x, y, sx, sy);
    else
        to_screen(x, y, sx, sy);
}

// The step in tenths of a degree, and the first and last chord ends on its multiples.
struct ChordSteps {
    int32_t step, first, last;
};

ChordSteps chord_steps(int32_t as, int32_t ae, bool filled) {
    int32_t u = arc_step();
    if (u <= 0) u = 1;  // 0 (and a setting below it) lets no chord be longer than needed
    ChordSteps c;
    c.first = u * ((u + as / 10) / u);
    c.last = u * ((ae / 10) / u);
    c.step = filled ? 10 * u : u;
    return c;
}

// Chords drawn one after the other, clipped, with the slot's pattern.
struct ChordPen {
    int16_t slot;
    int32_t x, y;  // the previous point
    void to(int32_t nx, int32_t ny) {
        int32_t a = x, b = y, c = nx, d = ny;
        x = nx;
        y = ny;
        if (!clip_line_to_screen(&a, &b, &c, &d)) return;
        draw_styled_segment(a, b, c, d, slot);
    }
};

void outline_pen(int16_t colour, int16_t slot, int16_t weight) {
    set_pen_color(colour);
    set_line_weight_pen(std::min<int16_t>(weight, kMaxWeight));
    // A filled shape's outline takes the slot whose number is slot 0's type.
    set_style_pen_for_slot(slot == kFilledSlot ? slot_type(0) : slot);
}

int16_t fill_colour(int16_t colour) { return colour >= 1024 ? static_cast<int16_t>(colour - 1024) : colour; }

// Whether the chords of an outline may be drawn by their screen points alone: a thin pen
// without a pattern, on the screen, and every point inside the view's window (so that
// each maps as the clipper would map it). A chord whose ends fall on one pixel then draws
// nothing, and the chords can be found by their changes of pixel.
bool chords_by_pixels(int16_t slot, int16_t weight, const int32_t box[4], int32_t sx, int32_t sy, int32_t ex,
                      int32_t ey) {
    const krv* v = map_view();
    const krd* d = map_drawing();
    if (d->output_mode || v->int_scale <= 0 || slot == kFilledSlot || slot_type(slot) >= 3) return false;
    const settings_record* s = prim_settings();
    if (s->show_weights && !app->mode_3d && !app->cursor_mode && weight * s->default_weight / v->int_scale >= 2.0)
        return false;
    auto inside = [v](int32_t x, int32_t y) {
        return x >= v->world[kWorldLeft] && x <= v->world[kWorldRight] && y >= v->world[kWorldBottom] &&
               y <= v->world[kWorldTop];
    };
    return inside(box[0], box[1]) && inside(box[2], box[3]) && inside(sx, sy) && inside(ex, ey);
}

// Where the points of the circle at centre cx, cy with radius r, from the index lo on
// (step multiples from `first`, in tenths of a degree), first leave the screen pixel q:
// a guess for the search, from the angles at which the circle crosses the pixel's column
// and row bounds within lo's quarter turn. Any value will do; a good one saves steps.
int64_t guess_leave(const drawers::screen_map& map, int32_t first, int32_t step, int64_t lo,
                    std::pair<int32_t, int32_t> q, int32_t cx, int32_t cy, int32_t r) {
    constexpr int64_t kNone = INT64_MAX / 4;
    if (!map.plain || r <= 0) return kNone;
    const double t0 = (first + lo * step) / 10.0;
    const int64_t quarter = static_cast<int64_t>(t0 / 90.0);
    const double turn = 360.0 * static_cast<double>(quarter / 4);
    const int which = static_cast<int>(quarter % 4);
    const double scale = static_cast<double>(map.scale);
    const double radius = r;
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    double best = 1e300;
    // x: falling in quarters 0 and 1, rising in 2 and 3.
    {
        const bool falling = which <= 1;
        const double bound = static_cast<double>(map.left) + (q.first + (falling ? 0 : 1)) * scale - 0.5;
        const double c = (bound - cx) / radius;
        if (c >= -1.0 && c <= 1.0) {
            const double a = std::acos(c) * kDegrees;
            best = std::min(best, turn + (falling ? a : 360.0 - a));
        }
    }
    // y (screen rows count down): rising in quarters 0 and 3, falling in 1 and 2.
    {
        const bool rising = which == 0 || which == 3;
        const double row = static_cast<double>(map.height - q.second);
        const double bound = static_cast<double>(map.bottom) + (row + (rising ? 1 : 0)) * scale - 0.5;
        const double sn = (bound - cy) / radius;
        if (sn >= -1.0 && sn <= 1.0) {
            const double a = std::asin(sn) * kDegrees;
            best = std::min(best, turn + (which == 0 ? a : which == 3 ? 360.0 + a : 180.0 - a));
        }
    }
    if (!(best < 1e299)) return kNone;
    const double index = std::ceil((best * 10.0 - first) / step);
    if (!(index > static_cast<double>(lo))) return lo + 1;
    if (index > static_cast<double>(kNone)) return kNone;
    return static_cast<int64_t>(index);
}

// The chords of an arc through the points of the step multiples first, first + step, ...
// last, from the start to the end point, drawn as the chords one by one would be: only
// where the screen point changes. Within a quarter turn the screen coordinates of the
// points move one way, so a run of points on one pixel is found by halving instead of
// point by point.
//
// The halving starts from a guess: the angle at which the circle through the centre `cx`,
// `cy` with radius `r` leaves the pixel's column or row, from acos and asin. The guess only
// tells where to look first; the index found is the one the halving alone finds, since
// each step tests the exact screen point.
template <typename PointAt>
void chords_by_pixel_runs(int32_t first, int32_t last, int32_t step, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                          int16_t slot, int32_t cx, int32_t cy, int32_t r, PointAt point_at) {
    if (last < first) {
        ChordPen pen{slot, sx, sy};
        pen.to(ex, ey);
        return;
    }
    const int64_t count = (int64_t{last} - first) / step + 1;
    const drawers::screen_map map = drawers::screen_map::current();
    auto screen = [&](int64_t k) {
        const auto p = point_at(static_cast<int32_t>(first + k * step));
        int32_t x, y;
        map_point(map, p.first, p.second, &x, &y);
        return std::pair<int32_t, int32_t>(x, y);
    };
    // The last index whose point lies in the same quarter turn as index k's (up to the
    // next multiple of 900 tenths, which both quarters share).
    auto quarter_end = [&](int64_t k) {
        const int64_t boundary = ((first + k * step) / 900 + 1) * 900;
        return std::min((boundary - first) / step, count - 1);
    };
    int32_t px, py;
    map_point(map, sx, sy, &px, &py);
    std::pair<int32_t, int32_t> at{px, py};
    auto line_to = [&](std::pair<int32_t, int32_t> q) {
        if (q != at) draw_styled_segment(at.first, at.second, q.first, q.second, slot);
        at = q;
    };
    // The point at k when the search that found k already worked it out.
    bool known = false;
    std::pair<int32_t, int32_t> known_point;
    int64_t k = 0;
    while (k < count) {
        const std::pair<int32_t, int32_t> q = known ? known_point : screen(k);
        known = false;
        line_to(q);
        const int64_t end = quarter_end(k);
        std::pair<int32_t, int32_t> at_hi = screen(end);
        if (at_hi == q) {  // the whole rest of the quarter is on this pixel
            k = end + 1;
            continue;
        }
        int64_t lo = k, hi = end;  // q at lo, another pixel (at_hi) at hi
        if (hi - lo > 2) {
            int64_t g = guess_leave(map, first, step, lo, q, cx, cy, r);
            g = std::clamp(g, lo + 1, hi - 1);
            // Outward from the guess by doubling steps, then halving between.
            const std::pair<int32_t, int32_t> at_g = screen(g);
            if (at_g == q) {
                lo = g;
                for (int64_t d = 1; lo + d < hi; d *= 2) {
                    const std::pair<int32_t, int32_t> p = screen(lo + d);
                    if (p != q) {
                        hi = lo + d;
                        at_hi = p;
                        break;
                    }
                    lo += d;
                }
            } else {
                hi = g;
                at_hi = at_g;
                for (int64_t d = 1; hi - d > lo; d *= 2) {
                    const std::pair<int32_t, int32_t> p = screen(hi - d);
                    if (p == q) {
                        lo = hi - d;
                        break;
                    }
                    hi -= d;
                    at_hi = p;
                }
            }
        }
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            const std::pair<int32_t, int32_t> p = screen(mid);
            if (p == q) {
                lo = mid;
            } else {
                hi = mid;
                at_hi = p;
            }
        }
        k = hi;
        known = true;
        known_point = at_hi;
    }
    int32_t qx, qy;
    map_point(map, ex, ey, &qx, &qy);
    line_to({qx, qy});
}

}  // namespace

void raster_arc(int16_t kind, int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                int16_t colour, int16_t slot, int16_t weight) {
    if (colour == kNoDraw) return;
    int32_t as = 0, ae = kFullTurn;
    if (kind == kKindCircle) {
        sx = ex = saturate32(static_cast<int64_t>(cx) + r);
        sy = ey = cy;
    } else {
        as = hundredths(seg_angle_deg(cx, cy, sx, sy));
        ae = hundredths(seg_angle_deg(cx, cy, ex, ey));
        if (!order_sweep(&as, &ae, false)) return;
    }
    const bool filled = slot == kFilledSlot;
    const ChordSteps steps = chord_steps(as, ae, filled);
    outline_pen(colour, slot, weight);
    auto end_of = [&](int32_t tenths) {
        const unit_point u = unit_at(tenths);
        return std::pair<int32_t, int32_t>(round_end(cx + r * u.c), round_end(cy + r * u.s));
    };
    if (filled) {
        std::vector<POINT> points;
        try {
            points.reserve(static_cast<size_t>((steps.last - steps.first) / steps.step + 3));
        } catch (const std::bad_alloc&) {
            return;  // a filled shape whose points cannot be held is not drawn
        }
        auto add = [&](int32_t x, int32_t y) {
            int32_t px, py;
            world_to_screen(x, y, &px, &py);
            points.push_back(POINT{px, py});
        };
        add(sx, sy);
        for (int32_t t = steps.first; t <= steps.last; t += steps.step) {
            const auto p = end_of(t);
            add(p.first, p.second);
        }
        add(ex, ey);
        gdi_filled_polygon(points.data(), static_cast<int>(points.size()), fill_colour(colour));
        return;
    }
    fit_pattern_to_arc(static_cast<int16_t>((ae - as) / 100), r, slot);
    const int32_t box[4] = {saturate32(int64_t{cx} - r), saturate32(int64_t{cy} - r), saturate32(int64_t{cx} + r),
                            saturate32(int64_t{cy} + r)};
    if (chords_by_pixels(slot, weight, box, sx, sy, ex, ey)) {
        chords_by_pixel_runs(steps.first, steps.last, steps.step, sx, sy, ex, ey, slot, cx, cy, r, end_of);
    } else {
        ChordPen pen{slot, sx, sy};
        for (int32_t t = steps.first; t <= steps.last; t += steps.step) {
            const auto p = end_of(t);
            pen.to(p.first, p.second);
        }
        pen.to(ex, ey);
    }
    fit_pattern_to_arc(0, r, slot);
}

void raster_arc_call(int16_t kind, int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                     int16_t colour, int16_t slot, int16_t weight) {
    raster_arc(kind, cx, cy, r, sx, sy, ex, ey, colour, slot, weight);
}

void raster_ellipse(int32_t cx, int32_t cy, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t sx, int32_t sy,
                    int32_t ex, int32_t ey, int16_t colour, int16_t slot, int16_t weight) {
    if (colour == kNoDraw) return;
    const double theta = seg_angle_deg(cx, cy, ax1, ay1);
    const double r1 = geo_distance(cx, cy, ax1, ay1);
    double r2 = r1;
    if (ax2 != ax1 || ay2 != ay1) {
        int32_t fx, fy;
        if (geo_perpendicular_foot(cx, cy, ax1, ay1, ax2, ay2, &fx, &fy) == 0)
            r2 = geo_distance(ax2, ay2, fx, fy);
        else
            r2 = geo_distance(cx, cy, ax2, ay2);  // the first axis has no direction
    }
    const double ct = cos_deg(theta), st = sin_deg(theta);
    int32_t as = 0, ae = kFullTurn;
    if (sx == ex && sy == ey) {
        sx = ex = geo::trunc32(cx + r1 * ct);
        sy = ey = geo::trunc32(cy + r1 * st);
    } else {
        auto relative = [&](int32_t x, int32_t y) {
            double a = seg_angle_deg(cx, cy, x, y) - theta;
            if (a < 0) a += 360.0;
            return hundredths(a);
        };
        as = relative(sx, sy);
        ae = relative(ex, ey);
        order_sweep(&as, &ae, true);
    }
    const ChordSteps steps = chord_steps(as, ae, false);
    set_pen_color(colour);
    set_line_weight_pen(std::min<int16_t>(weight, kMaxWeight));
    set_style_pen_for_slot(slot);
    fit_pattern_to_arc(static_cast<int16_t>((ae - as) / 100), geo_round((r1 + r2) / 2), slot);
    ChordPen pen{slot, sx, sy};
    // cos and sin of the parametric angle, turned on by the step each chord.
    double c = cos_deg(steps.first / 10.0), s = sin_deg(steps.first / 10.0);
    const double cu = cos_deg(steps.step / 10.0), su = sin_deg(steps.step / 10.0);
    for (int32_t t = steps.first; t <= steps.last; t += steps.step) {
        pen.to(geo_round(cx + r1 * c * ct - r2 * s * st), geo_round(cy + r1 * c * st + r2 * s * ct));
        const double nc = c * cu - s * su;
        s = s * cu + c * su;
        c = nc;
    }
    pen.to(ex, ey);
    fit_pattern_to_arc(0, 0, slot);
}
