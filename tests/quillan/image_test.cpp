/*
 * Builds tiny bitmap and icon files byte by byte and checks what the toolbar's image loader makes
 * of them. dib() writes the image itself, and bmp() or ico() puts the file header in front; the
 * result is saved in the fixture's temporary folder and loaded from there. One table drives the
 * good and the bad files: a good one is judged by its size and first pixel, a bad one by its
 * message box. An answer must be queued before each load that is expected to fail, because an
 * unanswered box throws. Colour swatches, which need no file, are tested separately.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quillan_fixture.h"

namespace {

// Lowest byte first, as these formats store numbers: 0x0202 in four bytes becomes 02 02 00 00.
void put(std::string& out, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A 2 x 2 DIB: its header (40 or 12 bytes), colour table and rows of `bits` per pixel, all
// pixels `index` (or the colour `rgb` at 24 bits).
std::string dib(int bits, int height_factor, uint8_t index, uint32_t rgb, bool os2, uint32_t compression,
                const std::vector<uint32_t>& palette) {
    std::string out;
    // The 12-byte header has 16-bit width and height, the 40-byte one 32-bit fields and a
    // compression word. For icons height_factor is 2: the stored height 4 covers the picture and
    // its mask.
    if (os2) {
        put(out, 12, 4);
        put(out, 2, 2);
        put(out, 2 * static_cast<uint32_t>(height_factor), 2);
        put(out, 1, 2);
        put(out, static_cast<uint32_t>(bits), 2);
    } else {
        put(out, 40, 4);
        put(out, 2, 4);
        put(out, 2 * static_cast<uint32_t>(height_factor), 4);
        put(out, 1, 2);
        put(out, static_cast<uint32_t>(bits), 2);
        put(out, compression, 4);
        put(out, 0, 4);
        put(out, 0, 4);
        put(out, 0, 4);
        put(out, 0, 4);
        // This last group of zeros includes the number of colours used. Zero there means a full
        // table, 2 to the power of the bits per pixel.
        put(out, 0, 4);
    }
    // Palette values are 0xRRGGBB but are stored blue first, so 0xFF0000 becomes 00 00 FF. The
    // 40-byte header goes with a fourth, unused byte per entry; the OS/2 form has three.
    for (uint32_t c : palette) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>((c >> 16) & 0xFF);
        if (!os2) out += '\0';
    }
    for (int y = 0; y < 2 * height_factor; ++y) {
        std::string row;
        for (int x = 0; x < 2; ++x) {
            if (bits == 24) {
                put(row, rgb & 0xFF, 1);
                put(row, (rgb >> 8) & 0xFF, 1);
                put(row, (rgb >> 16) & 0xFF, 1);
            }
        }
        // Both pixels share one byte at 4 bits, so index 3 gives 0x33. Rows are then padded to a
        // multiple of four: 1 byte becomes 4, and the 6 bytes of a 24-bit row become 8.
        if (bits == 4) row += static_cast<char>((index << 4) | index);
        if (bits == 8) row += std::string(2, static_cast<char>(index));
        while (row.size() % 4) row += '\0';
        out += row;
    }
    return out;
}

std::string bmp(const std::string& image) {
    std::string out = "BM";
    put(out, static_cast<uint32_t>(14 + image.size()), 4);
    put(out, 0, 4);
    put(out, 0, 4);  // no offset given: the bits follow the colour table
    return out + image;
}

// The directory comes first: 6 bytes plus 16 for each image. With three 16-colour images the first
// starts at 6 + 48 = 54; each takes 40 + 64 + 16 = 120 bytes, so the others start at 174 and 294.
std::string ico(const std::vector<std::string>& images) {
    std::string out;
    put(out, 0, 2);
    put(out, 1, 2);
    put(out, static_cast<uint32_t>(images.size()), 2);
    uint32_t at = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const std::string& i : images) {
        put(out, 0x0202, 4);
        put(out, 0, 4);
        put(out, static_cast<uint32_t>(i.size()), 4);
        put(out, at, 4);
        at += static_cast<uint32_t>(i.size());
    }
    for (const std::string& i : images) out += i;
    return out;
}

// Index n in a case selects entry n here, so 1 is red, 2 green, 3 blue and 15 white. The expected
// pixels follow from that.
const std::vector<uint32_t> kSixteen = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x800000, 0x008000, 0x000080,
                                        0xC0C0C0, 0x800080, 0x008080, 0x808000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A null message means the file must load and pixel is compared; otherwise pixel is ignored. Icons
// are counted from 1.
struct ImageCase {
    const char* name;
    std::string file;
    int16_t icon, button_face;
    uint32_t pixel;          // the first pixel, when it loads
    const char* message;     // the box's start, when it does not
};

TEST_F(QuillanTest, BitmapsAndIcons) {
    // A COLORREF keeps red in its low byte while the picture's pixels are 0xRRGGBB, so the
    // channels are put together again in the other order.
    const uint32_t face = [] {
        const COLORREF c = GetSysColor(COLOR_BTNFACE);
        return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }();
    // Two cases need arithmetic. At 24 bits, red and green keep their top three bits and blue its
    // top two, so 0x3F7FFF becomes 20, 60 and C0. The 8-bit file cut at 70 bytes has 70 - 54 = 16
    // bytes after its headers, where a full table of 256 entries needs 1024.
    const std::vector<ImageCase> cases = {
        {"a 16-colour bitmap", bmp(dib(4, 1, 3, 0, false, 0, kSixteen)), 1, 0, 0x0000FF, nullptr},
        {"white stays white without the button face", bmp(dib(4, 1, 15, 0, false, 0, kSixteen)), 1, 0, 0xFFFFFF, nullptr},
        {"white becomes the button face", bmp(dib(4, 1, 15, 0, false, 0, kSixteen)), 1, 1, face, nullptr},
        {"an OS/2 bitmap", bmp(dib(4, 1, 1, 0, true, 0, kSixteen)), 1, 0, 0xFF0000, nullptr},
        {"24 bits on the 3-3-2 levels", bmp(dib(24, 1, 0, 0x3F7FFF, false, 0, {})), 1, 0, 0x2060C0, nullptr},
        {"an RLE bitmap", bmp(dib(8, 1, 1, 0, false, 1, {0, 0xFFFFFF})), 1, 0, 0, "unable to load RLE for - "},
        {"a header of another size", "BM" + std::string(12, '\0') + std::string(4, '\x20') + std::string(40, '\0'), 1, 0, 0,
         "not an DIB file - "},
        {"a colour table past the end", bmp(dib(8, 1, 1, 0, false, 0, {0, 1})).substr(0, 70), 1, 0, 0,
         "unable to load bitmap palette for - "},
        {"not an icon", std::string(20, 'x'), 1, 0, 0, "not an icon file - "},
        {"icon 5 of 3 is the third",
         ico({dib(4, 2, 1, 0, false, 0, kSixteen), dib(4, 2, 2, 0, false, 0, kSixteen), dib(4, 2, 3, 0, false, 0, kSixteen)}),
         5, 0, 0x0000FF, nullptr},
        {"icon 2 of 3", ico({dib(4, 2, 1, 0, false, 0, kSixteen), dib(4, 2, 2, 0, false, 0, kSixteen)}), 2, 0, 0x00FF00, nullptr},
        {"an icon's entry 0 becomes the button face", ico({dib(4, 2, 0, 0, false, 0, kSixteen)}), 1, 1, face, nullptr},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        write("image.bin", c.file);
        kr::message_box_log_clear();
        // Queued for failing cases alone: the fixture's TearDown expects no answer to be left
        // over.
        if (c.message) answer(IDOK);
        tbar::Picture* picture = nullptr;
        const int16_t loaded = tbr_image_load(path("image.bin").c_str(), &picture, c.icon, c.button_face);
        if (c.message) {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(picture, nullptr);
            ASSERT_EQ(box_count(), 1u);
            EXPECT_EQ(last_box_text(), std::string(c.message) + path("image.bin"));
            continue;
        }
        ASSERT_EQ(loaded, 1);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, 2);
        EXPECT_EQ(picture->height, 2);  // an icon's height is halved
        // All pixels of a test image are alike, so the first one stands for the rest and the order
        // of the rows does not matter.
        EXPECT_EQ(picture->pixels[0], c.pixel);
        // The loaded picture belongs to the caller.
        delete picture;
    }
    answer(IDOK);
    tbar::Picture* none = nullptr;
    EXPECT_EQ(tbr_image_load(path("missing.bmp").c_str(), &none, 1, 0), 0);
    EXPECT_EQ(last_box_text(), "Can not open bitmap file - " + path("missing.bmp"));
}

// Unlike loaded pictures, swatches are not deleted here, and first is not read again once the
// second has been made. Index 255 is the last pixel of a 16 by 16 swatch, so the fill is checked
// at both ends.
TEST_F(QuillanTest, OneSwatchAtATime) {
    tbar::Picture* first = nullptr;
    tbar::Picture* second = nullptr;
    ASSERT_EQ(tbr_color_swatch(RGB(255, 0, 0), &first), 1);
    EXPECT_EQ(first->width, 16);
    EXPECT_EQ(first->pixels[0], 0xFF0000u);
    ASSERT_EQ(tbr_color_swatch(RGB(0, 0, 255), &second), 1);
    EXPECT_EQ(second->pixels[255], 0x0000FFu);
}

}  // namespace
