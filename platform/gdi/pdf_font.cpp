// Fonts of printed pages: the file the screen draws a face with (the program's font
// configuration, font_internal.h), measured unhinted as a page wants, and its bytes to
// embed. The vertical measures are the Windows ones the screen uses, so that text sits
// on the page where it sits on the screen.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstring>
#include <map>
#include <mutex>

#include "font_internal.h"
#include "pdf_writer.h"

namespace kr::gdi {

namespace {

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

LOGFONTA logfont(const std::string& family, bool italic, bool bold) {
    LOGFONTA lf{};
    lf.lfHeight = -1000;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    std::strncpy(lf.lfFaceName, family.c_str(), LF_FACESIZE - 1);
    return lf;
}

// The whole font file when it is a single TrueType font (glyf outlines), else empty: a
// collection or a font of other outlines is named, not embedded.
std::string truetype_file(FT_Face face) {
    FT_ULong glyf = 0;
    if (!FT_IS_SFNT(face) || FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf) != 0 || glyf == 0) return {};
    FT_ULong size = 0;
    if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &size) != 0 || size < 12) return {};
    std::string data(size, '\0');
    if (FT_Load_Sfnt_Table(face, 0, 0, reinterpret_cast<FT_Byte*>(data.data()), &size) != 0) return {};
    if (data.compare(0, 4, "ttcf") == 0) return {};
    return data;
}

void measure(FT_Face face, PdfFont& f) {
    if (const char* ps = FT_Get_Postscript_Name(face)) f.base_name = ps;
    f.fixed_pitch = FT_IS_FIXED_WIDTH(face);
    f.is_italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    const double k = 1000.0 / upem;
    f.bbox[0] = face->bbox.xMin * k;
    f.bbox[1] = face->bbox.yMin * k;
    f.bbox[2] = face->bbox.xMax * k;
    f.bbox[3] = face->bbox.yMax * k;
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_Postscript* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    f.ascent = (os2 ? os2->usWinAscent : face->ascender) / upem;
    f.descent = (os2 ? os2->usWinDescent : -face->descender) / upem;
    if (os2 && os2->xAvgCharWidth > 0) f.avg_width = os2->xAvgCharWidth / upem;
    if (post) {
        f.underline_pos = -post->underlinePosition / upem;
        f.underline_size = post->underlineThickness / upem;
    }
    if (os2 && os2->yStrikeoutSize > 0) {
        f.strike_pos = os2->yStrikeoutPosition / upem;
        f.strike_size = os2->yStrikeoutSize / upem;
    }
    for (int c = 32; c < 256; ++c) {
        const FT_UInt gi = FT_Get_Char_Index(face, cp1252_to_unicode(static_cast<uint8_t>(c)));
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
            f.widths[c] = face->glyph->advance.x * k;
    }
    f.file = truetype_file(face);
}

}  // namespace

std::string pdf_font_key(const std::string& family, bool italic, bool bold) {
    FontMatch m;
    if (!font_match(logfont(family, italic, bold), m)) return "?" + family;
    return m.file + "#" + std::to_string(m.index);
}

bool pdf_font_load(PdfFont& f) {
    FontMatch m;
    FT_Library lib = library();
    if (lib == nullptr || !font_match(logfont(f.family, f.italic, f.bold), m)) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, m.file.c_str(), m.index, &face) != 0) return false;
    measure(face, f);
    FT_Done_Face(face);
    return true;
}

const PdfFont& pdf_font_measures(const std::string& family, bool italic, bool bold) {
    static std::map<std::string, PdfFont> loaded;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    const std::string key = pdf_font_key(family, italic, bold);
    auto it = loaded.find(key);
    if (it == loaded.end()) {
        PdfFont f;
        f.family = family;
        f.italic = italic;
        f.bold = bold;
        f.key = key;
        f.base_name = family;
        pdf_font_load(f);
        it = loaded.emplace(key, std::move(f)).first;
    }
    return it->second;
}

}  // namespace kr::gdi
