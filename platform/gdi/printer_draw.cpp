// The drawing calls of a printer DC: each GDI shape becomes a path, stroked in the DC's
// pen (colour, width, dots and dashes) and filled in its brush, inside its clip: on a PDF
// page through our writer (pdf_writer.h), on others through cairo. Nothing is rasterised
// here: a PDF or PostScript page holds the shapes themselves.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_writer_numbers.h"
#include "printer_internal.h"

namespace kr::gdi {

namespace {

void set_colour(cairo_t* cr, uint32_t px) {
    cairo_lib.set_source_rgb(cr, ((px >> 16) & 0xFF) / 255.0, ((px >> 8) & 0xFF) / 255.0, (px & 0xFF) / 255.0);
}

bool same_rects(const RectList& a, const RectList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

// cairo works out where each stroke reaches on the page by stroking it into a polygon
// before it writes the path: paths of a few thousand shapes keep that polygon small.
constexpr int kShapesPerPath = 2000;
// That polygon is only a bound: a coarse tolerance suffices for it. The path's curves
// were made with the page's own tolerance when they were added.
constexpr double kStrokeBoundTolerance = 1.0;

// How a pen strokes on the page: dots and dashes keep their length on paper, a wide pen
// draws solid, as on the screen.
int dash_of(const Dc& dc) {
    if (dc.pen_width > 1) return 0;
    return dc.pen_style == PS_DOT ? 1 : dc.pen_style == PS_DASH ? 2 : 0;
}

// The page is not open, or the raster operation draws nothing: no shape at all.
PrinterDevice* page_of(Dc& dc) {
    PrinterDevice* p = dc.printer;
    if (p == nullptr || !printer_drawing(*p)) return nullptr;
    if (dc.s.rop2 == R2_NOP) return nullptr;
    dc_check_colours(dc);
    // Between shapes: the PDF page's content gathered so far may go out.
    if (p->pdf) pdf_pump(*p->pdf);
    // The clip only changes between pages and objects now and then: give it to cairo when
    // it differs from what cairo has. What waits was drawn inside the old clip, and
    // cairo clips by the current path, so it is stroked first.
    if (!p->clip_applied || !same_rects(p->clip, dc.clip_rects)) {
        printer_flush(*p);
        if (p->pdf) {
            std::vector<int64_t> rects;
            rects.reserve(dc.clip_rects.size() * 4);
            for (const RECT& r : dc.clip_rects) rects.insert(rects.end(), {r.left, r.top, r.right, r.bottom});
            pdf_clip(*p->pdf, rects.data(), dc.clip_rects.size());
        } else {
            cairo_lib.reset_clip(p->cr);
            for (const RECT& r : dc.clip_rects)
                cairo_lib.rectangle(p->cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_lib.clip(p->cr);
        }
        p->clip = dc.clip_rects;
        p->clip_applied = true;
    }
    return p;
}

bool pen_draws(const Dc& dc) { return dc.pen_style != PS_NULL; }

// A device point into a PDF page's content, counted from its origin.
void put_point(PdfWriter& w, DPoint at, char op) {
    char buf[pdf_numbers::kPointRoom];
    const char* end = pdf_numbers::write_point_from(buf, at.x, at.y, w.origin_x, w.origin_y, op);
    w.content.append(buf, static_cast<size_t>(end - buf));
}

// Before a shape's path is built: a shape that only strokes joins what waits in the same
// pen; anything else (another pen, a fill, no pen) has what waits stroked first.
// The end of a PDF page's last line, held back, goes into the content before anything
// else does.
void release_held_line(PrinterDevice& p) {
    if (p.line_held && p.pending && p.pdf) put_point(*p.pdf, p.line_end, 'l');
    p.line_held = false;
}

// A stroke of a few short steps (a letter of a stroke font, a mark) that does not lie near
// where the page's coordinates count from: the origin moves to its corner, so that its
// points, and those of the shapes near it that follow (the rest of a text), take one or two
// digits where they took four. A move ends the path that waits (its stroke and the
// translation cost some 20 bytes): a line of two points does not pay for one, nor does a
// shape too large to be written in short numbers.
constexpr int kOriginPoints = 3;
constexpr int64_t kNearOrigin = 99;

bool origin_moves(const PdfWriter& w, const DPoint* points, int count, int64_t* x, int64_t* y) {
    if (count < kOriginPoints) return false;
    // Near the origin: within kNearOrigin of it either way. The origin lies within
    // kOriginBound of the page's corner, so a difference that leaves the int64 range wraps
    // far from any near one.
    auto near = [&w](const DPoint& q) {
        constexpr uint64_t kSpan = 2 * kNearOrigin;
        return static_cast<uint64_t>(q.x) - static_cast<uint64_t>(w.origin_x) + kNearOrigin <= kSpan &&
               static_cast<uint64_t>(q.y) - static_cast<uint64_t>(w.origin_y) + kNearOrigin <= kSpan;
    };
    int i = 0;
    while (i < count && near(points[i])) ++i;
    if (i == count) return false;
    int64_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    using pdf_numbers::counted_from;
    if (counted_from(x1, x0) > kNearOrigin || counted_from(y1, y0) > kNearOrigin) return false;
    if (x0 < -kOriginBound || x0 > kOriginBound || y0 < -kOriginBound || y0 > kOriginBound) return false;
    *x = x0;
    *y = y0;
    return true;
}

// What waits is stroked in the DC's pen.
bool same_pen(const Dc& dc, const PrinterDevice& p) {
    return p.pending_px == dc.pen_px && p.pending_width == dc.pen_width && p.pending_dash == dash_of(dc);
}

void shape_begin(Dc& dc, PrinterDevice& p, bool joins) {
    release_held_line(p);
    if (!p.pending) return;
    if (joins && p.pending_shapes < kShapesPerPath && same_pen(dc, p)) return;
    printer_flush(p);
}

// Dots of a point with gaps of a point, or dashes of six points, in pixels of the page.
int dash_lengths(const PrinterDevice& p, int dash, double lengths[2]) {
    const double pt = p.vector ? p.dpi / 72.0 : 1.0;
    if (dash == 0) return 0;
    lengths[0] = dash == 1 ? pt : pt * 6;
    lengths[1] = dash == 1 ? pt * 2 : pt * 3;
    return 2;
}

// On a PDF page the pen is set before the first path of a run, as a path cannot change it.
void pdf_pen_before(Dc& dc, PrinterDevice& p) {
    if (p.pending) return;
    double lengths[2] = {};
    const int dash = dash_of(dc);
    pdf_stroke_state(*p.pdf, dc.pen_px, dc.pen_width, dash, lengths, dash_lengths(p, dash, lengths));
}

// The shape that was just added waits for the pen's stroke.
void stroke_waits(Dc& dc, PrinterDevice& p) {
    p.line_end_known = false;
    p.pending_shapes = p.pending ? p.pending_shapes + 1 : 1;
    p.pending = true;
    p.pending_px = dc.pen_px;
    p.pending_width = dc.pen_width;
    p.pending_dash = dash_of(dc);
}

// After a shape's path is built: it waits for the pen's stroke.
void stroke_later(Dc& dc, PrinterDevice& p) {
    if (p.pdf) {
        pdf_pen_before(dc, p);
        p.pdf->content += p.pdf->shape;
        p.pdf->shape.clear();
    }
    stroke_waits(dc, p);
}

// Whether a shape fills in the DC's brush, and whether it then only strokes.
bool fills(Dc& dc, bool fill) { return fill && !brush_is_null(dc); }

void fill_then_stroke(Dc& dc, PrinterDevice& p, bool fill, bool even_odd) {
    if (p.pdf) {
        PdfWriter& w = *p.pdf;
        if (fills(dc, fill)) {
            pdf_fill_colour(w, dc.brush_px);
            w.content += w.shape;
            w.content += even_odd ? "f*\n" : "f\n";
        }
        if (pen_draws(dc))
            stroke_later(dc, p);
        else
            w.shape.clear();
        return;
    }
    if (fills(dc, fill)) {
        set_colour(p.cr, dc.brush_px);
        if (pen_draws(dc))
            cairo_lib.fill_preserve(p.cr);
        else
            cairo_lib.fill(p.cr);
    }
    if (pen_draws(dc))
        stroke_later(dc, p);
    else
        cairo_lib.new_path(p.cr);
}

// cairo's tolerance, in points: PDF curves are cut as cairo cut them.
constexpr double kCurveTolerance = 0.1;

void ellipse_path(PrinterDevice& p, DPoint a, DPoint b, double from, double to, bool whole) {
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
    const double rx = std::fabs(b.x - a.x) / 2.0, ry = std::fabs(b.y - a.y) / 2.0;
    if (p.pdf) {
        pdf_arc(p.pdf->shape, cx - static_cast<double>(p.pdf->origin_x), cy - static_cast<double>(p.pdf->origin_y),
                rx > 0 ? rx : 0.5, ry > 0 ? ry : 0.5, whole ? 0 : from, whole ? 2 * M_PI : to,
                72.0 / p.dpi, kCurveTolerance);
        return;
    }
    cairo_t* cr = p.cr;
    cairo_lib.save(cr);
    cairo_lib.translate(cr, cx, cy);
    cairo_lib.scale(cr, rx > 0 ? rx : 0.5, ry > 0 ? ry : 0.5);
    // A shape of its own, not joined by a line to what waits before it.
    cairo_lib.new_sub_path(cr);
    if (whole)
        cairo_lib.arc(cr, 0, 0, 1, 0, 2 * M_PI);
    else
        cairo_lib.arc_negative(cr, 0, 0, 1, from, to);  // counter-clockwise on the page
    cairo_lib.restore(cr);
}

}  // namespace

void printer_flush(PrinterDevice& p) {
    release_held_line(p);
    p.line_end_known = false;
    if (!p.pending) return;
    p.pending = false;
    if (p.pdf) {
        p.pdf->content += "S\n";
        return;
    }
    cairo_t* cr = p.cr;
    set_colour(cr, p.pending_px);
    cairo_lib.set_line_width(cr, p.pending_width);
    double lengths[2] = {};
    cairo_lib.set_dash(cr, lengths, dash_lengths(p, p.pending_dash, lengths), 0);
    const double tolerance = cairo_lib.get_tolerance(cr);
    cairo_lib.set_tolerance(cr, kStrokeBoundTolerance);
    cairo_lib.stroke(cr);
    cairo_lib.set_tolerance(cr, tolerance);
}

bool printer_line(Dc& dc, DPoint a, DPoint b) {
    PrinterDevice* p = page_of(dc);
    if (p == nullptr || !pen_draws(dc)) return true;
    if (p->pdf && p->pending && p->line_end_known && dash_of(dc) == 0 && same_pen(dc, *p) && a.x == p->line_end.x &&
        a.y == p->line_end.y) {
        // Lines drawn end to end (a polyline drawn a segment at a time, a curve or a
        // stroke-font letter as many short lines) go on from where the last one ended: no
        // move to the point the path is at, nothing for a line that stays there, and a
        // line straight on from the last only moves its end. Only in a solid pen: dots
        // start afresh at each move.
        if (b.x == a.x && b.y == a.y) return true;
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        const __int128 cross = static_cast<__int128>(dx) * p->line_dir.y - static_cast<__int128>(dy) * p->line_dir.x;
        const __int128 dot = static_cast<__int128>(dx) * p->line_dir.x + static_cast<__int128>(dy) * p->line_dir.y;
        if (p->line_held && cross == 0 && dot > 0) {
            p->line_end = b;
            return true;
        }
        release_held_line(*p);
        p->line_held = true;
        p->line_end = b;
        p->line_dir = DPoint{dx, dy};
        return true;
    }
    shape_begin(dc, *p, true);
    if (p->pdf) {  // only strokes: straight into the content, after the pen
        pdf_pen_before(dc, *p);
        put_point(*p->pdf, a, 'm');
        stroke_waits(dc, *p);
        p->line_end_known = true;
        p->line_held = true;
        p->line_end = b;
        p->line_dir = DPoint{b.x - a.x, b.y - a.y};
        return true;
    }
    cairo_lib.move_to(p->cr, a.x, a.y);
    cairo_lib.line_to(p->cr, b.x, b.y);
    stroke_later(dc, *p);
    return true;
}

namespace {

// A polyline on the page, after page_of.
void polyline_on_page(Dc& dc, PrinterDevice& p, const DPoint* points, int count, bool closed, bool fill) {
    if (count < 2) return;
    const bool only_strokes = pen_draws(dc) && !fills(dc, fill);
    shape_begin(dc, p, only_strokes);
    if (p.pdf && only_strokes) {  // straight into the content, after the pen
        PdfWriter& w = *p.pdf;
        int64_t ox = 0, oy = 0;
        if (origin_moves(w, points, count, &ox, &oy)) {
            printer_flush(p);
            pdf_origin(w, ox, oy);
        }
        pdf_pen_before(dc, p);
        pdf_numbers::write_path(w.content, points, count, closed, w.origin_x, w.origin_y);
        stroke_waits(dc, p);
        return;
    }
    if (p.pdf) {
        pdf_numbers::write_path(p.pdf->shape, points, count, closed, p.pdf->origin_x, p.pdf->origin_y);
    } else {
        cairo_lib.move_to(p.cr, points[0].x, points[0].y);
        for (int i = 1; i < count; ++i) cairo_lib.line_to(p.cr, points[i].x, points[i].y);
        if (closed) cairo_lib.close_path(p.cr);
        cairo_lib.set_fill_rule(p.cr, dc.s.poly_fill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    }
    fill_then_stroke(dc, p, fill, dc.s.poly_fill != WINDING);
}

}  // namespace

bool printer_polyline(Dc& dc, const DPoint* points, int count, bool closed, bool fill) {
    PrinterDevice* p = page_of(dc);
    if (p != nullptr) polyline_on_page(dc, *p, points, count, closed, fill);
    return true;
}

bool printer_polylines(Dc& dc, const DPoint* points, const int* counts, int polylines) {
    // The polylines of one call (a text's strokes) are shapes of one pen and clip: the
    // page is made ready for them once.
    PrinterDevice* p = page_of(dc);
    if (p == nullptr) return true;
    for (int i = 0; i < polylines; points += counts[i++]) polyline_on_page(dc, *p, points, counts[i], false, false);
    return true;
}

bool printer_ellipse(Dc& dc, DPoint a, DPoint b, bool fill) {
    PrinterDevice* p = page_of(dc);
    if (p == nullptr) return true;
    shape_begin(dc, *p, pen_draws(dc) && !fills(dc, fill));
    ellipse_path(*p, a, b, 0, 0, true);
    fill_then_stroke(dc, *p, fill, false);
    return true;
}

bool printer_arc(Dc& dc, DPoint a, DPoint b, DPoint start, DPoint end) {
    PrinterDevice* p = page_of(dc);
    if (p == nullptr || !pen_draws(dc)) return true;
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
    const double rx = std::max(std::fabs(b.x - a.x) / 2.0, 0.5), ry = std::max(std::fabs(b.y - a.y) / 2.0, 0.5);
    const double from = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
    double to = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
    // The same direction twice is the whole ellipse.
    const bool whole = std::fabs(from - to) < 1e-12;
    if (!whole && to >= from) to -= 2 * M_PI;
    shape_begin(dc, *p, true);
    ellipse_path(*p, a, b, from, to, whole);
    stroke_later(dc, *p);
    return true;
}

bool printer_rect_fill(Dc& dc, DPoint a, DPoint b, COLORREF colour) {
    PrinterDevice* p = page_of(dc);
    if (p == nullptr) return true;
    printer_flush(*p);
    if (p->pdf) {
        std::string& s = p->pdf->content;
        pdf_fill_colour(*p->pdf, resolve_colour(dc, colour));
        pdf_put(s, pdf_numbers::counted_from(std::min(a.x, b.x), p->pdf->origin_x));
        s += ' ';
        pdf_put(s, pdf_numbers::counted_from(std::min(a.y, b.y), p->pdf->origin_y));
        s += ' ';
        pdf_put(s, static_cast<int64_t>(std::llabs(b.x - a.x)));
        s += ' ';
        pdf_put(s, static_cast<int64_t>(std::llabs(b.y - a.y)));
        s += " re f\n";
        return true;
    }
    set_colour(p->cr, resolve_colour(dc, colour));
    cairo_lib.rectangle(p->cr, std::min(a.x, b.x), std::min(a.y, b.y), std::llabs(b.x - a.x), std::llabs(b.y - a.y));
    cairo_lib.fill(p->cr);
    return true;
}

PrinterDevice* printer_page_of(Dc& dc) { return page_of(dc); }

}  // namespace kr::gdi

namespace kr {

// printer_line's own test for a line that goes on from where the last ended: after the
// first such line of no length the path's end is known and held, and another adds
// nothing but page_of's sending on of what the content gathered (done again by the next
// shape, before it adds anything).
bool printer_still_line_repeats_nothing(HDC h) {
    const gdi::Dc* dc = gdi::dc_of(h);
    return dc != nullptr && dc->meta == nullptr && dc->printer != nullptr && dc->printer->pdf != nullptr &&
           gdi::dash_of(*dc) == 0;
}

}  // namespace kr
