// The build-time converter that makes CAD.FNT from a Hershey font.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/stroke_font.h"

namespace {

namespace fs = std::filesystem;

class Hershey2Fnt : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kr_hershey_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the converter on the text as a .jhf file; the exit status and what it said.
    int convert(const std::string& jhf, std::string* said) {
        { std::ofstream(dir / "in.jhf", std::ios::binary) << jhf; }
        const std::string tool = KR_PROGRAM_DIR "/../tools/hershey2fnt";
        const std::string cmd = "'" + tool + "' '" + (dir / "in.jhf").string() + "' '" +
                                (dir / "OUT.FNT").string() + "' '" + (dir / "OUT.TXT").string() +
                                "' 2>'" + (dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        std::ifstream err(dir / "err");
        *said = std::string(std::istreambuf_iterator<char>(err), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// 95 glyphs: a vertical stroke each; the first ("space") has no points.
std::string glyphs(const std::string& second_record) {
    std::string s = "12345  1JZ\n" + second_record;
    for (int i = 2; i < 95; ++i) s += "12345  3JZRFR[\n";
    return s;
}

}  // namespace

TEST_F(Hershey2Fnt, WritesAFontTheReaderTakes) {
    std::string said;
    // The second glyph carries on over two lines and lifts the pen once.
    ASSERT_EQ(convert(glyphs("12345  6MWRFRT\n RRYQZ\n"), &said), 0) << said;
    std::ifstream in(dir / "OUT.FNT", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    stroke_font_slot slot{};
    std::vector<uint16_t> words(kStrokeSlotWords);
    ASSERT_EQ(stroke_font_parse(bytes.data(), bytes.size(), &slot, words.data()), 0);
    EXPECT_EQ(slot.char_count, 128);
    const uint16_t* bang = &words[slot.offsets['!' - 1]];
    EXPECT_EQ(bang[0], ((64 - 15) << 8) | (64 + 15));  // bounds M and W: -5 and 5, times 3
    EXPECT_EQ(bang[1], (64 << 8) | 28);                // R F: (0, -12)
    EXPECT_EQ(bang[2], (64 << 8) | 70);                // R T: (0, 2)
    EXPECT_EQ(bang[3], kStrokePenUp);
    EXPECT_EQ(bang[4], (64 << 8) | 85);                // R Y: (0, 7)
    EXPECT_EQ(bang[5], (61 << 8) | 88);                // Q Z: (-1, 8)
    EXPECT_EQ(bang[6], kStrokeEnd);
    EXPECT_EQ(words[slot.offsets[' ' - 1] + 1], kStrokeEnd);
    EXPECT_EQ(words[slot.offsets[1 - 1] + 1], kStrokeEnd);  // control codes: empty
    EXPECT_TRUE(fs::exists(dir / "OUT.TXT"));
}

TEST_F(Hershey2Fnt, TildeAndBarHoldTheDegreeAndDiameterSigns) {
    // The file's own glyphs at 124 and 126 (vertical strokes here) give way to the drafting
    // signs the text engine draws there: a closed ring at the top of the capitals, and a
    // ring struck through.
    std::string said;
    ASSERT_EQ(convert(glyphs("12345  3JZRFR[\n"), &said), 0) << said;
    std::ifstream in(dir / "OUT.FNT", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    stroke_font_slot slot{};
    std::vector<uint16_t> words(kStrokeSlotWords);
    ASSERT_EQ(stroke_font_parse(bytes.data(), bytes.size(), &slot, words.data()), 0);
    struct Sign {
        int code;
        int points, lifts, lowest_y;  // lowest_y: the largest cell y, as y grows downwards
    };
    for (const Sign& sign : {Sign{'~', 9, 0, 64 + 3 * -6}, Sign{'|', 15, 1, 64 + 3 * 7}}) {
        const uint16_t* g = &words[slot.offsets[sign.code - 1]];
        int points = 0, lifts = 0, lowest = 0;
        uint16_t first = g[1], last_of_ring = 0;
        for (const uint16_t* w = g + 1; *w != kStrokeEnd; ++w) {
            if (*w == kStrokePenUp) {
                ++lifts;
                continue;
            }
            ++points;
            if (lifts == 0) last_of_ring = *w;
            lowest = std::max(lowest, *w & 0xFF);
        }
        EXPECT_EQ(points, sign.points) << char(sign.code);
        EXPECT_EQ(lifts, sign.lifts) << char(sign.code);
        EXPECT_EQ(first, last_of_ring) << char(sign.code) << ": the ring is closed";
        EXPECT_EQ(lowest, sign.lowest_y) << char(sign.code);
    }
    // Their neighbours keep the file's glyph.
    EXPECT_EQ(words[slot.offsets['}' - 1] + 1], (64 << 8) | 28);
}

TEST_F(Hershey2Fnt, RefusesBadInputAndWritesNothing) {
    struct Case {
        std::string jhf, message;
    } cases[] = {
        {glyphs("12345  XJZRF\n"), "in.jhf:2: bad coordinate count"},
        {glyphs("12345  1JZ\n") + "12345  3JZRF\n",
         "in.jhf:96: record ends before its coordinates"},
        {glyphs("12345  2JZRFR[\n"), "in.jhf:2: more coordinates than the count says"},
        {glyphs("12345  2JZ\x01R\n"), "coordinate character out of range"},
        {glyphs("12345  2JZ~R\n"), "point outside the cell"},
        {glyphs("12345  1ZJ\n"), "bad glyph bounds"},
        {"12345  1JZ\n12345  3JZRFR[\n", "has 2 glyphs; codes 32-126 need 95"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(convert(c.jhf, &said), 1) << c.message;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(dir / "OUT.FNT")) << c.message;
        EXPECT_FALSE(fs::exists(dir / "OUT.FNT.tmp")) << c.message;
    }
}
