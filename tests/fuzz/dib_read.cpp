// The BMP/ICO/DIB reader on arbitrary bytes: it must refuse or read, never read outside
// what it is given, and a DIB it reads must hold its header, colour table and every row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "display/dib_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HGLOBAL dib = dib_from_bytes(data, size);
    if (dib == HGLOBAL()) return 0;
    BITMAPINFOHEADER h{};
    dib_info(dib, &h);
    const int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    const uint64_t bits = ((static_cast<uint64_t>(h.biBitCount) * static_cast<uint64_t>(h.biWidth) + 31) / 32) * 4 *
                          static_cast<uint64_t>(rows);
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
    const uint64_t need = sizeof h + static_cast<uint64_t>(dib_palette_size(p)) + (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS ? bits : 0);
    if (GlobalSize(dib) < need) std::abort();
    GlobalUnlock(dib);
    HPALETTE palette = dib_palette(dib);
    if (palette != HPALETTE()) DeleteObject(palette);
    GlobalFree(dib);
    return 0;
}
