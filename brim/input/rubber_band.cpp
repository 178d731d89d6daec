// The drawing cursor and the rubber band. Both are drawn with an XOR pen while the
// application's cursor-drawing flag sends every line to the window alone, so the view's
// off-screen copy never holds them and drawing them a second time removes them.
#include "input/rubber_band.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/gdi_layer.h"
#include "display/primitives.h"
#include "display/redraw.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "input/idle_select.h"
#include "input/input_loop.h"
#include "geometry/geo2d.h"
#include "input/constraints.h"
#include "input/osl_ops.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/snap.h"
#include "kro_constants.h"

namespace {

// The minimum starts high and the maximum low, so the first point replaces both. A minimum still
// above its maximum therefore means that no point has widened the extents.
constexpr int32_t kExtentReset = 10000000;
constexpr int16_t kCursorSize = 10;  // arms of the small cross, in pixels

rband_segment g_band[kBandSize];
// Segments from g_mark up to g_count are drawn; those below the mark stay stored but hidden until
// rband_restore.
int g_count = 0, g_mark = 0;
// g_overflow: a segment was refused because the band was full. g_relative: some segment has a
// point that depends on the cursor. g_too_large: a circle or arc was skipped because its pixel
// radius fell outside 1 to 32767.
bool g_overflow = false, g_relative = false, g_too_large = false;
// Extents of the mode 1 points, held as offsets from the cursor and not as world positions.
int32_t g_ext_min_x = kExtentReset, g_ext_min_y = kExtentReset, g_ext_max_x = -kExtentReset,
        g_ext_max_y = -kExtentReset;

// Whether the cursor counts as shown, and the place where it was drawn. Erasing must repeat the
// drawing at exactly that place.
bool g_visible = false;
int32_t g_drawn_x = 0, g_drawn_y = 0;

// The rubber line shown last: its start and its angle-snapped end.
bool g_rubber_shown = false;
int32_t g_rubber[4];

void widen_extents(int32_t x, int32_t y) {
    if (x < g_ext_min_x) g_ext_min_x = x;
    if (y < g_ext_min_y) g_ext_min_y = y;
    if (x > g_ext_max_x) g_ext_max_x = x;
    if (y > g_ext_max_y) g_ext_max_y = y;
}

// Limits the colour to 0..255 before adding 1024: 300 gives 1279 and -5 gives 1024.
int16_t xor_colour(int16_t colour) { return static_cast<int16_t>(1024 + (colour < 0 ? 0 : colour > 255 ? 255 : colour)); }

int16_t cursor_colour() {
    const int16_t c = cur_settings != nullptr ? cur_settings->cursor_color : 1;
    return c >= 1 && c <= 255 ? c : 1;
}

// Where a point of a segment lies by its mode: world coordinates.
void place(int16_t mode, int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t* x, int32_t* y) {
    switch (mode) {
        // Offset from the cursor in world units, summed in 64 bits so that a large offset is
        // clamped and does not wrap.
        case 1:
            *x = geo::clamp32(int64_t{cx} + px);
            *y = geo::clamp32(int64_t{cy} + py);
            return;
        // Offset in pixels, so the shape keeps its size on the screen at any zoom. Screen y grows
        // downwards, hence the minus: with the cursor at pixel (200, 150), an offset of (10, 20)
        // lies at (210, 130).
        case 2: {
            int32_t sx, sy;
            world_to_screen(cx, cy, &sx, &sy);
            screen_to_world(static_cast<int16_t>(sx + px), static_cast<int16_t>(sy - py), x, y);
            return;
        }
        default:
            *x = px;
            *y = py;
    }
}

bool on_screen(int32_t sx, int32_t sy) { return sx >= -32767 && sx <= 32767 && sy >= -32767 && sy <= 32767; }

void line_world(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t a = x1, b = y1, c = x2, d = y2;
    // The clipped ends come back in the four copies as the positions to draw; a line wholly
    // outside is left out.
    if (clip_line_to_screen(&a, &b, &c, &d)) gdi_line(a, b, c, d);
}

void rect_world(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    line_world(x1, y1, x1, y2);
    line_world(x1, y2, x2, y2);
    line_world(x2, y2, x2, y1);
    line_world(x2, y1, x1, y1);
}

void circle_world(int32_t cx, int32_t cy, int32_t r) {
    int32_t pr = 0;
    world_to_pixels_dist(r, &pr);
    // Skips a radius that rounds to nothing or is beyond the drawing range, and leaves a flag for
    // rband_too_large instead of returning an error.
    if (pr < 1 || pr > 32767) {
        g_too_large = true;
        return;
    }
    int32_t sx, sy;
    world_to_screen(cx, cy, &sx, &sy);
    gdi_ellipse(sx - pr, sy - pr, sx + pr, sy + pr);
}

// Counter-clockwise from (sx, sy) to (ex, ey) about the centre.
void arc_world(int32_t cx, int32_t cy, int32_t r, double a1, double a2) {
    int32_t pr = 0;
    world_to_pixels_dist(r, &pr);
    if (pr < 1 || pr > 32767) {
        g_too_large = true;
        return;
    }
    int32_t sx, sy;
    world_to_screen(cx, cy, &sx, &sy);
    // The two angles, in degrees, become points on the circle for gdi_arc. The sine is subtracted
    // because screen y grows downwards: at 90 degrees with radius 100 the point lies 100 pixels
    // above the centre.
    const int32_t xs = sx + static_cast<int32_t>(std::lround(pr * std::cos(a1 * M_PI / 180))),
                  ys = sy - static_cast<int32_t>(std::lround(pr * std::sin(a1 * M_PI / 180))),
                  xe = sx + static_cast<int32_t>(std::lround(pr * std::cos(a2 * M_PI / 180))),
                  ye = sy - static_cast<int32_t>(std::lround(pr * std::sin(a2 * M_PI / 180)));
    gdi_arc(sx - pr, sy - pr, sx + pr, sy + pr, xs, ys, xe, ye);
}

void draw_segments(int32_t cx, int32_t cy) {
    // Once a segment has been refused the list is incomplete, so one box over the extents stands
    // for the whole image. With the cursor at x 1000 and extents of -200 to 300, the box runs from
    // 800 to 1300.
    if (g_overflow) {
        draw_rect_temp_style(geo::clamp32(int64_t{cx} + g_ext_min_x), geo::clamp32(int64_t{cy} + g_ext_min_y),
                             geo::clamp32(int64_t{cx} + g_ext_max_x), geo::clamp32(int64_t{cy} + g_ext_max_y),
                             xor_colour(cursor_colour()), 0, 0);
        return;
    }
    int32_t prev_x2 = 0, prev_y2 = 0;
    for (int i = g_mark; i < g_count; ++i) {
        const rband_segment& s = g_band[i];
        int32_t x1, y1, x2, y2;
        place(s.mode1, s.x1, s.y1, cx, cy, &x1, &y1);
        switch (s.mode2) {
            // Mode 3 ends at the second point of the segment handled just before in this pass.
            case 3:
                x2 = prev_x2;
                y2 = prev_y2;
                break;
            // Mode 4 ends at the cursor's x, on a line whose slope is x2 in thousandths, rising or
            // falling towards the cursor's side. From (0, 0) with x2 577 and the cursor at (1000,
            // 300), the end is (1000, 577); with the cursor at (1000, -300) it is (1000, -577).
            case 4: {
                x2 = cx;
                const double h = std::fabs(s.x2 / 1000.0 * (double(cx) - x1));
                y2 = geo::trunc32(cy >= y1 ? y1 + h : y1 - h);
                break;
            }
            default:
                place(s.mode2, s.x2, s.y2, cx, cy, &x2, &y2);
        }
        switch (s.code) {
            case 0:
            case 1: {
                int32_t ex = x2, ey = y2;
                const int16_t snap = cur_settings != nullptr ? cur_settings->snap_angle : 0;
                if (snap != 0) angle_snap(x1, y1, &ex, &ey);
                line_world(x1, y1, ex, ey);
                // The snap moved the end: a second line joins the snapped end to the real one, and
                // the snapped line is kept for rband_rubber_line. If several segments snap, the
                // last one drawn is kept.
                if (ex != x2 || ey != y2) {
                    line_world(ex, ey, x2, y2);
                    g_rubber_shown = true;
                    g_rubber[0] = x1;
                    g_rubber[1] = y1;
                    g_rubber[2] = ex;
                    g_rubber[3] = ey;
                }
                break;
            }
            case kBandPlainLine:
                line_world(x1, y1, x2, y2);
                break;
            case kBandRect:
            case kBandRectScreen:
                rect_world(x1, y1, x2, y2);
                break;
            case kBandCircle: {
                int32_t r = 0;
                geo_distance_int(x1, y1, x2, y2, &r);
                circle_world(x1, y1, r);
                break;
            }
            case kBandArc: {
                // An arc uses the fields differently: x2 is the radius and y2 the start angle.
                // With mode1 0 the arc runs to the direction of the cursor and a non-zero mode2
                // asks for the shorter way round; otherwise mode2 is itself the end angle.
                const int32_t r = s.x2;
                if (s.mode1 == 0) {
                    const double start = s.y2;
                    double to = std::atan2(double(cy) - y1, double(cx) - x1) * 180 / M_PI;
                    if (to < 0) to += 360;
                    // Adding 720 keeps the dividend positive, since fmod takes its sign. Start 350
                    // and cursor at 10 give a sweep of 20; start 10 and cursor at 350 give 340, so
                    // the shorter way is drawn from 350 to 10.
                    double sweep = std::fmod(to - start + 720, 360);
                    if (s.mode2 != 0 && sweep > 180)
                        arc_world(x1, y1, r, to, start);
                    else
                        arc_world(x1, y1, r, start, to);
                } else {
                    arc_world(x1, y1, r, s.y2, s.mode2);
                }
                break;
            }
            default:
                break;
        }
        prev_x2 = x2;
        prev_y2 = y2;
    }
}

void draw_cursor_shape(int32_t x, int32_t y) {
    int32_t sx, sy;
    world_to_screen(x, y, &sx, &sy);
    const int16_t colour = cursor_colour();
    draw_point_mark(x, y, static_cast<int16_t>(colour <= 1 ? colour + 1 : colour - 1));
    // Set after the point mark, because draw_point_mark selects a pen of its own.
    gdi_line_pen(xor_colour(colour), 0, 0);
    const krv* v = cur_krv;
    if (app->cursor_type == 1 || app->cursor_type == 2) {
        gdi_line(sx, 0, sx, v->height);
        if (app->cursor_type == 1) {
            gdi_line(0, sy, v->width, sy);
        } else {
            // Two sloping lines of about 30 degrees cross at the cursor and reach both window
            // edges. With width 800 and sx 200 the rises are 115 and 346 pixels, so the first line
            // runs from sy + 115 at the left edge to sy - 346 at the right.
            const int32_t rise_left = static_cast<int32_t>(sx * 0.57735), rise_right = static_cast<int32_t>((v->width - sx) * 0.57735);
            gdi_line(0, sy + rise_left, v->width, sy - rise_right);
            gdi_line(0, sy - rise_left, v->width, sy + rise_right);
        }
        return;
    }
    gdi_line(sx - kCursorSize, sy, sx + kCursorSize + 1, sy);
    gdi_line(sx, sy - kCursorSize, sx, sy + kCursorSize + 1);
}

}  // namespace

// Appends one segment without drawing it. The result is 0 even when the band is full; a caller
// learns of the refusal from rband_overflow. Erasing redraws from the list as it stands, so the
// cursor should be off the screen before the list changes, or old lines stay behind.
int rband_add(int16_t code, int32_t x1, int32_t y1, int16_t mode1, int32_t x2, int32_t y2, int16_t mode2) {
    if (g_count >= kBandSize) {
        g_overflow = true;
        return 0;
    }
    g_band[g_count++] = rband_segment{x1, y1, x2, y2, code, mode1, mode2};
    if (mode1 == 1 || mode1 == 2 || mode2 == 1 || mode2 == 2 || mode2 == 4) g_relative = true;
    // An arc's second pair is a radius and an angle, not a point, and would falsify the extents.
    if (code != kBandArc) {
        if (mode1 == 1) widen_extents(x1, y1);
        if (mode2 == 1) widen_extents(x2, y2);
    }
    return 0;
}

// Empties the list, the mark and the extents but draws nothing, and leaves g_too_large to its own
// clear function.
void rband_clear() {
    g_count = g_mark = 0;
    g_relative = g_overflow = false;
    g_ext_min_x = g_ext_min_y = kExtentReset;
    g_ext_max_x = g_ext_max_y = -kExtentReset;
}

// One level only: a second mark replaces the first.
void rband_mark() { g_mark = g_count; }

// Drops what was added since the mark and shows the earlier segments again. With 3 segments, a
// mark and 2 more, the 3 remain and drawing starts from the first.
void rband_restore() {
    g_count = g_mark;
    g_mark = 0;
}

// Narrows limits for the cursor so that the mode 1 points moving with it stay inside them. Limits
// of 0 to 1000 with extents of -200 to 300 become 200 to 700. A side on which no point reaches
// past the cursor keeps its limit.
void rband_adjust_extents(int32_t* x_min, int32_t* y_min, int32_t* x_max, int32_t* y_max) {
    if (!g_relative || g_ext_min_x > g_ext_max_x) return;
    if (g_ext_min_x < 0) *x_min = geo::clamp32(int64_t{*x_min} - g_ext_min_x);
    if (g_ext_min_y < 0) *y_min = geo::clamp32(int64_t{*y_min} - g_ext_min_y);
    if (g_ext_max_x > 0) *x_max = geo::clamp32(int64_t{*x_max} - g_ext_max_x);
    if (g_ext_max_y > 0) *y_max = geo::clamp32(int64_t{*y_max} - g_ext_max_y);
}

int rband_count() { return g_count; }
int rband_mark_index() { return g_mark; }
bool rband_overflow() { return g_overflow; }
bool rband_relative() { return g_relative; }
bool rband_too_large() { return g_too_large; }
void rband_too_large_clear() { g_too_large = false; }
// There is no range check: i must lie from 0 to below rband_count(). The reference is to the live
// entry, which later additions after a clear overwrite.
const rband_segment& rband_at(int i) { return g_band[i]; }

// Answers for a line whose end was moved by the angle snap; an unsnapped line is not recorded.
// When false, the four out-values are not written.
bool rband_rubber_line(int32_t* sx, int32_t* sy, int32_t* ex, int32_t* ey) {
    if (!g_rubber_shown) return false;
    *sx = g_rubber[0];
    *sy = g_rubber[1];
    *ex = g_rubber[2];
    *ey = g_rubber[3];
    return true;
}

void rband_rubber_line_clear() { g_rubber_shown = false; }

void draw_point_mark(int32_t x, int32_t y, int16_t colour) {
    int32_t sx, sy;
    world_to_screen(x, y, &sx, &sy);
    // Half the aperture in whole pixels, so 11 gives 5 on each side; an aperture of zero or less
    // gives 1.
    const int32_t h = app->pick_aperture > 0 ? app->pick_aperture / 2 : 1;
    gdi_line_pen(xor_colour(colour), 0, 0);
    gdi_line(sx - h, sy - h, sx + h, sy - h);
    gdi_line(sx + h, sy - h, sx + h, sy + h);
    gdi_line(sx + h, sy + h, sx - h, sy + h);
    gdi_line(sx - h, sy + h, sx - h, sy - h);
}

// Shows or erases the cursor together with the band and the snap tip. To move it, a caller erases
// first and then shows it at the new place, because showing a visible cursor changes nothing on
// the screen.
void cursor_draw(int32_t x, int32_t y, int16_t show) {
    krv* v = cur_krv;
    // A view that cannot be drawn on now is left alone, and g_visible keeps its value.
    if (v == nullptr || cur_krd == nullptr || !v->window || v->minimised || !v->ready || paint_pending(v)) return;
    // Recorded before the visibility test, so the latest position is kept even when the cursor is
    // already shown.
    if (show) {
        cur_krd->last_cursor_x = x;
        cur_krd->last_cursor_y = y;
    }
    // A second XOR drawing would remove the image when showing, or leave a stray one when erasing.
    if (g_visible == (show != 0)) return;
    // Erasing draws again where the cursor was drawn.
    const int32_t at_x = show ? x : g_drawn_x, at_y = show ? y : g_drawn_y;
    int32_t sx, sy;
    world_to_screen(at_x, at_y, &sx, &sy);
    // The state changes although nothing is drawn, so the matching erase at the same place draws
    // nothing either.
    if (!on_screen(sx, sy)) {
        g_visible = show != 0;
        g_drawn_x = at_x;
        g_drawn_y = at_y;
        return;
    }
    // The earlier mode is put back afterwards, not simply 0, so a caller that had already set it
    // keeps it.
    const int16_t saved_mode = app->cursor_mode;
    app->cursor_mode = 1;
    set_xor_mode(1);
    // Forgets the line of the previous drawing; draw_segments sets it again if a snap applies.
    g_rubber_shown = false;
    draw_cursor_shape(at_x, at_y);
    // After an overflow the box is drawn even if the mark hides every stored segment.
    if (g_mark < g_count || (g_overflow && g_count > 0)) draw_segments(at_x, at_y);
    // The automatic snap's tip goes with the cursor; erasing takes the tip shown last.
    if (show && app->auto_snap) {
        snap_tip_draw(at_x, at_y, snap_tip_current(), 1);
    } else if (!show) {
        snap_tip_draw(at_x, at_y, nullptr, 0);
    }
    set_xor_mode(0);
    app->cursor_mode = saved_mode;
    g_visible = show != 0;
    g_drawn_x = at_x;
    g_drawn_y = at_y;
}

// Erases. The coordinates have no effect, since erasing uses the place stored when the cursor was
// drawn.
void cursor_draw(int32_t x, int32_t y) { cursor_draw(x, y, 0); }

// For a cursor whose pixels are already gone: drawing it again to erase it would put it back on
// the screen.
void cursor_forget() {
    g_visible = false;
    snap_tip_forget();
}

bool cursor_visible() { return g_visible; }

int16_t cursor_size_pixels() { return kCursorSize; }

extern "C" {

// Adds one shape to the 2D band for a macro, or for type 0 hands the list to osl_move_vertices.
// Nothing is drawn here; the shape appears when the cursor is next shown.
int16_t KroMakeCursor(osl* list, int16_t type, const int32_t* point1, int16_t flag1, const int32_t* point2,
                      int16_t flag2) {
    // The points are records a macro may hold anywhere: read by value, byte by byte.
    int32_t p1[2] = {}, p2[2] = {};
    if (point1 != nullptr) std::memcpy(p1, point1, sizeof p1);
    if (point2 != nullptr) std::memcpy(p2, point2, sizeof p2);
    // Type 0: the drag image of a selection list (the drawing's own for NULL) as a move
    // from point 1 shows it.
    if (type == 0) {
        // Type 0 needs point 1 alone; point 2 and both flags are ignored.
        if (point1 == nullptr) return static_cast<int16_t>(KRO_ERROR);
        osl_move_vertices(static_cast<osl*>(list), 1120, p1[0], p1[1]);
        return static_cast<int16_t>(KRO_OK);
    }
    // The flags become the place modes, 0 for a fixed point and 1 for an offset from the cursor.
    // The other modes cannot be reached from here.
    if (point1 == nullptr || point2 == nullptr || (flag1 != 0 && flag1 != 1) || (flag2 != 0 && flag2 != 1))
        return static_cast<int16_t>(KRO_ERROR);
    switch (type) {
        case 1: rband_add(kBandPlainLine, p1[0], p1[1], flag1, p2[0], p2[1], flag2); break;
        case 3: rband_add(1, p1[0], p1[1], flag1, p2[0], p2[1], flag2); break;
        case 4: rband_add(kBandRect, p1[0], p1[1], flag1, p2[0], p2[1], flag2); break;
        case 5: rband_add(kBandCircle, p1[0], p1[1], flag1, p2[0], p2[1], flag2); break;
        // Point 1 is the centre, and point 2 gives the radius and the start angle: (0, 0) and (0,
        // 500) make radius 500 and angle 90. A radius of zero, or one wider than the drawing's x
        // range, is refused.
        case 2: {
            int32_t r = 0;
            geo_distance_int(p1[0], p1[1], p2[0], p2[1], &r);
            const int64_t world = cur_krd != nullptr ? int64_t{cur_krd->max_x} - cur_krd->min_x : INT32_MAX;
            if (r == 0 || r > world) return static_cast<int16_t>(KRO_ERROR);
            double a = std::atan2(double(p2[1]) - p1[1], double(p2[0]) - p1[0]) * 180 / M_PI;
            if (a < 0) a += 360;
            rband_add(kBandArc, p1[0], p1[1], flag1, r, static_cast<int32_t>(std::lround(a)), flag2);
            break;
        }
        default: return static_cast<int16_t>(KRO_ERROR);
    }
    return static_cast<int16_t>(KRO_OK);
}

// In 3D mode the cursor shapes are the drag cursor's; in 2D the rubber band's.
void KroSaveCursor() { app->mode_3d ? drag_cursor_mark(0) : rband_mark(); }
void KroRestoreCursor() { app->mode_3d ? drag_cursor_mark(1) : rband_restore(); }
void KroDeleteCursor() { app->mode_3d ? drag_cursor_clear() : rband_clear(); }

}  // extern "C"

// Takes the cursor off in either mode: the two-argument cursor_draw erases and ignores the
// position given.
void cursor_redraw() {
    if (cur_krd == nullptr) return;
    if (app->mode_3d) cursor3d_erase();
    else cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y);
}

namespace {
// The display draws over a view: the cursor comes off first, and a lost 3D cursor is
// drawn again by the next input.
const notice_fill<> take_off_fill{view_cursor_take_off, cursor_redraw};
const notice_fill<> lost_fill{view_cursor3d_lost, cursor3d_forget};
}  // namespace

// The rubber band and the drag cursor as tests read them.
namespace rband_least {
int count() { return rband_count(); }
bool overflow() { return rband_overflow(); }
const segment& at(int i) {
    // There is a single static copy, so the next call overwrites what an earlier reference shows.
    static segment copy;
    const rband_segment& s = rband_at(i);
    copy = segment{s.x1, s.y1, s.x2, s.y2, s.code, s.mode1, s.mode2};
    return copy;
}
int count3d() { return drag_cursor_count(); }
const entry3d& at3d(int i) { return drag_cursor_at(i); }
// Empties both lists but neither erases the screen nor changes whether the cursor counts as
// visible.
void reset() {
    rband_clear();
    drag_cursor_clear();
}
}  // namespace rband_least
