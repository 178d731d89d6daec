// The drawing layer under everything the core library draws into a drawing window: each
// view's device contexts and off-screen copy, the one pen of each drawing (colour,
// weight, GDI style), XOR or copy drawing, and the wrappers that put lines, polylines,
// arcs, ellipses, pixels, fills, bitmaps, pictures and frames into the right device
// contexts. Coordinates are screen pixels of the current view.
//
// Where a primitive goes (nothing at all while the view is minimised):
//   lines        the window, and the copy when there is one; during a redraw into the
//                copy only the copy; while the cursor is drawn only the window
//   others       the same, except that during a redraw they never go to the window
//   fills        as others, and nowhere while 2D vectors are captured for the clipboard
//   bitmaps      into the copy and from there to the window (the window alone without a
//                copy); during a redraw only the copy; while the cursor is drawn only
//                the window
#pragma once
#include "core/notice.h"
#include <cstdint>

#include "core/drawing_records.h"
#include "win32.h"

// ---- Views ---------------------------------------------------------------------------
// Sets up the current view's drawing: client size and window device context from its
// window, then view_dc_attach.
void view_dc_setup();
// The part of view_dc_setup after the window's device context and size are known: a new
// drawing (the app's new-drawing flag) gets colour 1, style 0, a one-pixel solid pen, the
// colour file and the base colours; NULL_BRUSH, the drawing's pen and a transparent
// background go into the device context.
void view_dc_attach(HDC dc, int16_t width, int16_t height);
void view_dc_release(krv* view, krd* drawing);
// Deletes the pens a drawing keeps; a drawing that never had a view (a temporary one)
// can still have drawn, so its record is not freed with them.
void drawing_pens_release(krd* drawing);
// Makes the view's off-screen copy anew (when back-buffered drawing is on and the view is
// not minimised); the drawing's pen is rebuilt at the next colour selection.
void view_offscreen_create(krv* view);
// Deletes the view's off-screen copy, if any.
void view_offscreen_delete(krv* view);

// ---- The pen ---------------------------------------------------------------------------
void set_pen_color(int16_t colour);  // 1024 and above: XOR drawing in colour - 1024
void set_xor_mode(int16_t on);
void set_draw_color(int16_t index);
void set_line_weight_pen(int16_t weight);
void set_line_style_pen(int16_t style);  // 0 solid, 1 dot, 2 dash
void make_pen(int16_t colour, int16_t weight, int16_t style);
// The pen of one line at once: set_pen_color, set_line_style_pen and
// set_line_weight_pen, one after the other.
void gdi_line_pen(int16_t colour, int16_t style, int16_t weight);
// The weight last recorded (-1 none).
int16_t gdi_current_weight();

// The pen's own state, for the inline test below: the weight last recorded (-1 none),
// the GDI pen style of each style index, the value of a colour index.
extern int16_t gdi_weight_recorded;
inline constexpr int kGdiPenStyles[3] = {PS_SOLID, PS_DOT, PS_DASH};
inline COLORREF gdi_colour_value(const krd* d, int16_t index) { return d->colors[index >= 0 && index <= 255 ? index : 0]; }

// Line after line in one pen on the screen: gdi_line_pen would find the mode and the pen
// in place and only record the values. Answers false, having changed nothing, when
// gdi_line_pen has more to do; inline, so that a drawer settles the pen without a call.
inline bool gdi_line_pen_in_place(int16_t colour, int16_t style, int16_t weight) {
    krd* d = cur_krd;
    const krv* v = cur_krv;
    if (d == nullptr || v == nullptr || weight != 0 || !d->pen || d->output_mode || d->preview) return false;
    const int16_t xor_on = colour >= 1024 ? 1 : 0;
    const int16_t index = xor_on ? static_cast<int16_t>(colour - 1024) : colour;
    if (v->rop_xor != xor_on || v->rop_dc != v->dc || v->rop_dc2 != v->dc2 || d->pen_made_width != 1 ||
        d->pen_made_color != gdi_colour_value(d, index) ||
        d->pen_made_style != (style >= 0 && style <= 2 ? kGdiPenStyles[style] : PS_SOLID))
        return false;
    d->pen_color = index;
    d->pen_style = style;
    gdi_weight_recorded = 0;
    return true;
}
// gdi_line_pen, then gdi_line: a solid, dotted or dashed line in one call.
void gdi_line_in_pen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t style, int16_t weight);

// The output device (set by the code that starts an output mode, and put back after):
// device units per inch and the width of one weight step in inches.
void gdi_set_output_resolution(int16_t units_per_inch, double step_inches);
int16_t gdi_output_units_per_inch();
double gdi_output_step_inches();
// While on, the pens an output mode makes are kept (per colour, width and style) instead of
// being made and deleted at every change; off deletes them. The job that turns it on holds
// none of them in a device context when it turns it off, and marks the drawing's pen as
// kept (pen_kept) while it may be one of them.
void gdi_output_pens_keep(bool on);

// ---- Primitives --------------------------------------------------------------------------
void gdi_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The device contexts a text goes to in the current view (as other primitives: never
// the window during a redraw into the copy): their count, at most 2.
int gdi_text_targets(HDC dcs[2]);
// gdi_line from each point to the next, in one call where a device context's pen allows.
void gdi_line_strip(const POINT* points, int count);
// Whether gdi_line of a point to itself, called again at once with the same point,
// changes nothing in any device context the line goes to (only on a PDF page in a
// solid pen): the chords of a small curve on paper, most of them such lines, skip the
// repeats.
bool gdi_still_line_repeats_nothing();
void gdi_polyline(const POINT* points, int count);
// Polylines of counts[0], counts[1], ... points (two at least each), one after the other,
// as many gdi_polyline calls in turn would draw them (a stroke text's strokes at once).
void gdi_polylines(const POINT* points, const DWORD* counts, int polylines);
void gdi_polyline_ends(const POINT* points, int count);
// 0 when the graphics call fails (the caller draws chords instead), else 1.
int gdi_arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xs, int32_t ys, int32_t xe, int32_t ye);
int gdi_ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The same, filled with a solid brush of the colour for the call.
int gdi_ellipse_filled(int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t colour);
// A filled polygon (even-odd) with a solid brush of the colour and the current pen: into
// the copy while a view with a copy is redrawn, else into the window.
void gdi_filled_polygon(const POINT* points, int count, int16_t colour);
void gdi_pixels(const int32_t* xs, int count_x, const int32_t* ys, int count_y);
void fill_rect_color(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);
void view_fill_background();
void view_erase();
void gdi_rect_outline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gdi_blit_bitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, HBITMAP bitmap, int32_t source_width,
                     int32_t source_height, DWORD rop);
void gdi_play_picture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mapping_mode, HMETAFILE picture);
void gdi_object_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);

// The pen style of a style index (PS_SOLID, PS_DOT, PS_DASH).
int gdi_pen_style_of(int16_t style);

// What printing sets for output (filled by the plot area): the weight a pen of a colour
// takes when the object asks for none, and whether line ends are drawn as the printer
// settings say.
extern question<int16_t, int16_t> output_pen_weight;
extern question<int16_t> output_endpoint_option;
// A view's device context is released or erased: a shaded view gives back the palette it
// took (filled by the rendering area).
extern notice<krv*> view_shading_palette_restore;
