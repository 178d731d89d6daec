// Helpers of the raster tests: a memory DC over a fresh bitmap, and pixel access.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "kr/screen.h"
#include "win32.h"

namespace gdi_test {

// A memory device context with a true-colour bitmap of w x h pixels, filled with `fill`.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    int w, h;

    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height) {
        HDC screen = GetDC(HWND());
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(HWND(), screen);
        old = SelectObject(dc, bitmap);
        clear(fill);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    const kr::Surface& surface() const { return *kr::bitmap_surface(bitmap); }
    // The pixel as a COLORREF.
    COLORREF at(int x, int y) const { return kr::colorref_of(surface().at(x, y)); }
    bool same_as(const Canvas& o) const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (surface().at(x, y) != o.surface().at(x, y)) return false;
        return true;
    }
    int count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += at(x, y) == c;
        return n;
    }
    // Fills with a pattern of many colours, so XOR and copy mistakes show.
    void noise() {
        uint32_t s = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                s = s * 1103515245u + 12345u;
                SetPixelV(dc, x, y, RGB((s >> 8) & 0xFF, (s >> 16) & 0xFF, (s >> 24) & 0xFF));
            }
    }
};

inline std::string ref_path(const char* name) { return std::string(KR_SOURCE_DIR) + "/tests/gdi/refs/" + name; }

}  // namespace gdi_test
