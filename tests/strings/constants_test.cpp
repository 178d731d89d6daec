/*
 * Pins down the constant tables and the lookup of command values by name. The tests fix the sizes
 * and order of the tables, compare a few shared declarations with literal values, and then check
 * get_idm_value first on chosen names and finally against a plain scan of the whole command
 * section.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <string>

#include "constant_table.h"
#include "kro_constants.h"
#include "strings_lib.h"

TEST(ConstantTable, ShapeAndOrder) {
    ASSERT_EQ(kLongConstantCount, 4u);
    EXPECT_STREQ(kLongConstants[0].name, "KRO_TEMP_SEGID");
    EXPECT_EQ(kLongConstants[2].value, -1000);
    ASSERT_EQ(kShortConstantCount, 1169u);
    // Counts the unbroken run of IDM_ names at the head of the table. Only that run has to be
    // sorted, and equal neighbours are allowed, so a name may occur twice.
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
    // Two names may share one value, so a value does not lead back to a single name.
    EXPECT_EQ(get_idm_value("IDM_UTIL_POST_PROCESS"), 1839);
    // A failed lookup shows as 0xFFFF in the low 16 bits, and the mask leaves the upper half
    // unchecked. Names without the IDM_ prefix, empty or null input, a shortened name and a
    // trailing space all count as not found.
    EXPECT_EQ(get_idm_value("KRO_OK") & 0xFFFF, 0xFFFF);
    EXPECT_EQ(get_idm_value("") & 0xFFFF, 0xFFFF);
    EXPECT_EQ(get_idm_value(nullptr) & 0xFFFF, 0xFFFF);
    EXPECT_EQ(get_idm_value("IDM_EXI") & 0xFFFF, 0xFFFF);
    EXPECT_EQ(get_idm_value("IDM_EXIT ") & 0xFFFF, 0xFFFF);
}

// Every command name of the table, in capitals and in small letters, gives the value of
// its first entry, as a walk of the table from the top finds it.
TEST(GetIdmValue, EveryNameAsTheWalkFindsIt) {
    for (unsigned i = 0; i < kShortConstantCount && std::string(kShortConstants[i].name).rfind("IDM_", 0) == 0; ++i) {
        std::string name = kShortConstants[i].name, small = name;
        for (char& c : small) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The scan needs no bound, since the name was taken from this table and must match at
        // entry i at the latest.
        unsigned first = 0;
        while (strcasecmp(kShortConstants[first].name, name.c_str()) != 0) ++first;
        // The value is widened without its sign, so a stored -1 would be expected back as 65535.
        const int32_t want = static_cast<uint16_t>(kShortConstants[first].value);
        EXPECT_EQ(get_idm_value(name.c_str()), want) << name;
        EXPECT_EQ(get_idm_value(small.c_str()), want) << small;
    }
}
