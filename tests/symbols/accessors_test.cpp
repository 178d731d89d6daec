// Accessors of the drawing and the program, and message texts given to macros as
// handles that are checked before anything is read through them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../store/drawing_fixture.h"
#include "api/api_accessors.h"
#include "core/app_record.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

class Accessors : public DrawingTest {};

TEST_F(Accessors, TheDatabasePasswordIsNeverHandedOut) {
    char out[64] = "untouched";
    KroDbGetUserPassword(out);
    EXPECT_STREQ(out, "");
    ASSERT_EQ(KroDbSetUserPassword("s3cret"), KRO_OK);
    KroDbGetUserPassword(out);
    EXPECT_STREQ(out, "*");  // only that one is set
    EXPECT_EQ(KroDbSetUserPassword(std::string(31, 'x').c_str()), KRO_ERROR);
    ASSERT_EQ(KroDbSetUserName("planner"), KRO_OK);
    KroDbGetUserName(out);
    EXPECT_STREQ(out, "planner");
}

TEST_F(Accessors, AskingForNodeDrawingChangesNothing) {
    int16_t on = 0;
    app->draw_nodes = 0;
    ASSERT_EQ(KroGetDrawNode(&on), KRO_OK);
    EXPECT_EQ(on, KRO_OFF);
    EXPECT_EQ(app->draw_nodes, 0);
    ASSERT_EQ(KroSetDrawNode(static_cast<int16_t>(KRO_ON)), KRO_OK);
    ASSERT_EQ(KroGetDrawNode(&on), KRO_OK);
    EXPECT_EQ(on, KRO_ON);
    ASSERT_EQ(KroSetDrawNode(static_cast<int16_t>(KRO_OFF)), KRO_OK);
    EXPECT_EQ(app->draw_nodes, 0);
}

// A macro names a text by the handle KroGetMsg gave it; any other number, and a handle
// whose slot has since been reused, is refused and nothing is read.
TEST_F(Accessors, MessageTextsAreHandlesCheckedBeforeUse) {
    const int32_t h = KroGetMsg(3113);
    ASSERT_NE(message_text_of(h), nullptr);
    EXPECT_STREQ(message_text_of(h), get_string(3113));
    int probe = 0;
    for (int32_t bad : {0, 1, 12345, h + 1, static_cast<int32_t>(reinterpret_cast<intptr_t>(&probe))}) {
        EXPECT_EQ(message_text_of(bad), nullptr) << bad;
        EXPECT_EQ(KroBasicCopyString(bad, 1), KRO_ERROR) << bad;
    }
    for (int i = 0; i < 32; ++i) KroGetMsg(1201);
    EXPECT_EQ(message_text_of(h), nullptr);
}

TEST_F(Accessors, PathsSpaceAndCharacterSet) {
    char buffer[300] = "untouched";
    EXPECT_EQ(KroGetPaths(buffer, 1, 8), KRO_ERROR);
    EXPECT_EQ(KroGetPaths(buffer, 2, 16), KRO_ERROR);
    EXPECT_EQ(KroGetPaths(buffer, 3, 0), KRO_OK);
    EXPECT_STREQ(buffer, "untouched");
    ASSERT_EQ(KroSetPaths("/tmp/syms", 2, 3), KRO_OK);
    ASSERT_EQ(KroGetPaths(buffer, 2, 3), KRO_OK);
    EXPECT_STREQ(buffer, "/tmp/syms");
    EXPECT_EQ(KroSetPaths(std::string(65, 'a').c_str(), 0, 0), KRO_ERROR);
    ASSERT_EQ(KroSetSpace(1), KRO_OK);
    EXPECT_EQ(KroGetSpace(), 1);
    ASSERT_EQ(KroSetSpace(0), KRO_OK);
    EXPECT_EQ(KroGetSpace(), 0);
    EXPECT_EQ(KroSetSpace(2), KRO_ERROR);
    EXPECT_EQ(KroGetCharSetSize(), 134);
    char set[134];
    KroGetCharSet(set, 134);
    EXPECT_EQ(set[0], 'A');
    EXPECT_EQ(set[62], '!');
    EXPECT_EQ(static_cast<unsigned char>(set[133]), 0xf8);
    EXPECT_EQ(KroSetSymbolRedraw(5), KRO_ERROR);
    EXPECT_EQ(KroSetHighlightColor(0), KRO_ERROR);
}

}  // namespace
