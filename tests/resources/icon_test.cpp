// The .ico/.cur decoder: colour depths, masks, hot spots, the choice of image, and
// files that are damaged in each way the decoder must notice.
#include <gtest/gtest.h>

#include "kr/resources.h"
#include "rc_helpers.h"

using rc_test::ico_file;
using rc_test::IcoImage;

namespace {

// Decodes bytes that are meant to be valid. The check is an EXPECT because an ASSERT cannot be
// used in a function that returns a value; a failed decode is therefore recorded with the
// decoder's own message, and the test runs on with whatever the group then holds.
kr::IconGroup decode_ok(const std::vector<uint8_t>& bytes) {
    kr::IconGroup g;
    std::string error;
    EXPECT_TRUE(kr::decode_icon_file(bytes.data(), bytes.size(), &g, &error)) << error;
    return g;
}

}  // namespace

TEST(IconDecode, PaletteImagesWithMaskAndInvert) {
    // Top row: red, black under the mask (transparent), white under the mask (inverts),
    // white. Bottom row: all red. Rows are stored bottom-up in the file.
    IcoImage im;
    im.width = 4;
    im.height = 2;
    im.bpp = 4;
    im.palette = {0x000000, 0xFF0000, 0xFFFFFF};
    im.colors_used = 3;
    // Gives palette indices, with y counted from the top. Pixel (0,0) and the whole bottom row get
    // 1 (red), (1,0) gets 0 (black), and (2,0) and (3,0) get 2 (white).
    im.value = [](int x, int y) -> uint32_t { return y == 1 || x == 0 ? 1 : x == 1 ? 0 : 2; };
    // The two masked pixels differ only in colour, so they show both meanings of a set mask bit:
    // black leaves the screen alone, white inverts it.
    im.mask = [](int x, int y) { return y == 0 && (x == 1 || x == 2); };
    kr::IconGroup g = decode_ok(ico_file(1, {im}));
    ASSERT_EQ(g.images.size(), 1u);
    EXPECT_FALSE(g.cursor);
    const kr::IconImage& i = g.images[0];
    EXPECT_EQ(i.width, 4);
    EXPECT_EQ(i.height, 2);
    // Pixels come out top row first as 0xAARRGGBB. Palette colours gain alpha 0xFF, and both
    // masked pixels become 0, so only the invert plane below tells them apart.
    EXPECT_EQ(i.pixels, (std::vector<uint32_t>{0xFFFF0000u, 0, 0, 0xFFFFFFFFu, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                                               0xFFFF0000u}));
    // One byte for each pixel in the same order: index 2 is (2,0), the white pixel under the mask.
    EXPECT_EQ(i.invert, (std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(IconDecode, EveryDepth) {
    // The 8-bit case has a table of 200 colours rather than 256 and uses index 199, the last one
    // it holds.
    struct Case {
        int bpp;
        std::vector<uint32_t> palette;
        uint32_t stored;    // what the pixel at (1, 0) holds
        uint32_t expected;  // what it decodes to
    } cases[] = {
        {1, {0x000000, 0x00FF00}, 1, 0xFF00FF00u},
        {8, std::vector<uint32_t>(200, 0x123456), 199, 0xFF123456u},
        {24, {}, 0x00ABCDEF, 0xFFABCDEFu},
        {32, {}, 0x80102030, 0x80102030u},  // alpha of its own: the mask is not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        IcoImage im;
        // A width of 3 leaves rows that do not end on a four-byte boundary, for example 9 bytes at
        // 24 bits, so the row padding is exercised too.
        im.width = 3;
        im.height = 2;
        im.bpp = c.bpp;
        im.palette = c.palette;
        im.colors_used = static_cast<uint32_t>(c.palette.size());
        im.value = [&](int x, int y) { return x == 1 && y == 0 ? c.stored : 0u; };
        im.mask = [](int, int) { return false; };
        kr::IconGroup g = decode_ok(ico_file(1, {im}));
        ASSERT_EQ(g.images.size(), 1u);
        // Index 1 is (1, 0) in the top row, the one pixel that holds the stored value; the others
        // hold 0.
        EXPECT_EQ(g.images[0].pixels[1], c.expected);
        // With no inverting pixel the plane is left empty, not filled with zeros.
        EXPECT_TRUE(g.images[0].invert.empty());
    }
}

TEST(IconDecode, ThirtyTwoBitsWithoutAlphaUseTheMask) {
    // Every pixel has alpha 0, which is read as "no alpha given" and not as fully transparent. The
    // mask then decides: x = 0 is cleared, and x = 1 becomes opaque, 0xFF112233.
    IcoImage im = rc_test::solid(2, 1, 0x00112233);
    im.mask = [](int x, int) { return x == 0; };
    kr::IconGroup g = decode_ok(ico_file(1, {im}));
    EXPECT_EQ(g.images[0].pixels, (std::vector<uint32_t>{0, 0xFF112233u}));
}

TEST(IconDecode, CursorsKeepTheirHotSpot) {
    IcoImage im = rc_test::solid(8, 8, 0xFF000000);
    // Two different values, so that swapped coordinates would show.
    im.hot_x = 3;
    im.hot_y = 5;
    kr::IconGroup g = decode_ok(ico_file(2, {im}));
    EXPECT_TRUE(g.cursor);
    EXPECT_EQ(g.images[0].hotspot_x, 3);
    EXPECT_EQ(g.images[0].hotspot_y, 5);
}

TEST(IconDecode, DamagedFilesAreRefused) {
    auto good = ico_file(1, {rc_test::solid(4, 4, 0xFF000000)});
    // Patches a copy, so each case starts from the same valid file. The patch must lie within that
    // file, since the writes do not extend it.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        auto f = good;
        for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = bytes[i];
        return f;
    };
    IcoImage cursor_out = rc_test::solid(4, 4, 0xFF000000);
    // In an image 4 wide the hot spot may be 0 to 3, so 4 is the first value outside.
    cursor_out.hot_x = 4;
    IcoImage bad_index;
    bad_index.width = bad_index.height = 2;
    bad_index.bpp = 4;
    bad_index.palette = {0, 0};
    bad_index.colors_used = 2;
    // Index 5 fits in four bits, but the colour table has only two entries.
    bad_index.value = [](int, int) { return 5u; };
    IcoImage rle = rc_test::solid(2, 2, 0);
    rle.compression = 1;
    const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto png_file = good;
    // Offset 22 is where the image data starts: 6 bytes of file header and one directory entry of
    // 16.
    std::copy(png, png + 8, png_file.begin() + 22);
    auto cut = good;
    // The directory still states the full size, so the data now runs one byte past the end.
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> dir_cut(good.begin(), good.begin() + 22);  // says two images, holds one entry
    // Byte 4 is the low byte of the image count. Two entries would need 6 + 2 * 16 = 38 bytes, and
    // only 22 are there.
    dir_cut[4] = 2;

    // Patch offsets: 2 is the file type, 4 the image count, and 18 the data offset in the first
    // entry (6 + 12). From 22 on they fall in the bitmap header: +4 width, +8 height, +14 bits per
    // pixel. The stored height counts colour rows and mask rows together, so an odd value such as
    // 7 cannot be halved.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"too short", {0, 0, 1}, "too short"},
        {"not an icon", with(2, {3, 0}), "not an icon"},
        {"no image", with(4, {0, 0}), "no image"},
        {"directory cut", dir_cut, "directory is cut short"},
        {"data outside", with(18, {0xFF, 0xFF, 0, 0}), "outside the file"},
        {"png", png_file, "PNG"},
        {"bits", with(6 + 16 + 14, {16, 0}), "unsupported bits per pixel 16"},
        {"width", with(6 + 16 + 4, {0, 0, 0, 0}), "bad image size"},
        {"odd height", with(6 + 16 + 8, {7, 0, 0, 0}), "bad image size"},
        {"compressed", ico_file(1, {rle}), "compressed"},
        {"colour index", ico_file(1, {bad_index}), "outside the colour table"},
        {"data cut", cut, "data lies outside the file"},
        {"hot spot", ico_file(2, {cursor_out}), "hot spot lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kr::IconGroup g;
        std::string error;
        EXPECT_FALSE(kr::decode_icon_file(c.bytes.data(), c.bytes.size(), &g, &error));
        // Matching a part of the message proves that the intended check refused the file, and not
        // some earlier one.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(IconDecode, BestImage) {
    kr::IconGroup g = decode_ok(
        ico_file(1, {rc_test::solid(16, 16, 0xFF000000), rc_test::solid(48, 48, 0xFF000000), rc_test::solid(32, 32, 0xFF000000)}));
    // The smallest image at least as large as the wanted size wins: 24 gives 32 and 40 gives 48.
    // When none is large enough, as for 64, the largest is taken. The file lists 16, 48, 32, so
    // the result cannot rest on sorted input.
    struct Case {
        int want, got;
    } cases[] = {{32, 32}, {16, 16}, {24, 32}, {40, 48}, {64, 48}, {8, 16}};
    for (const Case& c : cases) {
        const kr::IconImage* i = kr::icon_best_image(g, c.want, c.want);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->width, c.got) << c.want;
    }
    EXPECT_EQ(kr::icon_best_image(kr::IconGroup{}, 32, 32), nullptr);
}
