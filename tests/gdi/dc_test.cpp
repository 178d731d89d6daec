// Device contexts: objects and saved states, mapping modes, palettes and device kinds,
// the screen and its changed region.
#include <algorithm>
#include <vector>

#include "gdi/gdi_internal.h"
#include "gdi_test_util.h"
#include "kr/driver.h"
#include "kr/handles.h"
#include "kr/png.h"

using gdi_test::Canvas;

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Puts the screen back to true colour when a test ends.
struct ScreenFormatScope {
    // Declared ahead of the Canvas in its block, so the canvas is created while the format is in
    // force and destroyed before it ends. The destructor sets true colour whatever was there
    // before, so two of these cannot be nested.
    explicit ScreenFormatScope(kr::ScreenFormat f) { kr::screen_set_format(f); }
    ~ScreenFormatScope() { kr::screen_set_format(kr::ScreenFormat::TrueColour); }
};
}  // namespace

TEST(Screen, ThePolylinesDrawnOnTheScreenAreWithinItsChanges) {
    // Every pixel a polyline changes on the screen lies within the changes recorded, for
    // each way a solid thin polyline is drawn: its points read straight (long and short
    // segments), through a window's offset, through a mapping that doubles them (the points
    // mapped first), one that leaves the clip
    // part way (the rest drawn the general way), and points all in one place.
    kr::screen_init(200, 150);
    HDC whole = GetDC(HWND());
    // The origin shifts everything drawn through this DC: a window point (4, 4) lands on the
    // screen at (34, 24).
    HDC win = kr::screen_dc_create(POINT{30, 20}, HRGN());
    const kr::Surface& s = kr::screen_surface();
    struct Case {
        const char* name;
        bool window, doubled;
        std::vector<POINT> pts;
    } cases[] = {
        {"short segments", false, false, {{10, 10}, {12, 11}, {11, 14}, {15, 9}, {13, 13}, {9, 12}}},
        {"long segments", false, false, {{5, 140}, {190, 3}, {100, 120}, {60, 60}}},
        {"through a window", true, false, {{4, 4}, {7, 90}, {120, 2}, {121, 3}}},
        {"a doubling mapping", false, true, {{25, 25}, {40, 26}, {35, 50}, {26, 27}}},
        {"leaving the clip", true, false, {{10, 10}, {40, 30}, {300, 60}, {20, 100}}},
        {"points in one place", false, false, {{40, 40}, {40, 40}, {40, 40}}},
    };
    for (const Case& c : cases) {
        // White is written straight into the surface's rows, so each pixel the black pen touches
        // differs from the copy taken below.
        for (int y = 0; y < s.height; ++y) std::fill(s.row(y), s.row(y) + s.width, kr::pixel_of(kWhite));
        // Drops what earlier cases recorded. Without this, an old rectangle could cover a pixel
        // the polyline failed to report.
        kr::screen_take_changes();
        // The copy takes whole strides, not just the visible width, so that y * stride + x finds
        // the same pixel in it as in the surface.
        std::vector<uint32_t> before(s.pixels, s.pixels + static_cast<size_t>(s.stride) * s.height);
        HDC dc = c.window ? win : whole;
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (c.doubled) {
            // The mode comes before the extents, because MM_TEXT has fixed extents and ignores
            // attempts to set them. With 1 to 2, the point (35, 50) is drawn at (70, 100).
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 1, 1, nullptr);
            SetViewportExtEx(dc, 2, 2, nullptr);
        }
        Polyline(dc, c.pts.data(), static_cast<int>(c.pts.size()));
        // Both DCs serve several cases, so the doubling must not carry over into the next one.
        SetMapMode(dc, MM_TEXT);
        const std::vector<RECT> changes = kr::screen_take_changes();
        int changed = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                if (s.row(y)[x] == before[static_cast<size_t>(y) * s.stride + x]) continue;
                ++changed;
                bool within = false;
                // The right and bottom edges are exclusive, as in any RECT. One rectangle holding
                // the pixel is enough.
                for (const RECT& r : changes) within = within || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                ASSERT_TRUE(within) << c.name << ": " << x << "," << y;
            }
        // A case must change something exactly when its first two points differ in x. The three
        // points at (40, 40) have no length and must draw nothing. A new case that begins with a
        // vertical segment would wrongly be expected to draw nothing.
        EXPECT_EQ(changed > 0, c.pts[0].x != c.pts[1].x) << c.name;
    }
    EXPECT_TRUE(kr::screen_dc_release(win));
    ReleaseDC(HWND(), whole);
    // The screen is shared by the whole process, so the small size must not stay behind for the
    // next test.
    kr::screen_init(1280, 1024);
}

TEST(Objects, SelectReturnsThePreviousAndDeleteWaitsForTheLastHolder) {
    Canvas c(10, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ first = SelectObject(c.dc, red);
    EXPECT_EQ(first, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(NULL_PEN)), HGDIOBJ(red));
    // The pen has to be selected again here, since the delete below is only deferred while a DC
    // holds it.
    SelectObject(c.dc, red);
    // Deleting a selected pen marks it; the DC keeps drawing with it until it lets go.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), 0u);
    MoveToEx(c.dc, 0, 5, nullptr);
    // LineTo leaves out its end point, and x = 10 is already past the canvas, so the line fills x
    // 0 to 9 of row 5.
    LineTo(c.dc, 10, 5);
    EXPECT_EQ(c.at(3, 5), RGB(255, 0, 0));
    // The deleted pen still counts here, although its handle already reports no type. The count
    // drops by one only when the DC selects another pen.
    uint32_t pens = kr::handle_count(HandleKind::Pen);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(kr::handle_count(HandleKind::Pen), pens - 1);
    // Stock objects survive DeleteObject; a dead handle is refused.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_FALSE(SelectObject(c.dc, red));
    EXPECT_FALSE(DeleteObject(red));

    LOGPEN lp;
    HPEN dash = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    ASSERT_EQ(GetObject(dash, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    DeleteObject(dash);
    BITMAP bm;
    ASSERT_EQ(GetObject(c.bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // A bitmap is selected into one memory DC at a time.
    HDC other = CreateCompatibleDC(c.dc);
    EXPECT_FALSE(SelectObject(other, c.bitmap));
    DeleteDC(other);
}

// Saved states form a stack: a negative level counts back from the newest, a positive one names a
// level and discards it with all those above it.
TEST(Objects, SaveAndRestoreDc) {
    Canvas c(40, 40);
    int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(c.dc, red);
    SetROP2(c.dc, R2_XORPEN);
    SetViewportOrgEx(c.dc, 10, 10, nullptr);
    // Clip coordinates are logical, so with the origin just moved this keeps device pixels 10 to
    // 14 each way.
    IntersectClipRect(c.dc, 0, 0, 5, 5);
    EXPECT_EQ(SaveDC(c.dc), 2);
    // Made after the second save, so this is the only change the relative restore undoes. The XOR
    // mode came before that save and survives it.
    SetBkColor(c.dc, RGB(1, 1, 1));
    EXPECT_TRUE(RestoreDC(c.dc, -1));  // back to level 1's changes
    EXPECT_EQ(GetBkColor(c.dc), kWhite);
    EXPECT_EQ(GetROP2(c.dc), R2_XORPEN);
    EXPECT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    RECT box;
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.right, 40);
    POINT org;
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_FALSE(RestoreDC(c.dc, 1));  // no such level any more
    // The restore has put the black stock pen back, so the red one is no longer held and goes at
    // once.
    DeleteObject(red);
}

// Each case follows device = (logical - window origin) * viewport extent / window extent +
// viewport origin. In the second, x is 500 * 100 / 1000 = 50 and y is 250 * -100 / 1000 + 100 =
// 75.
TEST(Mapping, ModesOriginsAndExtents) {
    Canvas c(100, 100);
    struct Case {
        int mode;
        POINT win_org, view_org;
        SIZE win_ext, view_ext;
        POINT in, out;
    } cases[] = {
        {MM_TEXT, {5, 5}, {20, 30}, {1, 1}, {1, 1}, {10, 10}, {25, 35}},
        {MM_ANISOTROPIC, {0, 0}, {0, 100}, {1000, 1000}, {100, -100}, {500, 250}, {50, 75}},
        {MM_ANISOTROPIC, {100, 0}, {0, 0}, {10, 20}, {30, 20}, {110, 20}, {30, 20}},
        // Isotropic keeps one scale: the viewport's larger extent shrinks to 50.
        {MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {50, 80}, {100, 100}, {50, 50}},
    };
    for (const Case& k : cases) {
        SetMapMode(c.dc, k.mode);
        SetWindowOrgEx(c.dc, k.win_org.x, k.win_org.y, nullptr);
        SetViewportOrgEx(c.dc, k.view_org.x, k.view_org.y, nullptr);
        // The window extent goes before the viewport extent, because the isotropic mode fits the
        // viewport to the window's proportions when the viewport is set.
        SetWindowExtEx(c.dc, k.win_ext.cx, k.win_ext.cy, nullptr);
        SetViewportExtEx(c.dc, k.view_ext.cx, k.view_ext.cy, nullptr);
        POINT p = k.in;
        LPtoDP(c.dc, &p, 1);
        EXPECT_EQ(p.x, k.out.x) << k.mode;
        EXPECT_EQ(p.y, k.out.y) << k.mode;
        // The way back is exact because the numbers in the cases divide evenly: (75 - 100) * 1000
        // / -100 gives 250 again.
        DPtoLP(c.dc, &p, 1);
        EXPECT_EQ(p.x, k.in.x) << k.mode;
        EXPECT_EQ(p.y, k.in.y) << k.mode;
    }
    // Drawing follows the mapping: a pixel at logical (500, 250) lands at (50, 75).
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    SetViewportOrgEx(c.dc, 0, 100, nullptr);
    SetWindowExtEx(c.dc, 1000, 1000, nullptr);
    SetViewportExtEx(c.dc, 100, -100, nullptr);
    SetPixel(c.dc, 500, 250, kBlack);
    EXPECT_EQ(c.at(50, 75), kBlack);
    SetMapMode(c.dc, MM_LOMETRIC);  // 0.1 mm, y up: 254 units an inch of 96 pixels
    // The origin left at y = 100 by the drawing above would otherwise turn the expected 96 into
    // 196.
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    POINT q{254, -254};
    LPtoDP(c.dc, &q, 1);
    EXPECT_EQ(q.x, 96);
    EXPECT_EQ(q.y, 96);
}

TEST(Palettes, IndexColoursOnBothKindsOfDisplay) {
    // LOGPALETTE already contains one entry, so three more make room for four.
    BYTE buf[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)];
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf);
    lp->palVersion = 0x300;
    lp->palNumEntries = 4;
    PALETTEENTRY e[4] = {{0, 0, 0, 0}, {10, 20, 30, 0}, {200, 100, 50, 0}, {1, 2, 3, 0}};
    for (int i = 0; i < 4; ++i) lp->palPalEntry[i] = e[i];
    HPALETTE pal = CreatePalette(lp);
    ASSERT_TRUE(pal);
    // Entry 2 differs by 10 in each channel, far less than the dark entries do.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 110, 40)), 2u);
    PALETTEENTRY back[4];
    // Ten are asked for from index 1, but only entries 1 to 3 exist, so back[0] holds entry 1.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 10, back), 3u);
    EXPECT_EQ(back[0].peGreen, 20);

    {
        // True colour: PALETTEINDEX names the selected palette's entry; RGB is itself.
        Canvas c(8, 8);
        EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
        EXPECT_EQ(GetDeviceCaps(c.dc, SIZEPALETTE), 0);
        EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 32);
        SelectPalette(c.dc, pal, FALSE);
        RealizePalette(c.dc);
        EXPECT_EQ(SetPixel(c.dc, 1, 1, PALETTEINDEX(1)), RGB(10, 20, 30));
        EXPECT_EQ(c.at(1, 1), RGB(10, 20, 30));
        EXPECT_EQ(GetNearestColor(c.dc, RGB(10, 20, 31)), RGB(10, 20, 31));
        EXPECT_EQ(GetSystemPaletteEntries(c.dc, 0, 256, nullptr), 0u);
        // The default palette goes back in so that the shared one is not held by this canvas when
        // it is deleted at the end.
        SelectPalette(c.dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    }
    {
        // A palette display: plain RGB colours take the nearest reserved colour; palette
        // indices show the palette's colours once it is realized.
        ScreenFormatScope palette(kr::ScreenFormat::Palette256);
        Canvas c(8, 8);
        EXPECT_NE(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
        EXPECT_EQ(GetDeviceCaps(c.dc, SIZEPALETTE), 256);
        EXPECT_EQ(GetDeviceCaps(c.dc, NUMRESERVED), 20);
        EXPECT_EQ(GetDeviceCaps(c.dc, NUMCOLORS), 20);
        EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 8);
        EXPECT_EQ(GetNearestColor(c.dc, RGB(10, 20, 30)), RGB(0, 0, 0));
        EXPECT_EQ(GetNearestColor(c.dc, RGB(250, 5, 5)), RGB(255, 0, 0));
        SelectPalette(c.dc, pal, FALSE);
        EXPECT_EQ(RealizePalette(c.dc), 3u);  // black is reserved already
        EXPECT_EQ(SetPixel(c.dc, 2, 2, PALETTEINDEX(2)), RGB(200, 100, 50));
        EXPECT_EQ(c.at(2, 2), RGB(200, 100, 50));
        // PALETTERGB searches the selected palette, while the plain RGB on the next line may only
        // use reserved colours and so gets (128, 128, 0) even for an exact palette entry.
        EXPECT_EQ(GetNearestColor(c.dc, PALETTERGB(198, 101, 52)), RGB(200, 100, 50));
        EXPECT_EQ(GetNearestColor(c.dc, RGB(200, 100, 50)), RGB(128, 128, 0));
        PALETTEENTRY sys[256];
        ASSERT_EQ(GetSystemPaletteEntries(c.dc, 0, 256, sys), 256u);
        // The reserved colours take the first ten and last ten slots, so the first realized
        // colour, (10, 20, 30), lands in slot 10 and white stays in 255.
        EXPECT_EQ(sys[10].peRed, 10);
        EXPECT_EQ(sys[255].peBlue, 255);
        SelectPalette(c.dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    }
    {
        ScreenFormatScope sixteen(kr::ScreenFormat::Colours16);
        Canvas c(8, 8);
        EXPECT_EQ(GetDeviceCaps(c.dc, NUMCOLORS), 16);
        EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
        EXPECT_EQ(GetNearestColor(c.dc, RGB(0, 0, 140)), RGB(0, 0, 128));
    }
    DeleteObject(pal);
}

TEST(Screen, DeviceContextsOntoTheScreenAndTheChangedRegion) {
    kr::screen_init(200, 150);
    EXPECT_EQ(kr::screen_surface().width, 200);
    kr::screen_take_changes();
    EXPECT_FALSE(kr::screen_has_changes());
    HDC whole = GetDC(HWND());
    EXPECT_EQ(GetDeviceCaps(whole, HORZRES), 200);
    EXPECT_EQ(GetDeviceCaps(whole, LOGPIXELSY), 96);
    SetPixel(whole, 5, 6, kWhite);
    std::vector<RECT> ch = kr::screen_take_changes();
    ASSERT_EQ(ch.size(), 1u);
    EXPECT_EQ(ch[0].left, 5);
    // The bottom edge is exclusive: one pixel in row 6 gives 7.
    EXPECT_EQ(ch[0].bottom, 7);
    // A window's DC: its origin on the screen and the part of it that is visible.
    HRGN visible = CreateRectRgn(50, 40, 150, 100);
    HRGN cover = CreateRectRgn(100, 40, 150, 70);
    // Leaves an L shape in screen coordinates: the window's rectangle without its upper right
    // part, as if another window lay over it.
    CombineRgn(visible, visible, cover, RGN_DIFF);
    HDC win = kr::screen_dc_create(POINT{50, 40}, visible);
    // The caller's regions go before anything is drawn, and the clip must still hold in the checks
    // below.
    DeleteObject(visible);
    DeleteObject(cover);
    ASSERT_TRUE(win);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    // Much larger than the window on every side, so only the DC's visible region limits the fill.
    RECT all{-100, -100, 300, 300};
    FillRect(win, &all, b);
    const kr::Surface& s = kr::screen_surface();
    EXPECT_EQ(s.at(50, 40), kr::pixel_of(RGB(0, 0, 255)));
    EXPECT_EQ(s.at(49, 40), 0u);
    EXPECT_EQ(s.at(120, 50), 0u);  // covered
    EXPECT_EQ(s.at(120, 80), kr::pixel_of(RGB(0, 0, 255)));
    RECT box;
    GetClipBox(win, &box);
    // The box is in the window's own coordinates, screen 50 to 150 less the origin 50, and it
    // spans the covered corner too.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 100);
    ch = kr::screen_take_changes();
    ASSERT_FALSE(ch.empty());
    for (const RECT& r : ch) {
        EXPECT_GE(r.left, 50);
        EXPECT_LE(r.right, 150);
    }
    // Moves the origin to the screen's corner and lifts the region, so a pixel that was outside
    // the window can now be drawn.
    kr::screen_dc_set_visible(win, POINT{0, 0}, HRGN());
    SetPixel(win, 0, 0, kWhite);
    EXPECT_EQ(s.at(0, 0), kr::pixel_of(kWhite));
    EXPECT_TRUE(kr::screen_dc_release(win));
    DeleteObject(b);
    ReleaseDC(HWND(), whole);
    // The script's `shot` and --shot take the screen through the driver.
    std::string path = ::testing::TempDir() + "/gdi_screen_shot.png", error;
    ASSERT_TRUE(kr::driver_shot(path, kr::ShotArea::Screen, &error)) << error;
    kr::Image img;
    ASSERT_TRUE(kr::png_read(path.c_str(), img, &error)) << error;
    EXPECT_EQ(img.width, 200);
    // The pixel at (120, 80), in the uncovered lower part that was filled blue.
    EXPECT_EQ(img.pixels[static_cast<size_t>(80) * 200 + 120], kr::pixel_of(RGB(0, 0, 255)));
    EXPECT_FALSE(kr::driver_shot(path, kr::ShotArea::View, &error));
    std::remove(path.c_str());
    kr::screen_init(1280, 1024);
}
