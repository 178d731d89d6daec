// The drawing layer: the views' device contexts and off-screen copies, the drawing's pen,
// and the wrappers that route every primitive to the window, the copy or both.
#include "display/gdi_layer.h"
#include "display/drawers.h"

#include <algorithm>
#include <cmath>

#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "display/view_map.h"
#include "display/view_picture.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "display/palette.h"
#include "core/drawing_records.h"
#include "kr/printers.h"

int16_t gdi_weight_recorded = -1;

question<int16_t, int16_t> output_pen_weight{};
notice<krv*> view_shading_palette_restore{};
question<int16_t> output_endpoint_option{};

namespace {

int16_t g_units_per_inch = 0;      // of the output device, while one is set
double g_step_inches = 0.0;        // width of one weight step on the output device

constexpr int kMaxPenWidth = 16384;

krd* drawing_of(const krv* view) {
    if (view == cur_krv) return cur_krd;
    for (const view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view == view) return n->entry ? n->entry->drawing : nullptr;
    return nullptr;
}

// The device contexts one primitive goes to.
struct Targets {
    HDC dc[2];
    int count = 0;
    void add(HDC d) {
        if (d) dc[count++] = d;
    }
};

bool drawable(const krv* v) { return v != nullptr && !v->minimised; }

[[gnu::always_inline]] inline Targets line_targets() {
    Targets t;
    const krv* v = cur_krv;
    if (!drawable(v)) return t;
    const bool copy = v->dc2 != HDC();
    if (app->cursor_mode) {
        t.add(v->dc);
        return t;
    }
    if (!(app->redraw_to_copy && copy)) t.add(v->dc);
    if (copy) t.add(v->dc2);
    return t;
}

// Inlined, as line_targets is, into the primitives that a redraw calls for every object.
[[gnu::always_inline]] inline Targets other_targets() {
    Targets t;
    const krv* v = cur_krv;
    if (!drawable(v)) return t;
    if (!app->redraw_to_copy) t.add(v->dc);
    if (!app->cursor_mode) t.add(v->dc2);
    return t;
}

Targets fill_targets() {
    Targets t;
    const krv* v = cur_krv;
    if (!drawable(v)) return t;
    if (!app->redraw_to_copy && !app->clip_capture) t.add(v->dc);
    if (!app->cursor_mode && !app->clip_capture) t.add(v->dc2);
    return t;
}


// Selects a pen into the device contexts the drawing's pen lives in: in output mode the
// current window device context only, else both device contexts of every view.
void select_into_views(krd* d, HGDIOBJ pen) {
    if (d->output_mode) {
        if (cur_krv && cur_krv->dc) SelectObject(cur_krv->dc, pen);
        return;
    }
    bool current_done = false;
    for (krv* v = dwg_view_next(d, nullptr); v != nullptr; v = dwg_view_next(d, v)) {
        if (v->dc) SelectObject(v->dc, pen);
        if (v->dc2) SelectObject(v->dc2, pen);
        current_done = current_done || v == cur_krv;
    }
    // A view being set up may not be in the drawing's list yet.
    if (!current_done && cur_krv && cur_krd == d) {
        if (cur_krv->dc) SelectObject(cur_krv->dc, pen);
        if (cur_krv->dc2) SelectObject(cur_krv->dc2, pen);
    }
}

int pen_width(const krd* d, int16_t weight) {
    double w;
    if (d->output_mode) {
        w = std::trunc(weight * g_step_inches * g_units_per_inch + 0.5);
    } else {
        const settings_record* s = cur_settings ? cur_settings : &settings_template;
        const int32_t scale = cur_krv && cur_krv->int_scale > 0 ? cur_krv->int_scale : 1;
        if (app->cursor_mode || !s->show_weights || app->mode_3d) return 1;
        w = std::trunc(weight * s->default_weight / scale);
    }
    if (!(w >= 1.0)) return 1;
    return w > kMaxPenWidth ? kMaxPenWidth : static_cast<int>(w);
}

void invalidate_pen(krd* d) {
    d->pen_color = -1;
    d->pen_style = -1;
    d->pen_made_width = -1;
}

// ---- Kept pens ----
// A drawing keeps the pens it made (up to kKeptPens), so that switching between a few
// colours costs a lookup and a selection instead of making and deleting a pen each
// time. They are found by open addressing from a hash of their values; a place is never
// emptied on its own, so a search ends at the first free place.

static_assert((kKeptPens & (kKeptPens - 1)) == 0, "the kept pens are found by a mask");
constexpr uint32_t kKeptMask = kKeptPens - 1;

uint32_t kept_home(COLORREF value, int width, int16_t style) {
    const uint32_t h = (value * 0x9E3779B1u) ^ (static_cast<uint32_t>(width) * 0x85EBCA77u) ^
                       (static_cast<uint32_t>(style) * 0xC2B2AE3Du);
    return (h >> 16) & kKeptMask;
}

// The pen of these values in `table`, made and kept there when it has none; NULL when no
// pen can be made. `current` (the pen the device contexts hold) is never the one to go.
HPEN kept_pen_in(kept_pen (&table)[kKeptPens], HPEN current, COLORREF value, int width, int16_t style) {
    const uint32_t home = kept_home(value, width, style);
    kept_pen* place = nullptr;
    for (uint32_t k = 0; k < static_cast<uint32_t>(kKeptPens); ++k) {
        kept_pen& e = table[(home + k) & kKeptMask];
        if (!e.pen) {
            place = &e;
            break;
        }
        if (e.color == value && e.width == width && e.style == style) return e.pen;
    }
    if (place == nullptr) {
        // Every place is taken: the pen at home gives way, unless it is the current one
        // (the only kept pen a device context holds).
        place = &table[home];
        if (place->pen == current) place = &table[(home + 1) & kKeptMask];
        DeleteObject(place->pen);
        *place = kept_pen{};
    }
    const HPEN pen = CreatePen(style, width, value);
    if (pen) *place = kept_pen{pen, value, width, style};
    return pen;
}

HPEN kept_pen_for(krd* d, COLORREF value, int width, int16_t style) {
    return kept_pen_in(d->kept_pens, d->pen, value, width, style);
}

// The pens made for the output device while a job keeps them (see gdi_output_pens_keep):
// a print changes colour at nearly every object, and making and deleting a pen each time
// cost more than the lines it drew.
struct {
    bool on = false;
    kept_pen pens[kKeptPens];
} g_output_pens;

// The drawing's pen becomes `pen` (kept or not); the one it replaces is deleted unless
// it is kept.
void pen_replace(krd* d, HPEN pen, bool kept) {
    const HPEN old = d->pen;
    const bool old_kept = d->pen_kept != 0;
    d->pen = pen;
    d->pen_kept = kept ? 1 : 0;
    if (old && old != pen && !old_kept) DeleteObject(old);
}

// Deletes every pen of the drawing (its last view closes).
void pens_delete(krd* d) {
    for (kept_pen& e : d->kept_pens) {
        if (e.pen) DeleteObject(e.pen);
        e = kept_pen{};
    }
    if (d->pen && !d->pen_kept) DeleteObject(d->pen);
    d->pen = HPEN();
    d->pen_kept = 0;
}

}  // namespace

int gdi_pen_style_of(int16_t style) { return style >= 0 && style <= 2 ? kGdiPenStyles[style] : PS_SOLID; }

// ---- Views ---------------------------------------------------------------------------------

void view_dc_setup() {
    krv* v = cur_krv;
    if (v == nullptr) return;
    RECT client{};
    GetClientRect(v->window, &client);
    view_dc_attach(GetDC(v->window), static_cast<int16_t>(client.right - client.left),
                   static_cast<int16_t>(client.bottom - client.top));
}

void view_dc_attach(HDC dc, int16_t width, int16_t height) {
    krv* v = cur_krv;
    krd* d = cur_krd;
    if (v == nullptr || d == nullptr) return;
    v->dc = dc;
    v->width = width;
    v->height = height;
    v->dc2 = HDC();
    v->offscreen = HBITMAP();
    if (app->new_drawing) {
        d->pen_color = 1;
        d->pen_style = 0;
        const HPEN pen = kept_pen_for(d, d->colors[1], 1, PS_SOLID);
        pen_replace(d, pen, pen != HPEN());
        d->pen_made_color = d->colors[1];
        d->pen_made_width = 1;
        d->pen_made_style = 0;
    }
    if (dc) {
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (d->pen) SelectObject(dc, d->pen);
        SetBkMode(dc, TRANSPARENT);
    }
    if (app->new_drawing) {
        load_color_palette(&d->palette[16]);
        apply_color_table(app->base_colors);
    }
}

void view_offscreen_delete(krv* view) {
    if (view->dc2) {
        SelectObject(view->dc2, GetStockObject(NULL_PEN));
        DeleteDC(view->dc2);
        view->dc2 = HDC();
    }
    if (view->offscreen) {
        DeleteObject(view->offscreen);
        view->offscreen = HBITMAP();
    }
}

void gdi_output_pens_keep(bool on) {
    if (!on) {
        for (kept_pen& e : g_output_pens.pens) {
            if (e.pen) DeleteObject(e.pen);
            e = kept_pen{};
        }
    }
    g_output_pens.on = on;
}

void drawing_pens_release(krd* drawing) {
    if (drawing != nullptr) pens_delete(drawing);
}

void view_dc_release(krv* view, krd* drawing) {
    if (view == nullptr) return;
    view_shading_palette_restore.send(view);
    view_offscreen_delete(view);
    if (drawing != nullptr && view->view_number == 0) {
        if (drawing->pen) {
            if (view->dc) SelectObject(view->dc, GetStockObject(NULL_PEN));
            invalidate_pen(drawing);
        }
        pens_delete(drawing);
    }
    if (view->dc) ReleaseDC(view->window, view->dc);
    view->dc = HDC();
}

void view_offscreen_create(krv* view) {
    if (view == nullptr) return;
    view_offscreen_delete(view);
    krd* d = drawing_of(view);
    if (app->bitmap_redraw && !view->minimised && view->dc) {
        HDC memory = CreateCompatibleDC(view->dc);
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(view->dc, view->width, view->height) : HBITMAP();
        if (!bitmap) {
            if (memory) DeleteDC(memory);
        } else {
            SelectObject(memory, bitmap);
            SelectObject(memory, GetStockObject(NULL_BRUSH));
            SetBkMode(memory, TRANSPARENT);
            if (d) SetBkColor(memory, d->colors[0]);
            view->dc2 = memory;
            view->offscreen = bitmap;
        }
    }
    if (d) invalidate_pen(d);
}

// ---- The pen --------------------------------------------------------------------------------

namespace {

// The internal forms of the pen setters, which the exported ones and gdi_line_pen share
// (calls between exported functions cannot be inlined).

inline void xor_mode(krv* v, const krd* d, int16_t on) {
    if (v == nullptr || d->output_mode) return;
    // Every line asks for its mode: tell the device contexts only when it changes.
    if (v->rop_xor == on && v->rop_dc == v->dc && v->rop_dc2 == v->dc2) return;
    const int mode = on ? R2_XORPEN : R2_COPYPEN;
    if (v->dc) SetROP2(v->dc, mode);
    if (v->dc2) SetROP2(v->dc2, mode);
    v->rop_xor = on;
    v->rop_dc = v->dc;
    v->rop_dc2 = v->dc2;
}

void pen_make(krd* d, int16_t colour, int16_t weight, int16_t style) {
    const COLORREF value = gdi_colour_value(d, colour);
    // Weight 0 is one pixel on the screen whatever the settings: the common case skips
    // the arithmetic.
    const int width = weight == 0 && !d->output_mode ? 1 : pen_width(d, weight);
    const int16_t gdi_style = static_cast<int16_t>(style >= 0 && style <= 2 ? kGdiPenStyles[style] : PS_SOLID);
    if (d->output_mode) {
        // An output pen lives in the output device context only and is never kept with the
        // drawing's pens: the next pen on the screen must be selected into the views again.
        // It is selected each time all the same, as a new pen would be.
        const bool keep = g_output_pens.on;
        const HPEN pen = keep ? kept_pen_in(g_output_pens.pens, d->pen, value, width, gdi_style)
                              : CreatePen(gdi_style, width, value);
        select_into_views(d, pen);
        pen_replace(d, pen, keep && pen);
        d->pen_made_color = value;
        d->pen_made_style = gdi_style;
        d->pen_made_width = -1;
        return;
    }
    // An equal pen is already selected everywhere it belongs: drawing line after line in
    // one colour then costs no pen at all.
    if (d->pen && !d->preview && d->pen_made_color == value && d->pen_made_width == width &&
        d->pen_made_style == gdi_style)
        return;
    const HPEN pen = kept_pen_for(d, value, width, gdi_style);
    if (!pen) {
        d->pen_made_width = -1;  // no pen to be had: the old one stays, and the next call tries again
        return;
    }
    // The new pen takes the old one's place in every device context before the old one
    // goes, so that no device context ever holds a deleted pen.
    select_into_views(d, pen);
    pen_replace(d, pen, true);
    d->pen_made_color = value;
    d->pen_made_width = width;
    d->pen_made_style = gdi_style;
}

inline void draw_color(krd* d, int16_t index) {
    if (index == d->pen_color && !d->preview) return;
    d->pen_color = index;
    pen_make(d, index, gdi_weight_recorded, d->pen_style);
    if (d->output_mode) gdi_weight_recorded = -1;
}

inline void pen_colour(krd* d, int16_t colour) {
    if (colour >= 1024) {
        xor_mode(cur_krv, d, 1);
        draw_color(d, static_cast<int16_t>(colour - 1024));
    } else {
        xor_mode(cur_krv, d, 0);
        draw_color(d, colour);
    }
}

inline void line_style(krd* d, int16_t style) {
    if (style == d->pen_style) return;
    d->pen_style = style;
    pen_make(d, d->pen_color, gdi_weight_recorded, style);
}

inline void line_weight(krd* d, int16_t weight) {
    if (weight == -1) {
        gdi_weight_recorded = -1;
        return;
    }
    if (d->output_mode && weight < 1) {
        const int16_t table = output_pen_weight.ask(0, d->pen_color);
        if (table > 0) weight = table;
    }
    gdi_weight_recorded = weight;
    pen_make(d, d->pen_color, weight, d->pen_style);
}

}  // namespace

void set_pen_color(int16_t colour) {
    if (cur_krd == nullptr) return;
    pen_colour(cur_krd, colour);
}

void set_xor_mode(int16_t on) {
    if (cur_krd == nullptr) return;
    xor_mode(cur_krv, cur_krd, on ? 1 : 0);
}

void set_draw_color(int16_t index) {
    if (cur_krd == nullptr) return;
    draw_color(cur_krd, index);
}

void set_line_weight_pen(int16_t weight) {
    if (weight == -1) {
        gdi_weight_recorded = -1;
        return;
    }
    if (cur_krd == nullptr) return;
    line_weight(cur_krd, weight);
}

void set_line_style_pen(int16_t style) {
    if (cur_krd == nullptr) return;
    line_style(cur_krd, style);
}

void make_pen(int16_t colour, int16_t weight, int16_t style) {
    if (cur_krd == nullptr) return;
    pen_make(cur_krd, colour, weight, style);
}

namespace {

// Out of line, so that line_pen_in_place stays short.
[[gnu::noinline]] void line_pen(int16_t colour, int16_t style, int16_t weight) {
    krd* d = cur_krd;
    if (d == nullptr) return;
    if (d->output_mode || d->preview || weight < 0) {
        pen_colour(d, colour);
        line_style(d, style);
        line_weight(d, weight);
        return;
    }
    // On the screen the three setters end with the pen of the last colour, style and
    // weight, whatever they made on the way: look that one up once.
    const bool xor_on = colour >= 1024;
    xor_mode(cur_krv, d, xor_on ? 1 : 0);
    const int16_t index = xor_on ? static_cast<int16_t>(colour - 1024) : colour;
    d->pen_color = index;
    d->pen_style = style;
    gdi_weight_recorded = weight;
    // Line after line in one pen: the test pen_make would make, without the call.
    if (d->pen && weight == 0 && d->pen_made_width == 1 && d->pen_made_color == gdi_colour_value(d, index) &&
        d->pen_made_style == (style >= 0 && style <= 2 ? kGdiPenStyles[style] : PS_SOLID))
        return;
    pen_make(d, index, weight, style);
}

inline void line_draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const Targets t = line_targets();
    for (int i = 0; i < t.count; ++i) {
        MoveToEx(t.dc[i], x1, y1, nullptr);
        LineTo(t.dc[i], x2, y2);
    }
}

}  // namespace

void gdi_line_pen(int16_t colour, int16_t style, int16_t weight) {
    if (!gdi_line_pen_in_place(colour, style, weight)) line_pen(colour, style, weight);
}

void gdi_line_in_pen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t style, int16_t weight) {
    if (!gdi_line_pen_in_place(colour, style, weight)) line_pen(colour, style, weight);
    line_draw(x1, y1, x2, y2);
}

int16_t gdi_current_weight() { return gdi_weight_recorded; }

void gdi_set_output_resolution(int16_t units_per_inch, double step_inches) {
    g_units_per_inch = units_per_inch;
    g_step_inches = step_inches;
}

int16_t gdi_output_units_per_inch() { return g_units_per_inch; }
double gdi_output_step_inches() { return g_step_inches; }

// ---- Primitives --------------------------------------------------------------------------------

void gdi_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { line_draw(x1, y1, x2, y2); }

bool gdi_still_line_repeats_nothing() {
    const Targets t = line_targets();
    for (int i = 0; i < t.count; ++i)
        if (!kr::printer_still_line_repeats_nothing(t.dc[i])) return false;
    return t.count > 0;
}

int gdi_text_targets(HDC dcs[2]) {
    const Targets t = other_targets();
    for (int i = 0; i < t.count; ++i) dcs[i] = t.dc[i];
    return t.count;
}

namespace {

void set_last_pixel(HDC dc, const POINT& p) {
    if (cur_krd) SetPixel(dc, p.x, p.y, gdi_colour_value(cur_krd, cur_krd->pen_color));
}

}  // namespace

namespace {

[[gnu::noinline]] void polyline_to_targets(const POINT* points, int count) {
    const Targets t = other_targets();
    const krd* d = cur_krd;
    const bool ends = d && d->output_mode && output_endpoint_option.ask(0) != 0;
    // The gaps of dotted and dashed pens are painted in the background colour; a solid
    // pen (the drawing's pen, which every view holds) has no gaps to paint.
    const bool gaps = d == nullptr || !d->pen || d->pen_made_style != PS_SOLID;
    for (int i = 0; i < t.count; ++i) {
        if (gaps) {
            const int old = SetBkMode(t.dc[i], OPAQUE);
            Polyline(t.dc[i], points, count);
            SetBkMode(t.dc[i], old);
        } else {
            Polyline(t.dc[i], points, count);
        }
        if (ends) set_last_pixel(t.dc[i], points[count - 1]);
    }
}

// A redraw into the copy with the drawing's solid pen, the commonest case: the copy is the
// one target, with no gaps to paint and no end pixel to set. Its DC then, else null.
HDC solid_copy_only() {
    const krv* v = cur_krv;
    const krd* d = cur_krd;
    if (v != nullptr && d != nullptr && app->redraw_to_copy && !app->cursor_mode && v->dc2 && !v->minimised &&
        !d->output_mode && d->pen && d->pen_made_style == PS_SOLID && !g_drawers_general_only)
        return v->dc2;
    return HDC();
}

}  // namespace

void gdi_polyline(const POINT* points, int count) {
    if (count < 1) return;
    if (HDC copy = solid_copy_only()) {
        Polyline(copy, points, count);
        return;
    }
    polyline_to_targets(points, count);
}

void gdi_polylines(const POINT* points, const DWORD* counts, int polylines) {
    if (polylines < 1) return;
    if (HDC copy = solid_copy_only()) {
        PolyPolyline(copy, points, counts, static_cast<DWORD>(polylines));
        return;
    }
    const krd* d = cur_krd;
    // Each polyline's end pixel is set before the next is drawn.
    if (d && d->output_mode && output_endpoint_option.ask(0) != 0) {
        for (int i = 0; i < polylines; points += counts[i++]) polyline_to_targets(points, static_cast<int>(counts[i]));
        return;
    }
    const Targets t = other_targets();
    const bool gaps = d == nullptr || !d->pen || d->pen_made_style != PS_SOLID;
    for (int i = 0; i < t.count; ++i) {
        const int old = gaps ? SetBkMode(t.dc[i], OPAQUE) : 0;
        PolyPolyline(t.dc[i], points, counts, static_cast<DWORD>(polylines));
        if (gaps) SetBkMode(t.dc[i], old);
    }
}

void gdi_polyline_ends(const POINT* points, int count) {
    if (count < 1) return;
    const Targets t = other_targets();
    for (int i = 0; i < t.count; ++i) {
        Polyline(t.dc[i], points, count);
        set_last_pixel(t.dc[i], points[count - 1]);
    }
}

int gdi_arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
    const Targets t = other_targets();
    for (int i = 0; i < t.count; ++i)
        if (!Arc(t.dc[i], left, top, right, bottom, xs, ys, xe, ye)) return 0;
    return 1;
}

int gdi_ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Targets t = other_targets();
    for (int i = 0; i < t.count; ++i)
        if (!Ellipse(t.dc[i], left, top, right, bottom)) return 0;
    return 1;
}

int gdi_ellipse_filled(int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t colour) {
    if (cur_krd == nullptr) return 0;
    const Targets t = other_targets();
    if (t.count == 0) return 1;
    HBRUSH brush = CreateSolidBrush(gdi_colour_value(cur_krd, colour));
    int ok = 1;
    for (int i = 0; i < t.count && ok; ++i) {
        SelectObject(t.dc[i], brush);
        ok = Ellipse(t.dc[i], left, top, right, bottom) ? 1 : 0;
        SelectObject(t.dc[i], GetStockObject(NULL_BRUSH));
    }
    DeleteObject(brush);
    return ok;
}

void gdi_filled_polygon(const POINT* points, int count, int16_t colour) {
    const krv* v = cur_krv;
    if (!drawable(v) || cur_krd == nullptr || count < 1) return;
    const HDC dc = app->redraw_to_copy && v->dc2 ? v->dc2 : v->dc;
    if (!dc) return;
    HBRUSH brush = CreateSolidBrush(gdi_colour_value(cur_krd, colour));
    SelectObject(dc, brush);
    const int old = SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, points, count);
    SetPolyFillMode(dc, old);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    DeleteObject(brush);
}

void gdi_pixels(const int32_t* xs, int count_x, const int32_t* ys, int count_y) {
    if (cur_krd == nullptr || cur_krd->output_mode) return;
    const Targets t = other_targets();
    const COLORREF c = gdi_colour_value(cur_krd, cur_krd->pen_color);
    for (int i = 0; i < t.count; ++i)
        for (int iy = 0; iy < count_y; ++iy)
            for (int ix = 0; ix < count_x; ++ix) SetPixelV(t.dc[i], xs[ix], ys[iy], c);
}

void fill_rect_color(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
    if (cur_krd == nullptr || cur_krd->output_mode) return;
    const Targets t = fill_targets();
    if (t.count == 0) return;
    const RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    HBRUSH brush = CreateSolidBrush(gdi_colour_value(cur_krd, colour));
    for (int i = 0; i < t.count; ++i) FillRect(t.dc[i], &r, brush);
    DeleteObject(brush);
}

void view_fill_background() {
    if (cur_krv == nullptr) return;
    fill_rect_color(0, 0, cur_krv->width - 1, cur_krv->height - 1, 0);
}

void view_erase() {
    if (cur_krv == nullptr) return;
    view_shading_palette_restore.send(cur_krv);
    view_fill_background();
    // Whatever picture the view showed is gone.
    view_picture_forget(cur_krv);
}

void gdi_rect_outline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    gdi_line(x1, y1, x2, y1);
    gdi_line(x2, y1, x2, y2);
    gdi_line(x2, y2, x1, y2);
    gdi_line(x1, y2, x1, y1);
}

void gdi_blit_bitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, HBITMAP bitmap, int32_t source_width,
                     int32_t source_height, DWORD rop) {
    const krv* v = cur_krv;
    if (!drawable(v) || !v->dc) return;
    const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    HDC source = HDC();
    HGDIOBJ old = HGDIOBJ();
    if (bitmap) {
        source = CreateCompatibleDC(v->dc);
        old = SelectObject(source, bitmap);
    }
    if (!app->cursor_mode && v->dc2) {
        StretchBlt(v->dc2, x1, y2, w, h, source, 0, 0, source_width, source_height, rop);
        if (!app->redraw_to_copy) BitBlt(v->dc, x1, y2, w, h, v->dc2, x1, y2, SRCCOPY);
    } else if (!app->redraw_to_copy) {
        StretchBlt(v->dc, x1, y2, w, h, source, 0, 0, source_width, source_height, rop);
    }
    if (source) {
        SelectObject(source, old);
        DeleteDC(source);
    }
}

void gdi_play_picture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mapping_mode, HMETAFILE picture) {
    const Targets t = other_targets();
    for (int i = 0; i < t.count; ++i) {
        const int saved = SaveDC(t.dc[i]);
        SetMapMode(t.dc[i], mapping_mode);
        OffsetViewportOrgEx(t.dc[i], x1, y2, nullptr);
        SetViewportExtEx(t.dc[i], std::abs(x2 - x1), std::abs(y2 - y1), nullptr);
        PlayMetaFile(t.dc[i], picture);
        RestoreDC(t.dc[i], saved);
    }
}

void gdi_object_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
    if (cur_krd == nullptr) return;
    const Targets t = other_targets();
    if (t.count == 0) return;
    const POINT p[5] = {{x1 + 2, y1 - 2}, {x2 - 2, y1 - 2}, {x2 - 2, y2 + 2}, {x1 + 2, y2 + 2}, {x1 + 2, y1 - 2}};
    HPEN frame = CreatePen(PS_SOLID, 2, gdi_colour_value(cur_krd, colour));
    for (int i = 0; i < t.count; ++i) {
        SelectObject(t.dc[i], frame);
        Polyline(t.dc[i], p, 5);
        SelectObject(t.dc[i], cur_krd->pen ? HGDIOBJ(cur_krd->pen) : GetStockObject(NULL_PEN));
    }
    DeleteObject(frame);
}

// Where a device context's pen is thin and solid, the lines are one run (MoveToEx, then
// PolylineTo): the pixels, the changes and the current position those lines one by one
// give, since such a pen has no pattern to carry on and draws each segment on its own.
void gdi_line_strip(const POINT* points, int count) {
    if (count < 2) return;
    const Targets t = line_targets();
    for (int i = 0; i < t.count; ++i) {
        LOGPEN lp;
        if (GetObject(GetCurrentObject(t.dc[i], OBJ_PEN), sizeof lp, &lp) == sizeof lp &&
            lp.lopnStyle == PS_SOLID && lp.lopnWidth.x <= 1) {
            MoveToEx(t.dc[i], points[0].x, points[0].y, nullptr);
            PolylineTo(t.dc[i], points + 1, count - 1);
            continue;
        }
        for (int k = 1; k < count; ++k) {
            MoveToEx(t.dc[i], points[k - 1].x, points[k - 1].y, nullptr);
            LineTo(t.dc[i], points[k].x, points[k].y);
        }
    }
}
