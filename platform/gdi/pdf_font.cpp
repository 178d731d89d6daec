// Fonts of the PDF writer: the font file and measures cairo would use for a family,
// slant and weight (its toy font faces, found through fontconfig), so that text keeps
// its look. The advances are unhinted, as on a PDF page.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstring>

#include "kr/codepage.h"
#include "pdf_writer.h"

namespace kr::gdi {

namespace {

// The whole font file when it is a single TrueType font (glyf outlines), else empty: a
// collection or a font of other outlines is named, not embedded.
std::string truetype_file(FT_Face face, PdfFont& f) {
    if (const char* ps = FT_Get_Postscript_Name(face)) f.base_name = ps;
    f.fixed_pitch = FT_IS_FIXED_WIDTH(face);
    f.is_italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    if (face->units_per_EM > 0) {
        const double k = 1000.0 / face->units_per_EM;
        f.bbox[0] = face->bbox.xMin * k;
        f.bbox[1] = face->bbox.yMin * k;
        f.bbox[2] = face->bbox.xMax * k;
        f.bbox[3] = face->bbox.yMax * k;
    }
    FT_ULong glyf = 0;
    if (!FT_IS_SFNT(face) || FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf) != 0 || glyf == 0) return {};
    FT_ULong size = 0;
    if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &size) != 0 || size < 12) return {};
    std::string data(size, '\0');
    if (FT_Load_Sfnt_Table(face, 0, 0, reinterpret_cast<FT_Byte*>(data.data()), &size) != 0) return {};
    if (data.compare(0, 4, "ttcf") == 0) return {};
    return data;
}

}  // namespace

bool pdf_font_load(PdfFont& f) {
    cairo_font_face_t* face =
        cairo_toy_font_face_create(f.family.c_str(), f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, 1000, 1000);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    const bool ok = cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(scaled, &fe);
        f.ascent = fe.ascent / 1000.0;
        f.descent = fe.descent / 1000.0;
        for (int c = 32; c < 256; ++c) {
            const char byte = static_cast<char>(c);
            const std::string utf8 = cp1252_to_utf8(std::string_view(&byte, 1));
            cairo_text_extents_t te;
            cairo_scaled_font_text_extents(scaled, utf8.c_str(), &te);
            f.widths[c] = te.x_advance;
        }
        if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
            if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
                f.file = truetype_file(ft, f);
                cairo_ft_scaled_font_unlock_face(scaled);
            }
        }
    }
    cairo_scaled_font_destroy(scaled);
    return ok;
}

}  // namespace kr::gdi
