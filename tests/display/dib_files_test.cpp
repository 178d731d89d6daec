// BMP, ICO and bare DIB files read into the display image and painted, views saved as BMP
// files and read back, and files this program must refuse with a clear message.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "display/dib_files.h"
#include "display_fixture.h"
#include "kr/driver.h"
#include "kr/script.h"

namespace {

// Low byte first, as the file formats want it: 0x7C00 becomes 00 7C. Bits above the sixteenth are
// dropped.
void le16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first. A height of -2 arrives here as 0xFFFFFFFE and is written as FE FF FF
// FF, which is how a top-down image is marked.
void le32(std::string& s, uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}

// A DIB of 4 x 2 pixels: a header (40 or, with `core`, 12 bytes), a colour table and rows
// whose pixels are `rows` (bottom row first, each row padded to 32 bits by the caller).
struct DibSpec {
    // The tests fill this struct by position, so the order of the fields matters: a field added in
    // the middle would shift the values of each case below.
    int bits = 8;
    int width = 4;
    int height = 2;
    bool core = false;
    uint32_t compression = 0;
    uint32_t used = 0;
    uint32_t header_size = 0;  // 0: 12 or 40
    std::vector<uint32_t> table;  // 0x00RRGGBB
    std::string rows;
};
// Gives the header and colour table only; the caller appends the rows, since bmp() needs the
// length of this part to find where the bits start. The size fields of the long header stay 0, so
// the reader has to work out the image size itself.
std::string dib(const DibSpec& d) {
    std::string s;
    // The core header holds 16-bit sizes and has no compression or colour count, so those fields
    // of the spec are ignored here.
    if (d.core) {
        le32(s, d.header_size ? d.header_size : 12);
        le16(s, d.width);
        le16(s, d.height);
        le16(s, 1);
        le16(s, d.bits);
    } else {
        le32(s, d.header_size ? d.header_size : 40);
        le32(s, static_cast<uint32_t>(d.width));
        le32(s, static_cast<uint32_t>(d.height));
        le16(s, 1);
        le16(s, d.bits);
        le32(s, d.compression);
        le32(s, 0);
        le32(s, 0);
        le32(s, 0);
        le32(s, d.used);
        le32(s, 0);
    }
    // Table entries are stored blue, green, red: 0xFF0000 becomes 00 00 FF. The long header's
    // entries have a fourth byte of 0, the core header's have three bytes.
    for (uint32_t c : d.table) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>((c >> 8) & 0xFF);
        s += static_cast<char>((c >> 16) & 0xFF);
        if (!d.core) s += '\0';
    }
    return s;
}
// The file header takes 14 bytes and holds the total size and the offset of the bits. With the
// four-colour table the bits start at 14 + 40 + 16 = 70, and 8 bytes of rows make a file of 78
// bytes.
std::string bmp(const DibSpec& d) {
    const std::string body = dib(d);
    const size_t header = body.size();
    std::string s = "BM";
    le32(s, static_cast<uint32_t>(14 + header + d.rows.size()));
    le32(s, 0);
    le32(s, static_cast<uint32_t>(14 + header));
    return s + body + d.rows;
}
// An icon file whose one image is the DIB (its height counting the mask rows too).
std::string ico(DibSpec d, const std::string& mask) {
    // The DIB inside an icon declares the picture and mask rows together, so 2 becomes 4. The spec
    // is taken by value, which leaves the caller's height alone; the directory entry below halves
    // it again.
    d.height *= 2;
    const std::string image = dib(d) + d.rows + mask;
    std::string s;
    le16(s, 0);
    le16(s, 1);
    le16(s, 1);
    s += static_cast<char>(d.width);
    s += static_cast<char>(d.height / 2);
    s += std::string(2, '\0');
    le16(s, 1);
    le16(s, static_cast<uint32_t>(d.bits));
    le32(s, static_cast<uint32_t>(image.size()));
    // The image follows the 6-byte icon header and its one 16-byte directory entry, hence offset
    // 22.
    le32(s, 22);
    return s + image;
}
// Taking ints lets the cases list values up to 255 without a narrowing error where char is signed.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// Index 0 is black, 1 red, 2 green and 3 blue. Four-bit pixels take the high half of a byte first,
// so the bytes 01 23 read as black, red, green, blue.
const std::vector<uint32_t> kFour = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

class DibFilesTest : public DisplayTest {
protected:
    std::string dir;
    void SetUp() override {
        DisplayTest::SetUp();
        char pattern[] = "/tmp/dib_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        kr::message_box_log_clear();
    }
    // The image is released before the base class closes the drawings and their canvases.
    void TearDown() override {
        raster_image_release();
        std::filesystem::remove_all(dir);
        DisplayTest::TearDown();
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string write(const std::string& name, const std::string& data) const {
        std::ofstream(path(name), std::ios::binary) << data;
        return path(name);
    }
    // The next message box is answered with OK.
    static void answer_box() {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = IDOK;
        kr::script_queue_answer(a);
    }
    std::string last_box() const {
        return kr::message_box_log().empty() ? std::string() : kr::message_box_log().back().text;
    }
    // The top row (y 0) and the bottom row (y 1) of a 4 x 2 picture painted at (0, 0).
    std::vector<COLORREF> painted() {
        std::vector<COLORREF> p;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) p.push_back(window().at(x, y));
        return p;
    }
};

constexpr COLORREF K = RGB(0, 0, 0), R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255),
                   W = RGB(255, 255, 255);

TEST_F(DibFilesTest, EveryBitDepthLoadsAndPaints) {
    struct Case {
        const char* name;
        std::string file;
        int colours;                 // the completed colour count
        std::vector<COLORREF> top, bottom;
    };
    // 24-bit rows are blue, green, red a pixel; 16-bit pixels are 5-5-5.
    const std::string rgb24 = bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}) + bytes({255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255});
    // In 5-5-5 the values 0x7C00, 0x03E0 and 0x001F are pure red, green and blue, and 0x7FFF is
    // white. Four pixels fill 8 bytes, so the rows need no padding.
    const std::string rgb16 = bytes({0, 0x7C, 0xE0, 0x03, 0x1F, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F});
    // The rows are given bottom first but expected top first. In the 1-bit case 0x50 is 0101,
    // painted black, white, black, white at the bottom, and 0xA0 is 1010 for the top. A height of
    // -2 stores the top row first, so the same 24-bit bytes come out with their rows swapped.
    const std::vector<Case> cases = {
        {"1 bit", bmp({1, 4, 2, false, 0, 0, 0, {0x000000, 0xFFFFFF}, bytes({0x50, 0, 0, 0, 0xA0, 0, 0, 0})}), 2,
         {W, K, W, K}, {K, W, K, W}},
        {"4 bits, 4 colours used", bmp({4, 4, 2, false, 0, 4, 0, kFour, bytes({0x01, 0x23, 0, 0, 0x32, 0x10, 0, 0})}), 4,
         {B, G, R, K}, {K, R, G, B}},
        {"8 bits", bmp({8, 4, 2, false, 0, 0, 0, std::vector<uint32_t>(256, 0x00FF00), bytes({0, 0, 0, 0, 0, 0, 0, 0})}), 256,
         {G, G, G, G}, {G, G, G, G}},
        {"8 bits, core header of 256 three-byte colours", [&] {
             std::vector<uint32_t> t(256, 0);
             t[1] = 0xFF0000;
             t[2] = 0x0000FF;
             return bmp({8, 4, 2, true, 0, 0, 0, t, bytes({1, 2, 1, 2, 2, 1, 2, 1})});
         }(), 256, {B, R, B, R}, {R, B, R, B}},
        {"16 bits", bmp({16, 4, 2, false, 0, 0, 0, {}, rgb16}), 0, {W, W, W, W}, {R, G, B, K}},
        {"24 bits", bmp({24, 4, 2, false, 0, 0, 0, {}, rgb24}), 0, {W, K, R, R}, {R, G, B, K}},
        {"32 bits", bmp({32, 4, 2, false, 0, 0, 0, {},
                         bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}) +
                             bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0})}), 0, {K, K, K, W}, {R, G, B, K}},
        {"24 bits top down", bmp({24, 4, -2, false, 0, 0, 0, {}, rgb24}), 0, {R, G, B, K}, {W, K, R, R}},
        {"an icon through its first image", ico({4, 4, 2, false, 0, 4, 0, kFour, bytes({0x01, 0x23, 0, 0, 0x32, 0x10, 0, 0})},
                                                std::string(8, '\0')), 4, {B, G, R, K}, {K, R, G, B}},
        {"a bare header", dib({4, 4, 2, false, 0, 4, 0, kFour, {}}) + bytes({0x01, 0x23, 0, 0, 0x32, 0x10, 0, 0}), 4,
         {B, G, R, K}, {K, R, G, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No expected picture contains this colour, so a pixel that was not painted shows up as a
        // mismatch.
        window().fill(RGB(9, 9, 9));
        // The icon and the bare header are also written as image.bmp, so the kind of file has to
        // be found from its contents.
        const std::string file = write("image.bmp", c.file);
        ASSERT_EQ(read_dib_or_icon(file.c_str(), window().dc, 0), 1) << last_box();
        const DisplayImage& m = display_image();
        EXPECT_EQ(m.width, 4);
        // Also 2 for the top-down file, whose header says -2, and for the icon, whose header says
        // 4.
        EXPECT_EQ(m.height, 2);
        EXPECT_EQ(m.loaded, 1);
        EXPECT_NE(m.palette, HPALETTE());
        BITMAPINFOHEADER h{};
        dib_info(m.dib, &h);
        // A count of 0 in the file is completed from the bit depth, 2 for 1 bit and 256 for 8
        // bits, but stays 0 from 16 bits on, where there is no table.
        EXPECT_EQ(h.biClrUsed, static_cast<DWORD>(c.colours));
        // Each row is rounded up to 32 bits: at 1 bit, (4 + 31) / 32 = 1 word, so 8 bytes for two
        // rows; at 24 bits, (96 + 31) / 32 = 3 words, so 24 bytes.
        EXPECT_EQ(h.biSizeImage, static_cast<DWORD>(((h.biBitCount * 4 + 31) / 32) * 2 * 4));
        std::vector<COLORREF> want = c.top;
        want.insert(want.end(), c.bottom.begin(), c.bottom.end());
        EXPECT_EQ(painted(), want);
        raster_image_release();
    }
    EXPECT_TRUE(kr::message_box_log().empty());
}

TEST_F(DibFilesTest, TrueColourImagesGetTheEightByEightByFourPalette) {
    const std::string file = write("t.bmp", bmp({24, 4, 2, false, 0, 0, 0, {}, std::string(24, '\0')}));
    HGLOBAL d = read_dib_file(file.c_str());
    ASSERT_NE(d, HGLOBAL());
    HPALETTE p = dib_palette(d);
    ASSERT_NE(p, HPALETTE());
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(p, 0, 256, e), 256u);
    // The index is split into three bits of red, three of green and two of blue. Index 255 gives
    // 224, 224, 192; 63 is the last with no blue and 64 the first with blue 64. The chosen indices
    // sit on both sides of each carry.
    for (int i : {0, 1, 7, 8, 63, 64, 255}) {
        EXPECT_EQ(e[i].peRed, (i % 8) * 32) << i;
        EXPECT_EQ(e[i].peGreen, ((i / 8) % 8) * 32) << i;
        EXPECT_EQ(e[i].peBlue, (i / 64) * 64) << i;
    }
    // The palette and the DIB are separate objects, and the test frees both.
    DeleteObject(p);
    GlobalFree(d);
}

TEST_F(DibFilesTest, BadFilesAreRefusedWithTheirNameInFull) {
    const std::string good = bmp({4, 4, 2, false, 0, 4, 0, kFour, bytes({0x01, 0x23, 0, 0, 0x32, 0x10, 0, 0})});
    std::string huge = good;
    // Bytes 18 and 22 start the width and the height, at 4 and 8 within the info header. At 4 bits
    // a row takes 16320 bytes, so the image would need about 532 million bytes.
    huge[18] = huge[19] = huge[22] = huge[23] = 0x7F;  // 32639 x 32639 at 4 bits, with 8 bytes of bits
    struct Case {
        const char* name;
        std::string file;
        const char* message;  // after the file name
    };
    // The cuts are measured against a good file of 78 bytes: the header ends at 54, so 30 bytes
    // stop inside it; the table ends at 70, so 60 bytes stop inside that; 77 bytes lack just the
    // last byte of the bits.
    const std::vector<Case> cases = {
        {"a header of 20 bytes", bmp({4, 4, 2, false, 0, 4, 20, kFour, std::string(8, '\0')}), " is not a Legitimate DIB or ICON File!"},
        {"an empty file", "", " is not a Legitimate DIB or ICON File!"},
        {"a header cut short", good.substr(0, 30), " is not a Legitimate DIB or ICON File!"},
        {"a colour table past the end", good.substr(0, 60), " is not a Legitimate DIB or ICON File!"},
        {"7 bits a pixel", bmp({7, 4, 2, false, 0, 0, 0, {}, std::string(8, '\0')}), " is not a Legitimate DIB or ICON File!"},
        {"more colours than the bit count has", bmp({1, 4, 2, false, 0, 3, 0, {0, 0, 0}, std::string(8, '\0')}),
         " is not a Legitimate DIB or ICON File!"},
        {"a width of 0", bmp({8, 0, 2, false, 0, 0, 0, std::vector<uint32_t>(256, 0), {}}), " is not a Legitimate DIB or ICON File!"},
        {"bits short of the image", good.substr(0, good.size() - 1), " is not a Legitimate DIB or ICON File!"},
        {"an image larger than the file", huge, " is not a Legitimate DIB or ICON File!"},
    };
    // A name longer than any fixed message buffer reaches the box whole.
    const std::string name = std::string(200, 'n') + ".bmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(name, c.file);
        // Clearing the log in each round keeps an earlier case's message, which has the same text,
        // from passing for this one.
        kr::message_box_log_clear();
        answer_box();
        EXPECT_EQ(read_dib_or_icon(file.c_str(), window().dc, 0), 0);
        EXPECT_EQ(last_box(), file + c.message);
        // A refusal must leave no half-loaded image behind.
        EXPECT_EQ(display_image().dib, HGLOBAL());
        EXPECT_EQ(display_image().loaded, 0);
        // The reader underneath must refuse the file too, and reports it by a null handle. It is
        // called after the box text has been checked.
        EXPECT_EQ(read_dib_file(file.c_str()), HGLOBAL());
    }
    // The name has 254 characters, just inside the usual limit of 255, so opening fails because
    // the file is absent and not because the name is too long.
    const std::string missing = path(std::string(250, 'm') + ".bmp");
    answer_box();
    EXPECT_EQ(read_dib_or_icon(missing.c_str(), window().dc, 0), 0);
    EXPECT_EQ(last_box(), "Can't open file '" + missing + "'");

    // A run-length image whose bits are short.
    std::string rle = bmp({8, 4, 2, false, BI_RLE8, 2, 0, {0, 0xFFFFFF}, bytes({4, 1, 0, 1})});
    // Offset 34 is the image size field, 14 bytes of file header plus 20. dib() wrote it as 0, so
    // setting its low byte is enough. The four bytes present are a run of four pixels of colour 1
    // and the end-of-bitmap mark.
    rle[34] = 40;  // the header says 40 bytes of bits; the file has 4
    answer_box();
    EXPECT_EQ(read_dib_or_icon(write("rle.bmp", rle).c_str(), window().dc, 0), 0);
    EXPECT_EQ(last_box(), "Could not load RLE!");
}

TEST_F(DibFilesTest, ASavedViewReadsBackPixelForPixel) {
    // Colours of the drawing in a pattern over the whole window.
    Canvas& w = window();
    // The index runs from 0 to 15 + 2 * 60 = 135, which fits an 8-bit image. At (8, 5) it is (1 +
    // 1) % 16 + 120 = 122. Neighbouring columns differ, so a shift by one pixel would be seen.
    for (int y = 0; y < w.h; ++y)
        for (int x = 0; x < w.w; ++x) SetPixel(w.dc, x, y, colour((x / 7 + y / 5) % 16 + (x % 3) * 60));
    const std::vector<uint32_t> before = w.pixels();
    const std::string file = path("view.bmp");
    // The last argument picks the direction: 0 saves the view to the file, 1 shows the file in the
    // view. Both give 0 on success.
    ASSERT_EQ(view_image_file(file.c_str(), 0), 0) << last_box();

    HGLOBAL d = read_dib_file(file.c_str());
    ASSERT_NE(d, HGLOBAL());
    BITMAPINFOHEADER h{};
    dib_info(d, &h);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biWidth, w.w);
    EXPECT_EQ(h.biHeight, w.h);
    // The file is the 14-byte file header followed by the DIB exactly as it sits in memory, with
    // nothing in between or after.
    EXPECT_EQ(std::filesystem::file_size(file), 14 + GlobalSize(d));
    GlobalFree(d);

    // Wipes the window, so that the pattern can only come back from the file.
    w.fill(RGB(1, 2, 3));
    ASSERT_EQ(view_image_file(file.c_str(), 1), 0) << last_box();
    EXPECT_EQ(w.pixels(), before);
    EXPECT_EQ(display_image().dib, HGLOBAL());  // released after showing

    // With an off-screen copy the picture comes from the copy, and a shown file goes
    // through the copy to the window.
    make_copy();
    HBRUSH red = CreateSolidBrush(colour(1));
    RECT all{0, 0, w.w, w.h};
    // Only the copy turns to colour 1; the window still holds the pattern. A file saved from the
    // window would therefore fail the counts below.
    FillRect(cur_krv->dc2, &all, red);
    DeleteObject(red);
    ASSERT_EQ(view_image_file(file.c_str(), 0), 0);
    w.fill(RGB(1, 2, 3));
    ASSERT_EQ(view_image_file(file.c_str(), 1), 0);
    EXPECT_EQ(w.count_not(colour(1)), 0);
    EXPECT_EQ(copy_count_not(colour(1)), 0);

    // A file that cannot be written leaves nothing behind and says so.
    answer_box();
    // Failure to save is reported as -99, besides the box.
    EXPECT_EQ(view_image_file(path("no/such/folder/v.bmp").c_str(), 0), -99);
    EXPECT_EQ(last_box(), "Unable to save the specified file: the folder does not exist\n" + path("no/such/folder/v.bmp"));
}

}  // namespace
