// Circles, arcs and ellipses as chords: for huge shapes, patterned lines, rotated
// ellipses and a non-zero arc generation step, and for filled circles and arcs.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <new>
#include <vector>

#include "display/drawers_internal.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/primitives_internal.h"
#include "display/view_map.h"
#include "display/view_map_inline.h"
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
const unit_point* unit_table() {
    static const std::vector<unit_point> table = [] {
        std::vector<unit_point> t(kTableTenths);
        for (int32_t i = 0; i < kTableTenths; ++i) t[i] = unit_point{cos_deg(i / 10.0), sin_deg(i / 10.0)};
        return t;
    }();
    return table.data();
}
unit_point unit_at(int32_t tenths) {
    if (tenths >= 0 && tenths < kTableTenths) return unit_table()[tenths];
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

// Chords drawn one after the other, clipped, with the slot's pattern. A small curve on
// paper is mostly chords whose ends fall on one device point; where the device leaves a
// line of no length drawn again unchanged (gdi_still_line_repeats_nothing), such a chord
// right after the same one is not drawn again. The last one passed over is drawn once
// more at the end (finish) when no other line followed it, so that whatever drawing a
// line does before it adds anything (the PDF page sends on its content there) happens
// where it would have. Those chords, in output, map their ends as the clipper maps a
// segment inside the window, each point once (a chord starts where the last ended); the
// last chord goes through the clipper, which keeps the last segment for its callers.
struct ChordPen {
    int16_t slot;
    int32_t x, y;  // the previous point
    bool skip_repeats = false;
    bool still = false;  // the last line drawn was of no length, at px, py
    bool owed = false;   // a repeat of it was passed over since
    int32_t px = 0, py = 0;
    bool mapped = false;  // the previous point x, y is inside the window, at mx, my
    int32_t mx = 0, my = 0;
    void to(int32_t nx, int32_t ny) { line(nx, ny, skip_repeats); }
    // The last chord, then what is owed.
    void last(int32_t nx, int32_t ny) {
        line(nx, ny, false);
        if (owed) draw_styled_segment(px, py, px, py, slot);
        owed = false;
    }
    void line(int32_t nx, int32_t ny, bool quick) {
        int32_t a = x, b = y, c = nx, d = ny;
        const krv* v = map_view();
        const int32_t* w = v->world;
        const auto in_window = [w](int32_t wx, int32_t wy) {
            return wx >= w[kWorldLeft] && wx <= w[kWorldRight] && wy >= w[kWorldBottom] && wy <= w[kWorldTop];
        };
        const bool inside = quick && in_window(nx, ny);
        if (inside && mapped) {
            a = mx;
            b = my;
            display::to_output(v, nx, ny, &c, &d);
        } else if (inside && in_window(x, y)) {
            display::to_output(v, x, y, &a, &b);
            display::to_output(v, nx, ny, &c, &d);
        } else if (!clip_line_to_screen(&a, &b, &c, &d)) {
            x = nx;
            y = ny;
            mapped = false;
            return;
        }
        x = nx;
        y = ny;
        mapped = inside;
        mx = c;
        my = d;
        segment(a, b, c, d);
    }
    // From the mapped previous point (mx, my): `n` chords whose ends all map to the device
    // point qx, qy, as line() draws them where repeats are skipped (every one after the
    // second is a repeat of no length). The caller sets x, y to the last end.
    void run(int32_t qx, int32_t qy, int64_t n) {
        segment(mx, my, qx, qy);
        if (n >= 2) segment(qx, qy, qx, qy);
        if (n >= 3) owed = true;
        mapped = true;
        mx = qx;
        my = qy;
    }
    void segment(int32_t a, int32_t b, int32_t c, int32_t d) {
        if (skip_repeats) {
            const bool no_length = a == c && b == d;
            if (no_length && still && a == px && b == py) {
                owed = true;
                return;
            }
            still = no_length;
            owed = false;
            px = a;
            py = b;
        }
        draw_styled_segment(a, b, c, d, slot);
    }
};

// Whether a ChordPen in the slot may pass over repeated lines of no length.
bool chords_skip_repeats(int16_t slot) {
    return map_drawing()->output_mode != 0 && styled_segment_is_plain(slot) && gdi_still_line_repeats_nothing();
}

void outline_pen(int16_t colour, int16_t slot, int16_t weight) {
    set_pen_color(colour);
    set_line_weight_pen(std::min<int16_t>(weight, kMaxWeight));
    // A filled shape's outline takes the slot whose number is slot 0's type.
    set_style_pen_for_slot(slot == kFilledSlot ? slot_type(0) : slot);
}

int16_t fill_colour(int16_t colour) { return colour >= 1024 ? static_cast<int16_t>(colour - 1024) : colour; }

// Whether the view's lines go into a bitmap alone (a memory device context: not a page, a
// metafile or the window) with a pen one pixel wide, where a line whose ends are one point
// draws nothing.
bool thin_lines_into_bitmap(const krv* v) {
    if (!v->dc || v->dc2 || GetDeviceCaps(v->dc, TECHNOLOGY) != DT_RASDISPLAY ||
        GetObjectType(GetCurrentObject(v->dc, OBJ_BITMAP)) != OBJ_BITMAP)
        return false;
    LOGPEN lp;
    return GetObject(GetCurrentObject(v->dc, OBJ_PEN), sizeof lp, &lp) == sizeof lp && lp.lopnWidth.x <= 1;
}

// Whether an arc's box and its ends lie inside the view's window: then so does every chord
// end, and each maps as the clipper would map it.
bool arc_inside_window(const krv* v, const int32_t box[4], int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    auto inside = [v](int32_t x, int32_t y) {
        return x >= v->world[kWorldLeft] && x <= v->world[kWorldRight] && y >= v->world[kWorldBottom] &&
               y <= v->world[kWorldTop];
    };
    return inside(box[0], box[1]) && inside(box[2], box[3]) && inside(sx, sy) && inside(ex, ey);
}

// Whether the chords of an outline may be drawn by their screen points alone: a thin pen
// without a pattern, on the screen or in output into a bitmap, and every point inside the
// view's window (so that each maps as the clipper would map it). A chord whose ends fall
// on one pixel then draws nothing, and the chords can be found by their changes of pixel.
bool chords_by_pixels(int16_t slot, int16_t weight, const int32_t box[4], int32_t sx, int32_t sy, int32_t ex,
                      int32_t ey) {
    const krv* v = map_view();
    const krd* d = map_drawing();
    if (slot == kFilledSlot || slot_type(slot) >= 3) return false;
    if (d->output_mode) {
        if (!(v->scale > 0) || !thin_lines_into_bitmap(v)) return false;
    } else {
        if (v->int_scale <= 0) return false;
        const settings_record* s = prim_settings();
        if (s->show_weights && !app->mode_3d && !app->cursor_mode && weight * s->default_weight / v->int_scale >= 2.0)
            return false;
    }
    return arc_inside_window(v, box, sx, sy, ex, ey);
}

// The chord ends' mapping to the device, each coordinate on its own, and the edges of a
// pixel's column and row in the world, less half a unit (where rounded points leave it),
// for the searches' guesses. On the screen: the whole-number scale of screen_map.
struct ScreenCoords {
    drawers::screen_map m;
    int32_t x_of(int32_t x) const { return static_cast<int32_t>(m.divide_positive(x - m.left)); }
    int32_t y_of(int32_t y) const { return static_cast<int32_t>(m.height - m.divide_positive(y - m.bottom)); }
    void map(int32_t x, int32_t y, int32_t* sx, int32_t* sy) const { m.map(x, y, sx, sy); }
    double x_edge(int32_t q, bool upper) const {
        return static_cast<double>(m.left) + (q + (upper ? 1 : 0)) * static_cast<double>(m.scale) - 0.5;
    }
    double y_edge(int32_t q, bool upper) const {
        const double row = static_cast<double>(m.height - q);
        return static_cast<double>(m.bottom) + (row + (upper ? 1 : 0)) * static_cast<double>(m.scale) - 0.5;
    }
};

// In output: display::to_output itself (the real scale and the device offset), whose
// coordinates each depend on the world's one alone.
struct OutputCoords {
    const krv* v;
    int32_t x_of(int32_t x) const {
        int32_t sx, sy;
        display::to_output(v, x, v->world[kWorldBottom], &sx, &sy);
        return sx;
    }
    int32_t y_of(int32_t y) const {
        int32_t sx, sy;
        display::to_output(v, v->world[kWorldLeft], y, &sx, &sy);
        return sy;
    }
    void map(int32_t x, int32_t y, int32_t* sx, int32_t* sy) const { display::to_output(v, x, y, sx, sy); }
    double x_edge(int32_t q, bool upper) const {
        return v->world[kWorldLeft] + (static_cast<double>(q) - v->device_x + (upper ? 1 : 0)) * v->scale - 0.5;
    }
    double y_edge(int32_t q, bool upper) const {
        const double row = static_cast<double>(v->height) - (static_cast<double>(q) - v->device_y) - 1;
        return v->world[kWorldBottom] + (row + (upper ? 1 : 0)) * v->scale - 0.5;
    }
};

// The chord ends of an arc on the step multiples first, first + step, ... of the circle at
// centre cx, cy with radius r, mapped by `Coords`, each coordinate on its own: within a
// quarter turn each moves one way, so where one changes can be searched for without
// working out the other. Only for arcs whose box lies inside the view's window (and, on
// the screen, maps within 32 bits: `fits`): their points need neither the saturation of
// round_end nor, on the screen, that of the mapping, and lie right of and above the
// window's corner.
template <typename Coords>
struct ArcPoints {
    const unit_point* table;
    int32_t first, step, cx, cy, r;
    Coords map;

    int32_t tenths(int64_t k) const { return static_cast<int32_t>(first + k * step); }
    unit_point unit(int64_t k) const {
        const int32_t t = tenths(k);
        return t >= 0 && t < kTableTenths ? table[t] : unit_at(t);
    }
    // round_end of a value within the box.
    static int32_t round_inside(double v) { return static_cast<int32_t>(v > 0.0 ? v + 0.5 : v - 0.5); }
    int32_t x_at(int64_t k) const { return map.x_of(round_inside(cx + r * unit(k).c)); }
    int32_t y_at(int64_t k) const { return map.y_of(round_inside(cy + r * unit(k).s)); }
};

// In output every point of the circle, box unsaturated, lies in 32 bits.
bool within_32_bits(int32_t cx, int32_t cy, int32_t r) {
    const int64_t reach = std::llabs(int64_t{r});
    return int64_t{cx} - reach >= INT32_MIN && int64_t{cx} + reach <= INT32_MAX && int64_t{cy} - reach >= INT32_MIN &&
           int64_t{cy} + reach <= INT32_MAX;
}

bool screen_fits(const drawers::screen_map& map, const int32_t box[4]) {
    const int64_t left = std::min(box[0], box[2]), bottom = std::min(box[1], box[3]);
    const int64_t right = std::max(box[0], box[2]), top = std::max(box[1], box[3]);
    return map.plain && left >= map.left && bottom >= map.bottom && map.height <= INT32_MAX &&
           map.divide(right - map.left) <= INT32_MAX && map.height - map.divide(top - map.bottom) >= INT32_MIN;
}

constexpr int64_t kNoGuess = INT64_MAX / 4;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;

// acos in degrees, within 0.004 degrees for x in [-1, 1] (a polynomial in |x| times
// sqrt(1 - |x|)): enough for a guess, which only tells a search where to look first.
inline double rough_acos_deg(double x) {
    const double ax = std::fabs(x);
    const double a = std::sqrt(1.0 - ax) * (1.5707288 + ax * (-0.2121144 + ax * (0.0742610 - 0.0187293 * ax)));
    return (x < 0.0 ? kPi - a : a) * kDegrees;
}

// The quarter turn that holds a point's angle: the whole turns before it, in degrees, and
// which quarter of its turn it is.
struct Quarter {
    double turn;
    int which;
    static Quarter of(int32_t tenths) {
        const int64_t quarter = static_cast<int64_t>(tenths / 10.0 / 90.0);
        return Quarter{360.0 * static_cast<double>(quarter / 4), static_cast<int>(quarter % 4)};
    }
};

// The index (from lo on) where the angle `degrees` is first reached; kNoGuess when there
// is none.
template <typename Points>
int64_t index_at_angle(const Points& a, int64_t lo, double degrees) {
    const double index = std::ceil((degrees * 10.0 - a.first) / a.step);
    if (!(index > static_cast<double>(lo))) return lo + 1;
    if (index > static_cast<double>(kNoGuess)) return kNoGuess;
    return static_cast<int64_t>(index);
}

// Where the screen x (or y) of the points first leaves the column (row) `q` after index lo:
// a guess for the search, from the angle (acos, asin) at which the circle crosses the
// column's (row's) bound within lo's quarter turn `h`. Any value will do; a good one saves
// steps.
template <typename Points>
[[gnu::always_inline]] inline int64_t guess_leave(const Points& a, const Quarter& h, int64_t lo, int32_t q,
                                                  bool along_x) {
    if (a.r <= 0) return kNoGuess;
    const double radius = a.r;
    if (along_x) {  // falling in quarters 0 and 1, rising in 2 and 3
        const bool falling = h.which <= 1;
        const double c = (a.map.x_edge(q, !falling) - a.cx) / radius;
        if (!(c >= -1.0 && c <= 1.0)) return kNoGuess;
        const double d = rough_acos_deg(c);
        return index_at_angle(a, lo, h.turn + (falling ? d : 360.0 - d));
    }
    // y (screen rows count down): rising in quarters 0 and 3, falling in 1 and 2.
    const bool rising = h.which == 0 || h.which == 3;
    const double sn = (a.map.y_edge(q, rising) - a.cy) / radius;
    if (!(sn >= -1.0 && sn <= 1.0)) return kNoGuess;
    const double d = 90.0 - rough_acos_deg(sn);
    return index_at_angle(a, lo, h.turn + (h.which == 0 ? d : h.which == 3 ? 360.0 + d : 180.0 - d));
}

// The first index after lo, up to hi, whose coordinate (`at`) differs from q, given that
// hi's (`at_hi`) does; its coordinate goes to *found. Outward from the guess by doubling
// steps, then halving between, every step testing the exact coordinate.
template <typename Points, typename At>
[[gnu::always_inline]] inline int64_t first_change(const Points& a, const Quarter& h, int64_t lo, int64_t hi,
                                                   int32_t q, int32_t at_hi, bool along_x, At at, int32_t* found) {
    if (hi - lo > 1) {
        const int64_t g = std::clamp(guess_leave(a, h, lo, q, along_x), lo + 1, hi - 1);
        const int32_t at_g = at(g);
        if (at_g == q) {
            lo = g;
            for (int64_t d = 1; lo + d < hi; d *= 2) {
                const int32_t p = at(lo + d);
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
                const int32_t p = at(hi - d);
                if (p == q) {
                    lo = hi - d;
                    break;
                }
                hi -= d;
                at_hi = p;
            }
        }
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            const int32_t p = at(mid);
            if (p == q) {
                lo = mid;
            } else {
                hi = mid;
                at_hi = p;
            }
        }
    }
    *found = at_hi;
    return hi;
}

// The number of step multiples first .. last.
int64_t chord_count(int32_t first, int32_t last, int32_t step) { return (int64_t{last} - first) / step + 1; }

// The device points of the arc's step multiples 0 .. count - 1, told to `at` (x, y, index)
// at index 0 and wherever the point may change after it (at most once an index, in
// order; at the start of a quarter turn the point told may be the one before). Within a
// quarter turn the device x and y of the points each move one way, so the index where
// each next changes is searched for on its own (the other keeps its index until it
// changes).
template <typename Points, typename At>
void pixel_changes(const Points& a, int64_t count, At at) {
    auto x_at = [&a](int64_t k) { return a.x_at(k); };
    auto y_at = [&a](int64_t k) { return a.y_at(k); };
    for (int64_t k = 0; k < count;) {
        // The last index whose point lies in the same quarter turn as k's (up to the next
        // multiple of 900 tenths, which both quarters share).
        const int64_t end = std::min((((a.first + k * a.step) / 900 + 1) * 900 - a.first) / a.step, count - 1);
        const Quarter h = Quarter::of(a.tenths(k));
        int32_t px = a.x_at(k), py = a.y_at(k);
        at(px, py, k);
        const int32_t end_x = a.x_at(end), end_y = a.y_at(end);
        // The next index where x (y) changes, and its value there; past `end` for none.
        int32_t next_x = 0, next_y = 0;
        int64_t kx = end_x == px ? end + 1 : first_change(a, h, k, end, px, end_x, true, x_at, &next_x);
        int64_t ky = end_y == py ? end + 1 : first_change(a, h, k, end, py, end_y, false, y_at, &next_y);
        for (;;) {
            const int64_t n = std::min(kx, ky);
            if (n > end) break;
            if (kx == n) px = next_x;
            if (ky == n) py = next_y;
            at(px, py, n);
            if (kx == n) kx = end_x == px ? end + 1 : first_change(a, h, n, end, px, end_x, true, x_at, &next_x);
            if (ky == n) ky = end_y == py ? end + 1 : first_change(a, h, n, end, py, end_y, false, y_at, &next_y);
        }
        k = end + 1;
    }
}

// The chords of an arc from the start point sx, sy through the points of the step
// multiples first .. last (at least one) to the end point, drawn as the chords one by one
// would be: only where the screen point changes, the chords joining those points.
template <typename Coords>
void chords_by_pixel_runs(const Coords& map, int32_t first, int32_t last, int32_t step, int32_t sx,
                          int32_t sy, int32_t ex, int32_t ey, int16_t slot, int32_t cx, int32_t cy, int32_t r) {
    int32_t ax, ay;
    map.map(sx, sy, &ax, &ay);
    // A pen without a pattern on a drawing draws each chord as one line (gdi_line): the
    // chords go as strips of points.
    const bool plain_lines = cur_krd != nullptr;
    constexpr int kStrip = 64;
    POINT strip[kStrip];
    int strip_count = 0;
    auto line_to = [&](int32_t x, int32_t y) {
        if (x != ax || y != ay) {
            if (!plain_lines) {
                draw_styled_segment(ax, ay, x, y, slot);
            } else {
                if (strip_count == kStrip) {  // full: drawn, and the next strip starts where it ended
                    gdi_line_strip(strip, strip_count);
                    strip[0] = strip[kStrip - 1];
                    strip_count = 1;
                }
                if (strip_count == 0) strip[strip_count++] = POINT{ax, ay};
                strip[strip_count++] = POINT{x, y};
            }
        }
        ax = x;
        ay = y;
    };
    pixel_changes(ArcPoints<Coords>{unit_table(), first, step, cx, cy, r, map}, chord_count(first, last, step),
                  [&](int32_t x, int32_t y, int64_t) { line_to(x, y); });
    int32_t qx, qy;
    map.map(ex, ey, &qx, &qy);
    line_to(qx, qy);
    gdi_line_strip(strip, strip_count);
}

// The chords of an arc in output where repeats of no length are skipped (a ChordPen's
// skip_repeats) and every chord end lies inside the window and in 32 bits: the same lines
// as the chords one by one through `pen`, found by the runs of step multiples that map to
// one device point rather than a step at a time (a small arc on paper is mostly such
// runs). The pen is left at the last step multiple, for its last chord.
void chord_runs(ChordPen& pen, const ChordSteps& steps, int32_t cx, int32_t cy, int32_t r) {
    const OutputCoords map{map_view()};
    map.map(pen.x, pen.y, &pen.mx, &pen.my);
    pen.mapped = true;
    const int64_t count = chord_count(steps.first, steps.last, steps.step);
    const ArcPoints<OutputCoords> a{unit_table(), steps.first, steps.step, cx, cy, r, map};
    int32_t qx = 0, qy = 0;
    int64_t since = -1;  // the first index of the run at qx, qy
    pixel_changes(a, count, [&](int32_t x, int32_t y, int64_t k) {
        if (since >= 0 && x == qx && y == qy) return;
        if (since >= 0) pen.run(qx, qy, k - since);
        qx = x;
        qy = y;
        since = k;
    });
    pen.run(qx, qy, count - since);
    const unit_point u = a.unit(count - 1);
    pen.x = round_end(cx + r * u.c);
    pen.y = round_end(cy + r * u.s);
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
    const bool by_pixels = chords_by_pixels(slot, weight, box, sx, sy, ex, ey) && steps.last >= steps.first;
    const bool output = map_drawing()->output_mode != 0;
    const drawers::screen_map map = by_pixels && !output ? drawers::screen_map::current() : drawers::screen_map{};
    if (by_pixels && output && within_32_bits(cx, cy, r)) {
        chords_by_pixel_runs(OutputCoords{map_view()}, steps.first, steps.last, steps.step, sx, sy, ex, ey, slot, cx,
                             cy, r);
    } else if (by_pixels && !output && screen_fits(map, box)) {
        chords_by_pixel_runs(ScreenCoords{map}, steps.first, steps.last, steps.step, sx, sy, ex, ey, slot, cx, cy, r);
    } else {
        ChordPen pen{slot, sx, sy};
        pen.skip_repeats = chords_skip_repeats(slot);
        if (pen.skip_repeats && output && steps.last >= steps.first && within_32_bits(cx, cy, r) &&
            arc_inside_window(map_view(), box, sx, sy, ex, ey)) {
            chord_runs(pen, steps, cx, cy, r);
        } else {
            for (int32_t t = steps.first; t <= steps.last; t += steps.step) {
                const auto p = end_of(t);
                pen.to(p.first, p.second);
            }
        }
        pen.last(ex, ey);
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
