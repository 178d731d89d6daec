// The setup block an associative dimension keeps: its size by type and face name, the
// lengths in paper units, blocks of the older form, and two blocks that keep their own
// face names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../kr_assoc/kra_record.h"
#include "../undo/undo_fixture.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"

namespace {

class SetupBlock : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        cur_settings->points_per_unit = 1024;
    }
    static dim_setup_record with_face(const char* face) {
        dim_setup_record s = cur_krd->dim_setup;
        std::memset(s.truetype_name, 0, sizeof s.truetype_name);
        std::strncpy(s.truetype_name, face, sizeof s.truetype_name);
        return s;
    }
    static std::vector<uint8_t> block(int16_t type, const dim_setup_record& s) {
        return kra::setup_block(type, reinterpret_cast<const uint8_t*>(&s), 0);
    }
};

TEST_F(SetupBlock, SizesByTypeAndFaceName) {
    struct Case {
        int16_t type;
        const char* face;
        size_t size;
    } cases[] = {{2, "", 248}, {5, "Arial", 253}, {9, "", 252}, {4, "", 194}, {8, "Arial", 199}, {3, "", 206}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> b = block(c.type, with_face(c.face));
        EXPECT_EQ(b.size(), c.size) << c.type << " " << c.face;
        int32_t stored = 0;
        std::memcpy(&stored, b.data(), 4);
        EXPECT_EQ(static_cast<size_t>(stored), c.size) << c.type;
    }
}

// Lengths go into the block in paper units and come back in drawing units.
TEST_F(SetupBlock, ABlockGivesItsSetupBack) {
    dim_setup_record s = with_face("Arial");
    s.text_size = 20480;
    s.max_stagger = 3;
    s.tolerance = 77;
    s.angular_extend = 1;
    const std::vector<uint8_t> b = block(3, s);
    double paper = 0;
    std::memcpy(&paper, b.data() + 41, 8);
    EXPECT_DOUBLE_EQ(paper, 20480.0 / kra::paper_factor());
    dim_setup_record back{};
    ASSERT_TRUE(kra::setup_from_block(3, b.data(), b.size(), kra::kVersion, reinterpret_cast<uint8_t*>(&back)));
    EXPECT_EQ(+back.text_size, 20480);
    EXPECT_EQ(+back.angular_extend, 1);
    EXPECT_STREQ(back.truetype_name, "Arial");
    const std::vector<uint8_t> chain = block(2, s);
    dim_setup_record from_chain{};
    ASSERT_TRUE(kra::setup_from_block(2, chain.data(), chain.size(), kra::kVersion,
                                      reinterpret_cast<uint8_t*>(&from_chain)));
    EXPECT_EQ(+from_chain.max_stagger, 3);
    EXPECT_EQ(+from_chain.tolerance, 77);
    // Cut short, a block is refused.
    EXPECT_FALSE(kra::setup_from_block(2, chain.data(), chain.size() - 1, kra::kVersion,
                                       reinterpret_cast<uint8_t*>(&from_chain)));
}

// A block of a version-700 record has no text type, face name and style: its extra part
// follows the fixed part directly.
TEST_F(SetupBlock, AnOlderBlockReadsItsExtraPart) {
    dim_setup_record s = with_face("");
    s.max_stagger = 5;
    s.suppress_extens = 12;
    std::vector<uint8_t> b = block(2, s);
    b.erase(b.begin() + 174, b.begin() + 180);  // text type, name length (0), style
    dim_setup_record back{};
    ASSERT_TRUE(kra::setup_from_block(2, b.data(), b.size(), 700, reinterpret_cast<uint8_t*>(&back)));
    EXPECT_EQ(+back.max_stagger, 5);
    EXPECT_EQ(+back.suppress_extens, 12);
}

// Each block keeps its own face name: making a second one while the first is in use does
// not empty or change the first's.
TEST_F(SetupBlock, TwoBlocksKeepTheirOwnFaceNames) {
    const std::vector<uint8_t> first = block(3, with_face("Arial"));
    const std::vector<uint8_t> second = block(3, with_face("Courier New"));
    dim_setup_record a{}, b{};
    ASSERT_TRUE(kra::setup_from_block(3, first.data(), first.size(), kra::kVersion, reinterpret_cast<uint8_t*>(&a)));
    ASSERT_TRUE(kra::setup_from_block(3, second.data(), second.size(), kra::kVersion, reinterpret_cast<uint8_t*>(&b)));
    EXPECT_STREQ(a.truetype_name, "Arial");
    EXPECT_STREQ(b.truetype_name, "Courier New");
}

}  // namespace
