// Blits with raster operations, stretching, and DIBs both ways.
#include <cstring>
#include <vector>

#include "gdi_test_util.h"

using gdi_test::Canvas;

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
}  // namespace

TEST(Blits, RasterOperations) {
    const COLORREF src = RGB(0x0F, 0xF0, 0x55), dst = RGB(0x33, 0x33, 0xAA), pat = RGB(0x80, 0x01, 0xFF);
    auto v = [](COLORREF c) { return c & 0xFFFFFF; };
    struct Case {
        DWORD rop;
        COLORREF want;
    } cases[] = {
        {SRCCOPY, src},
        {SRCINVERT, v(src ^ dst)},
        {SRCAND, v(src & dst)},
        {SRCPAINT, v(src | dst)},
        {NOTSRCCOPY, v(~src)},
        {DSTINVERT, v(~dst)},
        {PATCOPY, pat},
        {PATINVERT, v(pat ^ dst)},
        {BLACKNESS, kBlack},
        {WHITENESS, kWhite},
        {MERGECOPY, v(src & pat)},
        {SRCERASE, v(src & ~dst)},
    };
    Canvas from(4, 4, src);
    for (const Case& k : cases) {
        Canvas to(6, 6, dst);
        HBRUSH b = CreateSolidBrush(pat);
        SelectObject(to.dc, b);
        EXPECT_TRUE(BitBlt(to.dc, 1, 1, 4, 4, from.dc, 0, 0, k.rop));
        EXPECT_EQ(to.at(2, 2), k.want) << std::hex << k.rop;
        EXPECT_EQ(to.at(0, 0), dst);
        EXPECT_EQ(to.at(5, 5), dst);
        SelectObject(to.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(b);
    }
    // SRCINVERT twice restores; PatBlt and InvertRect need no source.
    Canvas to(6, 6);
    to.noise();
    Canvas before(6, 6);
    before.noise();
    BitBlt(to.dc, 0, 0, 6, 6, from.dc, 0, 0, SRCINVERT);
    BitBlt(to.dc, 0, 0, 6, 6, from.dc, 0, 0, SRCINVERT);
    EXPECT_TRUE(to.same_as(before));
    RECT r{0, 0, 6, 6};
    InvertRect(to.dc, &r);
    PatBlt(to.dc, 0, 0, 6, 6, DSTINVERT);
    EXPECT_TRUE(to.same_as(before));
}

TEST(Blits, StretchMirrorAndOverlap) {
    Canvas src(2, 2);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 255, 0));
    SetPixel(src.dc, 0, 1, RGB(0, 0, 255));
    SetPixel(src.dc, 1, 1, kBlack);
    Canvas big(8, 8);
    StretchBlt(big.dc, 0, 0, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(big.at(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(big.at(4, 3), RGB(0, 255, 0));
    EXPECT_EQ(big.at(3, 4), RGB(0, 0, 255));
    EXPECT_EQ(big.at(7, 7), kBlack);
    // A negative width mirrors.
    StretchBlt(big.dc, 7, 0, -8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(big.at(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(big.at(7, 0), RGB(255, 0, 0));
    // Shrinking: BLACKONWHITE keeps black (AND), COLORONCOLOR samples.
    Canvas dots(4, 4);
    SetPixel(dots.dc, 1, 1, kBlack);
    Canvas one(2, 2);
    StretchBlt(one.dc, 0, 0, 2, 2, dots.dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(one.at(0, 0), kBlack);
    SetStretchBltMode(one.dc, COLORONCOLOR);
    one.clear(kWhite);
    StretchBlt(one.dc, 0, 0, 2, 2, dots.dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(one.at(0, 0), kBlack);  // the centre sample of the top-left block is (1, 1)
    // A blit within one surface reads the source before writing.
    Canvas strip(6, 1);
    for (int x = 0; x < 6; ++x) SetPixel(strip.dc, x, 0, RGB(x, 0, 0));
    BitBlt(strip.dc, 1, 0, 5, 1, strip.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(strip.at(x, 0), RGB(x - 1, 0, 0));
}

TEST(Blits, MonochromeBitmaps) {
    // Black and white of a monochrome source become the destination's text and
    // background colours; a colour source becomes white where it has the source's
    // background colour.
    static const BYTE bits[2] = {0x80, 0x00};  // 2x1? rows padded to 16 bits: pixel 0 set
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(HDC());
    SelectObject(mdc, mono);
    Canvas to(2, 1);
    SetTextColor(to.dc, RGB(255, 0, 0));
    SetBkColor(to.dc, RGB(0, 0, 255));
    BitBlt(to.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(to.at(0, 0), RGB(0, 0, 255));  // a set bit is white: the background colour
    EXPECT_EQ(to.at(1, 0), RGB(255, 0, 0));
    Canvas colour(2, 1);
    SetPixel(colour.dc, 0, 0, RGB(9, 9, 9));
    SetBkColor(colour.dc, RGB(9, 9, 9));
    BitBlt(mdc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mdc, 1, 0), kBlack);
    // A bitmap compatible with a DC holding the default monochrome bitmap is monochrome.
    HDC fresh = CreateCompatibleDC(HDC());
    HBITMAP b = CreateCompatibleBitmap(fresh, 4, 4);
    BITMAP bm;
    GetObject(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(b);
    DeleteDC(fresh);
    DeleteDC(mdc);
    DeleteObject(mono);
}

namespace {

// A packed DIB: header, colour table and bits.
struct DibBuffer {
    std::vector<BYTE> bytes;
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
};

DibBuffer make_header(int w, int h, int bpp, int colours) {
    DibBuffer d;
    d.bytes.assign(sizeof(BITMAPINFOHEADER) + 4 * colours, 0);
    BITMAPINFOHEADER& hd = d.info()->bmiHeader;
    hd.biSize = sizeof(BITMAPINFOHEADER);
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<WORD>(bpp);
    return d;
}

}  // namespace

TEST(Dibs, RoundTripThroughEveryBitCount) {
    Canvas c(5, 3);
    // Colours every bit count holds exactly.
    const COLORREF colours[] = {kBlack, kWhite, RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 255)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(c.dc, x, y, colours[(x + y) % 5]);
    for (int bpp : {4, 8, 16, 24, 32}) {
        DibBuffer d = make_header(5, 3, bpp, 256);
        std::vector<BYTE> bits(((5 * bpp + 31) / 32) * 4 * 3);
        SelectObject(c.dc, GetStockObject(DEFAULT_PALETTE));
        ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 3, bits.data(), d.info(), DIB_RGB_COLORS), 3) << bpp;
        Canvas back(5, 3);
        ASSERT_EQ(SetDIBits(back.dc, back.bitmap, 0, 3, bits.data(), d.info(), DIB_RGB_COLORS), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) ASSERT_EQ(back.at(x, y), c.at(x, y)) << bpp << " at " << x << "," << y;
    }
    // Only the header when asked with a zero bit count.
    DibBuffer d = make_header(0, 0, 0, 0);
    EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 0, nullptr, d.info(), DIB_RGB_COLORS), 3);
    EXPECT_EQ(d.info()->bmiHeader.biWidth, 5);
    EXPECT_EQ(d.info()->bmiHeader.biBitCount, 32);
    EXPECT_EQ(d.info()->bmiHeader.biSizeImage, 5u * 4 * 3);
}

TEST(Dibs, BottomUpRowsRleAndDrawingStraightToTheDevice) {
    // A 2x2 8-bit DIB, bottom-up: the first row in memory is the bottom one.
    DibBuffer d = make_header(2, 2, 8, 2);
    RGBQUAD* table = d.info()->bmiColors;
    table[0] = RGBQUAD{0, 0, 255, 0};  // red
    table[1] = RGBQUAD{255, 0, 0, 0};  // blue
    d.info()->bmiHeader.biClrUsed = 2;
    const BYTE rows[8] = {0, 1, 0, 0, 1, 0, 0, 0};  // bottom: red blue; top: blue red
    Canvas c(6, 6);
    StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, rows, d.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.at(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.at(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.at(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.at(1, 1), RGB(0, 0, 255));
    // Stretched to 4x4 and drawn one band at a time.
    StretchDIBits(c.dc, 2, 2, 4, 4, 0, 0, 2, 2, rows, d.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.at(3, 3), RGB(0, 0, 255));
    EXPECT_EQ(c.at(4, 5), RGB(0, 0, 255));
    c.clear(kWhite);
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 2, 2, 0, 0, 0, 1, rows, d.info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(c.at(0, 1), RGB(255, 0, 0));  // the bottom row only
    EXPECT_EQ(c.at(0, 0), kWhite);

    // RLE8: a run of 3 of index 1, an absolute run of 3 (padded), end of line, end of picture.
    DibBuffer r = make_header(5, 2, 8, 2);
    r.info()->bmiHeader.biCompression = BI_RLE8;
    r.info()->bmiHeader.biClrUsed = 2;
    r.info()->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    r.info()->bmiColors[1] = RGBQUAD{0, 255, 0, 0};
    const BYTE rle[] = {3, 1, 0, 3, 0, 1, 0, 0, 0, 0, 0, 1};
    Canvas g(5, 2);
    EXPECT_EQ(StretchDIBits(g.dc, 0, 0, 5, 2, 0, 0, 5, 2, rle, r.info(), DIB_RGB_COLORS, SRCCOPY), 0);  // no size
    r.info()->bmiHeader.biSizeImage = sizeof rle;
    StretchDIBits(g.dc, 0, 0, 5, 2, 0, 0, 5, 2, rle, r.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(g.at(0, 1), RGB(0, 255, 0));
    EXPECT_EQ(g.at(2, 1), RGB(0, 255, 0));
    EXPECT_EQ(g.at(3, 1), kBlack);
    EXPECT_EQ(g.at(4, 1), RGB(0, 255, 0));
    EXPECT_EQ(g.at(0, 0), kBlack);  // the top row had no runs

    // A header of an unknown size is refused.
    DibBuffer bad = make_header(2, 2, 8, 0);
    bad.info()->bmiHeader.biSize = 20;
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, rows, bad.info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Dibs, SectionsShareTheirBits) {
    DibBuffer d = make_header(3, 2, 32, 0);
    void* bits = nullptr;
    HBITMAP sec = CreateDIBSection(HDC(), d.info(), DIB_RGB_COLORS, &bits, HANDLE(), 0);
    ASSERT_TRUE(sec);
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(HDC());
    SelectObject(dc, sec);
    SetPixel(dc, 2, 0, RGB(1, 2, 3));  // the top row is the last in memory
    uint32_t px[6];
    std::memcpy(px, bits, sizeof px);
    EXPECT_EQ(px[3 + 2], 0x010203u);
    DIBSECTION ds;
    EXPECT_EQ(GetObject(sec, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    DeleteDC(dc);
    DeleteObject(sec);
    DibBuffer e = make_header(3, 2, 8, 256);  // a whole colour table, as an 8-bit header carries
    EXPECT_FALSE(CreateDIBSection(HDC(), e.info(), DIB_RGB_COLORS, &bits, HANDLE(), 0));
}

TEST(Dibs, BitfieldMasksOfEveryWidth) {
    // Masks of 32 bits, of none, and a 5-bit channel: each drawn without reading past a mask.
    struct Case {
        DWORD masks[3];
        DWORD pixel;
        COLORREF want;
    } cases[] = {
        {{0xFFFFFFFFu, 0x0000FF00u, 0}, 0x12345678u, RGB(0x12, 0x56, 0)},
        {{0, 0, 0}, 0xFFFFFFFFu, RGB(0, 0, 0)},
        {{0x00FF0000u, 0x0000FF00u, 0x0000001Fu}, 0x00AABB1Fu, RGB(0xAA, 0xBB, 0xFF)},
    };
    for (const Case& k : cases) {
        DibBuffer d = make_header(1, 1, 32, 3);
        d.info()->bmiHeader.biCompression = BI_BITFIELDS;
        std::memcpy(d.info()->bmiColors, k.masks, sizeof k.masks);
        Canvas c(2, 2);
        StretchDIBits(c.dc, 0, 0, 1, 1, 0, 0, 1, 1, &k.pixel, d.info(), DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(c.at(0, 0), k.want) << std::hex << k.masks[0] << " " << k.masks[2];
    }
}
