// The two ways a redraw puts an object's pixels under the later ones' (four pixels at a
// time, and sixteen where the processor has 512-bit vectors) and tests a box for being
// covered, run over the same cases: boxes at the mask's word edges and the view's, one
// pixel wide to a whole tile wide, one row to more than a vector of rows, over masks
// empty, full and partly given, with objects of no pixel, of one colour and of two. Both
// ways must give what the pixels themselves say.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "display/redraw_under.h"

namespace {

constexpr int kWidth = 200;  // four words of the mask a row, the last one part used
constexpr int kHeight = 40;
constexpr int kTile = 64;
constexpr uint32_t kEmpty = 0xFF000000u;
constexpr uint32_t kRed = 0x0000FFu, kBlue = 0xFF0000u;

enum class mask_kind { empty, full, half, checks };
enum class ink { none, one, two, full };

std::vector<uint8_t> make_given(mask_kind kind, unsigned seed) {
    std::vector<uint8_t> given(static_cast<size_t>(kWidth) * kHeight, 0);
    std::mt19937 random(seed);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t& g = given[static_cast<size_t>(y) * kWidth + x];
            g = kind == mask_kind::full ? 1
                : kind == mask_kind::half ? static_cast<uint8_t>(random() & 1)
                : kind == mask_kind::checks ? static_cast<uint8_t>((x + y) & 1)
                                            : 0;
        }
    return given;
}

struct box {
    int x0, y0, x1, y1;
};

// Boxes inside the view and within a tile: from the mask's first word, ending at a word's
// last pixel, crossing into the next word, in the last word (part used), against the
// view's edges, one pixel, one row, a whole tile, more than eight rows.
const box kBoxes[] = {
    {1, 1, 1, 1},      {1, 1, 4, 3},      {60, 5, 67, 9},    {63, 2, 63, 20},  {64, 3, 79, 3},
    {50, 1, 113, 12},  {120, 4, 135, 21}, {127, 7, 128, 8},  {130, 1, 193, 38}, {192, 10, 198, 38},
    {150, 20, 198, 38}, {5, 30, 21, 38},  {100, 1, 116, 17}, {33, 9, 65, 26},
};

TEST(RedrawUnderWays, PutUnderGivesThePixelsNotGivenBefore) {
    const bool wide = redraw_under_wide;
    int cases = 0;
    for (const box& b : kBoxes)
        for (mask_kind mask : {mask_kind::empty, mask_kind::full, mask_kind::half, mask_kind::checks})
            for (ink paint : {ink::none, ink::one, ink::two, ink::full}) {
                const std::string name = "box " + std::to_string(b.x0) + "," + std::to_string(b.y0) + " " +
                                         std::to_string(b.x1) + "," + std::to_string(b.y1) + " mask " +
                                         std::to_string(static_cast<int>(mask)) + " ink " +
                                         std::to_string(static_cast<int>(paint));
                const std::vector<uint8_t> given = make_given(mask, static_cast<unsigned>(cases));
                // The object's pixels, inside its box only.
                std::vector<uint32_t> tile(kTile * kTile, kEmpty);
                std::mt19937 random(static_cast<unsigned>(1000 + cases));
                for (int y = 0; y <= b.y1 - b.y0; ++y)
                    for (int x = 0; x <= b.x1 - b.x0; ++x) {
                        const unsigned r = random();
                        uint32_t& t = tile[static_cast<size_t>(y) * kTile + x];
                        if (paint == ink::full) t = kRed;
                        else if (paint == ink::one && (r & 3) != 0) t = kRed;
                        else if (paint == ink::two && (r & 3) != 0) t = (r & 4) != 0 ? kRed : kBlue;
                    }
                // What the pixels say: the object's pixel where none was given, every one
                // of its pixels given after.
                std::vector<uint32_t> before(static_cast<size_t>(kWidth) * kHeight);
                for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
                std::vector<uint32_t> expected = before;
                std::vector<uint8_t> expected_given = given;
                for (int y = b.y0; y <= b.y1; ++y)
                    for (int x = b.x0; x <= b.x1; ++x) {
                        const uint32_t t = tile[static_cast<size_t>(y - b.y0) * kTile + (x - b.x0)];
                        const size_t at = static_cast<size_t>(y) * kWidth + x;
                        if (t == kEmpty) continue;
                        if (given[at] == 0) expected[at] = t;
                        expected_given[at] = 1;
                    }
                for (const bool way : {false, true}) {
                    if (way && !wide) continue;
                    std::vector<uint32_t> picture = before;
                    std::vector<uint8_t> after = given;
                    EXPECT_TRUE(redraw_under_put_for_test(way, kWidth, kHeight, tile.data(), b.x0, b.y0, b.x1, b.y1,
                                                          &picture, &after))
                        << name << (way ? " wide" : "") << ": the tile was not left empty";
                    EXPECT_EQ(picture, expected) << name << (way ? " wide" : "");
                    EXPECT_EQ(after, expected_given) << name << (way ? " wide" : "");
                }
                ++cases;
            }
    EXPECT_EQ(cases, 14 * 16);
}

TEST(RedrawUnderWays, ABoxIsCoveredWhenEveryPixelOfItIsGiven) {
    const bool wide = redraw_under_wide;
    std::vector<uint8_t> full = make_given(mask_kind::full, 0);
    for (const box& b : kBoxes) {
        // Covered whole; then with one pixel left open, at each corner, in the middle and
        // in the ninth row (past the first vector of rows).
        std::vector<std::pair<int, int>> holes = {{-1, -1},
                                                  {b.x0, b.y0},
                                                  {b.x1, b.y0},
                                                  {b.x0, b.y1},
                                                  {b.x1, b.y1},
                                                  {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}};
        if (b.y1 - b.y0 >= 8) holes.push_back({b.x1, b.y0 + 8});
        for (const auto& [hx, hy] : holes) {
            std::vector<uint8_t> given = full;
            if (hx >= 0) given[static_cast<size_t>(hy) * kWidth + hx] = 0;
            // Open pixels just outside the box do not count.
            for (int y = b.y0; y <= b.y1; ++y) {
                if (b.x0 > 0) given[static_cast<size_t>(y) * kWidth + b.x0 - 1] = 0;
                if (b.x1 + 1 < kWidth) given[static_cast<size_t>(y) * kWidth + b.x1 + 1] = 0;
            }
            for (int x = b.x0; x <= b.x1; ++x) {
                if (b.y0 > 0) given[static_cast<size_t>(b.y0 - 1) * kWidth + x] = 0;
                if (b.y1 + 1 < kHeight) given[static_cast<size_t>(b.y1 + 1) * kWidth + x] = 0;
            }
            for (const bool way : {false, true}) {
                if (way && !wide) continue;
                EXPECT_EQ(redraw_under_covered_for_test(way, kWidth, kHeight, given, b.x0, b.y0, b.x1, b.y1), hx < 0)
                    << "box " << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1 << " hole " << hx << "," << hy
                    << (way ? " wide" : "");
            }
        }
    }
}

}  // namespace
