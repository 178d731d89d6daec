// A packed DIB (header, colour table, bits) from arbitrary bytes, drawn with StretchDIBits
// and SetDIBits: refused or drawn, never read outside what it is given. The calls trust
// their caller for the size of the bits, as Win32 does, so the target gives them as many
// bytes as the header asks for, and no more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "win32.h"

namespace {

// A memory DC drawing into a DIB section, made and freed for each input.
struct Target {
    HDC dc;
    HBITMAP bitmap;
    Target() {
        dc = CreateCompatibleDC(HDC());
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 48;
        info.bmiHeader.biHeight = 40;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(HDC(), &info, DIB_RGB_COLORS, &bits, HANDLE(), 0);
        SelectObject(dc, bitmap);
    }
    ~Target() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    bool core = h.biSize == sizeof(BITMAPCOREHEADER);
    int64_t width, height, bpp;
    size_t header, entry;
    if (core) {
        BITMAPCOREHEADER c;
        std::memcpy(&c, data, sizeof c);
        width = c.bcWidth;
        height = c.bcHeight;
        bpp = c.bcBitCount;
        header = sizeof c;
        entry = 3;
    } else {
        if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 256) return 0;
        width = h.biWidth;
        height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
        bpp = h.biBitCount;
        header = h.biSize;
        entry = 4;
    }
    if (width <= 0 || height <= 0 || width * height > (1 << 20) || bpp <= 0 || bpp > 32) return 0;
    size_t colours = 0;
    if (bpp <= 8) {
        size_t full = size_t(1) << bpp;
        colours = core || h.biClrUsed == 0 || h.biClrUsed > full ? full : h.biClrUsed;
    }
    size_t table = colours * entry + (!core && h.biCompression == BI_BITFIELDS ? 12 : 0);
    size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
    bool rle = !core && (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4);
    size_t need = rle ? h.biSizeImage : stride * static_cast<size_t>(height);
    if (size < header + table || size - header - table < need) return 0;
    // The header and table at an aligned address; the bits exactly as long as asked.
    std::vector<uint8_t> info(data, data + header + table);
    info.resize(info.size() + sizeof(RGBQUAD), 0);  // BITMAPINFO names one colour even when there is none
    std::vector<uint8_t> bits(data + header + table, data + header + table + need);
    const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    Target t;
    StretchDIBits(t.dc, 0, 0, 48, 40, 0, 0, static_cast<int>(width), static_cast<int>(height),
                  bits.empty() ? nullptr : bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
    SetDIBits(t.dc, t.bitmap, 0, static_cast<UINT>(height), bits.empty() ? nullptr : bits.data(), bi,
              DIB_RGB_COLORS);
    return 0;
}
