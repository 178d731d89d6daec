// Text on a printer's page: glyphs of the font file the screen draws with, as text in an
// embedded font (PDF and PostScript keep it sharp at any zoom and searchable; a PNG page
// rasterises it). The text is placed as on the screen: the LOGFONT's height (em or cell),
// width ratio (lfWidth against the average character width), escapement, weight, italic,
// underline and strike-out, the DC's alignment and current position, and ExtTextOut's
// advances. Advances are the font's own, unhinted, as a page wants them.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "font_internal.h"
#include "printer_internal.h"

namespace kr::gdi {

namespace {

void set_colour(cairo_t* cr, uint32_t px) {
    cairo_lib.set_source_rgb(cr, ((px >> 16) & 0xFF) / 255.0, ((px >> 8) & 0xFF) / 255.0, (px & 0xFF) / 255.0);
}

// Where a text goes on the page: its baseline's start, the direction along it (u) and
// across it toward the descent (v), the em and width ratio, each character's advance.
struct Placement {
    double ox = 0, oy = 0;
    double ux = 1, uy = 0, vx = 0, vy = 1;
    double em = 0, ratio = 1;
    std::vector<double> advances;  // device pixels
    double width = 0;
};

Placement place(Dc& dc, const PrinterDevice& p, const PdfFont& f, const LOGFONTA& lf, DPoint at, const char* text,
                int length, const INT* dx) {
    Placement pl;
    const double sx = std::fabs(dc.scale_x), sy = std::fabs(dc.scale_y);
    // lfHeight < 0 is the em, > 0 the cell (ascent and descent); none prints at ten points.
    const double height = static_cast<double>(lf.lfHeight);
    if (height < 0)
        pl.em = -height * sy;
    else if (height > 0)
        pl.em = height * sy / (f.ascent + f.descent);
    else
        pl.em = p.dpi * 10.0 / 72.0;
    if (lf.lfWidth > 0 && f.avg_width > 0 && pl.em > 0) pl.ratio = lf.lfWidth * sx / (f.avg_width * pl.em);
    const double a = (lf.lfEscapement % 3600) * M_PI / 1800.0;
    pl.ux = std::cos(a);
    pl.uy = -std::sin(a);
    pl.vx = -pl.uy;
    pl.vy = pl.ux;
    pl.advances.resize(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const double adv = dx ? dx[i] * sx : f.widths[static_cast<unsigned char>(text[i])] / 1000.0 * pl.em * pl.ratio;
        pl.advances[static_cast<size_t>(i)] = adv;
        pl.width += adv;
    }
    double h = 0, v = 0;
    switch (dc.s.align & TA_CENTER) {
        case TA_RIGHT: h = -pl.width; break;
        case TA_CENTER: h = -pl.width / 2; break;
        default: break;
    }
    switch (dc.s.align & TA_BASELINE) {
        case TA_BASELINE: break;
        case TA_BOTTOM: v = -f.descent * pl.em; break;
        default: v = f.ascent * pl.em; break;
    }
    pl.ox = static_cast<double>(at.x) + h * pl.ux + v * pl.vx;
    pl.oy = static_cast<double>(at.y) + h * pl.uy + v * pl.vy;
    return pl;
}

// The band along the text between `from` and `to` across it (toward the descent).
void band(const Placement& pl, double from, double to, double (&x)[4], double (&y)[4]) {
    x[0] = pl.ox + from * pl.vx;
    y[0] = pl.oy + from * pl.vy;
    x[1] = x[0] + pl.width * pl.ux;
    y[1] = y[0] + pl.width * pl.uy;
    x[3] = pl.ox + to * pl.vx;
    y[3] = pl.oy + to * pl.vy;
    x[2] = x[3] + pl.width * pl.ux;
    y[2] = y[3] + pl.width * pl.uy;
}

void pdf_band(PdfWriter& w, const Placement& pl, double from, double to, uint32_t px) {
    double x[4], y[4];
    band(pl, from, to, x, y);
    pdf_fill_colour(w, px);
    std::string& s = w.content;
    for (int i = 0; i < 4; ++i) {
        pdf_put(s, x[i] - static_cast<double>(w.origin_x));
        s += ' ';
        pdf_put(s, y[i] - static_cast<double>(w.origin_y));
        s += i == 0 ? " m\n" : " l\n";
    }
    s += "h f\n";
}

void cairo_band(cairo_t* cr, const Placement& pl, double from, double to, uint32_t px) {
    double x[4], y[4];
    band(pl, from, to, x, y);
    set_colour(cr, px);
    cairo_lib.move_to(cr, x[0], y[0]);
    for (int i = 1; i < 4; ++i) cairo_lib.line_to(cr, x[i], y[i]);
    cairo_lib.close_path(cr);
    cairo_lib.fill(cr);
}

// cairo's face of a font file, made once; its FreeType face lives as long as it does.
cairo_font_face_t* cairo_face(const std::string& family, bool italic, bool bold, FT_Face* ft_out) {
    struct Entry {
        cairo_font_face_t* face;
        FT_Face ft;
    };
    static std::map<std::string, Entry> faces;
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    const std::string key = pdf_font_key(family, italic, bold);
    auto it = faces.find(key);
    if (it == faces.end()) {
        LOGFONTA lf{};
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = italic ? 1 : 0;
        std::strncpy(lf.lfFaceName, family.c_str(), LF_FACESIZE - 1);
        FontMatch m;
        FT_Face ft = nullptr;
        if (lib == nullptr || !font_match(lf, m) || FT_New_Face(lib, m.file.c_str(), m.index, &ft) != 0) return nullptr;
        cairo_font_face_t* face = cairo_lib.ft_font_face_create_for_ft_face(ft, 0);
        static const cairo_user_data_key_t kFtKey{};
        if (cairo_lib.font_face_set_user_data(face, &kFtKey, ft, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); }) !=
            CAIRO_STATUS_SUCCESS) {
            cairo_lib.font_face_destroy(face);
            FT_Done_Face(ft);
            return nullptr;
        }
        it = faces.emplace(key, Entry{face, ft}).first;
    }
    *ft_out = it->second.ft;
    return it->second.face;
}

}  // namespace

bool printer_text_advances(Dc& dc, const char* text, int length, double* advances, double* height) {
    PrinterDevice* p = dc.printer;
    if (p == nullptr || length < 0) return false;
    const Font* font = object<Font>(dc.s.font);
    const LOGFONTA lf = font ? font->lf : LOGFONTA{};
    char face_name[LF_FACESIZE + 1] = {};
    std::memcpy(face_name, lf.lfFaceName, LF_FACESIZE);
    const PdfFont& f = pdf_font_measures(face_name[0] ? face_name : "Liberation Sans", lf.lfItalic != 0, lf.lfWeight >= 600);
    const Placement pl = place(dc, *p, f, lf, DPoint{0, 0}, text, length, nullptr);
    for (int i = 0; i < length; ++i) advances[i] = pl.advances[static_cast<size_t>(i)];
    if (height != nullptr) *height = (f.ascent + f.descent) * pl.em;
    return true;
}

bool printer_text(Dc& dc, int x, int y, const char* text, int length, const INT* dx) {
    PrinterDevice* p = printer_page_of(dc);
    if (p == nullptr || length <= 0) return true;
    printer_flush(*p);
    const Font* font = object<Font>(dc.s.font);
    LOGFONTA lf = font ? font->lf : LOGFONTA{};
    char face_name[LF_FACESIZE + 1] = {};
    std::memcpy(face_name, lf.lfFaceName, LF_FACESIZE);
    const std::string family = face_name[0] ? face_name : "Liberation Sans";
    const bool italic = lf.lfItalic != 0, bold = lf.lfWeight >= 600;
    const bool update = (dc.s.align & TA_UPDATECP) != 0;
    const DPoint at = update ? dc_map(dc, dc.s.cur.x, dc.s.cur.y) : dc_map(dc, x, y);
    const std::string_view s(text, static_cast<size_t>(length));

    const PdfFont& measures = pdf_font_measures(family, italic, bold);
    const Placement pl = place(dc, *p, measures, lf, at, text, length, dx);
    // A font too small to see or far larger than any paper draws nothing (and leaves the
    // page's drawing state alone).
    if (!(pl.em >= 0.01 && pl.em <= 1e6 && pl.ratio <= 1e4)) return true;
    const double asc = measures.ascent * pl.em, desc = measures.descent * pl.em;
    const double u_from = measures.underline_pos * pl.em, u_to = u_from + std::max(1.0, measures.underline_size * pl.em);
    const double s_from = -measures.strike_pos * pl.em, s_to = s_from + std::max(1.0, measures.strike_size * pl.em);
    if (p->pdf) {
        PdfWriter& w = *p->pdf;
        PdfFont& f = pdf_font(w, family, italic, bold);
        if (dc.s.bk_mode == OPAQUE) pdf_band(w, pl, -asc, desc, dc.bk_px);
        pdf_fill_colour(w, dc.text_px);
        const double m[6] = {pl.ratio * pl.ux, pl.ratio * pl.uy, -pl.vx, -pl.vy, pl.ox, pl.oy};
        std::vector<double> shifts;
        if (dx) {
            // TJ moves the next character back by shift / 1000 of the size (times the ratio).
            shifts.resize(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i) {
                const double own = f.widths[static_cast<unsigned char>(text[i])];
                shifts[static_cast<size_t>(i)] = own - pl.advances[static_cast<size_t>(i)] * 1000.0 / (pl.em * pl.ratio);
            }
        }
        pdf_text_matrix(w, f, pl.em, m, s, dx ? shifts.data() : nullptr);
        if (lf.lfUnderline) pdf_band(w, pl, u_from, u_to, dc.text_px);
        if (lf.lfStrikeOut) pdf_band(w, pl, s_from, s_to, dc.text_px);
    } else {
        cairo_t* cr = p->cr;
        if (dc.s.bk_mode == OPAQUE) cairo_band(cr, pl, -asc, desc, dc.bk_px);
        FT_Face ft = nullptr;
        if (cairo_font_face_t* face = cairo_face(family, italic, bold, &ft)) {
            cairo_lib.set_font_face(cr, face);
            cairo_matrix_t m;
            cairo_lib.matrix_init(&m, pl.em * pl.ratio * pl.ux, pl.em * pl.ratio * pl.uy, pl.em * pl.vx, pl.em * pl.vy, 0, 0);
            cairo_lib.set_font_matrix(cr, &m);
            cairo_font_options_t* options = cairo_lib.font_options_create();
            cairo_lib.font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_lib.font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_lib.set_font_options(cr, options);
            cairo_lib.font_options_destroy(options);
            std::vector<cairo_glyph_t> glyphs(static_cast<size_t>(length));
            double along = 0;
            for (int i = 0; i < length; ++i) {
                cairo_glyph_t& g = glyphs[static_cast<size_t>(i)];
                g.index = FT_Get_Char_Index(ft, cp1252_to_unicode(static_cast<uint8_t>(text[i])));
                g.x = pl.ox + along * pl.ux;
                g.y = pl.oy + along * pl.uy;
                along += pl.advances[static_cast<size_t>(i)];
            }
            set_colour(cr, dc.text_px);
            cairo_lib.show_glyphs(cr, glyphs.data(), length);
        }
        if (lf.lfUnderline) cairo_band(cr, pl, u_from, u_to, dc.text_px);
        if (lf.lfStrikeOut) cairo_band(cr, pl, s_from, s_to, dc.text_px);
        cairo_lib.new_path(cr);
    }
    if (update) {
        double ex = static_cast<double>(at.x), ey = static_cast<double>(at.y);
        const UINT h = dc.s.align & TA_CENTER;
        if (h == TA_LEFT) {
            ex += pl.width * pl.ux;
            ey += pl.width * pl.uy;
        } else if (h == TA_RIGHT) {
            ex -= pl.width * pl.ux;
            ey -= pl.width * pl.uy;
        }
        LONG lx, ly;
        dc_unmap(dc, static_cast<int64_t>(std::floor(ex + 0.5)), static_cast<int64_t>(std::floor(ey + 0.5)), &lx, &ly);
        dc.s.cur = POINT{lx, ly};
    }
    return true;
}

}  // namespace kr::gdi
