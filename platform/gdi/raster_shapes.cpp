// Rectangles, polygons, pixels and the rectangle fills.
#include <algorithm>

#include "gdi_internal.h"
#include "metafile_internal.h"
#include "printer_internal.h"
#include "raster_line.h"

namespace kr::gdi {

// Paints the interior first and the outline after it, and changes the caller's interior spans on
// the way. A null outline or a PS_NULL pen leaves just the brush. Interior must already be limited
// to the clip box, as Rectangle and Polygon do with reset.
void draw_shape(Dc& dc, Spans& interior, const DPoint* outline, int count) {
    bool pen = outline != nullptr && dc.pen_style != PS_NULL;
    bool styled_thin = pen && dc.pen_width <= 1 && dc.pen_style != PS_SOLID && dc.pen_style != PS_INSIDEFRAME;
    Spans edge;
    if (pen) {
        edge.reset(dc.clip_box);
        pen_polyline_spans(dc, outline, count, true, edge);
        // Outline pixels leave the interior before the brush runs. Otherwise a raster operation
        // that reads the destination, such as XOR, would combine brush and pen on the same pixel.
        interior.subtract(edge);
    }
    if (!brush_is_null(dc)) paint_spans(dc, interior, brush_fill(dc));
    if (!pen) return;
    if (styled_thin) {
        // The pattern restarts at the first vertex, so a shape's dashes don't depend on what was
        // drawn before it.
        dc.style_phase = 0;
        stroke_polyline(dc, outline, count, true);
    } else {
        paint_spans(dc, edge, pen_fill(dc));  // each pixel once, however the outline folds
    }
}

// A logical rectangle on the surface, corners ordered.
static void surface_rect(const Dc& dc, int left, int top, int right, int bottom, DPoint& a, DPoint& b) {
    DPoint p = dc_map(dc, left, top), q = dc_map(dc, right, bottom);
    a = DPoint{std::min(p.x, q.x), std::min(p.y, q.y)};
    b = DPoint{std::max(p.x, q.x), std::max(p.y, q.y)};
}

// Saturates 64-bit surface coordinates to LONG, since a plain cast would wrap: 3000000000 becomes
// 2147483647 instead of -1294967296. Corners keep the order they are passed in.
static RECT clamp_rect(DPoint a, DPoint b) {
    auto c = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return RECT{c(a.x), c(a.y), c(b.x), c(b.y)};
}

// Paints a surface rectangle with a fixed pixel and raster operation, inside the clip.
static void paint_rect(Dc& dc, const RECT& r, const Fill& fill) {
    RECT box = rect_intersect(r, dc.clip_box);
    if (rect_empty(box)) return;
    // Each row one run, painted as it is: what paint_spans would do with the rows held as
    // spans, without a list a row (the frames and edges of controls are many thin ones).
    RECT changed{0, 0, 0, 0};
    // The changed rectangle collects over all rows, so the surface is notified once after the
    // loop, and not at all when no run changed anything.
    for (LONG y = box.top; y < box.bottom; ++y) paint_run(dc, y, box.left, box.right, fill, changed);
    if (!rect_empty(changed)) surface_changed(*dc.surf, changed);
}

}  // namespace kr::gdi

using namespace kr::gdi;

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    if (dc->meta) {
        // The record holds the logical coordinates, unmapped and in reverse argument order, bottom
        // first.
        meta_record(*dc, kMetaRectangle, {bottom, right, top, left});
        return TRUE;
    }
    dc_check_colours(*dc);
    DPoint a, b;
    surface_rect(*dc, left, top, right, bottom, a, b);
    // The corners are already ordered, so this catches a rectangle that maps to no width or no
    // height. It draws nothing, yet the call succeeds.
    if (b.x - a.x < 1 || b.y - a.y < 1) return TRUE;
    if (dc->printer) {
        const DPoint corners[4] = {a, DPoint{b.x, a.y}, b, DPoint{a.x, b.y}};
        return printer_polyline(*dc, corners, 4, true, true) ? TRUE : FALSE;
    }
    Spans inside;
    inside.reset(dc->clip_box);
    // With a null brush the spans stay empty and draw_shape paints the outline alone.
    if (!brush_is_null(*dc)) {
        RECT r = rect_intersect(clamp_rect(a, b), dc->clip_box);
        for (LONG y = r.top; y < r.bottom; ++y) inside.add(y, r.left, r.right);
    }
    // The outline runs on the rectangle's last column and row: the shape covers exactly
    // [left, right) x [top, bottom), like the fill.
    DPoint outline[4] = {a, DPoint{b.x - 1, a.y}, DPoint{b.x - 1, b.y - 1}, DPoint{a.x, b.y - 1}};
    // For a 10 by 5 surface rectangle and a solid one-pixel pen, the outline takes 26 pixels and
    // leaves 24 for the brush.
    draw_shape(*dc, inside, outline, 4);
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || points == nullptr || count < 2) return FALSE;
    if (dc->meta) return meta_points(*dc, kMetaPolygon, points, count) ? TRUE : FALSE;
    dc_check_colours(*dc);
    std::vector<DPoint> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pts[static_cast<size_t>(i)] = dc_map(*dc, points[i].x, points[i].y);
    if (dc->printer) return printer_polyline(*dc, pts.data(), count, true, true) ? TRUE : FALSE;
    Spans inside;
    inside.reset(dc->clip_box);
    // The fill mode matters where the outline crosses itself: WINDING fills the centre of a
    // five-pointed star, ALTERNATE leaves it empty.
    if (!brush_is_null(*dc)) polygon_spans(pts.data(), count, dc->s.poly_fill == WINDING, inside);
    draw_shape(*dc, inside, pts.data(), count);
    return TRUE;
}

// Turns small handle values into system brushes, so COLOR_WINDOW + 1, which is 6, looks up index
// 5. Returns null for a handle that is no brush and for a brush already marked for deletion, which
// makes the callers return 0.
static Brush* live_brush(HBRUSH brush) {
    // A system colour's index plus one stands for its brush (FillRect, class brushes).
    if (brush.v >= 1 && brush.v <= COLOR_MENUBAR + 1) brush = GetSysColorBrush(static_cast<int>(brush.v) - 1);
    Brush* b = object<Brush>(brush);
    return (b == nullptr || b->delete_pending) ? nullptr : b;
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
    Dc* dc = dc_of(h);
    Brush* b = live_brush(brush);
    if (dc == nullptr || rect == nullptr || b == nullptr) return 0;
    // A null brush counts as success and leaves before the metafile branch, so nothing is recorded
    // for it.
    if (b->lb.lbStyle == BS_NULL) return 1;
    if (dc->meta) return meta_fill_rect(*dc, *rect, *b) ? 1 : 0;
    DPoint p = dc_map(*dc, rect->left, rect->top), q = dc_map(*dc, rect->right, rect->bottom);
    if (dc->printer) return printer_rect_fill(*dc, p, q, b->lb.lbColor) ? 1 : 0;
    // The operation is fixed to R2_COPYPEN, so the DC's own raster operation has no effect here.
    Fill f{resolve_colour(*dc, b->lb.lbColor), R2_COPYPEN};
    // The gaps between hatch lines take the background pixel just when the background mode is
    // OPAQUE.
    if (b->lb.lbStyle == BS_HATCHED) {
        f.hatched = true;
        f.hatch = static_cast<int>(b->lb.lbHatch);
        f.opaque = dc->s.bk_mode == OPAQUE;
        f.bk_px = dc->bk_px;
    }
    paint_rect(*dc, clamp_rect(p, q), f);
    return 1;
}

// Draws a frame one surface pixel thick inside the rectangle, using the brush's colour alone,
// without its hatch.
int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
    Dc* dc = dc_of(h);
    Brush* b = live_brush(brush);
    if (dc == nullptr || rect == nullptr || b == nullptr) return 0;
    if (b->lb.lbStyle == BS_NULL) return 1;
    DPoint p = dc_map(*dc, rect->left, rect->top), q = dc_map(*dc, rect->right, rect->bottom);
    RECT r = clamp_rect(p, q);
    if (rect_empty(r)) return 1;
    Fill f{resolve_colour(*dc, b->lb.lbColor), R2_COPYPEN};
    Spans sp;
    sp.reset(dc->clip_box);
    for (LONG y = r.top; y < r.bottom; ++y) {
        // For columns 10 to 20, the first and last rows run from 10 through 19, while the rows
        // between them get just columns 10 and 19.
        if (y == r.top || y == r.bottom - 1) {
            sp.add(y, r.left, r.right);
        } else {
            sp.add(y, r.left, r.left + 1);
            sp.add(y, r.right - 1, r.right);
        }
    }
    paint_spans(*dc, sp, f);
    return 1;
}

BOOL InvertRect(HDC h, const RECT* rect) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || rect == nullptr) return FALSE;
    if (dc->meta)
        return meta_blit(*dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, nullptr, 0, 0,
                         0, 0, DSTINVERT)
                   ? TRUE
                   : FALSE;
    DPoint p = dc_map(*dc, rect->left, rect->top), q = dc_map(*dc, rect->right, rect->bottom);
    // R2_NOT inverts the destination and ignores the pen pixel, so the 0 is never seen. Inverting
    // the same area twice restores it.
    paint_rect(*dc, clamp_rect(p, q), Fill{0, R2_NOT});
    return TRUE;
}

// Tests the clip rectangles themselves, with right and bottom exclusive. SetPixel and GetPixel
// index the surface row directly, so they must pass this test first.
static bool visible_pixel(const Dc& dc, DPoint p) {
    for (const RECT& r : dc.clip_rects)
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
    return false;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF colour) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return CLR_INVALID;
    if (dc->meta) {
        meta_record(*dc, kMetaSetPixel,
                    {meta_lo(colour), meta_hi(colour), y, x});
        // Keeps the low 24 bits, so the result can't equal CLR_INVALID and SetPixelV reports
        // success.
        return colour & 0xFFFFFF;
    }
    DPoint p = dc_map(*dc, x, y);
    if (!visible_pixel(*dc, p)) return CLR_INVALID;
    if (dc->printer) {
        printer_rect_fill(*dc, p, DPoint{p.x + 1, p.y + 1}, colour);
        return colour & 0xFFFFFF;
    }
    uint32_t px = resolve_colour(*dc, colour);
    dc->surf->row(static_cast<int32_t>(p.y))[p.x] = px;
    surface_changed(*dc->surf, RECT{static_cast<LONG>(p.x), static_cast<LONG>(p.y), static_cast<LONG>(p.x + 1),
                                    static_cast<LONG>(p.y + 1)});
    // Returns the colour converted back from the stored pixel, which may differ from the one asked
    // for.
    return kr::colorref_of(px);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF colour) { return SetPixel(h, x, y, colour) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return CLR_INVALID;
    DPoint p = dc_map(*dc, x, y);
    // A point outside the clip gives CLR_INVALID, even if the surface has a pixel there.
    if (!visible_pixel(*dc, p)) return CLR_INVALID;
    return kr::colorref_of(dc->surf->row(static_cast<int32_t>(p.y))[p.x]);
}
