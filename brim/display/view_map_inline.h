// The world-to-screen mapping of the current view, inline for the drawing loops.
#pragma once
#include <cstdint>

#include "core/drawing_records.h"
#include "geometry/geo2d.h"

namespace display {

// The current view and drawing, or the templates while none is current.
inline krv* map_view() { return cur_krv ? cur_krv : &krv_template; }
inline krd* map_drawing() { return cur_krd ? cur_krd : &krd_template; }

inline int32_t saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Division by a view's scale as a multiplication: with M = floor(2^64 / s) + 1, the high
// 64 bits of n x M are n / s exactly for every n below 2^32 (and s from 2 up).
struct ScaleDivider {
    uint32_t scale = 0;
    uint64_t magic = 0;
    uint32_t divide(uint32_t n) const {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(n) * magic) >> 64);
    }
    // d / scale truncated toward zero, for |d| below 2^32 (any difference of two int32).
    int64_t divide_signed(int64_t d) const {
        const int64_t sign = d >> 63;  // 0 or -1
        const auto q = static_cast<int64_t>(divide(static_cast<uint32_t>((d ^ sign) - sign)));
        return (q ^ sign) - sign;
    }
};
extern ScaleDivider g_scale_divider;  // for the last scale divided by

inline const ScaleDivider& divider_for(uint32_t scale) {
    if (g_scale_divider.scale != scale) {
        g_scale_divider.scale = scale;
        g_scale_divider.magic = static_cast<uint64_t>((static_cast<unsigned __int128>(1) << 64) / scale) + 1;
    }
    return g_scale_divider;
}

// to_screen on the screen at an integer scale of 2 or more, with that scale's divider:
// the offsets are differences of two int32, which the reciprocal divides exactly.
inline void to_screen_divided(const krv* v, const ScaleDivider& div, int32_t x, int32_t y, int32_t* sx,
                              int32_t* sy) {
    *sx = saturate32(div.divide_signed(static_cast<int64_t>(x) - v->world[kWorldLeft]));
    *sy = saturate32(v->height - div.divide_signed(static_cast<int64_t>(y) - v->world[kWorldBottom]));
}

// geo::trunc32 inline, for the mapping of every point printed: toward zero, saturating, 0
// for NaN.
inline int32_t trunc_to_int32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// to_screen in output mode: the real scale and the device offset of the view `v`.
inline void to_output(const krv* v, int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    const int64_t dx = static_cast<int64_t>(x) - v->world[kWorldLeft];
    const int64_t dy = static_cast<int64_t>(y) - v->world[kWorldBottom];
    const double s = v->scale;
    *sx = saturate32(static_cast<int64_t>(trunc_to_int32(dx / s)) + v->device_x);
    *sy = saturate32(static_cast<int64_t>(trunc_to_int32(v->height - dy / s)) + v->device_y);
}

// World to screen in the current view: whole-number division on screen, the real scale
// and the device offset in output mode; every conversion truncates toward zero.
[[gnu::always_inline]] inline void to_screen(int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    const krv* v = map_view();
    const int64_t dx = static_cast<int64_t>(x) - v->world[kWorldLeft];
    const int64_t dy = static_cast<int64_t>(y) - v->world[kWorldBottom];
    if (!map_drawing()->output_mode) {
        const int64_t s = v->int_scale > 0 ? v->int_scale : 1;
        if (s == 1) {
            *sx = saturate32(dx);
            *sy = saturate32(v->height - dy);
        } else {
            to_screen_divided(v, divider_for(static_cast<uint32_t>(s)), x, y, sx, sy);
        }
        return;
    }
    to_output(v, x, y, sx, sy);
}

// Maps a segment that lies wholly inside the view's world window to the screen, as
// to_screen would, and answers true; answers false, and changes nothing, for any other
// segment or when the screen's integer scale is not 2 or more (clip_line_to_screen then
// does the work). Most segments a drawing draws take this way.
inline bool map_inside_segment(const krv* v, const krd* d, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const int32_t* w = v->world;
    // The ends' offsets from the window's lower left corner, compared with its size
    // unsigned, so that a negative offset is outside; a window of negative size holds
    // nothing.
    const int64_t left = w[kWorldLeft], bottom = w[kWorldBottom];
    const int64_t width = w[kWorldRight] - left, height = w[kWorldTop] - bottom;
    const int64_t dx1 = *x1 - left, dy1 = *y1 - bottom, dx2 = *x2 - left, dy2 = *y2 - bottom;
    if ((width | height) < 0 || static_cast<uint64_t>(dx1) > static_cast<uint64_t>(width) ||
        static_cast<uint64_t>(dx2) > static_cast<uint64_t>(width) ||
        static_cast<uint64_t>(dy1) > static_cast<uint64_t>(height) ||
        static_cast<uint64_t>(dy2) > static_cast<uint64_t>(height))
        return false;
    if (v->int_scale < 2 || d->output_mode) return false;
    // The offsets lie below 2^32, so the reciprocal divides them exactly; the quotients
    // fit 31 bits.
    const ScaleDivider& div = divider_for(static_cast<uint32_t>(v->int_scale));
    *x1 = static_cast<int32_t>(div.divide(static_cast<uint32_t>(dx1)));
    *x2 = static_cast<int32_t>(div.divide(static_cast<uint32_t>(dx2)));
    *y1 = v->height - static_cast<int32_t>(div.divide(static_cast<uint32_t>(dy1)));
    *y2 = v->height - static_cast<int32_t>(div.divide(static_cast<uint32_t>(dy2)));
    return true;
}

}  // namespace display
