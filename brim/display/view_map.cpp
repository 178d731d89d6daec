// The 2D view mapping, the view's window and scale, and the pick aperture and tests.
#include "display/view_map.h"

#include <algorithm>
#include <cmath>

#include "display/gdi_layer.h"
#include "display/view_map_inline.h"
#include "core/drawing_records.h"
#include "geometry/geo2d.h"
#include "win32.h"

using display::map_view;
using display::map_drawing;

void world_to_screen(int32_t x, int32_t y, int32_t* sx, int32_t* sy) { display::to_screen(x, y, sx, sy); }

int16_t world_to_screen_clamped(int32_t x, int32_t y, int16_t* sx, int16_t* sy) {
    int32_t px, py;
    display::to_screen(x, y, &px, &py);
    if (px < -32767 || px > 32767 || py < -32767 || py > 32767) return kViewFail;
    *sx = static_cast<int16_t>(px);
    *sy = static_cast<int16_t>(py);
    return 0;
}

void screen_to_world(int16_t sx, int16_t sy, int32_t* x, int32_t* y) {
    const krv* v = map_view();
    if (map_drawing()->output_mode) {
        const double s = v->scale;
        *x = geo::trunc32((static_cast<double>(sx) - v->device_x) * s + v->world[kWorldLeft]);
        *y = geo::trunc32((static_cast<double>(v->device_y) - sy + v->height) * s + v->world[kWorldBottom]);
        return;
    }
    const int64_t s = v->int_scale;
    *x = geo::clamp32(static_cast<int64_t>(sx) * s + v->world[kWorldLeft]);
    *y = geo::clamp32(v->world[kWorldBottom] + (static_cast<int64_t>(v->height) - sy) * s);
}

namespace {

// The scale distances convert with: the integer scale on screen, the real one in output.
double distance_scale() {
    const krv* v = map_view();
    return map_drawing()->output_mode ? v->scale : static_cast<double>(v->int_scale);
}

}  // namespace

void world_to_pixels_dist(int32_t d, int32_t* px) {
    const double s = distance_scale();
    *px = s != 0.0 ? geo::trunc32(d / s) : 0;
}

void pixels_to_world_dist(int16_t px, int32_t* d) { *d = geo::trunc32(px * distance_scale()); }

// ---- The view's window ------------------------------------------------------------------

namespace {

// One axis of the window: the low edge for a centre c, half size h and world limits.
// Returns the edge; `moved` tells whether it differs from c - h.
int64_t place_axis(int64_t c, int64_t h, int64_t lo, int64_t hi, bool* moved) {
    int64_t edge;
    if (c - lo > h) {
        edge = c - h;
    } else {
        edge = lo;
        *moved = true;
    }
    // Tested last, so a window larger than the world sits against the maximum edge.
    if (hi - c < h) {
        edge = hi - 2 * h;
        *moved = true;
    }
    return edge;
}

}  // namespace

void view_set_scale_centre(double scale, int32_t cx, int32_t cy) {
    if (cur_krv == nullptr) return;
    krv* v = cur_krv;
    const krd* d = map_drawing();
    bool adjusted = false;
    double held = scale;
    // The bounds are tested one by one so that a NaN request lands on the smallest.
    if (!(held >= v->scale_min)) {
        held = v->scale_min;
        adjusted = true;
    }
    if (held > v->scale_max) {
        held = v->scale_max;
        adjusted = true;
    }
    int64_t f = held >= 1.0 ? static_cast<int64_t>(std::min(held, 2147483647.0)) : 1;
    if (f < 1) f = 1;
    const int64_t hw = f * (v->width / 2);
    const int64_t hh = f * (v->height / 2);
    const int64_t left = place_axis(cx, hw, d->min_x, d->max_x, &adjusted);
    const int64_t bottom = place_axis(cy, hh, d->min_y, d->max_y, &adjusted);
    v->world[kWorldLeft] = geo::clamp32(left);
    v->world[kWorldRight] = geo::clamp32(left + 2 * hw);
    v->world[kWorldBottom] = geo::clamp32(bottom);
    v->world[kWorldTop] = geo::clamp32(bottom + 2 * hh);
    if (adjusted) {
        v->centre_x = geo::clamp32(left + hw);
        v->centre_y = geo::clamp32(bottom + hh);
    } else {
        v->centre_x = cx;
        v->centre_y = cy;
    }
    v->int_scale = static_cast<int32_t>(f);
    // Output maps with the real scale: a picture fitted for a printer keeps a scale
    // outside the screen's bounds.
    v->scale = scale;
    set_pick_aperture_pixels(app->pick_aperture);
}

void view_set_scale_centre_int(int32_t scale, int32_t cx, int32_t cy) {
    view_set_scale_centre(static_cast<double>(scale), cx, cy);
}

void view_fit_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy, double* scale) {
    const krv* v = map_view();
    double min_x = std::min(x1, x2), max_x = std::max(x1, x2);
    double min_y = std::min(y1, y2), max_y = std::max(y1, y2);
    if (min_x == max_x) max_x += 1;
    if (min_y == max_y) max_y += 1;
    const double dx = max_x - min_x, dy = max_y - min_y;
    *cx = geo::trunc32(min_x + dx * 0.5);
    *cy = geo::trunc32(min_y + dy * 0.5);
    // A minimised or tiny client has no usable pixels: count one, never divide by zero.
    const double w = std::max(v->width - 2, 1), h = std::max(v->height - 2, 1);
    double s = dx > dy ? dx / w : dy / h;
    if (s < 1.0) s = 1.0;
    const double whole = std::trunc(s);
    if (std::trunc(std::trunc(dx) / whole) < w && std::trunc(std::trunc(dy) / whole) < h) s = v->scale_min;
    // The screen maps with the whole part of the scale, which would leave part of the
    // rectangle outside the view, so it is measured as shown (output maps with the real
    // scale, which counts below 1).
    double shown = s >= 1.0 ? std::trunc(s) : s;
    if (dx / shown > w) shown = s = std::ceil(dx / w);
    if (dy / shown > h) s = std::ceil(dy / h);
    *scale = s;
}

void view_set_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t cx, cy;
    double scale;
    view_fit_rect(x1, y1, x2, y2, &cx, &cy, &scale);
    view_set_scale_centre(scale, cx, cy);
}

void view_resize(int16_t width, int16_t height) {
    if (cur_krv == nullptr) return;
    krv* v = cur_krv;
    const krd* d = map_drawing();
    const bool changed = v->width != width || v->height != height;
    v->width = width;
    v->height = height;
    v->grid_min_pixels = static_cast<int16_t>(width / 100 + 1);
    // A minimised client reports no pixels: count one, never divide by zero.
    if (width > height)
        v->scale_max = (static_cast<double>(d->max_x) - d->min_x) / std::max<int>(width, 1);
    else
        v->scale_max = (static_cast<double>(d->max_y) - d->min_y) / std::max<int>(height, 1);
    if (v->scale_max < v->scale_min) v->scale_max = v->scale_min;
    update_device_density();
    view_set_scale_centre_int(v->int_scale, v->centre_x, v->centre_y);
    if (app->bitmap_redraw && !v->minimised && changed && v->dc2) view_offscreen_delete(v);
    if (v->dc) {
        HRGN clip = CreateRectRgn(0, 0, std::max<int>(width, 0), std::max<int>(height, 0));
        SelectClipRgn(v->dc, clip);
        DeleteObject(clip);
    }
}

void update_device_density() {
    if (cur_krv == nullptr || !cur_krv->dc) return;
    const int dpi = GetDeviceCaps(cur_krv->dc, LOGPIXELSX);
    app->pixel_density = static_cast<int16_t>(dpi / 16);
    app->pixel_density_base = app->pixel_density;
}

// ---- Pick aperture and box --------------------------------------------------------------

int16_t set_pick_aperture_pixels(int16_t px) {
    int32_t d;
    pixels_to_world_dist(px, &d);
    if (d < 0) return kViewFail;
    app->pick_aperture = px;
    if (cur_krv != nullptr) cur_krv->pick_aperture = d;
    return 0;
}

void set_pick_aperture(int32_t d) {
    if (cur_krv != nullptr) cur_krv->pick_aperture = d;
}

namespace {

// The two edges around a value, only the one toward the nearer world limit clamped, so
// the sums stay inside int32.
void pick_edges(int32_t value, int32_t a, int32_t lo, int32_t hi, int32_t* low_edge, int32_t* high_edge) {
    if (value >= 0) {
        *high_edge = static_cast<int64_t>(hi) - value < a ? hi : geo::clamp32(static_cast<int64_t>(value) + a);
        *low_edge = geo::clamp32(static_cast<int64_t>(value) - a);
    } else {
        *low_edge = static_cast<int64_t>(value) - lo < a ? lo : geo::clamp32(static_cast<int64_t>(value) - a);
        *high_edge = geo::clamp32(static_cast<int64_t>(value) + a);
    }
}

}  // namespace

void set_pick_box(int32_t x, int32_t y) {
    if (cur_krv == nullptr) return;
    const krd* d = map_drawing();
    const int32_t a = cur_krv->pick_aperture;
    pick_edges(x, a, d->min_x, d->max_x, &cur_krv->pick_box[0], &cur_krv->pick_box[2]);
    pick_edges(y, a, d->min_y, d->max_y, &cur_krv->pick_box[1], &cur_krv->pick_box[3]);
}

int16_t box_overlaps_pick_box(int32_t left, int32_t bottom, int32_t right, int32_t top) {
    const int32_t* b = map_view()->pick_box;
    return left <= b[2] && right >= b[0] && bottom <= b[3] && top >= b[1] ? 1 : 0;
}

int16_t segment_in_pick_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t* b = map_view()->pick_box;
    return clip_segment_box(&x1, &y1, &x2, &y2, b[0], b[1], b[2], b[3]) ? 1 : 0;
}

int16_t points_within_aperture(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t a = map_view()->pick_aperture;
    return std::llabs(static_cast<int64_t>(x1) - x2) <= a && std::llabs(static_cast<int64_t>(y1) - y2) <= a ? 1 : 0;
}

int16_t point_near_circle(int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t r) {
    int32_t d;
    geo_distance_int(px, py, cx, cy, &d);
    return std::llabs(static_cast<int64_t>(d) - r) <= map_view()->pick_aperture ? 1 : 0;
}

int point_on_arc_pick(int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                      int32_t radius) {
    if (!point_near_circle(px, py, cx, cy, radius)) return 0;
    const double as = seg_angle_deg(cx, cy, sx, sy), ae = seg_angle_deg(cx, cy, ex, ey);
    const double ap = seg_angle_deg(cx, cy, px, py);
    if (ae > as) return as <= ap && ap <= ae ? 1 : 0;
    return ap <= ae || ap >= as ? 1 : 0;  // the sweep passes 0 degrees
}

int16_t box_in_view_window(int32_t left, int32_t bottom, int32_t right, int32_t top) {
    const int32_t* w = map_view()->world;
    return left <= w[kWorldRight] && right >= w[kWorldLeft] && bottom <= w[kWorldTop] && top >= w[kWorldBottom]
               ? 1
               : 0;
}

int16_t box_screen_size_class(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t s1[2], int16_t s2[2]) {
    const krd* d = map_drawing();
    if (x1 < d->min_x || x2 < d->min_x || x1 > d->max_x || x2 > d->max_x || y1 < d->min_y || y2 < d->min_y ||
        y1 > d->max_y || y2 > d->max_y)
        return 0;
    // The corners on the screen, unsaturated where they are divided here: a value beyond
    // int32 fails the range tests below as its saturated value would.
    int64_t ax, ay, bx, by;
    const krv* v = map_view();
    if (!d->output_mode && v->int_scale >= 2) {
        // Both corners with one look-up of the scale's divider.
        const display::ScaleDivider& div = display::divider_for(static_cast<uint32_t>(v->int_scale));
        const int64_t left = v->world[kWorldLeft], bottom = v->world[kWorldBottom];
        ax = div.divide_signed(x1 - left), bx = div.divide_signed(x2 - left);
        ay = v->height - div.divide_signed(y1 - bottom), by = v->height - div.divide_signed(y2 - bottom);
    } else {
        int32_t sx1, sy1, sx2, sy2;
        display::to_screen(x1, y1, &sx1, &sy1);
        display::to_screen(x2, y2, &sx2, &sy2);
        ax = sx1, ay = sy1, bx = sx2, by = sy2;
    }
    const int64_t size = std::llabs(bx - ax) + std::llabs(by - ay);
    if (size >= 16000) return 0;
    // Inside 16000 pixels of each other, but the corners may still lie far off the view.
    if (ax < -32767 || ax > 32767 || ay < -32767 || ay > 32767 || bx < -32767 || bx > 32767 || by < -32767 ||
        by > 32767)
        return 0;
    s1[0] = static_cast<int16_t>(ax);
    s1[1] = static_cast<int16_t>(ay);
    s2[0] = static_cast<int16_t>(bx);
    s2[1] = static_cast<int16_t>(by);
    const int min_curve = d->output_mode ? app->plot_arc_min : std::max<int>(app->screen_arc_min, 0);
    return size > min_curve + 3 ? 2 : 1;
}
