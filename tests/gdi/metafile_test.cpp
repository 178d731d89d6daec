// Metafiles: the bytes the recorder writes, playing under a mapping, pixels in a picture,
// the object table of a drawing of many pens, and damaged metafiles.
#include <cstring>
#include <vector>

#include "gdi_test_util.h"

using gdi_test::Canvas;

namespace {

std::vector<uint8_t> bits_of(HMETAFILE mf) {
    std::vector<uint8_t> b(GetMetaFileBitsEx(mf, 0, nullptr));
    EXPECT_EQ(GetMetaFileBitsEx(mf, static_cast<UINT>(b.size()), b.data()), b.size());
    return b;
}

uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return u16(b, at) | (static_cast<uint32_t>(u16(b, at + 2)) << 16); }

// A metafile made of raw records after a memory metafile header.
std::vector<uint8_t> with_header(const std::vector<uint8_t>& records) {
    const uint32_t words = static_cast<uint32_t>((18 + records.size()) / 2);
    std::vector<uint8_t> b = {1, 0, 9, 0, 0, 3};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(words >> (8 * i)));
    for (uint8_t v : {4, 0, 0, 0, 0, 0, 0, 0}) b.push_back(v);
    for (uint8_t v : records) b.push_back(v);
    return b;
}

void put_record(std::vector<uint8_t>& b, uint16_t function, std::vector<int16_t> params) {
    uint32_t words = 3 + static_cast<uint32_t>(params.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(words >> (8 * i)));
    b.push_back(static_cast<uint8_t>(function));
    b.push_back(static_cast<uint8_t>(function >> 8));
    for (int16_t p : params) {
        b.push_back(static_cast<uint8_t>(p));
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(p) >> 8));
    }
}

// A red solid brush and a filled rectangle from (2, 2) to (12, 12), then the end.
std::vector<uint8_t> red_box() {
    std::vector<uint8_t> r;
    put_record(r, 0x02FC, {0, 0x00FF, 0, 0});  // CreateBrushIndirect: solid, red
    put_record(r, 0x012D, {0});                 // SelectObject 0
    put_record(r, 0x02FA, {5, 0, 0, 0, 0});     // CreatePenIndirect: a null pen
    put_record(r, 0x012D, {1});
    put_record(r, 0x041B, {12, 12, 2, 2});      // Rectangle: bottom, right, top, left
    put_record(r, 0x0000, {});
    return r;
}

}  // namespace

// The header and records are the Windows metafile format, byte for byte.
TEST(Metafile, RecordsAreTheWindowsFormat) {
    HDC meta = CreateMetaFile(nullptr);
    ASSERT_TRUE(meta);
    MoveToEx(meta, 3, -4, nullptr);
    LineTo(meta, 300, 40000);  // beyond 16 bits: kept at the largest coordinate
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    std::vector<uint8_t> b = bits_of(mf);
    const std::vector<uint8_t> want = {
        1, 0, 9, 0, 0, 3, 22, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0,  // memory, 9 words, version 3.0, 22 words, no objects
        5, 0, 0, 0, 0x14, 0x02, 0xFC, 0xFF, 3, 0,            // MoveTo (y, x)
        5, 0, 0, 0, 0x13, 0x02, 0xFF, 0x7F, 44, 1,           // LineTo
        3, 0, 0, 0, 0, 0,                                    // the end
    };
    EXPECT_EQ(b, want);
    // The bytes make the same metafile again; a closed metafile DC is gone.
    HMETAFILE again = SetMetaFileBitsEx(static_cast<UINT>(b.size()), b.data());
    ASSERT_TRUE(again);
    EXPECT_EQ(bits_of(again), want);
    EXPECT_FALSE(CloseMetaFile(meta));
    EXPECT_FALSE(LineTo(meta, 1, 1));
    DeleteMetaFile(mf);
    DeleteMetaFile(again);
    EXPECT_FALSE(DeleteMetaFile(mf));
    EXPECT_FALSE(CreateMetaFile("picture.wmf"));  // only in memory
}

// Records of every length the recorder writes whole: a pen made and selected, a pixel,
// a colour, a polyline, each byte for byte after the header.
TEST(Metafile, PensPixelsColoursAndPolylinesAreWindowsRecords) {
    HDC meta = CreateMetaFile(nullptr);
    ASSERT_TRUE(meta);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    SelectObject(meta, pen);
    SetPixel(meta, 5, -6, RGB(1, 2, 3));
    SetTextColor(meta, RGB(7, 8, 9));
    const POINT line[3] = {{1, 2}, {3, 4}, {-5, 70000}};
    Polyline(meta, line, 3);
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    std::vector<uint8_t> records;
    put_record(records, 0x02FA, {0, 1, 0, 0x0201, 0x0003});  // CreatePenIndirect: solid, 1 wide
    put_record(records, 0x012D, {0});                        // SelectObject 0
    put_record(records, 0x041F, {0x0201, 0x0003, -6, 5});    // SetPixel: colour, y, x
    put_record(records, 0x0209, {0x0807, 0x0009});           // SetTextColor
    put_record(records, 0x0325, {3, 1, 2, 3, 4, -5, 32767}); // Polyline: count, points
    put_record(records, 0x0000, {});
    const std::vector<uint8_t> b = bits_of(mf);
    ASSERT_EQ(b.size(), 18 + records.size());
    EXPECT_EQ(u32(b, 6), b.size() / 2);  // the size in words
    EXPECT_EQ(u16(b, 10), 1);            // one object
    EXPECT_EQ(u32(b, 12), 10u);          // the longest record: the polyline
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 18, b.end()), records);
    DeleteMetaFile(mf);
    DeleteObject(pen);
}

// A picture in hundredths of a millimetre played into a box of the caller's choosing,
// as a clipboard picture is: the caller's viewport and the metafile's window scale it.
TEST(Metafile, PlaysUnderTheCallersMapping) {
    HDC meta = CreateMetaFile(nullptr);
    SetWindowOrgEx(meta, 0, 0, nullptr);
    SetWindowExtEx(meta, 1000, 500, nullptr);
    SelectObject(meta, GetStockObject(NULL_PEN));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 500, 500};
    FillRect(meta, &all, blue);  // the left half
    DeleteObject(blue);
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);

    Canvas c(60, 40);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetViewportOrgEx(c.dc, 10, 5, nullptr);
    SetViewportExtEx(c.dc, 40, 20, nullptr);
    HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.count(RGB(0, 0, 255)), 20 * 20);
    EXPECT_EQ(c.at(10, 5), RGB(0, 0, 255));
    EXPECT_EQ(c.at(29, 24), RGB(0, 0, 255));
    EXPECT_EQ(c.at(30, 5), RGB(255, 255, 255));
    // The DC's own state is as it was.
    SIZE ext;
    GetWindowExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 1);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    DeleteMetaFile(mf);
}

// Pixels blitted into a metafile come back as a DIB record.
TEST(Metafile, CarriesBitmaps) {
    Canvas src(8, 6);
    src.noise();
    HDC meta = CreateMetaFile(nullptr);
    EXPECT_TRUE(BitBlt(meta, 4, 3, 8, 6, src.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(meta, 20, 3, 16, 12, src.dc, 0, 0, 8, 6, SRCCOPY));
    HMETAFILE mf = CloseMetaFile(meta);
    Canvas played(40, 20), direct(40, 20);
    BitBlt(direct.dc, 4, 3, 8, 6, src.dc, 0, 0, SRCCOPY);
    StretchBlt(direct.dc, 20, 3, 16, 12, src.dc, 0, 0, 8, 6, SRCCOPY);
    EXPECT_TRUE(PlayMetaFile(played.dc, mf));
    EXPECT_TRUE(played.same_as(direct));
    DeleteMetaFile(mf);
}

// A drawing of a thousand colours keeps a bounded object table, and every line still
// plays in its own colour; states saved inside the picture are restored inside it.
TEST(Metafile, ManyPensAndSavedStates) {
    HDC meta = CreateMetaFile(nullptr);
    const int saved = SaveDC(meta);
    std::vector<HPEN> pens;
    for (int i = 0; i < 1000; ++i) {
        HPEN p = CreatePen(PS_SOLID, 1, RGB(i % 256, i / 256, 7));
        SelectObject(meta, p);
        MoveToEx(meta, i % 40, i / 40, nullptr);
        LineTo(meta, i % 40 + 1, i / 40);
        SelectObject(meta, GetStockObject(BLACK_PEN));
        DeleteObject(p);
    }
    RestoreDC(meta, saved);
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    std::vector<uint8_t> b = bits_of(mf);
    EXPECT_LE(u16(b, 10), 256);               // objects in the table
    EXPECT_EQ(u32(b, 6) * 2, b.size());       // the size in words
    Canvas c(40, 25);
    const int outer = SaveDC(c.dc);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    for (int i : {0, 255, 256, 999}) EXPECT_EQ(c.at(i % 40, i / 40), RGB(i % 256, i / 256, 7)) << i;
    EXPECT_TRUE(RestoreDC(c.dc, outer));  // the picture's restore did not reach the caller's state
    DeleteMetaFile(mf);
}

// Damaged metafiles: refused when the header is wrong; otherwise played up to the damage,
// with unknown records and bad object indexes skipped, and never read past the end.
TEST(Metafile, DamagedMetafiles) {
    const std::vector<uint8_t> good = with_header(red_box());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted, played, drawn;
    };
    std::vector<Case> cases;
    cases.push_back({"good", good, true, true, true});
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10), false, false, false});
    {
        std::vector<uint8_t> b = good;
        b[4] = 0x00, b[5] = 0x05;  // version 5
        cases.push_back({"unknown version", b, false, false, false});
    }
    {
        std::vector<uint8_t> b = good;
        b[2] = 12;  // a header of 12 words
        cases.push_back({"header size", b, false, false, false});
    }
    {
        std::vector<uint8_t> r;
        put_record(r, 0x0626, {1, 2, 3});  // an escape, not drawn here
        std::vector<uint8_t> box = red_box();
        r.insert(r.end(), box.begin(), box.end());
        cases.push_back({"unknown record skipped", with_header(r), true, true, true});
    }
    {
        std::vector<uint8_t> r = red_box();
        r.resize(r.size() - 6 - 4);  // no end record, and the rectangle cut short
        cases.push_back({"cut in a record", with_header(r), true, false, false});
    }
    {
        std::vector<uint8_t> r;
        r.insert(r.end(), {2, 0, 0, 0, 0x1B, 0x04});  // a record of 2 words
        cases.push_back({"record too small", with_header(r), true, false, false});
    }
    {
        std::vector<uint8_t> r;
        put_record(r, 0x012D, {40});                       // no object 40
        put_record(r, 0x0325, {30000, 1, 1});              // a polyline longer than its record
        put_record(r, 0x0A32, {1, 1, 500, 0, 'a'});        // a text longer than its record
        put_record(r, 0x0F43, {0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0, 40});  // a DIB with no room for it
        put_record(r, 0x0127, {-3});                       // a restore of states never saved
        std::vector<uint8_t> box = red_box();
        r.insert(r.end(), box.begin(), box.end());
        cases.push_back({"bad parameters skipped", with_header(r), true, true, true});
    }
    for (const Case& k : cases) {
        // Exactly the bytes, so that a read past them is caught by the sanitizer.
        std::vector<uint8_t> exact(k.bytes);
        HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(exact.size()), exact.data());
        EXPECT_EQ(static_cast<bool>(mf), k.accepted) << k.name;
        if (!mf) continue;
        Canvas c(16, 16);
        EXPECT_EQ(PlayMetaFile(c.dc, mf) != FALSE, k.played) << k.name;
        EXPECT_EQ(c.count(RGB(255, 0, 0)), k.drawn ? 100 : 0) << k.name;
        DeleteMetaFile(mf);
    }
}
