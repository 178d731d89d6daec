// What a copy offers other programs besides the drawing's own formats: the descriptors
// and the item name of a link to an area.
#include <gtest/gtest.h>

#include <cstring>

#include "ole/ole_clipboard.h"

namespace {

// Reads four bytes from at with no bounds check, so callers assert the size first. The top byte is
// widened to unsigned before its shift, because a byte of 0x80 or more moved up 24 places does not
// fit an int; FE FF FF FF reads as -2.
int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
// Stops at a zero unit or when fewer than two bytes are left, so a name without its end never
// reads past the vector.
std::u16string wide_at(const std::vector<uint8_t>& b, size_t at) {
    std::u16string s;
    for (; at + 1 < b.size(); at += 2) {
        const char16_t c = static_cast<char16_t>(b[at] | b[at + 1] << 8);
        if (c == 0) break;
        s += c;
    }
    return s;
}

TEST(OleClipboard, TheDescriptorLaysOutItsNamesAfterA52ByteHead) {
    uint8_t clsid[16];
    for (int i = 0; i < 16; ++i) clsid[i] = static_cast<uint8_t>(0xA0 + i);
    struct descriptor_case {
        std::string type, source;
        std::u16string wide_source;
    } cases[] = {
        {"KORVELIN 2000 ", "C:\\DWG\\PLAN.ZRD", u"C:\\DWG\\PLAN.ZRD"},
        {"KORVELIN 2000 ", "", u""},
        {"T", "caf\xE9 \x80.ZRD", u"caf\u00E9 \u20AC.ZRD"},
    };
    for (const descriptor_case& c : cases) {
        const std::vector<uint8_t> d = ole_object_descriptor(clsid, c.type, c.source);
        // Both names are stored as UTF-16 with a closing zero. In the first case the type has 14
        // characters and the source 15, so 52 + 30 + 32 = 114 bytes, and the source starts at 82.
        // The third source is Windows-1252 text whose bytes each become one unit, so its byte
        // count still gives the length.
        const size_t size = 52 + 2 * (c.type.size() + 1) + 2 * (c.source.size() + 1);
        ASSERT_EQ(d.size(), size) << c.source;
        EXPECT_EQ(le32(d, 0), static_cast<int32_t>(size));
        EXPECT_EQ(std::memcmp(d.data() + 4, clsid, 16), 0);
        EXPECT_EQ(le32(d, 20), 1);
        for (size_t at = 24; at < 40; at += 4) EXPECT_EQ(le32(d, at), 0) << at;
        EXPECT_EQ(le32(d, 40), 1);
        EXPECT_EQ(le32(d, 44), 52);
        EXPECT_EQ(le32(d, 48), static_cast<int32_t>(52 + 2 * (c.type.size() + 1)));
        EXPECT_EQ(wide_at(d, 52), std::u16string(c.type.begin(), c.type.end()));
        EXPECT_TRUE(wide_at(d, static_cast<size_t>(le32(d, 48))) == c.wide_source) << c.source;
    }
}

TEST(OleClipboard, TheItemNameHasTwoBlanksBeforeTheSecondCorner) {
    EXPECT_EQ(ole_link_item_name('2', 640, 480, -100, 200, 3000, 4000), "2 640 480 -100 200  3000 4000");
    EXPECT_EQ(ole_link_item_name('3', 1, 2, 0, 0, 0, 0), "3 1 2 0 0  0 0");
    EXPECT_EQ(ole_link_item_name('2', 0, 0, INT32_MIN, INT32_MAX, -1, 1),
              "2 0 0 -2147483648 2147483647  -1 1");
}

TEST(OleClipboard, TheLinkAreaKeepsTheCornersOfTheExtents) {
    // All six values differ, so taking a wrong index shows up; the third of each triple, 30 and
    // 60, is not kept.
    const int32_t extents[6] = {10, 20, 30, 40, 50, 60};
    olesrv_set_link_extents(extents);
    EXPECT_EQ(olesrv_link_area.x1, 10);
    EXPECT_EQ(olesrv_link_area.y1, 20);
    EXPECT_EQ(olesrv_link_area.x2, 40);
    EXPECT_EQ(olesrv_link_area.y2, 50);
}

}  // namespace
