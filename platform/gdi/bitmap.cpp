// Device bitmaps and device-independent bitmaps (DIBs): creation, conversion both ways,
// and DIBs drawn straight onto a device.
//
// A DIB is a header (40 bytes, or the 12-byte core form), a colour table and rows of
// pixels padded to 4 bytes, bottom-up unless the height is negative. Bit counts 1, 4, 8,
// 16, 24 and 32 are read and written, BI_RLE8 and BI_RLE4 are read, BI_BITFIELDS masks
// are honoured for 16 and 32 bits.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "gdi_internal.h"
#include "metafile_internal.h"

namespace kr::gdi {
namespace {

// Moves pixels between packed rows and the 32-bit pixels of a surface. On the way in, dib_parse
// checks a header and fills a Dib, dib_rows unpacks the bits into top-down rows of 0xRRGGBB, with
// rle_decode for run-length data, and device_pixel fits the colours to the target. On the way out,
// pixel_packer packs surface rows for GetBitmapBits and GetDIBits. A Dib does not point to the
// bits, so it must travel with the bits its header describes. StretchDIBits and SetDIBitsToDevice
// decode into a temporary surface that stretch_blit then draws.
struct Dib {
    int32_t width = 0, height = 0;  // height > 0
    bool bottom_up = true;
    int bpp = 0;
    DWORD compression = BI_RGB;
    // Each entry is 0xRRGGBB. The array has 256 entries whatever the table's length, so an 8-bit
    // index past a short table reads black rather than past the array.
    uint32_t colours[256] = {};  // the colour table as pixels
    int ncolours = 0;
    // Red, green and blue, in that order. They are used for 16-bit pixels, and for 32-bit ones
    // only with BI_BITFIELDS.
    uint32_t masks[3] = {0, 0, 0};
    size_t stride = 0;  // bytes a row (uncompressed)
    size_t rle_size = 0;  // bytes of run-length data (the header's image size)
};

// A count of 0 means a full table, and a larger count is cut to it: at 4 bits, 0 and 300 both give
// 16, while 5 gives 5. Above 8 bits the pixels hold their colours themselves, so no table is read.
int table_size(int bpp, DWORD used) {
    if (bpp > 8) return 0;
    int full = 1 << bpp;
    return used == 0 || static_cast<int>(used) > full ? full : static_cast<int>(used);
}

// Reads the header and colour table of a DIB. DIB_PAL_COLORS tables index the DC's
// palette.
bool dib_parse(const BITMAPINFO* info, UINT usage, const Dc* dc, Dib& d) {
    if (info == nullptr) return false;
    const BYTE* table;
    // Both header forms begin with their size, so it can be read before the form is known.
    bool core = info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER);
    DWORD used = 0;
    if (core) {
        const BITMAPCOREHEADER* c = reinterpret_cast<const BITMAPCOREHEADER*>(info);
        d.width = c->bcWidth;
        d.height = c->bcHeight;
        d.bpp = c->bcBitCount;
        table = reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPCOREHEADER);
    } else if (info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER)) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        d.width = h.biWidth;
        d.height = h.biHeight;
        d.bpp = h.biBitCount;
        d.compression = h.biCompression;
        used = h.biClrUsed;
        // The header's own size is used, not a fixed 40 bytes, so that a longer header is stepped
        // over.
        table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    } else {
        return false;
    }
    if (d.height < 0) {
        // The negated value would not fit in an int32_t, so it is refused before the sign is
        // turned.
        if (d.height == INT32_MIN) return false;
        d.height = -d.height;
        d.bottom_up = false;
    }
    if (d.width <= 0 || d.height <= 0 || d.width > 65536 || d.height > 65536) return false;
    if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32) return false;
    switch (d.compression) {
        case BI_RGB: break;
        // Runs say where a line ends, not where the data does: only the header's image
        // size keeps the decoder inside the caller's bytes, so it is required.
        case BI_RLE8:
        case BI_RLE4:
            if (d.bpp != (d.compression == BI_RLE8 ? 8 : 4) || !d.bottom_up || info->bmiHeader.biSizeImage == 0)
                return false;
            d.rle_size = info->bmiHeader.biSizeImage;
            break;
        case BI_BITFIELDS: {
            if (d.bpp != 16 && d.bpp != 32) return false;
            std::memcpy(d.masks, table, sizeof(d.masks));
            table += sizeof(d.masks);
            break;
        }
        default: return false;
    }
    // Plain 16-bit pixels carry no masks in the DIB; they are 5 bits each of red, green and blue,
    // with the top bit unused.
    if (d.compression == BI_RGB && d.bpp == 16) {
        d.masks[0] = 0x7C00;
        d.masks[1] = 0x03E0;
        d.masks[2] = 0x001F;
    }
    d.ncolours = table_size(d.bpp, used);
    for (int i = 0; i < d.ncolours; ++i) {
        if (usage == DIB_PAL_COLORS && dc != nullptr) {
            WORD idx;
            // Palette indexes take 2 bytes each in place of a colour. They are copied out because
            // the table need not be aligned.
            std::memcpy(&idx, table + 2 * i, 2);
            d.colours[i] = resolve_colour(*dc, PALETTEINDEX(idx));
        } else if (core) {
            // Core tables have 3 bytes an entry and the others 4, both with blue first.
            const BYTE* e = table + 3 * i;
            d.colours[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
        } else {
            const BYTE* e = table + 4 * i;
            d.colours[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
        }
    }
    // The row's bits are rounded up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 +
    // 31) / 32 = 3 units, so 12 bytes.
    d.stride = ((static_cast<size_t>(d.width) * d.bpp + 31) / 32) * 4;
    return true;
}

// Brings one masked channel to 8 bits. A wide one loses its low bits; a narrow one is scaled with
// rounding, so that its largest value becomes 255. With mask 0x7C00 the width is 5 and top is 31:
// a channel value of 16 gives (16 * 255 + 15) / 31 = 132. The early return for 8 bits or more also
// keeps the shift that makes top below 32.
uint32_t mask_channel(uint32_t v, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    int width = std::countr_one(mask >> shift);  // the run of ones; 32 for a full mask
    uint32_t c = (v & mask) >> shift;
    if (width >= 8) return (c >> (width - 8)) & 0xFF;
    uint32_t top = (1u << width) - 1;
    return (c * 255 + top / 2) / top;  // a narrow channel spans 0..255
}

// The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 is in byte 1, shifted
// down by 7 - 2 = 5; at 4 bits, x = 5 is the low half of byte 2. Neither x nor the row's length is
// checked, so the caller must keep x below the width and supply a full row.
uint32_t row_pixel(const Dib& d, const BYTE* row, int32_t x) {
    switch (d.bpp) {
        case 1: return d.colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
        case 4: return d.colours[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        case 8: return d.colours[row[x]];
        case 16: {
            uint32_t v = row[2 * x] | (static_cast<uint32_t>(row[2 * x + 1]) << 8);
            return (mask_channel(v, d.masks[0]) << 16) | (mask_channel(v, d.masks[1]) << 8) | mask_channel(v, d.masks[2]);
        }
        case 24: return (static_cast<uint32_t>(row[3 * x + 2]) << 16) | (static_cast<uint32_t>(row[3 * x + 1]) << 8) | row[3 * x];
        case 32: {
            uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            if (d.compression == BI_BITFIELDS)
                return (mask_channel(v, d.masks[0]) << 16) | (mask_channel(v, d.masks[1]) << 8) |
                       mask_channel(v, d.masks[2]);
            return v & 0xFFFFFF;
        }
    }
    return 0;
}

// Decodes run-length-encoded bits into one index a pixel (bottom-up rows); bits past the
// end of the data or of the picture are ignored, never read or written.
std::vector<uint8_t> rle_decode(const Dib& d, const BYTE* bits, size_t size) {
    // Pixels that the data skips, or never reaches, keep index 0.
    std::vector<uint8_t> idx(static_cast<size_t>(d.width) * static_cast<size_t>(d.height), 0);
    bool four = d.compression == BI_RLE4;
    int64_t x = 0, y = 0;
    size_t i = 0;
    // x moves on even when the pixel is dropped, so a run past the right edge is cut there and
    // does not wrap into the next row. x and y only grow from 0, so the upper bounds are the only
    // ones to check.
    auto put = [&](uint8_t v) {
        if (x < d.width && y < d.height) idx[static_cast<size_t>(y) * d.width + static_cast<size_t>(x)] = v;
        ++x;
    };
    while (i + 1 < size) {
        uint8_t count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            // In the 4-bit form the two halves of the value alternate, high half first: a count of
            // 5 with 0x37 gives 3, 7, 3, 7, 3.
            for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // delta
            // The two offset bytes must also lie inside the data. They are unsigned, so a delta
            // moves only right and on to later rows.
            if (i + 1 >= size) break;
            x += bits[i];
            y += bits[i + 1];
            i += 2;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            // For 4 bits and value 5, the pixels take (5 + 1) / 2 = 3 bytes, and i then moves by 4
            // to stay on a 16-bit boundary. A run that would reach past the data ends the decoding
            // before any of it is read.
            size_t bytes = four ? (value + 1u) / 2 : value;
            if (i + bytes > size) break;
            for (int k = 0; k < value; ++k) {
                uint8_t b = bits[i + (four ? static_cast<size_t>(k / 2) : static_cast<size_t>(k))];
                put(four ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
            }
            i += (bytes + 1) & ~size_t(1);
        }
        if (y >= d.height) break;
    }
    return idx;
}

// Calls fn(top_down_row, pixels) for the rows [first, first + count) of the DIB in its
// own order (row 0 first in memory).
template <typename Fn>
bool dib_rows(const Dib& d, const void* bits, int32_t first, int32_t count, Fn fn) {
    if (bits == nullptr) return false;
    std::vector<uint32_t> line(static_cast<size_t>(d.width));
    if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
        // Run-length rows have no fixed place in the data, so the whole picture is decoded and
        // first and count are not used: fn gets each row of the DIB.
        std::vector<uint8_t> idx = rle_decode(d, static_cast<const BYTE*>(bits), d.rle_size);
        for (int32_t r = 0; r < d.height; ++r) {
            for (int32_t x = 0; x < d.width; ++x)
                line[static_cast<size_t>(x)] = d.colours[idx[static_cast<size_t>(r) * d.width + static_cast<size_t>(x)] &
                                                         (d.ncolours ? 0xFF : 0)];
            fn(d.height - 1 - r, line.data());
        }
        return true;
    }
    const BYTE* base = static_cast<const BYTE*>(bits);
    for (int32_t k = 0; k < count; ++k) {
        int32_t r = first + k;
        if (r < 0 || r >= d.height) continue;
        // The bits begin with row first, not with row 0, so the offset counts from k. Rows outside
        // the DIB are skipped without being read.
        const BYTE* row = base + static_cast<size_t>(k) * d.stride;
        for (int32_t x = 0; x < d.width; ++x) line[static_cast<size_t>(x)] = row_pixel(d, row, x);
        // In a bottom-up DIB 10 rows high, row 0 in memory is handed on as row 9.
        fn(d.bottom_up ? d.height - 1 - r : r, line.data());
    }
    return true;
}

Bitmap* new_bitmap_for(const Dc* dc, int32_t width, int32_t height) {
    // A memory DC with a monochrome bitmap in it gives another monochrome bitmap. Otherwise, also
    // without a DC, the depth follows the screen's format.
    bool mono = dc != nullptr && dc->memory && dc->surf->mono;
    int bpp = 32;
    if (!mono) {
        switch (screen_format()) {
            case ScreenFormat::TrueColour: bpp = 32; break;
            case ScreenFormat::Palette256: bpp = 8; break;
            case ScreenFormat::Colours16: bpp = 4; break;
        }
    }
    return bitmap_new(width, height, mono ? 1 : bpp);
}

// Takes over the bitmap: when no handle can be had it is deleted here, so callers must not touch b
// after this. A null bitmap passes through as a null handle, which lets bitmap_new's result be
// given directly.
HBITMAP handle_for(Bitmap* b) {
    if (b == nullptr) return HBITMAP();
    uint32_t h = object_new(b);
    if (h == 0) delete b;
    return HBITMAP(h);
}

}  // namespace
}  // namespace kr::gdi

using namespace kr::gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
    if (planes != 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) return HBITMAP();
    Bitmap* b = bitmap_new(width, height, static_cast<int>(bpp));
    if (b == nullptr) return HBITMAP();
    if (bits != nullptr) {
        // Device-dependent rows, padded to 16 bits, top row first; 4 and 8 bits index the
        // 16 fixed colours and the reserved colours.
        size_t stride = ((static_cast<size_t>(width) * bpp + 15) / 16) * 2;
        // A Dib filled by hand lets row_pixel read these rows too. The stride differs from a
        // DIB's: 10 one-bit pixels take (10 + 15) / 16 * 2 = 2 bytes here, but 4 in a DIB.
        Dib d;
        d.width = width;
        d.height = height;
        d.bpp = static_cast<int>(bpp);
        d.stride = stride;
        d.colours[0] = 0;
        d.colours[1] = 0xFFFFFF;
        auto pixel = [](const PALETTEENTRY& e) {
            return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
        };
        if (bpp == 4)
            for (int i = 0; i < 16; ++i) d.colours[i] = pixel(sixteen_colours()[i]);
        if (bpp == 8) {
            const PALETTEENTRY* r = reserved_colours();
            // The reserved colours fill both ends of the 256: indexes 0 to 9 take r[0] to r[9],
            // and 246 to 255 take r[10] to r[19]. Those between have no fixed colour and read as
            // r[0].
            for (int i = 0; i < 256; ++i) d.colours[i] = pixel(i < 10 ? r[i] : i >= 246 ? r[i - 236] : r[0]);
        }
        if (bpp == 16) {
            d.masks[0] = 0x7C00;
            d.masks[1] = 0x03E0;
            d.masks[2] = 0x001F;
        }
        const BYTE* base = static_cast<const BYTE*>(bits);
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* out = b->surf.row(y);
            for (int32_t x = 0; x < width; ++x) out[x] = device_pixel(b->surf, row_pixel(d, base + y * stride, x));
        }
    }
    return handle_for(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (bm == nullptr) return HBITMAP();
    if (bm->bmBits == nullptr) return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, nullptr);
    // The given row width may be wider than the padded one: repack first.
    size_t stride = ((static_cast<size_t>(bm->bmWidth) * bm->bmBitsPixel + 15) / 16) * 2;
    if (bm->bmWidth <= 0 || bm->bmHeight <= 0 || static_cast<size_t>(bm->bmWidthBytes) < stride) return HBITMAP();
    std::vector<BYTE> rows(stride * static_cast<size_t>(bm->bmHeight));
    for (LONG y = 0; y < bm->bmHeight; ++y)
        std::memcpy(&rows[stride * static_cast<size_t>(y)], static_cast<const BYTE*>(bm->bmBits) + static_cast<size_t>(y) * bm->bmWidthBytes, stride);
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, rows.data());
}

// Rows of 32-bit surface pixels packed into device-independent rows of 1 to 32 bits a
// pixel; 4- and 8-bit pixels take the index of their nearest colour in the table (found
// once a colour: pictures hold few colours). A one-bit pixel is set by its index in the
// table, or, with no table, for any colour but black.
namespace {
struct pixel_packer {
    // Held by reference, so the table must outlive the packer. It must not change either, since
    // the indexes already found in nearest would no longer fit it.
    const std::vector<PALETTEENTRY>& table;
    std::unordered_map<uint32_t, uint8_t> nearest;

    uint8_t index_of(uint32_t px) {
        auto it = nearest.find(px);
        if (it != nearest.end()) return it->second;
        const auto i = static_cast<uint8_t>(nearest_entry(table.data(), static_cast<uint32_t>(table.size()), px));
        nearest.emplace(px, i);
        return i;
    }

    // The 1- and 4-bit cases only set bits in the row, so the caller must clear it first. The mask
    // is applied before anything else and decides whether a pixel's top byte counts.
    void row(BYTE* row, const uint32_t* src, int32_t width, int bpp, uint32_t mask) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t px = src[x] & mask;
            switch (bpp) {
                case 1:
                    if (table.empty() ? px != 0 : index_of(px) != 0) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
                    break;
                case 4: row[x >> 1] |= static_cast<BYTE>(index_of(px) << ((x & 1) ? 0 : 4)); break;
                case 8: row[x] = index_of(px); break;
                case 16: {
                    // Each channel keeps its top 5 bits: 0xFF8040 gives 31, 16 and 8, packed as
                    // 0x7E08 and stored low byte first.
                    const uint32_t v = (((px >> 19) & 0x1F) << 10) | (((px >> 11) & 0x1F) << 5) | ((px >> 3) & 0x1F);
                    row[2 * x] = static_cast<BYTE>(v);
                    row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                    break;
                }
                case 24:
                    row[3 * x] = static_cast<BYTE>(px);
                    row[3 * x + 1] = static_cast<BYTE>(px >> 8);
                    row[3 * x + 2] = static_cast<BYTE>(px >> 16);
                    break;
                case 32: std::memcpy(row + 4 * x, &px, 4); break;
            }
        }
    }
};
}  // namespace

LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits) {
    const Bitmap* b = object<Bitmap>(bitmap);
    if (b == nullptr || bits == nullptr || count <= 0) return 0;
    const int bpp = b->bits_per_pixel;
    const size_t stride = ((static_cast<size_t>(b->surf.width) * bpp + 15) / 16) * 2;
    if (stride == 0) return 0;
    // Only whole rows are copied: with a stride of 2, a count of 5 gives 2 rows, and 4 is
    // returned. Rows go out top first, as CreateBitmap reads them.
    const size_t rows = std::min<size_t>(static_cast<size_t>(count) / stride, static_cast<size_t>(b->surf.height));
    // The colours CreateBitmap gives 4- and 8-bit indexes, to find each pixel's index in.
    std::vector<PALETTEENTRY> table;
    if (bpp == 4) table.assign(sixteen_colours(), sixteen_colours() + 16);
    if (bpp == 8) {
        const PALETTEENTRY* r = reserved_colours();
        for (int i = 0; i < 256; ++i) table.push_back(i < 10 ? r[i] : i >= 246 ? r[i - 236] : r[0]);
    }
    // For 1 bit the table is empty, so the packer sets a bit for each pixel that is not black. The
    // mask drops the pixels' top byte, which would otherwise make a black pixel count as coloured.
    pixel_packer pack{table, {}};
    BYTE* out = static_cast<BYTE*>(bits);
    for (size_t y = 0; y < rows; ++y) {
        BYTE* row = out + y * stride;
        std::memset(row, 0, stride);
        pack.row(row, b->surf.row(static_cast<int32_t>(y)), b->surf.width, bpp, 0xFFFFFF);
    }
    return static_cast<LONG>(rows * stride);
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return HBITMAP();
    // A zero size gives a bitmap of one monochrome pixel instead of a failure.
    if (width == 0 || height == 0) return handle_for(bitmap_new(1, 1, 1));
    return handle_for(new_bitmap_for(dc, width, height));
}

HBITMAP CreateDIBSection(HDC h, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    // Cleared first, so that the caller has a null pointer after any failure; the address is given
    // out only once the handle exists.
    if (bits) *bits = nullptr;
    Dib d;
    // Only plain 32-bit sections without a file mapping are made, because the surface works
    // directly on the section's memory, with no conversion between them.
    if (section || !dib_parse(info, usage, dc_of(h), d) || d.bpp != 32 || d.compression != BI_RGB) return HBITMAP();
    size_t bytes = d.stride * static_cast<size_t>(d.height);
    void* mem = std::calloc(1, bytes);
    if (mem == nullptr) return HBITMAP();
    Bitmap* b = new Bitmap;
    b->kind = HandleKind::Bitmap;
    b->dib_section = true;
    b->dib_bits = mem;
    b->dib_header = info->bmiHeader;
    b->dib_header.biSizeImage = static_cast<DWORD>(bytes);
    b->bits_per_pixel = 32;
    uint32_t* px = static_cast<uint32_t*>(mem);
    b->surf.width = d.width;
    b->surf.height = d.height;
    // The surface counts rows from the top, so for a bottom-up section it starts at the last row
    // in memory and steps backwards. With width 2 and height 3, pixels is px + 4 and stride is -2:
    // row 0 is at px + 4, row 2 at px. The stride counts pixels, not bytes.
    if (d.bottom_up) {
        b->surf.pixels = px + static_cast<size_t>(d.height - 1) * d.width;
        b->surf.stride = -static_cast<ptrdiff_t>(d.width);
    } else {
        b->surf.pixels = px;
        b->surf.stride = d.width;
    }
    HBITMAP hb = handle_for(b);
    if (!hb) {
        std::free(mem);
        return hb;
    }
    if (bits) *bits = mem;
    return hb;
}

int SetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    Dc* dc = dc_of(h);
    Bitmap* b = object<Bitmap>(bitmap);
    Dib d;
    if (b == nullptr || !dib_parse(info, usage, dc, d)) return 0;
    int set = 0;
    dib_rows(d, bits, static_cast<int32_t>(start), static_cast<int32_t>(lines), [&](int32_t y, const uint32_t* line) {
        // Rows are placed by their distance from the DIB's top, and those below the bitmap are
        // neither written nor counted. A whole DIB of 10 rows set into a bitmap of 8 returns 8.
        if (y >= b->surf.height) return;
        uint32_t* out = b->surf.row(y);
        int32_t w = std::min(d.width, b->surf.width);
        for (int32_t x = 0; x < w; ++x) out[x] = device_pixel(b->surf, line[x]);
        ++set;
    });
    return set;
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    if (header == nullptr) return HBITMAP();
    LONG w = header->biWidth, ht = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // The core form has its sizes in narrower fields at other offsets, so they are read again
    // through its own type.
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
        const BITMAPCOREHEADER* c = reinterpret_cast<const BITMAPCOREHEADER*>(header);
        w = c->bcWidth;
        ht = c->bcHeight;
    }
    Dc* dc = dc_of(h);
    HDC screen;
    // Without a DC the screen's is borrowed to choose the depth. It is released only after
    // SetDIBits has used it.
    if (dc == nullptr) {
        screen = GetDC(HWND());
        dc = dc_of(screen);
    }
    HBITMAP b = handle_for(new_bitmap_for(dc, w, ht));
    // header gives the bitmap's size, while info describes the bits; they are separate arguments
    // and are read separately.
    if (b && (init & CBM_INIT)) SetDIBits(h ? h : screen, b, 0, static_cast<UINT>(ht), bits, info, usage);
    if (screen) ReleaseDC(HWND(), screen);
    return b;
}

int GetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
    Dc* dc = dc_of(h);
    Bitmap* b = object<Bitmap>(bitmap);
    if (dc == nullptr || b == nullptr || info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& hd = info->bmiHeader;
    // A bit count of 0 is a question about the format: the header is filled in and neither a
    // colour table nor pixels are written.
    if (hd.biBitCount == 0) {
        // Describe the bitmap only.
        hd.biWidth = b->surf.width;
        hd.biHeight = b->surf.height;
        hd.biPlanes = 1;
        hd.biBitCount = static_cast<WORD>(b->bits_per_pixel);
        hd.biCompression = BI_RGB;
        hd.biSizeImage = static_cast<DWORD>(((static_cast<size_t>(b->surf.width) * hd.biBitCount + 31) / 32) * 4 *
                                            static_cast<size_t>(b->surf.height));
        hd.biClrUsed = 0;
        hd.biClrImportant = 0;
        return b->surf.height;
    }
    int bpp = hd.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    if (hd.biWidth != b->surf.width) hd.biWidth = b->surf.width;
    // The sign of the caller's height chooses the row order and is kept. The size itself is
    // replaced by the bitmap's, so the caller must provide rows of that width.
    bool bottom_up = hd.biHeight >= 0;
    int32_t height = b->surf.height;
    hd.biHeight = bottom_up ? height : -height;
    hd.biPlanes = 1;
    hd.biCompression = BI_RGB;
    size_t stride = ((static_cast<size_t>(b->surf.width) * bpp + 31) / 32) * 4;
    hd.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
    // The colour table: black and white, the 16 fixed colours, or the DC's palette.
    std::vector<PALETTEENTRY> table;
    if (bpp == 1) {
        table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bpp == 4) {
        table.assign(sixteen_colours(), sixteen_colours() + 16);
    } else if (bpp == 8) {
        Palette* p = object<Palette>(dc->s.palette);
        if (p == nullptr) p = default_palette_object();
        table = p->entries;
        // An 8-bit table is always written with 256 entries, a shorter palette being filled up
        // with black, so the caller's info needs room for all of them.
        table.resize(256, PALETTEENTRY{0, 0, 0, 0});
    }
    hd.biClrUsed = 0;
    BYTE* colours = reinterpret_cast<BYTE*>(info) + hd.biSize;
    for (size_t i = 0; i < table.size(); ++i) {
        // With DIB_PAL_COLORS the table is simply 0, 1, 2 and so on, as 2-byte indexes. The pixels
        // are matched against the real colours in either case.
        if (usage == DIB_PAL_COLORS) {
            WORD idx = static_cast<WORD>(i);
            std::memcpy(colours + 2 * i, &idx, 2);
        } else {
            RGBQUAD q{table[i].peBlue, table[i].peGreen, table[i].peRed, 0};
            std::memcpy(colours + 4 * i, &q, 4);
        }
    }
    // The header and colour table are complete by now, so a call without a buffer still delivers
    // them.
    if (bits == nullptr) return height;
    pixel_packer pack{table, {}};
    BYTE* out = static_cast<BYTE*>(bits);
    int copied = 0;
    for (UINT k = 0; k < lines; ++k) {
        int32_t r = static_cast<int32_t>(start + k);
        if (r >= height) break;
        // For a bottom-up result of height 10, start 2 and 3 lines take surface rows 7, 6 and 5.
        // They are stored from the beginning of the buffer, since the row offset uses k alone.
        int32_t y = bottom_up ? height - 1 - r : r;
        BYTE* row = out + static_cast<size_t>(k) * stride;
        std::memset(row, 0, stride);
        // The full mask lets a 32-bit row keep the top byte of each surface pixel, which
        // GetBitmapBits clears.
        pack.row(row, b->surf.row(y), b->surf.width, bpp, 0xFFFFFFFF);
        ++copied;
    }
    return copied;
}

// A DIB decoded into a top-down surface (rows the bits do not hold stay unset).
static bool decode_dib(const Dib& d, const void* bits, int32_t first, int32_t count, std::vector<uint32_t>& store,
                       kr::Surface& s, int32_t& top, int32_t& bottom) {
    store.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height), 0);
    // The surface only points into store, so store must stay alive and unresized while s is in
    // use.
    s.pixels = store.data();
    s.width = d.width;
    s.height = d.height;
    s.stride = d.width;
    // top and bottom start crossed, so top >= bottom afterwards means that no row was decoded.
    // Otherwise they enclose the decoded rows, with bottom one past the last.
    top = d.height;
    bottom = 0;
    return dib_rows(d, bits, first, count, [&](int32_t y, const uint32_t* line) {
        std::memcpy(s.row(y), line, static_cast<size_t>(d.width) * 4);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    });
}

// A DIB decoded for drawing on a DC: rows [first, first + count) (count < 0: all), in the
// colours the DC's surface can show.
static bool decode_for(const Dc& dc, const BITMAPINFO* info, UINT usage, const void* bits, int32_t first, int32_t count,
                       Dib& d, std::vector<uint32_t>& store, kr::Surface& src, int32_t& top, int32_t& bottom) {
    if (!dib_parse(info, usage, &dc, d)) return false;
    if (!decode_dib(d, bits, first, count < 0 ? d.height : count, store, src, top, bottom)) return false;
    // Changed in place, so the pointer in src stays valid.
    for (uint32_t& p : store) p = device_pixel(*dc.surf, p);
    return true;
}

int StretchDIBits(HDC h, int x, int y, int width, int height, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    Dc* dc = dc_of(h);
    Dib d;
    std::vector<uint32_t> store;
    kr::Surface src;
    int32_t top, bottom;
    // A metafile DC is handled before any decoding, because the recorder takes the caller's own
    // DIB and coordinates.
    if (dc && dc->meta)
        return meta_stretch_dib(*dc, x, y, width, height, xs, ys, ws, hs, bits, info, usage, rop) ? hs : 0;
    if (dc == nullptr || !decode_for(*dc, info, usage, bits, 0, -1, d, store, src, top, bottom)) return 0;
    // The source rectangle of a bottom-up DIB is measured from its bottom row.
    int64_t sy0 = d.bottom_up ? static_cast<int64_t>(d.height) - ys - hs : ys;
    int64_t sy1 = d.bottom_up ? static_cast<int64_t>(d.height) - ys : static_cast<int64_t>(ys) + hs;
    DPoint d0 = dc_map(*dc, x, y), d1 = dc_map(*dc, x + width, y + height);
    if (!stretch_blit(*dc, d0, d1, &src, nullptr, DPoint{xs, sy0}, DPoint{static_cast<int64_t>(xs) + ws, sy1}, rop))
        return 0;
    return d.height;
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD width, DWORD height, int xs, int ys, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    Dc* dc = dc_of(h);
    Dib d;
    std::vector<uint32_t> store;
    kr::Surface src;
    int32_t top, bottom;
    if (dc == nullptr || !decode_for(*dc, info, usage, bits, static_cast<int32_t>(start), static_cast<int32_t>(lines),
                                     d, store, src, top, bottom) ||
        top >= bottom)
        return 0;
    int64_t sy0 = d.bottom_up ? static_cast<int64_t>(d.height) - ys - static_cast<int64_t>(height) : ys;
    int64_t sy1 = sy0 + static_cast<int64_t>(height);
    // Only the rows the bits held are drawn.
    int64_t cut0 = std::max<int64_t>(sy0, top), cut1 = std::min<int64_t>(sy1, bottom);
    if (cut0 >= cut1) return static_cast<int>(lines);
    // The destination moves down by as many rows as were cut from the top, 50 in that example, so
    // that a picture sent in bands has each band land in its place.
    DPoint d0 = dc_map(*dc, x, static_cast<int32_t>(y + (cut0 - sy0)));
    DPoint d1 = dc_map(*dc, static_cast<int32_t>(x + static_cast<int64_t>(width)), static_cast<int32_t>(y + (cut1 - sy0)));
    stretch_blit(*dc, d0, d1, &src, nullptr, DPoint{xs, cut0}, DPoint{static_cast<int64_t>(xs) + width, cut1}, SRCCOPY);
    return static_cast<int>(lines);
}
