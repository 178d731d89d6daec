// Any bytes taken as a Windows metafile and played into a small bitmap, once as they are
// and once scaled the way a picture is placed: refused, or played record by record, never
// read outside what it is given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win32.h"

// fontconfig keeps its font sets through offsets, not pointers: the leak checker cannot
// follow them from the program's configuration and takes them for leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly as long as the input
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    if (!mf) return 0;
    HDC dc = CreateCompatibleDC(HDC());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 48;
    info.bmiHeader.biHeight = 40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(HDC(), &info, DIB_RGB_COLORS, &bits, HANDLE(), 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PlayMetaFile(dc, mf);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 48, 40, nullptr);
    SetWindowExtEx(dc, 3000, 2000, nullptr);
    PlayMetaFile(dc, mf);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteMetaFile(mf);
    return 0;
}
