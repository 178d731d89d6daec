// The display grids: the 2D dot grid and the 3D grid box with its labelled axes.
#include "display/grid_draw.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/key_poll.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "geometry/geo2d.h"
#include "win32.h"
#include "display/workplane.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/proj3d.h"
#include "display/screen_font.h"
#include "fonts/stroke_font.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "kro_constants.h"

namespace {

// The grid routines hand these two codes back as results. Density refusals give -99, and an abort
// in draw_grid_3d gives -98, which replaces any earlier -99.
constexpr int16_t kGridTooDense = -99;
constexpr int16_t kGridAborted = -98;
constexpr int32_t kEdgeMargin = 15;  // pixels from a view edge where an axis label turns
constexpr int16_t kLabelWidth = 10, kLabelHeight = 15;

// The draw-in-all-views switch cleared while a grid is drawn into one view.
struct one_view {
    int16_t saved;
    // Guards may nest: draw_grid_3d holds one while draw_grid_frame makes another. The inner one
    // saves 0 and puts 0 back, and the outer one restores the real value. Saving and restoring
    // both go through cur_krd, so the current drawing must not change while a guard lives.
    one_view() : saved(cur_krd ? cur_krd->draw_all_views : int16_t{0}) {
        if (cur_krd) cur_krd->draw_all_views = 0;
    }
    ~one_view() {
        if (cur_krd) cur_krd->draw_all_views = saved;
    }
    one_view(const one_view&) = delete;
    one_view& operator=(const one_view&) = delete;
};

// Takes the magnitude in 64 bits before narrowing, so -2147483648 becomes 2147483647 instead of
// overflowing.
int32_t pixels(int64_t world) {
    int32_t px = 0;
    world_to_pixels_dist(static_cast<int32_t>(std::clamp<int64_t>(std::llabs(world), 0, INT32_MAX)), &px);
    return px;
}

bool aborted() { return KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES; }

// Saturates a 64-bit sum to the coordinate range, so a box that reaches past the limits ends at
// the limit instead of wrapping to the other side.
int32_t at(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int16_t draw_grid_2d(int16_t flag) {
    krv* v = cur_krv;
    if (v == nullptr || cur_krd == nullptr || cur_settings == nullptr) return 0;
    // An erase that is refused still reports 0, since a grid too dense to draw left no dots to
    // remove.
    const int16_t refused = flag ? kGridTooDense : int16_t{0};
    int32_t px = 0, py = 0;
    world_to_pixels_dist(v->grid_x, &px);
    world_to_pixels_dist(v->grid_y, &py);
    // The floor of 1 also refuses a spacing that converts to 0 pixels, before the loops below step
    // by it.
    const int32_t min_px = std::max<int32_t>(v->grid_min_pixels, 1);
    if (px < min_px || py < min_px) return refused;
    int32_t x0 = v->world[kWorldLeft], y0 = v->world[kWorldTop];
    // Moves the top left corner onto a grid point, so the dots keep their world positions when the
    // view is panned. The locked point can lie just outside the window; the screen range tests in
    // the loops drop such a column or row.
    grid_lock_point(&x0, &y0);
    std::vector<int32_t> xs, ys;
    // The 64-bit counter lets the last step pass INT32_MAX near the edge of the world without
    // wrapping, which would keep the loop running.
    for (int64_t x = x0; x <= v->world[kWorldRight]; x += v->grid_x) {
        int16_t sx, sy;
        if (world_to_screen_clamped(static_cast<int32_t>(x), y0, &sx, &sy) == 0 && sx >= 0 && sx <= v->width)
            xs.push_back(sx);
    }
    // Rows run downwards because world y grows upwards, from the bottom edge to the top.
    for (int64_t y = y0; y >= v->world[kWorldBottom]; y -= v->grid_y) {
        int16_t sx, sy;
        if (world_to_screen_clamped(x0, static_cast<int32_t>(y), &sx, &sy) == 0 && sy >= 0 && sy <= v->height)
            ys.push_back(sy);
    }
    set_pen_color(flag ? cur_settings->grid_color : int16_t{0});
    gdi_pixels(xs.data(), static_cast<int>(xs.size()), ys.data(), static_cast<int>(ys.size()));
    return 0;
}

// Tests the whole box first and its lines second. With a minimum of 5 pixels, a largest side under
// 10 pixels sets mode 0; otherwise a smallest spacing under 5 pixels turns mode 1 into 2. One fine
// axis is therefore enough to drop the lines of all three. Mode 2 is never lowered for its
// spacing.
int16_t grid_density_check(const int32_t spacing[3], const int32_t extent[3], int16_t* mode) {
    const krv* v = cur_krv;
    if (v == nullptr || *mode == 0) return 0;
    const int16_t before = *mode;
    const int32_t min_px = std::max<int32_t>(v->grid_min_pixels, 1);
    const int64_t largest = std::max({std::llabs(int64_t{extent[0]}), std::llabs(int64_t{extent[1]}),
                                      std::llabs(int64_t{extent[2]})});
    if (pixels(largest) < 2 * min_px) *mode = 0;
    if (*mode == 1) {
        const int64_t smallest = std::min({std::llabs(int64_t{spacing[0]}), std::llabs(int64_t{spacing[1]}),
                                           std::llabs(int64_t{spacing[2]})});
        if (pixels(smallest) < min_px) *mode = 2;
    }
    return *mode != before ? kGridTooDense : int16_t{0};
}

void draw_grid_axis(const int32_t origin[3], const int32_t end[3], int16_t colour, int16_t label_colour,
                    const char* label) {
    const krv* v = cur_krv;
    if (v == nullptr) return;
    int32_t x1, y1, x2, y2;
    if (view_project_3d_segment(origin, end, &x1, &y1, &x2, &y2) != 0) return;
    // Clipping moves the end points themselves, so the label below lands where the visible part of
    // the axis stops, not at an end outside the view.
    if (!clip_segment_to_view_inplace(&x1, &y1, &x2, &y2)) return;
    draw_line_temp_style(x1, y1, x2, y2, colour, kStyleSolid, 0);
    int32_t sx1, sy1, sx2, sy2;
    world_to_screen(x1, y1, &sx1, &sy1);
    world_to_screen(x2, y2, &sx2, &sy2);
    // Near a side edge the text is turned inwards: in a view 800 pixels wide, an end at 790 is
    // past 785 and is right-justified. Elsewhere the label points away from the origin.
    int16_t h;
    if (sx1 == sx2)
        h = kJustCentre;
    else if (sx2 <= kEdgeMargin)
        h = kJustLeft;
    else if (sx2 >= v->width - kEdgeMargin)
        h = kJustRight;
    else
        h = sx2 <= sx1 ? kJustRight : kJustLeft;
    int16_t vj;
    if (sy1 == sy2)
        vj = h == kJustCentre ? int16_t{1} : int16_t{3};
    else if (sy2 > kEdgeMargin)
        vj = 2;
    else if (sy2 < v->height - kEdgeMargin)
        vj = 1;
    else
        vj = static_cast<int16_t>(1 + (sy2 < sy1 ? 1 : 0));
    draw_screen_label(sx2, sy2, label, kLabelWidth, kLabelHeight, label_colour, h, vj);
}

void draw_grid_frame(const KRO_3DGRID* grid, const int32_t extent[3], int16_t colour, int16_t box) {
    if (cur_settings == nullptr) return;
    one_view single;
    const int16_t cursor_xor = static_cast<int16_t>(1024 + cur_settings->cursor_color);
    // Labels follow the lines when the colour is 0, so that erasing removes them too, and when it
    // is the cursor's 1024-based colour. Any other grid colour gets labels in colour 2.
    const int16_t label = colour == 0 || colour == cursor_xor ? colour : int16_t{2};
    const int32_t o[3] = {grid->origin.x, grid->origin.y, grid->origin.z};
    const int32_t ex = at(int64_t{o[0]} + extent[0]), ey = at(int64_t{o[1]} + extent[1]),
                  ez = at(int64_t{o[2]} + extent[2]);
    const int32_t x_end[3] = {ex, o[1], o[2]}, y_end[3] = {o[0], ey, o[2]}, z_end[3] = {o[0], o[1], ez};
    draw_grid_axis(o, x_end, colour, label, "X");
    draw_grid_axis(o, y_end, colour, label, "Y");
    draw_grid_axis(o, z_end, colour, label, "Z");
    if (!box) return;
    // One unbroken path of six edges, starting and ending at the tip of the X axis. With the three
    // axes that makes nine of the box's twelve edges; the three meeting at the corner opposite the
    // origin are not drawn.
    const int32_t path[7][3] = {{ex, o[1], o[2]}, {ex, ey, o[2]}, {o[0], ey, o[2]}, {o[0], ey, ez},
                                {o[0], o[1], ez}, {ex, o[1], ez}, {ex, o[1], o[2]}};
    for (int i = 1; i < 7; ++i) draw_line_3d_temp_style(path[i - 1], path[i], colour, kStyleDot, 0);
}

int16_t draw_grid_3d(const KRO_3DGRID* grid, int16_t colour, int16_t mode, int16_t work_plane) {
    if (grid == nullptr || cur_krv == nullptr || cur_krd == nullptr) return 0;
    one_view single;
    // When erasing, the plane's frame goes first; when drawing, it comes last, after the grid
    // lines.
    if (colour == 0 && work_plane) draw_work_plane(0);
    const int32_t spacing[3] = {grid->spacing.x, grid->spacing.y, grid->spacing.z};
    const int32_t extent[3] = {grid->extent.x, grid->extent.y, grid->extent.z};
    // Lowers only this call's copy of the mode. A result of -99 does not end the drawing: mode 2
    // still gets its axes.
    int16_t result = grid_density_check(spacing, extent, &mode);
    if (mode != 0) {
        draw_grid_frame(grid, extent, colour, 0);
        if (mode == 1) {
            const int64_t ox = grid->origin.x, oy = grid->origin.y, oz = grid->origin.z;
            const int64_t ex = ox + extent[0], ey = oy + extent[1], ez = oz + extent[2];
            const int16_t interval = grid->minor_axis;
            // Every interval-th line of a family is solid, the others dotted.
            auto style_of = [interval](int* count) {
                if (interval > 0 && ++*count >= interval) {
                    *count = 0;
                    return kStyleSolid;
                }
                return kStyleDot;
            };
            auto line = [&](int64_t x1, int64_t y1, int64_t z1, int64_t x2, int64_t y2, int64_t z2, int16_t type) {
                const int32_t a[3] = {at(x1), at(y1), at(z1)}, b[3] = {at(x2), at(y2), at(z2)};
                draw_line_3d_temp_style(a, b, colour, type, 0);
            };
            int count = 0;
            // The spacing test keeps a zero or negative step from looping forever, and a negative
            // extent draws no lines. Testing the result here and in the next two loops lets one
            // abort end all the families.
            for (int64_t z = oz + grid->spacing.z; grid->spacing.z > 0 && z <= ez && result != kGridAborted;
                 z += grid->spacing.z) {
                if (aborted()) {
                    result = kGridAborted;
                    break;
                }
                // Both lines at this height share one style, so the count must advance once per
                // height, not once per line.
                const int16_t type = style_of(&count);
                line(ox, oy, z, ex, oy, z, type);
                line(ox, oy, z, ox, ey, z, type);
            }
            count = 0;
            for (int64_t x = ox + grid->spacing.x; grid->spacing.x > 0 && x <= ex && result != kGridAborted;
                 x += grid->spacing.x) {
                if (aborted()) {
                    result = kGridAborted;
                    break;
                }
                line(x, oy, oz, x, ey, oz, style_of(&count));
            }
            count = 0;
            for (int64_t y = oy + grid->spacing.y; grid->spacing.y > 0 && y <= ey && result != kGridAborted;
                 y += grid->spacing.y) {
                if (aborted()) {
                    result = kGridAborted;
                    break;
                }
                line(ox, y, oz, ex, y, oz, style_of(&count));
            }
        }
    }
    // After an abort the frame is left out, so the call returns without further drawing.
    if (result != kGridAborted && colour != 0 && work_plane) draw_work_plane(1);
    return result;
}

void grid_lock_point(int32_t* x, int32_t* y) {
    const krv* v = cur_krv;
    if (v == nullptr) return;
    // With no drawing open, the limits come from the template record.
    const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
    struct {
        int32_t min_x, min_y, max_x, max_y;
    } const l{d->min_x, d->min_y, d->max_x, d->max_y};
    // Each axis is rounded against its own limits, moved by the grid origin.
    if (v->grid_x != 0) {
        // Works relative to the grid offset, with the limits shifted by the same amount. For a
        // step of 10 and an offset of 5, 47 becomes 42, rounds to 40 and returns as 45.
        int32_t r = geo::clamp32(int64_t{*x} - v->grid_offset_x);
        round_to_step_within(&r, v->grid_x, geo::clamp32(int64_t{l.min_x} - v->grid_offset_x),
                             geo::clamp32(int64_t{l.max_x} - v->grid_offset_x));
        *x = geo::clamp32(int64_t{r} + v->grid_offset_x);
    }
    // The axes are independent: a spacing of 0 leaves its own coordinate as it was while the other
    // is still locked.
    if (v->grid_y != 0) {
        int32_t r = geo::clamp32(int64_t{*y} - v->grid_offset_y);
        round_to_step_within(&r, v->grid_y, geo::clamp32(int64_t{l.min_y} - v->grid_offset_y),
                             geo::clamp32(int64_t{l.max_y} - v->grid_offset_y));
        *y = geo::clamp32(int64_t{r} + v->grid_offset_y);
    }
}
