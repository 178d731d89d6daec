// The text settings of the interface (see api_text_settings.h).
#include "text/text_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/line_styles.h"
#include "display/screen_font.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "fonts/stroke_font.h"
#include "kro_constants.h"

namespace {

// The status codes are narrowed once here because the interface functions return int16_t.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// Interface horizontal codes 0, 1, 2 are kept as 4, 5, 3; vertical 2, 3, 4 as 3, 2, 1.
int16_t hjus_in(int16_t h) { return h == 0 ? 4 : h == 1 ? 5 : h == 2 ? 3 : -1; }
// Any other code gives -1, which no stored code uses, so KroSetTextInfo can tell a bad code from a
// good one.
int16_t vjus_in(int16_t v) { return v == 2 ? 3 : v == 3 ? 2 : v == 4 ? 1 : -1; }

// Text may be at most a fifth of the world's max_x high. With no drawing record there is no upper
// limit.
int32_t height_limit() { return cur_krd != nullptr ? cur_krd->max_x / 5 : INT32_MAX; }

// The lower bound is tested first, so a zero or negative height becomes 2.
int32_t clamp_height(int32_t h) { return h < 2 ? 2 : std::min(h, height_limit()); }

// The TrueType settings at the start of the settings record: rotation and line width
// (doubles), size, style, justifications, line spacing and line justification, then the
// face name.
constexpr int kTtFace = 28;
// A byte view for the offsets used below. Callers check cur_settings for null before reading or
// writing through it.
uint8_t* tt_base() { return reinterpret_cast<uint8_t*>(cur_settings); }

}  // namespace

extern "C" {

// Undoes the storage forms of KroSetTextInfo: rotation in tenths of a degree, width in hundredths
// and slant shifted by 45. Stored 455, 125 and 60 come back as 45.5, 1.25 and 15. Without settings
// the caller's record is left untouched.
void KroGetTextInfo(KRO_TEXT_INFO* info) {
    if (info == nullptr || cur_settings == nullptr) return;
    const settings_record& s = *cur_settings;
    info->height = s.text_height;
    info->char_sp = s.char_spacing;
    info->font = s.font_slot;
    info->rotation = s.text_rotation * 0.1;
    info->width_factor = s.text_width * 0.01;
    info->slant = static_cast<int16_t>(s.text_slant - 45);
    double spacing;
    // The spacing is kept as raw bytes, so it is copied rather than read through a double pointer.
    std::memcpy(&spacing, s.text_line_spacing, sizeof spacing);
    info->line_spacing = spacing;
    // The reverse of hjus_in. A stored code outside 3..5 leaves the caller's value as it was, and
    // the vertical switch below does the same.
    switch (s.text_hjust) {
        case 4: info->hjus = 0; break;
        case 5: info->hjus = 1; break;
        case 3: info->hjus = 2; break;
        default: break;
    }
    switch (s.text_vjust) {
        case 3: info->vjus = 2; break;
        case 2: info->vjus = 3; break;
        case 1: info->vjus = 4; break;
        default: break;
    }
}

// Only bad justification codes are refused; other values out of range are brought into range and
// stored. Apart from the rotation, the caller's record does not show these adjustments.
int16_t KroSetTextInfo(KRO_TEXT_INFO* info) {
    if (info == nullptr || cur_settings == nullptr) return kError;
    const int16_t h = hjus_in(info->hjus), v = vjus_in(info->vjus);
    if (h < 0 || v < 0) return kError;  // nothing stored for half a good record
    settings_record& s = *cur_settings;
    s.text_hjust = h;
    s.text_vjust = v;
    s.text_height = clamp_height(info->height);
    s.font_slot = static_cast<int16_t>(std::clamp<int>(info->font, 0, 4));
    // Slants of -45..45 are stored as 0..90.
    s.text_slant = static_cast<int16_t>(std::clamp<int>(info->slant, -45, 45) + 45);
    // Into 0..360 as by adding or subtracting 360: 720 ends at 360, -360 at 0.
    double r = std::isfinite(info->rotation) ? info->rotation : 0.0;
    // Exactly 360 does not enter this branch and stays 360, while 725 becomes 5.
    if (r > 360.0) {
        r = std::fmod(r, 360.0);
        if (r == 0.0) r = 360.0;
    } else if (r < 0.0) {
        // fmod keeps the sign, so -390 gives -30 and the next step makes it 330.
        r = std::fmod(r, 360.0);
        if (r < 0.0) r += 360.0;
        if (r == 0.0) r = 0.0;  // not -0
    }
    info->rotation = r;
    // Rounded to a tenth of a degree, so 45.25 is stored as 453. The caller's record keeps the
    // unrounded angle.
    s.text_rotation = static_cast<int16_t>(std::lround(r * 10.0));
    double w = info->width_factor;
    // Written as a negation so that NaN also becomes 0.5.
    if (!(w >= 0.5)) w = 0.5;
    if (w > 3.0) w = 3.0;
    s.text_width = static_cast<int16_t>(std::lround(w * 100.0));
    s.char_spacing = info->char_sp;
    // A spacing outside 0..9, or NaN, becomes 0 and not the nearest bound: 12 is stored as 0.
    const double spacing = info->line_spacing >= 0 && info->line_spacing <= 9 ? info->line_spacing : 0.0;
    std::memcpy(s.text_line_spacing, &spacing, sizeof spacing);
    return kOk;
}

// Measures with the caller's values, limited in local copies, so neither the record nor the
// current settings are changed here.
int16_t KroGetTextExtents(const KRO_DD_POINT* at, const char* text, const KRO_TEXT_INFO* info, KRO_WORLD_RECT* out) {
    if (at == nullptr || text == nullptr || info == nullptr || out == nullptr || cur_settings == nullptr) return kError;
    const int32_t height = clamp_height(info->height);
    // Unlike KroSetTextInfo, an unknown code is not refused: horizontal falls back to 4 (interface
    // 0), vertical to 2 (interface 3).
    const int16_t h = info->hjus == 1 ? 5 : info->hjus == 2 ? 3 : 4;
    const int16_t v = info->vjus == 2 ? 3 : info->vjus == 4 ? 1 : 2;
    const int16_t font = static_cast<int16_t>(std::clamp<int>(info->font, 0, 4));
    const int16_t slant = static_cast<int16_t>(std::clamp<int>(info->slant, -45, 45) + 45);
    // Whole turns end at 0 here, so 360 and 720 both measure as 0.
    double r = std::isfinite(info->rotation) ? std::fmod(info->rotation, 360.0) : 0.0;
    if (r < 0) r += 360.0;
    double w = info->width_factor;
    if (!(w >= 0.5)) w = 0.5;
    if (w > 3.0) w = 3.0;
    *out = KRO_WORLD_RECT{0, 0, 0, 0};
    int32_t x1, y1, x2, y2;
    text_extents_world(at->x, at->y, text, height, static_cast<int16_t>(std::lround(w * 100.0)), slant, font, h, v,
                       static_cast<int16_t>(std::lround(r * 10.0)), info->char_sp, &x1, &y1, &x2, &y2);
    out->left = x1;
    out->bottom = y1;
    out->right = x2;
    out->top = y2;
    return kOk;
}

int16_t KroGetTrueTypeExtents(const KRO_DD_POINT* at, const char* text, const KRO_TRUETYPE_INFO* info,
                              KRO_WORLD_RECT* out) {
    if (at == nullptr || text == nullptr || info == nullptr || out == nullptr || cur_krd == nullptr) return kError;
    int32_t width = 0, height = 0;
    // A text that cannot be measured returns before `out` is written.
    if (ttext_measure(text, info, &width, &height) != 0) return kError;
    double rx = at->x, ry = at->y;
    // Moves from the given point to the unturned box's lower left corner. With x 500 and width
    // 100, code 1 starts the box at 400 and code 2 at 450; vertical code 3 needs no shift.
    if (info->hjus == 1) rx -= width;
    if (info->hjus == 2) rx -= width / 2.0;
    if (info->vjus == 2) ry -= height / 2.0;
    if (info->vjus == 4) ry -= height;
    const double a = info->rotation * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double corners[4][2] = {{0, 0}, {static_cast<double>(width), 0}, {static_cast<double>(width), static_cast<double>(height)},
                                  {0, static_cast<double>(height)}};
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        const double x = std::round(rx + corners[i][0] * c - corners[i][1] * s);
        const double y = std::round(ry + corners[i][0] * s + corners[i][1] * c);
        // Both coordinates are judged together: if either is outside, the corner is replaced by
        // (rx, ry).
        const bool inside = x >= cur_krd->min_x && x <= cur_krd->max_x && y >= cur_krd->min_y && y <= cur_krd->max_y;
        xs[i] = inside ? x : rx;  // a corner that would leave the world stays where it is
        ys[i] = inside ? y : ry;
    }
    // The result is the upright box around the turned corners. A 100 by 20 box turned by 90
    // degrees spans rx - 20 to rx and ry to ry + 100.
    out->left = static_cast<int32_t>(*std::min_element(xs, xs + 4));
    out->right = static_cast<int32_t>(*std::max_element(xs, xs + 4));
    out->bottom = static_cast<int32_t>(*std::min_element(ys, ys + 4));
    out->top = static_cast<int32_t>(*std::max_element(ys, ys + 4));
    return kOk;
}

int16_t KroLoadLinestyle(const char* name, int16_t slot) {
    if (name == nullptr || slot < 0 || slot > 15 || cur_settings == nullptr) return kError;
    const int16_t r = load_line_style(name, slot);
    // -98 is passed on as a warning, and any other nonzero result as an error.
    return r == 0 ? kOk : r == -98 ? static_cast<int16_t>(KRO_WARNING) : kError;
}

void KroGetTrueTypeInfo(KRO_TRUETYPE_INFO* info) {
    if (info == nullptr || cur_settings == nullptr) return;
    const uint8_t* b = tt_base();
    // These offsets must stay the same as those in KroSetTrueTypeInfo.
    std::memcpy(&info->rotation, b, 8);
    std::memcpy(&info->linewidth, b + 8, 8);
    std::memcpy(&info->fontsize, b + 16, 2);
    std::memcpy(&info->fontstyle, b + 18, 2);
    std::memcpy(&info->hjus, b + 20, 2);
    std::memcpy(&info->vjus, b + 22, 2);
    std::memcpy(&info->linespacing, b + 24, 2);
    std::memcpy(&info->linejus, b + 26, 2);
    std::memcpy(info->fontname, b + kTtFace, sizeof info->fontname);
    // Ends the name even if the stored bytes hold no terminator.
    info->fontname[sizeof info->fontname - 1] = '\0';
}

int16_t KroSetTrueTypeInfo(KRO_TRUETYPE_INFO* info) {
    if (info == nullptr || cur_settings == nullptr) return kError;
    // Everything is checked before the first write, so a refused record leaves the settings
    // unchanged. The negated range tests also refuse NaN.
    if (info->fontname[0] == '\0' || info->fontsize <= 0 || info->fontstyle > 15 || info->hjus < 0 || info->hjus > 2 ||
        info->vjus < 2 || info->vjus > 4 || !(info->linewidth >= 0 && info->linewidth <= 100) ||
        (info->linespacing != 0 && info->linespacing != 1) || info->linejus < 0 || info->linejus > 2 ||
        !(info->rotation >= -360 && info->rotation <= 360))
        return kError;
    // Changes the caller's record too: -90 becomes 270 and -360 becomes 0, while 360 stays.
    if (info->rotation < 0) info->rotation += 360;
    uint8_t* b = tt_base();
    std::memcpy(b, &info->rotation, 8);
    std::memcpy(b + 8, &info->linewidth, 8);
    std::memcpy(b + 16, &info->fontsize, 2);
    std::memcpy(b + 18, &info->fontstyle, 2);
    std::memcpy(b + 20, &info->hjus, 2);
    std::memcpy(b + 22, &info->vjus, 2);
    std::memcpy(b + 24, &info->linespacing, 2);
    std::memcpy(b + 26, &info->linejus, 2);
    // The name is cut to 31 characters in a local copy, so the caller's fontname is not altered.
    char face[32] = {};
    std::memcpy(face, info->fontname, sizeof face);
    face[31] = '\0';
    std::memcpy(b + kTtFace, face, sizeof face);
    return kOk;
}

}  // extern "C"
