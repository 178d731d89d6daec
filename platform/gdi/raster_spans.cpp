// Spans: filled and wide shapes as runs of pixels per row, painted once each.
#include <algorithm>
#include <cmath>

#include "gdi_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kr::gdi {

namespace {

// A run of a row copied or XORed four pixels a store: the erase of a whole view is
// a thousand such rows.
template <bool Xor>
void put_row(uint32_t* p, int64_t n, uint32_t px) {
    // Both loops share x: the four-pixel loop stops at the last multiple of four, and the plain
    // loop finishes from there. With n = 10, two stores cover pixels 0 to 7 and the tail writes 8
    // and 9; without SSE2 the tail does the whole run.
    int64_t x = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(px));
    // A run can start at any pixel of a row, so the loads and stores are the unaligned kind.
    for (; x + 4 <= n; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(p + x);
        if constexpr (Xor)
            _mm_storeu_si128(at, _mm_xor_si128(_mm_loadu_si128(at), four));
        else
            _mm_storeu_si128(at, four);
    }
#endif
    for (; x < n; ++x) {
        if constexpr (Xor)
            p[x] ^= px;
        else
            p[x] = px;
    }
}

}  // namespace

// Sets the window the spans are held in and drops earlier runs. A box whose bottom is not below
// its top gets no rows.
void Spans::reset(const RECT& b) {
    top = b.top;
    left = b.left;
    right = b.right;
    rows.assign(static_cast<size_t>(std::max<LONG>(0, b.bottom - b.top)), {});
}

// The window given to reset, not the tight bounds of the runs held in it.
RECT Spans::box() const {
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                static_cast<LONG>(top + static_cast<int64_t>(rows.size()))};
}

// Adds the half-open run [x0, x1), cut to the window, so callers may pass runs that lie partly or
// wholly outside. An empty run, or one on a row not held, is dropped.
void Spans::add(int64_t y, int64_t x0, int64_t x1) {
    if (!holds(y)) return;
    x0 = std::max(x0, left);
    x1 = std::min(x1, right);
    if (x0 >= x1) return;
    // With runs {2,5} and {8,10}, adding 5..8 finds {2,5}, since its end 5 is not below 5, grows
    // to 2..8, then takes in {8,10} because 8 <= 8. Both are erased and {2,10} goes in. The binary
    // search by end works because disjoint sorted runs have sorted ends too.
    auto& row = rows[static_cast<size_t>(y - top)];
    // Keep runs sorted and disjoint: join every run the new one overlaps or touches.
    auto it = std::lower_bound(row.begin(), row.end(), x0,
                               [](const std::pair<int64_t, int64_t>& r, int64_t v) { return r.second < v; });
    auto end = it;
    while (end != row.end() && end->first <= x1) {
        x0 = std::min(x0, end->first);
        x1 = std::max(x1, end->second);
        ++end;
    }
    it = row.erase(it, end);
    row.insert(it, {x0, x1});
}

// Works in surface rows, so the two Spans may have different windows; rows the other one does not
// hold are left as they are.
void Spans::subtract(const Spans& other) {
    for (size_t k = 0; k < rows.size(); ++k) {
        int64_t y = top + static_cast<int64_t>(k);
        if (!other.holds(y) || rows[k].empty()) continue;
        const auto& cut = other.rows[static_cast<size_t>(y - other.top)];
        if (cut.empty()) continue;
        std::vector<std::pair<int64_t, int64_t>> out;
        for (auto run : rows[k]) {
            // x is the left edge of what is still uncut. For run 0..10 and cuts 2..4 and 6..12,
            // {0,2} is kept, x becomes 4, {4,6} is kept, x becomes 12 and nothing is left. This
            // needs the cuts sorted, and it leaves the output sorted and disjoint as add requires.
            int64_t x = run.first;
            for (const auto& c : cut) {
                if (c.second <= x || c.first >= run.second) continue;
                if (c.first > x) out.push_back({x, c.first});
                x = std::max(x, c.second);
                if (x >= run.second) break;
            }
            if (x < run.second) out.push_back({x, run.second});
        }
        rows[k].swap(out);
    }
}

// 8x8 hatch patterns anchored at the surface origin.
bool hatch_on(int hatch, int64_t x, int64_t y) {
    // Masking with 7 also gives the right phase for negative values: -1 & 7 is 7, so the pattern
    // has no seam where x - y changes sign.
    bool horizontal = (y & 7) == 0;
    bool vertical = (x & 7) == 0;
    // Constant x - y runs down to the right, constant x + y down to the left. Pixel (11, 3) is on
    // the first kind (8 & 7 = 0) and (5, 3) on the second.
    bool fdiag = ((x - y) & 7) == 0;
    bool bdiag = ((x + y) & 7) == 0;
    switch (hatch) {
        case HS_HORIZONTAL: return horizontal;
        case HS_VERTICAL: return vertical;
        case HS_FDIAGONAL: return fdiag;
        case HS_BDIAGONAL: return bdiag;
        case HS_CROSS: return horizontal || vertical;
        case HS_DIAGCROSS: return fdiag || bdiag;
        default: return false;
    }
}

// Paints one run through the clip rectangles. They must be disjoint, or an XOR would hit a shared
// pixel twice, and must lie inside the surface, because the row is indexed without a further test.
void paint_run(Dc& dc, int64_t y, int64_t run_x0, int64_t run_x1, const Fill& fill, RECT& changed) {
    Surface& s = *dc.surf;
    for (const RECT& r : dc.clip_rects) {
        if (y < r.top || y >= r.bottom) continue;
        int64_t x0 = std::max<int64_t>(run_x0, r.left), x1 = std::min<int64_t>(run_x1, r.right);
        if (x0 >= x1) continue;
        uint32_t* p = s.row(static_cast<int32_t>(y));
        // Pixels off the hatch lines take the background colour only under an opaque background;
        // otherwise they are skipped. Painted pixels of both kinds go through the raster
        // operation.
        if (fill.hatched) {
            for (int64_t x = x0; x < x1; ++x) {
                bool on = hatch_on(fill.hatch, x, y);
                if (!on && !fill.opaque) continue;
                p[x] = rop2_apply(fill.rop2, on ? fill.px : fill.bk_px, p[x]);
            }
        } else if (fill.rop2 == R2_COPYPEN) {
            put_row<false>(p + x0, x1 - x0, fill.px);
        } else if (fill.rop2 == R2_XORPEN) {
            put_row<true>(p + x0, x1 - x0, fill.px);
        } else if (fill.rop2 != R2_NOP) {
            for (int64_t x = x0; x < x1; ++x) p[x] = rop2_apply(fill.rop2, fill.px, p[x]);
        }
        // The whole clipped part counts as changed, even where hatch gaps were left alone, so the
        // box can be larger than the set of pixels written.
        changed = rect_bounds(changed, RECT{static_cast<LONG>(x0), static_cast<LONG>(y), static_cast<LONG>(x1),
                                            static_cast<LONG>(y + 1)});
    }
}

// Gathers the bounds of all painted runs and reports them once at the end, not a run at a time.
// Runs within a row are disjoint, so operations that read the destination see each pixel once.
void paint_spans(Dc& dc, const Spans& spans, const Fill& fill) {
    RECT changed{0, 0, 0, 0};
    for (size_t k = 0; k < spans.rows.size(); ++k) {
        const int64_t y = spans.top + static_cast<int64_t>(k);
        for (const auto& run : spans.rows[k]) paint_run(dc, y, run.first, run.second, fill, changed);
    }
    if (!rect_empty(changed)) surface_changed(*dc.surf, changed);
}

Fill pen_fill(const Dc& dc) { return Fill{dc.pen_px, dc.s.rop2}; }

// Only a hatched brush needs the background fields. A null brush is not told apart here and comes
// out as a solid fill; brush_is_null is the test for it.
Fill brush_fill(const Dc& dc) {
    Fill f{dc.brush_px, dc.s.rop2};
    if (dc.brush_style == BS_HATCHED) {
        f.hatched = true;
        f.hatch = dc.brush_hatch;
        f.opaque = dc.s.bk_mode == OPAQUE;
        f.bk_px = dc.bk_px;
    }
    return f;
}

bool brush_is_null(const Dc& dc) { return dc.brush_style == BS_NULL; }

// ---- Wide pens --------------------------------------------------------------------------
// A wide stroke covers the pixels whose centres lie within width/2 of the path: a band
// along each segment with round ends, so joins are round too. An even width cannot be
// centred on a pixel; its stroke lies half a pixel up and left of the path.

void wide_polyline_spans(const DPoint* pts, int count, bool closed, int width, Spans& out) {
    double r = width / 2.0;
    // Width 2 at x = 10 has r = 1 and centre 9.5, so a vertical line spans 8.5 to 10.5 and covers
    // pixels 9 and 10. Width 3 keeps centre 10, spans 8.5 to 11.5 and covers 9, 10 and 11.
    double shift = (width % 2 == 0) ? -0.5 : 0.0;
    // A closed path has one more segment, from the last point to the first. A lone point makes one
    // segment to itself, and no points make none.
    int segments = closed ? count : count == 1 ? 1 : count - 1;
    int64_t row_end = out.top + static_cast<int64_t>(out.rows.size());
    for (int k = 0; k < segments; ++k) {
        DPoint a = pts[k], b = pts[(k + 1) % count];  // a segment of no length is a round dot
        double px = static_cast<double>(a.x) + shift, py = static_cast<double>(a.y) + shift;
        double qx = static_cast<double>(b.x) + shift, qy = static_cast<double>(b.y) + shift;
        double dx = qx - px, dy = qy - py;
        double len2 = dx * dx + dy * dy;
        double len = std::sqrt(len2);
        // Only rows that both the stroke and the window reach are visited; y1 is exclusive, hence
        // the added 1.
        int64_t y0 = std::max<int64_t>(out.top, static_cast<int64_t>(std::floor(std::min(py, qy) - r)));
        int64_t y1 = std::min<int64_t>(row_end, static_cast<int64_t>(std::ceil(std::max(py, qy) + r)) + 1);
        for (int64_t y = y0; y < y1; ++y) {
            double yy = static_cast<double>(y);
            // The two end discs and the band are merged into one interval per row. That is enough
            // because a segment with round ends is convex, so a row meets it in a single piece.
            // The infinities stand for an empty interval.
            double lo = INFINITY, hi = -INFINITY;
            for (int e = 0; e < 2; ++e) {  // the round ends
                double cx = e ? qx : px, cy = e ? qy : py;
                // Half the chord of the disc at this row, squared. For r = 1.5 one row off centre
                // it is 2.25 - 1 = 1.25, so h is about 1.12 and three pixels are covered: a width
                // 3 dot is a 3x3 block.
                double h2 = r * r - (yy - cy) * (yy - cy);
                if (h2 < 0) continue;
                double h = std::sqrt(h2);
                lo = std::min(lo, cx - h);
                hi = std::max(hi, cx + h);
            }
            if (len2 > 0) {
                // The band: |cross(d, p - P)| <= r * len and 0 <= dot(d, p - P) <= len2.
                double bl = -INFINITY, bh = INFINITY;
                double ey = yy - py;
                // Solves the distance condition for x. Either sign of dy is possible, so the two
                // limits are put in order by min and max. On a horizontal segment x drops out: the
                // row is wholly in or out, and an infinite lower limit marks it out.
                if (dy != 0) {
                    double c1 = (dx * ey - r * len) / dy, c2 = (dx * ey + r * len) / dy;
                    bl = std::max(bl, std::min(c1, c2) + px);
                    bh = std::min(bh, std::max(c1, c2) + px);
                } else if (std::fabs(dx * ey) > r * len) {
                    bl = INFINITY;
                }
                // The same for the condition that the pixel lies between the two ends. For (0,0)
                // to (10,0) the limits are 0 and 10; with width 3 the discs then widen row 1 to
                // pixels -1 through 11.
                if (dx != 0) {
                    double d1 = (-dy * ey) / dx, d2 = (len2 - dy * ey) / dx;
                    bl = std::max(bl, std::min(d1, d2) + px);
                    bh = std::min(bh, std::max(d1, d2) + px);
                } else if (dy * ey < 0 || dy * ey > len2) {
                    bl = INFINITY;
                }
                if (bl <= bh) {
                    lo = std::min(lo, bl);
                    hi = std::max(hi, bh);
                }
            }
            if (lo > hi) continue;
            double xl = std::ceil(lo), xh = std::floor(hi);
            if (xl > xh) continue;
            // Cut to the held columns before converting, so huge values stay in range.
            xl = std::max(xl, static_cast<double>(out.left) - 1);
            // The margin of one keeps a run that lies wholly outside from being pulled into the
            // window; add makes the exact cut.
            xh = std::min(xh, static_cast<double>(out.right) + 1);
            if (xl > xh) continue;
            // xh is the last covered pixel, while add takes an exclusive end.
            out.add(y, static_cast<int64_t>(xl), static_cast<int64_t>(xh) + 1);
        }
    }
}

// ---- Polygon interiors ------------------------------------------------------------------
// Pixel (x, y) is inside when its centre (x + 0.5, y + 0.5) is: a rectangle's interior is
// then exactly [left, right) x [top, bottom), as FillRect fills it.

void polygon_spans(const DPoint* pts, int count, bool winding, Spans& out) {
    if (count < 3) return;
    int64_t ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < count; ++i) {
        ymin = std::min(ymin, pts[i].y);
        ymax = std::max(ymax, pts[i].y);
    }
    int64_t y0 = std::max(ymin, out.top);
    // Row ymax is left out because its centre lies half a pixel below the lowest vertex.
    int64_t y1 = std::min(ymax, out.top + static_cast<int64_t>(out.rows.size()));
    std::vector<std::pair<int64_t, int>> cross;
    for (int64_t y = y0; y < y1; ++y) {
        cross.clear();
        for (int i = 0; i < count; ++i) {
            DPoint a = pts[i], b = pts[(i + 1) % count];
            // Vertices lie on whole rows and the test line on a half row, so a level edge is never
            // crossed.
            if (a.y == b.y) continue;
            // The direction is taken before the swap puts the upper end in a; the winding rule
            // needs it.
            int dir = a.y < b.y ? 1 : -1;
            if (a.y > b.y) std::swap(a, b);
            // The lower end is excluded, so a vertex shared by two edges is not counted twice.
            if (y < a.y || y >= b.y) continue;
            // ceil(x at y + 0.5, minus 0.5), exactly.
            __int128 ddy = b.y - a.y;
            __int128 num = 2 * static_cast<__int128>(a.x) * ddy + (2 * static_cast<__int128>(y) + 1 - 2 * static_cast<__int128>(a.y)) *
                                                                       (static_cast<__int128>(b.x) - a.x) -
                           ddy;
            __int128 den = 2 * ddy;
            // For the edge (0,0) to (3,2), row 0 gives num 1 and den 4: the edge is at 0.75 and
            // the first pixel centre past it belongs to pixel 1. Division truncates toward zero,
            // which is already the ceiling for negative values, so only positive remainders add
            // one. The 128-bit type holds products of 64-bit coordinates.
            __int128 q = num / den;
            if (num % den != 0 && num > 0) ++q;
            __int128 lim_lo = out.left - 1, lim_hi = out.right + 1;
            // Crossings outside the window are moved to just beyond its edge, not dropped: a
            // missing one would shift the pairing or the winding count for the rest of the row.
            q = std::clamp(q, lim_lo, lim_hi);
            cross.push_back({static_cast<int64_t>(q), dir});
        }
        std::sort(cross.begin(), cross.end());
        if (!winding) {
            // A closed outline crosses a row an even number of times, so the inside lies between
            // the first and second crossing, the third and fourth, and so on.
            for (size_t k = 0; k + 1 < cross.size(); k += 2) out.add(y, cross[k].first, cross[k + 1].first);
        } else {
            int wind = 0;
            for (size_t k = 0; k + 1 < cross.size(); ++k) {
                // The count holds for the stretch up to the next crossing. Overlapping parts of
                // the same direction give 2 and stay filled; opposite directions cancel to 0.
                wind += cross[k].second;
                if (wind != 0) out.add(y, cross[k].first, cross[k + 1].first);
            }
        }
    }
}

}  // namespace kr::gdi
