// Ellipses and elliptic arcs.
//
// The ellipse of a bounding box [left, right) x [top, bottom) covers the pixels whose
// centres lie inside the ellipse through the box's outer pixel centres, grown by half a
// pixel so that it touches all four sides. Its outline is the leftmost and rightmost
// pixels of each row, stretched along the row as far as needed to stay connected to the
// rows above and below; the interior is what lies between. An arc is the part of the
// outline whose directions from the centre lie counter-clockwise (as seen on the screen)
// from the start ray up to, not including, the end ray.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gdi_internal.h"
#include "metafile_internal.h"
#include "printer_internal.h"
#include "raster_line.h"

namespace kr::gdi {
namespace {

struct EllipseBox {
    int64_t left, top, right, bottom;  // the box, right and bottom exclusive
    int64_t cx2, cy2;                  // the centre, in half pixels
    int64_t a, b;                      // the grown semi-axes, in half pixels
    bool exact;                        // small enough for exact 128-bit arithmetic
    bool small;                        // small enough for exact 64-bit arithmetic
};

EllipseBox make_ellipse(DPoint p, DPoint q) {
    EllipseBox e;
    e.left = std::min(p.x, q.x);
    e.right = std::max(p.x, q.x);
    e.top = std::min(p.y, q.y);
    e.bottom = std::max(p.y, q.y);
    e.cx2 = e.left + e.right - 1;
    e.cy2 = e.top + e.bottom - 1;
    e.a = e.right - e.left;  // (width - 1) + 1
    e.b = e.bottom - e.top;
    e.exact = e.a <= (int64_t(1) << 30) && e.b <= (int64_t(1) << 30);
    e.small = e.a < (int64_t(1) << 15) && e.b < (int64_t(1) << 15);
    return e;
}

// The pixels of row y inside the ellipse: [lo, hi]. False for a row with none.
bool row_interval(const EllipseBox& e, int64_t y, int64_t& lo, int64_t& hi) {
    if (y < e.top || y >= e.bottom) return false;
    int64_t ey = 2 * y - e.cy2;
    int64_t d;  // largest |2x - cx2| inside
    if (e.small) {
        // The same test in 64 bits: a, b < 2^15, so every product stays below 2^62.
        const int64_t b2 = e.b * e.b;
        const int64_t rest = b2 - ey * ey;
        if (rest <= 0) return false;
        const int64_t k = e.a * e.a * rest;  // need d^2 * b^2 < k
        d = static_cast<int64_t>(std::floor(static_cast<double>(e.a) * std::sqrt(static_cast<double>(rest)) /
                                            static_cast<double>(e.b)));
        while (d >= 0 && d * d * b2 >= k) --d;
        while ((d + 1) * (d + 1) * b2 < k) ++d;
    } else if (e.exact) {
        __int128 b2 = static_cast<__int128>(e.b) * e.b;
        __int128 rest = b2 - static_cast<__int128>(ey) * ey;
        if (rest <= 0) return false;
        __int128 k = static_cast<__int128>(e.a) * e.a * rest;  // need d^2 * b^2 < k
        d = static_cast<int64_t>(std::floor(static_cast<double>(e.a) * std::sqrt(static_cast<double>(rest)) /
                                            static_cast<double>(e.b)));
        while (d >= 0 && static_cast<__int128>(d) * d * b2 >= k) --d;
        while (static_cast<__int128>(d + 1) * (d + 1) * b2 < k) ++d;
    } else {
        double rest = static_cast<double>(e.b) * e.b - static_cast<double>(ey) * ey;
        if (rest <= 0) return false;
        double v = static_cast<double>(e.a) * std::sqrt(rest) / static_cast<double>(e.b);
        d = static_cast<int64_t>(std::ceil(v)) - 1;
    }
    if (((d - e.cx2) & 1) != 0) --d;  // 2x - cx2 has the parity of cx2
    if (d < 0) return false;
    lo = (e.cx2 - d) / 2;
    hi = (e.cx2 + d) / 2;
    return true;
}

// The outline runs of row y: [lo, left_end] and [right_start, hi] (one run when they meet).
struct RowRuns {
    int64_t lo, hi, left_end, right_start;
};

bool row_runs(const EllipseBox& e, int64_t y, RowRuns& r) {
    if (!row_interval(e, y, r.lo, r.hi)) return false;
    int64_t ulo, uhi, dlo, dhi;
    bool up = row_interval(e, y - 1, ulo, uhi);
    bool down = row_interval(e, y + 1, dlo, dhi);
    if (!up || !down) {
        r.left_end = r.hi;
        r.right_start = r.lo;
        return true;
    }
    r.left_end = std::max(r.lo, std::max(ulo, dlo) - 1);
    r.right_start = std::min(r.hi, std::min(uhi, dhi) + 1);
    if (r.left_end + 1 >= r.right_start) {
        r.left_end = r.hi;
        r.right_start = r.lo;
    }
    return true;
}

// Direction tests on vectors in half pixels, y up.
struct Vec {
    int64_t x, y;
};

__int128 cross(Vec a, Vec b) { return static_cast<__int128>(a.x) * b.y - static_cast<__int128>(a.y) * b.x; }
__int128 dot(Vec a, Vec b) { return static_cast<__int128>(a.x) * b.x + static_cast<__int128>(a.y) * b.y; }

// 0 when the counter-clockwise angle from s to v is in [0, pi), else 1.
int half_of(Vec s, Vec v) {
    __int128 c = cross(s, v);
    if (c > 0) return 0;
    if (c == 0 && dot(s, v) > 0) return 0;
    return 1;
}

// Whether the angle from s to a is smaller than the angle from s to b.
bool angle_less(Vec s, Vec a, Vec b) {
    int ha = half_of(s, a), hb = half_of(s, b);
    if (ha != hb) return ha < hb;
    return cross(a, b) > 0;
}

bool same_direction(Vec a, Vec b) { return cross(a, b) == 0 && dot(a, b) > 0; }

struct ArcSweep {
    bool full = true;
    Vec start{1, 0}, end{1, 0};
};

Vec direction_of(const EllipseBox& e, DPoint p) {
    Vec v{2 * p.x - e.cx2, e.cy2 - 2 * p.y};
    if (v.x == 0 && v.y == 0) v = Vec{1, 0};
    return v;
}

bool in_sweep(const ArcSweep& s, Vec v) {
    if (s.full) return true;
    if (v.x == 0 && v.y == 0) return true;
    return angle_less(s.start, v, s.end);
}

// Calls fn(x, y) for each outline pixel in rows [y0, y1) and columns [x0, x1).
template <typename Fn>
void outline_pixels(const EllipseBox& e, int64_t y0, int64_t y1, int64_t x0, int64_t x1, Fn fn) {
    y0 = std::max(y0, e.top);
    y1 = std::min(y1, e.bottom);
    for (int64_t y = y0; y < y1; ++y) {
        RowRuns r;
        if (!row_runs(e, y, r)) continue;
        int64_t a0 = std::max(r.lo, x0), a1 = std::min(r.left_end + 1, x1);
        for (int64_t x = a0; x < a1; ++x) fn(x, y);
        int64_t b0 = std::max(std::max(r.right_start, r.left_end + 1), x0), b1 = std::min(r.hi + 1, x1);
        for (int64_t x = b0; x < b1; ++x) fn(x, y);
    }
}

struct OutlinePixel {
    int64_t x, y;
};

// The sweep test of outline pixels, with its constant half worked out once and, when every
// vector is small enough (components below 2^31), in 64-bit arithmetic.
template <typename W>
struct SweepTest {
    Vec start, end;
    int end_half;

    static W cross_w(Vec a, Vec b) { return static_cast<W>(a.x) * b.y - static_cast<W>(a.y) * b.x; }
    static W dot_w(Vec a, Vec b) { return static_cast<W>(a.x) * b.x + static_cast<W>(a.y) * b.y; }
    int half(Vec v) const {
        W c = cross_w(start, v);
        if (c > 0) return 0;
        if (c == 0 && dot_w(start, v) > 0) return 0;
        return 1;
    }
    explicit SweepTest(const ArcSweep& s) : start(s.start), end(s.end), end_half(half(s.end)) {}
    bool operator()(Vec v) const {
        if (v.x == 0 && v.y == 0) return true;
        int h = half(v);
        if (h != end_half) return h < end_half;
        return cross_w(v, end) > 0;
    }
};

bool fits_31(Vec v) {
    constexpr int64_t kLim = int64_t(1) << 31;
    return v.x > -kLim && v.x < kLim && v.y > -kLim && v.y < kLim;
}

struct RowInterval {
    bool ok;
    int64_t lo, hi;
};

RowInterval interval_of(const EllipseBox& e, int64_t y) {
    RowInterval r;
    r.ok = row_interval(e, y, r.lo, r.hi);
    return r;
}

// The outline runs of a row that has pixels (`cur`), given the rows above and below:
// [cur.lo, left_end] and [b_start, cur.hi] (none when b_start > cur.hi), as in row_runs.
inline void outline_row(const RowInterval& up, const RowInterval& cur, const RowInterval& down, int64_t& left_end,
                        int64_t& b_start) {
    left_end = cur.hi;
    int64_t right_start = cur.lo;  // one run
    if (up.ok && down.ok) {
        left_end = std::max(cur.lo, std::max(up.lo, down.lo) - 1);
        right_start = std::min(cur.hi, std::min(up.hi, down.hi) + 1);
        if (left_end + 1 >= right_start) {
            left_end = cur.hi;
            right_start = cur.lo;
        }
    }
    b_start = std::max(right_start, left_end + 1);
}

// The outline pixels of a small ellipse, relative to its box's corner: the same for every
// ellipse of its size wherever it lies, since the row intervals depend on the size alone.
// Made once for each size drawn, from the rows as draw_thin_ellipse works them out. They
// are kept in order round the curve, so that an arc's pixels are one or two stretches of
// them, found by their ends' directions.
constexpr int64_t kStampMax = 127;  // the widest and highest box with a stamp
struct OutlineStamp {
    RECT box{0, 0, 0, 0};  // the union of the pixels
    // (x, y): first the pixel at the centre, if any (in every arc), then the others by
    // their direction's angle counter-clockwise from the right, in [0, 2 pi).
    std::vector<std::pair<int8_t, int8_t>> pixels;
    size_t centre = 0;  // how many pixels lie at the centre (0 or 1)
};

// The direction from the centre of a stamp of a x b to its pixel (x, y), in half pixels, y up.
inline Vec stamp_direction(int64_t a, int64_t b, int64_t x, int64_t y) { return Vec{2 * x - (a - 1), (b - 1) - 2 * y}; }

// Whether the angle of u, counter-clockwise from the right, is smaller than v's (neither
// zero; components below 2^31, so that every product fits in 64 bits).
inline bool angle_below(Vec u, Vec v) {
    const int hu = (u.y < 0) | ((u.y == 0) & (u.x < 0)), hv = (v.y < 0) | ((v.y == 0) & (v.x < 0));
    if (hu != hv) return hu < hv;
    return u.x * v.y - u.y * v.x > 0;
}

const OutlineStamp& outline_stamp(int64_t a, int64_t b) {
    static std::vector<std::unique_ptr<OutlineStamp>> stamps(static_cast<size_t>((kStampMax + 1) * (kStampMax + 1)));
    std::unique_ptr<OutlineStamp>& slot = stamps[static_cast<size_t>(a * (kStampMax + 1) + b)];
    if (slot) return *slot;
    slot = std::make_unique<OutlineStamp>();
    OutlineStamp& st = *slot;
    const EllipseBox e = make_ellipse(DPoint{0, 0}, DPoint{a, b});
    RowInterval up = interval_of(e, -1), cur = interval_of(e, 0);
    for (int64_t y = 0; y < b; ++y) {
        const RowInterval down = interval_of(e, y + 1);
        if (cur.ok) {
            int64_t left_end, b_start;
            outline_row(up, cur, down, left_end, b_start);
            const auto run = [&](int64_t x0, int64_t x1) {  // [x0, x1)
                for (int64_t x = x0; x < x1; ++x) st.pixels.emplace_back(static_cast<int8_t>(x), static_cast<int8_t>(y));
                const RECT r{static_cast<LONG>(x0), static_cast<LONG>(y), static_cast<LONG>(x1), static_cast<LONG>(y + 1)};
                st.box = rect_empty(st.box) ? r : rect_bounds(st.box, r);
            };
            run(cur.lo, left_end + 1);
            if (b_start <= cur.hi) run(b_start, cur.hi + 1);
        }
        up = cur;
        cur = down;
    }
    const auto dir = [&](const std::pair<int8_t, int8_t>& p) { return stamp_direction(a, b, p.first, p.second); };
    const auto rest = std::partition(st.pixels.begin(), st.pixels.end(), [&](const std::pair<int8_t, int8_t>& p) {
        const Vec v = dir(p);
        return v.x == 0 && v.y == 0;
    });
    st.centre = static_cast<size_t>(rest - st.pixels.begin());
    std::sort(rest, st.pixels.end(), [&](const std::pair<int8_t, int8_t>& p, const std::pair<int8_t, int8_t>& q) {
        return angle_below(dir(p), dir(q));
    });
    return st;
}

// The first of a stamp's pixels past its centre whose direction's angle is not below v's.
size_t stamp_first_from(const OutlineStamp& st, int64_t a, int64_t b, Vec v) {
    const auto at = std::partition_point(st.pixels.begin() + static_cast<ptrdiff_t>(st.centre), st.pixels.end(),
                                         [&](const std::pair<int8_t, int8_t>& p) {
                                             return angle_below(stamp_direction(a, b, p.first, p.second), v);
                                         });
    return static_cast<size_t>(at - st.pixels.begin());
}

// A small ellipse's thin solid outline (or the part of it in an arc's sweep, when `arc`
// is given), copied or XORed, wholly inside a one-rectangle clip: its stamp put down.
// False (nothing drawn) for any other.
bool stamp_outline(Dc& dc, const EllipseBox& e, const SweepTest<int64_t>* arc) {
    const int64_t a = e.right - e.left, b = e.bottom - e.top;
    if (a > kStampMax || b > kStampMax || dc.clip_rects.size() != 1) return false;
    const int rop2 = dc.s.rop2;
    if (rop2 != R2_COPYPEN && rop2 != R2_XORPEN) return false;
    const RECT& c = dc.clip_box;
    if (e.left < c.left || e.top < c.top || e.right > c.right || e.bottom > c.bottom) return false;
    const OutlineStamp& st = outline_stamp(a, b);
    Surface& s = *dc.surf;
    const ptrdiff_t stride = s.stride;
    uint32_t* const corner = s.pixels + static_cast<ptrdiff_t>(e.top) * stride + static_cast<ptrdiff_t>(e.left);
    const uint32_t px = dc.pen_px;
    if (arc == nullptr) {
        if (rop2 == R2_COPYPEN)
            for (const auto& [x, y] : st.pixels) corner[y * stride + x] = px;
        else
            for (const auto& [x, y] : st.pixels) corner[y * stride + x] ^= px;
        if (!rect_empty(st.box))
            surface_changed(s, RECT{static_cast<LONG>(st.box.left + e.left), static_cast<LONG>(st.box.top + e.top),
                                    static_cast<LONG>(st.box.right + e.left), static_cast<LONG>(st.box.bottom + e.top)});
        return true;
    }
    // The pixels in the sweep: the centre's, and those whose angles lie from the start's
    // up to (not including) the end's, one stretch of the order or two round its end.
    const size_t from = stamp_first_from(st, a, b, arc->start), to = stamp_first_from(st, a, b, arc->end);
    const bool wraps = angle_below(arc->end, arc->start);
    int64_t x0 = a, y0 = b, x1 = -1, y1 = -1;  // the box of the pixels drawn
    const auto put = [&](size_t i0, size_t i1) {
        if (rop2 == R2_COPYPEN)
            for (size_t i = i0; i < i1; ++i) corner[st.pixels[i].second * stride + st.pixels[i].first] = px;
        else
            for (size_t i = i0; i < i1; ++i) corner[st.pixels[i].second * stride + st.pixels[i].first] ^= px;
        if (s.track_changes)
            for (size_t i = i0; i < i1; ++i) {
                const int64_t x = st.pixels[i].first, y = st.pixels[i].second;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    };
    put(0, st.centre);
    if (wraps) {
        put(from, st.pixels.size());
        put(st.centre, to);
    } else {
        put(from, to);
    }
    if (x1 >= 0)
        surface_changed(s, RECT{static_cast<LONG>(x0 + e.left), static_cast<LONG>(y0 + e.top),
                                static_cast<LONG>(x1 + 1 + e.left), static_cast<LONG>(y1 + 1 + e.top)});
    return true;
}

// A thin solid outline (or none) and its interior, painted row by row straight onto the
// surface: the rows of a one-pixel outline never overlap, so no spans are needed. Each
// row's interval is worked out once, for the rows above and below it as well. Paints
// exactly the pixels of the spans form below and reports the same changes in the same order.
template <typename Sweep>
void draw_thin_ellipse(Dc& dc, const EllipseBox& e, const Sweep& in_arc, const ArcSweep& sweep, bool pen, bool fill) {
    const bool full = sweep.full;
    const RECT& box = dc.clip_box;
    const Fill pen_px = pen_fill(dc);
    const Fill brush = fill ? brush_fill(dc) : Fill{};
    RECT pen_changed{0, 0, 0, 0}, fill_changed{0, 0, 0, 0};
    int64_t y0 = std::max<int64_t>(e.top, box.top), y1 = std::min<int64_t>(e.bottom, box.bottom);
    if (!full && !fill) {
        // An arc that never points below (above) the centre has no pixels in the rows
        // below (above) the centre's row. It does when one of its rays does, or when it
        // turns through straight down (up) between two rays that do not.
        const bool down = sweep.start.y < 0 || sweep.end.y < 0 || in_arc(Vec{0, -1});
        const bool up = sweep.start.y > 0 || sweep.end.y > 0 || in_arc(Vec{0, 1});
        if (!down) y1 = std::min(y1, (e.cy2 >> 1) + 1);  // rows with 2y <= cy2
        if (!up) y0 = std::max(y0, -((-e.cy2) >> 1));    // rows with 2y >= cy2
    }
    int64_t x0 = box.left, x1 = box.right;
    if (!full && !fill) {
        // Likewise for the columns left and right of the centre.
        const bool left = sweep.start.x < 0 || sweep.end.x < 0 || in_arc(Vec{-1, 0});
        const bool right = sweep.start.x > 0 || sweep.end.x > 0 || in_arc(Vec{1, 0});
        if (!left) x0 = std::max(x0, -((-e.cx2) >> 1));   // columns with 2x >= cx2
        if (!right) x1 = std::min(x1, (e.cx2 >> 1) + 1);  // columns with 2x <= cx2
    }
    // With one clip rectangle (the clip box) and a plain copy or XOR, a run of the clip
    // box's rows is written here; the changed box is the same union of the runs.
    const bool one_rect = dc.clip_rects.size() == 1;
    Surface& s = *dc.surf;
    auto plain = [](const Fill& f) { return !f.hatched && (f.rop2 == R2_COPYPEN || f.rop2 == R2_XORPEN); };
    const bool pen_plain = one_rect && plain(pen_px), brush_plain = one_rect && plain(brush);
    auto put = [&](int64_t y, int64_t a, int64_t b, const Fill& f, bool direct, RECT& changed) {  // [a, b) in x0..x1
        if (!direct) return paint_run(dc, y, a, b, f, changed);
        uint32_t* p = s.row(static_cast<int32_t>(y));
        if (f.rop2 == R2_COPYPEN)
            for (int64_t x = a; x < b; ++x) p[x] = f.px;
        else
            for (int64_t x = a; x < b; ++x) p[x] ^= f.px;
        if (rect_empty(changed)) {
            changed = RECT{static_cast<LONG>(a), static_cast<LONG>(y), static_cast<LONG>(b), static_cast<LONG>(y + 1)};
        } else {
            changed.left = std::min(changed.left, static_cast<LONG>(a));
            changed.right = std::max(changed.right, static_cast<LONG>(b));
            changed.top = std::min(changed.top, static_cast<LONG>(y));
            changed.bottom = std::max(changed.bottom, static_cast<LONG>(y + 1));
        }
    };
    auto paint_cut = [&](int64_t y, int64_t a, int64_t b, const Fill& f, RECT& changed) {  // [a, b)
        a = std::max(a, x0);
        b = std::min(b, x1);
        if (a < b) put(y, a, b, f, brush_plain, changed);
    };
    // The outline pixels of [a, b] in the arc, as runs.
    auto paint_outline = [&](int64_t y, int64_t a, int64_t b) {
        a = std::max(a, x0);
        b = std::min(b, x1 - 1);
        if (a > b) return;
        if (full) return put(y, a, b + 1, pen_px, pen_plain, pen_changed);
        const int64_t vy = e.cy2 - 2 * y;
        int64_t start = a;
        bool on = false;
        for (int64_t x = a; x <= b; ++x) {
            const bool in = in_arc(Vec{2 * x - e.cx2, vy});
            if (in && !on) start = x;
            if (!in && on) put(y, start, x, pen_px, pen_plain, pen_changed);
            on = in;
        }
        if (on) put(y, start, b + 1, pen_px, pen_plain, pen_changed);
    };
    if (y0 < y1) {
        RowInterval up = interval_of(e, y0 - 1), cur = interval_of(e, y0);
        for (int64_t y = y0; y < y1; ++y) {
            const RowInterval down = interval_of(e, y + 1);
            if (cur.ok) {
                if (!pen) {
                    paint_cut(y, cur.lo, cur.hi + 1, brush, fill_changed);
                } else {
                    int64_t left_end, b_start;
                    outline_row(up, cur, down, left_end, b_start);
                    if (fill && left_end + 1 < b_start) paint_cut(y, left_end + 1, b_start, brush, fill_changed);
                    paint_outline(y, cur.lo, left_end);
                    if (b_start <= cur.hi) paint_outline(y, b_start, cur.hi);
                }
            }
            up = cur;
            cur = down;
        }
    }
    if (!rect_empty(fill_changed)) surface_changed(s, fill_changed);
    if (!rect_empty(pen_changed)) surface_changed(s, pen_changed);
}

// Draws (or, with interior, fills and draws) an ellipse or an arc of it.
void draw_ellipse(Dc& dc, const EllipseBox& e, const ArcSweep& sweep, bool fill) {
    if (e.right - e.left < 1 || e.bottom - e.top < 1) return;
    const RECT& box = dc.clip_box;
    bool pen = dc.pen_style != PS_NULL;
    int width = dc.pen_width;
    bool is_styled = pen && width <= 1 && dc.pen_style != PS_SOLID && dc.pen_style != PS_INSIDEFRAME;
    fill = fill && !brush_is_null(dc);
    if (!pen && !fill) return;
    if ((!pen || (width <= 1 && !is_styled)) && (!fill || sweep.full)) {
        if (sweep.full && pen && !fill && stamp_outline(dc, e, nullptr)) return;
        if (sweep.full || !pen)
            return draw_thin_ellipse(dc, e, [](Vec) { return true; }, ArcSweep{}, pen, fill);
        if (e.exact && fits_31(sweep.start) && fits_31(sweep.end)) {
            const SweepTest<int64_t> in_arc(sweep);
            if (!fill && stamp_outline(dc, e, &in_arc)) return;
            return draw_thin_ellipse(dc, e, in_arc, sweep, pen, fill);
        }
        return draw_thin_ellipse(dc, e, SweepTest<__int128>(sweep), sweep, pen, fill);
    }
    int64_t reach = width > 1 ? width / 2 + 1 : 0;  // how far a wide stroke reaches past its centre line
    // The spans hold only the rows and columns the shape reaches inside the clip box, so
    // that a small ellipse costs what it covers, not what the device holds.
    const RECT shape{static_cast<LONG>(std::max<int64_t>(box.left, e.left - reach)),
                     static_cast<LONG>(std::max<int64_t>(box.top, e.top - reach)),
                     static_cast<LONG>(std::min<int64_t>(box.right, e.right + reach + 1)),
                     static_cast<LONG>(std::min<int64_t>(box.bottom, e.bottom + reach + 1))};
    Spans edge;
    edge.reset(shape);
    std::vector<OutlinePixel> ordered;  // thin styled and wide pens follow the curve in order
    if (pen) {
        // A thin styled outline's pattern runs along the whole curve from the sweep's start:
        // its pixels outside the clip box count as well, so that the same pixels show
        // whatever part of the device is clipped (a paint of a part of a window, the edge of
        // the view). Beyond kStyledWhole pixels across only the box's pixels are counted.
        constexpr int64_t kStyledWhole = 16384;
        const bool whole = is_styled && e.right - e.left <= kStyledWhole && e.bottom - e.top <= kStyledWhole;
        outline_pixels(e, whole ? e.top : box.top - reach, whole ? e.bottom : box.bottom + reach,
                       whole ? e.left : box.left - reach, whole ? e.right : box.right + reach,
                       [&](int64_t x, int64_t y) {
                           if (!in_sweep(sweep, Vec{2 * x - e.cx2, e.cy2 - 2 * y})) return;
                           if (width <= 1 && x >= shape.left && x < shape.right && y >= shape.top && y < shape.bottom)
                               edge.add(y, x, x + 1);
                           if (width > 1 || is_styled) ordered.push_back({x, y});
                       });
        std::sort(ordered.begin(), ordered.end(), [&](const OutlinePixel& p, const OutlinePixel& q) {
            Vec a{2 * p.x - e.cx2, e.cy2 - 2 * p.y}, b{2 * q.x - e.cx2, e.cy2 - 2 * q.y};
            if (same_direction(a, b)) return dot(a, a) < dot(b, b);
            return angle_less(sweep.start, a, b);
        });
    }
    if (width > 1 && !ordered.empty()) {
        // A wide pen strokes the centre line as wide polylines through its pixels, one
        // for each stretch of touching pixels, every few pixels a vertex: round joins
        // keep the stroke smooth, and the work grows with the curve, not the width.
        size_t step = static_cast<size_t>(std::max(1, width / 4));
        std::vector<DPoint> chain;
        for (size_t i = 0; i < ordered.size(); ++i) {
            const OutlinePixel& p = ordered[i];
            bool ends = i + 1 == ordered.size() || std::llabs(ordered[i + 1].x - p.x) > 1 ||
                        std::llabs(ordered[i + 1].y - p.y) > 1;
            if (chain.empty() || ends || (i % step) == 0) chain.push_back(DPoint{p.x, p.y});
            if (ends) {
                wide_polyline_spans(chain.data(), static_cast<int>(chain.size()), false, width, edge);
                chain.clear();
            }
        }
    }
    if (fill) {
        Spans inside;
        inside.reset(shape);
        for (int64_t y = std::max<int64_t>(e.top, box.top); y < std::min<int64_t>(e.bottom, box.bottom); ++y) {
            int64_t lo, hi;
            if (row_interval(e, y, lo, hi)) inside.add(y, lo, hi + 1);
        }
        inside.subtract(edge);
        paint_spans(dc, inside, brush_fill(dc));
    }
    if (!pen) return;
    if (!is_styled) {
        paint_spans(dc, edge, pen_fill(dc));
        return;
    }
    const PatternTable& pattern = pattern_table(dc.pen_style);
    const bool* on = pattern.on;
    int period = pattern.period;
    bool opaque = dc.s.bk_mode == OPAQUE;
    Surface& s = *dc.surf;
    RECT changed{0, 0, 0, 0};
    for (size_t i = 0; i < ordered.size(); ++i) {
        const OutlinePixel& p = ordered[i];
        bool draw = on[i % static_cast<size_t>(period)];
        if (!draw && !opaque) continue;
        bool visible = false;
        for (const RECT& r : dc.clip_rects)
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) visible = true;
        if (!visible) continue;
        uint32_t* px = s.row(static_cast<int32_t>(p.y)) + p.x;
        *px = rop2_apply(dc.s.rop2, draw ? dc.pen_px : dc.bk_px, *px);
        changed = rect_bounds(changed, RECT{static_cast<LONG>(p.x), static_cast<LONG>(p.y), static_cast<LONG>(p.x + 1),
                                            static_cast<LONG>(p.y + 1)});
    }
    if (!rect_empty(changed)) surface_changed(s, changed);
}

}  // namespace
}  // namespace kr::gdi

using namespace kr::gdi;

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    if (dc->meta) {
        meta_record(*dc, kMetaEllipse, {bottom, right, top, left});
        return TRUE;
    }
    dc_check_colours(*dc);
    if (dc->printer) return printer_ellipse(*dc, dc_map(*dc, left, top), dc_map(*dc, right, bottom), true);
    EllipseBox e = make_ellipse(dc_map(*dc, left, top), dc_map(*dc, right, bottom));
    dc->style_phase = 0;
    draw_ellipse(*dc, e, ArcSweep{}, true);
    return TRUE;
}

BOOL Arc(HDC h, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    if (dc->meta) {
        meta_record(*dc, kMetaArc, {ye, xe, ys, xs, bottom, right, top, left});
        return TRUE;
    }
    dc_check_colours(*dc);
    if (dc->printer)
        return printer_arc(*dc, dc_map(*dc, left, top), dc_map(*dc, right, bottom), dc_map(*dc, xs, ys),
                           dc_map(*dc, xe, ye));
    EllipseBox e = make_ellipse(dc_map(*dc, left, top), dc_map(*dc, right, bottom));
    ArcSweep sweep;
    sweep.start = direction_of(e, dc_map(*dc, xs, ys));
    sweep.end = direction_of(e, dc_map(*dc, xe, ye));
    sweep.full = same_direction(sweep.start, sweep.end);
    dc->style_phase = 0;
    draw_ellipse(*dc, e, sweep, false);
    return TRUE;
}
