// Block transfers: PatBlt, BitBlt and StretchBlt with ternary raster operations.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "metafile_internal.h"

namespace kr::gdi {
namespace {

// The truth table of a ternary operation over pattern, source and destination bits.
inline uint32_t rop3_apply(uint32_t code, uint32_t p, uint32_t s, uint32_t d) {
    // Bit i of code is the answer for one input combination: bit 2 of i stands for the pattern,
    // bit 1 for the source, bit 0 for the destination. 0xCC has bits 2, 3, 6 and 7 set, exactly
    // the indexes with the source bit on, so the result is s.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    // The complements above also set the top byte, so the result is cut back to 24 bits of colour.
    return r & 0xFFFFFF;
}

// Shifting by two pairs the table entries that differ in the source bit alone, and 0x33 keeps one
// of each pair. 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, so it needs no source; 0xCC gives 0x33 and
// does.
bool uses_source(uint32_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }
// The same test for the pattern bit, whose paired entries lie four apart.
bool uses_pattern(uint32_t code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

// The gaps of a hatch take the background colour whatever the background mode is. A null brush
// yields 0, which still enters the raster operation as black.
uint32_t pattern_at(const Dc& dc, int64_t x, int64_t y) {
    if (dc.brush_style == BS_HATCHED) return hatch_on(dc.brush_hatch, x, y) ? dc.brush_px : dc.bk_px;
    return dc.brush_style == BS_NULL ? 0 : dc.brush_px;
}

// Combines the source pixels of a block shrunk into one destination pixel.
uint32_t combine(int mode, const Surface& s, int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    // These start values are neutral for AND and OR, so the first pixel passes through unchanged.
    uint32_t and_v = 0xFFFFFF, or_v = 0;
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) {
            uint32_t v = s.at(static_cast<int32_t>(x), static_cast<int32_t>(y));
            and_v &= v;
            or_v |= v;
            r += (v >> 16) & 0xFF;
            g += (v >> 8) & 0xFF;
            b += v & 0xFF;
            ++n;
        }
    // AND lets dark pixels survive the shrinking and OR lets light ones. The other modes average
    // each channel rounded to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
    switch (mode) {
        case BLACKONWHITE: return and_v;
        case WHITEONBLACK: return or_v;
        default:
            if (n == 0) return 0;
            return static_cast<uint32_t>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
    }
}

}  // namespace

// Corners are in surface pixels, with d1 and s1 just past the block. An operation that needs a
// source fails without one or with an empty one; an empty destination succeeds without drawing.
bool stretch_blit(Dc& dst, DPoint d0, DPoint d1, const Surface* src, const Dc* src_dc, DPoint s0, DPoint s1,
                  DWORD rop) {
    // The truth table sits in bits 16 to 23 of rop: SRCCOPY, 0x00CC0020, gives 0xCC.
    uint32_t code = (rop >> 16) & 0xFF;
    bool need_src = uses_source(code);
    if (need_src && src == nullptr) return false;
    dc_check_colours(dst);
    int64_t dw = d1.x - d0.x, dh = d1.y - d0.y;
    int64_t sw = s1.x - s0.x, sh = s1.y - s0.y;
    // A negative extent runs from its start pixel toward lower coordinates, the start
    // included: (x + w - 1, -w) mirrors the rectangle (x, w) in place.
    bool flip_x = false, flip_y = false;
    // With d0.x = 9 and d1.x = -1 the block becomes start 0, width 10, mirrored, which covers
    // pixels 0 to 9.
    if (dw < 0) {
        d0.x = d1.x + 1;
        dw = -dw;
        flip_x = !flip_x;
    }
    if (dh < 0) {
        d0.y = d1.y + 1;
        dh = -dh;
        flip_y = !flip_y;
    }
    if (need_src) {
        if (sw < 0) {
            s0.x = s1.x + 1;
            sw = -sw;
            // Toggled rather than set, so a source and a destination that both run backwards
            // cancel out.
            flip_x = !flip_x;
        }
        if (sh < 0) {
            s0.y = s1.y + 1;
            sh = -sh;
            flip_y = !flip_y;
        }
        if (sw == 0 || sh == 0) return false;
    }
    if (dw == 0 || dh == 0) return true;
    Surface& ds = *dst.surf;
    // A source that overlaps the destination surface is read from a copy.
    std::vector<uint32_t> copy;
    Surface sc;
    if (need_src && src->pixels == ds.pixels) {
        // The whole source surface is copied, not just the block, so source coordinates stay
        // valid. Rows are packed, hence the stride equal to the width below.
        copy.resize(static_cast<size_t>(src->width) * static_cast<size_t>(src->height));
        for (int32_t y = 0; y < src->height; ++y)
            std::memcpy(&copy[static_cast<size_t>(y) * src->width], src->row(y), static_cast<size_t>(src->width) * 4);
        sc = *src;
        sc.pixels = copy.data();
        sc.stride = src->width;
        src = &sc;
    }
    // A mono source on a colour surface turns zero pixels into the text colour and the others into
    // the background colour. The other way round, pixels equal to the source DC's background
    // become white and the rest black.
    bool src_mono = need_src && src->mono && !ds.mono;
    bool to_mono = need_src && !src->mono && ds.mono;
    uint32_t src_bk = src_dc ? src_dc->bk_px : 0xFFFFFF;
    auto convert = [&](uint32_t v) -> uint32_t {
        if (src_mono) return v ? dst.bk_px : dst.text_px;
        if (to_mono) return v == src_bk ? 0xFFFFFF : 0;
        return v;
    };
    bool same_size = dw == sw && dh == sh;
    // Pixels are combined when at least one axis gets smaller; COLORONCOLOR takes a single sample
    // instead.
    bool shrink = need_src && (dw < sw || dh < sh) && dst.s.stretch_mode != COLORONCOLOR;
    // Only the rectangle used for clipping is clamped to LONG. The sampling below keeps working
    // from the unclamped 64-bit d0, dw and dh.
    RECT want{static_cast<LONG>(std::clamp<int64_t>(d0.x, INT32_MIN, INT32_MAX)),
              static_cast<LONG>(std::clamp<int64_t>(d0.y, INT32_MIN, INT32_MAX)),
              static_cast<LONG>(std::clamp<int64_t>(d0.x + dw, INT32_MIN, INT32_MAX)),
              static_cast<LONG>(std::clamp<int64_t>(d0.y + dh, INT32_MIN, INT32_MAX))};
    RECT changed{0, 0, 0, 0};
    for (const RECT& clip : dst.clip_rects) {
        RECT r = rect_intersect(want, clip);
        if (rect_empty(r)) continue;
        for (int64_t y = r.top; y < r.bottom; ++y) {
            int64_t j = y - d0.y;
            if (flip_y) j = dh - 1 - j;
            int64_t sy = 0, sy1 = 0;
            if (need_src) {
                if (shrink && dh < sh) {
                    // Each destination row gathers a band of source rows. Shrinking 5 rows to 2,
                    // row 0 takes rows 0 and 1 (0 up to 5 / 2 = 2) and row 1 takes rows 2 to 4.
                    sy = s0.y + j * sh / dh;
                    sy1 = std::max(sy + 1, s0.y + (j + 1) * sh / dh);
                } else {
                    // Samples at the centre of the destination row. Stretching 2 rows to 4 gives
                    // 2/8, 6/8, 10/8 and 14/8, that is rows 0, 0, 1, 1; at equal size it yields j
                    // itself.
                    sy = s0.y + (2 * j + 1) * sh / (2 * dh);
                    sy1 = sy + 1;
                }
                if (sy < 0 || sy1 > src->height) continue;  // outside the source: left alone
            }
            uint32_t* dp = ds.row(static_cast<int32_t>(y));
            // A vertical flip may still use this path because sy is already mirrored; a horizontal
            // one may not, as the row is copied forwards.
            if (need_src && same_size && !flip_x && code == 0xCC && !src_mono && !to_mono) {
                // The common case: a straight copy of a row.
                int64_t sx = s0.x + (r.left - d0.x);
                int64_t x0 = r.left, x1 = r.right;
                if (sx < 0) {
                    // With sx = -3 the copy starts three pixels further right, at source column 0.
                    x0 -= sx;
                    sx = 0;
                }
                if (sx + (x1 - x0) > src->width) x1 = x0 + (src->width - sx);
                // Trimming can leave x1 at or before x0 when the row misses the source, and a
                // negative length would turn into a huge size_t.
                if (x0 < x1)
                    std::memmove(dp + x0, src->row(static_cast<int32_t>(sy)) + sx, static_cast<size_t>(x1 - x0) * 4);
                continue;
            }
            for (int64_t x = r.left; x < r.right; ++x) {
                uint32_t sv = 0;
                if (need_src) {
                    int64_t i = x - d0.x;
                    if (flip_x) i = dw - 1 - i;
                    int64_t sx, sx1;
                    if (shrink && dw < sw) {
                        sx = s0.x + i * sw / dw;
                        sx1 = std::max(sx + 1, s0.x + (i + 1) * sw / dw);
                    } else {
                        sx = s0.x + (2 * i + 1) * sw / (2 * dw);
                        sx1 = sx + 1;
                    }
                    // A block of columns that sticks out even partly is skipped whole, and the
                    // destination pixel keeps its value.
                    if (sx < 0 || sx1 > src->width) continue;
                    sv = shrink ? combine(dst.s.stretch_mode, *src, sx, sx1, sy, sy1)
                                : src->at(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
                    // Conversion comes after combining, so a shrunk block is combined from raw
                    // source values.
                    sv = convert(sv);
                }
                uint32_t& d = dp[x];
                // Frequent operations are spelled out; the rest go through the eight-entry table,
                // with the pattern looked up at surface coordinates rather than relative to the
                // block.
                switch (code) {
                    case 0xCC: d = sv; break;
                    case 0x66: d ^= sv; break;
                    case 0x88: d &= sv; break;
                    case 0xEE: d |= sv; break;
                    case 0x33: d = ~sv & 0xFFFFFF; break;
                    case 0x55: d = ~d & 0xFFFFFF; break;
                    case 0x00: d = 0; break;
                    case 0xFF: d = 0xFFFFFF; break;
                    default: d = rop3_apply(code, uses_pattern(code) ? pattern_at(dst, x, y) : 0, sv, d); break;
                }
            }
        }
        // Counts the whole clipped rectangle, including pixels skipped for lying outside the
        // source.
        changed = rect_bounds(changed, r);
    }
    if (ds.mono) {
        // A monochrome bitmap holds black and white only.
        for (const RECT& clip : dst.clip_rects) {
            RECT r = rect_intersect(want, clip);
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) {
                    uint32_t& d = ds.row(y)[x];
                    // Any value other than 0 becomes white, so a grey brush colour paints white
                    // here.
                    d = d ? 0xFFFFFF : 0;
                }
        }
    }
    if (!rect_empty(changed)) surface_changed(ds, changed);
    return true;
}

}  // namespace kr::gdi

using namespace kr::gdi;

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->printer) return FALSE;  // a page takes shapes, not pixels
    if (dc->meta) return meta_blit(*dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop) ? TRUE : FALSE;
    // Both corners are mapped instead of the size, so neighbouring blocks that share a logical
    // edge also share the device edge and leave no gap after rounding.
    DPoint d0 = dc_map(*dc, x, y), d1 = dc_map(*dc, x + width, y + height);
    // No source is passed, so stretch_blit refuses operations that use one.
    return stretch_blit(*dc, d0, d1, nullptr, nullptr, DPoint{0, 0}, DPoint{0, 0}, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
    Dc* d = dc_of(dest);
    if (d == nullptr || d->printer) return FALSE;  // a page takes shapes, not pixels
    Dc* s = dc_of(src);
    if (d->meta) return meta_blit(*d, x, y, width, height, s, xs, ys, ws, hs, rop) ? TRUE : FALSE;
    DPoint d0 = dc_map(*d, x, y), d1 = dc_map(*d, x + width, y + height);
    DPoint s0{0, 0}, s1{0, 0};
    // A missing source DC is not an error yet: operations such as 0x00 or 0x55 work without it,
    // and stretch_blit decides by the code.
    if (s) {
        dc_check_colours(*s);
        s0 = dc_map(*s, xs, ys);
        s1 = dc_map(*s, xs + ws, ys + hs);
    }
    return stretch_blit(*d, d0, d1, s ? s->surf : nullptr, s, s0, s1, rop) ? TRUE : FALSE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, DWORD rop) {
    // Sizes match in logical units only. Two DCs with different mappings give different device
    // sizes, and the transfer then scales.
    return StretchBlt(dest, x, y, width, height, src, xs, ys, width, height, rop);
}
