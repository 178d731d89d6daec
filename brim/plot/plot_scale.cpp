// The plot window and the plot scale: how the window is chosen, N read from and written
// to its text, N fitted to the page, and lengths on paper against world lengths.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "views/view_api.h"
#include "core/scale_text.h"
#include "display/view_extents.h"
#include "kro_constants.h"
#include "display/primitives.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "input/point_input.h"
#include "lumerk.h"
#include "plot/plot_state.h"
#include "store/store.h"

static plot_state_rec initial_plot_state() {
    plot_state_rec p{};
    p.mosaic_mode = 2;
    p.copies = 1;
    p.unit_text[0] = '"';
    p.paper_unit = 1.0;
    return p;
}
// The members not named in the initialiser start at zero, units_per_unit among them, so
// plot_window_size gives a 0 by 0 window until that is filled in.
plot_state_rec plot_state = initial_plot_state();
plot_printer_rec plot_printer{};
plot_job_rec plot_job{};
int16_t plot_abort_flag = 0;
HWND plot_abort_window{};
int16_t plot_window_from_extents_switch = 0;

namespace {
// These stand in for the settings' fields while cur_settings is null, so the callers need no null
// check of their own.
double g_scale_fallback = 0;
char g_scale_text_fallback[kPlotScaleTextSize] = "";
int32_t g_window_fallback[4] = {0, 0, 0, 0};
}  // namespace

// N lives in the settings as a double in two 32-bit slots.
double plot_scale_get() {
    if (cur_settings == nullptr) return g_scale_fallback;
    double n;
    // Copied bytewise because the slots are 32-bit integers: reading them through a double pointer
    // would break the aliasing rules and could be misaligned.
    std::memcpy(&n, cur_settings->plot_scale, sizeof n);
    return n;
}

// Changes the number alone. The text and the measured window keep their old values until
// plot_scale_format and plot_window_size run.
void plot_scale_set(double n) {
    if (cur_settings == nullptr) {
        g_scale_fallback = n;
        return;
    }
    std::memcpy(cur_settings->plot_scale, &n, sizeof n);
}

char* plot_scale_text() { return cur_settings ? cur_settings->scale_text : g_scale_text_fallback; }

// The pointer leads straight into the current settings, so writes through it change the window at
// once. Fetch it again after cur_settings may have changed.
int32_t* plot_window_coords() { return cur_settings ? cur_settings->plot_window : g_window_fallback; }

// Without settings the type is 7, which counts as inches for the paper and gives a unit factor of
// 1.
static int16_t unit_type() { return cur_settings ? cur_settings->unit_type : 7; }

void plot_set_paper_units(int16_t type) {
    const bool inches = type < 4 || type == 7;
    const double unit = inches ? 1.0 : 25.4;
    const double old = plot_state.paper_unit;
    std::snprintf(plot_state.unit_text, sizeof plot_state.unit_text, "%s", inches ? "\"" : " mm");
    plot_state.paper_unit = unit;
    // The lengths are converted only when the unit really changes; otherwise a second call with
    // the same type would scale them again. The exact comparison works because both values come
    // from the same literals.
    if (old != 0 && old != unit) {
        // The second factor is 1/25.4. Going to millimetres, a margin of 0.25 becomes 6.35, and
        // going back it returns to 0.25 but for rounding.
        const double k = unit == 25.4 ? 25.4 : 0.03937007874015748;
        plot_state_rec& p = plot_state;
        for (double* v : {&p.hard_left, &p.hard_right, &p.hard_top, &p.hard_bottom, &p.margin_left, &p.margin_right,
                          &p.margin_top, &p.margin_bottom, &p.printable_width, &p.printable_height, &p.paper_width,
                          &p.paper_height, &p.pen_width_unit})
            *v *= k;
        plot_scale_format();
    }
}

double plot_unit_factor() {
    switch (unit_type()) {
        case 3: return 12.0;
        case 4: return 1000.0;
        case 5: return 10.0;
        default: return 1.0;
    }
}

// Size on paper is factor * world length / (units_per_unit * N). With factor 1, 100 units per unit
// and N 48, a window 48000 wide measures 48000 / 4800 = 10.
void plot_window_size() {
    const int32_t* w = plot_window_coords();
    const double den = plot_state.units_per_unit * plot_scale_get();
    if (den == 0) {
        plot_state.window_width = plot_state.window_height = 0;
        return;
    }
    // One operand is widened before subtracting, since the distance between two 32-bit coordinates
    // can overflow 32 bits.
    plot_state.window_width = plot_unit_factor() * (static_cast<double>(w[2]) - w[0]) / den;
    plot_state.window_height = plot_unit_factor() * (static_cast<double>(w[3]) - w[1]) / den;
}

namespace {

// A fitted scale raised by the last bits that rounding took from it, so that the window
// measured at that scale is never larger than the page it was fitted to (which asked
// whether to print a window "larger than the page" on one page).
void fitted_scale_set(double n) {
    // Written as !(n > 0) so that NaN is refused along with zero and negatives. N then stays as it
    // was.
    if (!(n > 0) || !std::isfinite(n)) return;
    const double pw = plot_state.printable_width, ph = plot_state.printable_height;
    // A larger N makes the window smaller on paper, so each step moves N up to the next double
    // until both sides fit. The count bounds the loop; if no step fits, the last N tried stays
    // set.
    for (int step = 0; step < 64; ++step) {
        plot_scale_set(n);
        plot_window_size();
        if (plot_state.window_width <= pw && plot_state.window_height <= ph) return;
        n = std::nextafter(n, HUGE_VAL);
    }
}

}  // namespace

// The stored size was measured at the current N, so N times the larger ratio makes the tighter
// side fit. At N 48 a window of 20 by 10 on a page of 10 by 8 has ratios 2 and 1.25; N becomes 96
// and the window 10 by 5.
void plot_scale_to_fit() {
    const double rx = plot_state.printable_width != 0 ? plot_state.window_width / plot_state.printable_width : 0;
    const double ry = plot_state.printable_height != 0 ? plot_state.window_height / plot_state.printable_height : 0;
    fitted_scale_set(plot_scale_get() * std::max(rx, ry));
    plot_scale_format();
}

// Writes 48 as "1:48.0000". The text holds four decimals, so it can differ slightly from the
// stored N, and reading it back may lose the last bits of a fitted scale.
void plot_scale_format() {
    std::snprintf(plot_scale_text(), kPlotScaleTextSize, "1:%5.4lf", plot_scale_get());
}

void plot_scale_from_string() {
    char text[kPlotScaleTextSize + 8];
    str_copy_n(text, plot_scale_text(), sizeof text);
    double n = 0;
    if (KroStringtoDwgScale(text, &n) == KRO_ERROR) n = 0;
    // The number read is brought to the drawing's unit: a 4 read under unit type 3 is stored as
    // 48.
    n *= plot_unit_factor();
    plot_scale_set(n);
    // Text that can't be read, or that gives zero, is replaced by 1:48 in both number and text,
    // because a zero N would leave the window without a size.
    if (n == 0) {
        plot_scale_set(48.0);
        plot_scale_format();
    }
}

// Writes to out only once nothing can fail any more, so after -99 the caller's array holds nothing
// usable.
int32_t plot_extents_window(int32_t out[4]) {
    if (cur_settings == nullptr || cur_krd == nullptr) return -99;
    int32_t x1, y1, x2, y2;
    if (app->mode_3d) {
        if (extents_of_3d_objects(&x1, &y1, &x2, &y2) != 0) return -99;
    } else {
        if (drawing_recalc_extents() != 0) return -99;
        x1 = cur_settings->extents[0];
        y1 = cur_settings->extents[1];
        x2 = cur_settings->extents[2];
        y2 = cur_settings->extents[3];
    }
    // Inverted extents mean there is nothing to enclose. Equal edges pass, so a flat drawing still
    // gives a window.
    if (x1 > x2 || y1 > y2) return -99;
    // Extents from 0 to 10000 are widened by 200 a side, to -200 and 10200.
    const double dx = std::fabs(static_cast<double>(x2) - x1) * 0.02;
    const double dy = std::fabs(static_cast<double>(y2) - y1) * 0.02;
    // The limits are applied while the value is still a double, as converting one beyond the
    // 32-bit range would be undefined.
    auto clamp = [](double v, int32_t lo, int32_t hi) {
        return static_cast<int32_t>(std::clamp<double>(std::trunc(v), lo, hi));
    };
    out[0] = clamp(x1 - dx, cur_krd->min_x, cur_krd->max_x);
    out[1] = clamp(y1 - dy, cur_krd->min_y, cur_krd->max_y);
    out[2] = clamp(x2 + dx, cur_krd->min_x, cur_krd->max_x);
    out[3] = clamp(y2 + dy, cur_krd->min_y, cur_krd->max_y);
    return 0;
}

namespace {
// The view and its pixels (client coordinates) where the window's mark was last drawn.
krv* g_marked_view = nullptr;
// Has meaning only while g_marked_view is not null.
RECT g_marked{};
}  // namespace

void plot_window_mark() {
    if (cur_settings == nullptr || !(plot_state.flags & kPlotWindowSet)) return;
    const int32_t* w = plot_window_coords();
    draw_rect_temp_style(w[0], w[1], w[2], w[3], 4, 0, 0);
    int32_t x1, y1, x2, y2;
    world_to_screen(w[0], w[1], &x1, &y1);
    world_to_screen(w[2], w[3], &x2, &y2);
    g_marked_view = cur_krv;
    // The mapping may turn an axis over, so the corners are sorted again in pixels.
    g_marked = RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Draws at the coordinates now stored, so it must run before they change; afterwards it would miss
// the old mark.
void plot_window_unmark() {
    if (cur_settings == nullptr || !(plot_state.flags & kPlotWindowSet)) return;
    const int32_t* w = plot_window_coords();
    draw_rect_temp_style(w[0], w[1], w[2], w[3], 0, 0, 0);
    g_marked_view = nullptr;
}

void plot_window_mark_repaint() {
    krv* v = g_marked_view;
    // Cleared before the checks, so one mark is repainted at most once.
    g_marked_view = nullptr;
    if (v == nullptr || v != cur_krv || !v->window) return;
    const RECT& b = g_marked;
    // One-pixel lines, with a pixel round them for the mapping's rounding.
    constexpr LONG m = 2;
    // A RECT leaves out its right and bottom edge, hence the extra 1: an edge at pixel 100 gives a
    // strip from 98 up to 103, five pixels wide.
    const RECT edges[4] = {{b.left - m, b.top - m, b.right + m + 1, b.top + m + 1},
                           {b.left - m, b.bottom - m, b.right + m + 1, b.bottom + m + 1},
                           {b.left - m, b.top - m, b.left + m + 1, b.bottom + m + 1},
                           {b.right - m, b.top - m, b.right + m + 1, b.bottom + m + 1}};
    for (const RECT& r : edges) InvalidateRect(v->window, &r, FALSE);
}

int32_t plot_window_from_extents() {
    plot_window_unmark();
    status_msg(get_string(3542));
    int32_t w[4];
    // Read into a local array first, so that a failure leaves the stored window and its flag as
    // they were.
    if (plot_extents_window(w) != 0) return -99;
    std::memcpy(plot_window_coords(), w, sizeof w);
    plot_state.flags |= kPlotWindowSet;
    plot_window_mark();
    plot_window_size();
    return 0;
}

// Works N out from world lengths, not from the stored size, so no earlier measuring is needed.
// When the extents fail, the existing window is fitted instead.
void plot_scale_fit_extents() {
    int32_t w[4];
    if (plot_extents_window(w) == 0) std::memcpy(plot_window_coords(), w, sizeof w);
    const int32_t* p = plot_window_coords();
    const double f = plot_unit_factor(), u = plot_state.units_per_unit;
    double n = 0;
    if (u != 0 && plot_state.printable_width > 0 && plot_state.printable_height > 0)
        n = std::max(f * (static_cast<double>(p[2]) - p[0]) / (u * plot_state.printable_width),
                     f * (static_cast<double>(p[3]) - p[1]) / (u * plot_state.printable_height));
    // n is still 0 for an unknown page or an empty window, and the old N then stays.
    if (n > 0) fitted_scale_set(n);
    plot_scale_format();
    plot_window_size();
}

void plot_window_by_corners() {
    plot_window_unmark();
    for (;;) {
        int32_t x1, y1, x2, y2;
        int16_t response = 0;
        if (gr_getpoint(get_string(3535), &x1, &y1, &response) != 0 || response != kResponsePick) break;
        const int16_t r = gr_getpoint(get_string(3536), &x2, &y2, &response);
        // Only an Esc at the second corner starts over; at the first corner it ends the command
        // with the old window kept.
        if (r == 0 && response == kResponseEsc) continue;  // start again at the first corner
        if (r != 0 || response != kResponsePick) break;
        if (x1 == x2 && y1 == y2) continue;
        int32_t* w = plot_window_coords();
        w[0] = std::min(x1, x2);
        w[1] = std::min(y1, y2);
        w[2] = std::max(x1, x2);
        w[3] = std::max(y1, y2);
        plot_state.flags |= kPlotWindowSet;
        break;
    }
    plot_window_mark();
    plot_window_size();
}

// The inverse of plot_window_size: half the page in world units. With a page 10 wide, N 48, 100
// units per unit and factor 1, hw is 24000, so the window spans 48000 about the picked centre.
void plot_window_by_placing() {
    plot_window_unmark();
    for (int tries = 0; tries < 2; ++tries) {
        // Read again on each try, because a refused placement changes N through
        // plot_scale_fit_extents.
        const double f = plot_unit_factor(), n = plot_scale_get(), u = plot_state.units_per_unit;
        const double hw = std::trunc(plot_state.printable_width * n * u / (2 * f));
        const double hh = std::trunc(plot_state.printable_height * n * u / (2 * f));
        int32_t cx, cy;
        int16_t response = 0;
        if (gr_getpoint(get_string(3537), &cx, &cy, &response) != 0 || response != kResponsePick) break;
        const double x1 = cx - hw, y1 = cy - hh, x2 = cx + hw, y2 = cy + hh;
        // The negated test also refuses NaN, and the range tests protect the conversions to 32
        // bits below.
        if (!(x1 < x2 && y1 < y2) || x1 < INT32_MIN || y1 < INT32_MIN || x2 > INT32_MAX || y2 > INT32_MAX) {
            status_msg(get_string(3550));
            error_box(get_string(3551));
            plot_scale_fit_extents();
            continue;
        }
        int32_t* w = plot_window_coords();
        // A page placed over the edge of the world is cut off there, so the window can end up
        // smaller than the page.
        w[0] = static_cast<int32_t>(std::max<double>(x1, cur_krd->min_x));
        w[1] = static_cast<int32_t>(std::max<double>(y1, cur_krd->min_y));
        w[2] = static_cast<int32_t>(std::min<double>(x2, cur_krd->max_x));
        w[3] = static_cast<int32_t>(std::min<double>(y2, cur_krd->max_y));
        plot_state.flags |= kPlotWindowSet;
        break;
    }
    plot_window_mark();
    plot_window_size();
}
