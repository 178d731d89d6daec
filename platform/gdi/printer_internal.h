// The device behind a printer DC (printer_dc.cpp) and its drawing calls
// (printer_draw.cpp), which the GDI drawing functions hand printer DCs to.
#pragma once
#include "cairo_library.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "kr/printers.h"
#include "pdf_writer.h"

namespace kr::gdi {

struct PrinterDevice {
    const kr::PrinterInfo* info = nullptr;
    int dpi = 600;
    bool colour = true;
    bool vector = true;  // PDF or PostScript; false: raster pages
    int copies = 1;
    int phys_w = 0, phys_h = 0;      // the paper, device pixels
    int offset_x = 0, offset_y = 0;  // the unprinted border left and top
    int horz_res = 0, vert_res = 0;  // the printable area
    Surface area;                    // the printable area's size (no pixels)
    ABORTPROC abort_proc = nullptr;

    // The document.
    bool in_doc = false, in_page = false, failed = false;
    int pages = 0;
    std::string target, last_output;
    HANDLE rewrite = INVALID_HANDLE_VALUE;
    FILE* stream = nullptr;
    std::vector<HANDLE> page_rewrites;  // raster pages written, not yet in place
    // The PDF printer writes its pages itself; PNG and PostScript pages go through cairo.
    PdfWriter* pdf = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    bool clip_applied = false;
    RectList clip;  // the clip last given to cairo or the PDF page

    // Strokes in one pen, one after the other, wait in cairo's path and are stroked as one
    // path when the pen changes, something else is drawn, the clip changes or the page ends:
    // a page of many objects is then a few long paths, not one path per segment.
    bool pending = false;
    uint32_t pending_px = 0;
    int pending_width = 0;
    int pending_dash = 0;  // 0 solid, 1 dots, 2 dashes
    int pending_shapes = 0;
    // Where the last waiting line of a PDF page ended, while nothing else followed it: a
    // solid line from there goes on from it without a move of its own. The end itself is
    // held back (line_held) until the path turns, so that a straight run of short lines
    // is written as one line.
    bool line_end_known = false;
    bool line_held = false;
    DPoint line_end{};
    DPoint line_dir{};  // of the held line
};

// Whether the page takes shapes: a document is open, a page started, nothing failed.
inline bool printer_drawing(const PrinterDevice& p) { return p.in_page && !p.failed && (p.pdf || p.cr); }

// Strokes the pen's waiting path, if there is one.
void printer_flush(PrinterDevice& p);

void printer_release(Dc& dc);
int printer_caps(const Dc& dc, int index);

// Drawing on a printer DC: points are device pixels (dc_map), text at logical points.
bool printer_line(Dc& dc, DPoint a, DPoint b);
bool printer_polyline(Dc& dc, const DPoint* points, int count, bool closed, bool fill);
// Open polylines of counts[0], counts[1], ... points one after the other in `points`.
bool printer_polylines(Dc& dc, const DPoint* points, const int* counts, int polylines);
bool printer_ellipse(Dc& dc, DPoint a, DPoint b, bool fill);
bool printer_arc(Dc& dc, DPoint a, DPoint b, DPoint start, DPoint end);
bool printer_rect_fill(Dc& dc, DPoint a, DPoint b, COLORREF colour);
// Text in the DC's font at a logical point (or the current position), as ExtTextOut:
// `dx` (when not NULL) the logical advance of each character (printer_text.cpp).
bool printer_text(Dc& dc, int x, int y, const char* text, int length, const INT* dx = nullptr);
// The advance of each character of a text as printer_text places it (device pixels, not
// rounded), and the height of the font's cell; false for a DC that is no printer's.
bool printer_text_advances(Dc& dc, const char* text, int length, double* advances, double* height);
// The printer of a DC when its page takes shapes (and the clip given to it), else NULL.
PrinterDevice* printer_page_of(Dc& dc);

}  // namespace kr::gdi
