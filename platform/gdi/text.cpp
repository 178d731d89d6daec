// Text output and measurement: TextOut, ExtTextOut, DrawText and the metrics calls.
// Glyphs are drawn in the text colour whatever the raster operation; an OPAQUE
// background fills the text's cells first.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "font_internal.h"
#include "metafile_internal.h"
#include "printer_internal.h"

namespace kr::gdi {
namespace {

// The fonts for one call. Both pointers name the same font when the text is not rotated.
struct DcFonts {
    RealFont* flat = nullptr;  // unrotated: measures
    RealFont* drawn = nullptr; // with the escapement: draws
};

bool dc_fonts(Dc& dc, DcFonts& out) {
    Font* f = object<Font>(dc.s.font);
    if (f == nullptr) return false;
    // Sizes follow the DC's scale without its sign, so a flipped axis does not give a negative
    // font size.
    double sx = dc.mm_text ? 1.0 : std::fabs(dc.scale_x), sy = dc.mm_text ? 1.0 : std::fabs(dc.scale_y);
    out.flat = font_realize(f->lf, sx, sy, false);
    if (out.flat == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);  // no font file at all can be used
        return false;
    }
    // The escapement is in tenths of a degree, so multiples of 3600 are whole turns and need no
    // rotated font.
    if (f->lf.lfEscapement % 3600 == 0) {
        out.drawn = out.flat;
        return true;
    }
    // Realizing the rotated font may push the flat one out of the cache: ask again after.
    out.drawn = font_realize(f->lf, sx, sy, true);
    out.flat = font_realize(f->lf, sx, sy, false);
    return out.drawn != nullptr && out.flat != nullptr;
}

// Counts the calls of advance_px; text_advances_measured reads it.
uint64_t g_advances = 0;

// Advances are in 64ths of a pixel and are rounded to the nearest whole one: 500 gives 532 >> 6 =
// 8, and 479 gives 511 >> 6 = 7.
int64_t advance_px(RealFont& f, uint8_t c) {
    ++g_advances;
    return (font_glyph(f, c).adv_x + 32) >> 6;
}

// Adds up advances rounded one by one, as draw_string does for unrotated text, so measured and
// drawn widths agree. The cast keeps characters above 127 from turning negative.
int64_t string_width(RealFont& f, const char* s, int n) {
    int64_t w = 0;
    for (int i = 0; i < n; ++i) w += advance_px(f, static_cast<uint8_t>(s[i]));
    return w;
}

// With a single clip rectangle the box test is the whole answer. This relies on clip_box being the
// bounds of clip_rects, so code that changes one must change the other.
bool in_clip(const Dc& dc, int64_t x, int64_t y) {
    if (x < dc.clip_box.left || x >= dc.clip_box.right || y < dc.clip_box.top || y >= dc.clip_box.bottom) return false;
    if (dc.clip_rects.size() == 1) return true;
    for (const RECT& r : dc.clip_rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Fills the quadrilateral of four points (a rectangle, rotated or not) in one pixel.
void fill_quad(Dc& dc, const double (&qx)[4], const double (&qy)[4], uint32_t px) {
    // Corners are rounded to the nearest pixel and the right and bottom edges are exclusive, so
    // quads that share an edge neither overlap nor leave a gap.
    DPoint pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = DPoint{static_cast<int64_t>(std::floor(qx[i] + 0.5)), static_cast<int64_t>(std::floor(qy[i] + 0.5))};
    Spans sp;
    sp.reset(dc.clip_box);
    polygon_spans(pts, 4, false, sp);
    paint_spans(dc, sp, Fill{px, R2_COPYPEN});
}

// Returned by draw_string so that text_out can work out the new current position without measuring
// again.
struct Placed {
    double ox, oy;  // the baseline start on the surface
    double ux, uy;  // unit along the baseline
    int64_t width;  // device pixels
};

// Draws a string whose reference point is `ref` under the alignment; answers where it went.
Placed draw_string(Dc& dc, DcFonts& fonts, DPoint ref, const char* s, int n, const int64_t* dx, UINT align) {
    RealFont& flat = *fonts.flat;
    RealFont& drawn = *fonts.drawn;
    int64_t width = 0;
    // The width comes from the caller's steps or from the unrotated font, even when the rotated
    // one draws.
    for (int i = 0; i < n; ++i) width += dx ? dx[i] : advance_px(flat, static_cast<uint8_t>(s[i]));
    // Tenths of a degree to radians. Rows grow downward, hence the minus on the sine: at 900 the
    // baseline direction is (0, -1), straight up, and the descent side (vx, vy) is (1, 0), to the
    // right.
    double a = drawn.escapement * M_PI / 1800.0;
    double ux = drawn.escapement ? std::cos(a) : 1.0, uy = drawn.escapement ? -std::sin(a) : 0.0;
    double vx = -uy, vy = ux;  // toward the descent
    double h = 0, v = 0;
    // TA_CENTER contains the TA_RIGHT bit (6 and 2), so the masked value is compared as a whole;
    // testing single bits would take centred text for right-aligned. TA_BASELINE and TA_BOTTOM are
    // related the same way.
    switch (align & TA_CENTER) {
        case TA_RIGHT: h = -static_cast<double>(width); break;
        // The halving is in whole numbers, 7 giving 3, so unrotated text still starts on a whole
        // pixel.
        case TA_CENTER: h = -static_cast<double>(width / 2); break;
        default: break;
    }
    switch (align & TA_BASELINE) {
        case TA_BASELINE: break;
        case TA_BOTTOM: v = -flat.tm.tmDescent; break;
        // v is the way from the reference point to the baseline. With top alignment, y = 100 and
        // an ascent of 12 the baseline is at 112; with bottom alignment it lies the descent above
        // the point.
        default: v = flat.tm.tmAscent; break;
    }
    Placed p{static_cast<double>(ref.x) + h * ux + v * vx, static_cast<double>(ref.y) + h * uy + v * vy, ux, uy, width};
    double asc = flat.tm.tmAscent, desc = flat.tm.tmDescent, w = static_cast<double>(width);
    // Fills a strip of the text's width parallel to the baseline. It serves the background, the
    // underline and the strikeout, so all of them turn with the text.
    auto band = [&](double from, double to, uint32_t px) {  // from/to: offsets toward the descent
        double qx[4] = {p.ox + from * vx, p.ox + from * vx + w * ux, p.ox + to * vx + w * ux, p.ox + to * vx};
        double qy[4] = {p.oy + from * vy, p.oy + from * vy + w * uy, p.oy + to * vy + w * uy, p.oy + to * vy};
        fill_quad(dc, qx, qy, px);
    };
    // Must come before the glyphs, which it would otherwise cover. It spans the full cell, from
    // ascent to descent.
    if (dc.s.bk_mode == OPAQUE && width > 0) band(-asc, desc, dc.bk_px);
    Surface& surf = *dc.surf;
    RECT changed{0, 0, 0, 0};
    // The pen is kept in fractions and rounded anew for each glyph, so rotated text does not
    // gather rounding errors along the line.
    double penx = p.ox, peny = p.oy;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = font_glyph(drawn, static_cast<uint8_t>(s[i]));
        // left is the offset from the pen to the bitmap's first column; top is how far its first
        // row lies above the baseline, hence subtracted.
        int64_t gx = static_cast<int64_t>(std::floor(penx + 0.5)) + g.left;
        int64_t gy = static_cast<int64_t>(std::floor(peny + 0.5)) - g.top;
        const RECT& box = dc.clip_box;
        if (dc.clip_rects.size() == 1 && gx >= box.left && gy >= box.top && gx + g.width <= box.right &&
            gy + g.rows <= box.bottom) {
            // Wholly inside a one-rectangle clip: no test a pixel, and the changed area
            // grows once a glyph.
            int32_t left = INT32_MAX, right = -1, top = -1, bottom = -1;
            // Bytes that hold pixels, which may be fewer than the pitch from row to row: 10
            // columns take 2 bytes.
            const int32_t bytes = (g.width + 7) >> 3;
            for (int32_t r = 0; r < g.rows; ++r) {
                const uint8_t* row = &g.bits[static_cast<size_t>(r) * g.pitch];
                uint32_t* out = surf.row(static_cast<int32_t>(gy + r)) + gx;
                for (int32_t b = 0; b < bytes; ++b) {
                    const uint8_t bits = row[b];
                    if (bits == 0) continue;
                    for (int32_t k = 0; k < 8; ++k) {
                        // The high bit is the leftmost pixel.
                        if (!(bits & (0x80 >> k))) continue;
                        const int32_t c = (b << 3) + k;
                        // The last byte may have bits past the glyph's width; columns there must
                        // not be painted.
                        if (c >= g.width) break;
                        out[c] = dc.text_px;
                        left = std::min(left, c);
                        right = std::max(right, c);
                    }
                    if (top < 0) top = r;
                    bottom = r;
                }
            }
            // right is still -1 for a glyph with no set bits, such as a blank, and then the
            // changed area must stay as it is.
            if (right >= 0)
                changed = rect_bounds(changed, RECT{static_cast<LONG>(gx + left), static_cast<LONG>(gy + top),
                                                    static_cast<LONG>(gx + right + 1), static_cast<LONG>(gy + bottom + 1)});
        } else {
            // The glyph may cross the clip's edge or meet several rectangles, so each set pixel is
            // tested and the row is not fetched until the test has passed.
            for (int32_t r = 0; r < g.rows; ++r) {
                const uint8_t* row = &g.bits[static_cast<size_t>(r) * g.pitch];
                for (int32_t c = 0; c < g.width; ++c) {
                    if (!(row[c >> 3] & (0x80 >> (c & 7)))) continue;
                    int64_t x = gx + c, y = gy + r;
                    if (!in_clip(dc, x, y)) continue;
                    surf.row(static_cast<int32_t>(y))[x] = dc.text_px;
                    changed = rect_bounds(changed, RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1),
                                                        static_cast<LONG>(y + 1)});
                }
            }
        }
        if (dx) {
            // The caller's steps run along the baseline, so on rotated text they are split over
            // both axes.
            penx += dx[i] * ux;
            peny += dx[i] * uy;
        } else if (drawn.escapement == 0) {
            // Whole-pixel advances, the same ones the width was summed from, so the last glyph
            // ends where the background and underline end.
            penx += static_cast<double>(advance_px(drawn, static_cast<uint8_t>(s[i])));
        } else {
            // Rotated advances keep their fractions. Their vertical part counts upward while rows
            // grow downward, hence the minus.
            penx += g.adv_x / 64.0;
            peny -= g.adv_y / 64.0;
        }
    }
    // Covers the glyphs only; the bands report their own area when fill_quad paints them.
    if (!rect_empty(changed)) surface_changed(surf, changed);
    if (flat.tm.tmUnderlined && width > 0) band(flat.underline_pos, flat.underline_pos + flat.underline_size, dc.text_px);
    // strike_pos counts up from the baseline and underline_pos down from it, so only the first is
    // negated.
    if (flat.tm.tmStruckOut && width > 0) band(-flat.strike_pos, -flat.strike_pos + flat.strike_size, dc.text_px);
    return p;
}

// A string drawn at a logical point (or the current position); moves the current
// position when the DC asks for that.
bool text_out(Dc& dc, int x, int y, const char* s, int n, const int64_t* dx) {
    DcFonts fonts;
    if (!dc_fonts(dc, fonts)) return false;
    dc_check_colours(dc);
    bool update = (dc.s.align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the caller's x and y are ignored and the current position is the reference
    // point.
    DPoint ref = update ? dc_map(dc, dc.s.cur.x, dc.s.cur.y) : dc_map(dc, x, y);
    Placed p = draw_string(dc, fonts, ref, s, n, dx, dc.s.align);
    if (update) {
        double ex = static_cast<double>(ref.x), ey = static_cast<double>(ref.y);
        UINT h = dc.s.align & TA_CENTER;
        // Left-aligned text leaves the current position at its end and right-aligned text at its
        // start, so a following string continues from there. Centred text does not move it along
        // the line.
        if (h == TA_LEFT) {
            ex += p.width * p.ux;
            ey += p.width * p.uy;
        } else if (h == TA_RIGHT) {
            ex -= p.width * p.ux;
            ey -= p.width * p.uy;
        }
        LONG lx, ly;
        dc_unmap(dc, static_cast<int64_t>(std::floor(ex + 0.5)), static_cast<int64_t>(std::floor(ey + 0.5)), &lx, &ly);
        // The new position is worked out in device pixels and mapped back, so it is rounded to a
        // whole logical unit.
        dc.s.cur = POINT{lx, ly};
    }
    return true;
}

// Converts a length, not a position: no origin is applied, and the scale's sign is dropped so that
// widths stay positive on a flipped axis. At scale 2, 10 pixels give 5.
LONG to_logical_x(const Dc& dc, int64_t v) {
    return dc.mm_text ? static_cast<LONG>(v) : static_cast<LONG>(std::floor(v / std::fabs(dc.scale_x) + 0.5));
}
LONG to_logical_y(const Dc& dc, int64_t v) {
    return dc.mm_text ? static_cast<LONG>(v) : static_cast<LONG>(std::floor(v / std::fabs(dc.scale_y) + 0.5));
}

}  // namespace
}  // namespace kr::gdi

using namespace kr::gdi;

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int length) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
    // A metafile DC is asked first and a printer DC next; neither reaches text_out, which draws on
    // the surface. Null text is accepted as long as the length is zero.
    if (dc->meta) return meta_text(*dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr) ? TRUE : FALSE;
    if (dc->printer) return printer_text(*dc, x, y, text, length) ? TRUE : FALSE;
    return text_out(*dc, x, y, text, length, nullptr) ? TRUE : FALSE;
}

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || (text == nullptr && length > 0)) return FALSE;
    if (dc->meta) return meta_text(*dc, x, y, options, rect, text, length, dx) ? TRUE : FALSE;
    // Comes ahead of the text because the opaque rectangle below already uses the background
    // pixel.
    dc_check_colours(*dc);
    if (dc->printer) {
        if ((options & ETO_OPAQUE) && rect)
            printer_rect_fill(*dc, dc_map(*dc, rect->left, rect->top), dc_map(*dc, rect->right, rect->bottom), dc->s.bk);
        return printer_text(*dc, x, y, text, static_cast<int>(length), dx) ? TRUE : FALSE;
    }
    RECT area{0, 0, 0, 0};
    if (rect) {
        DPoint a = dc_map(*dc, rect->left, rect->top), b = dc_map(*dc, rect->right, rect->bottom);
        // Mapped coordinates are 64-bit and are clamped to what a RECT can hold. The corners are
        // put in order since a mapping may flip either axis.
        auto c = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        area = RECT{c(std::min(a.x, b.x)), c(std::min(a.y, b.y)), c(std::max(a.x, b.x)), c(std::max(a.y, b.y))};
    }
    if ((options & ETO_OPAQUE) && rect && !rect_empty(area)) {
        Spans sp;
        sp.reset(dc->clip_box);
        // The area may reach far outside the clip box; add drops those rows and trims the columns.
        for (LONG yy = area.top; yy < area.bottom; ++yy) sp.add(yy, area.left, area.right);
        paint_spans(*dc, sp, Fill{dc->bk_px, R2_COPYPEN});
    }
    // Tested only after the rectangle is filled: a call with ETO_OPAQUE and no text is a common
    // way to paint a solid rectangle.
    if (length == 0) return TRUE;
    std::vector<int64_t> steps;
    if (dx) {
        steps.resize(length);
        // The steps come in logical units and are rounded one by one: 7 at scale 1.5 is 10.5 and
        // becomes 11.
        for (UINT i = 0; i < length; ++i)
            steps[i] = dc->mm_text ? dx[i] : static_cast<int64_t>(std::floor(dx[i] * std::fabs(dc->scale_x) + 0.5));
    }
    RectList saved;
    RECT saved_box = dc->clip_box;
    bool clipped = (options & ETO_CLIPPED) && rect;
    if (clipped) {
        saved = dc->clip_rects;
        // The clip is narrowed for this one call. An empty rectangle yields an empty list, so no
        // text shows, and the box is recomputed because in_clip and the glyph fast path rely on
        // it.
        dc->clip_rects = rects_intersect(saved, rect_empty(area) ? RectList{} : RectList{area});
        dc->clip_box = rects_box(dc->clip_rects);
    }
    bool ok = text_out(*dc, x, y, text, static_cast<int>(length), dx ? steps.data() : nullptr);
    // Restored whether or not the text was drawn; otherwise later drawing on this DC would stay
    // confined to the rectangle.
    if (clipped) {
        dc->clip_rects.swap(saved);
        dc->clip_box = saved_box;
    }
    return ok ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int length, LPSIZE size) {
    Dc* dc = dc_of(h);
    DcFonts fonts;
    // The tests run left to right, so the DC is known to exist before dc_fonts uses it.
    if (dc == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0) || !dc_fonts(*dc, fonts))
        return FALSE;
    // The pixel widths are summed first and converted once, so the rounding to logical units does
    // not grow with the length.
    size->cx = to_logical_x(*dc, string_width(*fonts.flat, text, length));
    size->cy = to_logical_y(*dc, fonts.flat->tm.tmHeight);
    if (dc->printer) {
        // A page measures as it prints: the font's own advances, unhinted.
        std::vector<double> adv(static_cast<size_t>(length));
        double width = 0;
        // If the printer gives no advances, the width set above stands. The height is the realized
        // font's in either case.
        if (printer_text_advances(*dc, text, length, adv.data(), nullptr)) {
            for (double a : adv) width += a;
            size->cx = to_logical_x(*dc, static_cast<int64_t>(std::floor(width + 0.5)));
        }
    }
    return TRUE;
}

BOOL GetTextExtentPointA(HDC h, LPCSTR text, int length, LPSIZE size) {
    return GetTextExtentPoint32A(h, text, length, size);
}

BOOL GetTextMetricsA(HDC h, LPTEXTMETRICA out) {
    Dc* dc = dc_of(h);
    DcFonts fonts;
    if (dc == nullptr || out == nullptr || !dc_fonts(*dc, fonts)) return FALSE;
    *out = fonts.flat->tm;
    // Under mm_text a logical unit is a pixel and the copied values stand. Otherwise heights are
    // converted by the vertical scale and widths by the horizontal; fields not listed here keep
    // the font's values.
    if (!dc->mm_text) {
        out->tmHeight = to_logical_y(*dc, out->tmHeight);
        out->tmAscent = to_logical_y(*dc, out->tmAscent);
        out->tmDescent = to_logical_y(*dc, out->tmDescent);
        out->tmInternalLeading = to_logical_y(*dc, out->tmInternalLeading);
        out->tmExternalLeading = to_logical_y(*dc, out->tmExternalLeading);
        out->tmAveCharWidth = to_logical_x(*dc, out->tmAveCharWidth);
        out->tmMaxCharWidth = to_logical_x(*dc, out->tmMaxCharWidth);
    }
    return TRUE;
}

int GetTextFaceA(HDC h, int size, LPSTR face) {
    Dc* dc = dc_of(h);
    DcFonts fonts;
    if (dc == nullptr || !dc_fonts(*dc, fonts)) return 0;
    const std::string& name = fonts.flat->family;
    // A null buffer asks for the size to allocate, with room for the terminator. The normal return
    // leaves the terminator out.
    if (face == nullptr) return static_cast<int>(name.size()) + 1;
    if (size <= 0) return 0;
    // Cuts the name so the terminator fits: a five-letter name in a buffer of five becomes four
    // letters and a zero, and the answer is 4.
    size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n);
}

// The range includes both ends, so widths must have room for last - first + 1 values. Characters
// are single bytes, hence the limit of 255.
BOOL GetCharWidth32A(HDC h, UINT first, UINT last, LPINT widths) {
    Dc* dc = dc_of(h);
    DcFonts fonts;
    if (dc == nullptr || widths == nullptr || last < first || last > 255 || !dc_fonts(*dc, fonts)) return FALSE;
    for (UINT c = first; c <= last; ++c) {
        const char ch = static_cast<char>(c);
        double adv = 0;
        // A printer DC uses the printer's own advance and falls back to the rounded font advance
        // when there is none.
        if (dc->printer && printer_text_advances(*dc, &ch, 1, &adv, nullptr))
            widths[c - first] = to_logical_x(*dc, static_cast<int64_t>(std::floor(adv + 0.5)));
        else
            widths[c - first] = to_logical_x(*dc, advance_px(*fonts.flat, static_cast<uint8_t>(c)));
    }
    return TRUE;
}

uint64_t kr::gdi::text_advances_measured() { return g_advances; }

BOOL GetCharWidthA(HDC h, UINT first, UINT last, LPINT widths) { return GetCharWidth32A(h, first, last, widths); }

// ---- DrawText -----------------------------------------------------------------------------

namespace {

// The index counts characters of text after the marks are gone, so later changes to text must keep
// it in range or set it to -1.
struct TextLine {
    std::string text;    // what is drawn (prefix marks removed)
    int underline = -1;  // index of the character a '&' marks
};

// Removes '&' prefixes ("&&" is one '&') and remembers the marked character.
TextLine strip_prefix(const std::string& s, bool prefixes) {
    TextLine line;
    if (!prefixes) {
        line.text = s;
        return line;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        // "&File" gives "File" with index 0, and "A&&B" gives "A&B" with no mark. A '&' that ends
        // the string has nothing to mark and stays. Of several marks the last one wins.
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&') line.underline = static_cast<int>(line.text.size());
        }
        line.text.push_back(s[i]);
    }
    return line;
}

// Tab stops lie eight average widths apart, and blanks are added until the next stop is reached or
// passed. With an average of 5 and a blank of 3, a tab at 12 aims for 40 and adds ten blanks,
// ending at 42.
std::string expand_tabs(const std::string& s, RealFont& f) {
    std::string out;
    int64_t tab = 8 * f.tm.tmAveCharWidth, x = 0;
    // At least 1, because a blank of no width would keep the fill loop from ever ending.
    int64_t space = std::max<int64_t>(1, advance_px(f, ' '));
    for (char c : s) {
        if (c != '\t') {
            out.push_back(c);
            x += advance_px(f, static_cast<uint8_t>(c));
            continue;
        }
        int64_t next = (x / tab + 1) * tab;
        while (x < next) {
            out.push_back(' ');
            x += space;
        }
    }
    return out;
}

}  // namespace

// Works in passes: the text is split into paragraphs, these into lines, the last line may be
// shortened, and the block is measured. DT_CALCRECT stops there and changes only the rectangle;
// otherwise the lines are placed and drawn under a clip.
int DrawTextA(HDC h, LPCSTR text, int length, LPRECT rect, UINT format) {
    Dc* dc = dc_of(h);
    DcFonts fonts;
    if (dc == nullptr || rect == nullptr || text == nullptr || !dc_fonts(*dc, fonts)) return 0;
    // A negative length means the text ends at its zero byte.
    if (length < 0) length = static_cast<int>(std::strlen(text));
    RealFont& f = *fonts.flat;
    std::string all(text, static_cast<size_t>(length));
    bool prefixes = !(format & DT_NOPREFIX);
    // Work in device pixels; rect is logical.
    DPoint r0 = dc_map(*dc, rect->left, rect->top), r1 = dc_map(*dc, rect->right, rect->bottom);
    int64_t box_w = r1.x - r0.x;
    int64_t line_h = f.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? f.tm.tmExternalLeading : 0);

    std::vector<TextLine> lines;
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        std::string one;
        // Line breaks are dropped, not turned into blanks: "a", newline, "b" becomes "ab".
        for (char c : all)
            if (c != '\r' && c != '\n') one.push_back(c);
        paragraphs.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\r' || all[i] == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
                // A CR with an LF after it is one break; either alone is a break too. "a" CR LF
                // "b" LF gives the paragraphs "a", "b" and an empty one.
                if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
            } else {
                cur.push_back(all[i]);
            }
        }
        paragraphs.push_back(cur);
    }
    for (std::string p : paragraphs) {
        if (format & DT_EXPANDTABS) p = expand_tabs(p, f);
        // DT_SINGLELINE overrides DT_WORDBREAK here, and again where the rectangle's width is
        // computed.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(strip_prefix(p, prefixes));
            continue;
        }
        // Break at blanks so that each line fits the rectangle; a word wider than the
        // rectangle stands alone. A line's width is that of its text without the '&'
        // marks, taken from running sums so that a long text costs its length once: a
        // mark and its character count as the character (marks are paired from the start
        // of a line, which is where the paragraph's pairs begin too), a '&' that ends a
        // line stays a '&'.
        std::vector<int64_t> sum(p.size() + 1, 0);
        std::vector<char> pairs(p.size(), 0);  // a '&' that marks the next character
        for (size_t i = 0; i < p.size(); ++i) {
            if (prefixes && p[i] == '&' && i + 1 < p.size()) {
                pairs[i] = 1;
                sum[i + 1] = sum[i];
                ++i;
            }
            sum[i + 1] = sum[i] + advance_px(f, static_cast<uint8_t>(p[i]));
        }
        const int64_t amp = advance_px(f, '&');
        auto width_of = [&](size_t from, size_t to) {
            return sum[to] - sum[from] + (to > from && pairs[to - 1] ? amp : 0);
        };
        size_t start = 0;
        // The test includes p.size() so that an empty paragraph still yields one empty line and
        // keeps its height.
        while (start <= p.size()) {
            size_t end = start, fit = std::string::npos;
            while (end <= p.size()) {
                size_t next = p.find(' ', end);
                if (next == std::string::npos) next = p.size();
                // Stops only when an earlier break already fits, so the first word is taken
                // however wide it is. With 8 pixels a character and a box of 50, "aaa bbb ccc"
                // breaks after "aaa", because "aaa bbb" takes 56.
                if (width_of(start, next) > box_w && fit != std::string::npos) break;
                fit = next;
                end = next + 1;
                if (next == p.size()) break;
            }
            if (fit == std::string::npos) fit = p.size();
            lines.push_back(strip_prefix(p.substr(start, fit - start), prefixes));
            // The blanks at the break belong to neither line, so the next one starts with a word.
            start = fit + 1;
            while (start < p.size() && p[start] == ' ') ++start;
            if (start >= p.size()) break;
        }
    }
    if ((format & DT_END_ELLIPSIS) && !lines.empty()) {
        TextLine& l = lines.back();
        int64_t w = string_width(f, l.text.data(), static_cast<int>(l.text.size()));
        if (w > box_w) {
            // Characters come off the end until the text and the dots fit: the width goes
            // down by each one's advance, not measured again from the start.
            w += string_width(f, "...", 3);
            // If not even the dots fit, the text is used up and the line is just the dots.
            while (!l.text.empty() && w > box_w) {
                w -= advance_px(f, static_cast<uint8_t>(l.text.back()));
                l.text.pop_back();
            }
            l.text += "...";
            // size() - 3 is the count of characters kept; a mark at or past it pointed to a
            // removed character and would now underline a dot.
            if (l.underline >= static_cast<int>(l.text.size()) - 3) l.underline = -1;
        }
    }
    int64_t widest = 0;
    for (const TextLine& l : lines)
        widest = std::max(widest, string_width(f, l.text.data(), static_cast<int>(l.text.size())));
    int64_t total_h = line_h * static_cast<int64_t>(lines.size());
    if (format & DT_CALCRECT) {
        LONG lw = to_logical_x(*dc, widest), lh = to_logical_y(*dc, total_h);
        // With word breaking the width was given by the caller and is kept; only the bottom moves.
        // Otherwise the right edge is set to the widest line.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) rect->right = rect->left + lw;
        rect->bottom = rect->top + lh;
        return lh;
    }
    int64_t y = r0.y;
    // Vertical alignment applies to single-line text only. A box 40 high and a line of 16 start
    // the centred text 12 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r0.y + ((r1.y - r0.y) - total_h) / 2;
        else if (format & DT_BOTTOM)
            y = r1.y - total_h;
    }
    RectList saved;
    RECT saved_box = dc->clip_box;
    bool clip = !(format & DT_NOCLIP);
    if (clip) {
        // Saved and narrowed as a pair, the list and its box, and put back together after the last
        // line.
        saved = dc->clip_rects;
        RECT area{static_cast<LONG>(r0.x), static_cast<LONG>(r0.y), static_cast<LONG>(r1.x), static_cast<LONG>(r1.y)};
        dc->clip_rects = rects_intersect(saved, rect_empty(area) ? RectList{} : RectList{area});
        dc->clip_box = rects_box(dc->clip_rects);
    }
    dc_check_colours(*dc);
    int64_t line_y = y;
    for (const TextLine& l : lines) {
        int64_t w = string_width(f, l.text.data(), static_cast<int>(l.text.size()));
        int64_t x = r0.x;
        if (format & DT_CENTER)
            x = r0.x + (box_w - w) / 2;
        else if (format & DT_RIGHT)
            x = r1.x - w;
        // The unrotated font is given for both roles, so an escapement in the DC's font does not
        // tilt the lines. The fixed alignment below likewise replaces the DC's own, since x and
        // line_y are already the top left corner.
        DcFonts flat_only{fonts.flat, fonts.flat};
        draw_string(*dc, flat_only, DPoint{x, line_y}, l.text.data(), static_cast<int>(l.text.size()), nullptr,
                    TA_LEFT | TA_TOP);
        // DT_HIDEPREFIX leaves out the line under the marked character; the '&' itself was removed
        // earlier.
        if (l.underline >= 0 && !(format & DT_HIDEPREFIX)) {
            // The underline starts after the width of the characters before the marked one.
            // Vertically it is measured from the baseline, which draw_string puts tmAscent below
            // line_y.
            int64_t ux = x + string_width(f, l.text.data(), l.underline);
            int64_t uw = advance_px(f, static_cast<uint8_t>(l.text[static_cast<size_t>(l.underline)]));
            int64_t uy = line_y + f.tm.tmAscent + f.underline_pos;
            Spans sp;
            sp.reset(dc->clip_box);
            for (int32_t k = 0; k < f.underline_size; ++k) sp.add(uy + k, ux, ux + uw);
            paint_spans(*dc, sp, Fill{dc->text_px, R2_COPYPEN});
        }
        line_y += line_h;
    }
    if (clip) {
        dc->clip_rects.swap(saved);
        dc->clip_box = saved_box;
    }
    // Measured from the top of the rectangle, not of the first line, so an offset from vertical
    // alignment is included: 12 down and 16 high gives 28.
    return to_logical_y(*dc, (line_y - r0.y));
}
