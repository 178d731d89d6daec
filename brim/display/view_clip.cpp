// Cohen-Sutherland clipping of world segments against the view's world window or any box.
#include <cmath>

#include "display/view_map.h"
#include "display/view_map_inline.h"

namespace {

// The clipper's result: the ends of the last clip and its last crossing. One clip is in
// progress at a time; callers read them before the next.
int32_t g_end[4];
int32_t g_crossing[2];

// Moving an end onto one edge can, by truncation, leave it a unit outside another; the
// loop would then go on. Each pass settles one end on one edge, so a handful is always
// enough for a segment that is visible.
constexpr int kMaxPasses = 12;

struct Box {
    int32_t left, bottom, right, top;
};

inline int outcode(int32_t x, int32_t y, const Box& b) {
    int code = 0;
    if (x < b.left)
        code = 1;
    else if (x > b.right)
        code = 2;
    if (y < b.bottom)
        code |= 4;
    else if (y > b.top)
        code |= 8;
    return code;
}

// Clips e (x1, y1, x2, y2) in place; false when nothing lies in the box.
bool clip(int32_t e[4], const Box& b) {
    int c1 = outcode(e[0], e[1], b), c2 = outcode(e[2], e[3], b);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if ((c1 | c2) == 0) return true;
        if (c1 & c2) return false;
        const bool first = c1 != 0;
        const int code = first ? c1 : c2;
        const double x1 = e[0], y1 = e[1], x2 = e[2], y2 = e[3];
        double x, y;
        if (code & 3) {
            x = (code & 1) ? b.left : b.right;
            y = std::trunc(y1 + (x - x1) * (y2 - y1) / (x2 - x1));
        } else {
            y = (code & 4) ? b.bottom : b.top;
            x = std::trunc(x1 + (y - y1) * (x2 - x1) / (y2 - y1));
        }
        g_crossing[0] = static_cast<int32_t>(x);
        g_crossing[1] = static_cast<int32_t>(y);
        if (first) {
            e[0] = g_crossing[0];
            e[1] = g_crossing[1];
            c1 = outcode(e[0], e[1], b);
        } else {
            e[2] = g_crossing[0];
            e[3] = g_crossing[1];
            c2 = outcode(e[2], e[3], b);
        }
    }
    return (c1 | c2) == 0;
}

Box view_box() {
    const int32_t* w = display::map_view()->world;
    return {w[kWorldLeft], w[kWorldBottom], w[kWorldRight], w[kWorldTop]};
}

int16_t clip_into_state(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Box& b) {
    g_end[0] = x1;
    g_end[1] = y1;
    g_end[2] = x2;
    g_end[3] = y2;
    return clip(g_end, b) ? 1 : 0;
}

}  // namespace

display::ScaleDivider display::g_scale_divider;

int16_t clip_outcode(int32_t x, int32_t y, int32_t left, int32_t bottom, int32_t right, int32_t top) {
    return static_cast<int16_t>(outcode(x, y, Box{left, bottom, right, top}));
}

int16_t clip_segment_to_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return clip_into_state(x1, y1, x2, y2, view_box());
}

void clip_last_segment(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    *x1 = g_end[0];
    *y1 = g_end[1];
    *x2 = g_end[2];
    *y2 = g_end[3];
}

void clip_last_crossing(int32_t* x, int32_t* y) {
    *x = g_crossing[0];
    *y = g_crossing[1];
}

int16_t clip_segment_to_view_inplace(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    if (!clip_segment_to_view(*x1, *y1, *x2, *y2)) return 0;
    clip_last_segment(x1, y1, x2, y2);
    return 1;
}

int16_t clip_line_to_screen(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const krv* v = display::map_view();
    const bool printing = display::map_drawing()->output_mode != 0;
    g_end[0] = *x1;
    g_end[1] = *y1;
    g_end[2] = *x2;
    g_end[3] = *y2;
    // Most segments lie wholly inside the window: they need no clipping.
    if (!printing && display::map_inside_segment(v, display::map_drawing(), x1, y1, x2, y2)) return 1;
    const int32_t* w = v->world;
    const Box b{w[kWorldLeft], w[kWorldBottom], w[kWorldRight], w[kWorldTop]};
    // Inside, but printed (or at a scale below 2): mapped as it is.
    if ((outcode(*x1, *y1, b) | outcode(*x2, *y2, b)) != 0) {
        if (!clip(g_end, b)) return 0;
        clip_last_segment(x1, y1, x2, y2);
    }
    if (printing) {
        display::to_output(v, *x1, *y1, x1, y1);
        display::to_output(v, *x2, *y2, x2, y2);
    } else {
        display::to_screen(*x1, *y1, x1, y1);
        display::to_screen(*x2, *y2, x2, y2);
    }
    return 1;
}

int16_t segment_visible_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t bottom,
                               int32_t right, int32_t top) {
    return clip_into_state(x1, y1, x2, y2, Box{left, bottom, right, top});
}

int16_t clip_segment_box(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t left, int32_t bottom,
                         int32_t right, int32_t top) {
    int32_t e[4] = {*x1, *y1, *x2, *y2};
    if (!clip(e, Box{left, bottom, right, top})) return 0;
    *x1 = e[0];
    *y1 = e[1];
    *x2 = e[2];
    *y2 = e[3];
    return 1;
}
