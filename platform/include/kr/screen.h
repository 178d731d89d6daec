// Pixel surfaces and the one virtual screen.
//
// Every picture is a 32-bit surface: one uint32_t a pixel, 0x00RRGGBB (blue in the low
// byte, as a 32-bit DIB holds it). The screen is such a surface (1280x1024 at 96 dpi
// unless the host says otherwise), shown by the headless and SDL drivers; it records
// which parts changed since they were last shown, so a driver repaints only those.
// Bitmaps are surfaces too (bitmap_surface gives tests and drivers their pixels).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/types.h"

namespace kr {

struct Surface {
    uint32_t* pixels = nullptr;  // row 0, the top row
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;        // pixels from one row to the next; negative for bottom-up memory
    bool mono = false;           // a monochrome bitmap: every pixel black or white
    bool track_changes = false;  // the screen: drawing records the changed region

    uint32_t* row(int32_t y) const { return pixels + y * stride; }
    uint32_t at(int32_t x, int32_t y) const { return row(y)[x]; }
};

inline constexpr uint32_t pixel_of(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline constexpr COLORREF colorref_of(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// The kinds of display the screen can pretend to be. True colour is the default; the
// others exist so that the system's palette and few-colour code paths can be tested.
enum class ScreenFormat {
    TrueColour,  // 32 bits a pixel, no palette
    Palette256,  // 8 bits a pixel through a 256-entry system palette (20 entries reserved)
    Colours16,   // 4 bits a pixel, the 16 fixed colours, no palette
};

// Sets the screen's size and density and clears it to black. Device contexts onto the
// old screen stay valid and draw into the new one.
void screen_init(int32_t width, int32_t height, int32_t dpi = 96);
// The screen (made at the default size on first use).
Surface& screen_surface();
int32_t screen_dpi();
// Switches the kind of display (and resets the system palette to its reserved colours).
void screen_set_format(ScreenFormat format);
ScreenFormat screen_format();

// The changed region: disjoint rectangles covering everything drawn on the screen since
// the last call, which clears the record.
std::vector<RECT> screen_take_changes();
bool screen_has_changes();
void screen_mark_changed(const RECT& rect);

// A device context onto the screen, for the window system (GetDC and BeginPaint are
// built on it): device (0, 0) is `origin` on the screen, and drawing reaches only the
// part of the screen that `visible` covers (screen coordinates; NULL: the whole screen;
// the region is copied). Release it with screen_dc_release.
HDC screen_dc_create(POINT origin, HRGN visible);
// Moves a screen device context or changes its visible part (a window moved or was
// uncovered); its clip region and drawing state stay.
bool screen_dc_set_visible(HDC dc, POINT origin, HRGN visible);
bool screen_dc_release(HDC dc);

// The surface a device context draws into (the screen or its selected bitmap), or NULL.
const Surface* dc_surface(HDC dc);
// The surface of a bitmap, or NULL.
const Surface* bitmap_surface(HBITMAP bitmap);

}  // namespace kr
