// Realized fonts: a LOGFONT matched to one of the program's font files at one pixel size,
// with its metrics and its glyphs rendered without anti-aliasing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gdi_internal.h"

namespace kr::gdi {

struct Glyph {
    bool ready = false;
    int32_t left = 0, top = 0;       // bitmap origin relative to the pen, y up
    int32_t width = 0, rows = 0, pitch = 0;
    std::vector<uint8_t> bits;       // one bit a pixel, high bit first
    int64_t adv_x = 0, adv_y = 0;    // advance in 1/64 pixel, y up
};

struct RealFont {
    void* face = nullptr;  // FT_Face
    std::string family;
    TEXTMETRICA tm{};      // device pixels
    int32_t underline_pos = 0, underline_size = 1;  // below the baseline
    int32_t strike_pos = 0, strike_size = 1;        // above the baseline
    int32_t escapement = 0;                         // tenths of a degree
    Glyph glyphs[256];
};

// The font file a LOGFONT is drawn with (font.cpp): from the program's configuration, or
// the machine's fonts when the program's are missing (`substituted` then, as when the
// family the configuration means for the face is missing).
struct FontMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool substituted = false;
    std::string wanted;
};
bool font_match(const LOGFONTA& lf, FontMatch& m);
// The families text can be drawn in, TrueType all.
std::vector<std::string> font_families();
std::vector<std::string> fonts_missing();
// Forgets the configuration and the realized fonts; the next font loads `path` (empty:
// the program's own).
void fonts_reset();
void config_path_set(const std::string& path);

// The realized font of a LOGFONT at a device scale (device pixels per logical unit of
// height and width); NULL when no font file can be used. The 32 fonts used last stay
// cached: a result stays valid while fewer than 32 other fonts are realized.
RealFont* font_realize(const LOGFONTA& lf, double scale_x, double scale_y, bool rotated);
const Glyph& font_glyph(RealFont& font, uint8_t c);
// Windows-1252 to Unicode.
uint32_t cp1252_to_unicode(uint8_t c);
// For tests: how many character advances text measuring has looked up so far (DrawText
// must measure a text in time proportional to its length).
uint64_t text_advances_measured();

}  // namespace kr::gdi
