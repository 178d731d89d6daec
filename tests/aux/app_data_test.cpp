// Application-data blocks: the developer interface and section 9 of the drawing file.
#include "store/app_data.h"
#include "aux_fixture.h"

namespace {

class AppData : public ZrdTest {
protected:
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const app_data_block* b = cur_krd->app_data; b != nullptr; b = b->next) out.push_back(b->name);
        return out;
    }
};

TEST_F(AppData, SetGetAndLengths) {
    bytes hundred(100);
    for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<uint8_t>(i + 1);
    cur_krd->modified = 0;
    ASSERT_EQ(KroSetAppData("AvList", hundred.data(), 100), KRO_OK);
    EXPECT_EQ(cur_krd->modified, 1);
    // Found whatever the case; a short buffer gets what fits and learns the length.
    uint8_t four[4] = {};
    int32_t length = 4;
    EXPECT_EQ(KroGetAppData("AVLIST", four, &length), KRO_WARNING);
    EXPECT_EQ(length, 100);
    EXPECT_EQ(four[3], 4);
    bytes all(200, 0);
    length = 200;
    EXPECT_EQ(KroGetAppData("avlist", all.data(), &length), KRO_OK);
    EXPECT_EQ(length, 100);
    EXPECT_TRUE(std::equal(hundred.begin(), hundred.end(), all.begin()));
    length = 4;
    EXPECT_EQ(KroGetAppData("NOSUCH", four, &length), KRO_ERROR);
    // Same length overwrites, another length resizes, 0 deletes; 0 on a new name makes an
    // empty block.
    ASSERT_EQ(KroSetAppData("B", "xyz", 3), KRO_OK);
    ASSERT_EQ(KroSetAppData("b", "XYZ", 3), KRO_OK);
    ASSERT_EQ(KroSetAppData("B", "longer", 6), KRO_OK);
    ASSERT_EQ(KroSetAppData("EMPTY", nullptr, 0), KRO_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"AvList", "B", "EMPTY"}));
    char text[8] = {};
    length = 8;
    EXPECT_EQ(KroGetAppData("B", text, &length), KRO_OK);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(std::string(text, 6), "longer");
    length = 8;
    EXPECT_EQ(KroGetAppData("EMPTY", text, &length), KRO_OK);
    EXPECT_EQ(length, 0);
    ASSERT_EQ(KroSetAppData("AVLIST", nullptr, 0), KRO_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "EMPTY"}));
    // Without a drawing.
    close_all_drawings();
    EXPECT_EQ(KroSetAppData("B", "x", 1), KRO_ABORT);
    length = 1;
    EXPECT_EQ(KroGetAppData("B", text, &length), KRO_ABORT);
}

// A name is taken with at most 11 characters, when stored and when looked up, so a long
// name finds its block again instead of adding another at every call.
TEST_F(AppData, LongNamesFindTheirBlock) {
    ASSERT_EQ(KroSetAppData("TWELVE_CHARS", "1", 1), KRO_OK);
    ASSERT_EQ(KroSetAppData("TWELVE_CHARS", "2", 1), KRO_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"TWELVE_CHAR"}));
    char c = 0;
    int32_t length = 1;
    EXPECT_EQ(KroGetAppData("TWELVE_CHARS", &c, &length), KRO_OK);
    EXPECT_EQ(c, '2');
}

TEST_F(AppData, BlocksKeepTheirOrderThroughAFile) {
    const bytes big(70000, 0x42);
    ASSERT_EQ(KroSetAppData("FIRST", "one", 3), KRO_OK);
    ASSERT_EQ(KroSetAppData("SECOND", big.data(), static_cast<uint32_t>(big.size())), KRO_OK);
    ASSERT_EQ(KroSetAppData("THIRD", nullptr, 0), KRO_OK);
    const std::string path = at("DATA.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "DATA"), 0);
    // Section 9 as laid out: the blocks back to back, the link word 0 only in the last.
    const bytes file = file_bytes(path);
    const int32_t offset = get32(file, 324 + 8 * 9), size = get32(file, 324 + 8 * 9 + 4);
    ASSERT_EQ(size, 20 + 3 + 20 + 70000 + 20);
    EXPECT_NE(get32(file, offset), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + offset + 4), "FIRST");
    EXPECT_EQ(get32(file, offset + 16), 3);
    EXPECT_EQ(get32(file, offset + 20 + 3 + 20 + 70000), 0);
    ASSERT_EQ(load_new(path, 0x700), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
    bytes got(big.size());
    int32_t length = static_cast<int32_t>(got.size());
    EXPECT_EQ(KroGetAppData("SECOND", got.data(), &length), KRO_OK);
    EXPECT_EQ(got, big);
    // A drawing without blocks writes an empty section and reads none back.
    close_all_drawings();
    ASSERT_NE(open_drawing(0x701), nullptr);
    ASSERT_EQ(zrd_write(path.c_str(), "DATA"), 0);
    EXPECT_EQ(get32(file_bytes(path), 324 + 8 * 9 + 4), 0);
    ASSERT_EQ(load_new(path, 0x702), 0);
    EXPECT_EQ(cur_krd->app_data, nullptr);
}

}  // namespace
