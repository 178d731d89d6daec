// Fonts and text: faces from the program's own font configuration, metrics, output,
// alignment and the current position; PNG files and reference pictures.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gdi/font_internal.h"
#include "gdi_test_util.h"
#include "kr/png.h"

using gdi_test::Canvas;

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

HFONT font(int height, const char* face, BYTE family = FF_DONTCARE, int weight = FW_NORMAL, int escapement = 0) {
    return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, family, face);
}

// The box of the pixels that are not white, or an empty box.
RECT ink(const Canvas& c) {
    RECT r{c.w, c.h, -1, -1};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y) != kWhite) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}
}  // namespace

TEST(Fonts, FacesComeFromTheProgramsOwnConfiguration) {
    struct Case {
        const char* face;
        BYTE family;
        const char* want;
    } cases[] = {
        {"Arial", FF_DONTCARE, "Liberation Sans"},
        {"MS Sans Serif", FF_DONTCARE, "Liberation Sans"},
        {"Times New Roman", FF_DONTCARE, "Liberation Serif"},
        {"Courier New", FF_DONTCARE, "Liberation Mono"},
        {"No Such Face", FF_ROMAN, "Liberation Serif"},
        {"No Such Face", FF_MODERN, "Liberation Mono"},
        {"", FF_SWISS, "Liberation Sans"},
        {"DejaVu Sans", FF_ROMAN, "Liberation Serif"},  // installed, but not ours to use
    };
    Canvas c(10, 10);
    for (const Case& k : cases) {
        HFONT f = font(-12, k.face, k.family);
        HGDIOBJ old = SelectObject(c.dc, f);
        char name[LF_FACESIZE];
        ASSERT_GT(GetTextFace(c.dc, sizeof name, name), 0) << k.face;
        EXPECT_STREQ(name, k.want) << k.face;
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
}

TEST(Fonts, MetricsAndExtents) {
    Canvas c(10, 10);
    HFONT em = font(-20, "Arial");
    HFONT cell = font(20, "Arial");
    HFONT mono = font(-20, "Courier New", FF_MODERN);
    TEXTMETRIC tm;
    SelectObject(c.dc, em);
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);  // a negative height is the em
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
    SIZE one, two;
    GetTextExtentPoint32(c.dc, "Wide", 4, &one);
    GetTextExtentPoint32(c.dc, "WideWide", 8, &two);
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(one.cy, tm.tmHeight);
    INT widths[2];
    ASSERT_TRUE(GetCharWidth(c.dc, 'i', 'j', widths));
    SIZE i;
    GetTextExtentPoint32(c.dc, "i", 1, &i);
    EXPECT_EQ(widths[0], i.cx);
    SelectObject(c.dc, cell);
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 20);  // a positive height is the cell
    SelectObject(c.dc, mono);
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // fixed pitch: the bit is clear
    SIZE a, m;
    GetTextExtentPoint32(c.dc, "iii", 3, &a);
    GetTextExtentPoint32(c.dc, "MMM", 3, &m);
    EXPECT_EQ(a.cx, m.cx);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(em);
    DeleteObject(cell);
    DeleteObject(mono);
}

TEST(Text, OutputAlignmentAndCurrentPosition) {
    Canvas c(200, 60);
    HFONT f = font(-16, "Arial");
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    SIZE ext;
    GetTextExtentPoint32(c.dc, "Hxg", 3, &ext);
    struct Case {
        UINT align;
        int x0, top;  // where the cell starts for the reference point (100, 30)
    } cases[] = {
        {TA_LEFT | TA_TOP, 100, 30},
        {TA_RIGHT | TA_TOP, 100 - ext.cx, 30},
        {TA_CENTER | TA_TOP, 100 - ext.cx / 2, 30},
        {TA_LEFT | TA_BASELINE, 100, 30 - tm.tmAscent},
        {TA_LEFT | TA_BOTTOM, 100, 30 - tm.tmHeight},
    };
    for (const Case& k : cases) {
        c.clear(kWhite);
        SetTextAlign(c.dc, k.align);
        TextOut(c.dc, 100, 30, "Hxg", 3);
        RECT r = ink(c);
        SCOPED_TRACE(testing::Message() << "align " << k.align);
        EXPECT_GE(r.left, k.x0 - 1);
        EXPECT_LE(r.right, k.x0 + ext.cx + 1);
        EXPECT_GE(r.top, k.top);
        EXPECT_LE(r.bottom, k.top + tm.tmHeight);
        // Ink reaches above the baseline and below it (the g).
        EXPECT_LT(r.top, k.top + tm.tmAscent);
        EXPECT_GT(r.bottom, k.top + tm.tmAscent);
        // Glyphs are exact: only the text colour and the background.
        EXPECT_EQ(c.count(kBlack) + c.count(kWhite), c.w * c.h);
    }
    // OPAQUE fills exactly the cell; TA_UPDATECP moves the current position on.
    c.clear(kWhite);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP | TA_UPDATECP);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 255, 0));
    MoveToEx(c.dc, 10, 5, nullptr);
    TextOut(c.dc, 0, 0, "Hxg", 3);
    POINT cur;
    GetCurrentPositionEx(c.dc, &cur);
    EXPECT_EQ(cur.x, 10 + ext.cx);
    EXPECT_EQ(cur.y, 5);
    EXPECT_EQ(c.count(RGB(0, 255, 0)) + c.count(kBlack), ext.cx * tm.tmHeight);
    EXPECT_EQ(c.at(10, 5), RGB(0, 255, 0));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, RotatedTextRunsAlongItsAngle) {
    Canvas c(120, 120);
    HFONT up = font(-16, "Arial", FF_SWISS, FW_NORMAL, 900);  // 90 degrees: bottom to top
    SelectObject(c.dc, up);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextAlign(c.dc, TA_LEFT | TA_BASELINE);
    TextOut(c.dc, 60, 110, "HHHHHH", 6);
    RECT r = ink(c);
    EXPECT_GT(r.bottom - r.top, 3 * (r.right - r.left));  // tall and narrow
    EXPECT_LE(r.bottom, 111);
    EXPECT_LE(r.right, 61);  // the letters stand left of the baseline
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(up);
}

// A long text (a 256 KB message box title or text) is measured in time proportional to its
// length: each character's advance is looked up a few times, not once for every
// character before it. Counted, not timed; the small text first, so that a measure that
// grows with the square of the length fails before the long one is tried.
TEST(Text, DrawTextMeasuresALongTextInProportionToItsLength) {
    Canvas c(400, 100);
    HFONT f = font(-12, "Arial");
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    for (size_t size : {size_t{16} << 10, size_t{256} << 10}) {
        std::string words;
        while (words.size() < size) words += "ab &cd ";
        const std::string title(size, 'a');
        uint64_t before = kr::gdi::text_advances_measured();
        RECT calc{0, 0, 300, 0};
        const int h = DrawText(c.dc, words.c_str(), static_cast<int>(words.size()), &calc, DT_WORDBREAK | DT_CALCRECT);
        ASSERT_LT(kr::gdi::text_advances_measured() - before, 8 * size) << "word breaks, " << size;
        EXPECT_GT(h, 100);
        before = kr::gdi::text_advances_measured();
        RECT box{10, 10, 310, 40};
        DrawText(c.dc, title.c_str(), static_cast<int>(title.size()), &box, DT_SINGLELINE | DT_END_ELLIPSIS);
        ASSERT_LT(kr::gdi::text_advances_measured() - before, 8 * size) << "ellipsis, " << size;
        // What is drawn still ends with the dots inside the box.
        EXPECT_LE(ink(c).right, 310);
    }
    DeleteObject(f);
}

// Lines break where the text without its '&' marks fits: "a&b a&b" is as wide as "ab ab".
TEST(Text, DrawTextBreaksLinesByTheWidthWithoutMarks) {
    Canvas c(200, 100);
    HFONT f = font(-12, "Arial");
    SelectObject(c.dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    SIZE both;
    GetTextExtentPoint32(c.dc, "ab ab", 5, &both);
    RECT fits{0, 0, both.cx, 0};
    EXPECT_EQ(DrawText(c.dc, "a&b a&b", -1, &fits, DT_WORDBREAK | DT_CALCRECT), tm.tmHeight);
    RECT narrow{0, 0, both.cx - 1, 0};
    EXPECT_EQ(DrawText(c.dc, "a&b a&b", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    // A '&' that ends a line is a '&' of its own.
    SIZE amp;
    GetTextExtentPoint32(c.dc, "ab& ab", 6, &amp);
    RECT with_amp{0, 0, amp.cx, 0};
    EXPECT_EQ(DrawText(c.dc, "ab& ab", -1, &with_amp, DT_WORDBREAK | DT_CALCRECT), tm.tmHeight);
    DeleteObject(f);
}

TEST(Text, DrawTextLinesAndAlignment) {
    Canvas c(200, 100);
    HFONT f = font(-12, "Arial");
    SelectObject(c.dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    RECT calc{0, 0, 60, 0};
    int h = DrawText(c.dc, "one two three four", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_GE(h, 2 * tm.tmHeight);
    EXPECT_EQ(calc.bottom, h);
    RECT single{0, 0, 0, 0};
    EXPECT_EQ(DrawText(c.dc, "a&bc", -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    SIZE abc;
    GetTextExtentPoint32(c.dc, "abc", 3, &abc);
    EXPECT_EQ(single.right, abc.cx);  // the prefix mark takes no room
    RECT box{20, 20, 180, 80};
    SetBkMode(c.dc, TRANSPARENT);
    DrawText(c.dc, "Mid", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT r = ink(c);
    EXPECT_NEAR((r.left + r.right) / 2, 100, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, 50, tm.tmHeight / 2);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

// A picture is written as every whole file is: a link planted under the name an older
// writer took for its temporary file (the name, ".tmp" and the process id) is never
// written through, and one under the picture's own name is replaced.
TEST(Png, PlantedLinksAreNotWrittenThrough) {
    Canvas c(4, 3);
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/gdi_png_link.png", victim = dir + "/gdi_png_victim.txt";
    const std::string foreseen = path + ".tmp" + std::to_string(getpid());
    std::remove(path.c_str());
    std::remove(foreseen.c_str());
    FILE* f = std::fopen(victim.c_str(), "wb");
    std::fputs("not yours", f);
    std::fclose(f);
    ASSERT_EQ(symlink(victim.c_str(), foreseen.c_str()), 0);
    for (int round = 0; round < 2; ++round) {
        std::string err;
        ASSERT_TRUE(kr::png_write(path.c_str(), c.surface(), nullptr, &err)) << err;
        kr::Image img;
        EXPECT_TRUE(kr::png_read(path.c_str(), img, &err)) << err;
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        char text[16] = {};
        f = std::fopen(victim.c_str(), "rb");
        EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 9u);
        std::fclose(f);
        EXPECT_STREQ(text, "not yours");
        std::remove(path.c_str());
        ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    }
    for (const std::string& p : {path, foreseen, victim}) std::remove(p.c_str());
}

TEST(Png, WriteReadAndCompareWithAReference) {
    Canvas c(7, 5);
    c.noise();
    std::string dir = ::testing::TempDir();
    std::string path = dir + "/gdi_png_test.png";
    std::string err;
    ASSERT_TRUE(kr::png_write(path.c_str(), c.surface(), nullptr, &err)) << err;
    kr::Image img;
    ASSERT_TRUE(kr::png_read(path.c_str(), img, &err)) << err;
    ASSERT_EQ(img.width, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(img.pixels[static_cast<size_t>(y) * 7 + x], c.surface().at(x, y));
    std::string msg;
    EXPECT_TRUE(kr::matches_reference(c.surface(), path, &msg)) << msg;
    // A changed picture fails and leaves the actual one beside the reference.
    SetPixel(c.dc, 3, 3, RGB(1, 2, 3));
    EXPECT_FALSE(kr::matches_reference(c.surface(), path, &msg));
    EXPECT_NE(msg.find("1 pixels differ, the first at (3, 3)"), std::string::npos) << msg;
    std::string actual = dir + "/gdi_png_test.actual.png";
    EXPECT_TRUE(kr::png_read(actual.c_str(), img, &err));
    // A file that is not a PNG is refused, and nothing is written for an empty area.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("not a png", f);
    std::fclose(f);
    EXPECT_FALSE(kr::png_read(path.c_str(), img, &err));
    RECT none{3, 3, 3, 9};
    EXPECT_FALSE(kr::png_write(path.c_str(), c.surface(), &none, &err));
    std::remove(path.c_str());
    std::remove(actual.c_str());
}
