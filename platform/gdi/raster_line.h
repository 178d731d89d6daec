// Thin lines: the one-pixel line of the raster layer, exact under clipping.
//
// A line from A to B with n = max(|dx|, |dy|) pixels (B itself excluded) puts pixel i
// (0 <= i < n) at major coordinate A + i steps and minor coordinate
// A + floor((2 * minor_delta * i + n) / (2 * n)) steps: the nearest pixel to the true
// line, halves rounded away from A. Because the position of every pixel is a closed form,
// a clipped line draws exactly the pixels of the unclipped one that fall inside.
#pragma once
#include <cstdint>

#include "gdi_internal.h"

namespace kr::gdi {

// The pen patterns of styled one-pixel pens: lengths of runs along the major axis,
// alternately drawn and skipped, starting with a drawn run. This table is the one place
// that defines them.
struct PenPattern {
    int count;
    uint8_t runs[6];
};
inline constexpr PenPattern kPenPatterns[] = {
    {0, {}},                    // PS_SOLID
    {2, {12, 6}},               // PS_DASH
    {2, {3, 3}},                // PS_DOT
    {4, {12, 4, 3, 4}},         // PS_DASHDOT
    {6, {12, 3, 3, 3, 3, 3}},   // PS_DASHDOTDOT
};

// Whether each position of a style's pattern is drawn, and the pattern's length.
struct PatternTable {
    bool on[64];
    int period;
};
const PatternTable& pattern_table(int style);

struct LineGeom {
    int64_t x0, y0;  // first pixel
    int64_t n;       // pixels: the major-axis length
    int64_t amin;    // minor-axis length
    int smaj, smin;  // +1 or -1
    bool xmajor;
};

// False for a line of no length (it draws nothing).
inline bool line_geom(DPoint a, DPoint b, LineGeom& g) {
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    g.x0 = a.x;
    g.y0 = a.y;
    g.xmajor = adx >= ady;
    // Chosen through a mask: lines come in every direction, and a branch on the major
    // axis would be mispredicted half the time.
    const int64_t xm = -static_cast<int64_t>(g.xmajor);
    g.n = (adx & xm) | (ady & ~xm);
    g.amin = (ady & xm) | (adx & ~xm);
    g.smaj = static_cast<int>((((dx & xm) | (dy & ~xm)) >> 63) | 1);
    g.smin = static_cast<int>((((dy & xm) | (dx & ~xm)) >> 63) | 1);
    return g.n > 0;
}

// The range [i0, i1) of pixels inside `r`; false when none is.
bool line_clip(const LineGeom& g, const RECT& r, int64_t& i0, int64_t& i1);
// The minor-axis step count and error term at pixel i.
void line_step_state(const LineGeom& g, int64_t i, int64_t& q, int64_t& err);
// Pixel i of the line.
void line_pixel(const LineGeom& g, int64_t i, int64_t& x, int64_t& y);

// Calls fn(x, y, i) for pixels i0 <= i < i1.
template <typename Fn>
void line_walk(const LineGeom& g, int64_t i0, int64_t i1, Fn fn) {
    if (i0 >= i1) return;
    int64_t lim = 2 * g.n;
    int64_t q, err;
    line_step_state(g, i0, q, err);
    int64_t major = (g.xmajor ? g.x0 : g.y0) + g.smaj * i0;
    int64_t minor = (g.xmajor ? g.y0 : g.x0) + g.smin * q;
    for (int64_t i = i0; i < i1; ++i) {
        if (g.xmajor)
            fn(major, minor, i);
        else
            fn(minor, major, i);
        major += g.smaj;
        err += 2 * g.amin;
        if (err >= lim) {
            err -= lim;
            minor += g.smin;
        }
    }
}

// Draws the segment A-B (without B) with the DC's thin pen, continuing its pattern.
void thin_segment(Dc& dc, DPoint a, DPoint b);

}  // namespace kr::gdi
