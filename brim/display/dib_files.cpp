// Device-independent bitmaps and the display image (see dib_files.h).
#include "display/dib_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/drawing_records.h"
#include "core/context_fields.h"
#include "core/file_layer.h"
#include "kr/files.h"

namespace {

// Reads bitmap and icon files into movable global blocks of a 40-byte header, colour table or
// masks and bits, and writes such blocks back as bitmap files. dib_header_from_bytes parses and
// checks, and dib_from_bytes adds the bits. bitmap_to_dib and dib_to_bitmap convert between these
// blocks and GDI bitmaps. read_dib_or_icon fills the one shared g_image, raster_image_release
// empties it, and view_image_file uses both to show a file in the current view, or saves the view
// to a file. Blocks returned to a caller are the caller's to free.
constexpr uint16_t kBm = 19778;            // "BM"
constexpr uint64_t kMaxImage = 256u << 20;  // larger images are refused, not allocated
constexpr uint64_t kMaxFile = kMaxImage + (1u << 20);

DisplayImage g_image{};

uint32_t u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The bytes are joined one by one because headers can sit at unaligned offsets, such as 14 after a
// file header. The top byte is made unsigned first, since 0x80 or more shifted by 24 does not fit
// an int.
uint32_t u32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Bytes of the bits: rows padded to 32 bits; a top-down image (negative height) has as
// many rows as a bottom-up one.
uint64_t image_bytes(uint32_t bit_count, int32_t width, int32_t height) {
    // The height is widened to 64 bits before its sign is turned, so the smallest int32 value
    // cannot overflow. A 24-bit image 5 wide and 3 high has 120 bits a row, padded to 4 words of
    // 32 bits, so its 3 rows take 48 bytes.
    const uint64_t rows = height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height)) : static_cast<uint64_t>(height);
    return ((static_cast<uint64_t>(bit_count) * static_cast<uint64_t>(width) + 31) / 32) * rows * 4;
}

BITMAPINFOHEADER header_of(const void* block) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, block, sizeof h);
    return h;
}

bool fail(std::string* error, const char* why) {
    if (error != nullptr) *error = why;
    return false;
}

// Checks a header read from a file and completes its image size and colour count.
bool header_check(BITMAPINFOHEADER& h, std::string* error) {
    const uint32_t bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(error, "unsupported bit count");
    // The limit of 32767 lets read_dib_or_icon keep the sizes in 16 bits. A negative height marks
    // a top-down image and is allowed; zero is not.
    if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight > 32767 || h.biHeight < -32767)
        return fail(error, "bad image size");
    const uint32_t c = h.biCompression;
    if (c > BI_BITFIELDS || (c == BI_RLE8 && bits != 8) || (c == BI_RLE4 && bits != 4) ||
        (c == BI_BITFIELDS && bits != 16 && bits != 32) || (c != BI_RGB && c != BI_BITFIELDS && h.biHeight < 0))
        return fail(error, "unsupported compression");
    const uint32_t most = bits <= 8 ? (1u << bits) : 256u;
    if (h.biClrUsed > most) return fail(error, "too many colours");
    const uint64_t need = image_bytes(bits, h.biWidth, h.biHeight);
    // Sizes within the limits above can still be far too large: 32767 by 32767 at 32 bits needs
    // about 4 GB. Testing here also means the cast below cannot lose bits.
    if (need > kMaxImage || h.biSizeImage > kMaxImage) return fail(error, "image too large");
    // Uncompressed rows are always read whole, whatever size the header gives.
    if (c == BI_RGB || c == BI_BITFIELDS || h.biSizeImage == 0) h.biSizeImage = static_cast<DWORD>(need);
    if (h.biClrUsed == 0) h.biClrUsed = static_cast<DWORD>(dib_num_colors(&h));
    return true;
}

HGLOBAL block_of(const void* data, size_t size) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
    if (g == HGLOBAL()) return g;
    std::memcpy(GlobalLock(g), data, size);
    GlobalUnlock(g);
    return g;
}

// Reads what remains of an open file (at most kMaxFile bytes) and goes back.
bool file_rest(HANDLE file, std::vector<uint8_t>* out, DWORD* start) {
    *start = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    if (*start == INVALID_SET_FILE_POINTER) return false;
    uint8_t buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        out->insert(out->end(), buffer, buffer + got);
        if (out->size() > kMaxFile) return false;
    }
    return true;
}

// The message boxes of the loader and the saver: warning icon, the system's caption. The
// text is built whole, so a long file name is never cut or overrun.
void image_box(const std::string& text) { MessageBox(HWND(), text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

DisplayImage& display_image() { return g_image; }

// Counts colour table entries. A 12-byte core header has no count field, so its bit count decides;
// otherwise a non-zero count in the header wins over the bit count. More than 8 bits without a
// count gives 0. The header's count is returned as it stands; header_check is what bounds it.
int32_t dib_num_colors(const void* header) {
    const uint8_t* p = static_cast<const uint8_t*>(header);
    uint32_t bits;
    if (u32(p) == sizeof(BITMAPCOREHEADER)) {
        bits = u16(p + 10);
    } else {
        const uint32_t used = u32(p + 32);
        if (used != 0) return static_cast<int32_t>(used);
        bits = u16(p + 14);
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Gives the room the tables take between header and bits: 3 bytes an entry after a core header,
// else 4. A full 8-bit table takes 1024, and a 16-bit image with masks and no table takes 12.
int32_t dib_palette_size(const void* header) {
    const uint8_t* p = static_cast<const uint8_t*>(header);
    if (u32(p) == sizeof(BITMAPCOREHEADER)) return dib_num_colors(header) * 3;
    // The three masks of a BI_BITFIELDS image sit where a colour table would.
    const int32_t masks = u32(p + 16) == BI_BITFIELDS ? 12 : 0;
    return dib_num_colors(header) * 4 + masks;
}

// Accepts a bitmap file, an icon file, or data that starts with the header itself. Whichever it
// is, the block made has a 40-byte header and 4-byte colour entries, and bits_at tells where in
// data the bits start. Only the header and tables are checked against size here; a caller that
// reads the bits must check that they fit.
HGLOBAL dib_header_from_bytes(const uint8_t* data, size_t size, size_t* bits_at, std::string* error) {
    size_t at = 0;
    size_t offset = 0;  // where a file header or icon entry puts the bits; 0 none
    bool icon = false;
    if (size >= 14 && u16(data) == kBm) {
        offset = u32(data + 10);
        at = 14;
    } else if (size >= 22 && u16(data) == 0 && u16(data + 2) == 1) {
        if (u16(data + 4) == 0) return fail(error, "icon without images"), HGLOBAL();
        at = u32(data + 6 + 12);
        icon = true;
    }
    // The start comes from the file, so it is compared with size before the subtraction, which
    // would otherwise wrap round. Twelve bytes are the shortest header accepted.
    if (at > size || size - at < 12) return fail(error, "short header"), HGLOBAL();
    BITMAPINFOHEADER h{};
    const uint32_t header_size = u32(data + at);
    size_t table_at;
    bool core = false;
    if (header_size == sizeof(BITMAPCOREHEADER)) {
        core = true;
        h.biSize = sizeof h;
        h.biWidth = static_cast<LONG>(u16(data + at + 4));
        h.biHeight = static_cast<LONG>(u16(data + at + 6));
        h.biPlanes = static_cast<WORD>(u16(data + at + 8));
        h.biBitCount = static_cast<WORD>(u16(data + at + 10));
        table_at = at + 12;
    } else if (header_size == sizeof(BITMAPINFOHEADER)) {
        if (size - at < 40) return fail(error, "short header"), HGLOBAL();
        const uint8_t* p = data + at;
        h.biSize = sizeof h;
        h.biWidth = static_cast<LONG>(u32(p + 4));
        h.biHeight = static_cast<LONG>(u32(p + 8));
        h.biPlanes = static_cast<WORD>(u16(p + 12));
        h.biBitCount = static_cast<WORD>(u16(p + 14));
        h.biCompression = u32(p + 16);
        h.biSizeImage = u32(p + 20);
        h.biXPelsPerMeter = static_cast<LONG>(u32(p + 24));
        h.biYPelsPerMeter = static_cast<LONG>(u32(p + 28));
        h.biClrUsed = u32(p + 32);
        h.biClrImportant = u32(p + 36);
        table_at = at + 40;
    } else {
        return fail(error, "header size is neither 12 nor 40"), HGLOBAL();
    }
    // An icon's image holds the colour bits and then the mask: its header counts both
    // in its height. Only the colour bits are the picture.
    if (icon) {
        if (h.biHeight < 2) return fail(error, "bad icon height"), HGLOBAL();
        h.biHeight /= 2;
        // The size in the file may count the mask as well, so it is cleared and header_check works
        // it out from the halved height: 64 rows in the header become 32.
        h.biSizeImage = 0;
    }
    if (core && h.biClrUsed == 0 && h.biBitCount <= 8) h.biClrUsed = static_cast<DWORD>(dib_num_colors(&h));
    if (!header_check(h, error)) return HGLOBAL();
    const size_t colours = h.biClrUsed;
    const size_t masks = h.biCompression == BI_BITFIELDS ? 3 : 0;
    const size_t entry = core ? 3 : 4;
    const size_t table_bytes = colours * entry + masks * 4;
    if (table_at > size || size - table_at < table_bytes) return fail(error, "short colour table"), HGLOBAL();
    std::vector<uint8_t> block(sizeof h + colours * 4 + masks * 4, 0);
    std::memcpy(block.data(), &h, sizeof h);
    // The block starts as zeros, so a 3-byte core entry widened to 4 bytes keeps 0 in its last
    // byte.
    for (size_t i = 0; i < colours; ++i) std::memcpy(block.data() + sizeof h + 4 * i, data + table_at + entry * i, entry);
    if (masks) std::memcpy(block.data() + sizeof h + colours * 4, data + table_at + colours * entry, 12);
    *bits_at = offset != 0 ? offset : table_at + table_bytes;
    HGLOBAL g = block_of(block.data(), block.size());
    if (g == HGLOBAL()) fail(error, "out of memory");
    return g;
}

HGLOBAL dib_read_header(HANDLE file) {
    std::vector<uint8_t> rest;
    DWORD start = 0;
    if (!file_rest(file, &rest, &start)) return HGLOBAL();
    size_t bits_at = 0;
    HGLOBAL g = dib_header_from_bytes(rest.data(), rest.size(), &bits_at);
    // SetFilePointer takes a signed 32-bit distance here, so bits placed beyond 0x7FFFFFFF count
    // as a failure. Reading has moved the file position, so it is put back to where it started.
    if (g == HGLOBAL() || bits_at > 0x7FFFFFFFu - start) {
        if (g != HGLOBAL()) GlobalFree(g);
        SetFilePointer(file, static_cast<LONG>(start), nullptr, FILE_BEGIN);
        return HGLOBAL();
    }
    SetFilePointer(file, static_cast<LONG>(start + bits_at), nullptr, FILE_BEGIN);
    return g;
}

// Takes the checked header block, makes sure the bits lie wholly inside the data, then grows the
// block and copies the bits in behind the header and tables. A failure frees the block and gives a
// null handle, so the caller owns something only on success.
HGLOBAL dib_from_bytes(const uint8_t* data, size_t size, std::string* error) {
    size_t bits_at = 0;
    HGLOBAL head = dib_header_from_bytes(data, size, &bits_at, error);
    if (head == HGLOBAL()) return head;
    const size_t head_size = GlobalSize(head);
    const size_t image = header_of(GlobalLock(head)).biSizeImage;
    GlobalUnlock(head);
    if (bits_at > size || size - bits_at < image) {
        GlobalFree(head);
        fail(error, "the bits are short");
        return HGLOBAL();
    }
    HGLOBAL dib = GlobalReAlloc(head, head_size + image, GMEM_MOVEABLE);
    // A failed GlobalReAlloc leaves the old block allocated, so head must still be freed.
    if (dib == HGLOBAL()) {
        GlobalFree(head);
        fail(error, "out of memory");
        return dib;
    }
    std::memcpy(static_cast<uint8_t*>(GlobalLock(dib)) + head_size, data + bits_at, image);
    GlobalUnlock(dib);
    return dib;
}

namespace {
bool read_whole(const char* file_name, std::vector<uint8_t>* out) {
    HANDLE f = CreateFile(file_name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD start = 0;
    const bool ok = file_rest(f, out, &start);
    CloseHandle(f);
    return ok;
}
}  // namespace

HGLOBAL read_dib_file(const char* file_name) {
    std::vector<uint8_t> data;
    if (file_name == nullptr || !read_whole(file_name, &data)) return HGLOBAL();
    return dib_from_bytes(data.data(), data.size());
}

void dib_info(HGLOBAL dib, BITMAPINFOHEADER* out) {
    BITMAPINFOHEADER h = header_of(GlobalLock(dib));
    GlobalUnlock(dib);
    if (h.biSizeImage == 0) h.biSizeImage = static_cast<DWORD>(image_bytes(h.biBitCount, h.biWidth, h.biHeight));
    if (h.biClrUsed == 0) h.biClrUsed = static_cast<DWORD>(dib_num_colors(&h));
    *out = h;
}

int16_t dib_write_file(const char* file_name, HGLOBAL dib, const char* mode_of) {
    if (dib == HGLOBAL() || file_name == nullptr) return 0;
    const size_t size = GlobalSize(dib);
    if (size < sizeof(BITMAPINFOHEADER) || size > kMaxFile) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
    std::vector<uint8_t> out;
    out.reserve(size + 14);
    put16(out, kBm);
    put32(out, static_cast<uint32_t>(size + 14));
    put16(out, 0);
    put16(out, 0);
    // The bits start after the 14-byte file header, the info header and the tables: with a full
    // 8-bit table that is 14 + 40 + 1024 = 1078.
    put32(out, static_cast<uint32_t>(14 + u32(p) + dib_palette_size(p)));
    out.insert(out.end(), p, p + size);
    GlobalUnlock(dib);
    kr::RewriteOptions options;
    options.mode_of = mode_of;
    return kr::rewrite_file_with(file_name, out.data(), out.size(), options) ? 1 : 0;
}

HPALETTE create_dib_palette(const void* header) {
    if (header == nullptr) return HPALETTE();
    const BITMAPINFOHEADER h = header_of(header);
    if (h.biSize != sizeof h) return HPALETTE();
    const int32_t colours = dib_num_colors(header);
    std::vector<uint8_t> mem(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    if (colours > 0) {
        const uint8_t* table = static_cast<const uint8_t*>(header) + sizeof h;
        lp->palNumEntries = static_cast<WORD>(std::min(colours, 256));
        for (int32_t i = 0; i < lp->palNumEntries; ++i)
            lp->palPalEntry[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
        return CreatePalette(lp);
    }
    // True-colour images share one palette for palette displays: red changes fastest in
    // steps of 32, then green in steps of 32, then blue 0, 64, 128, 192.
    if (h.biBitCount >= 16) {
        lp->palNumEntries = 256;
        // Entry 75, for example, has red step 75 % 8 = 3, green step 9 % 8 = 1 and blue step 75 /
        // 64 = 1, which gives 96, 32, 64.
        for (int i = 0; i < 256; ++i)
            lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>((i % 8) * 32), static_cast<BYTE>(((i / 8) % 8) * 32),
                                              static_cast<BYTE>((i / 64) * 64), 0};
        return CreatePalette(lp);
    }
    return HPALETTE();
}

HPALETTE dib_palette(HGLOBAL dib) {
    if (dib == HGLOBAL()) return HPALETTE();
    HPALETTE p = create_dib_palette(GlobalLock(dib));
    GlobalUnlock(dib);
    return p;
}

// Asks GDI twice: the first GetDIBits, without a bit buffer, completes the header, and the second
// fills the bits once the block has grown to the size learned. The palette stays selected over
// both calls. The bitmap must not be selected into a device context meanwhile. A bit count of 0
// takes the bitmap's own depth.
HGLOBAL bitmap_to_dib(HBITMAP bitmap, DWORD compression, WORD bit_count, HPALETTE palette) {
    BITMAP bm{};
    if (bitmap == HBITMAP() || GetObject(bitmap, sizeof bm, &bm) == 0) return HGLOBAL();
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = bit_count != 0 ? bit_count : static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    h.biCompression = compression;
    HDC dc = GetDC(HWND());
    HPALETTE old = SelectPalette(dc, palette != HPALETTE() ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    RealizePalette(dc);
    const size_t head_size = sizeof h + static_cast<size_t>(dib_palette_size(&h));
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, head_size);
    bool ok = dib != HGLOBAL();
    if (ok) {
        std::memcpy(GlobalLock(dib), &h, sizeof h);
        ok = GetDIBits(dc, bitmap, 0, static_cast<UINT>(h.biHeight), nullptr, static_cast<LPBITMAPINFO>(GlobalLock(dib)), DIB_RGB_COLORS) != 0;
        GlobalUnlock(dib);
        GlobalUnlock(dib);
    }
    if (ok) {
        h = header_of(GlobalLock(dib));
        GlobalUnlock(dib);
        if (h.biSizeImage == 0) {
            h.biSizeImage = static_cast<DWORD>(image_bytes(h.biBitCount, h.biWidth, h.biHeight));
            // When GDI gives no size for a compressed image, half as much again as the
            // uncompressed size is reserved, because run-length coding can make rows longer.
            if (compression != BI_RGB) h.biSizeImage = h.biSizeImage * 3 / 2;
        }
        HGLOBAL bigger = GlobalReAlloc(dib, head_size + h.biSizeImage, GMEM_MOVEABLE);
        ok = bigger != HGLOBAL();
        if (ok) {
            dib = bigger;
            uint8_t* p = static_cast<uint8_t*>(GlobalLock(dib));
            ok = GetDIBits(dc, bitmap, 0, static_cast<UINT>(h.biHeight), p + head_size, reinterpret_cast<LPBITMAPINFO>(p),
                           DIB_RGB_COLORS) != 0;
            GlobalUnlock(dib);
        }
    }
    SelectPalette(dc, old, FALSE);
    ReleaseDC(HWND(), dc);
    if (!ok && dib != HGLOBAL()) {
        GlobalFree(dib);
        dib = HGLOBAL();
    }
    return dib;
}

// Makes a device bitmap and also paints the image on dc. With stretch 1 and a current view the
// image fills the view's width and height; otherwise it goes at its own size to the top-left
// corner. Nothing is painted when the bitmap cannot be made. The caller owns the bitmap returned.
HBITMAP dib_to_bitmap(HGLOBAL dib, HPALETTE palette, HDC dc, int16_t stretch) {
    if (dib == HGLOBAL() || dc == HDC()) return HBITMAP();
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
    const BITMAPINFOHEADER h = header_of(p);
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(p);
    // For the shared image the table may hold 2-byte palette indices, but the bits were not moved,
    // so their offset still counts full-size entries.
    const uint8_t* bits = p + h.biSize + dib_palette_size(p);
    // read_dib_or_icon rewrites the table of the shared image as palette indices, and GDI must
    // then read it as 16-bit indices; the tables of other blocks are read as colours.
    const UINT usage = g_image.palette_indices && g_image.dib == dib ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    HPALETTE old = HPALETTE();
    if (palette != HPALETTE()) {
        old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    HBITMAP bitmap = CreateDIBitmap(dc, &h, CBM_INIT, bits, info, usage);
    if (bitmap != HBITMAP()) {
        const int32_t rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        if (stretch == 1 && cur_krv != nullptr)
            StretchDIBits(dc, 0, 0, cur_krv->width, cur_krv->height, 0, 0, h.biWidth, rows, bits, info, usage, SRCCOPY);
        else
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(h.biWidth), static_cast<DWORD>(rows), 0, 0, 0,
                              static_cast<UINT>(rows), bits, info, usage);
    }
    if (palette != HPALETTE()) SelectPalette(dc, old, FALSE);
    GlobalUnlock(dib);
    return bitmap;
}

// Empties g_image however much of it was filled: null handles are passed over, so it can follow a
// half-finished load or run twice in a row. The header is compared with dib so that one block held
// in both is not freed twice. file_name is left alone, because read_dib_or_icon sets it before
// calling this.
void raster_image_release() {
    DisplayImage& m = g_image;
    if (m.palette != HPALETTE()) DeleteObject(m.palette);
    if (m.bitmap != HBITMAP()) DeleteObject(m.bitmap);
    if (m.header != HGLOBAL() && m.header != m.dib) GlobalFree(m.header);
    if (m.dib != HGLOBAL()) GlobalFree(m.dib);
    m.palette = HPALETTE();
    m.bitmap = HBITMAP();
    m.dib = m.header = HGLOBAL();
    m.palette_indices = m.loaded = 0;
    m.width = m.height = 0;
    m.bits_at = 0;
    m.rect = RECT{0, 0, 0, 0};
}

// Loads a file into g_image and paints it on dc. The old image goes first, then the header,
// palette, full block and bitmap are made in that order. Gives 1, or 0 after a message box, and
// then g_image holds no image.
int16_t read_dib_or_icon(const char* file_name, HDC dc, int16_t stretch) {
    DisplayImage& m = g_image;
    // The copy lets a caller pass g_image's own file_name, which snprintf could not both read and
    // write. The full name is also what gets opened, even where the field cuts it short.
    const std::string name = file_name != nullptr ? file_name : "";
    std::snprintf(m.file_name, sizeof m.file_name, "%s", name.c_str());
    raster_image_release();
    std::vector<uint8_t> data;
    if (!read_whole(name.c_str(), &data)) {
        image_box("Can't open file '" + name + "'");
        return 0;
    }
    size_t bits_at = 0;
    m.header = dib_header_from_bytes(data.data(), data.size(), &bits_at);
    if (m.header == HGLOBAL()) {
        image_box(name + " is not a Legitimate DIB or ICON File!");
        return 0;
    }
    m.bits_at = static_cast<DWORD>(bits_at);
    const BITMAPINFOHEADER h = header_of(GlobalLock(m.header));
    GlobalUnlock(m.header);
    m.width = static_cast<int16_t>(h.biWidth);
    m.height = static_cast<int16_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    m.palette = dib_palette(m.header);
    if (m.palette == HPALETTE()) {
        image_box("CreatePalette() Failed");
        raster_image_release();
        return 0;
    }
    m.dib = dib_from_bytes(data.data(), data.size());
    if (m.dib == HGLOBAL()) {
        image_box(h.biCompression != BI_RGB ? "Could not load RLE!" : name + " is not a Legitimate DIB or ICON File!");
        raster_image_release();
        return 0;
    }
    // Colour images show through the palette: the colour table becomes its indices.
    if (h.biBitCount <= 8) {
        // Only m.dib is rewritten; m.header keeps the real colours. DIB_PAL_COLORS reads 16-bit
        // indices, low byte first, so entry 5 becomes the bytes 5 and 0.
        uint8_t* table = static_cast<uint8_t*>(GlobalLock(m.dib)) + sizeof h;
        const int32_t n = dib_num_colors(&h);
        for (int32_t i = 0; i < n; ++i) {
            table[2 * i] = static_cast<uint8_t>(i);
            table[2 * i + 1] = static_cast<uint8_t>(i >> 8);
        }
        GlobalUnlock(m.dib);
        m.palette_indices = 1;
    }
    m.loaded = 1;
    // With no_bitmap set nothing is painted on dc either, since dib_to_bitmap does both.
    if (!m.no_bitmap) {
        m.bitmap = dib_to_bitmap(m.dib, m.palette, dc, stretch);
        if (m.bitmap == HBITMAP()) {
            image_box("Could not create bitmap!");
            raster_image_release();
            return 0;
        }
    }
    return 1;
}

// The palette a saved view is written with: the drawing's own 256 colours, so that
// everything drawn in them is saved exactly.
HPALETTE view_palette() {
    if (cur_krd == nullptr) return HPALETTE();
    std::vector<uint8_t> mem(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        const COLORREF c = cur_krd->colors[i];
        lp->palPalEntry[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return CreatePalette(lp);
}

// With read set, loads the file and stretches it over the current view; otherwise saves the view's
// pixels as an 8-bit bitmap file. Gives 0 or -99. Both paths release g_image at the end, so an
// image loaded earlier is dropped, and the one just read lives on only as pixels in the view.
int16_t view_image_file(const char* file_name, int16_t read) {
    krv* v = cur_krv;
    if (v == nullptr || v->dc == HDC()) return -99;
    int16_t result = 0;
    if (read) {
        const bool copy = v->offscreen != HBITMAP() && v->dc2 != HDC();
        if (read_dib_or_icon(file_name, copy ? v->dc2 : v->dc, 1) != 1)
            result = -99;
        else if (copy)
            BitBlt(v->dc, 0, 0, v->width, v->height, v->dc2, 0, 0, SRCCOPY);
    } else {
        HPALETTE palette = view_palette();
        HDC memory = CreateCompatibleDC(v->dc);
        HBITMAP shot = CreateCompatibleBitmap(v->dc, v->width, v->height);
        HGDIOBJ old = SelectObject(memory, shot);
        const bool copy = v->offscreen != HBITMAP() && v->dc2 != HDC();
        BitBlt(memory, 0, 0, v->width, v->height, copy ? v->dc2 : v->dc, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory context before bitmap_to_dib, because GetDIBits needs
        // a bitmap that is not selected into one.
        SelectObject(memory, old);
        DeleteDC(memory);
        HGLOBAL dib = bitmap_to_dib(shot, BI_RGB, 8, palette);
        if (dib == HGLOBAL() || dib_write_file(file_name, dib) != 1) {
            // The error code is fetched before the message box can change it; when no DIB was
            // made, lack of memory is given as the cause.
            const DWORD cause = dib == HGLOBAL() ? static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY) : GetLastError();
            image_box(std::string("Unable to save the specified file: ") + file_failure_cause(cause) + "\n" + file_name);
            result = -99;
        }
        if (dib != HGLOBAL()) GlobalFree(dib);
        DeleteObject(shot);
        if (palette != HPALETTE()) DeleteObject(palette);
    }
    raster_image_release();
    return result;
}
