// The drawing primitives: lines, rectangles, circles, arcs, ellipses, stroke text,
// node marks and projected 3D lines, in one view or every view of the drawing.
#include "display/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/gdi_layer.h"
#include "display/drawers.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/vector_capture.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "display/line_styles.h"
#include "display/primitives_internal.h"
#include "display/proj3d.h"
#include "display/screen_font.h"
#include "fonts/stroke_font.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "geometry/geo2d.h"
#include "display/vector_capture.h"

namespace display {

// Falls back to settings_template when no settings are current, so callers can read fields through
// the result without testing it for null.
settings_record* prim_settings() { return cur_settings ? cur_settings : &settings_template; }

// Reads as 0 (solid) without a current drawing. The slot is reduced to 0-15 first, so kFilledSlot
// is no use here: the circle and arc code pass slot 0 in its place.
int16_t slot_type(int16_t slot) { return cur_krd ? cur_krd->line_styles[line_style_slot(slot)].type : 0; }

// A value other than 0 sends arcs and ellipses to the chord drawers instead of the graphics
// interface's own arc. Circles do not ask for it.
int16_t arc_step() {
    const settings_record* s = prim_settings();
    const int16_t u = cur_krd && cur_krd->output_mode ? s->plot_arc_generation : s->screen_arc_generation;
    return u;
}

// Overwrites the type of the current style's slot in the drawing itself, for as long as the object
// lives. The caller must draw with the object's slot member, since that is the slot that was
// changed. Only the type changes; the slot's pattern and lengths stay.
TempType::TempType(int16_t type) {
    const int16_t s = line_style_slot(prim_settings()->current_style);
    slot = s;
    if (cur_krd == nullptr) return;
    style = &cur_krd->line_styles[s];
    saved = style->type;
    style->type = type;
}

// Restores through the pointer kept by the constructor, not through cur_krd, so the type goes back
// to the slot it came from. The drawing must therefore outlive this object. Nested objects undo
// each other correctly because the inner one is destroyed first.
TempType::~TempType() {
    if (style) style->type = saved;
}

namespace {

// The clip rewrites the coordinates in place: they come in as world values and are screen values
// from there on. A line wholly clipped away draws nothing.
inline void line_here(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t slot, int16_t weight) {
    if (!clip_line_to_screen(&x1, &y1, &x2, &y2) || cur_krd == nullptr) return;
    // The pen of the colour, the slot's GDI style and the weight (set_pen_color,
    // set_style_pen_for_slot and set_line_weight_pen in one call).
    const int16_t type = cur_krd->line_styles[line_style_slot(slot)].type;
    // Pattern types 5 and 6 get the solid style 0, because their gaps come from splitting the
    // segment; a dotted pen would break up the dashes a second time.
    const int16_t style = type == kStyleDot ? 1 : type == kStyleDash ? 2 : 0;
    // A pattern needs the pen selected first and the pieces drawn afterwards; a plain line does
    // both in one call.
    if (is_pattern(type)) {
        gdi_line_pen(colour, style, weight);
        draw_styled_segment(x1, y1, x2, y2, slot);
    } else {
        gdi_line_in_pen(x1, y1, x2, y2, colour, style, weight);
    }
}

}  // namespace

// Draws in the current view only. It neither tests for kNoDraw nor limits the weight, so the
// caller does both, as draw_line_3d does.
void line_in_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t slot, int16_t weight) {
    line_here(x1, y1, x2, y2, colour, slot, weight);
}

}  // namespace display

using namespace display;

namespace {

// Limits from above only; a weight below kMaxWeight, even a negative one, passes unchanged.
int16_t held_weight(int16_t weight) { return std::min(weight, kMaxWeight); }

// Values around a point, saturated: a shape reaching past int32 is outside the world.
int32_t minus(int32_t a, int32_t b) { return saturate32(static_cast<int64_t>(a) - b); }
// The sum is formed in 64 bits before it is held. A centre at 2147483000 with radius 1000 gives
// 2147484000, past the int32 limit of 2147483647; wrapped, it would turn negative and put the
// right edge of the box left of its left edge.
int32_t plus(int32_t a, int32_t b) { return saturate32(static_cast<int64_t>(a) + b); }

}  // namespace

void draw_line_all_views(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t slot, int16_t weight) {
    if (colour == kNoDraw) return;
    weight = held_weight(weight);
    // line_here takes its coordinates by value, so clipping in one view leaves the world
    // coordinates intact for the next.
    for_views(lines_in_all_views(), [&] { line_here(x1, y1, x2, y2, colour, slot, weight); });
}

// The edges form one closed path, each starting where the last ended: (0,0) to (10,5) runs (0,0),
// (0,5), (10,5), (10,0), (0,0). Within a single view this lets a continued pattern run on round
// the corners; another order would start it afresh.
void draw_rect_all_views(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t slot, int16_t weight) {
    draw_line_all_views(x1, y1, x1, y2, colour, slot, weight);
    draw_line_all_views(x1, y2, x2, y2, colour, slot, weight);
    draw_line_all_views(x2, y2, x2, y1, colour, slot, weight);
    draw_line_all_views(x2, y1, x1, y1, colour, slot, weight);
}

// `type` is a style type such as kStyleDot, not a slot number. The slot's own type returns when
// `t` goes out of scope, after the drawing is done.
void draw_line_temp_style(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t type, int16_t weight) {
    TempType t(type);
    draw_line_all_views(x1, y1, x2, y2, colour, t.slot, weight);
}

void draw_rect_temp_style(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t type, int16_t weight) {
    TempType t(type);
    draw_rect_all_views(x1, y1, x2, y2, colour, t.slot, weight);
}

void draw_circle_temp_style(int32_t cx, int32_t cy, int32_t r, int16_t colour, int16_t type, int16_t weight) {
    TempType t(type);
    draw_circle_all_views(cx, cy, r, colour, t.slot, weight);
}

void draw_arc_temp_style(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t r,
                         int16_t colour, int16_t type, int16_t weight) {
    TempType t(type);
    draw_arc_all_views(cx, cy, sx, sy, ex, ey, r, colour, t.slot, weight);
}

int16_t draw_line_3d_temp_style(const int32_t p1[3], const int32_t p2[3], int16_t colour, int16_t type, int16_t weight) {
    TempType t(type);
    return draw_line_3d(p1, p2, colour, t.slot, weight);
}

// ---- Circles, arcs and ellipses ---------------------------------------------------------------

namespace {

// Pen colour, weight and the GDI style of the slot (slot 0's for a filled shape).
void curve_pen(int16_t colour, int16_t slot, int16_t weight) {
    set_pen_color(colour);
    set_line_weight_pen(weight);
    set_style_pen_for_slot(slot == kFilledSlot ? 0 : slot);
}

// The pen's colour index, without the XOR offset.
int16_t fill_index(int16_t colour) { return colour >= 1024 ? static_cast<int16_t>(colour - 1024) : colour; }

void circle_in_view(int32_t cx, int32_t cy, int32_t r, int16_t colour, int16_t slot, int16_t weight) {
    const int32_t left = minus(cx, r), bottom = minus(cy, r), right = plus(cx, r), top = plus(cy, r);
    if (!box_in_view_window(left, bottom, right, top)) return;
    int16_t s1[2], s2[2];
    const int16_t size = box_screen_size_class(left, bottom, right, top, s1, s2);
    // Class 0 goes to raster_arc_call without using the screen corners. Class 1, the one
    // arc_in_view takes to mean that two points nearly meet, draws nothing. The other classes go
    // on with the corners in s1 and s2.
    if (size == 0) {
        raster_arc_call(kKindCircle, cx, cy, r, 0, 0, 0, 0, colour, slot, weight);
        return;
    }
    if (size == 1) return;
    const bool filled = slot == kFilledSlot;
    // A pen cannot carry a pattern from the style file, so the circle is drawn as chords. A filled
    // circle is judged by slot 0, as in curve_pen.
    if (is_pattern(slot_type(filled ? 0 : slot))) {
        raster_arc(kKindCircle, cx, cy, r, 0, 0, 0, 0, colour, slot, weight);
        return;
    }
    curve_pen(colour, slot, weight);
    // s1 is the lower left corner and s2 the upper right, while the call wants left, top, right,
    // bottom; hence the y values come crosswise. The fill takes a plain colour index: 1030 becomes
    // 6.
    const int ok = filled ? gdi_ellipse_filled(s1[0], s2[1], s2[0], s1[1], fill_index(colour))
                          : gdi_ellipse(s1[0], s2[1], s2[0], s1[1]);
    if (!ok) raster_arc(kKindCircle, cx, cy, r, 0, 0, 0, 0, colour, slot, weight);
}

void arc_in_view(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t r, int16_t colour,
                 int16_t slot, int16_t weight) {
    // The box is that of the whole circle, so an arc can pass the window test although its own
    // part of the circle lies outside the view.
    const int32_t left = minus(cx, r), bottom = minus(cy, r), right = plus(cx, r), top = plus(cy, r);
    if (!box_in_view_window(left, bottom, right, top)) return;
    int16_t s1[2], s2[2];
    const int16_t size = box_screen_size_class(left, bottom, right, top, s1, s2);
    if (size == 0) {
        raster_arc_call(kKindArc, cx, cy, r, sx, sy, ex, ey, colour, slot, weight);
        return;
    }
    if (size == 1) return;
    const bool filled = slot == kFilledSlot;
    int16_t e1[2], e2[2];
    // The graphics interface turns a sweep whose ends nearly meet into a whole circle.
    const bool ends_close = box_screen_size_class(std::min(sx, ex), std::min(sy, ey), std::max(sx, ex),
                                                  std::max(sy, ey), e1, e2) == 1;
    // Each of these cases needs chords: a set arc step, a pattern the pen cannot carry, a filled
    // shape, which gdi_arc has no fill colour for, and ends so close that the sweep would be
    // misread.
    if (arc_step() != 0 || is_pattern(slot_type(filled ? 0 : slot)) || filled || ends_close) {
        raster_arc(kKindArc, cx, cy, r, sx, sy, ex, ey, colour, slot, weight);
        return;
    }
    curve_pen(colour, slot, weight);
    int32_t ssx, ssy, sex, sey;
    world_to_screen(sx, sy, &ssx, &ssy);
    world_to_screen(ex, ey, &sex, &sey);
    if (!gdi_arc(s1[0], s2[1], s2[0], s1[1], ssx, ssy, sex, sey))
        raster_arc(kKindArc, cx, cy, r, sx, sy, ex, ey, colour, slot, weight);
}

// The centre, one end point of each axis, and the start and end points of the sweep. Equal start
// and end points mean the whole ellipse.
struct EllipseShape {
    int32_t cx, cy, ax1, ay1, ax2, ay2, sx, sy, ex, ey;
};

void ellipse_in_view(const EllipseShape& e, int32_t big, int32_t rx, int32_t ry, bool axis_parallel, int16_t colour,
                     int16_t slot, int16_t weight) {
    // `big` is the longer of the two radii, so this square encloses the ellipse however its axes
    // are turned.
    const int32_t left = minus(e.cx, big), bottom = minus(e.cy, big), right = plus(e.cx, big), top = plus(e.cy, big);
    if (!box_in_view_window(left, bottom, right, top)) return;
    int16_t s1[2], s2[2];
    const int16_t size = box_screen_size_class(left, bottom, right, top, s1, s2);
    auto chords = [&] {
        raster_ellipse(e.cx, e.cy, e.ax1, e.ay1, e.ax2, e.ay2, e.sx, e.sy, e.ex, e.ey, colour, slot, weight);
    };
    if (size == 0) {
        chords();
        return;
    }
    if (size == 1) return;
    // The graphics interface draws an ellipse from an upright box, so one with turned axes has to
    // be made of chords.
    if (arc_step() != 0 || is_pattern(slot_type(slot)) || !axis_parallel) {
        chords();
        return;
    }
    // s1 and s2 belong to the enclosing square, not to the ellipse, so its tight box is converted
    // separately. rx and ry have a meaning only here, where the axes are known to be parallel to
    // the coordinate axes.
    int32_t l, b, r, t;
    world_to_screen(minus(e.cx, rx), minus(e.cy, ry), &l, &b);
    world_to_screen(plus(e.cx, rx), plus(e.cy, ry), &r, &t);
    curve_pen(colour, slot, weight);
    // This test must come before the one for nearly meeting ends: a whole ellipse has coinciding
    // ends and would otherwise be taken for a tiny sweep.
    if (e.sx == e.ex && e.sy == e.ey) {
        if (!gdi_ellipse(l, t, r, b)) chords();
        return;
    }
    int16_t e1[2], e2[2];
    // As in arc_in_view, a short sweep would come out as a whole ellipse, so it goes to the
    // chords.
    if (box_screen_size_class(std::min(e.sx, e.ex), std::min(e.sy, e.ey), std::max(e.sx, e.ex), std::max(e.sy, e.ey),
                              e1, e2) == 1) {
        chords();
        return;
    }
    int32_t ssx, ssy, sex, sey;
    world_to_screen(e.sx, e.sy, &ssx, &ssy);
    world_to_screen(e.ex, e.ey, &sex, &sey);
    if (!gdi_arc(l, t, r, b, ssx, ssy, sex, sey)) chords();
}

}  // namespace

void draw_circle_all_views(int32_t cx, int32_t cy, int32_t r, int16_t colour, int16_t slot, int16_t weight) {
    if (colour == kNoDraw) return;
    weight = held_weight(weight);
    for_views(curves_in_all_views(), [&] { circle_in_view(cx, cy, r, colour, slot, weight); });
}

void draw_arc_all_views(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t r,
                        int16_t colour, int16_t slot, int16_t weight) {
    if (colour == kNoDraw) return;
    weight = held_weight(weight);
    for_views(curves_in_all_views(), [&] { arc_in_view(cx, cy, sx, sy, ex, ey, r, colour, slot, weight); });
}

void draw_ellipse_all_views(int32_t cx, int32_t cy, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t sx,
                            int32_t sy, int32_t ex, int32_t ey, int16_t colour, int16_t slot, int16_t weight) {
    if (colour == kNoDraw) return;
    weight = held_weight(weight);
    int32_t r1, r2;
    geo_distance_int(cx, cy, ax1, ay1, &r1);
    geo_distance_int(cx, cy, ax2, ay2, &r2);
    const int32_t big = std::max(r1, r2);
    // Both axes must line up for the direct path. With centre (0,0), first axis end (0,50) and
    // second (80,0), r1 is 50 and r2 is 80; first_vertical holds, and rx becomes 80 and ry 50. For
    // turned axes both flags are false and rx and ry go unused.
    const bool first_vertical = ax1 == cx && ay2 == cy;
    const bool first_horizontal = ay1 == cy && ax2 == cx;
    // The first axis's radius lies along x when that axis is horizontal.
    const int32_t rx = first_horizontal ? r1 : r2, ry = first_horizontal ? r2 : r1;
    const EllipseShape shape{cx, cy, ax1, ay1, ax2, ay2, sx, sy, ex, ey};
    for_views(curves_in_all_views(), [&] {
        ellipse_in_view(shape, big, rx, ry, first_vertical || first_horizontal, colour, slot, weight);
    });
}

// ---- Text, nodes and 3D lines -----------------------------------------------------------------

namespace {

// The characters of a text, fetched when first needed.
struct fetched_text {
    const char* (*fetch)(const void*);
    const void* ctx;
    const char* text = nullptr;
    const char* get() {
        // The pointer is kept, not the characters, so what `fetch` returns must stay valid until
        // the text is drawn in the last view.
        if (text == nullptr) text = fetch(ctx);
        return text;
    }
};

// The line standing in for a text too small to read, from the current text box.
void text_placeholder(int32_t x, int32_t y, fetched_text& text, int32_t height, int16_t width, int16_t slant,
                      int16_t slot, int16_t colour, int16_t hjust, int16_t vjust, int16_t angle, int16_t spacing) {
    // Without stroke-font state the box is not answered: the insertion point stands in.
    int32_t x1 = x, y1 = y, x2 = x, y2 = y;
    text_box_get_set(0, &x1, &y1, &x2, &y2);
    // Angles come in tenths of a degree: 900 is 90.0.
    double a = angle * 0.1;
    // Brings the angle into 0 up to 360: -900 gives -90.0, which fmod leaves negative, and adding
    // 360 makes it 270.
    if (!(a >= 0.0 && a < 360.0)) {  // fmod leaves a turn's angles as they are
        a = std::fmod(a, 360.0);
        if (a < 0) a += 360.0;
    }
    int32_t p[4];
    // Near a quarter turn the line is the side of the box where the feet of the letters lie: the
    // y1 side at 0, y2 at 180, x2 at 90 and x1 at 270. The tolerance is one degree, and these
    // cases never fetch the text.
    if (a <= 1.0 || a >= 359.0) {
        p[0] = x1, p[1] = y1, p[2] = x2, p[3] = y1;
    } else if (std::fabs(a - 180.0) <= 1.0) {
        p[0] = x1, p[1] = y2, p[2] = x2, p[3] = y2;
    } else if (std::fabs(a - 90.0) <= 1.0) {
        p[0] = x2, p[1] = y1, p[2] = x2, p[3] = y2;
    } else if (std::fabs(a - 270.0) <= 1.0) {
        p[0] = x1, p[1] = y1, p[2] = x1, p[3] = y2;
    } else {
        // The baseline measured at angle 0 (the right end of its box at baseline height),
        // turned by the angle about the insertion point.
        int32_t bx1, by1, bx2, by2;
        text_extents_world(x, y, text.get(), height, width, slant, slot, hjust, vjust, 0, spacing, &bx1, &by1, &bx2,
                           &by2);
        int32_t ex = bx2, ey = y;
        geo_rotate_point(&ex, &ey, x, y, a);
        p[0] = x, p[1] = y, p[2] = ex, p[3] = ey;
    }
    // A solid line of weight 0 (line_in_view with the current slot made solid).
    if (!clip_line_to_screen(&p[0], &p[1], &p[2], &p[3]) || cur_krd == nullptr) return;
    gdi_line_in_pen(p[0], p[1], p[2], p[3], colour, 0, 0);
}

// The text in the current view: its glyphs, or the line standing in for it.
void stroke_text_in_view(int32_t x, int32_t y, fetched_text& text, int32_t height, int16_t width, int16_t slant,
                         int16_t slot, int16_t colour, int16_t hjust, int16_t vjust, int16_t angle, int16_t spacing,
                         int16_t min_pixels) {
    int32_t pixels;
    world_to_pixels_dist(height, &pixels);
    // Output draws the glyphs at any size. On the screen, with min_pixels 4, a text 3 pixels high
    // becomes a line; abs lets a negative height count by its size.
    if ((cur_krd && cur_krd->output_mode) || std::abs(pixels) >= min_pixels) {
        // Converts the stored units: width in percent (100 is 1.0), slant offset by 45 (45 is
        // passed as 0), angle in tenths of a degree. When the setup fails, no glyphs are drawn and
        // no line stands in.
        if (stroke_text_setup(text.get(), width * 0.01, height, slant - 45, hjust, vjust, angle * 0.1, slot,
                              spacing) == 0)
            stroke_text_draw_glyphs(x, y, colour, 0);
        return;
    }
    text_placeholder(x, y, text, height, width, slant, slot, colour, hjust, vjust, angle, spacing);
}

const char* text_as_given(const void* text) { return static_cast<const char*>(text); }

}  // namespace

void draw_stroke_text(int32_t x, int32_t y, const char* text, int32_t height, int16_t width, int16_t slant,
                      int16_t slot, int16_t colour, int16_t hjust, int16_t vjust, int16_t angle, int16_t spacing) {
    // The fetching form has no such test of its own, so null has to stop here.
    if (text == nullptr) return;
    draw_stroke_text_fetched(x, y, text_as_given, text, height, width, slant, slot, colour, hjust, vjust, angle,
                             spacing);
}

void draw_stroke_text_fetched(int32_t x, int32_t y, const char* (*fetch)(const void* ctx), const void* ctx,
                              int32_t height, int16_t width, int16_t slant, int16_t slot, int16_t colour, int16_t hjust,
                              int16_t vjust, int16_t angle, int16_t spacing) {
    if (colour == kNoDraw) return;
    if (slot < 0 || slot > 4) slot = 0;
    // Shared by all views, so a text is fetched once at most as long as `fetch` returns a non-null
    // pointer, and not at all when no view needs its characters.
    fetched_text text{fetch, ctx};
    const int16_t min_pixels = prim_settings()->min_pixel_height;
    if (!curves_in_all_views()) {
        stroke_text_in_view(x, y, text, height, width, slant, slot, colour, hjust, vjust, angle, spacing, min_pixels);
        return;
    }
    for_views(true, [&] {
        stroke_text_in_view(x, y, text, height, width, slant, slot, colour, hjust, vjust, angle, spacing, min_pixels);
    });
}

void draw_node_mark(int32_t x, int32_t y, int16_t colour, int16_t flag) {
    // Node marks are screen aids and are left out of output.
    if (colour == kNoDraw || cur_krd == nullptr || cur_krd->output_mode) return;
    // With a flag of 0 or less the settings are ignored and the mark is a plus reaching one pixel
    // from its centre.
    int16_t type = 0, h = 1;
    if (flag > 0) {
        type = prim_settings()->node_type;
        h = prim_settings()->node_size;
    }
    for_views(lines_in_all_views(), [&] {
        int16_t sx, sy;
        if (world_to_screen_clamped(x, y, &sx, &sy) != 0) return;
        set_pen_color(colour);
        set_line_weight_pen(0);
        set_line_style_pen(0);
        const int32_t px = sx, py = sy;
        switch (type) {
            case 0:
            case 2:
                gdi_line(px - h, py, px + h, py);
                gdi_line(px, py - h, px, py + h);
                // Type 0 leaves the switch with the plus alone; type 2 goes on to add the diagonal
                // cross, which type 1 draws by itself.
                if (type == 0) break;
                [[fallthrough]];
            case 1:
                gdi_line(px - h, py - h, px + h, py + h);
                gdi_line(px - h, py + h, px + h, py - h);
                break;
            case 3: {
                gdi_pixels(&px, 1, &py, 1);
                // Nested squares around the centre pixel: size 3 draws them at distances 1, 2 and
                // 3. Sizes below 1 leave the single pixel.
                for (int i = 1; i <= h; ++i) gdi_rect_outline(px - i, py - i, px + i, py + i);
                break;
            }
            default:
                break;
        }
    });
}

int16_t draw_line_3d(const int32_t p1[3], const int32_t p2[3], int16_t colour, int16_t slot, int16_t weight) {
    if (colour == kNoDraw) return 0;
    int16_t result = 0;
    for_views(curves_in_all_views(), [&] {
        int32_t x1, y1, x2, y2;
        if (view_project_3d_segment(p1, p2, &x1, &y1, &x2, &y2) != 0) {
            result = -99;
            return;
        }
        // Each view overwrites the result, so the caller learns the outcome of the last view
        // visited: a failure followed by a success returns 0.
        result = 0;
        // While capturing in 3D mode the projected segment is collected instead of drawn, and its
        // weight is handed over without the limit.
        if (app->clip_capture && app->mode_3d)
            clipvec_add(x1, y1, x2, y2, colour, slot, weight);
        else
            line_in_view(x1, y1, x2, y2, colour, slot, held_weight(weight));
    });
    return result;
}

void draw_box_3d(const int32_t c1[3], const int32_t c2[3], int16_t colour, int16_t type, int16_t weight) {
    int32_t v[8][3];
    // The bits of a corner's number choose its coordinates: bit 0 x, bit 1 y, bit 2 z, each from
    // c2 when set. Corner 5 is (c2 x, c1 y, c2 z).
    for (int i = 0; i < 8; ++i) {
        v[i][0] = (i & 1) ? c2[0] : c1[0];
        v[i][1] = (i & 2) ? c2[1] : c1[1];
        v[i][2] = (i & 4) ? c2[2] : c1[2];
    }
    // The corners that differ in one coordinate are joined by an edge. A flat box (a
    // window in a plane) has coinciding corners: each of its edges is drawn once, since
    // drawing it twice in XOR would take it away again.
    int flat = 0;
    // `flat` uses the same bits as the corner numbers: a box with equal z values gives 4.
    for (int k = 0; k < 3; ++k)
        if (c1[k] == c2[k]) flat |= 1 << k;
    // An edge is drawn from the corner where its bit is clear, so once. A full box gives 12 edges.
    // With flat 4 only corners 0 to 3 and bits 1 and 2 remain, giving 0-1, 0-2, 1-3 and 2-3. With
    // two equal coordinates one line is left, and with three nothing is drawn.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8 && !(i & flat); bit <<= 1)
            if (!(i & bit) && !(bit & flat)) draw_line_3d_temp_style(v[i], v[i | bit], colour, type, weight);
}
