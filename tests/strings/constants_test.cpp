#include <gtest/gtest.h>

#include <string>

#include "constant_table.h"
#include "kro_constants.h"
#include "strings_lib.h"

TEST(ConstantTable, ShapeAndOrder) {
    ASSERT_EQ(kLongConstantCount, 4u);
    EXPECT_STREQ(kLongConstants[0].name, "KRO_TEMP_SEGID");
    EXPECT_EQ(kLongConstants[2].value, -1000);
    ASSERT_EQ(kShortConstantCount, 1169u);
    unsigned idm = 0;
    while (idm < kShortConstantCount && std::string(kShortConstants[idm].name).rfind("IDM_", 0) == 0) ++idm;
    EXPECT_EQ(idm, 632u);
    for (unsigned i = 1; i < idm; ++i)
        EXPECT_LE(std::string(kShortConstants[i - 1].name), std::string(kShortConstants[i].name));
    EXPECT_STREQ(kShortConstants[0].name, "IDM_2D");
    EXPECT_STREQ(kShortConstants[kShortConstantCount - 1].name, "KRO_TRACK_PROJECTED");
    EXPECT_EQ(kShortConstants[kShortConstantCount - 1].value, 2);
}

TEST(ConstantTable, SharedDeclarationsMatch) {
    EXPECT_EQ(IDM_DRAW_LINE_SINGLE, 1000);
    EXPECT_EQ(IDM_3D, 1300);
    EXPECT_EQ(IDM_2D, 2300);
    EXPECT_EQ(IDM_MACRO_BEGIN_END, 670);
    EXPECT_EQ(IDM_EXIT, 1203);
    EXPECT_EQ(KRO_OK, -998);
    EXPECT_EQ(KRO_OFF, -990);
    EXPECT_EQ(KRO_NULLID, -1000);
}

TEST(GetIdmValue, Lookups) {
    EXPECT_EQ(get_idm_value("idm_draw_line_single"), 1000);
    EXPECT_EQ(get_idm_value("IDM_EXIT"), 1203);
    EXPECT_EQ(get_idm_value("IDM_DDE_REDISPLAY"), 1839);
    EXPECT_EQ(get_idm_value("IDM_UTIL_POST_PROCESS"), 1839);
    EXPECT_EQ(get_idm_value("KRO_OK") & 0xFFFF, 0xFFFF);
    EXPECT_EQ(get_idm_value("") & 0xFFFF, 0xFFFF);
}
