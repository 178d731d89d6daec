// One-pixel lines (solid and styled), MoveToEx/LineTo and polylines.
#include "raster_line.h"
#include "metafile_internal.h"
#include "printer_internal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kr::gdi {

namespace {

int64_t floor_div(__int128 a, __int128 b) {  // b > 0
    __int128 q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return static_cast<int64_t>(q);
}

int64_t ceil_div(__int128 a, __int128 b) {  // b > 0
    __int128 q = a / b;
    if ((a % b != 0) && (a > 0)) ++q;
    return static_cast<int64_t>(q);
}

int64_t ceil_div64(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if ((a % b != 0) && (a > 0)) ++q;
    return q;
}

}  // namespace

void line_step_state(const LineGeom& g, int64_t i, int64_t& q, int64_t& err) {
    int64_t lim = 2 * g.n;
    if (g.amin < (int64_t(1) << 30) && i < (int64_t(1) << 31) && g.n < (int64_t(1) << 61)) {
        int64_t num = 2 * g.amin * i + g.n;  // fits 64 bits
        q = num / lim;
        err = num - q * lim;
        return;
    }
    __int128 num = static_cast<__int128>(2 * g.amin) * i + g.n;
    q = static_cast<int64_t>(num / lim);
    err = static_cast<int64_t>(num - static_cast<__int128>(q) * lim);
}


void line_pixel(const LineGeom& g, int64_t i, int64_t& x, int64_t& y) {
    int64_t q = floor_div(static_cast<__int128>(2 * g.amin) * i + g.n, 2 * g.n);
    int64_t major = (g.xmajor ? g.x0 : g.y0) + g.smaj * i;
    int64_t minor = (g.xmajor ? g.y0 : g.x0) + g.smin * q;
    x = g.xmajor ? major : minor;
    y = g.xmajor ? minor : major;
}

bool line_clip(const LineGeom& g, const RECT& r, int64_t& i0, int64_t& i1) {
    int64_t m0 = g.xmajor ? g.x0 : g.y0;
    int64_t n0 = g.xmajor ? g.y0 : g.x0;
    int64_t cm0 = g.xmajor ? r.left : r.top, cm1 = g.xmajor ? r.right : r.bottom;
    int64_t cn0 = g.xmajor ? r.top : r.left, cn1 = g.xmajor ? r.bottom : r.right;
    // Major axis: cm0 <= m0 + smaj * i < cm1.
    int64_t lo = 0, hi = g.n;  // [lo, hi)
    if (g.smaj > 0) {
        lo = std::max(lo, cm0 - m0);
        hi = std::min(hi, cm1 - m0);
    } else {
        lo = std::max(lo, m0 - cm1 + 1);
        hi = std::min(hi, m0 - cm0 + 1);
    }
    if (lo >= hi) return false;
    // Minor axis: the step count q(i) must lie in [qlo, qhi].
    int64_t qlo, qhi;
    if (g.smin > 0) {
        qlo = cn0 - n0;
        qhi = cn1 - n0 - 1;
    } else {
        qlo = n0 - cn1 + 1;
        qhi = n0 - cn0;
    }
    if (qlo > qhi) return false;
    if (g.amin == 0) {
        if (qlo > 0 || qhi < 0) return false;
    } else if (g.n < (int64_t(1) << 30) && qlo > -(int64_t(1) << 31) && qhi < (int64_t(1) << 31)) {
        // The same bounds in 64 bits: every product stays below 2^62.
        const int64_t two_n = 2 * g.n, two_amin = 2 * g.amin;
        lo = std::max(lo, ceil_div64(two_n * qlo - g.n, two_amin));
        hi = std::min(hi, ceil_div64(two_n * (qhi + 1) - g.n, two_amin));
    } else {
        // q(i) >= qlo  <=>  i >= ceil((2 n qlo - n) / (2 amin))
        // q(i) <= qhi  <=>  i <  ceil((2 n (qhi + 1) - n) / (2 amin))
        __int128 two_n = static_cast<__int128>(2) * g.n;
        lo = std::max(lo, ceil_div(two_n * qlo - g.n, static_cast<__int128>(2) * g.amin));
        hi = std::min(hi, ceil_div(two_n * (static_cast<__int128>(qhi) + 1) - g.n, static_cast<__int128>(2) * g.amin));
    }
    if (lo >= hi) return false;
    i0 = lo;
    i1 = hi;
    return true;
}

namespace {

enum class Op { Copy, Xor, Rop };

// Where a run of a line starts on the surface and how it steps.
struct Run {
    uint32_t* p;
    ptrdiff_t step_major, step_minor;
    int64_t err, lim, inc;
};

// A run from the surface point (x, y) with the error term `err`.
inline Run run_at(const Surface& s, const LineGeom& g, int64_t x, int64_t y, int64_t err) {
    Run r;
    r.p = s.pixels + static_cast<ptrdiff_t>(y) * s.stride + static_cast<ptrdiff_t>(x);
    const ptrdiff_t xm = -static_cast<ptrdiff_t>(g.xmajor), stride = s.stride;
    r.step_major = g.smaj * ((1 & xm) | (stride & ~xm));
    r.step_minor = g.smin * ((stride & xm) | (1 & ~xm));
    r.err = err;
    r.lim = 2 * g.n;
    r.inc = 2 * g.amin;
    return r;
}

inline Run run_start(const Surface& s, const LineGeom& g, int64_t i0) {
    int64_t q = 0, err = g.n;
    if (i0 != 0) line_step_state(g, i0, q, err);
    int64_t major = (g.xmajor ? g.x0 : g.y0) + g.smaj * i0;
    int64_t minor = (g.xmajor ? g.y0 : g.x0) + g.smin * q;
    return run_at(s, g, g.xmajor ? major : minor, g.xmajor ? minor : major, err);
}

// Calls plot(p) for `count` pixels of a run. A short run takes its minor steps through a
// mask: lines come in every direction, a branch on the error term would be mispredicted
// at almost every line, and short lines are most of a drawing. A long run branches: its
// steps repeat in a pattern the predictor learns, and the chain from pixel to pixel is
// then shorter than the mask's.
constexpr int64_t kShortRun = 32;

// One step of a short run: the error term and the pixel pointer move on, and both the
// carry's subtraction and the minor step are chosen by conditional moves on the sign of
// the term (the error term is held less the limit). The compiler turns every plain form
// of this choice back into a branch, which lines in every direction mispredict.
inline void short_step(int64_t& e, uint32_t*& p, int64_t inc, int64_t lim, ptrdiff_t step_major, ptrdiff_t step_both) {
#if defined(__x86_64__)
    uint32_t* q;
    int64_t f;
    asm("lea (%[e],%[inc_less_lim]), %[f]\n\t"  // the term if it carries
        "add %[inc], %[e]\n\t"                    // the sign of the sum decides
        "lea (%[p],%[both],4), %[q]\n\t"
        "lea (%[p],%[major],4), %[p]\n\t"
        "cmovns %[q], %[p]\n\t"
        "cmovns %[f], %[e]"
        : [e] "+r"(e), [p] "+r"(p), [q] "=&r"(q), [f] "=&r"(f)
        : [inc] "r"(inc), [inc_less_lim] "r"(inc - lim), [major] "r"(step_major), [both] "r"(step_both)
        : "cc");
#else
    e += inc;
    const int64_t carry = ~(e >> 63);  // all ones once the term reaches the limit
    e -= lim & carry;
    p += step_major + ((step_both - step_major) & carry);
#endif
}

// Answers the pixel after the last one: for a whole line, the pixel of its end.
template <typename Plot>
inline uint32_t* walk_run(const Run& r, int64_t count, Plot plot) {
    uint32_t* p = r.p;
    const int64_t lim = r.lim, inc = r.inc;
    const ptrdiff_t step_major = r.step_major, step_minor = r.step_minor;
    if (count <= kShortRun) {
        const ptrdiff_t step_both = step_major + step_minor;
        int64_t e = r.err - lim;  // the error term less the limit: its sign decides
        for (int64_t k = count; k > 0; --k) {
            plot(p);
            short_step(e, p, inc, lim, step_major, step_both);
        }
        return p;
    }
    int64_t err = r.err;
    for (int64_t k = count; k > 0; --k) {
        plot(p);
        err += inc;
        const bool carry = err >= lim;
        err -= carry ? lim : 0;
        p += step_major + (carry ? step_minor : 0);
    }
    return p;
}

// The hot loop of every solid thin line: pointer steps, one test per pixel decided by
// the error term only.
template <Op K>
inline uint32_t* solid_pixels(const Run& r, int64_t count, uint32_t px, int rop2) {
    return walk_run(r, count, [px, rop2](uint32_t* p) {
        if constexpr (K == Op::Copy)
            *p = px;
        else if constexpr (K == Op::Xor)
            *p ^= px;
        else
            *p = rop2_apply(rop2, px, *p);
    });
}

template <Op K>
void solid_run(const Surface& s, const LineGeom& g, int64_t i0, int64_t i1, uint32_t px, int rop2) {
    solid_pixels<K>(run_start(s, g, i0), i1 - i0, px, rop2);
}

// Styled pens: the pattern position advances with every pixel; whether gaps are painted
// and how pixels combine are decided once for the line.
template <Op K, bool Opaque>
void styled_run(const Surface& s, const LineGeom& g, int64_t i0, int64_t i1, const bool* on, int period, int pos,
                uint32_t fg, uint32_t bg, int rop2) {
    walk_run(run_start(s, g, i0), i1 - i0, [&](uint32_t* p) {
        bool draw = on[pos];
        if (draw || Opaque) {
            uint32_t c = draw ? fg : bg;
            if constexpr (K == Op::Copy)
                *p = c;
            else if constexpr (K == Op::Xor)
                *p ^= c;
            else
                *p = rop2_apply(rop2, c, *p);
        }
        if (++pos == period) pos = 0;
    });
}

// The drawn positions of each pen style, built once from kPenPatterns.
}  // namespace

const PatternTable& pattern_table(int style) {
    static const auto tables = [] {
        std::array<PatternTable, 5> t{};
        for (int st = 0; st < 5; ++st) {
            const PenPattern& pat = kPenPatterns[st];
            int n = 0;
            for (int k = 0; k < pat.count; ++k)
                for (int j = 0; j < pat.runs[k]; ++j) t[static_cast<size_t>(st)].on[n++] = (k % 2) == 0;
            t[static_cast<size_t>(st)].period = n == 0 ? 1 : n;
            if (n == 0) t[static_cast<size_t>(st)].on[0] = true;
        }
        return t;
    }();
    return tables[static_cast<size_t>(style)];
}

namespace {

void changed_run(Surface& s, const LineGeom& g, int64_t i0, int64_t i1) {
    if (!s.track_changes) return;
    int64_t ax, ay, bx, by;
    if (i0 == 0 && i1 == g.n) {
        // A whole line: the box of its ends (the excluded last one too) is close enough.
        ax = g.x0;
        ay = g.y0;
        bx = g.x0 + (g.xmajor ? g.smaj * g.n : g.smin * g.amin);
        by = g.y0 + (g.xmajor ? g.smin * g.amin : g.smaj * g.n);
    } else {
        line_pixel(g, i0, ax, ay);
        line_pixel(g, i1 - 1, bx, by);
    }
    surface_changed(s, RECT{static_cast<LONG>(std::min(ax, bx)), static_cast<LONG>(std::min(ay, by)),
                            static_cast<LONG>(std::max(ax, bx) + 1), static_cast<LONG>(std::max(ay, by) + 1)});
}

void draw_range(Dc& dc, const LineGeom& g, int64_t i0, int64_t i1) {
    Surface& s = *dc.surf;
    int rop2 = dc.s.rop2;
    int style = dc.pen_style;
    if (style == PS_SOLID || style == PS_INSIDEFRAME) {
        if (rop2 == R2_COPYPEN)
            solid_run<Op::Copy>(s, g, i0, i1, dc.pen_px, rop2);
        else if (rop2 == R2_XORPEN)
            solid_run<Op::Xor>(s, g, i0, i1, dc.pen_px, rop2);
        else if (rop2 != R2_NOP)
            solid_run<Op::Rop>(s, g, i0, i1, dc.pen_px, rop2);
    } else {
        const PatternTable& t = pattern_table(style);
        int pos = static_cast<int>((dc.style_phase + i0) % t.period);
        bool opaque = dc.s.bk_mode == OPAQUE;
        uint32_t fg = dc.pen_px, bg = dc.bk_px;
        if (rop2 == R2_COPYPEN)
            opaque ? styled_run<Op::Copy, true>(s, g, i0, i1, t.on, t.period, pos, fg, bg, rop2)
                   : styled_run<Op::Copy, false>(s, g, i0, i1, t.on, t.period, pos, fg, bg, rop2);
        else if (rop2 == R2_XORPEN)
            opaque ? styled_run<Op::Xor, true>(s, g, i0, i1, t.on, t.period, pos, fg, bg, rop2)
                   : styled_run<Op::Xor, false>(s, g, i0, i1, t.on, t.period, pos, fg, bg, rop2);
        else
            opaque ? styled_run<Op::Rop, true>(s, g, i0, i1, t.on, t.period, pos, fg, bg, rop2)
                   : styled_run<Op::Rop, false>(s, g, i0, i1, t.on, t.period, pos, fg, bg, rop2);
    }
    changed_run(s, g, i0, i1);
}

}  // namespace

namespace {

// The common line: thin and solid, copied or XORed, wholly inside a one-rectangle clip:
// no range to work out and no raster operation to choose.
template <Op K>
inline void solid_whole(Surface& s, const LineGeom& g, uint32_t px) {
    solid_pixels<K>(run_at(s, g, g.x0, g.y0, g.n), g.n, px, K == Op::Copy ? R2_COPYPEN : R2_XORPEN);
    changed_run(s, g, 0, g.n);
}

inline bool inside(const RECT& r, DPoint a) { return a.x >= r.left && a.x < r.right && a.y >= r.top && a.y < r.bottom; }

inline void thin_segment_impl(Dc& dc, DPoint a, DPoint b) {
    LineGeom g;
    if (!line_geom(a, b, g)) return;
    const int style = dc.pen_style;
    if (style == PS_NULL) return;
    if (dc.clip_rects.size() == 1) {
        const RECT& r = dc.clip_box;
        // Both ends inside: every pixel is, since each lies between the two.
        if (inside(r, a) && inside(r, b)) {
            if (style == PS_SOLID || style == PS_INSIDEFRAME) {
                if (dc.s.rop2 == R2_COPYPEN) return solid_whole<Op::Copy>(*dc.surf, g, dc.pen_px);
                if (dc.s.rop2 == R2_XORPEN) return solid_whole<Op::Xor>(*dc.surf, g, dc.pen_px);
            }
            draw_range(dc, g, 0, g.n);
        } else {
            int64_t i0, i1;
            if (line_clip(g, r, i0, i1)) draw_range(dc, g, i0, i1);
        }
    } else {
        for (const RECT& r : dc.clip_rects) {
            int64_t i0, i1;
            if (line_clip(g, r, i0, i1)) draw_range(dc, g, i0, i1);
        }
    }
    if (style != PS_SOLID && style != PS_INSIDEFRAME)
        dc.style_phase = static_cast<int32_t>((dc.style_phase + g.n) % pattern_table(style).period);
}

}  // namespace

void thin_segment(Dc& dc, DPoint a, DPoint b) { thin_segment_impl(dc, a, b); }

// ---- Polylines ---------------------------------------------------------------------------

void thin_polyline_spans(const DPoint* pts, int count, bool closed, Spans& out) {
    int segments = closed ? count : count - 1;
    for (int k = 0; k < segments; ++k) {
        LineGeom g;
        if (!line_geom(pts[k], pts[(k + 1) % count], g)) continue;
        // Only the pixels the spans hold matter.
        int64_t i0, i1;
        if (!line_clip(g, out.box(), i0, i1)) continue;
        line_walk(g, i0, i1, [&](int64_t x, int64_t y, int64_t) { out.add(y, x, x + 1); });
    }
}

void pen_polyline_spans(const Dc& dc, const DPoint* pts, int count, bool closed, Spans& out) {
    if (dc.pen_style == PS_NULL) return;
    if (dc.pen_width > 1)
        wide_polyline_spans(pts, count, closed, dc.pen_width, out);
    else
        thin_polyline_spans(pts, count, closed, out);
}

namespace {

// The common polyline: thin and solid, copied or XORed, its every point inside a
// one-rectangle clip, so that every pixel of every segment is: the clip and the kind of
// pen are decided once for the whole polyline, and each segment goes straight to its walk.
bool inside_polyline_kind(const Dc& dc) {
    if (dc.pen_width > 1 || dc.clip_rects.size() != 1) return false;
    if (dc.pen_style != PS_SOLID && dc.pen_style != PS_INSIDEFRAME) return false;
    return dc.s.rop2 == R2_COPYPEN || dc.s.rop2 == R2_XORPEN;
}

// Walks the segment from the pixel p by (dx, dy) (its end excluded) and answers the pixel
// of its end, where the next segment starts: line_geom and run_at in one, the major axis,
// the steps and their signs chosen through masks.
template <Op K>
inline uint32_t* inside_segment(uint32_t* p, int64_t dx, int64_t dy, ptrdiff_t stride, uint32_t px) {
    const int64_t sx = dx >> 63, sy = dy >> 63;  // all ones when negative
    const int64_t adx = (dx ^ sx) - sx, ady = (dy ^ sy) - sy;
    const int64_t xm = (ady - adx - 1) >> 63;    // all ones when x is the major axis
    const int64_t n = std::max(adx, ady);
    const ptrdiff_t step_x = sx | 1, step_y = (stride ^ sy) - sy;
    Run r;
    r.p = p;
    r.step_major = step_y ^ ((step_x ^ step_y) & xm);
    r.step_minor = step_x + step_y - r.step_major;
    r.err = n;
    r.lim = 2 * n;
    r.inc = 2 * std::min(adx, ady);
    return solid_pixels<K>(r, n, px, K == Op::Copy ? R2_COPYPEN : R2_XORPEN);
}

// Draws the segments of surface points pts[0..count) (and back to pts[0] when closed).
// The change recorded is the box of the points: the union of the boxes of the segments'
// ends, recorded once.
template <Op K, bool Track>
void solid_polyline_inside(Surface& s, const DPoint* pts, int count, bool closed, uint32_t px) {
    const ptrdiff_t stride = s.stride;
    DPoint a = pts[0];
    int64_t lo_x = a.x, lo_y = a.y, hi_x = a.x, hi_y = a.y;
    uint32_t* p = s.pixels + static_cast<ptrdiff_t>(a.y) * stride + static_cast<ptrdiff_t>(a.x);
    for (int k = 1; k <= count; ++k) {
        if (k == count && !closed) break;
        const DPoint b = pts[k == count ? 0 : k];
        p = inside_segment<K>(p, b.x - a.x, b.y - a.y, stride, px);
        if constexpr (Track) {
            lo_x = std::min(lo_x, b.x);
            hi_x = std::max(hi_x, b.x);
            lo_y = std::min(lo_y, b.y);
            hi_y = std::max(hi_y, b.y);
        }
        a = b;
    }
    // Points all at the first one draw nothing, and record nothing.
    if (Track && (lo_x != hi_x || lo_y != hi_y))
        surface_changed(s, RECT{static_cast<LONG>(lo_x), static_cast<LONG>(lo_y), static_cast<LONG>(hi_x + 1),
                                static_cast<LONG>(hi_y + 1)});
}

// Draws the polyline through solid_polyline_inside when it is such a polyline.
bool solid_polyline_fast(Dc& dc, const DPoint* pts, int count, bool closed) {
    if (!inside_polyline_kind(dc)) return false;
    // All points inside, tested without a branch per point.
    const RECT& r = dc.clip_box;
    const uint64_t w = static_cast<uint64_t>(int64_t{r.right} - r.left), h = static_cast<uint64_t>(int64_t{r.bottom} - r.top);
    bool all_inside = true;
    for (int k = 0; k < count; ++k)
        all_inside &= (static_cast<uint64_t>(pts[k].x - r.left) < w) & (static_cast<uint64_t>(pts[k].y - r.top) < h);
    if (!all_inside) return false;
    Surface& s = *dc.surf;
    const bool copy = dc.s.rop2 == R2_COPYPEN;
    if (s.track_changes) {
        if (copy)
            solid_polyline_inside<Op::Copy, true>(s, pts, count, closed, dc.pen_px);
        else
            solid_polyline_inside<Op::Xor, true>(s, pts, count, closed, dc.pen_px);
    } else if (copy) {
        solid_polyline_inside<Op::Copy, false>(s, pts, count, closed, dc.pen_px);
    } else {
        solid_polyline_inside<Op::Xor, false>(s, pts, count, closed, dc.pen_px);
    }
    return true;
}

// Short segments, |dx| and |dy| up to 16 (dx or dy of -16, 15 or less otherwise), looked
// up by their deltas: their length n, the direction of their steps, and which steps also
// take a minor step: bit i is set when pixel i + 1 lies a minor step on from pixel i (for
// i = n - 1, the step onto the end point). Made by the error-term recurrence of walk_run,
// so that they step exactly as the walk does.
constexpr int kShortSide = 32;  // deltas -16 .. 15
constexpr int kShortSteps = 16;  // the most steps of a short segment
struct ShortSegment {
    uint32_t bits;  // the mask in both halves: one 32-bit broadcast fills every 16-bit lane
    uint16_t n;
    uint16_t dir;   // 1: dx < 0, 2: dy < 0, 4: x is the major axis
};
struct ShortSegments {
    ShortSegment at[kShortSide * kShortSide];  // [(dx + 16) * 32 + dy + 16]
};
constexpr ShortSegments make_short_segments() {
    ShortSegments t{};
    for (int dx = -kShortSide / 2; dx < kShortSide / 2; ++dx)
        for (int dy = -kShortSide / 2; dy < kShortSide / 2; ++dy) {
            const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
            const bool xmajor = adx >= ady;
            const int n = xmajor ? adx : ady, a = xmajor ? ady : adx;
            uint32_t bits = 0;
            int err = n;
            for (int i = 0; i < n; ++i) {
                err += 2 * a;
                if (err >= 2 * n) {
                    err -= 2 * n;
                    bits |= 1u << i;
                }
            }
            ShortSegment& e = t.at[(dx + kShortSide / 2) * kShortSide + dy + kShortSide / 2];
            e.bits = bits | (bits << 16);
            e.n = static_cast<uint16_t>(n);
            e.dir = static_cast<uint16_t>((dx < 0 ? 1 : 0) | (dy < 0 ? 2 : 0) | (xmajor ? 4 : 0));
        }
    return t;
}
constexpr ShortSegments kShortSegments = make_short_segments();

// The major and minor pointer steps of each direction on a surface, in every 16-bit lane.
// Steps are 16-bit: the quick way takes surfaces of rows under 2^14 pixels.
constexpr ptrdiff_t kShortStride = ptrdiff_t(1) << 14;
struct DirectionSteps {
    alignas(16) int16_t major[8][8];
    alignas(16) int16_t minor[8][8];
    ptrdiff_t stride;
    bool made;
};
DirectionSteps g_direction_steps{};

[[gnu::noinline]] void make_direction_steps(ptrdiff_t stride) {
    DirectionSteps& d = g_direction_steps;
    for (int dir = 0; dir < 8; ++dir) {
        const int step_x = dir & 1 ? -1 : 1;
        const int step_y = static_cast<int>(dir & 2 ? -stride : stride);
        const bool xmajor = (dir & 4) != 0;
        for (int lane = 0; lane < 8; ++lane) {
            d.major[dir][lane] = static_cast<int16_t>(xmajor ? step_x : step_y);
            d.minor[dir][lane] = static_cast<int16_t>(xmajor ? step_y : step_x);
        }
    }
    d.stride = stride;
    d.made = true;
}

// Made again only when the stride changes: polylines come in long runs on one surface.
inline const DirectionSteps& direction_steps(ptrdiff_t stride) {
    if (!g_direction_steps.made || g_direction_steps.stride != stride) make_direction_steps(stride);
    return g_direction_steps;
}

// The pointer steps of a short segment: kShortSteps of them written at `out` (those past
// the segment's n are overwritten by the next segment's or never read).
inline void segment_steps(int16_t* out, const ShortSegment& e, const DirectionSteps& d) {
#if defined(__SSE2__)
    const __m128i b = _mm_set1_epi32(static_cast<int>(e.bits));
    const __m128i major = _mm_load_si128(reinterpret_cast<const __m128i*>(d.major[e.dir]));
    const __m128i minor = _mm_load_si128(reinterpret_cast<const __m128i*>(d.minor[e.dir]));
    const __m128i lo = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    const __m128i hi = _mm_setr_epi16(256, 512, 1024, 2048, 4096, 8192, 16384, -32768);
    const __m128i taken_lo = _mm_cmpeq_epi16(_mm_and_si128(b, lo), lo);
    const __m128i taken_hi = _mm_cmpeq_epi16(_mm_and_si128(b, hi), hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(major, _mm_and_si128(taken_lo, minor)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_add_epi16(major, _mm_and_si128(taken_hi, minor)));
#else
    const int16_t major = d.major[e.dir][0], minor = d.minor[e.dir][0];
    for (int i = 0; i < kShortSteps; ++i)
        out[i] = static_cast<int16_t>(major + ((e.bits >> i) & 1 ? minor : 0));
#endif
}

// Plots the pixels from p along `count` pointer steps; answers where the last step lands.
template <Op K>
inline uint32_t* walk_steps(uint32_t* p, const int16_t* steps, int64_t count, uint32_t px) {
    for (int64_t k = 0; k < count; ++k) {
        if constexpr (K == Op::Copy)
            *p = px;
        else
            *p ^= px;
        p += steps[k];
    }
    return p;
}

// The same polyline on a DC without scaling, straight from its logical points: each point
// is mapped and tested as it is read, and each segment starts where the last one ended.
// Draws the segments from `first` through rest[0..count) up to the first point outside the
// clip, and answers how many it drew: the caller draws the others the general way.
//
// The pointer steps of short segments are gathered, without a branch on their lengths,
// into one list that a single loop then walks: a loop a few pixels long for each segment
// would leave it at a mispredicted exit almost every time. The changes to record (on the
// screen) are the box of the points drawn through, recorded once: the union of the boxes
// of the segments' ends, which is what a change for each segment would cover.
template <Op K, bool Track>
[[gnu::noinline]] int solid_polyline_points(Dc& dc, POINT first, const POINT* rest, int count) {
    Surface& s = *dc.surf;
    const RECT& r = dc.clip_box;
    const int64_t ox = dc.off_x, oy = dc.off_y;
    const int64_t in_x = ox - r.left, in_y = oy - r.top;  // logical to clip-box coordinates
    const uint64_t w = static_cast<uint64_t>(int64_t{r.right} - r.left), h = static_cast<uint64_t>(int64_t{r.bottom} - r.top);
    const auto inside = [&](int64_t x, int64_t y) {
        return (static_cast<uint64_t>(x + in_x) < w) & (static_cast<uint64_t>(y + in_y) < h);
    };
    if (!inside(first.x, first.y)) return 0;
    // The box of the points drawn through (logical), when changes are recorded.
    int64_t lo_x = first.x, lo_y = first.y, hi_x = first.x, hi_y = first.y;
    const auto note = [&](int64_t x, int64_t y) {
        if constexpr (Track) {
            lo_x = std::min(lo_x, x);
            hi_x = std::max(hi_x, x);
            lo_y = std::min(lo_y, y);
            hi_y = std::max(hi_y, y);
        }
    };
    const auto done = [&](int drawn) {
        // Points all at the first one draw nothing, and record nothing.
        if (Track && (lo_x != hi_x || lo_y != hi_y))
            surface_changed(s, RECT{static_cast<LONG>(lo_x + ox), static_cast<LONG>(lo_y + oy),
                                    static_cast<LONG>(hi_x + ox + 1), static_cast<LONG>(hi_y + oy + 1)});
        return drawn;
    };
    const ptrdiff_t stride = s.stride;
    const uint32_t px = dc.pen_px;
    uint32_t* p = s.pixels + static_cast<ptrdiff_t>(first.y + oy) * stride + static_cast<ptrdiff_t>(first.x + ox);
    int64_t ax = first.x, ay = first.y;
    const POINT* const end = rest + count;
    if (stride > -kShortStride && stride < kShortStride) {
        const DirectionSteps& dirs = direction_steps(stride);
        constexpr int64_t kHeld = 512;  // steps gathered before they are walked
        alignas(16) int16_t steps[kHeld + kShortSteps];
        int64_t held = 0;
        for (const POINT* q = rest; q != end; ++q) {
            const int64_t bx = q->x, by = q->y;
            if (!inside(bx, by)) {
                walk_steps<K>(p, steps, held, px);
                return done(static_cast<int>(q - rest));
            }
            note(bx, by);
            const uint64_t ix = static_cast<uint64_t>(bx - ax + kShortSide / 2), iy = static_cast<uint64_t>(by - ay + kShortSide / 2);
            if ((ix | iy) < kShortSide) {
                const ShortSegment& e = kShortSegments.at[ix * kShortSide + iy];
                segment_steps(steps + held, e, dirs);
                held += e.n;
                if (held > kHeld - kShortSteps) {
                    p = walk_steps<K>(p, steps, held, px);
                    held = 0;
                }
            } else {
                p = walk_steps<K>(p, steps, held, px);
                held = 0;
                p = inside_segment<K>(p, bx - ax, by - ay, stride, px);
            }
            ax = bx;
            ay = by;
        }
        walk_steps<K>(p, steps, held, px);
        return done(count);
    }
    for (const POINT* q = rest; q != end; ++q) {
        const int64_t bx = q->x, by = q->y;
        if (!inside(bx, by)) return done(static_cast<int>(q - rest));
        note(bx, by);
        p = inside_segment<K>(p, bx - ax, by - ay, stride, px);
        ax = bx;
        ay = by;
    }
    return done(count);
}

// Draws what it can of a polyline the quick way (see solid_polyline_points); answers the
// segments drawn.
int inside_polyline_points(Dc& dc, POINT first, const POINT* rest, int count) {
    if (!dc.mm_text || !inside_polyline_kind(dc)) return 0;
    const bool copy = dc.s.rop2 == R2_COPYPEN;
    if (dc.surf->track_changes)
        return copy ? solid_polyline_points<Op::Copy, true>(dc, first, rest, count)
                    : solid_polyline_points<Op::Xor, true>(dc, first, rest, count);
    return copy ? solid_polyline_points<Op::Copy, false>(dc, first, rest, count)
                : solid_polyline_points<Op::Xor, false>(dc, first, rest, count);
}

}  // namespace

void stroke_polyline(Dc& dc, const DPoint* pts, int count, bool closed) {
    if (dc.pen_style == PS_NULL || count < 2) return;
    if (solid_polyline_fast(dc, pts, count, closed)) return;
    if (dc.pen_width > 1) {
        // Wide pens draw solid, as one shape: each pixel once, however the path turns.
        Spans sp;
        sp.reset(dc.clip_box);
        wide_polyline_spans(pts, count, closed, dc.pen_width, sp);
        paint_spans(dc, sp, pen_fill(dc));
        return;
    }
    int segments = closed ? count : count - 1;
    for (int k = 0; k < segments; ++k) thin_segment(dc, pts[k], pts[(k + 1) % count]);
}

}  // namespace kr::gdi

using namespace kr::gdi;

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    if (old) *old = dc->s.cur;
    dc->s.cur = POINT{x, y};
    if (dc->meta) meta_record(*dc, kMetaMoveTo, {y, x});
    dc->style_phase = 0;
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT out) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->s.cur;
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    if (dc->meta) {
        dc->s.cur = POINT{x, y};
        meta_record(*dc, kMetaLineTo, {y, x});
        return TRUE;
    }
    dc_check_colours(*dc);
    DPoint a = dc_map(*dc, dc->s.cur.x, dc->s.cur.y);
    DPoint b = dc_map(*dc, x, y);
    dc->s.cur = POINT{x, y};
    if (dc->printer) return printer_line(*dc, a, b) ? TRUE : FALSE;
    if (dc->pen_width > 1) {
        DPoint pts[2] = {a, b};
        stroke_polyline(*dc, pts, 2, false);
    } else {
        thin_segment_impl(*dc, a, b);
    }
    return TRUE;
}

namespace {

// The segments from rest[done - 1] (from `first` when none was drawn) on, the general way.
// Most polylines are short: their points stay on the stack.
[[gnu::noinline]] void polyline_rest(Dc& dc, POINT first, const POINT* rest, int segments, int done) {
    constexpr size_t kOnStack = 64;
    DPoint near[kOnStack];
    std::vector<DPoint> far;
    const size_t total = static_cast<size_t>(segments - done) + 1;
    DPoint* pts = near;
    if (total > kOnStack) {
        far.resize(total);
        pts = far.data();
    }
    const POINT start = done == 0 ? first : rest[done - 1];
    int n = 0;
    pts[n++] = dc_map(dc, start.x, start.y);
    for (int i = done; i < segments; ++i) pts[n++] = dc_map(dc, rest[i].x, rest[i].y);
    stroke_polyline(dc, pts, n, false);
}

// The same on a printer's page: one path. Most polylines are short: their points stay on
// the stack.
bool printer_points(Dc& dc, POINT first, const POINT* rest, int segments) {
    constexpr size_t kOnStack = 64;
    DPoint near[kOnStack];
    std::vector<DPoint> far;
    const size_t total = static_cast<size_t>(segments) + 1;
    DPoint* pts = near;
    if (total > kOnStack) {
        far.resize(total);
        pts = far.data();
    }
    pts[0] = dc_map(dc, first.x, first.y);
    for (int i = 0; i < segments; ++i) pts[i + 1] = dc_map(dc, rest[i].x, rest[i].y);
    return printer_polyline(dc, pts, static_cast<int>(total), false, false);
}

// The segments from `first` through rest[0..segments).
inline void polyline_from(Dc& dc, POINT first, const POINT* rest, int segments) {
    const int done = inside_polyline_points(dc, first, rest, segments);
    if (done < segments) polyline_rest(dc, first, rest, segments, done);
}

}  // namespace

BOOL Polyline(HDC h, const POINT* points, int count) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || points == nullptr || count < 2) return FALSE;
    if (dc->meta) return meta_points(*dc, kMetaPolyline, points, count) ? TRUE : FALSE;
    dc_check_colours(*dc);
    dc->style_phase = 0;
    if (dc->printer) return printer_points(*dc, points[0], points + 1, count - 1) ? TRUE : FALSE;
    polyline_from(*dc, points[0], points + 1, count - 1);
    return TRUE;
}

BOOL PolyPolyline(HDC h, const POINT* points, const DWORD* counts, DWORD polylines) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || points == nullptr || counts == nullptr) return FALSE;
    size_t total = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2 || counts[i] > INT32_MAX) return FALSE;
        total += counts[i];
    }
    if (dc->meta) {
        for (DWORD i = 0; i < polylines; points += counts[i++])
            if (!meta_points(*dc, kMetaPolyline, points, static_cast<int>(counts[i]))) return FALSE;
        return TRUE;
    }
    dc_check_colours(*dc);
    dc->style_phase = 0;
    if (dc->printer) {
        // One pass over the points into the page's pixels, and one call for the page.
        constexpr size_t kOnStack = 512;
        DPoint near[kOnStack];
        int near_counts[kOnStack / 2];
        std::vector<DPoint> far;
        std::vector<int> far_counts;
        DPoint* pts = near;
        int* runs = near_counts;
        if (total > kOnStack) {
            far.resize(total);
            far_counts.resize(polylines);
            pts = far.data();
            runs = far_counts.data();
        }
        for (size_t i = 0; i < total; ++i) pts[i] = dc_map(*dc, points[i].x, points[i].y);
        for (DWORD i = 0; i < polylines; ++i) runs[i] = static_cast<int>(counts[i]);
        return printer_polylines(*dc, pts, runs, static_cast<int>(polylines)) ? TRUE : FALSE;
    }
    for (DWORD i = 0; i < polylines; points += counts[i++]) {
        dc->style_phase = 0;
        polyline_from(*dc, points[0], points + 1, static_cast<int>(counts[i]) - 1);
    }
    return TRUE;
}

// From the current position, which moves to the last point; a styled pen's pattern goes on.
BOOL PolylineTo(HDC h, const POINT* points, int count) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || points == nullptr || count < 1) return FALSE;
    if (dc->meta) {
        // A metafile has no polyline from the current position: its segments are lines.
        for (int i = 0; i < count; ++i) meta_record(*dc, kMetaLineTo, {points[i].y, points[i].x});
        dc->s.cur = points[count - 1];
        return TRUE;
    }
    dc_check_colours(*dc);
    if (dc->printer) {
        const POINT first = dc->s.cur;
        dc->s.cur = points[count - 1];
        return printer_points(*dc, first, points, count) ? TRUE : FALSE;
    }
    polyline_from(*dc, dc->s.cur, points, count);
    dc->s.cur = points[count - 1];
    return TRUE;
}
